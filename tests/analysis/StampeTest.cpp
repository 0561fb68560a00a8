// The printouts of a statement and of a ratio group through the print job, read back from the
// job's spool and from the files the library's renderers write of it (the PDF by pdftotext
// -layout, the CSV copy by Python's csv module): the page header with the title, the company
// line and the year labels, the lines with their amounts and percentages, the CSV copy's
// heading, lines and chart items; the window enabled again on every path.
#include "AnnoAnalisi.h"
#include "analysis/CalcoloIndici.h"
#include "analysis/ProspettoRiclassificato.h"
#include "analysis/StampeAnalisi.h"
#include "archive/mDittaInLinea.h"
#include "formframe/GrigliaDati.h"
#include "platform/com/Fabbrica.h"
#include "platform/os/File.h"
#include "printengine/Enumerazioni.h"
#include "printengine/PEStampaInCorso.h"
#include "printengine/PrinterEngineForm.h"
#include "printengine/QDPrinterEngine.h"
#include "printengine/Servizi.h"
#include "printengine/Spool.h"
#include "printengine/StampanteVirtuale.h"
#include "printengine/mPrinterEngine.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QRegularExpression>
#include <QUrl>
#include <QWidget>
#include <algorithm>

namespace {

using namespace printengine;
using P = ProspettoRiclassificato;

// The print options choose a file output (the job spools without a window) or are cancelled;
// the output window stands in for the library's, whose renderers write the PDF and the CSV
// copy of the job into the private temporary folder.
struct Scelta {
    bool annulla = false;
    int opzioni = 0;
    QString pdf, csv;  // the files written by the last job
};
class Opzioni : public OpzioniStampa {
  public:
    explicit Opzioni(Scelta& s) : s_(s) {}
    void SetPrnObject(const QString&, QDPrinterEngine& prn) override { prn_ = &prn; }
    void Mostra(QWidget*) override {
        ++s_.opzioni;
        if (s_.annulla)
            prn_->StampaInterrotta(true);
        else {
            QString nome = prn_->NomeFile();
            prn_->NomeFile(PreparaFileOutput(0, nome));
            prn_->Device(pePDF);
        }
    }

  private:
    Scelta& s_;
    QDPrinterEngine* prn_ = nullptr;
};
class Uscita : public PEStampaInCorso {
  public:
    explicit Uscita(Scelta& s) : s_(s) {}
    void StampaPDF(SorgentePagine& pagine, QDPrinterEngine& prn, bool tutto, bool) override {
        s_.pdf = prn.NomeFile();
        PEStampaInCorso().StampaPDF(pagine, prn, tutto, false);
        QString nome = QFileInfo(s_.pdf).completeBaseName();
        s_.csv = PreparaFileOutput(2, nome);
        prn.NomeFile(s_.csv);
        PEStampaInCorso().StampaCSV(pagine, prn, tutto);
    }

  private:
    Scelta& s_;
};
class Servizi : public ServiziStampa {
  public:
    explicit Servizi(Scelta& s) : s_(s) {}
    std::unique_ptr<OpzioniStampa> CreaOpzioni() override { return std::make_unique<Opzioni>(s_); }
    std::unique_ptr<UscitaStampa> CreaUscita() override { return std::make_unique<Uscita>(s_); }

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
        os::ImpostaIntercettaApertura([this](const QUrl& u) {
            aperti << u.toLocalFile();
            return true;
        });
    }
    ~StampeDellAnalisi() override {
        os::ImpostaIntercettaApertura(nullptr);
        ImpostaServizi(nullptr);
        ImpostaStampanteCorrente(nullptr, false);
    }
    static QString esegui(const QString& programma, const QStringList& argomenti) {
        QProcess p;
        p.start(programma, argomenti);
        EXPECT_TRUE(p.waitForFinished(30000)) << programma.toStdString();
        return QString::fromUtf8(p.readAllStandardOutput());
    }
    // The text of the last job's PDF as pdftotext -layout lays it out.
    QString testoPdf() {
        EXPECT_TRUE(QFile::exists(scelta.pdf)) << scelta.pdf.toStdString();
        return esegui("pdftotext", {"-layout", scelta.pdf, "-"});
    }
    // The rows of the last job's CSV file as Python's csv module reads them (tab-separated).
    QList<QStringList> righeCsv() {
        EXPECT_TRUE(QFile::exists(scelta.csv)) << scelta.csv.toStdString();
        const QString json = esegui(
            "python3",
            {QStringLiteral(CORVANE_SOURCE_DIR "/tests/printengine/celle_csv.py"), "csv", scelta.csv, "\t"});
        QList<QStringList> r;
        for (const QJsonValue& riga : QJsonDocument::fromJson(json.toUtf8()).array()) {
            QStringList celle;
            for (const QJsonValue& c : riga.toArray()) celle << c.toString();
            r << celle;
        }
        return r;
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
    QStringList aperti;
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
    // The heading's rule ends before the page's edge in its font: at most 130 "_".
    EXPECT_TRUE(std::any_of(t.begin(), t.end(), [](const QString& x) {
        return x.size() > 80 && x.size() <= 130 && x.count(u'_') == x.size();
    })) << t.join(" | ").toStdString();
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
    // The files the renderers wrote of the job, opened on the desktop.
    EXPECT_EQ(aperti, (QStringList{scelta.pdf, scelta.csv}));
    EXPECT_TRUE(scelta.pdf.endsWith("/STATOPATRIMONIALEFINANZIARIOALFA.pdf")) << scelta.pdf.toStdString();
    const QString pdf = testoPdf();
    for (const char* atteso :
         {"Stato Patrimoniale Finanziario", "01234567890 - ALFA S.R.L. - R.E.A. RM-123456",
          "Immobilizzazioni immateriali\\s+100\\s+25,00\\s+50\\s+25,00\\n",
          "X.SiglaFin.I-IMM Voce X.SiglaFin.I-IMM\\s+100\\s+50\\n",
          "CAPITALE INVESTITO\\s+400\\s+100,00\\s+200\\s+100,00\\n", "Magazzino\\s+0\\s+0\\n"})
        EXPECT_TRUE(pdf.contains(QRegularExpression(QString::fromUtf8(atteso)))) << atteso << "\n"
                                                                                 << pdf.toStdString();
    EXPECT_FALSE(pdf.contains("AT.B.I.09"));
    // The CSV file: the heading, one row per line, each line's items right after it.
    const QList<QStringList> file = righeCsv();
    ASSERT_EQ(file.size(), 1 + p.Righe() + 2);
    EXPECT_EQ(file[0], righe[0]);
    EXPECT_EQ(file.mid(1), righe.mid(1, file.size() - 1));
    const int immFile = int(file.indexOf(righe[imm]));
    ASSERT_GT(immFile, 0);
    EXPECT_EQ(file[immFile + 1],
              (QStringList{"", "X.SiglaFin.I-IMM - Voce X.SiglaFin.I-IMM", "100,00", "", "50,00", ""}));
    EXPECT_TRUE(file.contains(QStringList{"CAPITALE INVESTITO", "", "400,00", "100,00", "200,00", "100,00"}));

    // With the zero accounts the item without amounts is there; without details no item at all.
    ASSERT_TRUE(StampeAnalisi::StampaAnalisi(p, &finestra, true, true));
    EXPECT_TRUE(testi().join(" ").contains("AT.B.I.09 Voce senza importi"));
    ASSERT_TRUE(StampeAnalisi::StampaAnalisi(p, &finestra, false, false));
    EXPECT_EQ(csv().size(), 1 + p.Righe());
    EXPECT_FALSE(testi().join(" ").contains("X.SiglaFin"));
    const QList<QStringList> senzaConti = righeCsv();
    ASSERT_EQ(senzaConti.size(), 1 + p.Righe());
    for (const QStringList& r : senzaConti.mid(1)) EXPECT_EQ(r.value(1), "") << r.join("|").toStdString();
    EXPECT_FALSE(testoPdf().contains("X.SiglaFin"));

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
    EXPECT_TRUE(scelta.pdf.endsWith("/INDICIDISOLIDIT0001.pdf")) << scelta.pdf.toStdString();
    const QString pdf = testoPdf();
    for (const char* atteso :
         {"Indici di Solidità", "Data \\d\\d/\\d\\d/\\d{4}", "01234567890 - ALFA S.R.L. - R.E.A. RM-123456",
          "Formula di calcolo\\s+31/12/2010\\s+31/12/2009", "INDICI DI SOLIDITA'",
          "Quoziente primario di struttura\\s+Mezzi propri / Attivo fisso\\s+0,800\\s+0,00\\n",
          "Margine primario di struttura\\s+Mezzi propri - Attivo fisso\\s+-€ 100\\s+€ ?0\\n"})
        EXPECT_TRUE(pdf.contains(QRegularExpression(QString::fromUtf8(atteso)))) << atteso << "\n"
                                                                                 << pdf.toStdString();
    // The CSV file holds the spool's rows; a ratio is a number there, its trailing zeros dropped.
    const QList<QStringList> file = righeCsv();
    ASSERT_EQ(file.size(), 1 + g.rowCount());
    EXPECT_EQ(file[0], righe[0]);
    EXPECT_TRUE(file.contains(
        QStringList{"Quoziente primario di struttura", "Mezzi propri / Attivo fisso", "0,80", "0,00"}));
    EXPECT_TRUE(file.contains(
        QStringList{"Margine primario di struttura", "Mezzi propri - Attivo fisso", "-€ 100", "€ 0"}));

    // No rows: the page header and nothing else, no CSV heading.
    qdGriglia::ModelloGriglia vuota;
    vuota.ImpostaColonne(CalcoloIndici::kColonne);
    anno.c().Execute("DELETE * FROM DatiDittaCee");
    ASSERT_TRUE(
        StampeAnalisi::StampaIndici(vuota, &finestra, "Indici di Solidità", "31/12/2010", "31/12/2009"));
    EXPECT_TRUE(csv().isEmpty());
    EXPECT_EQ(scelta.opzioni, 2);
    EXPECT_EQ(StampeAnalisi::RigaDitta(), "01234567890 - ALFA S.R.L.") << "no empty R.E.A. label";
    scelta.annulla = true;
    finestra.setEnabled(false);
    EXPECT_FALSE(StampeAnalisi::StampaIndici(g, &finestra, "Indici di Solidità", "31/12/2010", "31/12/2009"));
    EXPECT_TRUE(finestra.isEnabled());
}
