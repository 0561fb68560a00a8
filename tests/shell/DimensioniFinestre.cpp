// The windows a user meets on the year's road, each opened by the dispatcher at the size it
// opens with, on a laptop's 1366x768 screen with the windows' face, over the demonstration
// company: the window, its frame included, fits the screen, and none of its controls lies
// outside what the window shows or is cut (a text wider than its control, a column heading
// wider than its column, a list's row wider than its column).
#include "DatiProva.h"
#include "FinestraPaginaFinta.h"
#include "formframe/qdExplorerBar.h"
#include "notes/frmNotaIntegrativaCreazione.h"
#include "platform/vb/Caratteri.h"
#include "shell/EseguiComando.h"
#include "shell/Programma.h"
#include "shell/frmAbout.h"
#include "shell/frmMain.h"
#include "support/CartellaProva.h"
#include "support/SchermoX.h"

#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

namespace {

QString nome(const QWidget* w) {
    return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
}

// A control whose own pixels the user reads or clicks (not the inside of a list or a page).
bool controllo(const QWidget* w) {
    for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget())
        if (qobject_cast<const QAbstractItemView*>(p) || qobject_cast<const QAbstractButton*>(p))
            return false;
    if (const auto* l = qobject_cast<const QLabel*>(w)) return !l->text().trimmed().isEmpty();
    return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QAbstractButton*>(w) ||
           qobject_cast<const QAbstractItemView*>(w);
}

// What the window shows wrong at its size: one line per fault.
QStringList Difetti(QWidget* finestra) {
    QStringList d;
    const QRect schermo = finestra->screen()->availableGeometry();
    const QRect cornice = finestra->frameGeometry();
    if (!schermo.contains(cornice))
        d << QStringLiteral("finestra %1x%2 in %3,%4: oltre lo schermo %5x%6")
                 .arg(cornice.width())
                 .arg(cornice.height())
                 .arg(cornice.x())
                 .arg(cornice.y())
                 .arg(schermo.width())
                 .arg(schermo.height());
    for (QWidget* c : finestra->findChildren<QWidget*>()) {
        if (c->isWindow() || !c->isVisibleTo(finestra) || !controllo(c)) continue;
        const QRect intero(c->mapTo(finestra, QPoint(0, 0)), c->size());
        QRect visibile = intero & finestra->rect();
        for (QWidget* p = c->parentWidget(); p && p != finestra; p = p->parentWidget())
            visibile &= QRect(p->mapTo(finestra, QPoint(0, 0)), p->size());
        if (visibile != intero) {
            d << QStringLiteral("%1: fuori dall'area visibile (%2,%3 %4x%5)")
                     .arg(nome(c))
                     .arg(intero.x())
                     .arg(intero.y())
                     .arg(intero.width())
                     .arg(intero.height());
            continue;
        }
        // A caption wider than its control: what it needs against what it has.
        const auto tagliato = [&](const QString& testo, int serve, int ha) {
            d << QStringLiteral("%1: \"%2\" tagliato (%3 px per %4)").arg(nome(c), testo).arg(serve).arg(ha);
        };
        if (const auto* l = qobject_cast<const QLabel*>(c)) {
            const bool tagliata = l->wordWrap() ? l->heightForWidth(l->width()) > l->height()
                                                : l->sizeHint().width() > l->width() + 1;
            if (tagliata) tagliato(l->text().simplified(), l->sizeHint().width(), l->width());
        } else if (const auto* e = qobject_cast<const QLineEdit*>(c)) {
            const int testo = e->fontMetrics().horizontalAdvance(e->text()) + 8;
            if (testo > e->width()) tagliato(e->text(), testo, e->width());
        } else if (const auto* b = qobject_cast<const QAbstractButton*>(c)) {
            // the caption (its "&" shows as the underline) and the button's margins; a check
            // box also its box and the space after it
            const int box = qobject_cast<const QPushButton*>(b) ? 8 : 24;
            const int testo = b->fontMetrics().horizontalAdvance(QString(b->text()).remove(u'&')) + box;
            if (testo > b->width()) tagliato(b->text(), testo, b->width());
        } else if (const auto* v = qobject_cast<const QAbstractItemView*>(c)) {
            const auto* t = qobject_cast<const QTableView*>(v);
            const auto* a = qobject_cast<const QTreeView*>(v);
            const QHeaderView* h = t ? t->horizontalHeader() : a ? a->header() : nullptr;
            if (h && !h->isHidden())
                for (int s = 0; s < h->count(); ++s) {
                    if (h->isSectionHidden(s) || h->sectionSize(s) <= 0) continue;
                    const QString titolo = v->model()->headerData(s, Qt::Horizontal).toString();
                    // A heading that wraps (the lists' two heading lines) needs its longest word
                    // on a line, its lines within the heading's height; another its whole text.
                    // the style draws the heading inside the section less its margins
                    const QFontMetrics fm(h->font());
                    const int margini = 2 * h->style()->pixelMetric(QStyle::PM_HeaderMargin);
                    bool tagliata = fm.horizontalAdvance(titolo) + margini > h->sectionSize(s);
                    if (h->defaultAlignment() & Qt::TextWordWrap) {
                        int parola = 0;
                        for (const QString& p : titolo.split(u' ', Qt::SkipEmptyParts))
                            parola = qMax(parola, fm.horizontalAdvance(p));
                        const QRect righe = fm.boundingRect(QRect(0, 0, h->sectionSize(s) - margini, 1000),
                                                            Qt::TextWordWrap, titolo);
                        tagliata = parola + margini > h->sectionSize(s) || righe.height() > h->height();
                    }
                    if (tagliata)
                        d << QStringLiteral("%1: intestazione \"%2\" tagliata").arg(nome(c), titolo);
                }
            if (const auto* w = qobject_cast<const QTreeWidget*>(v))
                for (int r = 0; r < w->topLevelItemCount(); ++r)
                    for (int k = 0; k < w->columnCount(); ++k) {
                        const QTreeWidgetItem* voce = w->topLevelItem(r);
                        if (!w->viewport()->rect().intersects(w->visualItemRect(voce))) continue;
                        // the text, the margins the cell draws on each side of it and, in a
                        // checkable first column, the box
                        const int margini = 2 * (w->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 1);
                        int serve = voce->text(k).isEmpty()
                                        ? 0
                                        : w->fontMetrics().horizontalAdvance(voce->text(k)) + margini;
                        if (k == 0 && (voce->flags() & Qt::ItemIsUserCheckable))
                            serve += w->style()->pixelMetric(QStyle::PM_IndicatorWidth) + 6;
                        if (serve > w->columnWidth(k) && w->columnWidth(k) > 0) {
                            d << QStringLiteral("%1: colonna %2 più stretta delle sue righe (%3 px per %4)")
                                     .arg(nome(c))
                                     .arg(k)
                                     .arg(serve)
                                     .arg(w->columnWidth(k));
                            r = w->topLevelItemCount();
                            break;
                        }
                    }
        }
    }
    return d;
}

QWidget* finestraDi(const QString& nomeFinestra) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == nomeFinestra && w->isVisible()) return w;
    return nullptr;
}

TEST(DimensioniFinestre, OgniFinestraStaNelloSchermoEMostraTuttoCioCheContiene) {
    SCHERMO_RICHIESTO();
    ASSERT_TRUE(QGuiApplication::primaryScreen()->size() == QSize(1366, 768));
    vb::PreparaCaratteri();
    ASSERT_TRUE(vb::ImpostaCarattereFinestre()) << "fonts-wine's Tahoma (bash scripts/setup.sh)";
    CartellaProva prova;
    ASSERT_TRUE(provashell::PreparaCartellaDati(os::CartellaHome()));
    os::ImpostaCartellaCondivisa(QStringLiteral(CORVANE_BUILD_SHARE "/"));
    QStringList messaggi;
    auto precedente = vb::ImpostaIntercettaMsgBox([&](const QString& t, int, const QString& titolo) {
        messaggi << titolo + ": " + t;
        return int(vb::vbNo);
    });
    Programma programma;
    programma.Registra();
    ASSERT_EQ(MainModulo::Main({}), MainModulo::EsitoAvvio::Avviato);
    frmMain* principale = programma.Principale();
    ASSERT_NE(principale, nullptr);
    if (auto* about = principale->findChild<frmAbout*>()) QTest::mouseClick(about, Qt::LeftButton);
    // The side menu is the frame's page; these checks look at the windows' own cards.
    qdExplorerBar::RegistraCreaPagina([](QWidget*) { return new PaginaFinta; });

    const char* finestre[] = {"frmNuovaAzienda",
                              "frmNuovoEsercizio",
                              "frmApriEsercizio",
                              "frmGestioneBilancio",
                              "frmGenerazioneXBRL",
                              "frmCreazionePersonalizzata",
                              "frmNotaIntegrativaCreazione",
                              "frmContoEconomicoRiclassificato",
                              "frmStatoPatrimonialeFinanziario",
                              "frmStatoPatrimonialeAreeFunzionali",
                              "frmIndici",
                              "frmAziendaDatiAnagrafici",
                              "frmAziendaDatiCee",
                              "frmSoci",
                              "frmPartecipazioni",
                              "frmLeasing",
                              "frmApriAzienda",
                              "frmSalvaConNomeAzienda",
                              "frmPianoContiCee",
                              "frmDocumentiStandard",
                              "frmElaborazioneDocumenti"};
    QStringList tabella;
    for (const char* n : finestre) {
        const QString nomeFinestra = QString::fromLatin1(n);
        QStringList difetti;
        QString dimensione = QStringLiteral("non aperta");
        bool fatto = false;
        // A window may be modal: it is looked at while its own loop runs, then closed.
        std::function<void()> guarda = [&] {
            QWidget* w = finestraDi(nomeFinestra);
            auto* cornice = w ? w->findChild<qdExplorerBar*>() : nullptr;
            if (!cornice || cornice->NumeroSchedeInput() == 255 || !w->isEnabled())
                return QTimer::singleShot(50, guarda);
            schermo::Attendi(w, 1500);
            dimensione = QStringLiteral("%1x%2").arg(w->width()).arg(w->height());
            difetti = Difetti(w);
            if (!difetti.isEmpty()) schermo::Conserva(schermo::Afferra(w), "dimensioni-" + nomeFinestra);
            fatto = true;
            w->close();
        };
        QTimer::singleShot(0, guarda);
        if (nomeFinestra == QLatin1String("frmNotaIntegrativaCreazione")) {
            // opened by the confirmation of the notes' choice of texts, not by a command
            auto* nota = new frmNotaIntegrativaCreazione();
            nota->setAttribute(Qt::WA_DeleteOnClose);
            nota->show();
        } else {
            mComandi::MostraFinestra(nomeFinestra);
        }
        EXPECT_TRUE(QTest::qWaitFor([&] { return fatto; }, 15000))
            << n << " " << messaggi.join('\n').toStdString();
        QTest::qWait(100);
        tabella << QStringLiteral("%1 %2: %3")
                       .arg(nomeFinestra, dimensione,
                            difetti.isEmpty() ? QStringLiteral("nessun difetto")
                                              : difetti.join(QStringLiteral("; ")));
        EXPECT_TRUE(difetti.isEmpty()) << n << ": " << difetti.join('\n').toStdString();
    }
    std::fprintf(stderr, "%s\n", tabella.join('\n').toLocal8Bit().constData());

    qdExplorerBar::RegistraCreaPagina(nullptr);
    vb::ImpostaIntercettaMsgBox(precedente);
    principale->close();
    QApplication::processEvents();
}

}  // namespace
