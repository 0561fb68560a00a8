// The start of the program over test doubles of its windows: first start with the set-up of
// a data folder, the regular and irregular end, bad settings and the command line.
#include "archive/TabellaPercorsi.h"
#include "archive/mDittaInLinea.h"
#include "archive/qdGestioneTabelle.h"
#include "platform/db/Database.h"
#include "platform/os/Cartelle.h"
#include "platform/os/File.h"
#include "platform/os/Impostazioni.h"
#include "platform/os/Registro.h"
#include "platform/vb/MsgBox.h"
#include "shell/MainModulo.h"
#include "shell/PercorsiArchivi.h"
#include "support/ArchivioRovinato.h"
#include "support/CartellaProva.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <QDate>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <tuple>

namespace {

// valore and scrivi both work on this key, so what a test reads back is what the start stored, and
// what it writes is what the next start finds. Each doubled backslash in the literal is one
// separator in the key.
const QString kChiave = QStringLiteral("HKEY_CURRENT_USER\\Software\\Veltrano\\Corvane");

// Stands in for the windows of the program. The overrides note their call in passi or precedenti,
// or answer from a field the test sets, so a test can check which steps the start took and in what
// order without showing anything.
struct AmbienteFinto : MainModulo::AmbienteAvvio {
    bool altraIstanza = false;
    bool lirana = false;
    // avvia empties this before each start, but the exit does not, so after EsciProgramma it holds
    // the steps of the start and of the exit together.
    QStringList passi;
    // The folder handed to the dialog at each call. avvia does not empty it, so its size counts
    // the dialogs over several starts until a test clears it.
    QStringList precedenti;
    // When left empty, MostraDialogoArchivi answers with a default-built result, which the tests
    // use as a dialog closed without confirming a folder.
    std::function<MainModulo::EsitoDialogoArchivi(const QString&)> dialogo;

    bool IstanzaUnica() override {
        passi << "istanza";
        return !altraIstanza;
    }
    void CaricaFinestraPrincipale() override { passi << "finestra"; }
    MainModulo::EsitoDialogoArchivi MostraDialogoArchivi(const QString& precedente) override {
        precedenti << precedente;
        return dialogo ? dialogo(precedente) : MainModulo::EsitoDialogoArchivi{};
    }
    void MostraInformazioni() override { passi << "informazioni"; }
    bool AvvioDaLirana(const MainModulo::RigaComando&) override { return lirana; }
    void AbilitaFinestraPrincipale() override { passi << "abilita"; }
    void EseguiComando(const QString& chiave) override { passi << "comando:" + chiave; }
    void ScaricaFinestre() override { passi << "scarica"; }
};

// A value that cannot be read comes back as the marker "<assente>", so a test can tell a setting
// that was not written from one stored as an empty text.
QString valore(const QString& nome) {
    os::Registro r;
    os::ValoreRegistro v;
    return r.LeggiValore(kChiave, nome, &v) ? v.testo : QStringLiteral("<assente>");
}

void scrivi(const QString& nome, const QString& testo) {
    os::Registro r;
    r.ScriviValore(kChiave, nome, os::ValoreRegistro::Stringa(testo));
}

// What the end of a process leaves behind without the exit procedure.
void processoInterrotto() {
    // The starts of a test all run in one process, so the static state a real process would lose
    // at its end has to be emptied by hand. The settings are not written here: the next start
    // finds them as the interrupted run left them.
    for (const QString& n : qdGestioneTabelle::ConnessioniAperte().Nomi())
        qdGestioneTabelle::ChiudiDatabase(n, false);
    qdGestioneTabelle::RecordsetAperti().Svuota();
    TabellaPercorsi::Svuota();
    mDittaInLinea::CodiceDittaInLinea.clear();
    MainModulo::AzzeraStato();
}

// Reads the company codes through a connection of its own, with the password in force. The fixed
// order lets the result be compared with a plain list, and a failed opening gives a one-item list
// with the reason, so the comparison fails with a readable text instead of looking like an empty
// catalogue.
QStringList aziendeCatalogo(const QString& datiStudio) {
    QStringList codici;
    db::ConnessionePtr c = db::Connessione::Apri(datiStudio, os::PasswordArchivi());
    if (!c) return {QStringLiteral("<archivio non apribile>")};
    db::Recordset rs;
    rs.Open(QStringLiteral("SELECT Codice FROM ElencoAziende ORDER BY Codice"), c);
    for (; !rs.Eof(); rs.MoveNext()) codici << rs.Value(QStringLiteral("Codice")).testo().trimmed();
    return codici;
}

// Gives each case its own folder, the shipped shared data, the window double and a message box
// hook that collects the texts. A case then calls avvia, checks the settings, files and steps, and
// simulates a new process with processoInterrotto before starting again.
class Avvio : public ::testing::Test {
  protected:
    void SetUp() override {
        os::ImpostaCartellaCondivisa(QStringLiteral(CORVANE_BUILD_SHARE "/"));
        // State left by an earlier case in the same test process would otherwise be taken for that
        // of a running program.
        processoInterrotto();
        MainModulo::RegistraAmbiente(&ambiente);
        // Each message box is answered with OK at once, so no case waits for a user. The hook
        // captures the fixture, so TearDown must put the former one back before the fixture is
        // destroyed.
        precedente_ = vb::ImpostaIntercettaMsgBox([this](const QString& testo, int, const QString&) {
            messaggi << testo;
            return int(vb::vbOK);
        });
        // The closing slash matters: the cases append file names straight to this path, as in dati
        // + "DatiStudio.mdb".
        dati = prova.file("home/ARCHIVI.QD/Corvane/");
        // dati is read when the dialog is asked for, not here, so a case can assign another folder
        // to it before a start and the dialog will confirm that one.
        ambiente.dialogo = [this](const QString&) { return MainModulo::EsitoDialogoArchivi{dati, true}; };
    }
    void TearDown() override {
        // The state is closed while the double is still registered. The double is a member of the
        // fixture, so its registration has to be withdrawn before it goes.
        processoInterrotto();
        MainModulo::RegistraAmbiente(nullptr);
        vb::ImpostaIntercettaMsgBox(precedente_);
        os::ImpostaCartellaCondivisa(QString());
    }
    // Empties only the recorded steps. messaggi and precedenti go on growing over the starts of a
    // case, so a case that checks them for one start clears them itself.
    MainModulo::EsitoAvvio avvia(const QStringList& argomenti = {}) {
        ambiente.passi.clear();
        return MainModulo::Main(argomenti);
    }

    CartellaProva prova;
    AmbienteFinto ambiente;
    QStringList messaggi;
    QString dati;
    vb::IntercettaMsgBox precedente_;
};

TEST_F(Avvio, PrimoAvvioPreparaLaCartellaDatiConLaDittaDiProva) {
    ASSERT_EQ(avvia(), MainModulo::EsitoAvvio::Avviato) << messaggi.join('\n').toStdString();
    // The demonstration company is set up for the year before the current one: a run in 2025
    // expects Esercizio2024.mdb and 2024 as the year in line.
    const QString anno = QString::number(QDate::currentDate().year() - 1);
    // One dialog, with an empty former folder, since no ArchiviPath is stored before the first
    // start.
    EXPECT_EQ(ambiente.precedenti, QStringList{QString()});
    for (const QString& f :
         {QStringLiteral("DatiStudio.mdb"), QStringLiteral("DIT/DEMO/DatiGenerali.mdb"),
          QStringLiteral("DIT/DEMO/Esercizio") + anno + ".mdb", QStringLiteral("DOC/Catalogo.mdb")})
        EXPECT_TRUE(QFileInfo(dati + f).isFile()) << f.toStdString();
    for (const QString& d :
         {QStringLiteral("Update"), QStringLiteral("DIT"), QStringLiteral("DOC"), QStringLiteral("DOC/NI")})
        EXPECT_TRUE(QFileInfo(dati + d).isDir()) << d.toStdString();
    // The support archive lies beside the Corvane folder, one level above dati, and not inside it.
    EXPECT_TRUE(QFileInfo(prova.file("home/ARCHIVI.QD/Supporto/Supporto.mdb")).isFile());
    EXPECT_EQ(aziendeCatalogo(dati + "DatiStudio.mdb"), QStringList{"DEMO"});
    EXPECT_EQ(valore("ArchiviPath"), dati);
    EXPECT_EQ(mDittaInLinea::CodiceDittaInLinea, "DEMO");
    EXPECT_EQ(mDittaInLinea::EsercizioInLinea, anno);
    // The flag stays "False" while the program runs and becomes "True" in the exit procedure, so a
    // killed process leaves "False" for the next start to find.
    EXPECT_EQ(valore("ChiusuraRegolare"), "False");
    EXPECT_TRUE(ambiente.passi.contains("informazioni"));
    EXPECT_EQ(ambiente.passi.last(), "abilita");
    EXPECT_TRUE(messaggi.isEmpty()) << messaggi.join('\n').toStdString();

    MainModulo::EsciProgramma();
    EXPECT_EQ(valore("ChiusuraRegolare"), "True");
    EXPECT_TRUE(ambiente.passi.contains("scarica"));
    EXPECT_FALSE(qdGestioneTabelle::EsisteConnessione("dbDatiStudio"));
    EXPECT_FALSE(qdGestioneTabelle::EsisteConnessione("dbEsercizio"));
    // The main window's closing enters the exit again: nothing is unloaded twice.
    MainModulo::EsciProgramma();
    // passi has not been emptied between the two exits, so the count covers both.
    EXPECT_EQ(ambiente.passi.count("scarica"), 1);
}

// The folder and everything below it, each with its mode ("d 700 DIT").
QStringList modi(const QString& radice) {
    QStringList r;
    // Hidden entries are listed too, so that a file with a dotted name cannot escape the check of
    // the modes.
    QDirIterator it(radice, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    // The iterator does not return the folder it starts from, so the loop begins with radice
    // itself and then takes the entries one by one. The empty string given when none is left ends
    // it.
    for (QString p = radice; !p.isEmpty(); p = it.hasNext() ? it.next() : QString()) {
        // Zeroed beforehand: if lstat fails, the entry comes out with mode 0, which matches none
        // of the expected modes, and the case fails instead of comparing chance values.
        struct stat st {};
        ::lstat(QFile::encodeName(p).constData(), &st);
        // The mask 07777 keeps the set-group-ID bit along with the nine permission bits: a folder
        // of mode 02770 gives "2770", where 0777 would give "770" and hide the loss of that bit.
        r << QStringLiteral("%1 %2 %3")
                 .arg(S_ISDIR(st.st_mode) ? "d" : "f")
                 .arg(st.st_mode & 07777, 0, 8)
                 .arg(QDir(radice).relativeFilePath(p));
    }
    r.sort();
    return r;
}

TEST_F(Avvio, LaCartellaDatiELaSuaDittaSonoDelSoloProprietarioODelGruppoCheLaCondivide) {
    // A folder of the user, and one prepared for a working group (group-writable, set-group-ID).
    struct Caso {
        const char* nome;
        QFile::Permissions radice;
        bool gruppo;
        const char* cartelle;
        const char* file;
    };
    QDir().mkpath(prova.file("gruppo"));
    // mkpath creates the folder under the umask of the process, so the mode is set explicitly.
    // With the set-group-ID bit, what is created below takes the group of the folder.
    ASSERT_EQ(::chmod(QFile::encodeName(prova.file("gruppo")).constData(), 02770), 0);
    for (const auto& [nome, sottocartella, cartelle, file] :
         {std::tuple{"utente", "home/", "700", "600"}, std::tuple{"gruppo", "gruppo/", "2770", "660"}}) {
        SCOPED_TRACE(nome);
        processoInterrotto();
        QFile::remove(os::Registro::PercorsoPredefinito());  // a first start each time
        // The dialog of SetUp reads dati at the call, so this assignment alone sends the start to
        // the folder of this round.
        dati = prova.file(sottocartella) + "ARCHIVI.QD/Corvane/";
        ASSERT_EQ(avvia(), MainModulo::EsitoAvvio::Avviato) << messaggi.join('\n').toStdString();
        MainModulo::EsciProgramma();
        const QStringList tutti = modi(prova.file(sottocartella) + "ARCHIVI.QD");
        // Without a least number of entries, a folder left empty or half prepared would pass the
        // loop below with little or nothing checked.
        ASSERT_GT(tutti.size(), 15);
        for (const QString& voce : tutti) {
            // The first letter of an entry chooses the expected mode and its second word is the
            // mode found: "d 2770 Corvane/DIT" in the group folder is compared with "2770", a file
            // there with "660".
            const QString atteso = voce.startsWith('d') ? cartelle : file;
            EXPECT_EQ(voce.section(' ', 1, 1), atteso) << voce.toStdString();
        }
    }
}

TEST_F(Avvio, SenzaPasswordDegliArchiviIlPrimoAvvioNonCreaNullaEDiceIlPerche) {
    // A shared folder holding just this settings file, with the password empty, replaces the
    // shipped one chosen in SetUp. TearDown resets the choice.
    prova.scrivi("share/default-settings.conf", "PasswordArchivi=\n");
    os::ImpostaCartellaCondivisa(prova.file("share/"));
    EXPECT_EQ(avvia(), MainModulo::EsitoAvvio::SenzaArchivi);
    EXPECT_TRUE(ambiente.precedenti.isEmpty()) << "the data folder is not even asked for";
    ASSERT_EQ(messaggi.size(), 1);
    EXPECT_TRUE(
        messaggi[0].startsWith("La password degli archivi non è impostata: senza password nessun "
                               "archivio viene aperto o creato"))
        << messaggi[0].toStdString();
    // The message has to name the settings file, so that the user knows where the password
    // belongs.
    EXPECT_TRUE(messaggi[0].contains(os::Registro::PercorsoPredefinito()));
    EXPECT_FALSE(QFileInfo::exists(prova.file("home/ARCHIVI.QD")));
    EXPECT_EQ(valore("ArchiviPath"), "<assente>");
}

TEST_F(Avvio, ConUnaPasswordPropriaTuttiGliArchiviLaUsano) {
    // Written before the first start, so the archives are created with this password from the
    // beginning and none has to be converted afterwards.
    scrivi("PasswordArchivi", "la-mia-password");
    ASSERT_EQ(avvia(), MainModulo::EsitoAvvio::Avviato) << messaggi.join('\n').toStdString();
    EXPECT_TRUE(messaggi.isEmpty()) << messaggi.join('\n').toStdString();
    EXPECT_EQ(mDittaInLinea::CodiceDittaInLinea, "DEMO");
    const QString anno = QString::number(QDate::currentDate().year() - 1);
    // The shipped reference archive was keyed again: the year got its chart from it.
    for (const QString& archivio : {dati + "DatiStudio.mdb", dati + "DIT/DEMO/Esercizio" + anno + ".mdb",
                                    TabellaPercorsi::Voce(TabellaPercorsi::kProgramma) + "Tabelle.mdb"}) {
        EXPECT_TRUE(db::Connessione::Apri(archivio, "la-mia-password")) << archivio.toStdString();
        // The default password must be refused as well: opening with the new one alone would not
        // show that the archive is really keyed with it.
        EXPECT_FALSE(db::Connessione::Apri(archivio, os::PasswordArchiviPredefinita()))
            << archivio.toStdString();
    }
    auto anno_ = db::Connessione::Apri(dati + "DIT/DEMO/Esercizio" + anno + ".mdb", "la-mia-password");
    ASSERT_TRUE(anno_);
    db::Recordset rs;
    rs.Open("SELECT Count(*) FROM PianoContiCEE", anno_);
    EXPECT_GT(rs.Value(0).CLng(), 200);
}

TEST_F(Avvio, UnArchivioDelleTabelleDiRiferimentoMancanteORovinatoVieneDetto) {
    // The shipped data without "Tabelle.mdb", or with a file of no use in its place.
    const QString spedito = QStringLiteral(CORVANE_BUILD_SHARE "/");
    // Empty contents stand for the missing file, since nothing is then written in its place. The
    // 8192 equal bytes make a file that exists but is no archive. The third item is the cause the
    // message must give.
    for (const auto& [caso, contenuto, causa] :
         {std::tuple{"mancante", QByteArray(), "Impossibile trovare"},
          std::tuple{"rovinato", QByteArray(8192, 'r'), "non si apre con la password degli archivi"}}) {
        SCOPED_TRACE(caso);
        processoInterrotto();
        messaggi.clear();
        // Settings, program data and archives of the round before are removed, so that each round
        // is a first start. A good Tabelle.mdb left in the program's data could otherwise hide the
        // missing one.
        QFile::remove(os::Registro::PercorsoPredefinito());
        QDir(prova.file("xdg_data_home")).removeRecursively();
        QDir(prova.file("home/ARCHIVI.QD")).removeRecursively();
        const QString condivisa = prova.file(QStringLiteral("share-%1/").arg(caso));
        // Copies the shipped tree file by file and leaves out Tabelle.mdb alone. The name is
        // compared as a path relative to the root, so a file of the same name in a subfolder would
        // still be copied.
        QDirIterator it(spedito, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString f = it.next();
            const QString rel = QDir(spedito).relativeFilePath(f);
            if (rel == "Tabelle.mdb") continue;
            QDir().mkpath(QFileInfo(condivisa + rel).absolutePath());
            QFile::copy(f, condivisa + rel);
        }
        if (!contenuto.isEmpty()) prova.scrivi(QStringLiteral("share-%1/Tabelle.mdb").arg(caso), contenuto);
        os::ImpostaCartellaCondivisa(condivisa);
        // The lack of the reference tables does not stop the start: it ends as Avviato, and the
        // failure is told through the messages.
        ASSERT_EQ(avvia(), MainModulo::EsitoAvvio::Avviato);
        const QString tabelle = TabellaPercorsi::Voce(TabellaPercorsi::kProgramma) + "Tabelle.mdb";
        const QString detto = messaggi.join("\n---\n");
        // The demonstration company needs the reference tables, and the start opens them.
        EXPECT_TRUE(detto.contains("Creazione della ditta di prova NON effettuata")) << detto.toStdString();
        EXPECT_TRUE(detto.contains("Impossibile aprire l'archivio delle tabelle di riferimento " + tabelle))
            << detto.toStdString();
        EXPECT_TRUE(detto.contains(QString::fromUtf8(causa))) << detto.toStdString();
        MainModulo::EsciProgramma();
    }
}

TEST_F(Avvio, ImpostazioniIlleggibiliFermanoLAvvioConUnMessaggio) {
    const QString file = os::Registro::PercorsoPredefinito();
    // Two ways for the settings to be unreadable: a folder where the file should be, and a file
    // that its owner may write but not read.
    for (const char* caso : {"cartella", "senza permessi"}) {
        SCOPED_TRACE(caso);
        processoInterrotto();
        messaggi.clear();
        ambiente.precedenti.clear();
        // The round before may have left a folder or a file at this path. QFile::remove does not
        // delete a folder, so both calls are needed.
        QFile::remove(file);
        QDir(file).removeRecursively();
        if (QByteArray(caso) == "cartella") {
            ASSERT_TRUE(QDir().mkpath(file));
        } else {
            prova.scrivi("xdg_config_home/Veltrano/registry.conf", "[HKEY_CURRENT_USER\\Software]\n");
            ASSERT_TRUE(QFile::setPermissions(file, QFileDevice::WriteOwner));
        }
        {
            // Root reads a file whatever its permission bits say, so the start must run without
            // that privilege for the second case to mean anything. The block ends the restriction
            // before the checks and the clean-up.
            rovina::SenzaPrivilegiSuiFile comeUnUtente;
            EXPECT_EQ(avvia(), MainModulo::EsitoAvvio::SenzaArchivi);
        }
        EXPECT_TRUE(ambiente.precedenti.isEmpty()) << "no data folder is asked for";
        ASSERT_EQ(messaggi.size(), 1);
        EXPECT_TRUE(messaggi[0].contains(file)) << messaggi[0].toStdString();
        EXPECT_TRUE(messaggi[0].contains("e termina")) << messaggi[0].toStdString();
        EXPECT_FALSE(QFileInfo::exists(prova.file("home/ARCHIVI.QD")));
        QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    QDir(file).removeRecursively();
    QFile::remove(file);
}

TEST_F(Avvio, DopoUnaFineIrregolareNessunaDittaInLinea) {
    ASSERT_EQ(avvia(), MainModulo::EsitoAvvio::Avviato);
    ASSERT_EQ(mDittaInLinea::CodiceDittaInLinea, "DEMO");
    processoInterrotto();  // the process killed: no exit procedure

    ASSERT_EQ(avvia(), MainModulo::EsitoAvvio::Avviato);
    // Still one after two starts, because avvia does not empty precedenti: the second start took
    // the folder from the settings.
    EXPECT_EQ(ambiente.precedenti.size(), 1) << "the data folder is not asked for again";
    EXPECT_TRUE(mDittaInLinea::CodiceDittaInLinea.isEmpty());
    MainModulo::EsciProgramma();
    processoInterrotto();

    // The regular end puts the company back in line at the next start.
    ASSERT_EQ(avvia(), MainModulo::EsitoAvvio::Avviato);
    // The second run had no company in line, yet DEMO returns here: the stored code outlived it,
    // and the regular end made it count again.
    EXPECT_EQ(mDittaInLinea::CodiceDittaInLinea, "DEMO");
    MainModulo::EsciProgramma();
}

// A start without a command line opens the year that was in line at the end
// (DittaInLineaEsercizio); when that year has no archive any more, the year before the current
// one, the year whose accounts are made now; when neither has one, the company's latest year.
TEST_F(Avvio, AlRiavvioLAnnoInLineaAllUscitaOppureLAnnoPrecedenteOLUltimo) {
    ASSERT_EQ(avvia(), MainModulo::EsitoAvvio::Avviato);
    const QString precedente = QString::number(QDate::currentDate().year() - 1);
    const QString corrente = QString::number(QDate::currentDate().year());
    // Moves DEMO to another year: the open company is closed first, then code and year are set,
    // then the archives are opened. The result is that of the opening, so the assertions below
    // stop the case if the year cannot be opened.
    const auto inLinea = [&](const QString& esercizio) {
        mDittaInLinea::ChiudiDitta(false);
        QString codice = QStringLiteral("DEMO"), anno = esercizio;
        mDittaInLinea::ImpostaDittaInLinea(codice, anno);
        return mDittaInLinea::ApriDitta(false);
    };
    ASSERT_TRUE(mDittaInLinea::CreaEsercizioDitta(corrente));
    ASSERT_TRUE(inLinea(corrente));
    // Checked before the exit: the year is stored when the company is opened, so it does not
    // depend on the exit procedure.
    EXPECT_EQ(valore("DittaInLineaEsercizio"), corrente);
    MainModulo::EsciProgramma();
    processoInterrotto();

    ASSERT_EQ(avvia(), MainModulo::EsitoAvvio::Avviato);
    EXPECT_EQ(mDittaInLinea::CodiceDittaInLinea, "DEMO");
    EXPECT_EQ(mDittaInLinea::EsercizioInLinea, corrente) << "the year in line at the end";
    MainModulo::EsciProgramma();
    processoInterrotto();

    // The year of the end deleted since: the year before the current one.
    ASSERT_TRUE(QFile::remove(dati + "DIT/DEMO/Esercizio" + corrente + ".mdb"));
    ASSERT_EQ(avvia(), MainModulo::EsitoAvvio::Avviato);
    // In a run of 2025 the stored year is 2025, whose archive has just been removed, so the start
    // falls back to 2024 and stores that year in its place.
    EXPECT_EQ(mDittaInLinea::EsercizioInLinea, precedente);
    EXPECT_EQ(valore("DittaInLineaEsercizio"), precedente);
    // Prepares the last fallback: the current year exists again, while the year stored at the exit
    // is the previous one, about to be deleted.
    ASSERT_TRUE(mDittaInLinea::CreaEsercizioDitta(corrente));
    ASSERT_TRUE(inLinea(precedente));
    MainModulo::EsciProgramma();
    processoInterrotto();

    // Neither the year of the end nor the year before the current one: the latest year the
    // company has.
    ASSERT_TRUE(QFile::remove(dati + "DIT/DEMO/Esercizio" + precedente + ".mdb"));
    ASSERT_EQ(avvia(), MainModulo::EsitoAvvio::Avviato);
    EXPECT_EQ(mDittaInLinea::CodiceDittaInLinea, "DEMO");
    // In a run of 2025 both the stored year and the year before the current one are 2024, now
    // without an archive, so only the latest year of the company, 2025, is left to open.
    EXPECT_EQ(mDittaInLinea::EsercizioInLinea, corrente);
    MainModulo::EsciProgramma();
}

TEST_F(Avvio, SenzaCartellaConfermataIlProgrammaTerminaSenzaCreareNulla) {
    ambiente.dialogo = nullptr;
    EXPECT_EQ(avvia(), MainModulo::EsitoAvvio::SenzaArchivi);
    EXPECT_FALSE(QFileInfo::exists(prova.file("home/ARCHIVI.QD")));
    EXPECT_FALSE(ambiente.passi.contains("abilita"));
    EXPECT_EQ(valore("ArchiviPath"), "<assente>");
}

TEST_F(Avvio, CartellaDatiSenzaArchivioStudioOIrraggiungibile) {
    // A data folder holding a company but no studio archive, and one that does not exist.
    const QString senzaStudio = prova.file("srv/ARCHIVI.QD/Corvane/");
    // Plain text instead of a real archive: reading it back unchanged at the end shows that the
    // failed start did not rewrite the company's file.
    prova.scrivi("srv/ARCHIVI.QD/Corvane/DIT/ALFA/DatiGenerali.mdb", "dati veri");
    const QString mancante = prova.file("nessuno/ARCHIVI.QD/Corvane/");
    for (const QString& cartella : {senzaStudio, mancante}) {
        scrivi("ArchiviPath", cartella);
        ambiente.precedenti.clear();
        ambiente.dialogo = nullptr;
        EXPECT_EQ(avvia(), MainModulo::EsitoAvvio::SenzaArchivi);
        // The dialog receives the stored folder even though it cannot be used, so the user sees
        // which one was not accepted.
        EXPECT_EQ(ambiente.precedenti, QStringList{cartella});
        EXPECT_FALSE(os::EsisteFile(cartella + "DatiStudio.mdb"));
        processoInterrotto();
    }
    EXPECT_FALSE(QFileInfo::exists(mancante));
    QFile f(senzaStudio + "DIT/ALFA/DatiGenerali.mdb");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "dati veri");
}

TEST_F(Avvio, UnaSecondaIstanzaNonApreNullaENonScriveNulla) {
    ambiente.altraIstanza = true;
    // The running instance's log stays as it is, even when the second start asks for one.
    const QString log = prova.scrivi("xdg_state_home/Veltrano/Corvane.LOG", "registro dell'altra istanza");
    EXPECT_EQ(avvia({"/LOG", "altro"}), MainModulo::EsitoAvvio::AltraIstanza);
    // The check for another instance comes first and ends the start: neither the main window nor
    // the information window is reached.
    EXPECT_EQ(ambiente.passi, QStringList{"istanza"});
    QFile f(log);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "registro dell'altra istanza");
    EXPECT_FALSE(QFileInfo::exists(os::Registro::PercorsoPredefinito()));
    EXPECT_EQ(qdGestioneTabelle::ConnessioniAperte().Count(), 0);
}

TEST_F(Avvio, RigaDiComandoDalProgrammaContabile) {
    ASSERT_EQ(avvia(), MainModulo::EsitoAvvio::Avviato);
    MainModulo::EsciProgramma();
    processoInterrotto();
    const QString anno = QString::number(QDate::currentDate().year() - 1);

    // A valid hand-over: no splash, the named year, then the balance window.
    ambiente.lirana = true;
    // The argument joins company code and year with "}{", for example "DEMO}{2024". The first
    // start above has created that company and year, so the hand-over finds something to open.
    ASSERT_EQ(avvia({"DEMO}{" + anno}), MainModulo::EsitoAvvio::Avviato);
    EXPECT_FALSE(ambiente.passi.contains("informazioni"));
    EXPECT_TRUE(MainModulo::ConfermaBilancioImportato);
    EXPECT_EQ(mDittaInLinea::EsercizioInLinea, anno);
    EXPECT_EQ(ambiente.passi.last(), "comando:GestioneBilancio");
    MainModulo::EsciProgramma();
    processoInterrotto();

    // A line that is no hand-over starts as without one.
    ASSERT_EQ(avvia({"/log", "../x}{2011"}), MainModulo::EsitoAvvio::Avviato);
    EXPECT_TRUE(MainModulo::RigaComandoCorrente().log);
    EXPECT_TRUE(ambiente.passi.contains("informazioni"));
    EXPECT_FALSE(MainModulo::ConfermaBilancioImportato);
    EXPECT_EQ(mDittaInLinea::CodiceDittaInLinea, "DEMO");
    EXPECT_EQ(mDittaInLinea::EsercizioInLinea, anno);
    EXPECT_FALSE(ambiente.passi.contains("comando:GestioneBilancio"));
    MainModulo::EsciProgramma();
}

TEST_F(Avvio, CambioDellaCartellaDatiDalMenu) {
    ASSERT_EQ(avvia(), MainModulo::EsitoAvvio::Avviato);
    ASSERT_EQ(mDittaInLinea::CodiceDittaInLinea, "DEMO");
    const QString altra = prova.file("rete/ARCHIVI.QD/Corvane/");
    // The dialog must be offered the folder in use. This function refers to local variables of the
    // case, and it is replaced below before they go.
    ambiente.dialogo = [&](const QString& precedente) {
        EXPECT_EQ(precedente, dati);
        return MainModulo::EsitoDialogoArchivi{altra, true};
    };
    EXPECT_TRUE(MainModulo::ConfiguraArchivi(false));
    EXPECT_EQ(valore("ArchiviPath"), altra);
    EXPECT_EQ(TabellaPercorsi::Voce(TabellaPercorsi::kDati), altra);
    EXPECT_TRUE(QFileInfo(altra + "DIT/DEMO/DatiGenerali.mdb").isFile());
    // The new folder has a DEMO company too, but the change leaves none in line: the company that
    // was open belonged to the former folder.
    EXPECT_TRUE(mDittaInLinea::CodiceDittaInLinea.isEmpty());
    ASSERT_TRUE(qdGestioneTabelle::EsisteConnessione("dbDatiStudio"));
    EXPECT_TRUE(qdGestioneTabelle::Connessione("dbDatiStudio")->Percorso().startsWith(altra));
    // The first data folder is untouched.
    EXPECT_EQ(aziendeCatalogo(dati + "DatiStudio.mdb"), QStringList{"DEMO"});

    // No folder confirmed from the menu: nothing changes and the program goes on.
    ambiente.dialogo = nullptr;
    EXPECT_TRUE(MainModulo::ConfiguraArchivi(false));
    EXPECT_EQ(valore("ArchiviPath"), altra);
    MainModulo::EsciProgramma();
}

TEST_F(Avvio, CodiceMemorizzatoCheEsceDallaCartellaDitte) {
    ASSERT_EQ(avvia(), MainModulo::EsitoAvvio::Avviato);
    MainModulo::EsciProgramma();
    processoInterrotto();
    // Joined to the DIT folder, each of these leads outside it: ".." gives the data folder itself,
    // "DEMO/../../x" an entry beside DIT, and "../.." the folder above the data.
    for (const char* codice : {"../..", "DEMO/../../x", ".."}) {
        // Written after the exit of the run before, so that run cannot replace it with the code of
        // its own company.
        scrivi("DittaInLineaCodice", QString::fromLatin1(codice));
        ASSERT_EQ(avvia(), MainModulo::EsitoAvvio::Avviato) << codice;
        EXPECT_TRUE(mDittaInLinea::CodiceDittaInLinea.isEmpty()) << codice;
        // The regular exit matters: after an irregular end the next start puts no company in line
        // anyway, and the empty code would prove nothing about the stored one.
        MainModulo::EsciProgramma();
        processoInterrotto();
    }
}

}  // namespace
