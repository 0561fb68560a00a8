// The printouts of a statement and of a ratio group through the print job, read back from the
// job's spool: the page header with the title, the company line and the year labels, the
// lines with their amounts and percentages, the CSV copy's heading, lines and chart items;
// the window enabled again on every path.
#include "AnnoAnalisi.h"
#include "analysis/CalcoloIndici.h"
#include "analysis/ProspettoRiclassificato.h"
#include "analysis/StampeAnalisi.h"
#include "archive/mDittaInLinea.h"
#include "formframe/GrigliaDati.h"
#include "platform/com/Fabbrica.h"
#include "printengine/Enumerazioni.h"
#include "printengine/PEStampaInCorso.h"
#include "printengine/PrinterEngineForm.h"
#include "printengine/QDPrinterEngine.h"
#include "printengine/Servizi.h"
#include "printengine/Spool.h"
#include "printengine/StampanteVirtuale.h"

#include <gtest/gtest.h>
#include <QWidget>

namespace {

using namespace printengine;
using P = ProspettoRiclassificato;

// The print options choose a file output (the job spools without a window) or are cancelled;
// the output window is a stand-in that outputs nothing.
struct Scelta {
    bool annulla = false;
    int opzioni = 0;
};
class Opzioni : public OpzioniStampa {
  public:
    explicit Opzioni(Scelta& s) : s_(s) {}
    void SetPrnObject(const QString&, QDPrinterEngine& prn) override { prn_ = &prn; }
    void Mostra(QWidget*) override {
        ++s_.opzioni;
        if (s_.annulla)
            prn_->StampaInterrotta(true);
        else
            prn_->Device(pePDF);
    }

  private:
    Scelta& s_;
    QDPrinterEngine* prn_ = nullptr;
};
class Uscita : public PEStampaInCorso {
  public:
    void StampaPDF(SorgentePagine&, QDPrinterEngine& prn, bool, bool) override { prn.Stampato(true); }
};
class Servizi : public ServiziStampa {
  public:
    explicit Servizi(Scelta& s) : s_(s) {}
    std::unique_ptr<OpzioniStampa> CreaOpzioni() override { return std::make_unique<Opzioni>(s_); }
    std::unique_ptr<UscitaStampa> CreaUscita() override { return std::make_unique<Uscita>(); }

  private:
    Scelta& s_;
};

class StampeDellAnalisi : public ::testing::Test {
  protected:
    StampeDellAnalisi() {
        com::Fabbrica::AggiungiCartellaLibrerie(QStringLiteral(CORVANE_BUILD_LIB));
        ImpostaStampanteCorrente(std::make_shared<StampanteVirtuale>(), false);
        ImpostaServizi(std::make_unique<Servizi>(scelta));
        anno.c().Execute("UPDATE DatiDitta SET CodiceFiscale = '01234567890'");
        anno.c().Execute("DELETE * FROM DatiDittaCee");
        anno.c().Execute("INSERT INTO DatiDittaCee (ReaNumero) VALUES ('RM-123456')");
        finestra.setObjectName("frmProva");
    }
    ~StampeDellAnalisi() override {
        ImpostaServizi(nullptr);
        ImpostaStampanteCorrente(nullptr, false);
    }
    // The texts of every page, in the order written, and the CSV rows.
    QStringList testi() {
        LettoreSpool l;
        EXPECT_TRUE(l.Apri(Spool::Percorso()));
        QStringList r;
        for (long p = 1; p < 50; ++p) {
            const QList<RigaSpool> riga = l.Pagina(p, false, true);
            if (riga.isEmpty()) break;
            for (const RigaSpool& x : riga)
                if (x.tipo == RigaSpool::Tipo::Testo && !x.testo.isEmpty()) r << x.testo;
        }
        return r;
    }
    QList<QStringList> csv() {
        LettoreSpool l;
        EXPECT_TRUE(l.Apri(Spool::Percorso()));
        QList<QStringList> r;
        for (long p = 0; p < 50; ++p) r += l.RigheCSV(p);
        return r;
    }
    prova::AnnoAnalisi anno;
    Scelta scelta;
    QWidget finestra;
};

}  // namespace

TEST_F(StampeDellAnalisi, ProspettoConDettaglioConti) {
    anno.Svuota();
    anno.Linea("SiglaFin", "I-IMM", "100", "50");
    anno.VoceAnalisi("AT.B.I.09", "SiglaFin", "I-IMM", "Voce senza importi");
    anno.Linea("SiglaFin", "LI", "300", "150");
    qdGriglia::ModelloGriglia celle;
    P p(ImpostazioniProspetto::Finanziario(), celle);
    p.ImpostaEtichette(QDate(2010, 1, 1), QDate(2010, 12, 31));
    ASSERT_TRUE(p.CaricaAnalisi());
    mDittaInLinea::CodiceDittaInLinea = "ALFA";

    ASSERT_TRUE(StampeAnalisi::StampaAnalisi(p, &finestra, true, false));
    EXPECT_TRUE(finestra.isEnabled());
    const QStringList t = testi();
    for (const char* atteso :
         {"Stato Patrimoniale Finanziario", "01234567890 - ALFA S.R.L. - R.E.A. RM-123456", "Descrizione",
          "31/12/2010", "31/12/2009", "100,00", "25,00", "75,00", "X.SiglaFin.I-IMM Voce X.SiglaFin.I-IMM"})
        EXPECT_TRUE(t.contains(QString::fromUtf8(atteso))) << atteso << "\n" << t.join(" | ").toStdString();
    EXPECT_TRUE(t.contains(QString(130, u'_')));
    // Items without amounts are left out; a line's zero percentage prints empty.
    EXPECT_FALSE(t.join(" ").contains("AT.B.I.09"));
    const QList<QStringList> righe = csv();
    ASSERT_GE(righe.size(), 1 + p.Righe() + 2);
    EXPECT_EQ(righe[0], (QStringList{"Descrizione", "Dettaglio conti", "Bilancio al 31/12/2010",
                                     "Percentuale (%)", "Bilancio al 31/12/2009", "Percentuale (%)"}));
    // One row per line, the items right after their line.
    int linee = 0;
    for (int i = 1; i < righe.size(); ++i) linee += righe[i][1].isEmpty() ? 1 : 0;
    EXPECT_EQ(linee, p.Righe());
    const int imm = int(righe.indexOf(
        QStringList{"          Immobilizzazioni immateriali", "", "100,00", "25,00", "50,00", "25,00"}));
    ASSERT_GT(imm, 0) << righe[2].join("|").toStdString();
    EXPECT_EQ(righe[imm + 1][1], "X.SiglaFin.I-IMM - Voce X.SiglaFin.I-IMM");

    // With the zero accounts the item without amounts is there; without details no item at all.
    ASSERT_TRUE(StampeAnalisi::StampaAnalisi(p, &finestra, true, true));
    EXPECT_TRUE(testi().join(" ").contains("AT.B.I.09 Voce senza importi"));
    ASSERT_TRUE(StampeAnalisi::StampaAnalisi(p, &finestra, false, false));
    EXPECT_EQ(csv().size(), 1 + p.Righe());
    EXPECT_FALSE(testi().join(" ").contains("X.SiglaFin"));

    // Cancelled print options: nothing printed, the window enabled.
    scelta.annulla = true;
    finestra.setEnabled(false);
    EXPECT_FALSE(StampeAnalisi::StampaAnalisi(p, &finestra, false, false));
    EXPECT_TRUE(finestra.isEnabled());
}

TEST_F(StampeDellAnalisi, GruppoDiIndici) {
    anno.Svuota();
    anno.Linea("SiglaFunz", "MP", "400", "0");
    anno.Linea("SiglaFin", "I-IMM", "500", "0");
    qdGriglia::ModelloGriglia g;
    ASSERT_TRUE(CalcoloIndici::CalcolaIndici(g, 2));
    mDittaInLinea::CodiceDittaInLinea = "0001";
    ASSERT_TRUE(StampeAnalisi::StampaIndici(g, &finestra, "Indici di Solidità", "31/12/2010", "31/12/2009"));
    const QStringList t = testi();
    for (const char* atteso :
         {"Indici di Solidità", "Indice", "Formula di calcolo", "31/12/2010", "31/12/2009",
          "01234567890 - ALFA S.R.L. - R.E.A. RM-123456", "-€ 100", "Margine primario di struttura"})
        EXPECT_TRUE(t.contains(QString::fromUtf8(atteso))) << atteso << "\n" << t.join(" | ").toStdString();
    const QList<QStringList> righe = csv();
    ASSERT_EQ(righe.size(), 1 + g.rowCount());
    EXPECT_EQ(righe[0], (QStringList{"Indice", "Formula di calcolo", "Bilancio al 31/12/2010",
                                     "Bilancio al 31/12/2009"}));
    EXPECT_EQ(righe[1][0], "INDICI DI SOLIDITA'");  // heading rows too

    // No rows: the page header and nothing else, no CSV heading.
    qdGriglia::ModelloGriglia vuota;
    vuota.ImpostaColonne(CalcoloIndici::kColonne);
    anno.c().Execute("DELETE * FROM DatiDittaCee");
    ASSERT_TRUE(
        StampeAnalisi::StampaIndici(vuota, &finestra, "Indici di Solidità", "31/12/2010", "31/12/2009"));
    EXPECT_TRUE(csv().isEmpty());
    EXPECT_EQ(scelta.opzioni, 2);
    EXPECT_EQ(StampeAnalisi::RigaDitta(), "01234567890 - ALFA S.R.L. - R.E.A. ");
    scelta.annulla = true;
    finestra.setEnabled(false);
    EXPECT_FALSE(StampeAnalisi::StampaIndici(g, &finestra, "Indici di Solidità", "31/12/2010", "31/12/2009"));
    EXPECT_TRUE(finestra.isEnabled());
}
