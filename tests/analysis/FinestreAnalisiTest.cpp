// The statement windows and the ratios window offscreen, driven by objectName: the grid as
// loaded, an overtyped amount turning red with the totals following, the input year moved by a
// header click, the detail icon's tooltip and pointer with their limit, the account-detail
// dialog, the ratio tooltips and the group switch.
#include "AmbienteFinestre.h"
#include "analysis/CalcoloIndici.h"
#include "analysis/FinestraDettagliConti.h"
#include "analysis/frmContoEconomicoRiclassificato.h"
#include "analysis/frmIndici.h"
#include "analysis/frmStatoPatrimonialeAreeFunzionali.h"
#include "analysis/frmStatoPatrimonialeFinanziario.h"
#include "archive/mDittaInLinea.h"
#include "platform/vb/Twips.h"

#include <gtest/gtest.h>
#include <QCheckBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

namespace {

using P = ProspettoRiclassificato;
namespace ix = CalcoloIndici;

void scorri() {
    for (int i = 0; i < 6; ++i) QCoreApplication::processEvents();
}

long riga(qdGriglia::GrigliaDati* g, const QString& codice) {
    for (long r = 1; r <= g->Rows(); ++r)
        if (g->TextMatrix(r, 1) == codice) return r;
    ADD_FAILURE() << "nessuna riga " << codice.toStdString();
    return 1;
}

// What a modal window shows while it is open, read once it is up, then closed with Esc.
struct Modale {
    QString nome, titolo;
    QStringList intestazioni;
    QList<QStringList> righe;
    QString fuoco;
    int larghezzaCodice = 0;
};
void leggiEChiudi(Modale& m) {
    QTimer::singleShot(0, [&m] {
        QWidget* w = QApplication::activeModalWidget();
        if (!w) return;
        m.nome = w->objectName();
        m.titolo = w->windowTitle();
        if (w->focusWidget()) m.fuoco = w->focusWidget()->objectName();
        if (auto* l = w->findChild<QTreeWidget*>("lswDettagli")) {
            for (int c = 0; c < l->columnCount(); ++c) m.intestazioni << l->headerItem()->text(c);
            for (int r = 0; r < l->topLevelItemCount(); ++r) {
                QStringList celle;
                for (int c = 1; c < l->columnCount(); ++c) celle << l->topLevelItem(r)->text(c);
                m.righe << celle;
            }
            m.larghezzaCodice = l->columnWidth(1);
            QTest::keyClick(l, Qt::Key_Escape);  // Esc closes whichever control has the focus
        }
    });
}

class FinestreAnalisi : public ::testing::Test {
  protected:
    explicit FinestreAnalisi(bool demo = false) : a(demo) {
        mDittaInLinea::InizioEsercizioInLinea = QDate(2010, 1, 1);
        mDittaInLinea::FineEsercizioInLinea = QDate(2010, 12, 31);
    }
    prova::AmbienteFinestre a;
};

// The horizontal alignment the header draws a column's heading with: the model's own when it
// gives one, else the header's default.
Qt::Alignment AllineamentoIntestazione(const qdGriglia::GrigliaDati& g, int colonna) {
    const QVariant v = g.model()->headerData(colonna - 1, Qt::Horizontal, Qt::TextAlignmentRole);
    const Qt::Alignment a = v.isValid() ? Qt::Alignment(v.toInt()) : g.horizontalHeader()->defaultAlignment();
    return a & Qt::AlignHorizontal_Mask;
}

}  // namespace

TEST_F(FinestreAnalisi, ProspettoModificatoConITotaliCheSeguono) {
    a.anno.Svuota();
    const char* importi[][2] = {
        {"I-IMM", "100"},  {"I-MAT-FA", "200"}, {"I-MAT-NE", "300"}, {"I-FIN", "100"}, {"M", "150"},
        {"LD", "100"},     {"LI", "50"},        {"MP-R", "100"},     {"MP-CS", "300"}, {"PCONSNF", "100"},
        {"PCONSF", "100"}, {"PCORRNF", "150"},  {"PCORRF", "50"}};
    for (const auto& [sigla, importo] : importi) a.anno.Linea("SiglaFin", sigla, importo, importo);
    auto* f = a.Apri(new frmStatoPatrimonialeFinanziario);
    auto* g = f->findChild<qdGriglia::GrigliaDati*>("grdInput0");
    ASSERT_TRUE(g);
    ASSERT_TRUE(f->findChild<QWidget*>("corInput0") && f->findChild<QWidget*>("corStampa0"));
    EXPECT_EQ(f->windowTitle(), "Stato Patrimoniale Finanziario");
    EXPECT_EQ(g->TextMatrix(riga(g, "CI"), P::kAnnoAttuale), "800");
    EXPECT_EQ(g->TextMatrix(1, 1), "FIN1");
    // Columns: the hidden ones, the widths, the headers with the mark on the input year.
    for (int c :
         {P::kCodice, P::kTipo, P::kLivello, P::kSegno, P::kAnnoAttualeIniziale, P::kAnnoPrecedenteIniziale})
        EXPECT_TRUE(g->isColumnHidden(c - 1)) << c;
    EXPECT_EQ(g->LarghezzaColonna(P::kAnnoAttuale), 90);
    EXPECT_EQ(g->LarghezzaColonna(P::kPercentualeAttuale), 50);
    EXPECT_EQ(g->LarghezzaColonna(P::kIcona), 30);
    EXPECT_EQ(g->LarghezzaColonna(P::kDescrizione), g->LarghezzaUtile() - 310);
    const auto intestazione = [g](int c) { return g->model()->headerData(c - 1, Qt::Horizontal).toString(); };
    EXPECT_EQ(intestazione(P::kAnnoAttuale), "31/12/2010 (€)");
    EXPECT_EQ(intestazione(P::kAnnoPrecedente), "31/12/2009");
    EXPECT_EQ(intestazione(P::kDescrizione), "Descrizione");
    // The headings' alignment as the header draws it: the description left, the amounts and
    // percentages centred, the icon's column right.
    for (const auto& [c, atteso] : {std::pair{P::kDescrizione, Qt::AlignLeft},
                                    {P::kAnnoAttuale, Qt::AlignHCenter},
                                    {P::kPercentualeAttuale, Qt::AlignHCenter},
                                    {P::kAnnoPrecedente, Qt::AlignHCenter},
                                    {P::kPercentualePrecedente, Qt::AlignHCenter},
                                    {P::kIcona, Qt::AlignRight}})
        EXPECT_EQ(AllineamentoIntestazione(*g, c), atteso) << c;

    // An amount typed over I-MAT-FA: red, only I-MAT-CS among the totals moves.
    const long fa = riga(g, "I-MAT-FA");
    g->setFocus();
    g->Row(fa);
    QTest::keyClick(g, Qt::Key_Return);
    scorri();
    auto* editore = f->findChild<QLineEdit*>("grdInput0TextBox3");
    ASSERT_TRUE(editore && editore->isVisible());
    editore->selectAll();
    QTest::keyClicks(editore, "250");
    QTest::keyClick(editore, Qt::Key_Up);  // discarded: the input stays on the row
    QTest::keyClick(editore, Qt::Key_Return);
    scorri();
    EXPECT_EQ(g->TextMatrix(fa, P::kAnnoAttuale), "250");
    EXPECT_EQ(f->Prospetto().ColoreTesto(fa, P::kAnnoAttuale), P::kRosso);
    EXPECT_EQ(g->TextMatrix(riga(g, "I-MAT-CS"), P::kAnnoAttuale), "550");
    EXPECT_EQ(g->TextMatrix(riga(g, "CI"), P::kAnnoAttuale), "800");
    EXPECT_EQ(g->TextMatrix(riga(g, "I-MAT-CS"), P::kPercentualeAttuale), "68,75");
    // The previous year is untouched.
    EXPECT_EQ(g->TextMatrix(riga(g, "I-MAT-CS"), P::kAnnoPrecedente), "500");
    // A total line's amount cannot be entered; Insert adds no row, Delete removes none.
    const long righe = g->Rows();
    g->setFocus();
    g->Row(riga(g, "AF"));
    QTest::keyClick(g, Qt::Key_Return);
    scorri();
    EXPECT_FALSE(editore->isVisible() && f->objGridBilancio->RigaModificata() == riga(g, "AF"));
    QTest::keyClick(g, Qt::Key_Escape);
    g->setFocus();
    QTest::keyClick(g, Qt::Key_Insert);
    QTest::keyClick(g, Qt::Key_Delete);
    scorri();
    EXPECT_EQ(g->Rows(), righe);

    // A click on the previous year's header: the mark moves, the amounts of that year take input.
    QTest::mouseClick(g->horizontalHeader()->viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(g->horizontalHeader()->sectionViewportPosition(P::kAnnoPrecedente - 1) + 10, 5));
    scorri();
    EXPECT_EQ(intestazione(P::kAnnoPrecedente), "31/12/2009 (€)");
    EXPECT_EQ(intestazione(P::kAnnoAttuale), "31/12/2010");
    EXPECT_EQ(f->Prospetto().Sfondo(fa, P::kAnnoAttuale), P::kGrigio);
    EXPECT_EQ(f->Prospetto().Sfondo(fa, P::kAnnoPrecedente), P::kBianco);
    EXPECT_TRUE(f->objGridBilancio->IsInputColonna(P::kAnnoPrecedente));
    EXPECT_FALSE(f->objGridBilancio->IsInputColonna(P::kAnnoAttuale));
    QTest::mouseClick(g->horizontalHeader()->viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(g->horizontalHeader()->sectionViewportPosition(P::kDescrizione - 1) + 10, 5));
    scorri();
    EXPECT_EQ(intestazione(P::kAnnoPrecedente), "31/12/2009 (€)");

    // The print card's boxes: the zero box only with the details.
    auto* dettaglio = f->findChild<QCheckBox*>("chkDettaglioConti");
    auto* zero = f->findChild<QCheckBox*>("chkZero");
    ASSERT_TRUE(dettaglio && zero);
    EXPECT_FALSE(zero->isEnabled());
    dettaglio->setChecked(true);
    EXPECT_TRUE(zero->isEnabled());
    zero->setChecked(true);
    dettaglio->setChecked(false);
    EXPECT_FALSE(zero->isEnabled());
    EXPECT_FALSE(zero->isChecked());
}

TEST_F(FinestreAnalisi, IconaDiDettaglioEFinestraDeiConti) {
    a.anno.Svuota();
    a.anno.Linea("SiglaFin", "I-IMM", "100", "90");
    a.anno.VoceAnalisi("AT.B.I.02", "SiglaFin", "I-IMM", "Costi di ricerca");  // no amounts: 0 and 0
    auto* f = a.Apri(new frmStatoPatrimonialeFinanziario);
    auto* g = f->grdInput0;
    const long imm = riga(g, "I-IMM");
    // Over the icon of a summed line: the tooltip and the window's pointer; over a total line
    // or another column: nothing.
    a.Muovi(g, a.Centro(g, imm, P::kIcona));
    EXPECT_EQ(g->toolTip(), "Visualizza Dettagli");
    EXPECT_TRUE(f->PuntatoreDettagli());
    EXPECT_EQ(g->viewport()->cursor().shape(), Qt::PointingHandCursor);
    a.Muovi(g, a.Centro(g, riga(g, "AF"), P::kIcona));
    EXPECT_EQ(g->toolTip(), "");
    EXPECT_FALSE(f->PuntatoreDettagli());
    a.Muovi(g, a.Centro(g, imm, P::kDescrizione));
    EXPECT_EQ(g->toolTip(), "");
    // A click with the default pointer opens nothing.
    Modale nessuna;
    leggiEChiudi(nessuna);
    a.Premi(g, a.Centro(g, imm, P::kIcona));
    scorri();
    EXPECT_EQ(nessuna.nome, "");
    // The limit is measured from the grid's left edge: beyond 610 pixels the icon is inert.
    const QRect icona = g->RettangoloCella(imm, P::kIcona);
    ASSERT_GT(icona.right(), 610) << "la colonna dell'icona termina prima del limite";
    a.Muovi(g, QPoint(610, icona.center().y()) - g->viewport()->pos());
    EXPECT_EQ(g->toolTip(), "");
    a.Muovi(g, QPoint(std::max(icona.left(), 600), icona.center().y()) - g->viewport()->pos());
    EXPECT_EQ(g->toolTip(), "Visualizza Dettagli");

    // The click on the icon opens the account details of the line, modal.
    a.Muovi(g, a.Centro(g, imm, P::kIcona));
    Modale m;
    leggiEChiudi(m);
    a.Premi(g, a.Centro(g, imm, P::kIcona));
    scorri();
    EXPECT_EQ(m.nome, "frmStatoPatrimonialeFinanziarioDettagli");
    EXPECT_EQ(m.titolo, "Stato Patrimoniale Finanziario - Immobilizzazioni immateriali");
    EXPECT_EQ(m.intestazioni, (QStringList{"", "Codice", "Descrizione", "31/12/2010", "31/12/2009"}));
    ASSERT_EQ(m.righe.size(), 2);
    EXPECT_EQ(m.righe[0], (QStringList{"AT.B.I.02", "Costi di ricerca", "0", "0"}));
    EXPECT_EQ(m.righe[1], (QStringList{"X.SiglaFin.I-IMM", "Voce X.SiglaFin.I-IMM", "100", "90"}));
    EXPECT_EQ(m.fuoco, "lswDettagli");
    EXPECT_EQ(g->Row(), imm);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

    // No selected row, or items that cannot be read: the headings over an empty list.
    g->Row(0);
    frmStatoPatrimonialeFinanziarioDettagli senzaRiga(*g, f);
    EXPECT_EQ(senzaRiga.lswDettagli->topLevelItemCount(), 0);
    EXPECT_EQ(senzaRiga.lswDettagli->headerItem()->text(3), "31/12/2010");
    g->Row(imm);
    a.anno.c().Execute("DROP TABLE BilancioUfficiale");
    frmStatoPatrimonialeFinanziarioDettagli guasto(*g, f);
    EXPECT_EQ(guasto.lswDettagli->topLevelItemCount(), 0);
    EXPECT_EQ(guasto.lswDettagli->columnCount(), 5);
    EXPECT_EQ(guasto.windowTitle(), "Stato Patrimoniale Finanziario - Immobilizzazioni immateriali");
    EXPECT_EQ(guasto.size(), QSize(765, 385));  // 11475 x 5775 twips
}

TEST_F(FinestreAnalisi, AreeFunzionaliRestringeIlCodiceConMoltiConti) {
    a.anno.Svuota();
    for (int i = 1; i <= 18; ++i)
        a.anno.VoceAnalisi(QStringLiteral("AT.C.%1").arg(i, 2, 10, QChar('0')), "SiglaFunz", "CIO");
    auto* f = a.Apri(new frmStatoPatrimonialeAreeFunzionali);
    auto* g = f->grdInput0;
    g->Row(riga(g, "CIO"));
    {
        frmStatoPatrimonialeAreeFunzionaliDettagli d(*g, f);
        EXPECT_EQ(d.lswDettagli->topLevelItemCount(), 18);
        EXPECT_EQ(d.lswDettagli->columnWidth(1), twips::APixelX(1400));
    }
    a.anno.VoceAnalisi("AT.C.19", "SiglaFunz", "CIO");
    Modale m;
    a.Muovi(g, a.Centro(g, riga(g, "CIO"), P::kIcona));
    leggiEChiudi(m);
    a.Premi(g, a.Centro(g, riga(g, "CIO"), P::kIcona));
    scorri();
    EXPECT_EQ(m.righe.size(), 19);
    EXPECT_EQ(m.larghezzaCodice, twips::APixelX(1400) - twips::APixelX(270));
    EXPECT_EQ(m.fuoco, "cmdChiudi");
    EXPECT_EQ(m.titolo, "Stato Patrimoniale per Aree Funzionali - Capitale investito operativo");
}

TEST_F(FinestreAnalisi, IndiciConSuggerimentiECambioDiGruppo) {
    a.anno.Svuota();
    a.anno.Linea("SiglaFunz", "MP", "400", "0");
    a.anno.Linea("SiglaFin", "I-IMM", "500", "0");
    a.anno.Linea("SiglaFin", "MP-R", "100", "0");
    mDittaInLinea::ImpostaVariabile("Indici", vb::Variante(QStringLiteral("Indici di Solidità")));
    auto* f = a.Apri(frmIndici::Nuova());
    auto* g = f->findChild<qdGriglia::GrigliaDati*>("grdInput0");
    ASSERT_TRUE(g);
    EXPECT_EQ(f->windowTitle(), "Indici di Solidità");
    EXPECT_EQ(f->corInput0->property("Caption").toString(), "Indici di Solidità");
    EXPECT_EQ(g->model()->headerData(ix::kIndiceAttuale - 1, Qt::Horizontal).toString(), "31/12/2010");
    EXPECT_EQ(g->model()->headerData(ix::kIndicePrecedente - 1, Qt::Horizontal).toString(), "31/12/2009");
    EXPECT_EQ(g->model()->headerData(ix::kDescrizioneFormula - 1, Qt::Horizontal).toString(),
              "Formula di calcolo");
    for (const auto& [c, atteso] : {std::pair{ix::kDescrizione, Qt::AlignLeft},
                                    {ix::kDescrizioneFormula, Qt::AlignLeft},
                                    {ix::kIndiceAttuale, Qt::AlignRight},
                                    {ix::kIndicePrecedente, Qt::AlignRight},
                                    {ix::kIcona, Qt::AlignHCenter}})
        EXPECT_EQ(AllineamentoIntestazione(*g, c), atteso) << c;
    for (int c = ix::kTipo; c <= ix::kSviluppoCalcoli; ++c) EXPECT_TRUE(g->isColumnHidden(c - 1)) << c;
    EXPECT_EQ(g->LarghezzaColonna(ix::kDescrizione) + g->LarghezzaColonna(ix::kDescrizioneFormula) +
                  g->LarghezzaColonna(ix::kIndiceAttuale) + g->LarghezzaColonna(ix::kIndicePrecedente) +
                  g->LarghezzaColonna(ix::kIcona),
              g->LarghezzaUtile());
    ASSERT_GT(f->Righe(), 5);
    EXPECT_EQ(g->Row(), 1);
    const long marpri = riga(g, "MarPriStru");
    EXPECT_EQ(g->TextMatrix(marpri, ix::kIndiceAttuale), "-€ 100");
    // Tooltips: the figures of the year over a value, the icon's text over the icon; nothing
    // over a heading's icon cell or beyond 750 pixels.
    a.Muovi(g, a.Centro(g, marpri, ix::kIndiceAttuale));
    EXPECT_EQ(g->toolTip(), "400 - 500");
    a.Muovi(g, a.Centro(g, riga(g, "QuoPriStru"), ix::kIndicePrecedente));
    EXPECT_EQ(g->toolTip(), "");  // a divisor of 0 in the previous year: no figures
    a.Muovi(g, a.Centro(g, marpri, ix::kIcona));
    EXPECT_EQ(g->toolTip(), "Visualizza Dettagli");
    EXPECT_TRUE(f->PuntatoreDettagli());
    a.Muovi(g, a.Centro(g, 1, ix::kIcona));
    EXPECT_EQ(g->toolTip(), "");
    EXPECT_FALSE(f->PuntatoreDettagli());
    a.Muovi(g, QPoint(760, a.Centro(g, marpri, ix::kIcona).y()));
    EXPECT_EQ(g->toolTip(), "");

    // The group already shown changes nothing; a key in the wrong case neither.
    a.Comando("#CMD:Solidita");
    a.Comando("#CMD:solidita");
    EXPECT_EQ(frmIndici::Aperta(), f);
    // Another group replaces the window with one of its own.
    QPointer<frmIndici> vecchia(f);
    a.Comando("#CMD:Redditivita");
    EXPECT_TRUE(QTest::qWaitFor([&] { return vecchia.isNull(); }));
    frmIndici* nuova = frmIndici::Aperta();
    ASSERT_TRUE(nuova);
    a.finestre << nuova;
    EXPECT_TRUE(QTest::qWaitFor([nuova] { return nuova->Righe() > 0; }));
    EXPECT_EQ(nuova->windowTitle(), "Indici di Redditività");
    EXPECT_EQ(mDittaInLinea::VariabiliGlobali().Valore("Indici")->testo(), "Indici di Redditività");
    EXPECT_GT(riga(nuova->grdInput0, "Roe"), 0);
}
