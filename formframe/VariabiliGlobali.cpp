/*
 * Serves named values to the frame from one source, chosen at each call of Variabili: the
 * registered one, or a static reader of the company module. Collezione folds the case of names
 * when setting, reading and removing, so "Anno" and "ANNO" are one entry.
 */
#include "formframe/VariabiliGlobali.h"

#include "archive/mDittaInLinea.h"

namespace qdVariabiliGlobali {
namespace {
const Sorgente* g_sorgente = nullptr;
}

std::optional<vb::Variante> Collezione::Valore(const QString& nome) const {
    const auto it = valori_.constFind(nome.toCaseFolded());
    if (it == valori_.constEnd()) return std::nullopt;
    return it.value();
}

void Collezione::Imposta(const QString& nome, const vb::Variante& valore) {
    valori_[nome.toCaseFolded()] = valore;
}
void Collezione::Rimuovi(const QString& nome) {
    valori_.remove(nome.toCaseFolded());
}
void Collezione::Svuota() {
    valori_.clear();
}

namespace {
// The company module's collection as the frame reads it.
class VariabiliDitta : public Sorgente {
  public:
    std::optional<vb::Variante> Valore(const QString& nome) const override {
        return mDittaInLinea::VariabiliGlobali().Valore(nome);
    }
};
}  // namespace

const Sorgente& Variabili() {
    static const VariabiliDitta ditta;
    return g_sorgente ? *g_sorgente : static_cast<const Sorgente&>(ditta);
}
// Just the pointer is kept, so the source must live as long as it is registered.
void Registra(const Sorgente* sorgente) {
    g_sorgente = sorgente;
}

QString Testo(const vb::Variante& valore) {
    // Tested before any conversion, so a null value gives empty text.
    if (valore.IsNull()) return QString();
    if (valore.tipo() == vb::TipoVariante::Booleano)
        return valore.CBool() ? QStringLiteral("True") : QStringLiteral("False");
    return valore.CStr();
}

}  // namespace qdVariabiliGlobali
