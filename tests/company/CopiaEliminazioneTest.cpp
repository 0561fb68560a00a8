// Copy of a company under a new code, deletion of a company and of a year with their ".BAK"
// folders, and the restore of the automatic copies: trees compared by hash, rows read by the
// sqlcipher shell, failures undone.
#include "AmbienteAziende.h"
#include "company/mAllegatiAzienda.h"
#include "company/mCopiaAzienda.h"
#include "company/mEliminazione.h"
#include "company/mNuovaAzienda.h"
#include "company/mNuovoEsercizio.h"
#include "company/mRipristinoCopie.h"
#include "platform/os/Fili.h"
#include "platform/os/Proprietario.h"

#include "archive/ServiziEsterni.h"
#include "support/MontaggioFuse.h"
#include "tests/maintenance/DiscoPieno.h"

#include <unistd.h>
#include <utime.h>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSysInfo>

namespace {

using namespace provaaziende;

QString catalogo(AmbienteAziende& a) {
    return Sqlcipher(a.studio(), "SELECT trim(Codice) || '=' || Descrizione FROM ElencoAziende ORDER BY 1")
        .join(", ");
}

// The shell as a deletion sees it: which recently used entries it is asked to take out.
struct ShellRecenti : servizi::Shell {
    QStringList tolte;
    ShellRecenti() { servizi::RegistraShell(this); }
    ~ShellRecenti() override { servizi::RegistraShell(nullptr); }
    void EseguiComando(const QString&, int) override {}
    QWidget* FinestraPrincipale() override { return nullptr; }
    void AttivaOpzione(long, bool) override {}
    void AggiungiRecente(const QString&) override {}
    void TogliRecenti(const QString& codice, const QString& esercizio) override {
        tolte << codice + u'|' + esercizio;
    }
    void ImpostaPannello(const QString&, const QString&) override {}
    void ImpostaSpazioInfo(const QString&, const QString&) override {}
};

class CopiaEliminazione : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(mNuovaAzienda::Crea(
            {"ALFA", QString(55, u'a'), QDate(2011, 1, 1), QDate(2011, 12, 31), false}, "Nuova azienda"));
    }
    QString demo() const { return "DEMO/" + AnnoDemo() + " aperta"; }
    AmbienteAziende a;
};

TEST_F(CopiaEliminazione, CopiaConNuovaSiglaUgualeAllaSorgente) {
    ASSERT_TRUE(mCopiaAzienda::Copia("DEMO2", "Salva con nome azienda"))
        << a.messaggi().join("\n").toStdString();
    EXPECT_EQ(Differenze(Albero(a.ditta("DEMO")), Albero(a.ditta("DEMO2"))), "");
    EXPECT_EQ(QFileInfo(a.ditta("DEMO2") + "DatiGenerali.mdb").permissions() &
                  (QFileDevice::ReadOther | QFileDevice::ReadGroup),
              0);
    EXPECT_EQ(catalogo(a), "ALFA=" + QString(55, u'a') +
                               ", DEMO2=Copia di DITTA DIMOSTRATIVA S.R.L., DEMO=DITTA DIMOSTRATIVA S.R.L.");
    EXPECT_EQ(a.InLinea(), demo());
    EXPECT_EQ(QFileInfo(a.ditta("DEMO2") + "DatiGenerali.bak").lastModified(),
              QFileInfo(a.ditta("DEMO") + "DatiGenerali.bak").lastModified());
    // A long name is cut to the field's 60 characters.
    ASSERT_TRUE(a.MettiInLinea("ALFA", "2011"));
    ASSERT_TRUE(mCopiaAzienda::Copia("ALFA2", "Salva con nome azienda"));
    EXPECT_EQ(Uno(a.studio(),
                  "SELECT length(Descrizione) || ' ' || substr(Descrizione, 1, 10) FROM ElencoAziende "
                  "WHERE trim(Codice) = 'ALFA2'"),
              "60 Copia di a");
    EXPECT_EQ(a.InLinea(), "ALFA/2011 aperta");
}

// A company copied while another workstation holds it: the copy carries none of the program's
// files of work beside the data (that workstation's mark, a compaction's flag, a journal), so it
// is in line nowhere and its deletion goes through at once.
TEST_F(CopiaEliminazione, LaCopiaNonPortaSegniFlagNeDiari) {
    const QString segno = a.ditta("ALFA") + "DatiGenerali.mdb.InUso.PC-2.77-0f0f0f0f";
    a.cartelle.cartella.scrivi(
        "Dati/Corvane/DIT/ALFA/DatiGenerali.mdb.InUso.PC-2.77-0f0f0f0f",
        "InUso\npostazione=PC-2\nutente=anna\nprocesso=77\navvio=1\nhost=PC-2\nboot=b\n"
        "macchina=0f0f0f0f\nrinnovo=3\n");
    a.cartelle.cartella.scrivi("Dati/Corvane/DIT/ALFA/Allegati/nota.txt", "dati");
    ASSERT_TRUE(a.MettiInLinea("ALFA", "2011"));
    const QStringList dati = QDir(a.ditta("ALFA")).entryList(QDir::Files | QDir::Hidden);
    a.cartelle.cartella.scrivi("Dati/Corvane/DIT/ALFA/Esercizio2011.Flag", "Flag\n");
    a.cartelle.cartella.scrivi("Dati/Corvane/DIT/ALFA/.Esercizio2010.mdb.eliminazione", "azienda=ALFA\n");
    ASSERT_TRUE(mCopiaAzienda::Copia("ALFA3", "Salva con nome azienda"))
        << a.messaggi().join("\n").toStdString();
    QStringList attesi;
    for (const QString& f : dati)
        if (!f.contains(".InUso.")) attesi << f;
    EXPECT_EQ(QDir(a.ditta("ALFA3")).entryList(QDir::Files | QDir::Hidden), attesi);
    EXPECT_TRUE(QFileInfo::exists(a.ditta("ALFA3") + "Allegati/nota.txt"));
    EXPECT_TRUE(QFileInfo::exists(segno)) << "the source keeps its marks";
    ASSERT_TRUE(mEliminazione::EliminaAzienda("ALFA3", "Copia", "Elimina azienda"))
        << a.messaggi().join("\n").toStdString();
    EXPECT_FALSE(QFileInfo::exists(a.ditta("ALFA3")));
}

TEST_F(CopiaEliminazione, CopiaRifiutataEGuastiAdOgniPasso) {
    const auto prima = Albero(a.dati());
    EXPECT_FALSE(mCopiaAzienda::Copia("alfa", "Salva con nome azienda"));
    EXPECT_FALSE(mCopiaAzienda::Copia("ALFA", "Salva con nome azienda"));
    EXPECT_TRUE(a.messaggi().last().endsWith("Sigla azienda già esistente!"));
    mDittaInLinea::ChiudiDitta(true);
    EXPECT_FALSE(mCopiaAzienda::Copia("BETA", "Salva con nome azienda"));
    EXPECT_TRUE(a.messaggi().last().endsWith("Nessuna ditta in linea!"));
    EXPECT_EQ(Differenze(prima, Albero(a.dati())), "");
    ASSERT_TRUE(a.MettiInLinea("DEMO", AnnoDemo()));
    const int passi =
        FallisciOgniPasso(a, [] { return mCopiaAzienda::Copia("BETA", "Salva con nome azienda"); });
    EXPECT_GE(passi, 8);  // one for each file copied among them
}

// The deletion keeps an older deleted copy under the date of its last change, whole (a
// subfolder no Part names too): the studio's data in it are never dropped.
TEST_F(CopiaEliminazione, EliminaAziendaConservaLaVecchiaCopiaBakConLaSuaData) {
    // An older deleted ALFA, with a subfolder that no Part names.
    a.cartelle.cartella.scrivi("Dati/Corvane/DIT/alfa.bak/vecchio.txt", "vecchio");
    a.cartelle.cartella.scrivi("Dati/Corvane/DIT/alfa.bak/Altro/Sotto/x.txt", "x");
    const time_t quando = QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9)).toSecsSinceEpoch();
    const utimbuf tempo{quando, quando};
    ASSERT_EQ(::utime(QFile::encodeName(a.ditte() + "alfa.bak").constData(), &tempo), 0);
    const auto vecchia = Albero(a.ditte() + "alfa.bak");
    const auto alfa = Albero(a.ditta("ALFA"));
    ShellRecenti shell;
    ASSERT_TRUE(mEliminazione::EliminaAzienda("ALFA", "Alfa", "Elimina azienda"));
    EXPECT_EQ(shell.tolte, QStringList{"ALFA|"}) << "every recently used entry of ALFA goes";
    EXPECT_FALSE(QFileInfo::exists(a.ditta("ALFA")));
    EXPECT_FALSE(QFileInfo::exists(a.ditte() + "alfa.bak"));
    EXPECT_EQ(Differenze(alfa, Albero(a.ditte() + "ALFA.BAK")), "");
    EXPECT_EQ(Differenze(vecchia, Albero(a.ditte() + "alfa-20240506-070809.BAK")), "");
    EXPECT_EQ(catalogo(a), "DEMO=DITTA DIMOSTRATIVA S.R.L.");
    EXPECT_EQ(a.messaggi().last(),
              "Elimina azienda: Azienda ALFA - Alfa eliminata con successo!\nI dati eliminati "
              "restano nella cartella '" +
                  a.ditte() +
                  "ALFA.BAK' finché non la si elimina.\nLa copia precedente che aveva quel nome resta "
                  "conservata, con la sua data, nella cartella '" +
                  a.ditte() + "alfa-20240506-070809.BAK'.");
    EXPECT_EQ(a.InLinea(), demo()) << "another company in line stays";
    EXPECT_EQ(QDir(a.ditte()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              (QStringList{"alfa-20240506-070809.BAK", "ALFA.BAK", "DEMO"}));

    // The company in line: none is in line afterwards.
    ASSERT_TRUE(mEliminazione::EliminaAzienda("DEMO", "Demo", "Elimina azienda"));
    EXPECT_EQ(mDittaInLinea::CodiceDittaInLinea, "");
    EXPECT_FALSE(qdGestioneTabelle::EsisteConnessione("dbDatiGenerali"));
}

TEST_F(CopiaEliminazione, EliminaAziendaNonRiuscitaLasciaTuttoComEra) {
    a.cartelle.cartella.scrivi("Dati/Corvane/DIT/ALFA.BAK/vecchio.txt", "vecchio");
    const int passi =
        FallisciOgniPasso(a, [] { return mEliminazione::EliminaAzienda("ALFA", "Alfa", "Elimina azienda"); });
    EXPECT_GE(passi, 3);
    // The company in line, refused at the catalogue: it is in line again.
    const auto prima = Albero(a.dati());
    OperazioneAnnullabile::ImpostaGuastoPerProve([](const QString& passo) {
        if (passo == "catalogo") throw vb::Errore(3260, "Archivio bloccato (prova)");
    });
    ShellRecenti shell;
    EXPECT_FALSE(mEliminazione::EliminaAzienda("DEMO", "Demo", "Elimina azienda"));
    OperazioneAnnullabile::ImpostaGuastoPerProve({});
    EXPECT_TRUE(shell.tolte.isEmpty()) << "a company still there keeps its entries";
    EXPECT_TRUE(a.messaggi().last().startsWith(
        "Elimina azienda: Errore durante l'eliminazione dell'azienda \nDEMO - "
        "Demo\n(3260 Archivio bloccato (prova)): l'operazione è stata annullata!"))
        << a.messaggi().last().toStdString();
    EXPECT_EQ(Differenze(prima, Albero(a.dati())), "");
    EXPECT_EQ(a.InLinea(), demo());
    // Codes that would lead out of the companies folder.
    for (const char* c : {"..", "../DIT", "A/B"})
        EXPECT_FALSE(mEliminazione::EliminaAzienda(c, "x", "Elimina azienda"));
    EXPECT_EQ(Differenze(prima, Albero(a.dati())), "");
}

// The journal of another deletion of ALFA: one of another workstation, changed just now, stops
// this deletion naming that workstation, with nothing changed; one whose process is gone (this
// host, an ended process) is taken up first (here undone: ALFA.BAK back as ALFA), and the
// deletion then goes on.
TEST_F(CopiaEliminazione, UnDiarioDiUnAltraEliminazione) {
    const QString diario = a.ditte() + ".ALFA.eliminazione";
    a.cartelle.cartella.scrivi("Dati/Corvane/DIT/.ALFA.eliminazione",
                               "azienda=ALFA\nprocesso=1\navvio=1\nhost=postazione-2\nboot=x\n");
    const auto prima = Albero(a.dati());
    EXPECT_FALSE(mEliminazione::EliminaAzienda("ALFA", "Alfa", "Elimina azienda"));
    EXPECT_TRUE(a.messaggi().last().contains(
        "(70 L'eliminazione dell'azienda ALFA è già in corso sulla postazione postazione-2: riprovare "
        "quando è terminata): l'operazione è stata annullata!"))
        << a.messaggi().last().toStdString();
    EXPECT_EQ(Differenze(prima, Albero(a.dati())), "");

    // A deletion of this machine whose process has ended, stopped after its move to ".BAK".
    ASSERT_TRUE(QDir().rename(a.ditte() + "ALFA", a.ditte() + "ALFA.BAK"));
    QByteArray proprietario = os::TestoProprietario();
    proprietario.replace("processo=" + QByteArray::number(::getpid()), "processo=999999999");
    a.cartelle.cartella.scrivi("Dati/Corvane/DIT/.ALFA.eliminazione",
                               "azienda=ALFA\nsposta\tALFA\tALFA.BAK\n" + proprietario);
    ASSERT_TRUE(mEliminazione::EliminaAzienda("ALFA", "Alfa", "Elimina azienda"))
        << a.messaggi().join('\n').toStdString();
    EXPECT_FALSE(QFileInfo::exists(diario));
    EXPECT_FALSE(QFileInfo::exists(a.ditta("ALFA")));
    EXPECT_TRUE(QFileInfo::exists(a.ditte() + "ALFA.BAK/DatiGenerali.mdb"));
    EXPECT_EQ(catalogo(a), "DEMO=DITTA DIMOSTRATIVA S.R.L.");
}

TEST_F(CopiaEliminazione, EliminaEsercizioSpostaIDocumentiETogliLaRiga) {
    const int anno = AnnoDemo().toInt();
    const QString nuovo =
        mNuovoEsercizio::Crea(QDate(anno + 1, 1, 1), QDate(anno + 1, 12, 31), "Nuovo esercizio");
    ASSERT_FALSE(nuovo.isEmpty());
    ASSERT_TRUE(a.MettiInLinea("DEMO", AnnoDemo()));
    const QString demo = a.ditta("DEMO");
    a.cartelle.cartella.scrivi("Dati/Corvane/DIT/DEMO/Documenti" + nuovo + "/verbale.rtf", "{\\rtf1}");
    a.cartelle.cartella.scrivi("Dati/Corvane/DIT/DEMO/Documenti" + nuovo + ".BAK/vecchio.rtf", "{\\rtf1}");
    EXPECT_FALSE(mEliminazione::EliminaEsercizio(AnnoDemo(), "Elimina esercizio"));
    EXPECT_EQ(a.messaggi().last(), "Elimina esercizio: Impossibile eliminare l'esercizio in linea!");

    ShellRecenti shell;
    const int passi = FallisciOgniPasso(
        a, [&] { return mEliminazione::EliminaEsercizio(nuovo.toLower(), "Elimina esercizio"); });
    EXPECT_GE(passi, 4);
    EXPECT_EQ(shell.tolte, QStringList{"DEMO|" + nuovo.toLower()})
        << "only the deletion that went through takes the year's entries out";
    EXPECT_FALSE(QFileInfo::exists(demo + "Esercizio" + nuovo + ".mdb"));
    EXPECT_FALSE(QFileInfo::exists(demo + "Documenti" + nuovo));
    EXPECT_TRUE(QFileInfo(demo + "Documenti" + nuovo + ".BAK/verbale.rtf").isFile());
    EXPECT_FALSE(QFileInfo::exists(demo + "Documenti" + nuovo + ".BAK/vecchio.rtf"));
    EXPECT_EQ(Sqlcipher(demo + "DatiGenerali.mdb", "SELECT Codice FROM ElencoEsercizi"),
              QStringList{AnnoDemo()});
    const QStringList datate = QDir(demo).entryList({"Documenti" + nuovo + "-*.BAK"}, QDir::Dirs);
    ASSERT_EQ(datate.size(), 1);
    EXPECT_EQ(a.messaggi().last(),
              "Elimina esercizio: Esercizio " + nuovo.toLower() +
                  " eliminato con successo!\nI documenti dell'esercizio restano nella cartella '" + demo +
                  "Documenti" + nuovo +
                  ".BAK' finché non la si elimina.\nLa copia precedente che aveva quel nome resta "
                  "conservata, con la sua data, nella cartella '" +
                  demo + datate[0] + "'.");
    EXPECT_EQ(QDir(demo).entryList({".*"}, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{});
}

TEST_F(CopiaEliminazione, RipristinoDelleCopieDelGiornoDiDatiGenerali) {
    const QString demo = a.ditta("DEMO");
    const QString anno = "Esercizio" + AnnoDemo();
    mDittaInLinea::ChiudiDitta(false);
    // The archives change after their copies were made.
    for (const QString& f : {QString("DatiGenerali.mdb"), anno + ".mdb"}) {
        auto c = fixtures::Apri(demo + f);
        c->EseguiNativo("CREATE TABLE Dopo (x)");
        c->Close();
    }
    // A closing copy of an older day, and one of the same day under the other name.
    QFile::copy(demo + anno + ".bak", demo + "VECCHIO.MDB.BAK");
    QFile::copy(demo + anno + ".mdb", demo + "VECCHIO.mdb");
    {
        QFile f(demo + "VECCHIO.MDB.BAK");
        f.open(QIODevice::ReadWrite);
        f.setFileTime(QDateTime::currentDateTime().addDays(-3), QFileDevice::FileModificationTime);
    }
    const auto vecchio = Albero(demo)["VECCHIO.mdb"];
    const auto copiaGenerale = Albero(demo)["DatiGenerali.bak"];
    const auto copiaAnno = Albero(demo)[anno + ".bak"];

    const auto esito = mRipristinoCopie::Ripristina(demo);
    EXPECT_EQ(esito.ripristinati, (QStringList{"DatiGenerali.mdb", anno + ".mdb"}));
    EXPECT_TRUE(esito.falliti.isEmpty()) << esito.falliti.join("\n").toStdString();
    const auto dopo = Albero(demo);
    EXPECT_EQ(dopo["DatiGenerali.mdb"], copiaGenerale);
    EXPECT_EQ(dopo[anno + ".mdb"], copiaAnno);
    EXPECT_EQ(dopo["VECCHIO.mdb"], vecchio) << "a copy of another day is left alone";
    EXPECT_EQ(mRipristinoCopie::ArchivioDellaCopia("Esercizio2011.mdb.bak"), "Esercizio2011.mdb");
    EXPECT_EQ(mRipristinoCopie::ArchivioDellaCopia("ESERCIZIO2011.BAK"), "ESERCIZIO2011.mdb");
}

TEST_F(CopiaEliminazione, RipristinoRifiutaCopieDanneggiateEArchiviOccupati) {
    const QString demo = a.ditta("DEMO");
    const QString anno = "Esercizio" + AnnoDemo();
    mDittaInLinea::ChiudiDitta(false);
    {
        QFile f(demo + "DatiGenerali.bak");
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        const QDateTime giorno = f.fileTime(QFileDevice::FileModificationTime);
        f.seek(200);
        f.write(QByteArray(3000, 'z'));
        f.setFileTime(giorno, QFileDevice::FileModificationTime);
    }
    const auto prima = Albero(demo);
    // The year archive held by another workstation (a transaction open on it).
    db::ConnessionePtr altra = fixtures::Apri(demo + anno + ".mdb");
    altra->BeginTrans();
    altra->EseguiNativo("UPDATE DatiDitta SET Note = Note");
    mRipristinoCopie::ImpostaAttesaPerProve(300);
    const auto esito = mRipristinoCopie::Ripristina(demo);
    mRipristinoCopie::ImpostaAttesaPerProve(0);
    altra->RollbackTrans();
    altra->Close();
    EXPECT_TRUE(esito.ripristinati.isEmpty());
    ASSERT_EQ(esito.falliti.size(), 2);
    EXPECT_TRUE(esito.falliti[0].startsWith("DatiGenerali.mdb: ")) << esito.falliti[0].toStdString();
    EXPECT_EQ(esito.falliti[1], anno + ".mdb: l'archivio è in uso da un'altra postazione");
    EXPECT_EQ(Differenze(prima, Albero(demo)), "");
    // Without DatiGenerali.bak nothing is restored.
    QFile::remove(demo + "DatiGenerali.bak");
    EXPECT_TRUE(mRipristinoCopie::Ripristina(demo).senzaRiferimento);
}

// Each deletion keeps the older deleted copy under its date, and of those the newest three stay:
// the message of the deletion says where the deleted data are and which older copies went. (After
// five deletions four dated copies piled up, none told, each packed into every later backup.)
TEST_F(CopiaEliminazione, LeCopieDatateRestanoLePiuRecenti) {
    QStringList datate;
    for (int volta = 0; volta < 5; ++volta) {
        SCOPED_TRACE(volta);
        if (volta > 0) {
            // The ".BAK" of the last deletion, dated a day after the one before.
            const time_t quando = QDateTime(QDate(2024, 5, 1 + volta), QTime(9, 0, 0)).toSecsSinceEpoch();
            const utimbuf tempo{quando, quando};
            ASSERT_EQ(::utime(QFile::encodeName(a.ditte() + "ALFA.BAK").constData(), &tempo), 0);
            ASSERT_TRUE(mNuovaAzienda::Crea({"ALFA", "Alfa", QDate(2011, 1, 1), QDate(2011, 12, 31), false},
                                            "Nuova azienda"))
                << a.messaggi().join("\n").toStdString();
            datate.prepend(
                QStringLiteral("ALFA-202405%1-090000.BAK").arg(1 + volta, 2, 10, QLatin1Char('0')));
        }
        // Told before, in the deletion window: what becomes of the older copy, and which dated one goes.
        const QString avviso = mEliminazione::AvvisoCopieAzienda("ALFA");
        if (volta == 0) {
            EXPECT_EQ(avviso, "");
        } else {
            EXPECT_TRUE(avviso.startsWith("La copia precedente '" + a.ditte() +
                                          "ALFA.BAK' resta conservata, con "
                                          "la sua data, nella cartella '" +
                                          a.ditte() + datate[0] + "'."))
                << avviso.toStdString();
            EXPECT_EQ(avviso.contains("si elimina " + a.ditte() + "ALFA-20240502-090000.BAK."), volta == 4)
                << avviso.toStdString();
        }
        a.messaggi().clear();
        ASSERT_TRUE(mEliminazione::EliminaAzienda("ALFA", "Alfa", "Elimina azienda"));
        const QString conservata = volta > 0
                                       ? "\nLa copia precedente che aveva quel nome resta conservata, con "
                                         "la sua data, nella cartella '" +
                                             a.ditte() + datate[0] + "'."
                                       : QString();
        const QString tolta = volta == 4
                                  ? "\nDelle copie precedenti conservate con la loro data restano le 3 più "
                                    "recenti: è stata eliminata " +
                                        a.ditte() + "ALFA-20240502-090000.BAK."
                                  : QString();
        EXPECT_EQ(a.messaggi().last(),
                  "Elimina azienda: Azienda ALFA - Alfa eliminata con successo!\nI dati eliminati "
                  "restano nella cartella '" +
                      a.ditte() + "ALFA.BAK' finché non la si elimina." + conservata + tolta);
        EXPECT_EQ(QDir(a.ditte()).entryList({"ALFA*"}, QDir::Dirs, QDir::Name | QDir::Reversed),
                  QStringList{"ALFA.BAK"} + datate.mid(0, 3));
    }
    EXPECT_EQ(QDir(a.ditte())
                  .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)
                  .filter(QRegularExpression("^\\.")),
              QStringList{});
}

// A copy of a company on a data disk that would hold it but not with the margin every workstation
// needs there: refused before anything is written, the refusal naming the sizes; the company in
// line stays as it was.
TEST_F(CopiaEliminazione, CopiaSenzaIlMargineDelDiscoRifiutataPrima) {
    mDittaInLinea::ChiudiDitta(false);
    ASSERT_TRUE(QDir().rename(a.ditte(), a.ditte().chopped(1) + ".orig"));
    qint64 usati = 0, diDemo = 0;
    QDirIterator it(a.ditte().chopped(1) + ".orig", QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo f(it.next());
        usati += f.size() + 4096;
        if (f.filePath().contains("/DEMO/")) diDemo += f.size() + 4096;
    }
    // Room for the copy twice over, not for the copy and the margin.
    provacopia::DiscoPieno disco(a.ditte(), usati + 2 * diDemo + (1 << 20));
    if (!disco.Montato()) GTEST_SKIP() << "no file system can be mounted here";
    ASSERT_EQ(QProcess::execute("cp", {"-a", a.ditte().chopped(1) + ".orig/.", a.ditte()}), 0);
    ASSERT_TRUE(a.MettiInLinea("DEMO", AnnoDemo()));
    const QStringList prima =
        QDir(a.ditte()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    a.messaggi().clear();
    EXPECT_FALSE(mCopiaAzienda::Copia("COPIA1", "Salva con nome azienda"));
    const QString detto = a.messaggi().join('\n');
    EXPECT_TRUE(
        detto.contains("3026 Spazio su disco insufficiente per la cartella '" + a.ditte() + ".COPIA1.copia-"))
        << detto.toStdString();
    EXPECT_TRUE(QRegularExpression("servono [0-9.]+ byte \\([0-9.]+ byte da copiare e 16\\.777\\.216 byte da "
                                   "lasciare liberi\\), disponibili [0-9.]+ byte nel disco ")
                    .match(detto)
                    .hasMatch())
        << detto.toStdString();
    EXPECT_EQ(QDir(a.ditte()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), prima);
    EXPECT_EQ(a.InLinea(), demo());
    mDittaInLinea::ChiudiDitta(false);
}

// The data folder on a share without the system's no-replace rename (the FUSE mount): every
// work that gives a file or a folder a name that must be free goes through the program's one
// no-replace rename and its fallbacks (a copy of the company failed there with "Invalid
// argument" on DatiGenerali.bak, an attachment and the restore of the automatic copies too).
TEST_F(CopiaEliminazione, SuUnaCondivisioneSenzaRinominaEsclusiva) {
    mDittaInLinea::ChiudiDitta(false);
    qdGestioneTabelle::ChiudiDatabase("dbDatiStudio", false);
    MontaggioFuse condivisione(a.dati());
    if (!condivisione.Montata()) GTEST_SKIP() << condivisione.Perche().toStdString();
    bool crea = false, forma = false, copia = false;
    ASSERT_TRUE(qdGestioneTabelle::ApriDatabase(TabellaPercorsi::kDati, "DatiStudio", "dbDatiStudio",
                                                QString(), &crea, &forma, &copia));
    ASSERT_TRUE(a.MettiInLinea("DEMO", AnnoDemo()));
    const QString origine = a.cartelle.cartella.scrivi("fuori/Statuto.pdf", "%PDF-1.4 statuto");
    mAllegatiAzienda::ImpostaCartella();
    long long id = 0;
    const auto allegato = [&](const std::function<void(OperazioneAnnullabile&)>& passo) {
        return EseguiTuttoONiente(
            "Anagrafica azienda", [](const vb::Errore& e) { return MessaggioConCausa("NON effettuato", e); },
            [&](OperazioneAnnullabile& op) { passo(op); });
    };
    const auto esercizio = [] { return qdGestioneTabelle::Connessione("dbEsercizio"); };
    const auto allegati = [] {
        return QDir(mAllegatiAzienda::Cartella()).entryList(QDir::Files | QDir::Hidden);
    };
    const QString demo = a.ditta("DEMO");
    // Each case: the work, then what differs from what it should have left ("" when nothing).
    const struct {
        const char* caso;
        std::function<bool()> lavoro;
        std::function<QString()> differenze;
    } casi[] = {
        {"copia dell'azienda", [&] { return mCopiaAzienda::Copia("DEMO2", "Salva con nome azienda"); },
         [&] { return Differenze(Albero(demo), Albero(a.ditta("DEMO2"))); }},
        {"allegato aggiunto",
         [&] {
             return allegato([&](OperazioneAnnullabile& op) {
                 id = mAllegatiAzienda::Aggiungi(op, esercizio(), origine, "Statuto", ".pdf", "");
             });
         },
         [&] { return allegati() == QStringList{"Statuto.pdf"} ? QString() : allegati().join(","); }},
        {"allegato rinominato nelle maiuscole",
         [&] {
             return allegato([&](OperazioneAnnullabile& op) {
                 mAllegatiAzienda::Modifica(op, esercizio(), id, "Statuto", "STATUTO", ".pdf", "");
             });
         },
         [&] {
             const QString riga =
                 Uno(demo + "Esercizio" + AnnoDemo() + ".mdb", "SELECT NomeFile FROM DatiDittaDocumenti");
             return allegati() == QStringList{"STATUTO.pdf"} && riga == "STATUTO"
                        ? QString()
                        : allegati().join(",") + " " + riga;
         }},
        {"copie giornaliere ripristinate",
         [&] {
             mDittaInLinea::ChiudiDitta(false);
             const auto esito = mRipristinoCopie::Ripristina(demo);
             a.messaggi() << esito.falliti;
             return esito.falliti.isEmpty() && esito.ripristinati.contains("DatiGenerali.mdb");
         },
         [&] {
             const auto albero = Albero(demo);
             return albero["DatiGenerali.mdb"] == albero["DatiGenerali.bak"] ? QString()
                                                                             : QString("DatiGenerali.mdb");
         }},
        {"eliminazione dell'azienda copiata",
         [&] { return mEliminazione::EliminaAzienda("DEMO2", "Copia", "Elimina azienda"); },
         [&] {
             return !QFileInfo::exists(a.ditta("DEMO2")) &&
                            QFileInfo::exists(a.ditte() + "DEMO2.BAK/DatiGenerali.mdb")
                        ? QString()
                        : QString("DEMO2 non spostata in DEMO2.BAK");
         }},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.caso);
        a.messaggi().clear();
        EXPECT_TRUE(c.lavoro()) << a.messaggi().join("\n").toStdString();
        EXPECT_EQ(c.differenze(), "");
    }
    mDittaInLinea::ChiudiDitta(false);
    qdGestioneTabelle::ChiudiDatabase("dbDatiStudio", false);
}

// Where no thread can be had for the renewal of the work's mark or journal (the system refuses
// it, or the memory for it), the work does not begin: it says why and changes nothing. (The
// thread was made after the renewals were counted as started: the program ended with SIGABRT.)
TEST_F(CopiaEliminazione, SenzaFiliIlLavoroNonIniziaENonCambiaNulla) {
    const struct {
        const char* caso;
        std::function<bool()> lavoro;
        const char* messaggio;
    } casi[] = {
        {"copia", [] { return mCopiaAzienda::Copia("DEMO3", "Salva con nome azienda"); },
         "Duplicazione azienda NON effettuata"},
        {"eliminazione", [] { return mEliminazione::EliminaAzienda("ALFA", "Alfa", "Elimina azienda"); },
         "Errore durante l'eliminazione dell'azienda"},
    };
    for (const os::RifiutoFili rifiuto : {os::RifiutoFili::Sistema, os::RifiutoFili::Memoria})
        for (const auto& c : casi) {
            SCOPED_TRACE(std::string(c.caso) +
                         (rifiuto == os::RifiutoFili::Sistema ? " (sistema)" : " (memoria)"));
            // Put back in line each time: without a thread for its mark, the copy's undo could not
            // open it again either.
            ASSERT_TRUE(a.MettiInLinea("DEMO", AnnoDemo()));
            const auto prima = Albero(a.dati());
            a.messaggi().clear();
            os::RifiutoFiliPerProve().store(rifiuto);
            const bool fatto = c.lavoro();
            os::RifiutoFiliPerProve().store(os::RifiutoFili::Nessuno);
            EXPECT_FALSE(fatto);
            ASSERT_EQ(a.messaggi().size(), 1) << a.messaggi().join("\n").toStdString();
            EXPECT_TRUE(a.messaggi()[0].contains(c.messaggio) &&
                        a.messaggi()[0].contains("il sistema non concede un nuovo thread"))
                << a.messaggi()[0].toStdString();
            EXPECT_EQ(Differenze(prima, Albero(a.dati())), "");
        }
    // Threads again: the same work goes through.
    EXPECT_TRUE(mEliminazione::EliminaAzienda("ALFA", "Alfa", "Elimina azienda"))
        << a.messaggi().join("\n").toStdString();
}

}  // namespace
