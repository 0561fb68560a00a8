// The generation window's work: the file name checked whole, the file replaced in one step and
// kept on a failure, the viewing copies in the private temporary folder, the filing site opened
// only over the web; and the window offscreen, its name proposed and its print refused while a
// generation runs.
#include "exchange/GenerazioneXbrl.h"
#include "exchange/frmGenerazioneXBRL.h"
#include "notes/EsercizioProva.h"
#include "platform/os/Cartelle.h"
#include "platform/os/File.h"
#include "platform/vb/MsgBox.h"
#include "tests/maintenance/DiscoPieno.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QUrl>

namespace {

QByteArray Leggi(const QString& percorso) {
    QFile f(percorso);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(NomeFileXbrl, RifiutatoSeNonEUnSoloNomeDellaCartella) {
    struct Caso {
        QString nome;
        bool valido;
    } casi[] = {
        {"DEMO-2011", true},
        {"Bilancio 2011 def", true},
        {"", false},
        {"   ", false},
        {"../DEMO", false},
        {"a/b", false},
        {"a\\b", false},
        {".nascosto", false},
        {"DEMO..2011", false},
        {"a:b", false},
        {"a?b", false},
        {"a|b", false},
        {"a\"b", false},
        {"a*b", false},
        {"a<b>", false},
        {QString(201, u'x'), false},
        {QString(200, u'x'), true},
        {QStringLiteral("a\tb"), false},
    };
    for (const Caso& c : casi)
        EXPECT_EQ(GenerazioneXbrl::ControllaNomeFile(c.nome).isEmpty(), c.valido) << c.nome.toStdString();
    EXPECT_EQ(GenerazioneXbrl::FiltraNomeFile("D:E?M\"O/2011|*<>\\"), "DEMO2011");
}

class Generazione : public ::testing::Test {
  protected:
    void SetUp() override {
        os::ImpostaIntercettaApertura([this](const QUrl& u) {
            aperti << u.toString();
            return true;
        });
    }
    void TearDown() override {
        os::ImpostaIntercettaApertura(nullptr);
        GenerazioneXbrl::ImpostaGuastoScrittura(false);
    }
    QStringList aperti;
    prova::EsercizioProva anno{true};
};

TEST_F(Generazione, FileSostituitoInUnPassoEConservatoSeLaScritturaFallisce) {
    EXPECT_EQ(GenerazioneXbrl::NomeProposto(), "DEMO-" + anno.anno);
    QString percorso, errore;
    ASSERT_TRUE(GenerazioneXbrl::Genera("DEMO-" + anno.anno, &percorso, &errore)) << errore.toStdString();
    EXPECT_EQ(percorso, anno.documenti() + "DEMO-" + anno.anno + ".xbrl");
    const QByteArray primo = Leggi(percorso);
    EXPECT_TRUE(primo.endsWith("</xbrl>\r\n"));
    // The mode of every file the program writes: the owner's, or the group's in a shared folder.
    EXPECT_EQ(QFile::permissions(percorso), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                QFileDevice::ReadUser | QFileDevice::WriteUser);

    anno.Importi("AT.C.IV.03", "777", "0");
    GenerazioneXbrl::ImpostaGuastoScrittura(true);
    EXPECT_FALSE(GenerazioneXbrl::Genera("DEMO-" + anno.anno, &percorso, &errore));
    EXPECT_EQ(errore, "impossibile scrivere il file '" + percorso + "': spazio su disco esaurito");
    EXPECT_EQ(Leggi(percorso), primo);
    GenerazioneXbrl::ImpostaGuastoScrittura(false);
    ASSERT_TRUE(GenerazioneXbrl::Genera("DEMO-" + anno.anno, &percorso, &errore));
    EXPECT_TRUE(Leggi(percorso).contains(">777</itcc-ci:DisponibilitaLiquideDanaroValoriCassa>"));

    // A name that would leave the folder writes nothing anywhere.
    QString rifiutato;
    EXPECT_FALSE(GenerazioneXbrl::Genera("../../fuori", &rifiutato, &errore));
    EXPECT_FALSE(QFile::exists(anno.documenti() + "../../fuori.xbrl"));

    // The viewing copy is the file as filed; the stylesheet copy adds its line and its sheet.
    QString copia;
    ASSERT_TRUE(GenerazioneXbrl::CopiaVisualizzazione("DEMO-" + anno.anno, false, &copia, &errore))
        << errore.toStdString();
    EXPECT_EQ(copia, os::CartellaTemporanea() + "DEMO-" + anno.anno + ".xml");
    EXPECT_EQ(Leggi(copia), Leggi(percorso));
    ASSERT_TRUE(GenerazioneXbrl::CopiaVisualizzazione("DEMO-" + anno.anno, true, &copia, &errore))
        << errore.toStdString();
    QList<QByteArray> righe = Leggi(copia).split('\n');
    EXPECT_EQ(righe.takeAt(1), "<?xml-stylesheet type=\"text/xsl\" href=\"itcc-ci-ese-2011-01-04.xsl\" ?>\r");
    EXPECT_EQ(righe.join('\n'), Leggi(percorso));
    EXPECT_TRUE(Leggi(os::CartellaTemporanea() + "itcc-ci-ese-2011-01-04.xsl").contains("xsl:stylesheet"));
}

// The instance written into a folder on a disk that is full, or mounted read-only: the message
// names the file and the real cause, and nothing is left under its name.
TEST_F(Generazione, DiscoPienoODiSolaLetturaDettiConIlFile) {
    for (const auto& c : provacopia::kCasiDisco) {
        SCOPED_TRACE(c.caso);
        provacopia::DiscoPieno disco(anno.documenti(), 4096, c.solaLettura);
        if (!disco.Montato()) GTEST_SKIP() << "no file system can be mounted here";
        QString percorso, errore;
        EXPECT_FALSE(GenerazioneXbrl::Genera("DEMO-" + anno.anno, &percorso, &errore));
        EXPECT_EQ(errore, "impossibile scrivere il file '" + percorso + "': " + QString::fromUtf8(c.causa));
        EXPECT_EQ(QDir(anno.documenti()).entryList(QDir::Files | QDir::Hidden), QStringList{});
    }
}

TEST_F(Generazione, SitoDiDepositoSoloSulWeb) {
    QString errore;
    EXPECT_TRUE(GenerazioneXbrl::ApriSitoDeposito(&errore)) << errore.toStdString();
    ASSERT_EQ(aperti.size(), 1);
    EXPECT_TRUE(aperti[0].startsWith("https://"));
}

TEST_F(Generazione, FinestraPropostaGenerazioneEStampaNonSovrapposte) {
    vb::ImpostaIntercettaMsgBox([](const QString&, int, const QString&) { return int(vb::vbNo); });
    frmGenerazioneXBRL f;
    f.show();
    QApplication::processEvents();
    qdScheda::ArrayCampi vuoti;
    long id = 0;
    QString intestazione;
    int scheda = 0;
    f.SchedaCarica(vuoti, id, intestazione, scheda);
    EXPECT_EQ(f.txtFile->text(), "DEMO-" + anno.anno);
    EXPECT_EQ(f.etcLabel[2]->text(), "Bilancio in formato esteso");
    EXPECT_EQ(f.etcLabel[1]->text(), "nella cartella: " + anno.documenti());
    ASSERT_TRUE(f.Genera(f.txtFile->text()));
    EXPECT_TRUE(QFile::exists(anno.documenti() + "DEMO-" + anno.anno + ".xbrl"));
    EXPECT_TRUE(aperti.isEmpty()) << "risposto No: nulla da visualizzare";
    ASSERT_TRUE(f.StampaCopia("DEMO-" + anno.anno));
    ASSERT_EQ(aperti.size(), 1);
    EXPECT_TRUE(aperti[0].endsWith("DEMO-" + anno.anno + ".xml"));
}

// A total stored against its parts: the window tells it before writing, "No" (the default) goes
// back with nothing written and no error box, "Sì" writes the file.
TEST_F(Generazione, FinestraAvvisaDelTotaleIncoerenteELUtenteSceglie) {
    anno.c().Execute(
        "UPDATE BilancioUfficiale SET ImportoAnnoAttuale = ImportoAnnoAttuale + 5 WHERE codPianoContiCee = "
        "'AT.C.IV'");
    struct Messaggio {
        QString testo;
        int pulsanti;
    };
    QList<Messaggio> messaggi;
    int risposta = vb::vbNo;
    vb::ImpostaIntercettaMsgBox([&](const QString& testo, int pulsanti, const QString&) {
        messaggi << Messaggio{testo, pulsanti};
        return messaggi.size() == 1 ? risposta : int(vb::vbNo);
    });
    frmGenerazioneXBRL f;
    const QString file = anno.documenti() + "DEMO-" + anno.anno + ".xbrl";
    EXPECT_FALSE(f.Genera("DEMO-" + anno.anno));
    ASSERT_EQ(messaggi.size(), 1);
    EXPECT_TRUE(messaggi[0].testo.contains("- AT.C.IV \"DISPONIBILITA' LIQUIDE\" al 31/12/" + anno.anno))
        << messaggi[0].testo.toStdString();
    EXPECT_EQ(messaggi[0].pulsanti & 0x0F, int(vb::vbYesNo));
    EXPECT_EQ(messaggi[0].pulsanti & 0xF00, int(vb::vbDefaultButton2));
    EXPECT_FALSE(QFile::exists(file));

    messaggi.clear();
    risposta = vb::vbYes;
    EXPECT_TRUE(f.Genera("DEMO-" + anno.anno));
    EXPECT_TRUE(QFile::exists(file));
    ASSERT_EQ(messaggi.size(), 2);
    EXPECT_TRUE(messaggi[1].testo.startsWith("File generato con successo"))
        << messaggi[1].testo.toStdString();
    vb::ImpostaIntercettaMsgBox(nullptr);
}

}  // namespace

namespace {

// A company name made only of characters with no letter form: the window names the field that
// loses its text before writing; "No" leaves no file, "Sì" files the name as blanks.
TEST_F(Generazione, NomeSenzaLettereDettoPrimaDiScrivere) {
    anno.c().Execute("UPDATE DatiDitta SET RagioneSociale = ?", {QStringLiteral("北京 ©")});
    QStringList messaggi;
    int risposta = vb::vbNo;
    vb::ImpostaIntercettaMsgBox([&](const QString& testo, int, const QString&) {
        messaggi << testo;
        return messaggi.size() == 1 ? risposta : int(vb::vbNo);
    });
    frmGenerazioneXBRL f;
    const QString file = anno.documenti() + "DEMO-" + anno.anno + ".xbrl";
    EXPECT_FALSE(f.Genera("DEMO-" + anno.anno));
    ASSERT_EQ(messaggi.size(), 1);
    EXPECT_TRUE(
        messaggi[0].startsWith("Il campo \"Ragione sociale\" dei dati della ditta non ha alcun carattere"))
        << messaggi[0].toStdString();
    EXPECT_TRUE(messaggi[0].contains("viene depositato in bianco")) << messaggi[0].toStdString();
    EXPECT_TRUE(messaggi[0].contains("Generare comunque il file?")) << messaggi[0].toStdString();
    EXPECT_FALSE(messaggi[0].contains("Partita IVA")) << "only the field that lost its text";
    EXPECT_FALSE(QFile::exists(file));

    messaggi.clear();
    risposta = vb::vbYes;
    EXPECT_TRUE(f.Genera("DEMO-" + anno.anno));
    EXPECT_TRUE(
        Leggi(file).contains("<itcc-ci:DatiAnagraficiDenominazione contextRef=\"i_Attuale\">    "
                             "</itcc-ci:DatiAnagraficiDenominazione>"));
    vb::ImpostaIntercettaMsgBox(nullptr);
}

// Several fields: the one filed as blanks and the ones whose letters all go, leaving a digit, are
// named with what is filed, in the Italian of one field or of several.
TEST_F(Generazione, CampiSenzaLettereNominatiConCioCheSiDeposita) {
    anno.c().Execute("UPDATE DatiDitta SET RagioneSociale = ?, CodiceFiscale = ?",
                     {QStringLiteral("北京 ©"), QStringLiteral("Ωμέγα")});
    anno.c().Execute("UPDATE DatiDittaSedi SET Indirizzo = ?, Comune = ?",
                     {QStringLiteral("Οδός Αθηνάς 5"), QStringLiteral("Αθήνα")});
    QString avviso;
    QString percorso, errore;
    EXPECT_FALSE(GenerazioneXbrl::Genera("DEMO-" + anno.anno, &percorso, &errore, [&](const QString& a) {
        avviso = a;
        return false;
    }));
    EXPECT_TRUE(
        avviso.startsWith("I campi \"Ragione sociale\" e \"Codice fiscale\" dei dati della ditta non "
                          "hanno alcun carattere che l'istanza XBRL possa rappresentare (lettere, cifre, "
                          "punteggiatura comune): vengono depositati in bianco."))
        << avviso.toStdString();
    EXPECT_TRUE(
        avviso.contains("Il campo \"Sede (indirizzo e comune)\" dei dati della ditta non ha alcuna "
                        "lettera che l'istanza XBRL possa rappresentare: viene depositato come \"5\"."))
        << avviso.toStdString();
    EXPECT_FALSE(QFile::exists(percorso));
    // A text that keeps some of its letters is filed as it is and not named.
    anno.c().Execute("UPDATE DatiDitta SET RagioneSociale = 'Ωmega Srl', CodiceFiscale = 'RSSMRA80A01H501U'");
    anno.c().Execute("UPDATE DatiDittaSedi SET Indirizzo = 'Via Roma 5', Comune = 'Roma'");
    avviso.clear();
    EXPECT_TRUE(GenerazioneXbrl::Genera("DEMO-" + anno.anno, &percorso, &errore, [&](const QString& a) {
        avviso = a;
        return true;
    }));
    EXPECT_EQ(avviso, QString());
}

}  // namespace
