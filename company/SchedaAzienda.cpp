/*
 * Places card controls, binds field objects to them and reads dates back. Setup and exit checks
 * reach the class library's field through one lookup; where that gives null they leave out the
 * wrapper's part, so the same calls serve plain fields too.
 */
#include "company/SchedaAzienda.h"

#include "formframe/CampoQDControls.h"
#include "formframe/qdExplorerBar.h"
#include "platform/vb/Errore.h"

#include <QLabel>
#include <QLineEdit>

namespace SchedaAzienda {

QDControls* Campo(const qdScheda::ArrayCampi& aDati, int indice) {
    if (indice < 0 || indice >= static_cast<int>(aDati.size())) return nullptr;
    auto* campo = dynamic_cast<qdScheda::CampoQDControls*>(aDati[indice].get());
    return campo ? campo->Campo() : nullptr;
}

void ImpostaCampo(const qdScheda::ArrayCampi& aDati, int indice, QWidget* controllo,
                  const ImpostazioniCampo& i) {
    // Bound before the lookup, so a plain field still gets its control and loses only the
    // settings. indice must name an existing field: no range check comes first.
    aDati[indice]->QDOggetto(controllo);
    QDControls* c = Campo(aDati, indice);
    if (!c) return;
    c->Descrizione(i.descrizione);
    c->Stile(i.stile);
    if (i.lunghezza > 0) c->Lunghezza(i.lunghezza);
    c->Obbligatorio(i.obbligatorio);
    if (i.maiuscolo) c->TuttoMaiuscolo(true);
}

QLineEdit* Casella(QWidget* scheda, const QString& nome, int x, int y, int larghezza) {
    auto* e = new QLineEdit(scheda);
    e->setObjectName(nome);
    e->setGeometry(x, y, larghezza, 22);
    return e;
}

void ControllaAllUscita(const qdScheda::ArrayCampi& aDati, qdExplorerBar* cornice, const QList<int>& campi) {
    for (const int n : campi) {
        QDControls* campo = Campo(aDati, n);
        if (!campo) continue;
        QObject::connect(campo, &QDControls::Convalida, cornice, [cornice, campo, n] {
            bool cancel = false;
            cornice->DatiValidate(cancel, n);
            // DatiValidate reports a refusal as cancel = true, while Validate takes true for
            // acceptance, hence the inversion.
            campo->Validate(!cancel);
        });
    }
}

QLabel* Etichetta(QWidget* scheda, const QString& nome, const QString& testo, int x, int y, int larghezza,
                  int altezza) {
    auto* l = new QLabel(testo, scheda);
    l->setObjectName(nome);
    l->setTextFormat(Qt::PlainText);
    l->setGeometry(x, y, larghezza, altezza);
    return l;
}

// An index out of range, Null, Empty and a value that does not convert all end as an invalid
// QDate, so isValid() is the one test a caller needs.
QDate Data(const qdScheda::ArrayCampi& aDati, int indice) {
    if (indice < 0 || indice >= static_cast<int>(aDati.size())) return {};
    const vb::Variante v = aDati[indice]->Valore();
    if (v.IsNull() || v.IsEmpty()) return {};
    try {
        return v.CDate().date();
    } catch (const vb::Errore&) {
        return {};
    }
}

}  // namespace SchedaAzienda
