#include "platform/os/Cartelle.h"
#include "platform/os/CopiaFile.h"
#include "platform/os/File.h"
#include "platform/os/PermessiDati.h"

#include "support/ArchivioRovinato.h"
#include "support/CartellaProva.h"
#include "support/MontaggioFuse.h"
#include "support/StampaQString.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QUrl>

namespace {
mode_t modo(const QString& percorso) {
    struct stat st {};
    ::lstat(QFile::encodeName(percorso).constData(), &st);
    return st.st_mode & 07777;
}

QByteArray leggi(const QString& file) {
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A data folder as it comes from Windows, with names in any case.
struct Dati : CartellaProva {
    Dati() {
        scrivi("ARCHIVI.QD/Corvane/DatiStudio.MDB", "x");
        scrivi("ARCHIVI.QD/Corvane/DIT/00001/Esercizio2011.mdb", "x");
        scrivi("ARCHIVI.QD/Corvane/DIT/00001/.nascosto.mdb", "x");
        scrivi("ARCHIVI.QD/Corvane/DIT/00001/Nota.rtf", "x");
        scrivi("ARCHIVI.QD/Corvane/DIT/00001/NOTA.RTF", "x");
        QDir().mkpath(file("ARCHIVI.QD/Corvane/Documenti Vecchi"));
    }
    QString d(const QString& r) const { return file("ARCHIVI.QD/Corvane/" + r); }
};
}  // namespace

TEST(File, RicercaSenzaDistinzioneDiMaiuscole) {
    Dati c;
    const struct {
        QString percorso;
        QString reale;  // empty: not found
    } casi[] = {
        {c.d("DatiStudio.MDB"), c.d("DatiStudio.MDB")},
        {c.d("datistudio.mdb"), c.d("DatiStudio.MDB")},
        {c.file("archivi.qd\\CORVANE\\dit\\00001\\ESERCIZIO2011.MDB"), c.d("DIT/00001/Esercizio2011.mdb")},
        {c.d("dit/00001/"), c.d("DIT/00001/")},
        {c.d("DatiStudio.mdb.bak"), ""},
        // Of two spellings, neither the one asked for, the first in name order; hidden names too.
        {c.d("DIT/00001/nota.rtf"), c.d("DIT/00001/NOTA.RTF")},
        {c.d("DIT/00001/.NASCOSTO.MDB"), c.d("DIT/00001/.nascosto.mdb")},
        {c.d("nessuna/DatiStudio.MDB"), ""},
    };
    for (const auto& k : casi) {
        EXPECT_EQ(os::PercorsoReale(k.percorso), k.reale) << k.percorso.toStdString();
        if (!k.percorso.endsWith('/')) {
            EXPECT_EQ(os::EsisteFile(k.percorso), !k.reale.isEmpty()) << k.percorso.toStdString();
        }
    }
}

TEST(File, EsisteFileComeLaRicercaDelSistema) {
    Dati c;
    EXPECT_TRUE(os::EsisteFile(c.d("DIT")));    // a folder
    EXPECT_FALSE(os::EsisteFile(c.d("DIT/")));  // ending with a separator
    EXPECT_FALSE(os::EsisteFile(c.d("DIT\\")));
    EXPECT_FALSE(os::EsisteFile("/"));
    EXPECT_FALSE(os::EsisteFile(""));
    EXPECT_TRUE(os::EsisteFile(c.d("documenti*")));  // wildcards, any case
    EXPECT_TRUE(os::EsisteFile(c.d("dit/00001/esercizio????.MDB")));
    EXPECT_FALSE(os::EsisteFile(c.d("dit/00001/esercizio???.MDB")));
    EXPECT_FALSE(os::EsisteFile(c.d("D*/00001/Esercizio2011.mdb")));  // only the last component
}

TEST(File, CercaFileSecondoGliAttributi) {
    Dati c;
    EXPECT_EQ(os::CercaFile(c.d("*.*")), "DatiStudio.MDB");  // folders left out
    EXPECT_EQ(os::ElencoFile(c.d("*"), os::attrCartella),
              (QStringList{"DatiStudio.MDB", "DIT", "Documenti Vecchi"}));
    EXPECT_EQ(os::ElencoFile(c.d("dit/00001/*.mdb")), QStringList{"Esercizio2011.mdb"});
    EXPECT_EQ(os::ElencoFile(c.d("dit/00001/*.mdb"), os::attrNascosto),
              (QStringList{".nascosto.mdb", "Esercizio2011.mdb"}));
    EXPECT_EQ(os::CercaFile(c.d("*.txt")), "");
    EXPECT_EQ(os::CercaFile(c.file("manca/*.*")), "");
    // A final ".*" matches a name without extension too, as on Windows.
    EXPECT_TRUE(os::CorrispondeModello("{DITTA}{0001}{RAGIONESOCIALE}", "{DITTA}*.*"));
    EXPECT_TRUE(os::CorrispondeModello("Esercizio2011.mdb", "esercizio*.*"));
    EXPECT_FALSE(os::CorrispondeModello("Esercizio2011.mdb", "*.txt"));
    EXPECT_FALSE(os::CorrispondeModello("Esercizio", "*.m*"));
}

// The pattern rule as the file lookup and the backup package's index read it: "*" and "?"
// without regard to case, a final ".*" that takes a name without extension too, and the start
// before the first wildcard that every name fitting the pattern begins with.
TEST(File, ModelliEIlLoroInizio) {
    struct Caso {
        const char* nome;
        const char* modello;
        bool corrisponde;
    };
    const Caso casi[] = {
        {"{DITTA}{0001}{RAGIONESOCIALE}", "{DITTA}*.*", true},
        {"{DITTA}{0001}{RAGIONESOCIALE}", "{DITTA}{0001}{RAGIONESOCIALE}.*", true},
        {"{ditta}{0001}.rtf", "{DITTA}*.*", true},
        {"{STUDIO}.mdb", "{DITTA}*.*", false},
        {"Tabelle", "Tabelle.*", true},
        {"Tabelle.mdb", "tabelle.*", true},
        {"Tabelle.", "Tabelle.*", true},
        {"TabelleX", "Tabelle.*", false},
        {"Esercizio2011.mdb", "Esercizio????.mdb", true},
        {"Esercizio201.mdb", "Esercizio????.mdb", false},
        {"Esercizio", "*.m*", false},
        {"Esercizio2011.mdb", "*.txt", false},
        {"qualsiasi", "*.*", true},
        {"qualsiasi", "*", true},
        {"", "*.*", true},
        {"a.b.c", "a.*.*", true},
        {"a.b", "a.*.*", true},
        {"a", "a.*.*", false},
        {"DatiStudio.MDB", "datistudio.mdb", true},
        {"DatiStudio.MDB", "DatiStudio.MD", false},
    };
    for (const Caso& c : casi) {
        const QString nome = QString::fromUtf8(c.nome), modello = QString::fromUtf8(c.modello);
        EXPECT_EQ(os::CorrispondeModello(nome, modello), c.corrisponde) << c.nome << " ~ " << c.modello;
        if (c.corrisponde) {
            EXPECT_TRUE(nome.startsWith(os::InizioModello(modello), Qt::CaseInsensitive))
                << c.nome << " does not begin with the start of " << c.modello;
        }
    }
    const std::pair<const char*, const char*> inizi[] = {
        {"{DITTA}*.*", "{DITTA}"},
        {"{DITTA}{0001}{RAGIONESOCIALE}.*", "{DITTA}{0001}{RAGIONESOCIALE}"},
        {"Tabelle.*", "Tabelle"},
        {"Esercizio????.mdb", "Esercizio"},
        {"a?b*", "a"},
        {"a.*.*", "a."},
        {"*.*", ""},
        {".*", ""},
        {"DatiStudio.MDB", "DatiStudio.MDB"},
    };
    for (const auto& [modello, inizio] : inizi)
        EXPECT_EQ(os::InizioModello(QString::fromUtf8(modello)), QString::fromUtf8(inizio)) << modello;
}

TEST(File, NomiDiOgniCartellaLettiInsieme) {
    // Enough folders for the reading to go on several threads; each with names of its own, a
    // hidden one, a folder and a dangling link among them; one folder missing.
    CartellaProva c;
    QStringList cartelle;
    QList<QStringList> attesi;
    for (int i = 0; i < 200; ++i) {
        const QString cartella = c.file(QStringLiteral("DITTE/%1").arg(i, 5, 10, QLatin1Char('0')));
        QStringList nomi{QStringLiteral("DatiGenerali.mdb"),
                         QStringLiteral(".Esercizio%1.mdb.nuovo-000001").arg(i)};
        for (int j = 0; j < i % 7; ++j) nomi << QStringLiteral("Città %1 & %2.rtf").arg(i).arg(j);
        for (const QString& n : nomi)
            c.scrivi(QStringLiteral("DITTE/%1/%2").arg(i, 5, 10, QLatin1Char('0')).arg(n), "x");
        QDir().mkpath(cartella + QStringLiteral("/SOTTO"));
        nomi << QStringLiteral("SOTTO");
        if (i % 50 == 0) {
            ASSERT_TRUE(
                QFile::link(cartella + QStringLiteral("/manca"), cartella + QStringLiteral("/legame")));
            nomi << QStringLiteral("legame");
        }
        cartelle << cartella;
        attesi << nomi;
    }
    cartelle.insert(100, c.file(QStringLiteral("DITTE/nessuna")));
    attesi.insert(100, QStringList());
    const QList<QStringList> letti = os::NomiNelleCartelle(cartelle);
    ASSERT_EQ(letti.size(), cartelle.size());
    for (qsizetype i = 0; i < cartelle.size(); ++i) {
        QStringList l = letti[i], a = attesi[i];
        l.sort();
        a.sort();
        EXPECT_EQ(l, a) << cartelle[i].toStdString();
    }
    EXPECT_TRUE(os::NomiNelleCartelle({}).isEmpty());
}

TEST(File, FileTemporaneoCreatoInEsclusiva) {
    CartellaProva c;
    const QString bersaglio = c.scrivi("altrui.txt", "da non toccare");
    const QString temp = os::CartellaTemporanea();
    ASSERT_TRUE(QFile::link(bersaglio, temp + "working.htm"));  // planted in advance
    QString errore;
    const QString scritto = os::ScriviFileTemporaneo("working.htm", "<p>x</p>", &errore);
    ASSERT_EQ(scritto, temp + "working.htm") << errore.toStdString();
    EXPECT_FALSE(QFileInfo(scritto).isSymLink());
    EXPECT_EQ(leggi(scritto), "<p>x</p>");
    EXPECT_EQ(leggi(bersaglio), "da non toccare");
    EXPECT_EQ(modo(scritto), 0600u);
    for (const QString nome : {"../fuori.htm", "a/b.htm", "..", ""})
        EXPECT_EQ(os::ScriviFileTemporaneo(nome, "x"), "") << nome.toStdString();
    EXPECT_FALSE(QFile::exists(temp + "../fuori.htm"));
}

TEST(File, AperturaSoloDentroLaCartellaESoloIndirizziAmmessi) {
    Dati c;
    QList<QUrl> aperti;
    os::ImpostaIntercettaApertura([&](const QUrl& u) {
        aperti << u;
        return true;
    });
    const QString fuori = c.scrivi("segreto.txt", "x");
    QFile::link(fuori, c.d("collegamento.txt"));
    const QString allegati = c.d("DIT");
    EXPECT_TRUE(os::ApriDocumento(c.d("dit/00001/esercizio2011.MDB"), allegati));
    EXPECT_FALSE(os::ApriDocumento(c.d("DIT/../../../segreto.txt"), allegati));
    EXPECT_FALSE(os::ApriDocumento(c.d("collegamento.txt"), c.d("")));  // a link leading out
    EXPECT_FALSE(os::ApriDocumento(c.d("DIT/manca.doc"), allegati));
    const struct {
        const char* indirizzo;
        bool ammesso;
    } indirizzi[] = {
        {"https://www.example.it/bilanci", true},
        {"HTTP://example.it", true},
        {"mailto:studio@example.it", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"/usr/bin/xterm", false},
        {"ftp://example.it/x", false},
        {"http://", false},
    };
    for (const auto& i : indirizzi) {
        QString errore;
        EXPECT_EQ(os::ApriIndirizzo(i.indirizzo, &errore), i.ammesso) << i.indirizzo;
        EXPECT_EQ(errore.isEmpty(), i.ammesso) << i.indirizzo;
    }
    os::ImpostaIntercettaApertura(nullptr);
    ASSERT_EQ(aperti.size(), 4);
    EXPECT_EQ(aperti[0], QUrl::fromLocalFile(c.d("DIT/00001/Esercizio2011.mdb")));
}

// The one mode rule of the files the program writes: owner only, or the group's in a folder
// shared by a group (set-group-ID and group-writable); a file written whole replaces the old
// one only once it is complete, whatever the old one's mode was, and a failure leaves the old
// file and no temporary one.
TEST(PermessiDati, OgniFileScrittoSegueLaRegolaDellaSuaCartella) {
    CartellaProva prova;
    QDir().mkpath(prova.file("propria"));
    QDir().mkpath(prova.file("gruppo/sotto"));
    ASSERT_EQ(::chmod(QFile::encodeName(prova.file("gruppo")).constData(), 02770), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(prova.file("gruppo/sotto")).constData(), 02770), 0);
    const mode_t precedente = ::umask(022);
    const struct {
        const char* file;
        bool esistente;  // an old file of mode 0644 is there
        mode_t atteso;
    } casi[] = {
        {"propria/nuovo.xbrl", false, 0600},
        {"propria/vecchio.rtf", true, 0600},
        {"gruppo/nuovo.pdf", false, 0660},
        {"gruppo/sotto/vecchio.csv", true, 0660},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.file);
        const QString percorso = prova.file(c.file);
        if (c.esistente) {
            prova.scrivi(c.file, "vecchio");
            ASSERT_EQ(::chmod(QFile::encodeName(percorso).constData(), 0644), 0);
        }
        EXPECT_EQ(os::ScriviFileDati(percorso, "nuovo contenuto"), 0);
        EXPECT_EQ(leggi(percorso), "nuovo contenuto");
        EXPECT_EQ(modo(percorso), c.atteso);
        // A file made to be written in pieces takes the same mode, keeps its name, and is never
        // made over an existing one.
        QFile pezzi(percorso + ".txt");
        ASSERT_TRUE(os::ApriFileDati(pezzi));
        EXPECT_EQ(pezzi.fileName(), percorso + ".txt");
        EXPECT_EQ(pezzi.write("a"), 1);
        pezzi.close();
        EXPECT_EQ(modo(pezzi.fileName()), c.atteso);
        QFile ancora(pezzi.fileName());
        EXPECT_FALSE(os::ApriFileDati(ancora));
        EXPECT_EQ(errno, EEXIST);
        EXPECT_EQ(leggi(pezzi.fileName()), "a");
    }
    ::umask(precedente);

    // Failures: a folder that is not there, a folder in the file's place. The old content stays
    // and no temporary file is left beside it.
    EXPECT_EQ(os::ScriviFileDati(prova.file("manca/file.rtf"), "x"), ENOENT);
    QDir().mkpath(prova.file("propria/cartella.pdf/dentro"));
    const int numero = os::ScriviFileDati(prova.file("propria/cartella.pdf"), "x");
    EXPECT_TRUE(numero == EISDIR || numero == ENOTEMPTY || numero == EEXIST) << numero;
    EXPECT_FALSE(os::DescrizioneErroreSistema(numero).isEmpty());
    EXPECT_TRUE(QFileInfo(prova.file("propria/cartella.pdf/dentro")).isDir());
    EXPECT_EQ(QDir(prova.file("propria")).entryList(QDir::Files | QDir::Hidden, QDir::Name),
              QStringList({"nuovo.xbrl", "nuovo.xbrl.txt", "vecchio.rtf", "vecchio.rtf.txt"}));
}

TEST(File, CopiaSostituisceONonToccaUnNomePreso) {
    CartellaProva c;
    const QString origine = c.scrivi("d/origine.txt", "nuovo");
    const QString presa = c.scrivi("d/presa.txt", "vecchio");
    // Replacing: the destination holds the source, and no temporary name is left.
    EXPECT_TRUE(os::CopiaFile(origine, presa));
    EXPECT_EQ(leggi(presa), "nuovo");
    // A new name only: a file of that name stays as it was, the cause told.
    c.scrivi("d/presa.txt", "vecchio");
    QString errore;
    EXPECT_FALSE(os::CopiaFile(origine, presa, &errore, os::Destinazione::Nuova));
    EXPECT_EQ(errno, EEXIST);
    EXPECT_EQ(leggi(presa), "vecchio");
    EXPECT_TRUE(errore.contains("esiste già")) << errore.toStdString();
    EXPECT_TRUE(os::CopiaFile(origine, c.file("d/libera.txt"), nullptr, os::Destinazione::Nuova));
    EXPECT_EQ(leggi(c.file("d/libera.txt")), "nuovo");
    // A source that is not there: the cause, nothing made.
    EXPECT_FALSE(os::CopiaFile(c.file("d/manca.txt"), c.file("d/altra.txt"), &errore));
    EXPECT_EQ(errno, ENOENT);
    EXPECT_FALSE(QFile::exists(c.file("d/altra.txt")));
    EXPECT_EQ(QDir(c.file("d/")).entryList(QDir::Files | QDir::Hidden).filter("part~"), QStringList());
    EXPECT_EQ(os::FileNellaCartella(c.file("d/"), "PRESA.TXT"), presa);
    EXPECT_EQ(os::FileNellaCartella(c.file("d/"), "nuovo.txt"), c.file("d/nuovo.txt"));
}

// What could not be written to disk is named with its cause, the first in the order added.
TEST(File, SincronizzazioneDiceIlPrimoNonScrittoELaSuaCausa) {
    CartellaProva c;
    const QString scritto = c.scrivi("d/scritto.txt", "x");
    const QString chiuso = c.scrivi("d/chiuso.txt", "x");
    ASSERT_TRUE(QFile::setPermissions(chiuso, {}));
    const QString manca = c.file("d/manca.txt");
    const struct {
        const char* caso;
        QStringList percorsi;
        QString mancato;
        const char* causa;
    } casi[] = {
        {"tutti scritti", {scritto, c.file("d")}, {}, ""},
        {"uno che manca", {scritto, manca, chiuso}, manca, "file o cartella inesistente"},
        {"uno che non si legge", {scritto, chiuso}, chiuso, "accesso negato"},
    };
    for (const auto& k : casi) {
        SCOPED_TRACE(k.caso);
        // The threads that write are made under it, and keep it.
        rovina::SenzaPrivilegiSuiFile comeUnUtente;
        os::SincronizzazioneInCorso s;
        s.Aggiungi(k.percorsi);
        QString causa;
        EXPECT_EQ(s.Attendi(&causa), k.mancato);
        EXPECT_EQ(causa, QString::fromUtf8(k.causa));
    }
}

// The one rename that never replaces: a free name taken, a taken name (a file, a folder, an
// empty folder) left as it was with EEXIST, a missing source told with ENOENT; the same on a
// share without the system's no-replace rename (the FUSE mount), through its fallbacks.
TEST(File, RinominaSenzaSostituireAncheSenzaIlFlag) {
    CartellaProva c;
    QDir().mkpath(c.file("disco"));
    MontaggioFuse condivisione(c.file("disco"), c.file("condivisione"));
    struct Dove {
        const char* nome;
        QString cartella;
    };
    QList<Dove> dove{{"disco locale", c.file("disco/")}};
    if (condivisione.Montata()) dove.append({"condivisione senza il flag", condivisione.Punto() + u'/'});
    const struct {
        const char* caso;
        bool cartella;    // the source is a folder
        const char* gia;  // what is at the destination: "", "file", "cartella", "vuota"
        bool riesce;
        int errore;
    } casi[] = {
        {"file su un nome libero", false, "", true, 0},
        {"cartella su un nome libero", true, "", true, 0},
        {"file su un file", false, "file", false, EEXIST},
        {"file su una cartella", false, "cartella", false, EEXIST},
        {"cartella su una cartella vuota", true, "vuota", false, EEXIST},
        {"cartella su un file", true, "file", false, EEXIST},
    };
    for (const Dove& d : dove) {
        if (d.cartella != c.file("disco/")) {
            // The share really lacks the flag: the fallbacks are what is tried.
            const QString x = c.scrivi("disco/prova-flag", "x");
            EXPECT_NE(
                ::renameat2(AT_FDCWD, QFile::encodeName(d.cartella + "prova-flag").constData(), AT_FDCWD,
                            QFile::encodeName(d.cartella + "prova-flag2").constData(), RENAME_NOREPLACE),
                0);
            EXPECT_EQ(errno, EINVAL);
            QFile::remove(x);
        }
        for (const auto& k : casi) {
            SCOPED_TRACE(std::string(d.nome) + ": " + k.caso);
            QDir(c.file("disco/r")).removeRecursively();
            const QString da = d.cartella + "r/da";
            const QString a = d.cartella + "r/a";
            if (k.cartella)
                c.scrivi("disco/r/da/dentro.txt", "origine");
            else
                c.scrivi("disco/r/da", "origine");
            if (QByteArray(k.gia) == "file") c.scrivi("disco/r/a", "presa");
            if (QByteArray(k.gia) == "cartella") c.scrivi("disco/r/a/altro.txt", "presa");
            if (QByteArray(k.gia) == "vuota") QDir().mkpath(c.file("disco/r/a"));
            errno = 0;
            EXPECT_EQ(os::RinominaSenzaSostituire(da, a), k.riesce);
            if (!k.riesce) {
                EXPECT_EQ(errno, k.errore);
            }
            const QString dentro = k.cartella ? "/dentro.txt" : "";
            EXPECT_EQ(leggi(c.file("disco/r/") + (k.riesce ? "a" : "da") + dentro), "origine");
            EXPECT_EQ(QFileInfo::exists(c.file("disco/r/da")), !k.riesce);
            const QByteArray gia(k.gia);
            if (gia == "file") {
                EXPECT_EQ(leggi(c.file("disco/r/a")), "presa");
            } else if (gia == "cartella") {
                EXPECT_EQ(leggi(c.file("disco/r/a/altro.txt")), "presa");
            } else if (gia == "vuota") {
                EXPECT_TRUE(QDir(c.file("disco/r/a")).isEmpty());
            }
            EXPECT_EQ(
                QDir(c.file("disco/r")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                (k.riesce || QByteArray(k.gia).isEmpty() ? QStringList{k.riesce ? "a" : "da"}
                                                         : QStringList{"a", "da"}));
        }
        errno = 0;
        EXPECT_FALSE(os::RinominaSenzaSostituire(d.cartella + "manca", d.cartella + "nuovo")) << d.nome;
        EXPECT_EQ(errno, ENOENT) << d.nome;
        // A copy to a new name goes through it.
        c.scrivi("disco/origine.txt", "copia");
        EXPECT_TRUE(os::CopiaFile(d.cartella + "origine.txt", d.cartella + "copia.txt", nullptr,
                                  os::Destinazione::Nuova))
            << d.nome;
        EXPECT_EQ(leggi(c.file("disco/copia.txt")), "copia") << d.nome;
        QFile::remove(c.file("disco/copia.txt"));
    }
    if (!condivisione.Montata()) GTEST_SKIP() << condivisione.Perche().toStdString();
}

// A rename stopped by a kill at any point of any of its ways (the system's no-replace rename, a
// link then an unlink, a place made then a rename over it), and of the rename back, brought to
// either end: the data wholly at one name, nothing left at the other; data that are not the
// rename's (another file at its end) are never touched.
TEST(File, RinominaInterrottaSiConcludeDaOgniStato) {
    using R = os::Rinomina;
    // What is at each name: "" nothing, "dati" the data renamed, "vuoto" an empty place, "altro"
    // other data; "legato": the data under both names, one file.
    const struct {
        const char* stato;
        const char* da;
        const char* a;
        R completa, annulla;
    } casi[] = {
        {"non iniziata", "dati", "", R::Fatta, R::NonFatta},
        {"fatta", "", "dati", R::Fatta, R::NonFatta},
        {"collegata, l'origine non ancora tolta", "legato", "legato", R::Fatta, R::NonFatta},
        {"posto fatto all'arrivo", "dati", "vuoto", R::Fatta, R::NonFatta},
        {"ritorno: posto fatto alla partenza", "vuoto", "dati", R::Fatta, R::NonFatta},
        {"arrivo preso da altro", "dati", "altro", R::Occupata, R::Occupata},
        {"né l'una né l'altra", "", "", R::Mancante, R::Mancante},
    };
    for (const bool cartella : {false, true}) {
        for (const auto& k : casi) {
            if (cartella && QByteArray(k.da) == "legato") continue;  // folders have no links
            for (const bool completa : {true, false}) {
                SCOPED_TRACE(std::string(cartella ? "cartella " : "file ") + k.stato +
                             (completa ? ", completata" : ", annullata"));
                CartellaProva c;
                QDir().mkpath(c.file("r"));
                const QString da = c.file("r/da"), a = c.file("r/a");
                const auto metti = [&](const QString& dove, const QByteArray& cosa) {
                    if (cosa == "vuoto") {
                        if (cartella)
                            QDir().mkpath(dove);
                        else
                            c.scrivi("r/" + QFileInfo(dove).fileName(), "");
                    } else if (cosa == "dati" || cosa == "altro" || (cosa == "legato" && dove == da)) {
                        c.scrivi("r/" + QFileInfo(dove).fileName() + (cartella ? "/dentro.txt" : ""), cosa);
                    } else if (cosa == "legato") {
                        ASSERT_EQ(::link(QFile::encodeName(da).constData(), QFile::encodeName(a).constData()),
                                  0);
                    }
                };
                metti(da, k.da);
                metti(a, k.a);
                const QString dentro = cartella ? "/dentro.txt" : "";
                os::Rinomina esito = R::Mancante;
                EXPECT_TRUE(os::ConcludiRinomina(da, a, completa, &esito));
                const R atteso = completa ? k.completa : k.annulla;
                EXPECT_EQ(int(esito), int(atteso));
                if (atteso == R::Fatta || atteso == R::NonFatta) {
                    const QString dove = atteso == R::Fatta ? a : da;
                    const QString altrove = atteso == R::Fatta ? da : a;
                    const QByteArray dati = QByteArray(k.da) == "legato" ? "legato" : "dati";
                    EXPECT_EQ(leggi(dove + dentro), dati);
                    EXPECT_FALSE(QFileInfo::exists(altrove));
                } else if (atteso == R::Occupata) {
                    EXPECT_EQ(leggi(da + dentro), "dati");
                    EXPECT_EQ(leggi(a + dentro), "altro");
                }
                EXPECT_EQ(QDir(c.file("r"))
                              .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)
                              .size(),
                          atteso == R::Occupata   ? 2
                          : atteso == R::Mancante ? 0
                                                  : 1);
            }
        }
    }
}
