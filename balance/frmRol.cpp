/*
 * Shows the rows of the deductible interest calculation in a five-column list and sends them to
 * the printout. When the card loads, the wait window goes up, the calculation runs and the list is
 * rebuilt from its result. Printing does no calculation: it reads the texts back from the list, so
 * the list is the only state that the two steps share. An event filter on the card keeps the
 * list's place and the card's colour.
 */
#include "balance/frmRol.h"

#include "archive/ServiziEsterni.h"
#include "balance/InteressiDeducibili.h"
#include "platform/vb/MsgBox.h"
#include "platform/vb/Twips.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFrame>
#include <QHeaderView>
#include <QTreeWidget>

namespace {

constexpr int kMargineLista = 60;    // twips, the list's place inside the card
// This is the sum of the four fixed widths set in CalcolaInteressiDeducibili: 2 + 1200 + 1200 +
// 1200 = 3602. Changing one of those widths means changing this figure too.
constexpr int kColonneFisse = 3602;  // twips, every column but the description

}  // namespace

frmRol::frmRol(QWidget* genitore) : QWidget(genitore) {
    setObjectName(QStringLiteral("frmRol"));
    setWindowTitle(QString::fromUtf8(kTitolo));
    // Closing destroys the window, so it must be created with new, and a pointer kept elsewhere is
    // no longer valid after the close.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(twips::APixelX(kLarghezza), twips::APixelY(kAltezza));
    corInput0 = new QFrame(this);
    corInput0->setObjectName(QStringLiteral("corInput0"));
    corInput0->setAutoFillBackground(true);
    lswRol = new QTreeWidget(corInput0);
    lswRol->setObjectName(QStringLiteral("lswRol"));
    lswRol->setRootIsDecorated(false);
    lswRol->setUniformRowHeights(true);
    lswRol->setSelectionMode(QAbstractItemView::SingleSelection);
    lswRol->header()->setStretchLastSection(false);
    lswRol->header()->setSectionsMovable(false);
    lswRol->setGeometry(twips::APixelX(kMargineLista), twips::APixelY(kMargineLista),
                        twips::APixelX(kLarghezzaLista), twips::APixelY(kAltezzaLista));
    // Installed only once lswRol exists, because the filter uses the list without testing it.
    corInput0->installEventFilter(this);
    qdExplorerBar1 = new qdExplorerBar(this, this);
}

bool frmRol::eventFilter(QObject* oggetto, QEvent* evento) {
    // The frame gives the card the whole content area: the list keeps its margin inside it, and
    // the card its light grey (the frame paints every card white when it shows it).
    if (oggetto == corInput0 && (evento->type() == QEvent::Resize || evento->type() == QEvent::Show)) {
        const int m = twips::APixelX(kMargineLista);
        // The lower bound of 1 keeps the size positive while the card is narrower or lower than
        // its two margins.
        lswRol->setGeometry(m, twips::APixelY(kMargineLista), std::max(1, corInput0->width() - 2 * m),
                            std::max(1, corInput0->height() - 2 * twips::APixelY(kMargineLista)));
        QPalette p = corInput0->palette();
        p.setColor(QPalette::Window, QColor(224, 224, 224));
        corInput0->setPalette(p);
    }
    // The event is not consumed: the card still handles its own resize and show.
    return QWidget::eventFilter(oggetto, evento);
}

void frmRol::InizializzaForm(QString&, int& nInput) {
    nInput = 0;
}

void frmRol::SchedaCarica(ArrayCampi&, long&, QString&, int&) {
    servizi::FinestraAttesa* attesa = servizi::Attesa();
    if (attesa) {
        attesa->Msg(QStringLiteral("Attendere prego, elaborazione in corso..."), false, 2);
        attesa->Mostra(this);
    }
    // The calculation blocks the event loop, so pending events are handled first to let the wait
    // window be painted.
    QCoreApplication::processEvents();
    CalcolaInteressiDeducibili();
    // CalcolaInteressiDeducibili catches vb::Errore itself, so this line is reached after such a
    // failure as well, and the wait window does not stay up.
    if (attesa) attesa->Scarica();
}

void frmRol::SchedaModificata(ArrayCampi&, bool& lModificata) {
    lModificata = false;
}

void frmRol::Stampa(int&) {
    StampaInteressiDeducibili();
}

void frmRol::CalcolaInteressiDeducibili() {
    // The list stays hidden while its columns and rows change. The show() at the end stands after
    // the catch, so a failed calculation brings the list back too.
    lswRol->hide();
    lswRol->clear();
    lswRol->setColumnCount(5);
    lswRol->setHeaderLabels({QString(), QStringLiteral("Conto"), QStringLiteral("Descrizione"),
                             QStringLiteral("Importo"), QStringLiteral("Totale")});
    // The description starts with what the fixed columns leave: a list 7350 twips wide gives 7350
    // - 3602 = 3748.
    const int larghezze[5] = {2, 1200, twips::DaPixelX(lswRol->width()) - kColonneFisse, 1200, 1200};
    // The first column is only 2 twips wide, so it ends up at the one pixel minimum. Without this
    // line the header's default minimum section size would widen it.
    lswRol->header()->setMinimumSectionSize(1);
    for (int c = 0; c < 5; ++c) {
        lswRol->setColumnWidth(c, std::max(1, twips::APixelX(larghezze[c])));
        lswRol->headerItem()->setTextAlignment(
            c, c >= 3 ? Qt::AlignRight | Qt::AlignVCenter : Qt::AlignLeft | Qt::AlignVCenter);
    }
    // The description takes what the other columns leave of the list's inside, less the scroll
    // bar when there is one, so that the Totale column ends within the list at every size.
    lswRol->header()->setSectionResizeMode(2, QHeaderView::Stretch);
    try {
        // The whole result is computed before the first row is added, so an error raised by the
        // calculation leaves the headings with no rows under them.
        const InteressiDeducibili::Risultato r = InteressiDeducibili::CalcolaInteressiDeducibili();
        for (const InteressiDeducibili::Riga& riga : r.righe) {
            // Constructing the item with the list as parent appends it and gives the list its
            // ownership; the next clear() deletes it.
            auto* voce = new QTreeWidgetItem(
                lswRol, {QString(), riga.conto, riga.descrizione, riga.importo, riga.totale});
            for (int c : {3, 4}) voce->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
            QFont grassetto = lswRol->font();
            grassetto.setBold(true);
            if (riga.descrizioneGrassetto) voce->setFont(2, grassetto);
            if (riga.totaleGrassetto) voce->setFont(4, grassetto);
        }
        // An amount of ten digits, bold, widens its column rather than lose its last digits.
        for (int c : {3, 4}) {
            const int minima = lswRol->columnWidth(c);
            lswRol->resizeColumnToContents(c);
            // Fitting to the contents can also narrow a column, so the width it had before is kept
            // as the minimum.
            lswRol->setColumnWidth(c, std::max(minima, lswRol->columnWidth(c)));
        }
    } catch (const vb::Errore& e) {
        vb::MsgBox(QStringLiteral("Impossibile calcolare gli interessi deducibili:\n%1").arg(e.Description()),
                   vb::vbExclamation, QString::fromUtf8(kTitolo), this);
    }
    lswRol->show();
}

void frmRol::StampaInteressiDeducibili() {
    QList<InteressiDeducibili::CelleRiga> righe;
    for (int i = 0; i < lswRol->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* voce = lswRol->topLevelItem(i);
        // Column 0 is the narrow one without text and is skipped. The four texts must follow the
        // order conto, descrizione, importo, totale.
        righe << InteressiDeducibili::CelleRiga{voce->text(1), voce->text(2), voce->text(3), voce->text(4)};
    }
    InteressiDeducibili::StampaInteressiDeducibili(righe, this);
}
