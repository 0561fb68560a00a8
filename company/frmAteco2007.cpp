/*
 * Shows the activity codes as a plain list: the bar reads them from the Tabelle archive under the
 * program's tables path, and no pick or menu event is handled here.
 */
#include "company/frmAteco2007.h"

#include "archive/TabellaPercorsi.h"

#include <QTableView>

frmAteco2007::frmAteco2007(QWidget* genitore) : QWidget(genitore) {
    setObjectName(QStringLiteral("frmAteco2007"));
    setWindowTitle(QStringLiteral("Codici Ateco"));
    resize(760, 480);
    dbgElenco = new QTableView(this);
    dbgElenco->setObjectName(QStringLiteral("dbgElenco"));
    dbgElenco->hide();
    qdExplorerBar1 = new qdExplorerBar(this, this);
}

void frmAteco2007::InizializzaForm(QString& cDatabase, int& nInput) {
    cDatabase = TabellaPercorsi::Voce(TabellaPercorsi::kProgrammaTabelle) + QStringLiteral("Tabelle");
    nInput = 0;
}
