/*
 * Shows what a package holds as a list with boxes to tick, and hands the user's choice back. The
 * constructor takes the first ticks from the elements and keeps no link to them; Scelta later
 * writes the ticks into a list by row number, so the caller must pass the same elements in the
 * same order. Each change in the list also decides whether the restore button can be pressed.
 */
#include "maintenance/copie/frmElementiArchivio.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

QString frmElementiArchivio::TestoPresente() {
    return QStringLiteral("già presente: la versione attuale sarà conservata come .BAK");
}

frmElementiArchivio::frmElementiArchivio(const ArchivioCompresso::Descrizione& descrizione,
                                         const QList<ArchivioCompresso::Elemento>& elementi, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("frmElementiArchivio"));
    setWindowTitle(QStringLiteral("Ripristino copie"));
    auto* colonna = new QVBoxLayout(this);

    // Title and comment get a line only when the package has them; the line on the application and
    // the data version is there in any case.
    QStringList righe;
    if (!descrizione.TitoloArchivio.isEmpty()) righe << QStringLiteral("Dati: ") + descrizione.TitoloArchivio;
    if (!descrizione.NoteArchivio.isEmpty()) righe << QStringLiteral("Commento: ") + descrizione.NoteArchivio;
    righe << QStringLiteral("Creata con: ") + descrizione.DescrizioneApplicazione +
                 QStringLiteral(", archivi versione ") + descrizione.VersioneDati;
    etcDescrizione = new QLabel(righe.join(u'\n'), this);
    etcDescrizione->setObjectName(QStringLiteral("etcDescrizione"));
    // These texts come from the package: as plain text, a "<b>" in a comment is shown as typed and
    // not taken for formatting.
    etcDescrizione->setTextFormat(Qt::PlainText);
    etcDescrizione->setWordWrap(true);
    colonna->addWidget(etcDescrizione);
    auto* istruzione = new QLabel(QStringLiteral("Selezionare gli elementi da ripristinare:"), this);
    colonna->addWidget(istruzione);

    lswElementi = new QTreeWidget(this);
    lswElementi->setObjectName(QStringLiteral("lswElementi"));
    lswElementi->setRootIsDecorated(false);
    lswElementi->setHeaderLabels({QStringLiteral("Elemento"), QStringLiteral("Stato")});
    for (const ArchivioCompresso::Elemento& e : elementi) {
        auto* riga =
            new QTreeWidgetItem(lswElementi, {e.Descrizione, e.Presente ? TestoPresente() : QString()});
        riga->setFlags(riga->flags() | Qt::ItemIsUserCheckable);
        // Setting a state is what makes the box appear, so it is set for unticked rows too.
        riga->setCheckState(0, e.Scelto ? Qt::Checked : Qt::Unchecked);
    }
    lswElementi->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    colonna->addWidget(lswElementi);

    auto* pulsanti = new QHBoxLayout;
    pulsanti->addStretch();
    cmdRipristina = new QPushButton(QStringLiteral("&Ripristina"), this);
    cmdRipristina->setObjectName(QStringLiteral("cmdRipristina"));
    cmdRipristina->setDefault(true);
    cmdAnnulla = new QPushButton(QStringLiteral("Annulla"), this);
    cmdAnnulla->setObjectName(QStringLiteral("cmdAnnulla"));
    pulsanti->addWidget(cmdRipristina);
    pulsanti->addWidget(cmdAnnulla);
    colonna->addLayout(pulsanti);

    connect(cmdRipristina, &QPushButton::clicked, this, &QDialog::accept);
    connect(cmdAnnulla, &QPushButton::clicked, this, &QDialog::reject);
    // Connected after the rows are filled, so filling them does not call it; the direct call that
    // follows gives the button its first state.
    connect(lswElementi, &QTreeWidget::itemChanged, this, [this] { aggiornaPulsanti(); });
    aggiornaPulsanti();
    resize(640, 360);
}

// With no rows, or none ticked, the button is disabled, so an empty choice cannot be confirmed
// with it.
void frmElementiArchivio::aggiornaPulsanti() {
    bool qualcuno = false;
    for (int i = 0; i < lswElementi->topLevelItemCount(); ++i)
        qualcuno = qualcuno || lswElementi->topLevelItem(i)->checkState(0) == Qt::Checked;
    cmdRipristina->setEnabled(qualcuno);
}

// Writes the ticks however the dialog was closed, so the caller has to look at the dialog's result
// as well. Elements beyond the last row keep their Scelto and do not count in the answer.
bool frmElementiArchivio::Scelta(QList<ArchivioCompresso::Elemento>& elementi) const {
    bool qualcuno = false;
    for (int i = 0; i < elementi.size() && i < lswElementi->topLevelItemCount(); ++i) {
        elementi[i].Scelto = lswElementi->topLevelItem(i)->checkState(0) == Qt::Checked;
        qualcuno = qualcuno || elementi[i].Scelto;
    }
    return qualcuno;
}
