/*
 * Sets up a list window from a hidden grid and an explorer bar that receives this object twice, as
 * widget and as event handler; InizializzaForm then tells the bar which archive to read.
 */
#include "company/ElencoTipi.h"

#include "archive/TabellaPercorsi.h"

#include <QLabel>
#include <QTableView>

ElencoTipi::ElencoTipi(const QString& nome, const QString& titolo, QWidget* genitore) : QWidget(genitore) {
    setObjectName(nome);
    setWindowTitle(titolo);
    resize(560, 400);
    dbgElenco = new QTableView(this);
    dbgElenco->setObjectName(QStringLiteral("dbgElenco"));
    dbgElenco->hide();
    qdExplorerBar1 = new qdExplorerBar(this, this);
}

void ElencoTipi::InizializzaForm(QString& cDatabase, int& nInput) {
    // The reference archive of the program folder, without its extension.
    cDatabase = TabellaPercorsi::Voce(TabellaPercorsi::kProgrammaTabelle) + QStringLiteral("Tabelle");
    nInput = 0;
}
