#include "balance/frmPianoContiCee.h"

#include "archive/TabellaPercorsi.h"
#include "archive/mDittaInLinea.h"
#include "formframe/ComandoTitolo.h"
#include "formframe/PaginaMenu.h"
#include "formframe/SorgenteElenco.h"

#include <QTableView>

frmPianoContiCee::frmPianoContiCee(QWidget* genitore) : QWidget(genitore) {
    setObjectName(QStringLiteral("frmPianoContiCee"));
    setWindowTitle(QStringLiteral("Piano dei conti CEE"));
    resize(900, 560);
    dbgElenco = new QTableView(this);
    dbgElenco->setObjectName(QStringLiteral("dbgElenco"));
    qdExplorerBar1 = new qdExplorerBar(this, this);
}

long frmPianoContiCee::RigaDelCodice(const qdScheda::SorgenteElenco& elenco, const QString& testo) {
    const QString codice = testo.trimmed().toUpper();
    if (codice.isEmpty() || !elenco.Aperta()) return 0;
    const long long righe = elenco.RecordCount();
    for (long long r = 0; r < righe; ++r)
        if (elenco.ValoreRiga(r, QStringLiteral("CodiceCEE")).Nz().testo().toUpper().startsWith(codice))
            return elenco.ValoreRiga(r, QStringLiteral("ID")).CLng();
    return 0;
}

void frmPianoContiCee::InizializzaForm(QString& cDatabase, int& nInput) {
    cDatabase = TabellaPercorsi::Voce(TabellaPercorsi::kDittaInLinea) + QStringLiteral("Esercizio") +
                mDittaInLinea::EsercizioInLinea;
    nInput = 0;
}

void frmPianoContiCee::MenuComando(long& nTipo, QString& cComando, int&, bool& AnnullaComando) {
    // The list follows the statements, not the codes' alphabet ("PA" comes before "EC"), so
    // the frame's search (the first row at or after the text) cannot find a code in it: the
    // search goes to the first item whose code begins with the text typed.
    if (nTipo != qdScheda::ComandoCornice) return;
    // The chart is only shown: no card opens to add, change or delete an item.
    const qdScheda::Parola parola = qdScheda::ParolaComando(cComando);
    if (parola == qdScheda::Parola::Aggiungi || parola == qdScheda::Parola::Modifica ||
        parola == qdScheda::Parola::Elimina || parola == qdScheda::Parola::Scheda) {
        AnnullaComando = true;
        return;
    }
    if (parola != qdScheda::Parola::Ricerca) return;
    qdScheda::PaginaMenu* pagina = qdExplorerBar1->HTMLMenu();
    const qdScheda::SorgenteElenco* elenco = qdExplorerBar1->DatElenco();
    if (!pagina || !elenco) return;
    const QString testo = pagina->Valore(QStringLiteral("txtRicerca"));
    if (testo.trimmed().isEmpty()) return;  // the frame shows the list from its first row
    AnnullaComando = true;
    if (const long id = RigaDelCodice(*elenco, testo)) qdExplorerBar1->PosizionaRecord(id);
}

void frmPianoContiCee::SchedaAggiungi(bool& Annulla) {
    Annulla = true;
}

void frmPianoContiCee::ElencoSeleziona(bool& lCancelUnload, QString&) {
    lCancelUnload = true;  // choosing an item leaves the chart open
}
