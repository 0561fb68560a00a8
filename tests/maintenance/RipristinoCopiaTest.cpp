// The restore: over an existing company and standard documents (the ".BAK" folders, the
// catalogue), a round trip of the demonstration company into a fresh data folder, the codes
// taken from a package, and the faults that must leave every company and document as it was
// with the company back in line.
#include "archive/NomiDiLavoro.h"
#include "company/DiarioOperazione.h"
#include "maintenance/copie/CopiaSicurezza.h"
#include "maintenance/copie/RipristinoCopia.h"
#include "platform/os/File.h"
#include "platform/os/Fili.h"
#include "platform/os/Proprietario.h"
#include "platform/vb/PassiPerProve.h"
#include "platform/zip/Zip.h"

#include "AmbienteCopia.h"
#include "DiscoPieno.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <atomic>
#include <functional>
#include <new>
#include <optional>

using namespace provacopia;

namespace {

QByteArray leggi(const QString& percorso) {
    QFile f(percorso);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<manca>");
}

// The data folder of the tests: DEMO from the first start, a company 0001 made of copies of
// DEMO's archives with an attachment, a year's documents and a notes text, and standard
// documents.
class Ripristino : public ::testing::Test {
  protected:
    explicit Ripristino(const QString& dentro = QString()) : amb(dentro) {}
    void SetUp() override {
        anno = servizi::AnnoDittaDemo();
        const QString demo = amb.ditte + "DEMO/";
        QDir().mkpath(amb.ditte + "0001");
        QFile::copy(demo + "DatiGenerali.mdb", amb.ditte + "0001/DatiGenerali.MDB");
        QFile::copy(demo + "Esercizio" + anno + ".mdb", amb.ditte + "0001/Esercizio2023.MDB");
        Apri(amb.ditte + "0001/DatiGenerali.MDB")->EseguiNativo("UPDATE ElencoEsercizi SET Codice = '2023'");
        amb.scriviDati("DIT/0001/Allegati/a.pdf", "%PDF-1.4 allegato");
        amb.scriviDati("DIT/0001/Documenti2023/bil.rtf", "{\\rtf1 bilancio}");
        amb.scriviDati("DIT/0001/Documenti2023/vuoto.rtf", "");
        amb.scriviDati("DIT/0001/NI/x.rtf", "{\\rtf1 testo della ditta}");
        amb.scriviDati("DOC/lettera.rtf", "{\\rtf1 lettera}");
        amb.scriviDati("DOC/NI/s.rtf", "{\\rtf1 testo standard}");
        copie = amb.file("copie/");
        QDir().mkpath(copie);
        ArchivioCompresso::ImpostaSceltaPacchetto([this](QWidget*, const QString&) { return scelto; });
        ArchivioCompresso::ImpostaSceltaElementi(
            [this](QWidget*, const ArchivioCompresso::Descrizione&, QList<ArchivioCompresso::Elemento>& e) {
                elementi = e;
                return true;
            });
        // The user agrees to every replacement.
        amb.risposta = [](const QString&, int stile, const QString&) {
            return (stile & 7) == vb::vbYesNo ? int(vb::vbYes) : int(vb::vbOK);
        };
    }
    // Every replacement agreed to, and the prompt for an item that cannot be restored answered
    // with the button given.
    void RispondeAllaRichiesta(int pulsante) {
        amb.risposta = [pulsante](const QString&, int stile, const QString&) {
            return (stile & 7) == vb::vbAbortRetryIgnore ? pulsante
                   : (stile & 7) == vb::vbYesNo          ? int(vb::vbYes)
                                                         : int(vb::vbOK);
        };
    }
    // The messages other than the questions before a replacement.
    QStringList Avvisi() const {
        QStringList r = amb.messaggi;
        r.removeIf([](const QString& m) { return m.contains(" esistent") && m.contains("sostituit"); });
        return r;
    }
    // A backup of the companies (with the names the list gives) and the documents.
    QString Copia(const QList<CopiaSicurezza::RigaAzienda>& righe, bool documenti = true) {
        EXPECT_TRUE(CopiaSicurezza::EseguiCopiaSicurezza("prova", copie, QString(), !righe.isEmpty(),
                                                         documenti, righe, nullptr))
            << amb.messaggi.join('\n').toStdString();
        amb.messaggi.clear();
        scelto = copie + "Corvane.QDB";
        return scelto;
    }
    QString Voce(const QString& relativo) const { return amb.dati + relativo; }
    // The companies C000, C001, ... (as many as asked), each a copy of company 0001's archives,
    // made once and ticked for a backup.
    QList<CopiaSicurezza::RigaAzienda> Aziende(int aziende) const {
        QList<CopiaSicurezza::RigaAzienda> righe;
        for (int i = 0; i < aziende; ++i) {
            const QString codice = QStringLiteral("C%1").arg(i, 3, 10, QLatin1Char('0'));
            if (!QFileInfo::exists(amb.ditte + codice)) {
                QDir().mkpath(amb.ditte + codice);
                QFile::copy(amb.ditte + "0001/DatiGenerali.MDB", amb.ditte + codice + "/DatiGenerali.MDB");
                QFile::copy(amb.ditte + "0001/Esercizio2023.MDB", amb.ditte + codice + "/Esercizio2023.MDB");
            }
            righe.append({true, codice, "Azienda " + codice});
        }
        return righe;
    }
    // The folders a restore rebuilt beside the folder relativo (hidden, of its own:
    // ".<name>.ripristino-" and six digits), left in place.
    QStringList Ricostruite(const QString& relativo) const {
        const QFileInfo f(Voce(relativo));
        return QDir(f.absolutePath())
            .entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot)
            .filter(QRegularExpression("^\\." + QRegularExpression::escape(f.fileName()) +
                                       "\\.ripristino-[0-9]{6}$"));
    }
    bool Ricostruita(const QString& relativo) const { return !Ricostruite(relativo).isEmpty(); }
    QStringList Catalogo() {
        return mStruttureMDB::LeggiTesti(
            *qdGestioneTabelle::Connessione("dbDatiStudio"),
            "SELECT Codice || '|' || Descrizione || '|' || Chiave FROM ElencoAziende "
            "ORDER BY Codice");
    }

    Ambiente amb;
    QString anno, copie, scelto;
    QList<ArchivioCompresso::Elemento> elementi;
};

}  // namespace

TEST_F(Ripristino, SopraDittaEDocumentiEsistentiConIlCatalogo) {
    Copia({{true, "0001", "Rossi & C. S.r.l."}, {true, "DEMO", "Ditta Demo Rinominata"}});
    const QString dump0001 = Dump(Voce("DIT/0001/Esercizio2023.MDB"));
    // What happens after the backup, and an older ".BAK" the restore replaces.
    amb.scriviDati("DIT/0001/Allegati/nuovo.txt", "dopo la copia");
    amb.scriviDati("DIT/0001.BAK/vecchio.txt", "del ripristino precedente");
    amb.scriviDati("DOC/dopo.rtf", "{\\rtf1 dopo}");
    amb.MettiDemoInLinea();

    RipristinoCopia::RipristinaCopia();

    // Each replacement asked first, naming what is replaced and where it stays.
    ASSERT_EQ(amb.messaggi.size(), 3) << amb.messaggi.join('\n').toStdString();
    EXPECT_TRUE(Avvisi().isEmpty()) << amb.messaggi.join('\n').toStdString();
    EXPECT_TRUE(
        amb.messaggi[0].startsWith("Ripristino copie: I documenti standard esistenti saranno sostituiti"));
    EXPECT_TRUE(amb.messaggi[0].contains("'" + Voce("DOC.BAK") + "'")) << amb.messaggi[0].toStdString();
    EXPECT_EQ(amb.messaggiCon("L'azienda 0001 esistente sarà sostituita").size(), 1);
    EXPECT_EQ(amb.messaggiCon("L'azienda DEMO esistente sarà sostituita").size(), 1);
    EXPECT_TRUE(amb.messaggiCon("L'azienda DEMO esistente")
                    .value(0)
                    .contains("(\"Azienda DEMO Ditta Demo Rinominata (tutti gli esercizi)\")"))
        << amb.messaggi.join('\n').toStdString();
    ASSERT_EQ(elementi.size(), 3);
    for (const auto& e : elementi) EXPECT_TRUE(e.Presente) << e.Descrizione.toStdString();
    const struct {
        const char* file;
        QByteArray contenuto;
    } attesi[] = {
        {"DIT/0001/Allegati/a.pdf", "%PDF-1.4 allegato"},
        {"DIT/0001/Documenti2023/bil.rtf", "{\\rtf1 bilancio}"},
        {"DIT/0001/NI/x.rtf", "{\\rtf1 testo della ditta}"},
        {"DIT/0001.BAK/Allegati/nuovo.txt", "dopo la copia"},
        {"DOC/lettera.rtf", "{\\rtf1 lettera}"},
        {"DOC/NI/s.rtf", "{\\rtf1 testo standard}"},
        {"DOC.BAK/dopo.rtf", "{\\rtf1 dopo}"},
        {"DOC.BAK/lettera.rtf", "{\\rtf1 lettera}"},
    };
    for (const auto& a : attesi) EXPECT_EQ(leggi(Voce(a.file)), a.contenuto) << a.file;
    for (const char* assente :
         {"DIT/0001/Allegati/nuovo.txt", "DIT/0001/Documenti2023/vuoto.rtf", "DIT/0001.BAK/vecchio.txt",
          "DOC/dopo.rtf", "DIT/__0001", "DIT/__DEMO", "__DOC", "__DOC.BAK~", "DIT/__0001.BAK~"})
        EXPECT_FALSE(QFileInfo::exists(Voce(assente))) << assente;
    for (const char* ricostruita : {"DIT/0001", "DIT/DEMO", "DOC"})
        EXPECT_FALSE(Ricostruita(ricostruita)) << ricostruita;
    EXPECT_EQ(Dump(Voce("DIT/0001/Esercizio2023.MDB")), dump0001);
    // The copy an earlier restore kept is not dropped: it stays under its date.
    const QStringList datate = QDir(amb.ditte).entryList({"0001-*.BAK"}, QDir::Dirs);
    ASSERT_EQ(datate.size(), 1);
    EXPECT_EQ(leggi(amb.ditte + datate[0] + "/vecchio.txt"), "del ripristino precedente");
    EXPECT_TRUE(QFileInfo::exists(Voce("DOC/Catalogo.mdb")));
    EXPECT_TRUE(QFileInfo::exists(Voce("DIT/DEMO.BAK/DatiGenerali.mdb")));
    // A code without a row gets one, a code with a row gets the restored name and key.
    EXPECT_EQ(Catalogo(), (QStringList{"      0001|Rossi & C. S.r.l.|ROSSICSRL",
                                       "DEMO|Ditta Demo Rinominata|DITTADEMORINOMINATA"}));
    EXPECT_EQ(mDittaInLinea::CodiceDittaInLinea, "DEMO");
    EXPECT_TRUE(qdGestioneTabelle::EsisteConnessione("dbEsercizio"));
    // The package was unpacked on the data's disk, not in the temporary folder in memory, and
    // nothing of it is left there.
    const QString w = TabellaPercorsi::Voce(TabellaPercorsi::kLavoro);
    EXPECT_TRUE(w.startsWith(amb.ditte + ".Ripristino.ripristino-")) << w.toStdString();
    EXPECT_FALSE(QFileInfo::exists(w));
    EXPECT_EQ(QDir(amb.ditte)
                  .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)
                  .filter(QRegularExpression("^[._]")),
              QStringList{});
    EXPECT_FALSE(QFileInfo::exists(os::CartellaTemporanea() + "QDtmp"));
}

// The companies folder is read a fixed number of times by a restore, however many companies the
// package holds: its marks and folders are looked up among names read once, not by a reading
// of the folder for each company (which made a large studio's restore grow with the square of
// its companies).
TEST_F(Ripristino, LaCartellaDelleAziendeSiLeggeUnNumeroFissoDiVolte) {
    const auto letture = [&](int aziende) {
        Copia(Aziende(aziende), false);
        const qint64 prima = os::LettureDellaCartella(amb.ditte);
        RipristinoCopia::RipristinaCopia();
        const qint64 lette = os::LettureDellaCartella(amb.ditte) - prima;
        EXPECT_TRUE(Avvisi().isEmpty()) << Avvisi().join('\n').toStdString();
        for (int i = 0; i < aziende; ++i) {
            const QString codice = QStringLiteral("C%1").arg(i, 3, 10, QLatin1Char('0'));
            EXPECT_TRUE(QFileInfo::exists(amb.ditte + codice + ".BAK/DatiGenerali.MDB"))
                << codice.toStdString();
            QDir(amb.ditte + codice + ".BAK").removeRecursively();
        }
        amb.messaggi.clear();
        return lette;
    };
    const qint64 poche = letture(3);
    const qint64 molte = letture(30);
    EXPECT_GT(poche, 0);
    EXPECT_EQ(molte, poche) << "3 aziende: " << poche << " letture, 30 aziende: " << molte;
}

// One company restored out of a package costs its own entries and one reading of the package's
// index, however many other companies the package holds: the unpacking looks at that company's
// entries alone (as zipinfo lists them), and the companies folder is read as many times.
TEST_F(Ripristino, UnaDittaDaUnaCopiaGrandeEsaminaSoloLeSueVoci) {
    const QString scelta = QStringLiteral("C001");
    ArchivioCompresso::ImpostaSceltaElementi(
        [&](QWidget*, const ArchivioCompresso::Descrizione&, QList<ArchivioCompresso::Elemento>& e) {
            for (ArchivioCompresso::Elemento& el : e) el.Scelto = el.Codice == scelta;
            return true;
        });
    struct Lavoro {
        qint64 voci, letture, vociDellaDitta;
    };
    const auto ripristino = [&](int aziende) {
        Copia(Aziende(aziende), false);
        const qint64 voci = zipx::VociEsaminate();
        const qint64 letture = os::LettureDellaCartella(amb.ditte);
        RipristinoCopia::RipristinaCopia();
        Lavoro l{zipx::VociEsaminate() - voci, os::LettureDellaCartella(amb.ditte) - letture, 0};
        for (const QString& v : VociZipinfo(scelto))
            l.vociDellaDitta += v.startsWith("{DITTA}{" + scelta + "}");
        EXPECT_TRUE(Avvisi().isEmpty()) << Avvisi().join('\n').toStdString();
        EXPECT_TRUE(QFileInfo::exists(amb.ditte + scelta + "/DatiGenerali.MDB"));
        EXPECT_TRUE(QFileInfo::exists(amb.ditte + scelta + ".BAK/DatiGenerali.MDB"));
        EXPECT_EQ(QDir(amb.ditte).entryList({"*.BAK"}, QDir::Dirs), QStringList{scelta + ".BAK"});
        QDir(amb.ditte + scelta + ".BAK").removeRecursively();
        amb.messaggi.clear();
        return l;
    };
    const Lavoro poche = ripristino(3);
    const Lavoro molte = ripristino(30);
    // Its general archive, its year's archive and its name.
    EXPECT_EQ(poche.vociDellaDitta, 3);
    EXPECT_EQ(molte.vociDellaDitta, 3);
    EXPECT_EQ(poche.voci, poche.vociDellaDitta);
    EXPECT_EQ(molte.voci, molte.vociDellaDitta);
    EXPECT_GT(poche.letture, 0);
    EXPECT_EQ(molte.letture, poche.letture);
}

// One restore of the data folder at a time: the journal of a restore under way on another
// workstation (seen renewed) refuses this one before anything is made, naming that workstation;
// the journal of a restore of this machine that ended without removing it (killed) is taken up,
// and this restore goes on.
TEST_F(Ripristino, UnSoloRipristinoPerCartellaDati) {
    Copia({{true, "0001", "Rossi & C. S.r.l."}}, false);
    const QString diario = Voce(".Ripristino.diario");
    const pid_t finito = [] {
        const pid_t p = ::fork();
        if (p == 0) ::_exit(0);
        ::waitpid(p, nullptr, 0);
        return p;
    }();
    const struct {
        const char* caso;
        QByteArray proprietario;
        bool rifiutato;
    } casi[] = {
        {"in corso su un'altra postazione",
         "processo=77\navvio=5\nhost=PC-2\nboot=b2\nmacchina=0123456789abcdef0123456789abcdef\n", true},
        {"di un programma di questa postazione finito",
         os::TestoProprietario().replace("processo=" + QByteArray::number(::getpid()),
                                         "processo=" + QByteArray::number(finito)),
         false},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.caso);
        amb.scriviDati(".Ripristino.diario",
                       "rinnovo=0000000001\noperazione=ripristino\nutente=mario\n"
                       "inizio=12/03/2025 10:15\n" +
                           c.proprietario);
        amb.messaggi.clear();
        const QString prima = HashAlbero(amb.ditte);
        RipristinoCopia::RipristinaCopia();
        if (c.rifiutato) {
            EXPECT_EQ(
                amb.messaggi,
                QStringList{
                    "Ripristino copie: Un ripristino di copie di sicurezza della stessa cartella dei dati "
                    "è già in corso sulla postazione PC-2 (utente mario, iniziato il 12/03/2025 "
                    "10:15): attendere che sia terminato. Non è stato ripristinato nulla, e nulla "
                    "del ripristino in corso è stato toccato."});
            EXPECT_EQ(HashAlbero(amb.ditte), prima);
            EXPECT_TRUE(QFileInfo::exists(diario));
        } else {
            EXPECT_TRUE(Avvisi().isEmpty()) << amb.messaggi.join('\n').toStdString();
            EXPECT_TRUE(QFileInfo::exists(Voce("DIT/0001.BAK")));
            EXPECT_FALSE(QFileInfo::exists(diario));
        }
        os::Dimentica(diario);
    }
}

// Where no thread can be had for the renewal of the mark of their work, neither the backup nor the
// restore begins: each says why and changes nothing. (They ended with SIGABRT.)
TEST_F(Ripristino, SenzaFiliNeCopiaNeRipristinoIniziano) {
    const QString pacchetto = Copia({{true, "0001", "Rossi & C. S.r.l."}});
    const QString altrove = amb.file("altre-copie/");
    QDir().mkpath(altrove);
    for (const os::RifiutoFili rifiuto : {os::RifiutoFili::Sistema, os::RifiutoFili::Memoria}) {
        SCOPED_TRACE(int(rifiuto));
        const QString prima = HashAlbero(amb.dati);
        amb.messaggi.clear();
        os::RifiutoFiliPerProve().store(rifiuto);
        const bool copiata = CopiaSicurezza::EseguiCopiaSicurezza("prova", altrove, QString(), true, true,
                                                                  {{true, "0001", "Rossi"}}, nullptr);
        RipristinoCopia::RipristinaCopia();
        os::RifiutoFiliPerProve().store(os::RifiutoFili::Nessuno);
        EXPECT_FALSE(copiata);
        EXPECT_FALSE(QFileInfo::exists(altrove + "Corvane.QDB"));
        EXPECT_EQ(amb.messaggiCon("il sistema non concede un nuovo thread").size(), 2)
            << amb.messaggi.join('\n').toStdString();
        EXPECT_EQ(HashAlbero(amb.dati), prima);
        EXPECT_EQ(QDir(altrove).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList{});
    }
    ASSERT_TRUE(QFileInfo::exists(pacchetto));
}

// An older copy whose name differs in case only is still the company's older copy: it is kept
// under its date, as one spelled in capitals is.
TEST_F(Ripristino, UnaCopiaPrecedenteInMinuscoloRestaConLaSuaData) {
    Copia({{true, "0001", "Rossi & C. S.r.l."}}, false);
    amb.scriviDati("DIT/0001.bak/vecchio.txt", "del ripristino precedente");

    RipristinoCopia::RipristinaCopia();

    EXPECT_TRUE(Avvisi().isEmpty()) << amb.messaggi.join('\n').toStdString();
    EXPECT_FALSE(QFileInfo::exists(Voce("DIT/0001.bak")));
    EXPECT_TRUE(QFileInfo::exists(Voce("DIT/0001.BAK/DatiGenerali.MDB")));
    const QStringList datate = QDir(amb.ditte).entryList({"0001-*"}, QDir::Dirs);
    ASSERT_EQ(datate.size(), 1) << datate.join(' ').toStdString();
    EXPECT_EQ(leggi(amb.ditte + datate[0] + "/vecchio.txt"), "del ripristino precedente");
}

TEST_F(Ripristino, LaDittaDimostrativaTornaUgualeInUnaCartellaDatiNuova) {
    // What makes DEMO this studio's own before the backup.
    const QString esercizio = Voce("DIT/DEMO/Esercizio" + anno + ".mdb");
    {
        const db::ConnessionePtr c = Apri(esercizio);
        c->EseguiNativo("UPDATE DatiDitta SET RagioneSociale = 'DEMO DELLO STUDIO'");
        c->EseguiNativo("UPDATE BilancioUfficiale SET ImportoAnnoAttuale = 1234.5678 WHERE rowid = 3");
    }
    amb.scriviDati("DIT/DEMO/Allegati/statuto.pdf", "%PDF statuto");
    amb.scriviDati("DIT/DEMO/Documenti" + anno + "/verbale.rtf", "{\\rtf1 verbale}");
    Copia({{true, "DEMO", "DEMO DELLO STUDIO"}});
    QStringList archivi;
    for (const QString& f :
         QStringList{"DIT/DEMO/DatiGenerali.mdb", "DIT/DEMO/Esercizio" + anno + ".mdb", "DOC/Catalogo.mdb"})
        archivi << Dump(Voce(f));
    EXPECT_TRUE(archivi[1].contains("DEMO DELLO STUDIO"));

    // A new machine: the first start's data folder.
    qdGestioneTabelle::ChiudiDatabase("dbDatiStudio", false);
    const QString nuova = amb.file("Nuova/Corvane/");
    CopiaAlbero(Modello(), nuova);
    TabellaPercorsi::ImpostaCartellaDati(nuova);
    qdGestioneTabelle::ApriDatabase(TabellaPercorsi::kDati, "DatiStudio", "dbDatiStudio");
    ASSERT_NE(Dump(nuova + "DIT/DEMO/Esercizio" + anno + ".mdb"), archivi[1]);

    RipristinoCopia::RipristinaCopia();

    EXPECT_EQ(amb.messaggi.size(), 2) << "the first start's DEMO and documents are replaced";
    EXPECT_TRUE(Avvisi().isEmpty()) << amb.messaggi.join('\n').toStdString();
    const QStringList dopo{Dump(nuova + "DIT/DEMO/DatiGenerali.mdb"),
                           Dump(nuova + "DIT/DEMO/Esercizio" + anno + ".mdb"),
                           Dump(nuova + "DOC/Catalogo.mdb")};
    for (int i = 0; i < 3; ++i) EXPECT_EQ(dopo[i], archivi[i]) << i;
    EXPECT_EQ(leggi(nuova + "DIT/DEMO/Allegati/statuto.pdf"), "%PDF statuto");
    EXPECT_EQ(leggi(nuova + "DIT/DEMO/Documenti" + anno + "/verbale.rtf"), "{\\rtf1 verbale}");
    EXPECT_EQ(leggi(nuova + "DOC/lettera.rtf"), "{\\rtf1 lettera}");
}

// A package as an earlier version wrote it, every entry deflated (the archives too): the
// package of today's backup made again that way by Python's zipfile, with its description.
// It restores as before: the company's archives, attachment, documents and notes come back
// byte for byte, the archives with their data.
TEST_F(Ripristino, UnaCopiaConOgniVoceCompressaSiRipristinaComePrima) {
    amb.scriviDati("DIT/0001/Allegati/foto.jpg", QByteArray(5000, 'j'));
    const QString oggi = Copia({{true, "0001", "Rossi & C. S.r.l."}});
    const QString prima = amb.file("precedente.QDB");
    const Uscita rifatta = Esegui(
        "python3", {"-c",
                    "import sys, zipfile\n"
                    "zi = zipfile.ZipFile(sys.argv[1])\n"
                    "zo = zipfile.ZipFile(sys.argv[2], 'w', zipfile.ZIP_DEFLATED)\n"
                    "for i in zi.infolist(): zo.writestr(i, zi.read(i), zipfile.ZIP_DEFLATED)\n"
                    "zo.comment = zi.comment\n"
                    "zo.close()\n"
                    "print(sorted(set(i.compress_type for i in zipfile.ZipFile(sys.argv[2]).infolist())))\n",
                    oggi, prima});
    ASSERT_EQ(rifatta.codice, 0) << rifatta.testo.toStdString();
    EXPECT_EQ(rifatta.testo.trimmed(), "[8]");  // every entry deflated
    // Today's package stores the archives and the picture.
    const QStringList memorizzate = Esegui("zipinfo", {oggi}).testo.split('\n').filter(" stor ");
    EXPECT_EQ(memorizzate.filter(".MDB").size(), 2) << memorizzate.join('\n').toStdString();
    EXPECT_EQ(memorizzate.filter("foto.jpg").size(), 1) << memorizzate.join('\n').toStdString();

    const QString generale = Dump(Voce("DIT/0001/DatiGenerali.MDB"));
    const QString esercizio = Dump(Voce("DIT/0001/Esercizio2023.MDB"));
    Apri(Voce("DIT/0001/Esercizio2023.MDB"))->EseguiNativo("DELETE FROM BilancioUfficiale");
    amb.scriviDati("DIT/0001/NI/x.rtf", "{\\rtf1 cambiato}");
    QFile::remove(Voce("DIT/0001/Allegati/foto.jpg"));
    scelto = prima;

    RipristinoCopia::RipristinaCopia();

    EXPECT_TRUE(Avvisi().isEmpty()) << amb.messaggi.join('\n').toStdString();
    EXPECT_EQ(Dump(Voce("DIT/0001/DatiGenerali.MDB")), generale);
    EXPECT_EQ(Dump(Voce("DIT/0001/Esercizio2023.MDB")), esercizio);
    EXPECT_EQ(leggi(Voce("DIT/0001/NI/x.rtf")), "{\\rtf1 testo della ditta}");
    EXPECT_EQ(leggi(Voce("DIT/0001/Allegati/foto.jpg")), QByteArray(5000, 'j'));
    EXPECT_EQ(leggi(Voce("DIT/0001/Allegati/a.pdf")), "%PDF-1.4 allegato");
    EXPECT_EQ(leggi(Voce("DIT/0001/Documenti2023/bil.rtf")), "{\\rtf1 bilancio}");
    EXPECT_EQ(leggi(Voce("DOC/lettera.rtf")), "{\\rtf1 lettera}");
}

TEST_F(Ripristino, CodiciEdElementiDellaCopia) {
    // "A-1" keeps its code; an attachment named like a general archive names no company; a
    // company without its general archive is not restored.
    QDir().rename(amb.ditte + "0001", amb.ditte + "A-1");
    amb.scriviDati("DIT/A-1/Allegati/copia DatiGenerali.mdb", "un allegato");
    amb.scriviDati("DIT/SOLOANNO/Esercizio2023.mdb", leggi(Voce("DIT/A-1/Esercizio2023.MDB")));
    Copia({{true, "A-1", "Trattino S.p.A."}, {true, "SOLOANNO", "Senza archivio generale"}}, false);
    amb.scriviDati("DIT/A-1.BAK/prima.txt", "resta finché non serve");
    QDir(amb.ditte + "A-1").removeRecursively();
    QDir(amb.ditte + "SOLOANNO").removeRecursively();

    RipristinoCopia::RipristinaCopia();

    EXPECT_TRUE(amb.messaggi.isEmpty()) << amb.messaggi.join('\n').toStdString();
    EXPECT_TRUE(QFileInfo::exists(Voce("DIT/A-1/DatiGenerali.MDB")));
    EXPECT_EQ(leggi(Voce("DIT/A-1/Allegati/copia DatiGenerali.mdb")), "un allegato");
    EXPECT_FALSE(QFileInfo::exists(Voce("DIT/A1")));
    EXPECT_FALSE(QFileInfo::exists(Voce("DIT/SOLOANNO")));
    EXPECT_EQ(leggi(Voce("DIT/A-1.BAK/prima.txt")), "resta finché non serve")
        << "no folder A-1 was there to keep: the older copy keeps its name";
    EXPECT_TRUE(Catalogo().contains("A-1|Trattino S.p.A.|TRATTINOSPA"));
    // The entries no folder took (SOLOANNO's year) went with the work folder; the package has them.
    EXPECT_FALSE(QFileInfo::exists(TabellaPercorsi::Voce(TabellaPercorsi::kLavoro)));

    // Cancelling the choice of the package restores nothing and says nothing.
    scelto.clear();
    const QString prima = HashAlbero(amb.dati);
    RipristinoCopia::RipristinaCopia();
    EXPECT_TRUE(amb.messaggi.isEmpty());
    EXPECT_EQ(HashAlbero(amb.dati), prima) << "the work folder and its markers are gone";
}

TEST_F(Ripristino, NomiDellaCopiaCheNonSonoNomiDiFile) {
    // A package another program wrote: a code "..", a year ".." and an attachment "..".
    const QString pacchetto = amb.file("altra.QDB");
    const QString script = R"(import sys, zipfile
z = zipfile.ZipFile(sys.argv[1], 'w')
for n in ['{DITTA}{..}DatiGenerali.MDB', '{DITTA}{0001}DatiGenerali.MDB', '{DITTA}{0001}Esercizio2023.MDB',
          '{DITTA}{0001}{..}x.rtf', '{DITTA}{0001}{ALLEGATI}..', '{DITTA}{0001}{ALLEGATI}buono.pdf']:
    z.writestr(n, open(sys.argv[2], 'rb').read() if n.endswith('.MDB') else b'dati')
z.comment = b'''[Archivio]
Applicazione=Corvane
Elementi=2
[Elemento1]
Descrizione=Azienda ..
Prefisso={DITTA}{..}
Modello={DITTA}{..}*.*
Voci=1
[Elemento2]
Descrizione=Azienda 0001
Prefisso={DITTA}{0001}
Modello={DITTA}{0001}*.*
Codice=0001
Voci=5
'''
z.close()
)";
    Esegui("python3", {"-c", script, pacchetto, Voce("DIT/0001/DatiGenerali.MDB")});
    scelto = pacchetto;
    RipristinoCopia::RipristinaCopia();
    ASSERT_EQ(Avvisi().size(), 2) << amb.messaggi.join('\n').toStdString();
    EXPECT_TRUE(amb.messaggi.filter("(azienda 0001)")
                    .value(0)
                    .contains("{DITTA}{0001}{..}x.rtf\n{DITTA}{0001}{ALLEGATI}.."))
        << amb.messaggi.join('\n').toStdString();
    EXPECT_EQ(amb.messaggiCon("codice '..'").size(), 1);
    EXPECT_EQ(leggi(Voce("DIT/0001/Allegati/buono.pdf")), "dati");
    EXPECT_TRUE(QFileInfo::exists(Voce("DIT/0001.BAK/NI/x.rtf")));
    EXPECT_FALSE(QFileInfo::exists(Voce("DIT/..BAK")));
    EXPECT_FALSE(QFileInfo::exists(amb.dati + "DIT.BAK"));
}

TEST_F(Ripristino, RichiestaPerUnArchivioInUso) {
    Copia({{true, "0001", "Rossi & C. S.r.l."}, {true, "DEMO", "DITTA DIMOSTRATIVA S.R.L."}}, false);
    // Another workstation in the middle of its work on 0001's general archive.
    const db::ConnessionePtr altra = Apri(Voce("DIT/0001/DatiGenerali.MDB"));
    altra->EseguiNativo("BEGIN IMMEDIATE");
    altra->EseguiNativo("UPDATE ElencoEsercizi SET Codice = Codice");
    const struct {
        const char* caso;
        int risposta;
        bool demoRipristinata;
        bool resta0001;
    } casi[] = {{"Ignora", vb::vbIgnore, true, true}, {"Interrompi", vb::vbAbort, false, false}};
    for (const auto& c : casi) {
        QDir(Voce("DIT/DEMO.BAK")).removeRecursively();
        for (const QString& r : Ricostruite("DIT/0001")) QDir(amb.ditte + r).removeRecursively();
        amb.messaggi.clear();
        RispondeAllaRichiesta(c.risposta);
        const QString prima0001 = HashAlbero(Voce("DIT/0001"), true);
        RipristinoCopia::RipristinaCopia();
        ASSERT_FALSE(Avvisi().isEmpty()) << c.caso;
        // The archive held is named, with the company it belongs to.
        EXPECT_EQ(Avvisi()[0], "Avvertimento: L'archivio '" + Voce("DIT/0001/DatiGenerali.MDB") +
                                   "' è bloccato da un altro utente: l'azienda 0001 non viene sostituita "
                                   "finché è in uso.\r\n\r\n" +
                                   RipristinoCopia::TestoErrore("Ditta", "0001"))
            << c.caso << Avvisi()[0].toStdString();
        EXPECT_EQ(amb.messaggi.contains("Fine: Ripristino copie interrotto!\r\n\r\nNon è stato ripristinato "
                                        "nulla: i dati in uso sono rimasti come prima."),
                  c.risposta == vb::vbAbort)
            << c.caso << amb.messaggi.join('\n').toStdString();
        EXPECT_EQ(HashAlbero(Voce("DIT/0001"), true), prima0001) << c.caso;
        EXPECT_FALSE(QFileInfo::exists(Voce("DIT/0001.BAK"))) << c.caso;
        EXPECT_EQ(Ricostruita("DIT/0001"), c.resta0001) << c.caso;
        EXPECT_EQ(QFileInfo::exists(Voce("DIT/DEMO.BAK")), c.demoRipristinata) << c.caso;
    }
    altra->EseguiNativo("ROLLBACK");
}

// Another workstation begins a change of 0001's general archive while the user is asked to
// replace 0001: the look made at the swap finds it (not the look before the questions), and a
// Retry once the other has ended tries the archive anew and replaces the company.
TEST_F(Ripristino, UnArchivioPresoDopoLaDomandaSiTrovaAlloScambio) {
    Copia({{true, "0001", "Rossi & C. S.r.l."}}, false);
    const QString generale = Voce("DIT/0001/DatiGenerali.MDB");
    const struct {
        const char* caso;
        int risposta;
        bool sostituita;
    } casi[] = {{"Ignora", vb::vbIgnore, false}, {"Riprova dopo la fine dell'altra", vb::vbRetry, true}};
    for (const auto& c : casi) {
        SCOPED_TRACE(c.caso);
        amb.messaggi.clear();
        db::ConnessionePtr altra;
        bool inCorso = false;
        int richieste = 0;
        amb.risposta = [&](const QString& testo, int stile, const QString&) {
            if ((stile & 7) == vb::vbYesNo) {
                if (testo.endsWith("Sostituire l'azienda 0001?")) {
                    altra = Apri(generale);
                    altra->EseguiNativo("BEGIN IMMEDIATE");
                    altra->EseguiNativo("UPDATE ElencoEsercizi SET Codice = Codice");
                    inCorso = true;
                }
                return int(vb::vbYes);
            }
            if ((stile & 7) != vb::vbAbortRetryIgnore) return int(vb::vbOK);
            ++richieste;
            if (inCorso && c.risposta == vb::vbRetry) {
                altra->EseguiNativo("ROLLBACK");
                inCorso = false;
            }
            return c.risposta;
        };
        amb.scriviDati("DIT/0001/Allegati/dopo.txt", "dopo la copia");
        const QString prima0001 = HashAlbero(Voce("DIT/0001"), true);

        RipristinoCopia::RipristinaCopia();

        if (inCorso) altra->EseguiNativo("ROLLBACK");
        altra.reset();
        EXPECT_EQ(richieste, 1);
        ASSERT_FALSE(Avvisi().isEmpty());
        EXPECT_EQ(Avvisi()[0], "Avvertimento: L'archivio '" + generale +
                                   "' è bloccato da un altro utente: l'azienda 0001 non viene sostituita "
                                   "finché è in uso.\r\n\r\n" +
                                   RipristinoCopia::TestoErrore("Ditta", "0001"))
            << Avvisi()[0].toStdString();
        EXPECT_EQ(QFileInfo::exists(Voce("DIT/0001.BAK")), c.sostituita);
        EXPECT_EQ(QFileInfo::exists(Voce("DIT/0001/Allegati/dopo.txt")), !c.sostituita);
        EXPECT_EQ(HashAlbero(Voce(c.sostituita ? "DIT/0001.BAK" : "DIT/0001"), true), prima0001);
        if (c.sostituita) {
            EXPECT_EQ(Avvisi().size(), 1) << amb.messaggi.join('\n').toStdString();
            QDir(Voce("DIT/0001")).removeRecursively();
            ASSERT_TRUE(QDir().rename(Voce("DIT/0001.BAK"), Voce("DIT/0001")));
        }
        for (const QString& r : Ricostruite("DIT/0001")) QDir(amb.ditte + r).removeRecursively();
    }
}

// The standard documents' catalogue held by another user in the middle of a change: the prompt
// names the catalogue and says the documents are not replaced while it is in use; Ignore leaves
// them as they were.
TEST_F(Ripristino, IDocumentiConIlCatalogoInUsoNonVengonoSostituiti) {
    Copia({}, true);
    const db::ConnessionePtr altra = Apri(amb.documenti + "Catalogo.mdb");
    altra->EseguiNativo("BEGIN EXCLUSIVE");
    RispondeAllaRichiesta(vb::vbIgnore);
    const QString prima = HashAlbero(amb.documenti, true);
    RipristinoCopia::RipristinaCopia();
    altra->EseguiNativo("ROLLBACK");
    ASSERT_EQ(Avvisi().size(), 1) << amb.messaggi.join('\n').toStdString();
    EXPECT_EQ(Avvisi()[0],
              "Avvertimento: L'archivio '" + amb.documenti +
                  "Catalogo.mdb' è bloccato da un altro utente: i documenti standard non vengono "
                  "sostituiti finché è in uso.\r\n\r\n" +
                  RipristinoCopia::TestoErrore("Documenti", QString()))
        << Avvisi()[0].toStdString();
    EXPECT_EQ(HashAlbero(amb.documenti, true), prima);
    EXPECT_FALSE(QFileInfo::exists(amb.dati + "DOC.BAK"));
}

// A company folder the system does not let change (made immutable): the prompt says the archive
// and the system's cause, not another user's lock; Ignore leaves the company as it was.
TEST_F(Ripristino, UnaCartellaCheNonSiSpostaDiceLaCausa) {
    Copia({{true, "0001", "Rossi & C. S.r.l."}}, false);
    const QString cartella = Voce("DIT/0001");
    if (Esegui("chattr", {"+i", cartella}).codice != 0) GTEST_SKIP() << "no immutable folders here";
    RispondeAllaRichiesta(vb::vbIgnore);
    const QString prima = HashAlbero(cartella, true);
    RipristinoCopia::RipristinaCopia();
    Esegui("chattr", {"-i", cartella});
    ASSERT_EQ(Avvisi().size(), 1) << amb.messaggi.join('\n').toStdString();
    // The archive check meets the folder first: its own cause, not another user's lock.
    const QString archivio = cartella + "/DatiGenerali.MDB";
    EXPECT_TRUE(
        Avvisi()[0].startsWith("Avvertimento: L'archivio '" + archivio + "' non può essere sostituito: "))
        << Avvisi()[0].toStdString();
    EXPECT_TRUE(Avvisi()[0].contains("è di sola lettura")) << Avvisi()[0].toStdString();
    EXPECT_FALSE(Avvisi()[0].contains("bloccato da un altro utente")) << Avvisi()[0].toStdString();
    EXPECT_TRUE(Avvisi()[0].endsWith("\r\n\r\n" + RipristinoCopia::TestoErrore("Ditta", "0001")));
    EXPECT_EQ(HashAlbero(cartella, true), prima);
    EXPECT_FALSE(QFileInfo::exists(Voce("DIT/0001.BAK")));
}

// The swap refused at the rename of the rebuilt company into place, by an error that sets no
// errno (a name already there is found by looking, not by a failed call): the prompt tells that
// error as it was raised, with its path; every folder is back where it was.
TEST_F(Ripristino, UnoScambioRifiutatoDiceLErroreCheLoHaFermato) {
    Copia({{true, "0001", "Rossi & C. S.r.l."}}, false);
    const QString cartella = Voce("DIT/0001");
    const QString prima = HashAlbero(cartella, true);
    const QString errore = "Esiste già un file o una cartella con quel nome: '" + cartella + "'";
    vb::ImpostaGuastoPerProve([&](const QString& passo) {
        if (passo.startsWith("rinomina .0001.ripristino-")) {
            errno = 0;
            throw vb::Errore(58, errore);
        }
    });
    RispondeAllaRichiesta(vb::vbIgnore);
    RipristinoCopia::RipristinaCopia();
    vb::ImpostaGuastoPerProve({});
    ASSERT_EQ(Avvisi().size(), 1) << amb.messaggi.join('\n').toStdString();
    EXPECT_TRUE(Avvisi()[0].startsWith("Avvertimento: Impossibile mettere la cartella ripristinata '"))
        << Avvisi()[0].toStdString();
    EXPECT_TRUE(Avvisi()[0].contains("' al posto di '" + cartella + "': " + errore + ".\r\n\r\n"))
        << Avvisi()[0].toStdString();
    EXPECT_EQ(HashAlbero(cartella, true), prima);
    EXPECT_FALSE(QFileInfo::exists(Voce("DIT/0001.BAK")));
}

// Every check made ahead on another thread fails there (out of memory): each is made again on
// the main thread, so an archive with another key is still refused, an archive another user
// holds is still told, and a sound package is restored.
TEST_F(Ripristino, UnControlloCheFallisceAltroveSiRifaQui) {
    const QByteArray buono = leggi(Voce("DIT/0001/DatiGenerali.MDB"));
    const QString altra = amb.file("altra.mdb");
    ASSERT_TRUE(db::Connessione::CreaArchivio(altra, "UN'ALTRA PASSWORD"));
    ASSERT_TRUE(QFile::remove(Voce("DIT/0001/DatiGenerali.MDB")));
    ASSERT_TRUE(QFile::copy(altra, Voce("DIT/0001/DatiGenerali.MDB")));
    const QString conAltraChiave = amb.file("altrachiave.QDB");
    ASSERT_TRUE(QFile::rename(Copia({{true, "0001", "Rossi"}}, false), conAltraChiave));
    amb.scriviDati("DIT/0001/DatiGenerali.MDB", buono);
    const QString sana = Copia({{true, "0001", "Rossi"}}, false);

    std::atomic<int> falliti{0};
    RipristinoCopia::ImpostaControlloAvantiPerProve([&falliti](const QString&) {
        ++falliti;
        throw std::bad_alloc();
    });
    const struct {
        const char* caso;
        QString pacchetto;
        bool tenuto;        // another connection in the middle of a change of 0001's general archive
        const char* detto;  // in the one warning; empty: no warning, 0001 restored
    } casi[] = {
        {"altra chiave", conAltraChiave, false,
         "L'azienda 0001 non è stata ripristinata: l'archivio 'DatiGenerali.MDB' non si apre con la "
         "password degli archivi"},
        {"archivio tenuto", sana, true, "DatiGenerali.MDB' è bloccato da un altro utente"},
        {"sana", sana, false, ""},
    };
    RispondeAllaRichiesta(vb::vbIgnore);
    for (const auto& c : casi) {
        SCOPED_TRACE(c.caso);
        amb.messaggi.clear();
        falliti = 0;
        scelto = c.pacchetto;
        const QString prima = HashAlbero(Voce("DIT/0001"), true);
        db::ConnessionePtr tiene;
        if (c.tenuto) {
            tiene = Apri(Voce("DIT/0001/DatiGenerali.MDB"));
            tiene->EseguiNativo("BEGIN IMMEDIATE");
            tiene->EseguiNativo("UPDATE ElencoEsercizi SET Codice = Codice");
        }
        RipristinoCopia::RipristinaCopia();
        if (tiene) tiene->EseguiNativo("ROLLBACK");
        EXPECT_GT(falliti.load(), 0);
        if (*c.detto == 0) {
            EXPECT_TRUE(Avvisi().isEmpty()) << amb.messaggi.join('\n').toStdString();
            EXPECT_TRUE(QFileInfo::exists(Voce("DIT/0001.BAK")));
            continue;
        }
        ASSERT_EQ(Avvisi().size(), 1) << amb.messaggi.join('\n').toStdString();
        EXPECT_TRUE(Avvisi()[0].contains(QString::fromUtf8(c.detto))) << Avvisi()[0].toStdString();
        EXPECT_EQ(HashAlbero(Voce("DIT/0001"), true), prima);
        EXPECT_FALSE(QFileInfo::exists(Voce("DIT/0001.BAK")));
    }
    RipristinoCopia::ImpostaControlloAvantiPerProve({});
}

namespace {

// What the files below a folder take on the disk: whole blocks.
qint64 Dimensione(const QString& cartella) {
    qint64 n = 0;
    QDirIterator it(cartella, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) n += (QFileInfo(it.next()).size() + 4095) / 4096 * 4096;
    return n;
}

// The same data folder on a small disk of its own.
class RipristinoSuDiscoPiccolo : public ::testing::Test {
  protected:
    QTemporaryDir montaggio;
    // Room for the data folder and half of the demonstration company once more.
    const qint64 spazio = Dimensione(Modello()) + Dimensione(Modello() + "DIT/DEMO/") / 4;
    DiscoPieno disco{montaggio.path() + "/disco/", spazio};
    Ambiente amb{montaggio.path() + "/disco/"};
};

}  // namespace

TEST_F(RipristinoSuDiscoPiccolo, DiscoPienoDuranteIlRipristino) {
    const QString anno = amb.MettiDemoInLinea();
    const QString copie = amb.file("copie/");
    QDir().mkpath(copie);
    mDittaInLinea::ChiudiDitta(false);
    ASSERT_TRUE(CopiaSicurezza::EseguiCopiaSicurezza("prova", copie, QString(), true, true,
                                                     {{true, "DEMO", "DITTA DIMOSTRATIVA S.R.L."}}, nullptr));
    mDittaInLinea::ApriDitta(false);
    ArchivioCompresso::ImpostaSceltaPacchetto(
        [&](QWidget*, const QString&) { return copie + "Corvane.QDB"; });
    // Without a small disk, every file written from the choice of the items on is held to
    // less than the year archive, until the first message.
    const qint64 esercizio = QFileInfo(amb.dati + "DIT/DEMO/Esercizio" + anno + ".mdb").size();
    DiscoPieno limite(amb.file("nessuno/"), esercizio / 2);
    ArchivioCompresso::ImpostaSceltaElementi(
        [&](QWidget*, const ArchivioCompresso::Descrizione&, QList<ArchivioCompresso::Elemento>&) {
            if (!disco.Montato()) limite.Attiva();
            return true;
        });
    amb.risposta = [&](const QString&, int, const QString&) {
        limite.Disattiva();
        return int(vb::vbOK);
    };
    const QString prima = HashAlbero(amb.dati);

    RipristinoCopia::RipristinaCopia();

    ASSERT_FALSE(amb.messaggi.isEmpty()) << spazio << " " << Dimensione(amb.dati);
    const QString causa = amb.messaggi[0];
    if (disco.Montato()) {
        // Refused before anything is written, with what the package's entries take on the disk
        // (at least their declared sizes), the margin left and what the disk has.
        ASSERT_EQ(amb.messaggi.size(), 1) << amb.messaggi.join('\n').toStdString();
        const QRegularExpressionMatch m =
            QRegularExpression(
                "^Ripristino copie: Spazio su disco insufficiente per estrarre la copia di "
                "sicurezza '(.*)' in '(.*)': servono [0-9.]+ byte \\(([0-9.]+) byte da estrarre e "
                "16\\.777\\.216 "
                "byte da lasciare liberi\\), disponibili ([0-9.]+) byte nel disco (.*)\\.\r\n\r\nNon è stato "
                "ripristinato nulla\\.$")
                .match(causa);
        ASSERT_TRUE(m.hasMatch()) << causa.toStdString();
        EXPECT_EQ(m.captured(1), copie + "Corvane.QDB");
        EXPECT_TRUE(m.captured(2).startsWith(amb.dati + "DIT/.Ripristino.ripristino-"))
            << causa.toStdString();
        qint64 dichiarati = 0;
        QList<zipx::Voce> voci;
        ASSERT_TRUE(zipx::ElencaVoci(copie + "Corvane.QDB", &voci));
        for (const zipx::Voce& v : voci) dichiarati += v.dimensione;
        const qint64 servono = m.captured(3).remove('.').toLongLong();
        const qint64 disponibili = m.captured(4).remove('.').toLongLong();
        EXPECT_GE(servono, dichiarati);
        EXPECT_LT(servono, dichiarati + qint64(voci.size()) * 4096 + 1);
        EXPECT_LT(disponibili, servono);
        EXPECT_GT(disponibili, 0);
    } else {
        EXPECT_TRUE(causa.contains("Impossibile estrarre la copia di sicurezza '" + copie + "Corvane.QDB'"))
            << causa.toStdString();
    }
    EXPECT_EQ(HashAlbero(amb.dati), prima) << amb.messaggi.join('\n').toStdString();
    EXPECT_EQ(mDittaInLinea::CodiceDittaInLinea, "DEMO");
    EXPECT_TRUE(qdGestioneTabelle::EsisteConnessione("dbEsercizio"));
}

// The data folder on a disk that has room for the package's entries: the restore leaves the
// margin the program leaves on every disk it fills (16 MiB), and where the entries fit but the
// margin would not stay, it is refused before anything is written, naming the margin. (A 526 KB
// package unpacked to 311 MB and left 1.6 MB free, without a word.)
TEST(RipristinoMargine, LasciaIlMargineDelDiscoEDiceQuandoNonPuo) {
    const qint64 dati = Dimensione(Modello());
    const qint64 demo = Dimensione(Modello() + "DIT/DEMO/");
    const struct {
        const char* caso;
        qint64 oltre;  // beyond the data folder and the package's entries
        bool ripristinato;
    } casi[] = {{"il margine non resta", zipx::kMargineSpazio / 2, false},
                {"il margine resta", zipx::kMargineSpazio * 2, true}};
    for (const auto& c : casi) {
        SCOPED_TRACE(c.caso);
        QTemporaryDir montaggio;
        DiscoPieno disco(montaggio.path() + "/disco/", dati + demo + c.oltre);
        if (!disco.Montato()) GTEST_SKIP() << "no file system can be mounted here";
        Ambiente amb(montaggio.path() + "/disco/");
        const QString copie = amb.file("copie/");
        QDir().mkpath(copie);
        ASSERT_TRUE(CopiaSicurezza::EseguiCopiaSicurezza(
            "prova", copie, QString(), true, false, {{true, "DEMO", "DITTA DIMOSTRATIVA S.R.L."}}, nullptr));
        ArchivioCompresso::ImpostaSceltaPacchetto(
            [&](QWidget*, const QString&) { return copie + "Corvane.QDB"; });
        ArchivioCompresso::ImpostaSceltaElementi([](QWidget*, const ArchivioCompresso::Descrizione&,
                                                    QList<ArchivioCompresso::Elemento>&) { return true; });
        amb.risposta = [](const QString&, int stile, const QString&) {
            return (stile & 7) == vb::vbYesNo ? int(vb::vbYes) : int(vb::vbOK);
        };
        amb.messaggi.clear();
        const QString prima = HashAlbero(amb.dati);
        RipristinoCopia::RipristinaCopia();
        const QStringList avvisi = amb.messaggiCon("Spazio su disco insufficiente");
        if (c.ripristinato) {
            EXPECT_EQ(avvisi, QStringList{});
            EXPECT_TRUE(QFileInfo::exists(amb.dati + "DIT/DEMO.BAK/DatiGenerali.mdb"));
            continue;
        }
        ASSERT_EQ(avvisi.size(), 1) << amb.messaggi.join('\n').toStdString();
        const QRegularExpressionMatch m =
            QRegularExpression(
                "servono ([0-9.]+) byte \\(([0-9.]+) byte da estrarre e 16\\.777\\.216 byte da lasciare "
                "liberi\\), disponibili ([0-9.]+) byte nel disco")
                .match(avvisi[0]);
        ASSERT_TRUE(m.hasMatch()) << avvisi[0].toStdString();
        const qint64 servono = m.captured(1).remove('.').toLongLong();
        const qint64 entrate = m.captured(2).remove('.').toLongLong();
        const qint64 disponibili = m.captured(3).remove('.').toLongLong();
        EXPECT_EQ(servono, entrate + zipx::kMargineSpazio);
        EXPECT_GE(disponibili, entrate) << "the entries alone would fit";
        EXPECT_LT(disponibili, servono);
        EXPECT_EQ(HashAlbero(amb.dati), prima);
    }
}

// A package made from a sound one with one more attachment of 64 MiB of zeros, deflated; with
// "gonfiata" its headers declare 1,000 bytes for it (a zip bomb that lies about its size).
namespace {

const char* kAggiungiAllegato = R"(import sys, re, struct, zipfile
src, dst, caso = sys.argv[1], sys.argv[2], sys.argv[3]
zi = zipfile.ZipFile(src)
generale = next(n for n in zi.namelist() if n.upper().endswith('DATIGENERALI.MDB'))
prefisso = generale[:generale.index('}', 8) + 1]
allegato = prefisso + '{ALLEGATI}zeri.txt'
sezioni = re.split(r'(?=\[Elemento)', zi.comment.decode('latin-1'))
conta = lambda m: m.group(1) + str(int(m.group(2)) + 1)
sezioni = [re.sub(r'(Voci=)(\d+)', conta, t) if re.search('Prefisso=' + re.escape(prefisso) + r'\r?\n', t) else t
           for t in sezioni]
zo = zipfile.ZipFile(dst, 'w')
for i in zi.infolist(): zo.writestr(i, zi.read(i))
zo.writestr(allegato, b'\0' * (64 << 20), zipfile.ZIP_DEFLATED)
zo.comment = ''.join(sezioni).encode('latin-1')
zo.close()
if caso == 'gonfiata':
    b = bytearray(open(dst, 'rb').read())
    info = zipfile.ZipFile(dst).getinfo(allegato)
    struct.pack_into('<I', b, info.header_offset + 22, 1000)
    p = struct.unpack_from('<I', b, b.rindex(b'PK\x05\x06') + 16)[0]
    while b[p:p + 4] == b'PK\x01\x02':
        n, m, k = struct.unpack_from('<HHH', b, p + 28)
        if bytes(b[p + 46:p + 46 + n]) == allegato.encode(): struct.pack_into('<I', b, p + 24, 1000)
        p += 46 + n + m + k
    open(dst, 'wb').write(bytes(b))
)";

}  // namespace

// The same package twice: once as the backup could write it (a long text that packs a
// thousandfold comes back whole), once with its headers lying about that text's size: refused
// while unpacking, before it has written more than it declared, with nothing changed.
TEST_F(Ripristino, UnaCopiaCheSiGonfiaOltreQuantoDichiaraVieneRifiutata) {
    const QString buona = amb.file("buona.QDB");
    ASSERT_TRUE(QFile::rename(Copia({{true, "0001", "Rossi & C. S.r.l."}}, false), buona));
    const QString vero = amb.file("vero.QDB"), gonfiato = amb.file("gonfiato.QDB");
    for (const auto& [pacchetto, caso] : {std::pair{vero, "vera"}, std::pair{gonfiato, "gonfiata"}}) {
        const Uscita fatto = Esegui("python3", {"-c", kAggiungiAllegato, buona, pacchetto, caso});
        ASSERT_EQ(fatto.codice, 0) << fatto.testo.toStdString();
    }
    ASSERT_LT(QFileInfo(gonfiato).size(), 4 << 20);
    const QString prima = HashAlbero(amb.dati);
    scelto = gonfiato;

    RipristinoCopia::RipristinaCopia();

    ASSERT_EQ(amb.messaggi.size(), 1) << amb.messaggi.join('\n').toStdString();
    EXPECT_TRUE(amb.messaggi[0].contains("'" + gonfiato + "'")) << amb.messaggi[0].toStdString();
    EXPECT_TRUE(amb.messaggi[0].contains("{DITTA}{0001}{ALLEGATI}zeri.txt")) << amb.messaggi[0].toStdString();
    EXPECT_TRUE(amb.messaggi[0].endsWith("Non è stato ripristinato nulla.")) << amb.messaggi[0].toStdString();
    EXPECT_EQ(HashAlbero(amb.dati), prima);
    EXPECT_EQ(QDir(amb.ditte)
                  .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)
                  .filter(QRegularExpression("^[._]")),
              QStringList{});

    amb.messaggi.clear();
    scelto = vero;
    RipristinoCopia::RipristinaCopia();
    EXPECT_TRUE(Avvisi().isEmpty()) << amb.messaggi.join('\n').toStdString();
    EXPECT_EQ(QFileInfo(Voce("DIT/0001/Allegati/zeri.txt")).size(), 64 << 20);
}

// The private temporary folder in memory holds 1 MiB, less than the studio: the backup and the
// restore both work on the data's disk, and leave nothing there.
TEST_F(Ripristino, UnaCartellaTemporaneaDiUnMegaNonFermaCopiaERipristino) {
    const QString temporanea = os::CartellaTemporanea();
    DiscoPieno disco(temporanea, 1024 * 1024);
    if (!disco.Montato()) GTEST_SKIP() << "no file system can be mounted here";
    QByteArray grande(3 * 1024 * 1024, Qt::Uninitialized);
    QRandomGenerator(7).fillRange(reinterpret_cast<quint32*>(grande.data()), grande.size() / 4);
    amb.scriviDati("DIT/0001/Allegati/grande.bin", grande);
    Copia({{true, "0001", "Rossi & C. S.r.l."}, {true, "DEMO", "DITTA DIMOSTRATIVA S.R.L."}});
    ASSERT_GT(QFileInfo(scelto).size(), 1024 * 1024);
    const QString dump = Dump(Voce("DIT/0001/Esercizio2023.MDB"));
    Apri(Voce("DIT/0001/Esercizio2023.MDB"))->EseguiNativo("DELETE FROM BilancioUfficiale");
    QFile::remove(Voce("DIT/0001/Allegati/grande.bin"));

    RipristinoCopia::RipristinaCopia();

    EXPECT_TRUE(Avvisi().isEmpty()) << amb.messaggi.join('\n').toStdString();
    EXPECT_EQ(leggi(Voce("DIT/0001/Allegati/grande.bin")), grande);
    EXPECT_EQ(Dump(Voce("DIT/0001/Esercizio2023.MDB")), dump);
    EXPECT_EQ(leggi(Voce("DOC/lettera.rtf")), "{\\rtf1 lettera}");
    EXPECT_EQ(QDir(temporanea).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{});
}

// The work folder is named in the mark of the restore's work for as long as it is there, so
// that another workstation's start, however late, leaves it while this restore runs; once the
// restore has ended, no mark names it.
TEST_F(Ripristino, LaCartellaDiLavoroENelSegnoDelRipristino) {
    Copia({{true, "0001", "Rossi & C. S.r.l."}});
    const QString segnato = amb.dati + "DatiStudio.mdb";
    QString w;
    QStringList passiSenzaSegno;
    int passiVisti = 0;
    vb::ImpostaGuastoPerProve([&](const QString& passo) {
        const QString voce = TabellaPercorsi::Voce(TabellaPercorsi::kLavoro);
        if (!voce.startsWith(amb.ditte + ".Ripristino.ripristino-") || !QFileInfo::exists(voce)) return;
        w = voce;
        ++passiVisti;
        if (!os::Lasciati(segnato).InCorso(w)) passiSenzaSegno << passo;
    });

    RipristinoCopia::RipristinaCopia();
    vb::ImpostaGuastoPerProve({});

    EXPECT_TRUE(Avvisi().isEmpty()) << amb.messaggi.join('\n').toStdString();
    ASSERT_GT(passiVisti, 0) << "no step of the restore saw its work folder";
    EXPECT_EQ(passiSenzaSegno, QStringList{});
    EXPECT_FALSE(QFileInfo::exists(w));
    EXPECT_FALSE(os::Lasciati(segnato).InCorso(w));
}

// A company with a scanned PDF of 257.5 MiB among its attachments (over the 256 MiB an entry of
// a foreign archive may have) and a long text that packs more than a hundredfold: what the
// backup wrote, the restore takes back whole. The PDF is sparse here; its copies are not.
TEST_F(Ripristino, UnAllegatoGrandeEUnTestoMoltoComprimibileTornanoInteri) {
    QString pdf = Voce("DIT/0001/Allegati/scansione.pdf");
    {
        QFile f(pdf);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("%PDF-1.4\n");
        ASSERT_TRUE(f.resize(270'000'000 - 6));
        ASSERT_TRUE(f.seek(f.size()));
        f.write("%%EOF\n");
    }
    QByteArray righe;
    while (righe.size() < 8 * 1024 * 1024) righe += "Registro dei beni ammortizzabili: riga invariata\n";
    amb.scriviDati("DIT/0001/Allegati/registro.txt", righe);
    Copia({{true, "0001", "Rossi & C. S.r.l."}}, false);
    const QStringList zipinfo = Esegui("zipinfo", {"-l", scelto}).testo.split('\n');
    const QString riga = zipinfo.filter("registro.txt").value(0);
    ASSERT_FALSE(riga.isEmpty()) << zipinfo.join('\n').toStdString();
    EXPECT_LT(riga.split(' ', Qt::SkipEmptyParts).value(5).toLongLong() * 100, righe.size())
        << "packed more than a hundredfold: " << riga.toStdString();
    EXPECT_EQ(zipinfo.filter("scansione.pdf").value(0).split(' ', Qt::SkipEmptyParts).value(3), "270000000");
    amb.scriviDati("DIT/0001/Allegati/registro.txt", "cambiato dopo la copia");

    RipristinoCopia::RipristinaCopia();

    EXPECT_TRUE(Avvisi().isEmpty()) << amb.messaggi.join('\n').toStdString();
    // The restored files against the ones the backup read, now in the replaced folder.
    const Uscita uguali =
        Esegui("cmp", {Voce("DIT/0001/Allegati/scansione.pdf"), pdf.replace("/0001/", "/0001.BAK/")});
    EXPECT_EQ(uguali.codice, 0) << uguali.testo.toStdString();
    EXPECT_EQ(leggi(Voce("DIT/0001/Allegati/registro.txt")), righe);
    EXPECT_EQ(Dump(Voce("DIT/0001/DatiGenerali.MDB")), Dump(Voce("DIT/0001.BAK/DatiGenerali.MDB")));
    EXPECT_FALSE(QFileInfo::exists(TabellaPercorsi::Voce(TabellaPercorsi::kLavoro)));
}

// The modes a studio's files have: the package's entries carry those of the data folder's
// files (as zipinfo reads them), and the restored files and folders get them again: for the
// owner only, or for the working group of a shared folder (group-writable, set-group-ID).
TEST_F(Ripristino, IModiDeiFileSonoQuelliDellaCartellaDati) {
    const struct {
        const char* caso;
        const char* cartella;  // chmod of the data folders
        const char* voce;      // zipinfo's mode of every entry
        const char* file;      // find's mode of every restored file
        const char* sotto;     // ... and folder
    } casi[] = {
        {"per il solo proprietario", "700", "-rw-------", "600", "700"},
        {"per il gruppo di lavoro", "2770", "-rw-rw----", "660", "2770"},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.caso);
        for (const QString& d : {amb.dati, amb.ditte, amb.documenti})
            ASSERT_EQ(Esegui("chmod", {c.cartella, d}).codice, 0);
        Copia({{true, "0001", "Rossi & C. S.r.l."}});
        QStringList modi;
        for (const QString& r : Esegui("zipinfo", {scelto}).testo.split('\n'))
            if (r.contains("{DITTA}") || r.contains("{DOCUMENTI}")) modi << r.section(' ', 0, 0);
        ASSERT_FALSE(modi.isEmpty());
        modi.removeDuplicates();
        EXPECT_EQ(modi, QStringList{c.voce});
        QDir(Voce("DIT/0001.BAK")).removeRecursively();
        QDir(Voce("DOC.BAK")).removeRecursively();

        RipristinoCopia::RipristinaCopia();

        ASSERT_TRUE(Avvisi().isEmpty()) << amb.messaggi.join('\n').toStdString();
        amb.messaggi.clear();
        for (const QString& radice : {Voce("DIT/0001"), Voce("DOC")}) {
            const auto modiDi = [&](const char* tipo) {
                QStringList m = Esegui("find", {radice, "-type", tipo, "-printf", "%m\\n"})
                                    .testo.split('\n', Qt::SkipEmptyParts);
                m.removeDuplicates();
                return m;
            };
            EXPECT_EQ(modiDi("f"), QStringList{c.file}) << radice.toStdString();
            EXPECT_EQ(modiDi("d"), QStringList{c.sotto}) << radice.toStdString();
        }
    }
}

// A company another workstation holds is told before anything is asked or replaced; when it is
// taken there only after its question, the stop says what was restored and what stayed.
TEST_F(Ripristino, UnAziendaTenutaAltroveDettaPrimaEAllaFineCosaEStatoFatto) {
    Copia({{true, "0001", "Rossi & C. S.r.l."}});
    const struct {
        const char* caso;
        bool primaDelRipristino;  // the other workstation takes 0001 before the restore
        QStringList domande;      // the questions asked, in order
        bool documenti;           // the standard documents were replaced
        QString fine;
    } casi[] = {
        {"tenuta prima",
         true,
         {},
         false,
         "Fine: Ripristino copie interrotto!\r\n\r\nNon è stato ripristinato nulla: i dati in uso sono "
         "rimasti "
         "come prima."},
        {"tenuta dopo la domanda",
         false,
         {"Sostituire i documenti standard?", "Sostituire l'azienda 0001?"},
         true,
         "Fine: Ripristino copie interrotto!\r\n\r\nRipristinati: i documenti standard.\r\nNon ripristinati, "
         "rimasti come prima: l'azienda 0001."},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.caso);
        QDir(Voce("DOC.BAK")).removeRecursively();
        amb.scriviDati("DOC/dopo.rtf", "{\\rtf1 dopo}");
        amb.messaggi.clear();
        std::optional<os::SegnoUso> altra;
        if (c.primaDelRipristino) {
            altra.emplace();
            ASSERT_TRUE(altra->Metti(Voce("DIT/0001/DatiGenerali.MDB")));
        }
        QStringList domande;
        amb.risposta = [&](const QString& testo, int stile, const QString&) {
            if ((stile & 7) == vb::vbYesNo) {
                domande << testo.section("\r\n", -1);
                if (testo.endsWith("Sostituire l'azienda 0001?") && !altra) {
                    altra.emplace();
                    EXPECT_TRUE(altra->Metti(Voce("DIT/0001/DatiGenerali.MDB")));
                }
                return int(vb::vbYes);
            }
            return (stile & 7) == vb::vbAbortRetryIgnore ? int(vb::vbAbort) : int(vb::vbOK);
        };
        const QString prima0001 = HashAlbero(Voce("DIT/0001"), true);

        RipristinoCopia::RipristinaCopia();

        EXPECT_EQ(domande, c.domande);
        ASSERT_EQ(Avvisi().size(), 2) << amb.messaggi.join('\n').toStdString();
        EXPECT_TRUE(Avvisi()[0].startsWith("Avvertimento: L'azienda 0001 è in linea su un'altra postazione"))
            << Avvisi()[0].toStdString();
        EXPECT_EQ(Avvisi()[1], c.fine);
        EXPECT_EQ(QFileInfo::exists(Voce("DOC/dopo.rtf")), !c.documenti);
        EXPECT_EQ(QFileInfo::exists(Voce("DOC.BAK/dopo.rtf")), c.documenti);
        EXPECT_EQ(HashAlbero(Voce("DIT/0001"), true), prima0001);
        EXPECT_FALSE(QFileInfo::exists(Voce("DIT/0001.BAK")));
        EXPECT_FALSE(Ricostruita("DIT/0001"));
    }
}

// Another workstation's work that replaces company 0001 (its journal claims it) keeps the
// restore off 0001 as its mark does: told before anything is asked when the journal is there
// first, and at the swap when it comes while the question is asked.
TEST_F(Ripristino, UnAziendaCheAltroLavoroSostituisceNonVieneSostituita) {
    Copia({{true, "0001", "Rossi & C. S.r.l."}}, false);
    const QString diario = amb.ditte + ".0001.eliminazione";
    auto scriviDiario = [&] {
        QFile f(diario);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("azienda=0001\nprocesso=1\navvio=1\nhost=postazione-2\nboot=x\n");
    };
    const QString avviso =
        "Avvertimento: L'azienda 0001 non può essere sostituita ora: sulla postazione "
        "postazione-2 è in corso l'eliminazione dell'azienda 0001.";
    const struct {
        const char* caso;
        bool primaDelRipristino;
        QStringList domande;
    } casi[] = {
        {"diario prima", true, {}},
        {"diario dopo la domanda", false, {"Sostituire l'azienda 0001?"}},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.caso);
        QFile::remove(diario);
        if (c.primaDelRipristino) scriviDiario();
        amb.messaggi.clear();
        QStringList domande;
        amb.risposta = [&](const QString& testo, int stile, const QString&) {
            if ((stile & 7) == vb::vbYesNo) {
                domande << testo.section("\r\n", -1);
                if (!QFileInfo::exists(diario)) scriviDiario();
                return int(vb::vbYes);
            }
            return (stile & 7) == vb::vbAbortRetryIgnore ? int(vb::vbAbort) : int(vb::vbOK);
        };
        const QString prima0001 = HashAlbero(Voce("DIT/0001"), true);

        RipristinoCopia::RipristinaCopia();

        EXPECT_EQ(domande, c.domande);
        ASSERT_FALSE(Avvisi().isEmpty());
        EXPECT_TRUE(Avvisi()[0].startsWith(avviso)) << Avvisi()[0].toStdString();
        EXPECT_EQ(HashAlbero(Voce("DIT/0001"), true), prima0001);
        EXPECT_FALSE(QFileInfo::exists(Voce("DIT/0001.BAK")));
        EXPECT_FALSE(Ricostruita("DIT/0001"));
    }
    QFile::remove(diario);
}

TEST_F(Ripristino, CopieGuasteOConUnAltraPassword) {
    // A company whose archives another key protects: copied byte for byte by the backup.
    const QString altra = amb.file("altra.mdb");
    ASSERT_TRUE(db::Connessione::CreaArchivio(altra, "UN'ALTRA PASSWORD"));
    Apri(altra, "UN'ALTRA PASSWORD")->EseguiNativo("CREATE TABLE Altra (x TEXT)");
    const QByteArray buono = leggi(Voce("DIT/0001/DatiGenerali.MDB"));
    QFile::remove(Voce("DIT/0001/DatiGenerali.MDB"));
    QFile::copy(altra, Voce("DIT/0001/DatiGenerali.MDB"));
    const QString conAltraChiave = amb.file("altrachiave.QDB");
    QFile::rename(Copia({{true, "0001", "Rossi"}}, false), conAltraChiave);
    amb.scriviDati("DIT/0001/DatiGenerali.MDB", buono);

    const QString intera = Copia({{true, "0001", "Rossi"}});
    QByteArray dati = leggi(intera);
    dati.chop(300);
    const QString troncata = amb.scrivi("troncata.QDB", dati);
    const QString risalita = amb.file("risalita.QDB");
    Esegui("python3",
           {"-c",
            "import sys, zipfile\nz = zipfile.ZipFile(sys.argv[1], 'w')\nz.writestr('../{DITTA}{0001}x', "
            "b'x')\nz.comment = open(sys.argv[2], 'rb').read()\nz.close()\n",
            risalita, amb.scrivi("commento.ini", *zipx::LeggiCommento(intera))});
    amb.MettiDemoInLinea();
    const QString prima = HashAlbero(amb.dati);
    const struct {
        const char* caso;
        QString pacchetto;
        const char* parole;
    } casi[] = {
        {"troncata", troncata, "danneggiato o incompleto"},
        {"risalita", risalita, "nome di file non ammesso"},
        {"altra chiave", conAltraChiave,
         "L'azienda 0001 non è stata ripristinata: l'archivio 'DatiGenerali.MDB' non "
         "si apre con la password degli archivi"},
    };
    for (const auto& c : casi) {
        amb.messaggi.clear();
        scelto = c.pacchetto;
        RipristinoCopia::RipristinaCopia();
        ASSERT_EQ(amb.messaggi.size(), 1) << c.caso << amb.messaggi.join('\n').toStdString();
        EXPECT_TRUE(amb.messaggi[0].contains(QString::fromUtf8(c.parole)))
            << c.caso << amb.messaggi[0].toStdString();
        if (c.pacchetto != conAltraChiave) {
            EXPECT_TRUE(amb.messaggi[0].contains(c.pacchetto)) << c.caso;
        }
        EXPECT_EQ(HashAlbero(amb.dati), prima) << c.caso;
        EXPECT_EQ(mDittaInLinea::CodiceDittaInLinea, "DEMO") << c.caso;
        EXPECT_TRUE(qdGestioneTabelle::EsisteConnessione("dbEsercizio")) << c.caso;
    }
}

namespace {

// A package made from another: its entries renamed, dropped or replaced and its description's
// values set as the JSON text says ("DITTA." and "DOCUMENTI." name the company's and the
// documents' items); every item's count of entries follows its entries unless set.
const char* kVariaPacchetto = R"(import sys, re, json, zipfile, fnmatch, configparser
src, dst, spec = sys.argv[1], sys.argv[2], json.loads(sys.argv[3])
zi = zipfile.ZipFile(src)
cp = configparser.RawConfigParser(strict=False, interpolation=None)
cp.optionxform = str
cp.read_string(zi.comment.decode('latin-1').replace('\r\n', '\n'))
def sezione(nome):
    if nome in ('DITTA', 'DOCUMENTI'):
        return next(s for s in cp.sections() if cp.get(s, 'Prefisso', fallback='').startswith('{' + nome + '}'))
    return nome
voci = {}
for n in zi.namelist():
    d = zi.read(n)
    for a, b in spec.get('rinomina', {}).items():
        if n.startswith(a): n = b + n[len(a):]
    if any(re.search(p, n) for p in spec.get('togli', [])): continue
    voci[n] = d
for n, f in spec.get('metti', {}).items(): voci[n] = open(f, 'rb').read()
imposte = {(sezione(k.split('.', 1)[0]), k.split('.', 1)[1]): v for k, v in spec.get('imposta', {}).items()}
for (s, c), v in imposte.items(): cp.set(s, c, v)
for s in cp.sections():
    if s.startswith('Elemento') and (s, 'Voci') not in imposte:
        m = cp.get(s, 'Modello').upper()
        if m.endswith('*.*'): m = m[:-2]
        cp.set(s, 'Voci', str(sum(1 for n in voci if fnmatch.fnmatchcase(n.upper(), m))))
testo = ''.join('[%s]\r\n' % s + ''.join('%s=%s\r\n' % kv for kv in cp.items(s)) for s in cp.sections())
zo = zipfile.ZipFile(dst, 'w')
for n, d in voci.items(): zo.writestr(n, d)
zo.comment = testo.encode('latin-1')
zo.close()
)";

}  // namespace

// Packages whose labels or contents do not hold what they say, made from a sound backup of
// DEMO and the standard documents: each is refused with its cause, or restored as the
// question before the replacement said; the data folder otherwise stays as it was.
TEST_F(Ripristino, CopieCheNonSonoCioCheDicono) {
    const QString buona = amb.file("buona.QDB");
    ASSERT_TRUE(QFile::rename(Copia({{true, "DEMO", "DITTA DIMOSTRATIVA S.R.L."}}), buona));
    const QString altraChiave = amb.file("altra.mdb");
    ASSERT_TRUE(db::Connessione::CreaArchivio(altraChiave, "UN'ALTRA PASSWORD"));
    Apri(altraChiave, "UN'ALTRA PASSWORD")->EseguiNativo("CREATE TABLE CatalogoDocumenti (x TEXT)");
    const QString rovinato = amb.scrivi("rovinato.mdb", QByteArray(8192, 'x'));
    const QString esercizio = "Esercizio" + anno + ".mdb";
    const QString minuscolo = R"({"rinomina": {"{DITTA}{DEMO}": "{DITTA}{demo}"}, "imposta": {
        "DITTA.Prefisso": "{DITTA}{demo}", "DITTA.Modello": "{DITTA}{demo}*.*", "DITTA.Codice": "demo"}})";
    const struct {
        const char* caso;
        QString modifiche;
        const char* elemento;  // the prefix of the items chosen
        QString detto;         // what the one message says; "" for a restore
    } casi[] = {
        {"elementi a milioni", R"({"imposta": {"Archivio.Elementi": "200000000"}})", "{",
         "indica 200000000 elementi, ma ne descrive 2"},
        {"etichetta di un'altra azienda",
         R"({"rinomina": {"{DITTA}{DEMO}": "{DITTA}{X1}"}, "imposta": {"DITTA.Prefisso": "{DITTA}{X1}",
             "DITTA.Modello": "{DITTA}{X1}*.*", "DITTA.Descrizione": "Azienda X1"}})",
         "{DITTA}",
         "L'elemento \"Azienda X1\" della copia di sicurezza indica l'azienda con codice 'DEMO', ma i suoi "
         "archivi sono dell'azienda 'X1': l'azienda non viene ripristinata."},
        {"azienda incompleta", R"({"togli": ["^\\{DITTA\\}\\{DEMO\\}Esercizio"]})", "{DITTA}",
         "L'azienda DEMO non è stata ripristinata: la copia di sicurezza è incompleta, mancano gli archivi "
         "degli esercizi che l'azienda elenca: " +
             esercizio},
        {"codice .BAK",
         R"({"rinomina": {"{DITTA}{DEMO}": "{DITTA}{DEMO.BAK}"}, "imposta": {"DITTA.Prefisso": "{DITTA}{DEMO.BAK}",
             "DITTA.Modello": "{DITTA}{DEMO.BAK}*.*", "DITTA.Codice": ""}})",
         "{DITTA}", "un'azienda con codice 'DEMO.BAK', che non è un nome di cartella valido"},
        {"documenti senza catalogo", R"({"togli": ["(?i)^\\{DOCUMENTI\\}Catalogo\\.mdb$"]})", "{DOCUMENTI}",
         "I documenti standard non sono stati ripristinati: la copia di sicurezza non contiene il loro "
         "catalogo (Catalogo.mdb)."},
        {"catalogo rovinato", QStringLiteral(R"({"metti": {"{DOCUMENTI}Catalogo.mdb": "%1"}})").arg(rovinato),
         "{DOCUMENTI}",
         "I documenti standard non sono stati ripristinati: l'archivio 'Catalogo.mdb' non si apre con la "
         "password degli archivi"},
        {"catalogo di un'altra installazione",
         QStringLiteral(R"({"metti": {"{DOCUMENTI}Catalogo.mdb": "%1"}})").arg(altraChiave), "{DOCUMENTI}",
         "I documenti standard non sono stati ripristinati: l'archivio 'Catalogo.mdb' non si apre con la "
         "password degli archivi"},
        {"voci che differiscono solo per le maiuscole",
         QStringLiteral(R"({"metti": {"{DITTA}{DEMO}datigenerali.mdb": "%1"}})").arg(rovinato), "{DITTA}",
         "L'azienda DEMO non è stata ripristinata: la copia di sicurezza contiene due voci i cui nomi "
         "differiscono solo per le maiuscole ("},
        {"documenti che differiscono solo per le maiuscole",
         QStringLiteral(R"({"metti": {"{DOCUMENTI}catalogo.MDB": "%1"}})").arg(rovinato), "{DOCUMENTI}",
         "I documenti standard non sono stati ripristinati: la copia di sicurezza contiene due voci i cui "
         "nomi "
         "differiscono solo per le maiuscole ("},
        {"codice in minuscolo", minuscolo, "{DITTA}", ""},
    };
    const QString demo = HashAlbero(Voce("DIT/DEMO"), true);
    for (const auto& c : casi) {
        SCOPED_TRACE(c.caso);
        QDir(Voce("DIT/DEMO.BAK")).removeRecursively();
        amb.messaggi.clear();
        scelto = amb.file(QString("varia-%1.QDB").arg(&c - casi));
        Esegui("python3", {"-c", kVariaPacchetto, buona, scelto, c.modifiche});
        ASSERT_TRUE(QFileInfo::exists(scelto));
        ArchivioCompresso::ImpostaSceltaElementi(
            [&](QWidget*, const ArchivioCompresso::Descrizione&, QList<ArchivioCompresso::Elemento>& e) {
                for (auto& el : e) el.Scelto = el.Prefisso.startsWith(c.elemento);
                return true;
            });
        const QString prima = HashAlbero(amb.dati);
        RipristinoCopia::RipristinaCopia();
        if (!c.detto.isEmpty()) {
            ASSERT_EQ(amb.messaggi.size(), 1) << amb.messaggi.join('\n').toStdString();
            EXPECT_TRUE(amb.messaggi[0].contains(c.detto)) << amb.messaggi[0].toStdString();
            EXPECT_EQ(HashAlbero(amb.dati), prima) << "nothing restored, nothing replaced";
            continue;
        }
        // The code of another spelling goes into the company of the folder, said first.
        ASSERT_EQ(amb.messaggi.size(), 1) << amb.messaggi.join('\n').toStdString();
        EXPECT_TRUE(amb.messaggi[0].startsWith("Ripristino copie: L'azienda DEMO esistente sarà sostituita"))
            << amb.messaggi[0].toStdString();
        EXPECT_TRUE(amb.messaggi[0].contains("'" + Voce("DIT/DEMO.BAK") + "'"));
        EXPECT_EQ(QDir(amb.ditte).entryList({"demo*"}, QDir::Dirs | QDir::CaseSensitive), QStringList{})
            << "no second company";
        EXPECT_EQ(Catalogo().filter(QRegularExpression("(?i)^demo\\|")).size(), 1)
            << Catalogo().join(' ').toStdString();
        EXPECT_TRUE(Apri(Voce("DIT/DEMO/Esercizio" + anno + ".mdb")));
        EXPECT_EQ(HashAlbero(Voce("DIT/DEMO.BAK"), true), demo) << "the replaced data kept as they were";
    }

    // Asked, the user can decline a replacement: nothing changes.
    amb.messaggi.clear();
    scelto = buona;
    ArchivioCompresso::ImpostaSceltaElementi([](QWidget*, const ArchivioCompresso::Descrizione&,
                                                QList<ArchivioCompresso::Elemento>&) { return true; });
    amb.risposta = [](const QString&, int stile, const QString&) {
        return (stile & 7) == vb::vbYesNo ? int(vb::vbNo) : int(vb::vbOK);
    };
    const QString prima = HashAlbero(amb.dati);
    RipristinoCopia::RipristinaCopia();
    EXPECT_EQ(amb.messaggi.size(), 2) << amb.messaggi.join('\n').toStdString();
    EXPECT_TRUE(Avvisi().isEmpty());
    EXPECT_EQ(HashAlbero(amb.dati), prima);
    EXPECT_FALSE(Ricostruita("DIT/DEMO"));
    EXPECT_FALSE(Ricostruita("DOC"));
}

// A folder an earlier version's restore rebuilt and left ("__0001", after Ignore) is no company of the
// data folder: the item of a package with that code is not shown as already there (the one of
// DEMO, whose folder is there, is), and it is refused by its code.
TEST_F(Ripristino, UnaCartellaRicostruitaLasciataNonEUnAziendaGiaPresente) {
    const QString buona = amb.file("buona.QDB");
    ASSERT_TRUE(QFile::rename(
        Copia({{true, "DEMO", "DITTA DIMOSTRATIVA S.R.L."}, {true, "0001", "Rossi"}}, false), buona));
    ASSERT_TRUE(QDir(Voce("DIT/0001")).removeRecursively());
    amb.scriviDati("DIT/__0001/DatiGenerali.MDB", leggi(Voce("DIT/DEMO/DatiGenerali.mdb")));
    scelto = amb.file("ricostruita.QDB");
    Esegui("python3", {"-c", kVariaPacchetto, buona, scelto,
                       R"({"rinomina": {"{DITTA}{0001}": "{DITTA}{__0001}"}, "imposta": {
                           "Elemento2.Prefisso": "{DITTA}{__0001}", "Elemento2.Modello": "{DITTA}{__0001}*.*",
                           "Elemento2.Codice": ""}})"});
    ASSERT_TRUE(QFileInfo::exists(scelto));
    ArchivioCompresso::ImpostaSceltaElementi(
        [&](QWidget*, const ArchivioCompresso::Descrizione&, QList<ArchivioCompresso::Elemento>& e) {
            elementi = e;
            for (auto& el : e) el.Scelto = el.Prefisso == "{DITTA}{__0001}";
            return true;
        });

    RipristinoCopia::RipristinaCopia();

    ASSERT_EQ(elementi.size(), 2);
    EXPECT_EQ(elementi[0].Prefisso, "{DITTA}{DEMO}");
    EXPECT_TRUE(elementi[0].Presente);
    EXPECT_EQ(elementi[1].Prefisso, "{DITTA}{__0001}");
    EXPECT_FALSE(elementi[1].Presente);
    ASSERT_EQ(amb.messaggi.size(), 1) << amb.messaggi.join('\n').toStdString();
    EXPECT_TRUE(
        amb.messaggi[0].contains("un'azienda con codice '__0001', che non è un nome di cartella valido"))
        << amb.messaggi[0].toStdString();
}

// A company another workstation has in line (its mark on the general archive) is not replaced:
// the prompt says why; Ignore leaves it as it was.
TEST_F(Ripristino, UnAziendaInLineaAltroveNonVieneSostituita) {
    Copia({{true, "0001", "Rossi & C. S.r.l."}}, false);
    os::SegnoUso altraPostazione;
    ASSERT_TRUE(altraPostazione.Metti(Voce("DIT/0001/DatiGenerali.MDB")));
    RispondeAllaRichiesta(vb::vbIgnore);
    const QString prima = HashAlbero(Voce("DIT/0001"), true);
    RipristinoCopia::RipristinaCopia();
    ASSERT_EQ(Avvisi().size(), 1) << amb.messaggi.join('\n').toStdString();
    EXPECT_TRUE(Avvisi()[0].startsWith("Avvertimento: L'azienda 0001 è in linea su un'altra postazione"))
        << Avvisi()[0].toStdString();
    EXPECT_EQ(HashAlbero(Voce("DIT/0001"), true), prima);
    EXPECT_FALSE(QFileInfo::exists(Voce("DIT/0001.BAK")));
}

namespace {

// A damaged package made from a sound one by the case's name: an entry whose stored bytes no
// longer match their CRC, no description, a description that is not text, an item that lists
// more files than it holds, an entry encrypted.
const char* kGuastaPacchetto = R"(import sys, zipfile
src, dst, caso = sys.argv[1], sys.argv[2], sys.argv[3]
zi = zipfile.ZipFile(src)
voci = [(n, zi.read(n)) for n in zi.namelist()]
commento = zi.comment
if caso == 'senza descrizione': commento = b''
if caso == 'descrizione binaria': commento = bytes(range(256)) * 4
if caso == 'descrizione utf-16': commento = zi.comment.decode('latin-1').encode('utf-16')
if caso == 'voce elencata ma assente':
    commento = commento.replace(b'Voci=', b'Voci=9', 1)
zo = zipfile.ZipFile(dst, 'w', zipfile.ZIP_STORED)
for n, d in voci: zo.writestr(n, d)
zo.comment = commento
zo.close()
if caso == 'crc guasto':
    b = bytearray(open(dst, 'rb').read())
    zr = zipfile.ZipFile(dst)
    i = next(i for i in zr.infolist() if i.filename.lower().endswith('datigenerali.mdb'))
    inizio = i.header_offset + 30 + len(i.filename.encode()) + len(i.extra)
    b[inizio + i.file_size // 2] ^= 0xFF
    open(dst, 'wb').write(bytes(b))
)";

}  // namespace

// Packages damaged on the way (a cut or a changed byte, a lost or garbled description, an item
// short of files, an encrypted entry, a file that is no package at all): each is refused with
// a message that names the package and what is wrong with it, and nothing in the data folder
// changes.
TEST_F(Ripristino, CopieGuasteDiconoCosaHanno) {
    const QString buona = amb.file("buona.QDB");
    ASSERT_TRUE(QFile::rename(Copia({{true, "0001", "Rossi"}}, false), buona));
    // The same entries, one of them encrypted (as another zip program may make it).
    const QString cifrata = amb.file("cifrata.QDB");
    {
        const QString parti = amb.file("parti/");
        QDir().mkpath(parti);
        QList<zipx::Voce> voci;
        ASSERT_TRUE(zipx::ElencaVoci(buona, &voci));
        zipx::OpzioniEstrazione e;
        e.usaCartelle = false;
        ASSERT_EQ(zipx::Estrai(buona, parti, e).codice, zipx::kOk);
        QStringList file;
        for (const zipx::Voce& v : voci) file << parti + v.nome;
        zipx::OpzioniCreazione o;
        o.cartellaBase = parti;
        o.letterali = true;
        o.nomiConCartelle = false;
        o.commento = *zipx::LeggiCommento(buona);
        o.password = QByteArray("segreta");
        ASSERT_EQ(zipx::Crea(cifrata, file, o).codice, zipx::kOk);
    }
    amb.MettiDemoInLinea();
    const struct {
        const char* caso;
        QString pacchetto;  // empty: made by kGuastaPacchetto from the sound one
        const char* detto;
    } casi[] = {
        {"crc guasto", {}, "la voce '{DITTA}{0001}DatiGenerali.MDB' è danneggiata (CRC errato)"},
        {"senza descrizione", {}, "non contiene la descrizione del suo contenuto"},
        {"descrizione binaria", {}, "la descrizione del suo contenuto non è un testo leggibile"},
        {"descrizione utf-16", {}, "la descrizione del suo contenuto non è un testo leggibile"},
        {"voce elencata ma assente", {}, "è incompleta: all'elemento"},
        {"voce cifrata", cifrata, "la voce '{DITTA}{0001}DatiGenerali.MDB' è cifrata con una password"},
        {"file vuoto", amb.scrivi("vuoto.QDB", {}), "è vuoto (0 byte)"},
        {"non è uno zip", amb.scrivi("testo.QDB", "Questo non è un archivio compresso.\n"),
         "non è un archivio compresso"},
    };
    const QString prima = HashAlbero(amb.dati);
    for (const auto& c : casi) {
        SCOPED_TRACE(c.caso);
        amb.messaggi.clear();
        scelto = c.pacchetto;
        if (scelto.isEmpty()) {
            scelto = amb.file(QString("guasta-%1.QDB").arg(&c - casi));
            Esegui("python3", {"-c", kGuastaPacchetto, buona, scelto, c.caso});
            ASSERT_TRUE(QFileInfo::exists(scelto));
        }
        RipristinoCopia::RipristinaCopia();
        ASSERT_EQ(amb.messaggi.size(), 1) << amb.messaggi.join('\n').toStdString();
        EXPECT_TRUE(amb.messaggi[0].contains(QString::fromUtf8(c.detto))) << amb.messaggi[0].toStdString();
        EXPECT_TRUE(amb.messaggi[0].contains("'" + scelto + "'")) << amb.messaggi[0].toStdString();
        EXPECT_TRUE(amb.messaggi[0].endsWith("Non è stato ripristinato nulla."))
            << amb.messaggi[0].toStdString();
        EXPECT_EQ(HashAlbero(amb.dati), prima);
        EXPECT_EQ(mDittaInLinea::CodiceDittaInLinea, "DEMO");
    }
}

namespace {

// The wait window of the program as the restore sees it: "Annulla" pressed once it has been
// told of `annullaDopo` items (never when negative), the progress it was told recorded, and
// whether it was told anything once a replacement had been asked.
class AttesaDelRipristino : public servizi::FinestraAttesa {
  public:
    explicit AttesaDelRipristino(Ambiente& amb) : amb_(amb) {}
    void Msg(const QString& testo, bool alta, int) override {
        if (testo.contains("ripristino")) alte << alta;
    }
    void Mostra(QWidget*) override {}
    void Scarica() override { ++scaricata; }
    std::function<bool(int)> Annullabile(QWidget*, const QString&) override {
        ++chiesta;
        return [this](int percento) {
            riferiti << percento;
            if (amb_.messaggiCon("Sostituire").size() > 0) dopoLeDomande = true;
            return annullaDopo < 0 || riferiti.size() <= annullaDopo;
        };
    }
    int annullaDopo = -1;
    int chiesta = 0, scaricata = 0;
    QList<int> riferiti;
    QList<bool> alte;
    bool dopoLeDomande = false;

  private:
    Ambiente& amb_;
};

}  // namespace

// Annulla while the items are rebuilt and checked stops the restore there: the folders in use
// stay byte for byte as they were, what was rebuilt and the work folder go, and the stop is told.
// Once the replacements begin the restore is no longer offered to be stopped.
TEST_F(Ripristino, AnnullaPrimaDelleSostituzioniNonSostituisceNulla) {
    Copia({{true, "0001", "Rossi & C. S.r.l."}, {true, "DEMO", "Ditta Demo Rinominata"}});
    amb.scriviDati("DOC/dopo.rtf", "{\\rtf1 dopo}");
    amb.scriviDati("DIT/0001/Allegati/nuovo.txt", "dopo la copia");
    amb.MettiDemoInLinea();
    const QString primaDitte = HashAlbero(amb.ditte);
    const QString primaDocumenti = HashAlbero(Voce("DOC"));
    AttesaDelRipristino attesa(amb);
    // Stopped once the standard documents are rebuilt, before company 0001.
    attesa.annullaDopo = 1;
    servizi::RegistraFinestraAttesa(&attesa);
    RipristinoCopia::RipristinaCopia();
    servizi::RegistraFinestraAttesa(nullptr);

    EXPECT_EQ(attesa.chiesta, 1);
    EXPECT_EQ(attesa.riferiti, (QList<int>{0, 33}));
    EXPECT_EQ(amb.messaggi, QStringList{"Fine: Ripristino annullato: non è stato ripristinato nulla."});
    EXPECT_EQ(HashAlbero(amb.ditte), primaDitte);
    EXPECT_EQ(HashAlbero(Voce("DOC")), primaDocumenti);
    EXPECT_FALSE(Ricostruita("DOC"));
    EXPECT_FALSE(QFileInfo::exists(Voce("DOC.BAK")));
    EXPECT_FALSE(QFileInfo::exists(TabellaPercorsi::Voce(TabellaPercorsi::kLavoro)));
    EXPECT_EQ(QDir(amb.ditte)
                  .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)
                  .filter(QRegularExpression("^[._]")),
              QStringList{});
    EXPECT_EQ(mDittaInLinea::CodiceDittaInLinea, "DEMO");

    // Not stopped: every item told, then the window goes on without "Annulla" for the swaps.
    amb.messaggi.clear();
    AttesaDelRipristino continua(amb);
    servizi::RegistraFinestraAttesa(&continua);
    RipristinoCopia::RipristinaCopia();
    servizi::RegistraFinestraAttesa(nullptr);

    EXPECT_EQ(continua.riferiti, (QList<int>{0, 33, 66, 100}));
    EXPECT_FALSE(continua.dopoLeDomande);
    EXPECT_GE(continua.scaricata, 2);
    EXPECT_FALSE(continua.alte.isEmpty());
    EXPECT_FALSE(continua.alte.contains(false)) << "the rebuild keeps the window with its bar";
    EXPECT_EQ(amb.messaggiCon("Sostituire").size(), 3) << amb.messaggi.join('\n').toStdString();
    EXPECT_FALSE(QFileInfo::exists(Voce("DOC/dopo.rtf")));
    EXPECT_TRUE(QFileInfo::exists(Voce("DOC.BAK/dopo.rtf")));
    EXPECT_FALSE(Ricostruita("DIT/0001"));
}

// A backup then a restore of the files a company folder and the standard documents can hold on
// a Linux file system, in each place the backup takes files from: the same bytes come back
// under the same names, or, for two names that differ only in case (which the restore, looking
// names up without regard to case, would take for one) and for a name whose entry is longer than
// a file name may be (the restore unpacks entries under their names), the backup refuses before
// writing and names the files.
TEST_F(Ripristino, OgniNomeTornaUgualeOLaCopiaSiRifiutaPrima) {
    // Long names in UTF-8: one whose entry (its name after the entry's prefix) fits the 255 bytes a
    // name may have, and one that is a good file name (252 bytes) whose entry does not.
    const QString lungo = QString(100, u'à') + ".rtf";
    const QString troppoLungo = QString(124, u'à') + ".rtf";
    const struct {
        const char* caso;
        QStringList nomi;
        bool rifiutata;
    } casi[] = {
        {"accenti", {"perché è così.rtf"}, false},
        {"spazi", {"con  due spazi .rtf", " inizia con uno spazio.rtf"}, false},
        {"nome lungo", {lungo}, false},
        {"nome troppo lungo per una voce", {troppoLungo}, true},
        {"punti e parentesi", {"a.b.c.rtf", "{graffe} [quadre].rtf"}, false},
        {"maiuscole", {"Nota.rtf", "NOTA.RTF"}, true},
        {"maiuscole accentate", {"Perché.rtf", "PERCHÉ.rtf"}, true},
    };
    const QStringList posti{"DIT/0001/Allegati/", "DIT/0001/Documenti2023/", "DIT/0001/NI/", "DOC/",
                            "DOC/NI/"};
    for (const auto& k : casi) {
        for (const QString& posto : posti) {
            SCOPED_TRACE(std::string(k.caso) + " in " + posto.toStdString());
            QMap<QString, QByteArray> scritti;
            for (const QString& n : k.nomi) {
                scritti[posto + n] = (posto + n).toUtf8() + " " + QByteArray::number(scritti.size());
                amb.scriviDati(posto + n, scritti[posto + n]);
            }
            QFile::remove(copie + "Corvane.QDB");
            amb.messaggi.clear();
            const bool fatta = CopiaSicurezza::EseguiCopiaSicurezza(
                "prova", copie, QString(), !posto.startsWith("DOC"), posto.startsWith("DOC"),
                {{true, "0001", "Rossi & C. S.r.l."}}, nullptr);
            if (k.rifiutata) {
                EXPECT_FALSE(fatta);
                EXPECT_FALSE(QFileInfo::exists(copie + "Corvane.QDB"));
                const QString detto = amb.messaggi.join('\n');
                EXPECT_TRUE(detto.contains(k.nomi.size() > 1 ? "differiscono solo per le maiuscole"
                                                             : "il cui nome è troppo lungo"))
                    << detto.toStdString();
                for (const QString& n : k.nomi) EXPECT_TRUE(detto.contains(n)) << detto.toStdString();
            } else {
                ASSERT_TRUE(fatta) << amb.messaggi.join('\n').toStdString();
                scelto = copie + "Corvane.QDB";
                for (auto it = scritti.cbegin(); it != scritti.cend(); ++it) QFile::remove(Voce(it.key()));
                amb.messaggi.clear();
                RipristinoCopia::RipristinaCopia();
                EXPECT_TRUE(Avvisi().isEmpty()) << amb.messaggi.join('\n').toStdString();
                for (auto it = scritti.cbegin(); it != scritti.cend(); ++it)
                    EXPECT_EQ(leggi(Voce(it.key())), it.value()) << it.key().toStdString();
            }
            for (auto it = scritti.cbegin(); it != scritti.cend(); ++it) QFile::remove(Voce(it.key()));
        }
    }
}

// Works that end otherwise than they began, each a case: an undo tried twice after it failed (the
// import's and the load's journals were undone from two places), a restore ended by an exception
// that no step catches (memory run out in a large restore), a backup started from the progress
// of another (the wait window lets events run). The journal is never lost by the second undo nor
// completed by the exception (the start takes it up), and the second backup is refused while the
// first writes its package whole.
TEST_F(Ripristino, LavoriCheFinisconoFuoriStrada) {
    const QString pacchetto = Copia({{true, "0001", "Rossi & C. S.r.l."}});
    const QString diarioRipristino = NomiDiLavoro::DiarioRipristino(amb.dati);
    const struct {
        const char* caso;
        std::function<void()> lavoro;
        std::function<void()> controlla;
    } casi[] = {
        {"annullamento ripetuto dopo uno fallito",
         [&] {
             const QString diario = amb.dati + "DIT/0001/.prova.caricamento";
             DiarioOperazione d(diario, NomiDiLavoro::Diario::Caricamento, {"esercizio=2023"});
             amb.scriviDati("DIT/0001/sotto/a.rtf", "dati");
             d.Sposta(Voce("DIT/0001/sotto/a.rtf"), Voce("DIT/0001/a.rtf"));
             // Its step cannot be undone now: the folder it came from is gone.
             ASSERT_TRUE(QDir(Voce("DIT/0001/sotto")).removeRecursively());
             d.Annulla();
             EXPECT_TRUE(QFileInfo::exists(diario)) << "a failed undo keeps its journal";
             d.Annulla();
             d.Completa();
             EXPECT_TRUE(QFileInfo::exists(diario)) << "and no later call drops it";
             EXPECT_EQ(leggi(Voce("DIT/0001/a.rtf")), "dati");
             QFile::remove(diario);
             QFile::remove(Voce("DIT/0001/a.rtf"));
         },
         {}},
        {"eccezione durante il ripristino",
         [&] {
             amb.scriviDati("DIT/0001/Allegati/dopo.txt", "dopo la copia");
             vb::ImpostaGuastoPerProve([](const QString& passo) {
                 if (passo == "sostituzioni finite") throw std::bad_alloc();
             });
             EXPECT_THROW(RipristinoCopia::RipristinaCopia(), std::bad_alloc);
             vb::ImpostaGuastoPerProve({});
         },
         [&] {
             // Left for the start, which finishes the swaps it names and tells what was restored.
             const std::optional<DiarioOperazione::Letto> l = DiarioOperazione::Leggi(diarioRipristino);
             ASSERT_TRUE(l);
             EXPECT_FALSE(l->passi.isEmpty());
             EXPECT_EQ(leggi(Voce("DIT/0001/Allegati/a.pdf")), "%PDF-1.4 allegato");
             QFile::remove(diarioRipristino);
         }},
        {"copia avviata dal progresso di un'altra",
         [&] {
             int seconde = 0;
             bool rifiutata = false;
             vb::ImpostaGuastoPerProve([&](const QString& passo) {
                 if (!passo.startsWith("copia di ") || seconde++ > 0) return;
                 rifiutata =
                     !CopiaSicurezza::EseguiCopiaSicurezza("seconda", amb.file("altre/"), QString(), true,
                                                           true, {{true, "0001", "Rossi"}}, nullptr);
             });
             QDir().mkpath(amb.file("altre/"));
             QFile::remove(pacchetto);
             EXPECT_TRUE(CopiaSicurezza::EseguiCopiaSicurezza(
                 "prima", copie, QString(), true, true, {{true, "0001", "Rossi & C. S.r.l."}}, nullptr));
             vb::ImpostaGuastoPerProve({});
             EXPECT_TRUE(rifiutata);
             EXPECT_EQ(amb.messaggiCon("È già in corso una copia di sicurezza").size(), 1)
                 << amb.messaggi.join('\n').toStdString();
             EXPECT_FALSE(QFileInfo::exists(amb.file("altre/Corvane.QDB")));
             // The first package is whole: every file of the company is in it.
             const QStringList voci = VociZipinfo(pacchetto);
             for (const char* v : {"{DITTA}{0001}DatiGenerali.MDB", "{DITTA}{0001}Esercizio2023.MDB",
                                   "{DITTA}{0001}{ALLEGATI}a.pdf", "{DITTA}{0001}{2023}bil.rtf",
                                   "{DITTA}{0001}{NI}x.rtf", "{DOCUMENTI}lettera.rtf"})
                 EXPECT_TRUE(voci.contains(QString::fromUtf8(v))) << v;
         },
         {}},
    };
    for (const auto& k : casi) {
        SCOPED_TRACE(k.caso);
        amb.messaggi.clear();
        k.lavoro();
        if (k.controlla) k.controlla();
    }
}
