#include "formframe/VariabiliGlobali.h"

namespace qdVariabiliGlobali {
namespace {
const Sorgente* g_sorgente = nullptr;
}

std::optional<vb::Variante> Collezione::Valore(const QString& nome) const {
    const auto it = valori_.constFind(nome.toCaseFolded());
    if (it == valori_.constEnd()) return std::nullopt;
    return it.value();
}

void Collezione::Imposta(const QString& nome, const vb::Variante& valore) { valori_[nome.toCaseFolded()] = valore; }
void Collezione::Rimuovi(const QString& nome) { valori_.remove(nome.toCaseFolded()); }
void Collezione::Svuota() { valori_.clear(); }

Collezione& CollezionePredefinita() {
    static Collezione collezione;
    return collezione;
}

const Sorgente& Variabili() { return g_sorgente ? *g_sorgente : CollezionePredefinita(); }
void Registra(const Sorgente* sorgente) { g_sorgente = sorgente; }

QString Testo(const vb::Variante& valore) {
    if (valore.IsNull()) return QString();
    if (valore.tipo() == vb::TipoVariante::Booleano) return valore.CBool() ? QStringLiteral("True") : QStringLiteral("False");
    return valore.CStr();
}

}  // namespace qdVariabiliGlobali
