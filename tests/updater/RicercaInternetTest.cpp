// The search over the internet against a real FTP server (pyftpdlib on 127.0.0.1) with a key
// pair made by the test: a signed newer package puts the installer and its signature in
// place, keeps its copy under "Aggiornamenti/" and flips Server; every broken package, a
// cancel and a mute server end with a message, nothing unpacked, in time.
#include "AmbienteAggiornamento.h"
#include "support/ServerFtp.h"
#include "updater/cQDUpdate.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QProgressBar>
#include <QPushButton>
#include <QRandomGenerator>

using aggiornamento::StatoLibreria;

namespace {

class RicercaInternet : public AmbienteAggiornamento {
  public:
    // The base set-up runs first, then remota is built on radice. The reply is chosen by how the
    // message text begins: the offer of a new version gets Yes, so Aggiorna goes on to download
    // without a person, and every other message gets OK.
    void SetUp() override {
        AmbienteAggiornamento::SetUp();
        radice = prova.file("server/");
        remota = radice + "base/Update/";
        QDir().mkpath(remota);
        risposta = [](const QString& testo, int) {
            return testo.startsWith("E' disponibile") ? int(vb::vbYes) : int(vb::vbOK);
        };
    }

    // The options can be changed only before the server is made from them, so modifica runs first.
    // The account is set only once the server has started, because it takes the host from it. Its
    // folder "base/" is the part of remota between radice and "Update/". False means no server, so
    // callers wrap the call in ASSERT_TRUE.
    bool avvia(std::function<void(ServerFtp::Opzioni&)> modifica = {}) {
        ServerFtp::Opzioni o;
        o.radice = radice;
        if (modifica) modifica(o);
        server = std::make_unique<ServerFtp>(o);
        if (!server->Avviato()) return false;
        account(server->Host(), o.utente, o.password, "base/");
        return true;
    }

    // The server's list and its signed package of the version, with the size it lists.
    void pubblica(const QString& versione, qint64 scartoDimensione = 0,
                  const QByteArray& installatore = QByteArray(5000, 'i')) {
        // The list is written last because it needs the size of the finished package. A
        // scartoDimensione of 1 lists one byte more than the file has, and -1 one byte less.
        const QString p = pacchetto(remota + "corvaneupdate.exe", versione, true, installatore);
        ASSERT_TRUE(chiave.firmaFile(p, true));
        elenco(versione, QString::number(QFileInfo(p).size() + scartoDimensione));
    }
    // The entry Altro=9.9.9 is higher than any version the tests publish as valid, so a search
    // that read the wrong key would offer 9.9.9 and fail the check on the message. An empty
    // dimensione leaves the key with no value.
    void elenco(const QString& versione, const QString& dimensione) {
        scrivi(remota + "Update.lst", ("[Versioni]\r\nAltro=9.9.9\r\nCorvane=" + versione +
                                       "\r\n[Dimensioni]\r\nCorvane=" + dimensione + "\r\n")
                                          .toLatin1());
    }

    // The path is read from the shared state at each call, so it follows a change of PathUpdate.
    QString installatore() const { return StatoLibreria().PathUpdate + "Corvane.msi"; }
    QString ini() const { return QString::fromUtf8(leggi(StatoLibreria().PathUpdate + "UPDATE.INI")); }

    QString radice, remota;
    // Owned by the fixture, so a test can end one server and start another with avvia, and the
    // last one ends with the test.
    std::unique_ptr<ServerFtp> server;
};

TEST_F(RicercaInternet, PacchettoFirmatoMetteInPostoIlProgrammaDiInstallazione) {
    ASSERT_TRUE(avvia());
    // The size and the letter differ from the default installer of pubblica, so the comparison
    // below proves that these very bytes were unpacked.
    const QByteArray msi(7000, 'm');
    pubblica("4.8.10", 0, msi);
    auto u = com::Fabbrica::Crea<cQDUpdate>();
    EXPECT_TRUE(u->Aggiorna());
    // The only message is the offer: an update that succeeds adds none of its own.
    ASSERT_EQ(messaggi.size(), 1) << messaggi.join('\n').toStdString();
    EXPECT_TRUE(messaggi[0].startsWith(
        "Rilevato aggiornamento: E' disponibile una versione aggiornata (4.8.10) di "
        "Corvane. Si vuole eseguire adesso l'aggiornamento automatico del programma ?"))
        << messaggi[0].toStdString();
    EXPECT_EQ(leggi(installatore()), msi);
    // Ed25519 gives the same signature for the same key and bytes, so the file can be compared
    // with one signed afresh here.
    EXPECT_EQ(leggi(installatore() + ".sig"), chiave.firma(msi));
    // The copy is compared byte for byte with the package on the server, though its name is spelt
    // differently from the remote one.
    EXPECT_EQ(leggi(prova.file("home/ARCHIVI.QD/Aggiornamenti/CorvaneUpdate.EXE")),
              leggi(remota + "corvaneupdate.exe"));
    EXPECT_TRUE(QFile::exists(prova.file("home/ARCHIVI.QD/Aggiornamenti/CorvaneUpdate.EXE.sig")));
    EXPECT_TRUE(ini().contains("Server=1")) << ini().toStdString();
    // The minute of slack covers the running time of the test; an older stamp would mean that the
    // search did not record itself.
    EXPECT_GE(StatoLibreria().UltimaVerifica, QDateTime::currentDateTime().addSecs(-60));
    // No folder of passage is left beside the installer.
    EXPECT_EQ(
        QDir(StatoLibreria().PathUpdate).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList({"Corvane.msi", "Corvane.msi.sig", "UPDATE.INI"}));

    // The next search takes the other variant and flips Server back.
    messaggi.clear();
    // This is 4.8.10 with each number padded to four digits: 0004, 0008, 0010. The program now
    // runs the version the list offers, so the same server has nothing newer.
    StatoLibreria().VersioneProgramma = "000400080010";
    EXPECT_FALSE(u->Aggiorna());
    EXPECT_TRUE(messaggi.isEmpty()) << "Aggiorna says nothing when nothing is newer";
    EXPECT_TRUE(ini().contains("Server=0"));
}

// One server serves all the cases. Each case prepares the remote folder, runs a whole update and
// must end with its own message and with neither installer nor signature in PathUpdate.
TEST_F(RicercaInternet, PacchettiGuastiNonInstallanoNiente) {
    ASSERT_TRUE(avvia());
    // The field caso names the case in a failure, prepara fills the remote folder, and messaggio
    // is a part of the text that must appear.
    const struct {
        const char* caso;
        std::function<void(RicercaInternet&)> prepara;
        const char* messaggio;
    } casi[] = {
        {"manomesso",
         [](RicercaInternet& t) {
             // The byte at offset 40 is overwritten after signing. The length stays as listed, so
             // the size check passes and it is the signature that refuses the package.
             t.pubblica("4.8.10");
             QFile f(t.remota + "corvaneupdate.exe");
             f.open(QIODevice::ReadWrite);
             f.seek(40);
             f.write("X");
         },
         "la firma del pacchetto di aggiornamento non è verificata"},
        {"senza firma",
         [](RicercaInternet& t) {
             // The package and its size are right, so the missing signature file alone makes the
             // download fail.
             t.pubblica("4.8.10");
             QFile::remove(t.remota + "corvaneupdate.exe.sig");
         },
         "Errore nell'operazione di download dell'aggiornamento"},
        {"dimensione sbagliata di uno", [](RicercaInternet& t) { t.pubblica("4.8.10", 1); },
         "Errore nell'operazione di download dell'aggiornamento\r\n(il pacchetto scaricato è di "},
        // A package larger than the list says is not taken beyond the listed size.
        {"pacchetto più grande dell'elenco", [](RicercaInternet& t) { t.pubblica("4.8.10", -1); },
         "Errore nell'operazione di download dell'aggiornamento\r\n(il file remoto è più grande di quanto "
         "atteso: scaricamento interrotto (server 127.0.0.1:"},
        {"senza programma di installazione",
         [](RicercaInternet& t) {
             // The package is signed and listed with its true size, so it gets as far as
             // InstallaPacchetto, which finds fewer than the two entries it needs.
             const QString p = t.pacchetto(t.remota + "corvaneupdate.exe", "4.8.10", true, "x", QString());
             t.chiave.firmaFile(p);
             t.elenco("4.8.10", QString::number(QFileInfo(p).size()));
         },
         "il pacchetto non contiene Corvane.msi con la sua firma"},
        {"programma di installazione senza firma",
         [](RicercaInternet& t) {
             // Here the installer is in the package without its signature: one wanted entry is
             // found where two are needed, hence the same message as in the case before.
             const QString p = t.pacchetto(t.remota + "corvaneupdate.exe", "4.8.10", false);
             t.chiave.firmaFile(p);
             t.elenco("4.8.10", QString::number(QFileInfo(p).size()));
         },
         "il pacchetto non contiene Corvane.msi con la sua firma"},
        {"dimensione mancante",
         [](RicercaInternet& t) {
             // The second call replaces the list, leaving a good package whose size is not given.
             t.pubblica("4.8.10");
             t.elenco("4.8.10", "");
         },
         "dimensione dell'aggiornamento non indicata nell'elenco"},
        {"versione di due numeri",
         [](RicercaInternet& t) {
             // A size is listed, so the refusal comes from the version, which has two numbers
             // instead of three.
             t.pubblica("4.9");
             t.elenco("4.9", "100");
         },
         "versione dell'aggiornamento non valida: 4.9"},
        // Signed and listed, but refused by the check at start: never downloaded.
        {"versione oltre quattro cifre", [](RicercaInternet& t) { t.pubblica("99999.1.1"); },
         "versione dell'aggiornamento non valida: 99999.1.1 (deve essere di tre numeri"},
    };
    for (const auto& c : casi) {
        // The folder is emptied before each case, so that a package, signature or list of the case
        // before cannot help or spoil this one.
        for (const QString& n : QDir(remota).entryList(QDir::Files)) QFile::remove(remota + n);
        c.prepara(*this);
        messaggi.clear();
        auto u = com::Fabbrica::Crea<cQDUpdate>();
        EXPECT_FALSE(u->Aggiorna()) << c.caso;
        // A part of the text is enough, because the messages also carry values that change, such
        // as the server's port. The literals hold accented letters, so they are read as UTF-8.
        EXPECT_TRUE(messaggi.join('\n').contains(QString::fromUtf8(c.messaggio)))
            << c.caso << ": " << messaggi.join('\n').toStdString();
        EXPECT_FALSE(QFile::exists(installatore())) << c.caso;
        EXPECT_FALSE(QFile::exists(installatore() + ".sig")) << c.caso;
        // The error number is checked for this case alone: a bad version in the list is reported
        // as kErroreIndice.
        if (QString(c.caso) == "versione di due numeri") {
            EXPECT_EQ(u->NumeroErrore(), aggiornamento::kErroreIndice);
        }
    }
}

TEST_F(RicercaInternet, StessaVersioneOPiuVecchiaNonOffreNiente) {
    ASSERT_TRUE(avvia());
    auto u = com::Fabbrica::Crea<cQDUpdate>();
    // In 3.9.99 the later numbers are larger than those of 4.8.9, but the first number decides, so
    // it still counts as older.
    for (const char* versione : {"4.8.9", "3.9.99"}) {
        pubblica(versione);
        // The stamp is set back to 2020, so a later year can come only from the search that
        // follows.
        StatoLibreria().UltimaVerifica = QDateTime(QDate(2020, 1, 1), QTime(0, 0));
        messaggi.clear();
        // The searches of AutoUpdate and Configura say so; Aggiorna's does not.
        StatoLibreria().lRicercaInterattiva = true;
        EXPECT_FALSE(u->CercaAggiornamenti(false)) << versione;
        EXPECT_EQ(messaggi,
                  QStringList{"Ricerca aggiornamento: La versione in uso non necessita di aggiornamento!"})
            << versione;
        EXPECT_GE(StatoLibreria().UltimaVerifica.date().year(), 2024) << "the search is stamped";
        messaggi.clear();
        EXPECT_FALSE(u->Aggiorna());
        EXPECT_TRUE(messaggi.isEmpty()) << versione;
    }
    EXPECT_FALSE(QFile::exists(installatore()));
}

TEST_F(RicercaInternet, AnnullaDuranteIlDownloadEServerMuto) {
    ASSERT_TRUE(avvia([](ServerFtp::Opzioni& o) { o.lento = 40000; }));
    // An installer that does not pack smaller, so that the package takes seconds to come.
    QByteArray casuale(200000, '\0');
    // The fixed seed gives the same bytes at each run. The range is counted in 32-bit numbers, so
    // 200000 / 4 = 50000 of them fill the whole array.
    QRandomGenerator(7).fillRange(reinterpret_cast<quint32*>(casuale.data()), casuale.size() / 4);
    pubblica("4.8.10", 0, casuale);
    bool annullato = false;
    QTimer guarda;
    // Aggiorna does not return until the update ends, so the cancel has to come from a timer that
    // fires while the search window runs its events.
    QObject::connect(&guarda, &QTimer::timeout, [&] {
        QWidget* w = QApplication::activeModalWidget();
        if (annullato || !w || w->objectName() != "frmRicerca") return;
        auto* barra = w->findChild<QProgressBar*>("barProgress");
        // A value above 0 means that part of the package has arrived, so the click falls in the
        // middle of the download and not before it.
        if (barra && barra->isVisible() && barra->value() > 0) {
            // Set before the click, because the click can run events and let the timer fire again,
            // which would press the button twice.
            annullato = true;
            w->findChild<QPushButton*>("cmdButton")->click();
        }
    });
    guarda.start(20);
    auto u = com::Fabbrica::Crea<cQDUpdate>();
    EXPECT_FALSE(u->Aggiorna());
    guarda.stop();
    EXPECT_TRUE(annullato);
    // The three messages are the offer, the notice that the user interrupted, and the download
    // error that closes the attempt.
    ASSERT_EQ(messaggi.size(), 3) << messaggi.join('\n').toStdString();
    EXPECT_EQ(messaggi[1],
              "Aggiornamento automatico: L'aggiornamento automatico è stato interrotto dall'utente!");
    EXPECT_TRUE(messaggi[2].startsWith("Aggiornamento automatico: Errore nell'operazione di download"))
        << messaggi[2].toStdString();
    EXPECT_FALSE(QFile::exists(installatore()));
    // A cancelled download leaves no copy, and not even the folder for copies is made.
    EXPECT_FALSE(QDir(prova.file("home/ARCHIVI.QD/Aggiornamenti")).exists());

    // A server that accepts and never answers: the connection's message within the time
    // limits; nothing is written to UPDATE.INI.
    server.reset();
    // The search before this one may have written the file. With it removed, a file found at the
    // end could come only from the search on the mute server.
    QFile::remove(StatoLibreria().PathUpdate + "UPDATE.INI");
    ASSERT_TRUE(avvia([](ServerFtp::Opzioni& o) { o.muto = true; }));
    messaggi.clear();
    StatoLibreria().Server = 0;
    QElapsedTimer tempo;
    tempo.start();
    // The same object is used again after the cancel, so this also shows that an interrupted
    // update does not block the next one.
    EXPECT_FALSE(u->Aggiorna());
    EXPECT_LT(tempo.elapsed(), 30000);
    ASSERT_EQ(messaggi.size(), 1);
    EXPECT_TRUE(messaggi[0].startsWith("Servizio Assistenza: Impossibile collegarsi al Servizio Assistenza"))
        << messaggi[0].toStdString();
    EXPECT_FALSE(QFile::exists(StatoLibreria().PathUpdate + "UPDATE.INI"));
}

}  // namespace
