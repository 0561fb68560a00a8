/*
 * Lists the fiscal years and puts the chosen one in line, company and year together. The bar asks
 * InizializzaForm which archive to read and reports a pick to ElencoSeleziona, which closes the
 * company and opens it again on that year. The flag esercizioGestito_ ties the methods together: a
 * pick or the new-year command sets it, and closeEvent reads it to decide whether the company may
 * stay in line.
 */
#include "company/frmApriEsercizio.h"

#include "archive/TabellaPercorsi.h"
#include "archive/mDittaInLinea.h"
#include "archive/qdGestioneTabelle.h"

#include <QCloseEvent>
#include <QTableView>

frmApriEsercizio::frmApriEsercizio(QWidget* genitore) : QWidget(genitore) {
    setObjectName(QStringLiteral("frmApriEsercizio"));
    setWindowTitle(QStringLiteral("Apri esercizio"));
    resize(640, 420);
    dbgElenco = new QTableView(this);
    dbgElenco->setObjectName(QStringLiteral("dbgElenco"));
    dbgElenco->hide();
    qdExplorerBar1 = new qdExplorerBar(this, this);
}

bool frmApriEsercizio::event(QEvent* evento) {
    if (evento->type() == QEvent::WindowActivate && qdExplorerBar1)
        qdExplorerBar1->Intestazione(mDittaInLinea::CodiceDittaInLinea + QStringLiteral(" - ") +
                                     mDittaInLinea::RagioneSocialeInLinea);
    return QWidget::event(evento);
}

void frmApriEsercizio::InizializzaForm(QString& cDatabase, int& nInput) {
    cDatabase = TabellaPercorsi::Voce(TabellaPercorsi::kDittaInLinea) + QStringLiteral("DatiGenerali");
    nInput = 0;
}

void frmApriEsercizio::ElencoSeleziona(bool& lCancelUnload, QString&) {
    qdScheda::SorgenteElenco* elenco = qdExplorerBar1->DatElenco();
    // Positions count from 1, so 0 means no current row; the pick is then cancelled.
    if (!elenco || !elenco->Aperta() || elenco->AbsolutePosition() < 1 || elenco->Eof()) {
        lCancelUnload = true;
        return;
    }
    esercizioGestito_ = true;
    // Taken before ChiudiDitta, so the code does not depend on what closing leaves in the shared
    // value.
    QString codice = mDittaInLinea::CodiceDittaInLinea;
    QString esercizio = elenco->Value(QStringLiteral("Codice")).Nz().testo().trimmed();
    mDittaInLinea::ChiudiDitta(false);
    mDittaInLinea::ImpostaDittaInLinea(codice, esercizio);
    mDittaInLinea::ApriDitta(false);
}

void frmApriEsercizio::MenuComando(long& nTipo, QString& cComando, int&, bool&) {
    // Another command sets the flag back to false, even after a pick.
    esercizioGestito_ = nTipo == 0 && cComando == QLatin1String("NuovoEsercizio");
}

void frmApriEsercizio::closeEvent(QCloseEvent* evento) {
    // A company only recorded, left without a year, is no company in line.
    if (!qdGestioneTabelle::EsisteConnessione(QStringLiteral("dbDatiGenerali")) && !esercizioGestito_)
        mDittaInLinea::ChiudiDitta(true);
    QWidget::closeEvent(evento);
}
