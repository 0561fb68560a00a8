// The assistance service end to end from the main window's "Servizio assistenza", against a
// real FTP server (pyftpdlib on 127.0.0.1) and the data folder of a first start with DEMO:
// a request with the company's archives reaches "INVIO" complete and is logged; a test
// request comes back as its own reply; replies are received each into its own folder, the
// hostile or broken ones left on the server; an interrupted, broken, stalled or refused
// transfer logs nothing; a full disk while packing sends nothing; the password shows nowhere.
#include "AmbienteCopia.h"
#include "DiscoPieno.h"
#include "FinestraPaginaFinta.h"
#include "archive/ServiziEsterni.h"
#include "maintenance/assistenza/ProtocolloAssistenza.h"
#include "maintenance/assistenza/RichiestaAssistenza.h"
#include "maintenance/assistenza/SessioneAssistenza.h"
#include "maintenance/assistenza/frmServizioAssistenza.h"
#include "platform/ftp/AccountFtp.h"
#include "platform/ftp/CodificaTesto.h"
#include "platform/os/Impostazioni.h"
#include "platform/os/Registro.h"
#include "platform/vb/Windows1252.h"
#include "shell/Programma.h"
#include "shell/frmMain.h"
#include "support/Quando.h"
#include "support/ServerFtp.h"

#include <gtest/gtest.h>
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

using namespace provacopia;

namespace {

// The same value goes to the server and to the final check in TearDown. It is distinctive enough
// that finding it in a message can only mean the password was shown.
const QString kPassword = QStringLiteral("Pw-Assistenza-31415");
// The account's remote folder, ending in a slash because it is joined directly to what follows.
// The tests also append it to radice to reach the same folder on disk.
const QString kBase = QStringLiteral("clienti/");

// One row of the ServizioAssistenza log. In the tests tipo is "I" for a request sent and "R" for a
// reply received, while stato is "A" for an open practice and "C" for a closed one.
struct Riga {
    QString tipo, stato, protocollo, oggetto, descrizione;
    bool allegati = false;
    QDateTime data, ultimo;
};

// The fixture runs the real main window against a local server whose root is a folder of the test
// environment, so each test can drive the window, then look at the server's files and the log
// directly. Its members are public because the case tables hold lambdas that take an AssistenzaFtp
// reference, and a derived test class may not reach protected members through a base reference.
class AssistenzaFtp : public ::testing::Test {
  public:
    void SetUp() override {
        // The environment comes first because the paths, the server's root and the messages all
        // depend on it. For the same reason it is the last thing released in TearDown.
        amb = std::make_unique<Ambiente>();
        QDir().mkpath(TabellaPercorsi::Voce(TabellaPercorsi::kSupporto));
        // The support archive holds the log that log() and registra() open, so it must exist
        // before a window or a test touches it.
        ASSERT_TRUE(mStruttureMDB::CreaArchivioSupporto(QStringLiteral("Supporto")));
        radice = amb->file("ftp/");
        for (const char* c : {"INVIO", "RICEZIONE"}) QDir().mkpath(radice + kBase + "ASSISTENZA/" + c);
        programma = std::make_unique<Programma>();
        programma->Registra();
        servizi::RegistraFinestraAttesa(nullptr);
        programma->CaricaFinestraPrincipale();
        principale = programma->Principale();
        ASSERT_NE(principale, nullptr);
        principale->setEnabled(true);
        // The factory for the explorer bar's page is replaced before any assistance window is
        // opened, so the windows in these tests get the fake page.
        qdExplorerBar::RegistraCreaPagina([](QWidget*) { return new PaginaFinta; });
        SessioneAssistenza::ImpostaTempiLimite(10000, 10000);
        // The year returned here is part of the name of the demo company's database, which the
        // first test looks for inside the package.
        anno = amb->MettiDemoInLinea();
    }
    void TearDown() override {
        // The windows are collected as QPointer first and deleted afterwards. Deleting one can
        // destroy another, whose pointer then reads as null, and deleting null does nothing.
        QList<QPointer<QWidget>> finestre;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<frmServizioAssistenza*>(w)) finestre << w;
        for (const QPointer<QWidget>& w : finestre) delete w.data();
        // The time limits and the page factory are static, so they would carry over into the next
        // test if they were not reset here.
        SessioneAssistenza::ImpostaTempiLimite(0, 0);
        qdExplorerBar::RegistraCreaPagina({});
        if (principale) principale->close();
        QApplication::processEvents();
        server.reset();
        programma.reset();
        // The check comes after the windows, the server and the program are gone, so messages
        // raised while closing are covered too. It must come before amb is released, because amb
        // holds them.
        EXPECT_TRUE(amb->messaggiCon(kPassword).isEmpty()) << "no message holds the password";
        amb.reset();
    }

    // The server and the account words in the settings, scrambled.
    void avvia(std::function<void(ServerFtp::Opzioni&)> modifica = {}, const QString& password = kPassword) {
        // The server always expects kPassword, while the password argument only goes into the
        // program's settings. Passing a different one therefore produces a refused login. modifica
        // runs after the defaults, so a case can override any of them.
        ServerFtp::Opzioni o;
        o.radice = radice;
        o.password = kPassword;
        if (modifica) modifica(o);
        // Calling avvia() again replaces the server: the new one is built first, then the
        // assignment destroys the old one.
        server = std::make_unique<ServerFtp>(o);
        ASSERT_TRUE(server->Avviato());
        const QString chiave = os::Registro::PercorsoChiave(os::HKEY_CURRENT_USER, os::ChiaveProgramma());
        const QString k1 = QStringLiteral("Bilancio"), k2 = QStringLiteral("Veltran");
        os::Registro r;
        // The two key words are stored as plain strings beside the scrambled values, because the
        // program needs the same pair to read them back.
        r.ScriviValore(chiave, ftp::kFtpChiave1, os::ValoreRegistro::Stringa(k1));
        r.ScriviValore(chiave, ftp::kFtpChiave2, os::ValoreRegistro::Stringa(k2));
        // Text and keys are converted to Windows-1252 before scrambling, since CodificaTesto works
        // on bytes. The result is stored as binary, not as a string.
        const auto parola = [&](const QString& nome, const QString& testo) {
            using vb::Windows1252::Codifica;
            r.ScriviValore(chiave, nome,
                           os::ValoreRegistro::Binario(
                               ftp::CodificaTesto(1, Codifica(testo), Codifica(k1), Codifica(k2))));
        };
        // The address is read from the server that has just started, so the settings point at this
        // instance and not at one from an earlier call.
        parola(ftp::kFtpServer, server->Host());
        parola(ftp::kFtpUtente, QStringLiteral("corvane"));
        parola(ftp::kFtpPassword, password);
        parola(ftp::kFtpCartella, kBase);
        // The local server speaks plain FTP: the account allows it.
        r.ScriviValore(chiave, ftp::kFtpInChiaro, os::ValoreRegistro::Numero(1));
    }

    // Opens the window through the menu entry, as a user would. The method returns a value, so
    // googletest's ASSERT macros cannot be used in it: failures are recorded with EXPECT and the
    // caller has to check for nullptr.
    frmServizioAssistenza* apri() {
        QAction* voce = principale->Voce(QStringLiteral("ServizioAssistenza"));
        EXPECT_NE(voce, nullptr);
        if (!voce) return nullptr;
        voce->trigger();
        frmServizioAssistenza* f = nullptr;
        // Only a visible window is accepted, because one that has already sent its request may
        // still exist while it waits to be deleted.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* x = qobject_cast<frmServizioAssistenza*>(w); x && x->isVisible()) f = x;
        EXPECT_NE(f, nullptr);
        if (f) {
            // The explorer bar is not ready as soon as the window shows. The wait runs the event
            // loop until the number of input cards is no longer 255, so that clicks on the cards
            // find them in place.
            EXPECT_TRUE(QTest::qWaitFor([f] { return f->qdExplorerBar1->NumeroSchedeInput() != 255; }));
        }
        return f;
    }
    // The window opened on the request card, filled; nullptr when it did not open.
    frmServizioAssistenza* apriRichiesta(bool archivi) {
        frmServizioAssistenza* f = apri();
        if (!f) return nullptr;
        // Label 14 opens the request card. The card must be open before compila() fills it,
        // because compila() looks at which fields are enabled.
        QTest::mouseClick(f->etcLabel[14], Qt::LeftButton, {}, QPoint(3, 3));
        compila(f, archivi);
        return f;
    }
    // The messages from here on, every question answered Yes.
    void rispondeSi() {
        // Clearing the list means later checks see only the messages raised from this point on,
        // not those from opening the window.
        amb->messaggi.clear();
        amb->risposta = [](const QString&, int stile, const QString&) {
            // The low four bits of a message box style hold the button set, the higher ones the
            // icon and the default button. A question with style 36, which is 32 plus 4, gives 4
            // after the mask and is answered Yes; a plain message gives 0 and is answered OK.
            return (stile & 0xF) == vb::vbYesNo ? int(vb::vbYes) : int(vb::vbOK);
        };
    }
    // The request card filled; the archives go when archivi.
    void compila(frmServizioAssistenza* f, bool archivi,
                 const QString& descrizione = QStringLiteral("Riga1\nRiga2")) {
        f->txtMittente->setText(QStringLiteral("Studio Rossi"));
        f->txtUtente->setText(QStringLiteral("Anna"));
        // The subject is left alone where the card has the field disabled, so the value set by the
        // window itself is the one that gets sent.
        if (f->txtOggetto->isEnabled()) f->txtOggetto->setText(QStringLiteral("Prova"));
        f->txtProblema->setPlainText(descrizione);
        f->chkInviaArchivi->setChecked(archivi);
    }
    // Reads the server's folder from disk and not over FTP, so the result does not depend on the
    // code under test and still works after the server has been killed.
    QStringList remoti(const char* cartella) const {
        return QDir(radice + kBase + "ASSISTENZA/" + cartella).entryList(QDir::Files, QDir::Name);
    }
    QList<Riga> log() const {
        QList<Riga> righe;
        // A separate connection is opened at each call, so the rows are those actually stored in
        // the archive. An archive that does not open gives an empty list.
        auto c = Apri(qdGestioneTabelle::PercorsoArchivio(TabellaPercorsi::Voce(TabellaPercorsi::kSupporto),
                                                          QStringLiteral("Supporto")));
        if (!c) return righe;
        db::Recordset rs;
        // Ordering by ID gives the rows in the order they were added, and the tests rely on it:
        // requests logged first have the lowest indexes, and replies follow them.
        rs.Open(QStringLiteral("SELECT * FROM ServizioAssistenza ORDER BY ID"), c);
        for (; !rs.Eof(); rs.MoveNext())
            righe.append({rs.Value("Tipo").CStr(), rs.Value("Stato").CStr(), rs.Value("Protocollo").CStr(),
                          rs.Value("Oggetto").Nz().CStr(), rs.Value("Descrizione").Nz().CStr(),
                          rs.Value("Allegati").CBool(), rs.Value("DataOra").CDate(),
                          rs.Value("DataUltimoMsg").CDate()});
        return righe;
    }
    void registra(const QString& protocollo, const QString& oggetto) {
        auto c = Apri(qdGestioneTabelle::PercorsoArchivio(TabellaPercorsi::Voce(TabellaPercorsi::kSupporto),
                                                          QStringLiteral("Supporto")));
        ASSERT_TRUE(c);
        // Puts an open request without attachments straight into the log, as if it had been sent
        // earlier. Sending date and last message date are the same, as they are after a real send.
        const QDateTime d(QDate(2024, 3, 1), QTime(10, 0));
        c->Execute(
            QStringLiteral("INSERT INTO ServizioAssistenza (Programma, Utente, DataOra, Protocollo, Oggetto, "
                           "Descrizione, Allegati, Tipo, Stato, DataUltimoMsg) VALUES "
                           "('Corvane', 'Anna', ?, ?, ?, 'Richiesta', 0, 'I', 'A', ?)"),
            {vb::Variante(d), vb::Variante(protocollo), vb::Variante(oggetto), vb::Variante(d)});
    }
    // A zip with the entries as given (names unchecked), written by Python's zipfile.
    void zip(const QString& percorso, const QList<QPair<QString, QByteArray>>& voci) {
        QString script = QStringLiteral("import zipfile,sys\nz=zipfile.ZipFile(sys.argv[1],'w')\n");
        // Names and contents travel as hexadecimal, so quotes, line ends and accents need no
        // escaping in the script: "a.pdf" becomes 612e706466. writestr keeps a name such as
        // "../fuori.txt" as it is, which an ordinary archiver might alter.
        for (const auto& [nome, dati] : voci)
            script += QStringLiteral("z.writestr(bytes.fromhex('%1').decode(), bytes.fromhex('%2'))\n")
                          .arg(QString::fromLatin1(nome.toUtf8().toHex()), QString::fromLatin1(dati.toHex()));
        script += QStringLiteral("z.close()\n");
        EXPECT_EQ(Esegui(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, percorso}).codice,
                  0);
    }
    // Runs passo once the condition holds, while the test's click is busy in the send.
    void quando(std::function<bool()> condizione, std::function<void()> passo) {
        // The condition has to be registered before the click that starts the send, because that
        // click does not return until the send is over.
        Quando(std::move(condizione), std::move(passo));
    }

    std::unique_ptr<Ambiente> amb;
    std::unique_ptr<Programma> programma;
    frmMain* principale = nullptr;
    std::unique_ptr<ServerFtp> server;
    QString radice, anno;
};

TEST_F(AssistenzaFtp, RichiestaConGliArchiviDellaDemo) {
    avvia();
    frmServizioAssistenza* f = apri();
    ASSERT_TRUE(f);
    // The window destroys itself after a successful send, so its end is watched through a
    // QPointer. The raw pointer f must not be used after that.
    QPointer<frmServizioAssistenza> finestra(f);
    QTest::mouseClick(f->etcLabel[14], Qt::LeftButton, {}, QPoint(3, 3));
    compila(f, true);
    EXPECT_EQ(f->txtCodice->text(), "DEMO");
    QTest::mouseClick(f->qdExplorerBar1->ButtonOK(), Qt::LeftButton);
    EXPECT_FALSE(amb->messaggiCon("inviata con successo!").isEmpty())
        << amb->messaggi.join('\n').toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !finestra; }, 5000)) << "a request sent unloads the window";

    const QList<Riga> righe = log();
    ASSERT_EQ(righe.size(), 1);
    const Riga& r = righe[0];
    EXPECT_EQ(r.tipo + r.stato, "IA");
    // A real request has eight digits, a dash and one to seven digits, with nothing after them. A
    // transmission test ends in "PROVA" instead and would not match.
    EXPECT_TRUE(QRegularExpression("^\\d{8}-\\d{1,7}$").match(r.protocollo).hasMatch())
        << r.protocollo.toStdString();
    EXPECT_EQ(r.oggetto, "Prova");
    EXPECT_EQ(r.descrizione, "Riga1\nRiga2");
    EXPECT_TRUE(r.allegati);
    EXPECT_EQ(r.ultimo, r.data);
    // Comparing the whole list also rules out a second copy or a leftover upload name, which a
    // search for the package alone would miss.
    EXPECT_EQ(remoti("INVIO"), QStringList{ProtocolloAssistenza::NomePacchetto(r.protocollo)})
        << "complete, and no temporary name left";
    const QString pacchetto =
        radice + kBase + "ASSISTENZA/INVIO/" + ProtocolloAssistenza::NomePacchetto(r.protocollo);
    EXPECT_EQ(Esegui("unzip", {"-tq", pacchetto}).codice, 0);
    // The order counts as well: the request text comes first, then the archives as one nested
    // package.
    EXPECT_EQ(VociZipinfo(pacchetto), (QStringList{"RICHIESTA.TMP", "Corvane.QDB"}));
    // Line breaks typed in the window as a single line feed must arrive as carriage return and
    // line feed, the same ending used around the section titles.
    EXPECT_EQ(Esegui("unzip", {"-p", pacchetto, "RICHIESTA.TMP"}).testo.toLatin1(),
              QByteArray("OGGETTO:\r\nProva\r\nDESCRIZIONE:\r\nRiga1\r\nRiga2"));
    // Corvane.QDB is itself a zip, so it is extracted to its own folder and tested again. The
    // outer test only proves that its bytes arrived intact.
    const QString interno = amb->file("interno/");
    ASSERT_EQ(Esegui("unzip", {"-q", pacchetto, "Corvane.QDB", "-d", interno}).codice, 0);
    EXPECT_EQ(Esegui("unzip", {"-tq", interno + "Corvane.QDB"}).codice, 0);
    EXPECT_TRUE(VociZipinfo(interno + "Corvane.QDB").contains("{DITTA}{DEMO}Esercizio" + anno + ".mdb"));
    EXPECT_FALSE(QFileInfo::exists(amb->ditte + "DEMO/RICHIESTA.TMP")) << "the request text goes once sent";
    // Packing the archives must leave the demo company open as before, so both the current company
    // code and a menu command that depends on it are checked.
    EXPECT_EQ(mDittaInLinea::CodiceDittaInLinea, "DEMO");
    EXPECT_TRUE(principale->Voce("GestioneBilancio")->isEnabled()) << "the company is back in line";
}

TEST_F(AssistenzaFtp, UnaProvaTornaComeRisposta) {
    avvia();
    frmServizioAssistenza* f = apri();
    ASSERT_TRUE(f);
    QTest::mouseClick(f->etcLabel[17], Qt::LeftButton, {}, QPoint(3, 3));  // "Test di trasmissione"
    // The text is deliberately unlike the standard reply text, so the later checks can tell the
    // logged request from the reply that comes back.
    compila(f, false, QStringLiteral("Quello che ho scritto io nella richiesta di prova, abbastanza lungo."));
    QTest::mouseClick(f->qdExplorerBar1->ButtonOK(), Qt::LeftButton);
    QList<Riga> righe = log();
    ASSERT_EQ(righe.size(), 1);
    const QString protocollo = righe[0].protocollo;
    EXPECT_TRUE(protocollo.endsWith("PROVA"));
    EXPECT_FALSE(righe[0].allegati);
    EXPECT_EQ(righe[0].descrizione, "Quello che ho scritto io nella richiesta di prova, abbastanza lungo.");
    // A test package goes into the folder of incoming replies and not among the requests, and this
    // is how it returns as its own answer.
    EXPECT_EQ(remoti("INVIO"), QStringList());
    EXPECT_EQ(remoti("RICEZIONE"), QStringList{ProtocolloAssistenza::NomePacchetto(protocollo)});
    // The first window unloads after sending, so a new one is opened. It must find from the log
    // that a reply is awaited.
    f = apri();
    ASSERT_TRUE(f);
    EXPECT_TRUE(f->lRisposteAttese);
    // The answers are set before the click because the offer to receive the messages appears while
    // the click is being handled.
    rispondeSi();
    QTest::mouseClick(f->etcLabel[15], Qt::LeftButton, {}, QPoint(3, 3));  // "Messaggi in arrivo"
    EXPECT_FALSE(
        amb->messaggiCon("1 nuovo messaggio dal Servizio Assistenza.\r\nSi desidera riceverlo adesso?")
            .isEmpty())
        << amb->messaggi.join('\n').toStdString();
    righe = log();
    ASSERT_EQ(righe.size(), 2);
    EXPECT_EQ(righe[1].tipo + righe[1].stato, "RC");
    EXPECT_EQ(righe[1].protocollo, protocollo);
    EXPECT_EQ(righe[1].descrizione, RichiestaAssistenza::kTestoProva);
    EXPECT_EQ(righe[0].stato, "C") << "the practice is closed on every row";
    // The reply's date is its text's, its time the server's file time.
    const QDateTime ultimo = qMax(righe[0].data, righe[1].data);
    EXPECT_EQ(righe[0].ultimo, ultimo);
    EXPECT_EQ(righe[1].ultimo, ultimo);
    // A difference of 90 seconds passes and 120 does not, so a reply time shifted by a whole hour
    // would be caught.
    EXPECT_LT(qAbs(righe[1].data.secsTo(righe[0].data)), 120);
    EXPECT_EQ(remoti("RICEZIONE"), QStringList()) << "a test reply is deleted on the server";
    EXPECT_EQ(f->Cronologia()->rowCount(), 3);
    EXPECT_FALSE(f->lRisposteAttese);
}

TEST_F(AssistenzaFtp, RisposteOgnunaNellaSuaCartellaLeOstiliRestano) {
    avvia();
    const QStringList protocolli = {"20240301-101", "20240301-102", "20240301-103", "20240301-104",
                                    "20240301-105"};
    // Only these five protocols have a request in the log. Of the seven packages placed on the
    // server below, five therefore count as new messages.
    for (const QString& p : protocolli) registra(p, "Pratica " + p);
    const QString ricezione = radice + kBase + "ASSISTENZA/RICEZIONE/";
    const QByteArray testo = "OGGETTO:\r\nRisposta\r\nDESCRIZIONE:\r\nEcco la soluzione.";
    zip(ricezione + "Corvane-20240301-101.QDB", {{"RICHIESTA.TMP", testo}, {"a.pdf", "uno"}});
    // The attachment lies in a subfolder of the zip but is expected directly in the reply's
    // folder, as b.pdf without "sotto".
    zip(ricezione + "Corvane-20240301-102.QDB", {{"RICHIESTA.TMP", testo}, {"sotto/b.pdf", "due"}});
    zip(ricezione + "Corvane-20240301-103.QDB", {{"RICHIESTA.TMP", testo}, {"../fuori.txt", "fuori"}});
    zip(ricezione + "Corvane-20240301-104.QDB", {{"c.pdf", "senza testo"}});
    // Opening the file for writing creates it with no content, and the temporary object closes it
    // at once. The result has a valid reply name but is no zip.
    QFile(ricezione + "Corvane-20240301-105.QDB").open(QIODevice::WriteOnly);  // a broken transfer
    zip(ricezione + "Corvane-20240301-999.QDB", {{"RICHIESTA.TMP", testo}});   // no such request
    zip(ricezione + "Corvane-20240301-101x.QDB", {{"RICHIESTA.TMP", testo}});  // not a reply's name
    // The listing is taken before anything is received, so it can serve as the starting point for
    // the expected one at the end.
    const QStringList prima = remoti("RICEZIONE");
    const QString temporanea = os::CartellaTemporanea();

    frmServizioAssistenza* f = apri();
    ASSERT_TRUE(f);
    rispondeSi();
    f->CercaRisposte();
    EXPECT_FALSE(
        amb->messaggiCon("5 nuovi messaggi dal Servizio Assistenza.\r\nSi desidera riceverli adesso?")
            .isEmpty())
        << amb->messaggi.join('\n').toStdString();
    const QStringList scartate = amb->messaggiCon("restano sul server");
    // The three rejected packages must be reported together in a single message, not in one box
    // each.
    ASSERT_EQ(scartate.size(), 1) << amb->messaggi.join('\n').toStdString();
    for (const char* nome :
         {"Corvane-20240301-103.QDB", "Corvane-20240301-104.QDB", "Corvane-20240301-105.QDB"})
        EXPECT_TRUE(scartate[0].contains(nome)) << nome;
    EXPECT_TRUE(scartate[0].contains("\"../fuori.txt\""));

    const QList<Riga> righe = log();
    // Five registered requests plus two accepted replies make seven rows, so the replies are at
    // indexes 5 and 6.
    ASSERT_EQ(righe.size(), 7);
    for (int i : {5, 6}) {
        EXPECT_EQ(righe[i].tipo + righe[i].stato, "RC");
        EXPECT_EQ(righe[i].descrizione, "Ecco la soluzione.");
        EXPECT_TRUE(righe[i].allegati);
    }
    EXPECT_EQ(righe[5].protocollo, "20240301-101");
    EXPECT_EQ(righe[6].protocollo, "20240301-102");
    EXPECT_EQ(righe[0].stato, "C");
    EXPECT_EQ(righe[2].stato, "A") << "a reply left on the server leaves its practice open";
    // Both attachment sets stay, each in its reply's folder.
    EXPECT_TRUE(QFileInfo::exists(temporanea + "Corvane/20240301-101/a.pdf"));
    EXPECT_TRUE(QFileInfo::exists(temporanea + "Corvane/20240301-102/b.pdf"));
    EXPECT_FALSE(QFileInfo::exists(temporanea + "Corvane/20240301-101/RICHIESTA.TMP"));
    // The three paths are where the entry could land: the parent of its reply's folder, the
    // temporary folder one level higher, or the reply's folder itself with the name stripped. None
    // may exist, since the package is refused as a whole.
    for (const QString& fuori : {temporanea + "Corvane/fuori.txt", temporanea + "fuori.txt",
                                 temporanea + "Corvane/20240301-103/fuori.txt"})
        EXPECT_FALSE(QFileInfo::exists(fuori)) << fuori.toStdString();
    QStringList dopo = prima;
    // Received replies stay on the server with "__" in front of their names. The pattern is
    // anchored at both ends, so "Corvane-20240301-101x.QDB" does not match and is expected
    // unchanged.
    dopo.replaceInStrings(QRegularExpression("^(Corvane-20240301-10[12]\\.QDB)$"), "__\\1");
    // Sorting again is needed because the underscore comes after the capital C, so the renamed
    // files move to the end of the listing.
    dopo.sort();
    EXPECT_EQ(remoti("RICEZIONE"), dopo) << "received replies marked, the others as they were";
}

TEST_F(AssistenzaFtp, InvioInterrottoGuastoOFermoNonRegistraNulla) {
    // One row per way of failing. server changes the server's options before it starts, and
    // durante is called just before the click, either to set a condition for quando() or to alter
    // limits and settings.
    struct Caso {
        const char* nome;
        std::function<void(ServerFtp::Opzioni&)> server;
        bool archivi;
        QString password;
        std::function<void(AssistenzaFtp&, frmServizioAssistenza*)> durante;  // while the send runs
        const char* messaggio;
        bool senzaTemporaneo;  // no "_Corvane-" left on the server
    };
    // Waits until the progress bar is visible and past 2000, so the interruption strikes a
    // transfer that is under way and not the connection or the packing.
    const auto dopoIlPrimoByte = [](AssistenzaFtp& t, frmServizioAssistenza* f, std::function<void()> passo) {
        t.quando([f] { return f->barProgress->isVisible() && f->barProgress->value() > 2000; }, passo);
    };
    // Slow cases limit the server to 32 * 1024 = 32768 so there is time to interrupt the upload.
    // Only the killed server has senzaTemporaneo false: with no server left to answer, the partial
    // file cannot be deleted from it.
    const Caso casi[] = {
        {"interruzione", [](ServerFtp::Opzioni& o) { o.lento = 32 * 1024; }, true, kPassword,
         [&](AssistenzaFtp& t, frmServizioAssistenza* f) {
             dopoIlPrimoByte(t, f, [f] { QTest::keyClick(f, Qt::Key_Escape); });
         },
         "La richiesta al Servizio Assistenza è stata interrotta dall'utente!", true},
        {"server ucciso", [](ServerFtp::Opzioni& o) { o.lento = 32 * 1024; }, true, kPassword,
         [&](AssistenzaFtp& t, frmServizioAssistenza* f) {
             dopoIlPrimoByte(t, f, [&t] { t.server->Uccidi(); });
         },
         "L'invio al Servizio Assistenza non è riuscito", false},
        {"trasferimento fermo", [](ServerFtp::Opzioni& o) { o.fermaDopo = 30000; }, true, kPassword,
         [](AssistenzaFtp&, frmServizioAssistenza*) { SessioneAssistenza::ImpostaTempiLimite(10000, 1000); },
         "L'invio al Servizio Assistenza non è riuscito", true},
        {"server muto", [](ServerFtp::Opzioni& o) { o.muto = true; }, false, kPassword,
         [](AssistenzaFtp&, frmServizioAssistenza*) { SessioneAssistenza::ImpostaTempiLimite(1500, 1500); },
         "Impossibile collegarsi al Servizio Assistenza: accertarsi di essere connessi ad internet, quindi "
         "ritentare!",
         true},
        {"server senza TLS, conto che lo richiede",
         {},
         false,
         kPassword,
         [](AssistenzaFtp&, frmServizioAssistenza*) {
             // avvia() has just allowed plain FTP with a 1, so this case withdraws it after the
             // settings are written. The next avvia() sets it back.
             os::Registro().ScriviValore(
                 os::Registro::PercorsoChiave(os::HKEY_CURRENT_USER, os::ChiaveProgramma()),
                 ftp::kFtpInChiaro, os::ValoreRegistro::Numero(0));
         },
         "Causa: il server non accetta il collegamento cifrato (TLS): utente e password non sono stati "
         "inviati (server 127.0.0.1:",
         true},
        {"password errata",
         {},
         false,
         QStringLiteral("Sbagliata-27"),
         {},
         "Impossibile collegarsi al Servizio Assistenza: accertarsi di essere connessi ad internet, quindi "
         "ritentare!",
         true},
        // No password in the settings: the service is not configured, which is not a connection fault.
        {"account senza password",
         {},
         false,
         QString(),
         {},
         "Il Servizio Assistenza non è configurato: manca l'impostazione FtpPassword del programma",
         true},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        // Some cases shorten the limits from inside durante, so each round starts again from the
        // long ones. Otherwise a case would inherit the short limits of the one before.
        SessioneAssistenza::ImpostaTempiLimite(10000, 10000);
        avvia(c.server, c.password);
        frmServizioAssistenza* f = apriRichiesta(c.archivi);
        ASSERT_TRUE(f);
        rispondeSi();
        // This must come before the click: mouseClick returns only when the send has ended, and by
        // then there would be nothing left to interrupt.
        if (c.durante) c.durante(*this, f);
        QElapsedTimer orologio;
        orologio.start();
        QTest::mouseClick(f->qdExplorerBar1->ButtonOK(), Qt::LeftButton);
        EXPECT_LT(orologio.elapsed(), 20000) << "no hang";
        EXPECT_FALSE(amb->messaggiCon(QString::fromUtf8(c.messaggio)).isEmpty())
            << amb->messaggi.join('\n').toStdString();
        EXPECT_TRUE(log().isEmpty()) << "nothing logged for what was not sent";
        // Only a finished package has a name with ".QDB", so this holds even in the case that
        // leaves a partial upload behind.
        EXPECT_TRUE(remoti("INVIO").filter(".QDB").isEmpty());
        if (c.senzaTemporaneo) {
            EXPECT_TRUE(remoti("INVIO").filter("_Corvane-").isEmpty())
                << remoti("INVIO").join(' ').toStdString();
        }
        EXPECT_TRUE(QFileInfo::exists(amb->ditte + "DEMO/RICHIESTA.TMP")) << "the request text stays";
        // After a failure the window must be ready for another attempt: same card, OK button
        // shown, fields enabled and the company open again.
        EXPECT_TRUE(f->isVisible());
        EXPECT_EQ(f->qdExplorerBar1->SchedaInput(), 1);
        EXPECT_TRUE(f->qdExplorerBar1->ButtonOK()->isVisible());
        EXPECT_TRUE(f->txtMittente->isEnabled());
        // The protocol is emptied so that the next attempt takes a new one and does not reuse the
        // one of the failed send.
        EXPECT_EQ(f->cProtocollo, "");
        EXPECT_EQ(mDittaInLinea::CodiceDittaInLinea, "DEMO");
        EXPECT_TRUE(principale->Voce("GestioneBilancio")->isEnabled());
        // A retry on a server that works gets a new protocol and goes.
        if (QString(c.nome) == QLatin1String("server muto")) {
            SessioneAssistenza::ImpostaTempiLimite(10000, 10000);
            avvia();
            QPointer<frmServizioAssistenza> finestra(f);
            QTest::mouseClick(f->qdExplorerBar1->ButtonOK(), Qt::LeftButton);
            const QList<Riga> righe = log();
            ASSERT_EQ(righe.size(), 1);
            EXPECT_FALSE(righe[0].protocollo.isEmpty());
            EXPECT_EQ(remoti("INVIO"), QStringList{ProtocolloAssistenza::NomePacchetto(righe[0].protocollo)});
            EXPECT_TRUE(QTest::qWaitFor([&] { return !finestra; }, 5000));
            // The successful retry leaves a log row and a package. Both are removed, since the
            // following cases expect an empty log and an empty folder.
            auto s = Apri(qdGestioneTabelle::PercorsoArchivio(
                TabellaPercorsi::Voce(TabellaPercorsi::kSupporto), QStringLiteral("Supporto")));
            s->Execute("DELETE FROM ServizioAssistenza");
            for (const QString& n : remoti("INVIO")) QFile::remove(radice + kBase + "ASSISTENZA/INVIO/" + n);
        } else {
            delete f;
        }
        // Clears partial uploads, such as the one left by the killed server, which would make the
        // checks of a later case fail.
        for (const QString& n : remoti("INVIO")) QFile::remove(radice + kBase + "ASSISTENZA/INVIO/" + n);
        QFile::remove(amb->ditte + "DEMO/RICHIESTA.TMP");
    }
}

TEST_F(AssistenzaFtp, FinestraChiusaDuranteLAttesa) {
    avvia([](ServerFtp::Opzioni& o) { o.muto = true; });
    // The limits are far longer than the 5000 allowed below, so the wait can end in time only
    // because the window was closed and not because a limit ran out.
    SessioneAssistenza::ImpostaTempiLimite(30000, 60000);
    frmServizioAssistenza* f = apri();
    ASSERT_TRUE(f);
    QPointer<frmServizioAssistenza> finestra(f);
    QTest::mouseClick(f->etcLabel[14], Qt::LeftButton, {}, QPoint(3, 3));
    compila(f, false);
    // The close is triggered only when the window is busy and already has a session, that is,
    // while it waits for the mute server.
    quando([f] { return f->Occupata() && f->Sessione(); }, [f] { f->close(); });
    QElapsedTimer orologio;
    orologio.start();
    QTest::mouseClick(f->qdExplorerBar1->ButtonOK(), Qt::LeftButton);
    EXPECT_LT(orologio.elapsed(), 5000) << "the wait ended with the window";
    // The window cannot be destroyed inside its own click handler. It goes once the send has
    // returned and the event loop runs again.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !finestra; }, 5000))
        << "the window closes once the send has unwound";
    EXPECT_TRUE(log().isEmpty());
}

TEST_F(AssistenzaFtp, DiscoPienoMentreSiPreparaIlPacchetto) {
    avvia();
    frmServizioAssistenza* f = apriRichiesta(false);
    ASSERT_TRUE(f);
    // Every file this process writes is limited to 200 bytes: the request text fits, the
    // package does not.
    qputenv("CORVANE_PROVE_SENZA_MOUNT", "1");
    // The variable above is set before this object is built. With the fields from compila() the
    // request text is 43 bytes, well within the 200 allowed.
    DiscoPieno pieno(amb->file("pieno/"), 200);
    pieno.Attiva();
    QTest::mouseClick(f->qdExplorerBar1->ButtonOK(), Qt::LeftButton);
    // The limit is lifted right after the click, because it applies to the whole process and would
    // also affect whatever the checks below need to write.
    pieno.Disattiva();
    qunsetenv("CORVANE_PROVE_SENZA_MOUNT");
    EXPECT_FALSE(amb->messaggiCon("Impossibile preparare la richiesta al Servizio Assistenza").isEmpty())
        << amb->messaggi.join('\n').toStdString();
    EXPECT_TRUE(log().isEmpty());
    EXPECT_TRUE(remoti("INVIO").isEmpty()) << "nothing was sent";
    // A package that could not be completed must not stay in the temporary folder.
    EXPECT_FALSE(QFileInfo::exists(os::CartellaTemporanea() + "Corvane.QDB"));
    EXPECT_TRUE(f->qdExplorerBar1->ButtonOK()->isVisible());
}

}  // namespace

// A server that refuses or fails in each of its ways, met by a request sent from the window:
// the message names the server (and the user of a refused login, the remote folder or file)
// and the true cause, with the server's own refusal; nothing is logged as sent.
TEST_F(AssistenzaFtp, GuastiDelServerDiconoServerECausa) {
    // Each case lists fragments of the expected message. Variable parts, such as the rest of a
    // remote file name, fall between two fragments and are not compared.
    struct Caso {
        const char* nome;
        std::function<void(ServerFtp::Opzioni&)> server;
        QString password;
        std::function<void(AssistenzaFtp&, frmServizioAssistenza*)> prima;  // just before the send
        QStringList detto;     // what the message says, %1 the server
        bool archivi = false;  // the company's archives go too
    };
    const Caso casi[] = {
        {"collegamento rifiutato",
         {},
         kPassword,
         [](AssistenzaFtp& t, frmServizioAssistenza*) { t.server->Uccidi(); },
         {"Impossibile collegarsi al Servizio Assistenza",
          "Causa: impossibile collegarsi al server (server %1; il server ha rifiutato il collegamento)."}},
        {"accesso rifiutato (530)",
         {},
         QStringLiteral("Sbagliata-27"),
         {},
         {"Causa: accesso rifiutato dal server (utente o password) (server %1, utente corvane; risposta del "
          "server: \"530 "}},
        {"cartella remota che manca (550)",
         {},
         kPassword,
         [](AssistenzaFtp& t, frmServizioAssistenza*) {
             // The folder is removed after the server has started and the window is open, so the
             // login succeeds and the failure comes from the remote folder itself. The loop
             // creates it again for the next case.
             QDir(t.radice + kBase + "ASSISTENZA/INVIO").removeRecursively();
         },
         {"Causa: cartella o file remoto non accessibile (server %1; cartella remota "
          "'clienti/ASSISTENZA/INVIO'; risposta del server: \"550 ",
          ", file o cartella non disponibile sul server)."}},
        {"spazio esaurito sul server (552)",
         [](ServerFtp::Opzioni& o) { o.pieno = true; },
         kPassword,
         {},
         {"L'invio al Servizio Assistenza non è riuscito (il server ha rifiutato il file (server %1; file "
          "remoto '_Corvane-",
          "; risposta del server: \"552 Quota dell'utente esaurita.\", spazio esaurito sul server)): la "
          "richiesta non è stata inviata, ritentare."}},
        {"trasferimento fermo",
         [](ServerFtp::Opzioni& o) { o.fermaDopo = 30000; },
         kPassword,
         [](AssistenzaFtp&, frmServizioAssistenza*) { SessioneAssistenza::ImpostaTempiLimite(10000, 1000); },
         {"L'invio al Servizio Assistenza non è riuscito (il server non ha risposto in tempo (server %1; "
          "file "
          "remoto '_Corvane-"},
         true},
        {"server fermato durante l'invio",
         [](ServerFtp::Opzioni& o) { o.lento = 32 * 1024; },
         kPassword,
         [](AssistenzaFtp& t, frmServizioAssistenza* f) {
             // As in the interrupted sends above, the server is killed only once the bar shows
             // that data is moving. The archives are included to make the upload long enough for
             // that.
             t.quando([f] { return f->barProgress->isVisible() && f->barProgress->value() > 2000; },
                      [&t] { t.server->Uccidi(); });
         },
         {"L'invio al Servizio Assistenza non è riuscito (", "(server %1; file remoto '_Corvane-"},
         true},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        SessioneAssistenza::ImpostaTempiLimite(10000, 10000);
        QDir().mkpath(radice + kBase + "ASSISTENZA/INVIO");
        avvia(c.server, c.password);
        // The address is taken before the case's own step, which may kill the server, and is then
        // looked for in the message.
        const QString host = server->Host();
        frmServizioAssistenza* f = apriRichiesta(c.archivi);
        ASSERT_TRUE(f);
        rispondeSi();
        if (c.prima) c.prima(*this, f);
        QTest::mouseClick(f->qdExplorerBar1->ButtonOK(), Qt::LeftButton);
        // The questions before the send, then the one message of its failure.
        QStringList avvisi = amb->messaggi;
        // Questions containing "Selezionare OK" belong to the normal course of a send, so they are
        // taken out. Exactly one message must remain, which also excludes a second report of the
        // same failure.
        avvisi.removeIf([](const QString& m) { return m.contains("Selezionare OK"); });
        ASSERT_EQ(avvisi.size(), 1) << amb->messaggi.join('\n').toStdString();
        for (const QString& parole : c.detto)
            EXPECT_TRUE(avvisi[0].contains(QString(parole).replace("%1", host))) << avvisi[0].toStdString();
        EXPECT_FALSE(avvisi[0].contains("con successo"));
        EXPECT_TRUE(log().isEmpty()) << "nothing logged for what was not sent";
        EXPECT_TRUE(remoti("INVIO").filter(".QDB").isEmpty());
        EXPECT_TRUE(QFileInfo::exists(amb->ditte + "DEMO/RICHIESTA.TMP")) << "the request text stays";
        // The window is still open after a failure, so it is deleted here. Otherwise the next call
        // to apri() could pick up this one in place of the new one.
        delete f;
        QFile::remove(amb->ditte + "DEMO/RICHIESTA.TMP");
        // The server stops before the next round, so no case can reach the server of the one
        // before it.
        server.reset();
    }
}
