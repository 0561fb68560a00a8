#include "company/frmAteco2007.h"

#include "archive/TabellaPercorsi.h"

#include <QLabel>
#include <QPointer>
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

void frmAteco2007::Cerca(QObject* codice, QObject* descrizione) {
    QPointer<frmAteco2007> finestra = new frmAteco2007();
    finestra->setAttribute(Qt::WA_DeleteOnClose);
    finestra->qdExplorerBar1->Ricerca(1, qobject_cast<QWidget*>(codice), qobject_cast<QLabel*>(descrizione));
    // Ricerca unloads the window; one that could not be unloaded goes now.
    if (finestra) finestra->deleteLater();
}
