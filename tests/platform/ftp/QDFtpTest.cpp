// The FTP control against a real server (pyftpdlib on 127.0.0.1): every operation, its
// failures (missing names, a refused login, a server that is mute, stops in the middle or is
// killed, the user's Abort), each ending in time with a failing status and leaving nothing
// half done; waits tied to their operation; TLS on the control connection; and the password
// never in a protocol message.
#include "platform/ftp/AttesaFtp.h"
#include "platform/ftp/QDFtp.h"
#include "support/CartellaProva.h"
#include "support/ServerFtp.h"
#include "tests/maintenance/DiscoPieno.h"

#include <gtest/gtest.h>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <functional>

namespace {

// Drives ftp::QDFtp through whole sessions with a local server and checks the status, the files on
// both sides and the protocol messages. The fixture builds the folders, then avvia starts a server
// and client makes a control aimed at it, in that order. Operations return a number at once and
// attendi waits for the completion of that number. The signals fill messaggi and progresso, which
// the tests read to know which commands went out and whether bytes are moving. The password is a
// constant so that each test can search the messages for it.
const QString kPassword = QStringLiteral("Segreta-2718");

// The factor 7 runs through the byte values, line ends and zeros included, so a transfer that
// altered them would show. The i / 251 term keeps blocks of 256 from being equal: byte 0 is 0,
// while byte 256 is (1792 + 1) & 0xFF = 1. A lost or swapped block is then noticed.
QByteArray dati(qsizetype n) {
    QByteArray b(n, '\0');
    for (qsizetype i = 0; i < n; ++i) b[i] = char((i * 7 + i / 251) & 0xFF);
    return b;
}

// The marker keeps a missing file distinct from an empty one in the comparisons.
QByteArray leggi(const QString& percorso) {
    QFile f(percorso);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(manca)");
}

// The members are public because the steps in the case tables reach them through a plain Ftp&,
// which protected access would not allow from a derived test class.
class Ftp : public ::testing::Test {
  public:
    // Also called by hand between the cases of a table, which works because mkpath accepts folders
    // that already exist. The "sotto" folder gives the listings something they must leave out. The
    // root ends with a slash, and paths are appended to it directly.
    void SetUp() override {
        radice = prova.file("server/");
        QDir().mkpath(radice + "ASSISTENZA/INVIO");
        QDir().mkpath(radice + "ASSISTENZA/RICEZIONE/sotto");
        QDir().mkpath(prova.file("locale"));
    }

    // The change is applied to the options before the server is built; an empty function leaves
    // the defaults. When a server is already running, the new one is constructed first and the old
    // one destroyed by the assignment.
    bool avvia(std::function<void(ServerFtp::Opzioni&)> modifica = {}) {
        ServerFtp::Opzioni o;
        o.radice = radice;
        o.password = kPassword;
        if (modifica) modifica(o);
        server = std::make_unique<ServerFtp>(o);
        return server->Avviato();
    }

    // inChiaro: the account allows plain FTP, as the local server speaks it unless given a
    // certificate.
    std::unique_ptr<ftp::QDFtp> client(const QString& password = kPassword, bool inChiaro = true) {
        auto f = std::make_unique<ftp::QDFtp>();
        f->ConsentiInChiaro(inChiaro);
        // The address comes from the running server, so avvia must have succeeded before a client
        // is made.
        f->RemoteHost(server->Host());
        f->UserName(QStringLiteral("corvane"));
        f->Password(password);
        f->SessionMode(1);
        // Generous under a loaded machine; the cases of a mute or stopping server shorten them.
        f->ImpostaTempiLimite(10000, 10000);
        // Messages are kept as their type, a space and the text. Filters such as "0 MLSD" for a
        // command sent, or "^1 234" and "^2 504" for replies, depend on this form.
        QObject::connect(f.get(), &ftp::QDFtp::SessionProtocolMessage, f.get(),
                         [this](const QString& m, int t) { messaggi << QString::number(t) + u' ' + m; });
        QObject::connect(f.get(), &ftp::QDFtp::OnDataTransferProgress, f.get(),
                         [this](qint64 b) { progresso = b; });
        return f;
    }

    // A failing status is added to the messages, so that the texts printed by a failed check show
    // where the sequence broke.
    int attendi(ftp::QDFtp& f, quint64 op) {
        const int stato = ftp::AttesaFtp::Attendi(&f, op);
        if (stato != 0) messaggi << QStringLiteral("* stato %1").arg(stato);
        return stato;
    }

    // Connected and in the folder.
    bool entra(ftp::QDFtp& f, const QString& cartella = QStringLiteral("ASSISTENZA/INVIO")) {
        // The folder is asked for only if the connection succeeded.
        return attendi(f, f.Connect()) == 0 && attendi(f, f.SetCurrentDirectory(cartella)) == 0;
    }

    // The path is joined to the server's root, and one starting with "../" reaches the local
    // folder beside it. A failed ASSERT_TRUE ends only this helper, not the test that called it.
    void scrivi(const QString& relativo, const QByteArray& contenuto) {
        QFile f(radice + relativo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(contenuto);
    }

    // Declared first and so destroyed last: the server is gone before its folder is removed.
    CartellaProva prova;
    QString radice;
    std::unique_ptr<ServerFtp> server;
    QStringList messaggi;
    // -1 means that no progress has been reported yet; the waits for a running transfer look for a
    // value above 0.
    qint64 progresso = -1;
};

// One table: each case starts its server, runs its steps with a stopwatch, and checks the
// outcome, the time it took and what is left on either side.
TEST_F(Ftp, OperazioniEGuasti) {
    struct Caso {
        const char* nome;
        std::function<void(ServerFtp::Opzioni&)> server;
        // The steps; the answer is the status of the last one. A stall is seen once the
        // speed averaged over libcurl's few seconds of window has fallen to nothing.
        std::function<int(Ftp&, ftp::QDFtp&)> passi;
        // True asks for status 0, false for a status above 0. The steps answer with a negative
        // number when they break before the point under test, so a failed login cannot pass for
        // the failure a case expects.
        bool riesce;
        std::function<void(Ftp&, ftp::QDFtp&)> verifica;
    };
    const QByteArray pacchetto = dati(300 * 1024);
    const QString locale = prova.file("locale/pacchetto.QDB");
    {
        // The inner block closes the file, so its bytes are on disk before a case sends it.
        QFile f(locale);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(pacchetto);
    }
    const QString scaricato = prova.file("locale/scaricato.QDB");
    const Caso casi[] = {
        {"invio",
         {},
         [&](Ftp& t, ftp::QDFtp& f) {
             if (!t.entra(f)) return -1;
             return t.attendi(f, f.UploadFile(locale, "_Corvane-1.TMP", false));
         },
         true,
         [&](Ftp& t, ftp::QDFtp& f) {
             EXPECT_EQ(leggi(t.radice + "ASSISTENZA/INVIO/_Corvane-1.TMP"), pacchetto);
             EXPECT_EQ(f.BytesTrasferiti(), pacchetto.size());
             EXPECT_EQ(f.CurrentDirectory(), "ASSISTENZA/INVIO");
         }},
        {"ricezione, e una ricezione fallita lascia il file di prima",
         {},
         [&](Ftp& t, ftp::QDFtp& f) {
             // The first reception must succeed and the second, of a missing name, must fail onto
             // the same local path. Only the status of the second is returned, which is why the
             // case counts as a failing one.
             t.scrivi("ASSISTENZA/RICEZIONE/Corvane-2.QDB", pacchetto);
             if (!t.entra(f, "ASSISTENZA/RICEZIONE")) return -1;
             if (t.attendi(f, f.DownloadFile("Corvane-2.QDB", scaricato, true, pacchetto.size())) != 0)
                 return -2;
             if (leggi(scaricato) != pacchetto) return -3;
             return t.attendi(f, f.DownloadFile("Manca.QDB", scaricato, true, pacchetto.size()));
         },
         false,
         [&](Ftp&, ftp::QDFtp&) {
             EXPECT_EQ(leggi(scaricato), pacchetto);
             // The two files are the packet to send and the one received; a leftover from the
             // failed reception would make three.
             EXPECT_EQ(QDir(prova.file("locale")).entryList(QDir::Files).size(), 2) << "no temporary left";
         }},
        {"ricezione più grande di quanto atteso: interrotta, il file di prima resta",
         {},
         [&](Ftp& t, ftp::QDFtp& f) {
             // The remote file has 307200 bytes against the 1000 allowed. The local file is
             // replaced with a short known text, so its survival can be told from an earlier
             // reception of the same packet.
             t.scrivi("ASSISTENZA/RICEZIONE/Corvane-3.QDB", pacchetto);
             QFile::remove(scaricato);
             t.scrivi("../locale/scaricato.QDB", "di prima");
             if (!t.entra(f, "ASSISTENZA/RICEZIONE")) return -1;
             const int stato = t.attendi(f, f.DownloadFile("Corvane-3.QDB", scaricato, true, 1000));
             // Only the status for an excessive size is passed on; another failure becomes -2 and
             // fails the case.
             return stato == ftp::QDFtp::kStatoTroppoGrande ? stato : -2;
         },
         false,
         [&](Ftp&, ftp::QDFtp& f) {
             EXPECT_EQ(leggi(scaricato), "di prima");
             // One block beyond the limit is tolerated: 1000 + 65536 = 66536, far below the whole
             // 307200.
             EXPECT_LE(f.BytesTrasferiti(), 1000 + 64 * 1024) << "stopped at once, not at the end";
             EXPECT_EQ(ftp::QDFtp::DescrizioneStato(ftp::QDFtp::kStatoTroppoGrande),
                       "il file remoto è più grande di quanto atteso: scaricamento interrotto");
         }},
        {"elenco per MLSD: i file, non le cartelle",
         {},
         [&](Ftp& t, ftp::QDFtp& f) {
             t.scrivi("ASSISTENZA/RICEZIONE/Corvane-20240131-4512300.QDB", "12345");
             if (!t.entra(f, "ASSISTENZA/RICEZIONE")) return -1;
             return t.attendi(f, f.EnumFiles());
         },
         true,
         [&](Ftp& t, ftp::QDFtp& f) {
             ASSERT_NE(f.Files(), nullptr);
             ASSERT_EQ(f.Files()->Count(), 1);
             EXPECT_EQ(f.Files()->Item(1)->Name, "Corvane-20240131-4512300.QDB");
             EXPECT_EQ(f.Files()->Item(1)->Size, 5);
             // The file was written moments earlier, so its listed time must be near the present;
             // two minutes allow for a slow run and for coarse listing times.
             EXPECT_LT(qAbs(f.Files()->Item(1)->DateTime.secsTo(QDateTime::currentDateTime())), 120);
             EXPECT_FALSE(t.messaggi.filter("0 MLSD").isEmpty());
         }},
        {"elenco per LIST quando MLSD manca", [](ServerFtp::Opzioni& o) { o.senzaMlsd = true; },
         [&](Ftp& t, ftp::QDFtp& f) {
             t.scrivi("ASSISTENZA/RICEZIONE/Corvane-20240131-4512300.QDB", "12345");
             if (!t.entra(f, "ASSISTENZA/RICEZIONE")) return -1;
             return t.attendi(f, f.EnumFiles());
         },
         true,
         [&](Ftp& t, ftp::QDFtp& f) {
             ASSERT_NE(f.Files(), nullptr);
             ASSERT_EQ(f.Files()->Count(), 1);
             EXPECT_EQ(f.Files()->Item(1)->Name, "Corvane-20240131-4512300.QDB");
             EXPECT_EQ(f.Files()->Item(1)->Size, 5);
             EXPECT_FALSE(t.messaggi.filter("0 LIST").isEmpty());
             // The control must go straight to LIST here, without trying a command the server does
             // not offer.
             EXPECT_TRUE(t.messaggi.filter("0 MLSD").isEmpty());
         }},
        {"rinomina, e rinomina di un nome che non c'è",
         {},
         [&](Ftp& t, ftp::QDFtp& f) {
             t.scrivi("ASSISTENZA/INVIO/_Corvane-3.TMP", "x");
             if (!t.entra(f)) return -1;
             if (t.attendi(f, f.RenameFile("_Corvane-3.TMP", "Corvane-3.QDB")) != 0) return -2;
             // The same call again: its source name is gone by now, so this one must fail and
             // leave the renamed file in place.
             return t.attendi(f, f.RenameFile("_Corvane-3.TMP", "Corvane-3.QDB"));
         },
         false,
         [&](Ftp& t, ftp::QDFtp&) {
             EXPECT_TRUE(QFileInfo::exists(t.radice + "ASSISTENZA/INVIO/Corvane-3.QDB"));
             EXPECT_FALSE(QFileInfo::exists(t.radice + "ASSISTENZA/INVIO/_Corvane-3.TMP"));
         }},
        {"cancella, e cancella di un nome che non c'è",
         {},
         [&](Ftp& t, ftp::QDFtp& f) {
             t.scrivi("ASSISTENZA/INVIO/_Corvane-4.TMP", "x");
             if (!t.entra(f)) return -1;
             if (t.attendi(f, f.DeleteFile("_Corvane-4.TMP")) != 0) return -2;
             return t.attendi(f, f.DeleteFile("_Corvane-4.TMP"));
         },
         false,
         [&](Ftp& t, ftp::QDFtp&) {
             EXPECT_FALSE(QFileInfo::exists(t.radice + "ASSISTENZA/INVIO/_Corvane-4.TMP"));
         }},
        {"cartella che non c'è",
         {},
         [&](Ftp& t, ftp::QDFtp& f) {
             if (!t.entra(f)) return -1;
             // After the refusal the control must still report the folder it was in before.
             return t.attendi(f, f.SetCurrentDirectory("../NONCE"));
         },
         false,
         [&](Ftp&, ftp::QDFtp& f) { EXPECT_EQ(f.CurrentDirectory(), "ASSISTENZA/INVIO"); }},
        {"password errata",
         {},
         [&](Ftp& t, ftp::QDFtp&) {
             // A second control is used because the one passed in already holds the right
             // password.
             auto sbagliato = t.client(QStringLiteral("Sbagliata-1"));
             return t.attendi(*sbagliato, sbagliato->Connect());
         },
         false,
         {}},
        {"interruzione durante l'invio", [](ServerFtp::Opzioni& o) { o.lento = 32 * 1024; },
         [&](Ftp& t, ftp::QDFtp& f) {
             if (!t.entra(f)) return -1;
             const quint64 op = f.UploadFile(locale, "_Corvane-5.TMP", false);
             // The wait runs the event loop, which delivers the progress signals. Going on before
             // bytes have moved would test an interruption of the preparations, not of the
             // transfer. The slowed server leaves time to step in.
             if (!QTest::qWaitFor([&] { return t.progresso > 0; }, 5000)) return -2;
             // A second operation while the first runs is refused.
             if (f.DeleteFile("_Corvane-5.TMP") != 0 || f.UltimoErrore().numero == 0) return -3;
             f.Abort();
             // The wait is on the upload's own number, so it must receive the failing status that
             // Abort causes and not the refusal of the deletion above.
             return t.attendi(f, op);
         },
         false,
         [&](Ftp&, ftp::QDFtp& f) {
             EXPECT_FALSE(f.Busy());
             EXPECT_LT(f.BytesTrasferiti(), pacchetto.size());
         }},
        {"server ucciso durante la ricezione", [](ServerFtp::Opzioni& o) { o.lento = 32 * 1024; },
         [&](Ftp& t, ftp::QDFtp& f) {
             t.scrivi("ASSISTENZA/RICEZIONE/Corvane-6.QDB", pacchetto);
             if (!t.entra(f, "ASSISTENZA/RICEZIONE")) return -1;
             const quint64 op =
                 f.DownloadFile("Corvane-6.QDB", prova.file("locale/ucciso.QDB"), true, pacchetto.size());
             if (!QTest::qWaitFor([&] { return t.progresso > 0; }, 5000)) return -2;
             // Killed only after progress was seen, so the partial reception exists and its
             // removal is really put to the test.
             t.server->Uccidi();
             return t.attendi(f, op);
         },
         false, [&](Ftp&, ftp::QDFtp&) { EXPECT_FALSE(QFileInfo::exists(prova.file("locale/ucciso.QDB"))); }},
        {"elenco di 40 MB: rifiutato con la sua causa",
         [](ServerFtp::Opzioni& o) { o.elencoEnorme = 40 * 1024 * 1024; },
         [&](Ftp& t, ftp::QDFtp& f) {
             if (!t.entra(f, "ASSISTENZA/RICEZIONE")) return -1;
             const int stato = t.attendi(f, f.EnumFiles());
             // As with the oversized file, only the specific status counts, since a timeout would
             // also be a failure.
             return stato == ftp::QDFtp::kStatoElencoTroppoGrande ? stato : -2;
         },
         false,
         [&](Ftp&, ftp::QDFtp& f) {
             EXPECT_EQ(f.Files(), nullptr);
             EXPECT_EQ(ftp::QDFtp::DescrizioneStato(ftp::QDFtp::kStatoElencoTroppoGrande),
                       "l'elenco dei file della cartella remota supera 16 MB: non è una cartella di questo "
                       "servizio");
         }},
        {"server muto", [](ServerFtp::Opzioni& o) { o.muto = true; },
         [&](Ftp& t, ftp::QDFtp& f) {
             // Shortened before Connect, because the silence begins with the connection itself.
             f.ImpostaTempiLimite(1500, 1500);
             return t.attendi(f, f.Connect());
         },
         false, [&](Ftp&, ftp::QDFtp&) {}},
        {"trasferimento che si ferma", [](ServerFtp::Opzioni& o) { o.fermaDopo = 20000; },
         [&](Ftp& t, ftp::QDFtp& f) {
             t.scrivi("ASSISTENZA/RICEZIONE/Corvane-7.QDB", pacchetto);
             if (!t.entra(f, "ASSISTENZA/RICEZIONE")) return -1;
             // Changed only after the login: the first limit keeps its generous value and the
             // second drops to one second, so the stall ends the reception well inside the time
             // allowed to a case.
             f.ImpostaTempiLimite(10000, 1000);
             return t.attendi(
                 f, f.DownloadFile("Corvane-7.QDB", prova.file("locale/fermo.QDB"), true, pacchetto.size()));
         },
         false, [&](Ftp&, ftp::QDFtp&) { EXPECT_FALSE(QFileInfo::exists(prova.file("locale/fermo.QDB"))); }},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        // The server side is emptied and rebuilt for each case, while the local folder is kept, so
        // files there carry over from one case to the next.
        QDir(radice + "ASSISTENZA").removeRecursively();
        SetUp();
        messaggi.clear();
        // Without this reset the value left by an earlier case would satisfy the waits for
        // progress at once; old messages would likewise upset the checks on commands sent.
        progresso = -1;
        ASSERT_TRUE(avvia(c.server));
        auto f = client();
        QElapsedTimer orologio;
        orologio.start();
        const int stato = c.passi(*this, *f);
        // The bound lies above the ten-second limits set by client, so an operation ended by its
        // own limit still passes while one that never ends its wait is caught.
        EXPECT_LT(orologio.elapsed(), 12000) << "no hang";
        if (c.riesce) {
            EXPECT_EQ(stato, 0) << ftp::QDFtp::DescrizioneStato(stato).toStdString();
        } else {
            EXPECT_GT(stato, 0) << "a failing completion"
                                << (stato < 0 ? messaggi.join('\n').toStdString() : "");
        }
        if (c.verifica) c.verifica(*this, *f);
        EXPECT_TRUE(messaggi.filter(kPassword).isEmpty()) << messaggi.join('\n').toStdString();
        // A mute server never gets as far as the login, so the masked password is looked for only
        // when a user name was sent.
        if (!messaggi.filter("0 USER").isEmpty()) {
            EXPECT_FALSE(messaggi.filter("0 PASS ****").isEmpty());
        }
        // The control closes while its server is still there; the next case starts another.
        f->CloseConnection();
        server.reset();
    }
}

// The cause of a failed download as the messages give it: the server, the remote file, the
// local file and the system's cause, the server's own refusal.
TEST_F(Ftp, CauseDiUnaRicezioneFallita) {
    const QByteArray pacchetto = dati(64 * 1024);
    struct Caso {
        const char* nome;
        std::function<void(ServerFtp::Opzioni&)> server;
        const char* remoto;
        qint64 massimo;
        // Each piece must appear somewhere in the message, so the variable words of the server's
        // reply between two pieces need not be known.
        QStringList detto;  // %1 the server, %2 the local file
    };
    const Caso casi[] = {
        {"disco locale pieno",
         {},
         "Corvane-1.QDB",
         pacchetto.size(),
         {"(server %1; file remoto 'Corvane-1.QDB'; file locale '%2': spazio su disco esaurito)"}},
        {"file remoto che manca (550)",
         {},
         "Manca.QDB",
         pacchetto.size(),
         {"file remoto inesistente (server %1; file remoto 'Manca.QDB'; risposta del server: \"550 ",
          ", file o cartella non disponibile sul server)"}},
        {"più grande di quanto atteso",
         {},
         "Corvane-1.QDB",
         1000,
         {"il file remoto è più grande di quanto atteso: scaricamento interrotto (server %1; file remoto "
          "'Corvane-1.QDB')"}},
    };
    bool senzaDisco = false;
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        ASSERT_TRUE(avvia(c.server));
        scrivi("ASSISTENZA/RICEZIONE/Corvane-1.QDB", pacchetto);
        // The distance from the start of the array is the index of the case, giving locale0/,
        // locale1/ and locale2/. This needs the loop variable to be a reference to the element
        // itself.
        const QString cartella = prova.file(QString("locale%1/").arg(&c - casi));
        // Declared before the control and so destroyed after it: the small disk outlasts the
        // client that writes to it. Its 16 KB cannot hold the 64 KB packet.
        std::unique_ptr<provacopia::DiscoPieno> disco;
        if (QString(c.nome) == "disco locale pieno") {
            disco = std::make_unique<provacopia::DiscoPieno>(cartella, 16 * 1024);
            if (!disco->Montato()) {
                server.reset();
                senzaDisco = true;  // told at the end, once the other cases have run
                continue;
            }
        }
        QDir().mkpath(cartella);
        const QString locale = cartella + "ricevuto.QDB";
        auto f = client();
        ASSERT_TRUE(entra(*f, "ASSISTENZA/RICEZIONE"));
        const int stato = attendi(*f, f->DownloadFile(c.remoto, locale, true, c.massimo));
        EXPECT_GT(stato, 0);
        const QString testo = f->DescrizioneUltimoEsito(stato);
        // The detailed message must begin with the general description of the same status, and the
        // details follow it.
        EXPECT_TRUE(testo.startsWith(ftp::QDFtp::DescrizioneStato(stato))) << testo.toStdString();
        for (const QString& parole : c.detto)
            EXPECT_TRUE(testo.contains(QString(parole).replace("%1", server->Host()).replace("%2", locale)))
                << testo.toStdString();
        EXPECT_FALSE(QFileInfo::exists(locale));
        f->CloseConnection();
        server.reset();
    }
    // Skipping only here lets the remaining cases run, and failures they have recorded still
    // count.
    if (senzaDisco) GTEST_SKIP() << "the case of a full local disk needs a file system mounted here";
}

TEST_F(Ftp, StatiDegliErroriNoti) {
    // The failures the callers tell apart.
    ASSERT_TRUE(avvia());
    auto f = client(QStringLiteral("Sbagliata-1"));
    EXPECT_EQ(attendi(*f, f->Connect()), 67);
    EXPECT_EQ(ftp::QDFtp::DescrizioneStato(67), "accesso rifiutato dal server (utente o password)");
    auto g = client();
    ASSERT_TRUE(entra(*g));
    // The local file does not exist, so the upload is refused before it starts: the number is 0,
    // the cause is in UltimoErrore, and waiting on 0 gives the status of a refusal.
    const quint64 op = g->UploadFile(prova.file("locale/manca"), "x", false);
    EXPECT_EQ(op, 0u);
    EXPECT_EQ(g->UltimoErrore().numero, 53);
    EXPECT_EQ(attendi(*g, op), ftp::QDFtp::kStatoRifiutata);
    // Names that are empty, point to a folder or hold a separator are refused without starting an
    // operation. In the last one the line break would end the command and make the rest a second
    // one.
    for (const char* nome : {"", ".", "..", "a/b", "a\\b", "a\r\nDELE b"})
        EXPECT_EQ(g->DeleteFile(QString::fromLatin1(nome)), 0u) << nome;
    g->CloseConnection();
    EXPECT_EQ(attendi(*g, g->Connect()), 0) << "a closed control connects again";
}

// Covers three ways a wait can end: with its own operation while another completes, at once for an
// operation already over, and by the decision of the caller.
TEST_F(Ftp, LAttesaFinisceSoloConLaSuaOperazione) {
    ASSERT_TRUE(avvia());
    auto f = client();
    ASSERT_TRUE(entra(*f));
    // The state event of the first operation's end comes before its completion: a handler that
    // starts the next operation and waits for it there sees the first completion arrive during
    // its wait, and must go on waiting.
    quint64 prima = 0, seconda = 0;
    int statoSeconda = -1;
    bool fatto = false;
    QObject::connect(f.get(), &ftp::QDFtp::OnStateChange, f.get(), [&](int s) {
        // The handler acts once, when the control is idle and the first operation has its outcome.
        // Testing seconda matters because the end of the second operation raises the same state
        // again, inside the nested wait.
        if (s != 0 || !prima || seconda || !f->EsitoOperazione(prima)) return;
        seconda = f->EnumFiles();
        // This wait runs within the handler, so the completion of prima can be delivered while it
        // is in progress.
        statoSeconda = attendi(*f, seconda);
        fatto = true;
    });
    prima = f->SetCurrentDirectory(QStringLiteral("../RICEZIONE"));
    EXPECT_EQ(attendi(*f, prima), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return fatto; }, 5000));
    EXPECT_EQ(statoSeconda, 0);
    ASSERT_NE(f->Files(), nullptr) << "the listing had ended when its wait ended";
    // A completion that came before the wait began ends it at once.
    const quint64 terza = f->EnumFiles();
    // Waiting for the recorded outcome first ensures that the completion has already passed, so
    // the next wait can end only by finding that record.
    ASSERT_TRUE(QTest::qWaitFor([&] { return f->EsitoOperazione(terza).has_value(); }, 5000));
    QElapsedTimer orologio;
    orologio.start();
    EXPECT_EQ(attendi(*f, terza), 0);
    EXPECT_LT(orologio.elapsed(), 100);
    // A wait that its caller ends (a window closing) stops the operation.
    ASSERT_TRUE(avvia([](ServerFtp::Opzioni& o) { o.muto = true; }));
    auto muto = client();
    // Limits of 30 and 60 seconds leave the caller's condition, true after 300 ms, as the only
    // thing that can end the wait within the two seconds checked below.
    muto->ImpostaTempiLimite(30000, 60000);
    orologio.restart();
    EXPECT_EQ(ftp::AttesaFtp::Attendi(muto.get(), muto->Connect(), [&] { return orologio.elapsed() > 300; }),
              42);
    EXPECT_LT(orologio.elapsed(), 2000);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !muto->Busy(); }, 2000));
}

TEST_F(Ftp, ConTlsIlCollegamentoECifrato) {
    const QString pem = ServerFtp::CreaCertificato(prova.file("locale"));
    ASSERT_FALSE(pem.isEmpty());
    // The server refuses any command in clear on the control connection but AUTH.
    ASSERT_TRUE(avvia([&](ServerFtp::Opzioni& o) { o.certificato = pem; }));
    // Plain FTP is not allowed for this account, and the server's own certificate is given as the
    // one to verify against; both are set before connecting.
    auto f = client(kPassword, false);
    f->ImpostaCertificati(pem);
    ASSERT_TRUE(entra(*f)) << messaggi.join('\n').toStdString();
    EXPECT_FALSE(messaggi.filter("0 AUTH").isEmpty());
    EXPECT_FALSE(messaggi.filter(QRegularExpression("^1 234")).isEmpty());
    const QString piccolo = prova.scrivi("locale/piccolo.QDB", "contenuto cifrato");
    EXPECT_EQ(attendi(*f, f->UploadFile(piccolo, "piccolo.QDB", false)), 0)
        << messaggi.join('\n').toStdString();
    EXPECT_EQ(leggi(radice + "ASSISTENZA/INVIO/piccolo.QDB"), "contenuto cifrato");
    EXPECT_TRUE(messaggi.filter(kPassword).isEmpty());
    f->CloseConnection();

    // A certificate that does not verify is refused, never used in clear. This client reads the
    // system's whole certificate bundle, which takes most of ten seconds under the sanitizers
    // (every allocation keeps its stack): its limits leave room for that on a loaded machine.
    auto g = client();
    g->ImpostaTempiLimite(60000, 60000);
    const int stato = attendi(*g, g->Connect());
    EXPECT_NE(stato, 0);
    EXPECT_EQ(ftp::QDFtp::DescrizioneStato(stato), "collegamento cifrato non verificato");
}

// A server that knows only "AUTH TLS" answers 504 to the "AUTH SSL" asked first: the login goes
// on with the second and is made under TLS, the password never in clear.
TEST_F(Ftp, UnServerCheAccettaSoloAuthTlsELoginCifrato) {
    const QString pem = ServerFtp::CreaCertificato(prova.file("locale"));
    ASSERT_FALSE(pem.isEmpty());
    ASSERT_TRUE(avvia([&](ServerFtp::Opzioni& o) {
        o.certificato = pem;
        o.soloAuthTls = true;
        o.comandi = true;
    }));
    auto f = client(kPassword, false);
    f->ImpostaCertificati(pem);
    ASSERT_TRUE(entra(*f)) << messaggi.join('\n').toStdString();
    // The whole list is compared, so the order matters and a third attempt would fail the test.
    EXPECT_EQ(messaggi.filter(QRegularExpression("^0 AUTH (SSL|TLS)$")),
              (QStringList{"0 AUTH SSL", "0 AUTH TLS"}))
        << messaggi.join('\n').toStdString();
    EXPECT_FALSE(messaggi.filter(QRegularExpression("^2 504")).isEmpty())
        << messaggi.join('\n').toStdString();
    EXPECT_FALSE(messaggi.filter(QRegularExpression("^1 234")).isEmpty());
    EXPECT_EQ(attendi(*f, f->EnumFiles()), 0) << messaggi.join('\n').toStdString();
    f->CloseConnection();
    // The server saw the user only after its "234" to AUTH TLS.
    const QString registro = server->Registro();
    const qsizetype tls = registro.indexOf("<- AUTH TLS"), utente = registro.indexOf("<- USER");
    EXPECT_GE(tls, 0) << registro.toStdString();
    // indexOf gives -1 for a missing text. As tls is known to be at least 0, this check also
    // proves that the user name did arrive.
    EXPECT_GT(utente, tls) << registro.toStdString();
    EXPECT_TRUE(messaggi.filter(kPassword).isEmpty());
}

TEST_F(Ftp, UnServerSenzaTlsNonRiceveUtenteNePassword) {
    // The server logs every command it receives.
    ASSERT_TRUE(avvia([](ServerFtp::Opzioni& o) { o.comandi = true; }));
    auto f = client(kPassword, false);
    EXPECT_EQ(attendi(*f, f->Connect()), ftp::QDFtp::kStatoTlsRifiutato);
    EXPECT_EQ(
        ftp::QDFtp::DescrizioneStato(ftp::QDFtp::kStatoTlsRifiutato),
        "il server non accetta il collegamento cifrato (TLS): utente e password non sono stati inviati");
    // Later operations log in again: refused the same way.
    EXPECT_EQ(attendi(*f, f->SetCurrentDirectory("ASSISTENZA")), ftp::QDFtp::kStatoTlsRifiutato);
    f->CloseConnection();
    // The log is polled because the client can have its answer before the lines are there. The
    // checks for absent commands come after this wait, when the log already holds the exchange,
    // and would prove little on an empty one.
    ASSERT_TRUE(QTest::qWaitFor([&] { return server->Registro().count("<- AUTH") >= 2; }, 5000))
        << server->Registro().toStdString();
    EXPECT_FALSE(server->Registro().contains("<- USER")) << server->Registro().toStdString();
    EXPECT_FALSE(server->Registro().contains("<- PASS"));
    // The same is checked from the client's side: its messages must show neither command as sent.
    EXPECT_TRUE(messaggi.filter(QRegularExpression("^0 (USER|PASS)")).isEmpty())
        << messaggi.join('\n').toStdString();

    // The account that allows plain FTP logs in on the same server (and the log shows it).
    auto g = client(kPassword, true);
    EXPECT_TRUE(entra(*g));
    g->CloseConnection();
    // The password command follows the user name, so once it is in the log the next check needs no
    // wait.
    EXPECT_TRUE(QTest::qWaitFor([&] { return server->Registro().contains("<- PASS ******"); }, 5000));
    EXPECT_TRUE(server->Registro().contains("<- USER corvane"));
}

}  // namespace
