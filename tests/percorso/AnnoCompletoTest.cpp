// The accountant's year through the real program, offscreen, in a fresh home, on real archives,
// driven only by the main window's commands and the windows' controls by their names: the first
// start with DEMO, a new company with its registry and EEC cards, a new year, the official
// balance typed for both years until it squares, its printout to PDF, shareholders and leased
// assets, the notes from the standard texts, the XBRL instance, the three reclassified
// statements and the ratios, a backup, the company deleted and the backup restored on a second
// workstation (a fresh home and data folder). Each step is checked with the tools people use:
// pdftotext, the office suite, xmllint, unzip and the sqlcipher shell (every table of the
// company's archives equal before the delete and after the restore). The windows' pages are
// the shipped ones, read without a browser.
#include "FinestraPaginaFinta.h"
#include "analysis/CalcoloIndici.h"
#include "analysis/ProspettoRiclassificato.h"
#include "analysis/frmContoEconomicoRiclassificato.h"
#include "analysis/frmIndici.h"
#include "analysis/frmStatoPatrimonialeAreeFunzionali.h"
#include "analysis/frmStatoPatrimonialeFinanziario.h"
#include "archive/TabellaPercorsi.h"
#include "archive/mDittaInLinea.h"
#include "archive/qdGestioneTabelle.h"
#include "balance/frmGestioneBilancio.h"
#include "company/frmAziendaDatiAnagrafici.h"
#include "company/frmAziendaDatiCee.h"
#include "company/frmEliminaAzienda.h"
#include "company/frmLeasing.h"
#include "company/frmNuovaAzienda.h"
#include "company/frmNuovoEsercizio.h"
#include "company/frmSoci.h"
#include "exchange/frmGenerazioneXBRL.h"
#include "formframe/GrigliaDati.h"
#include "maintenance/copie/frmElementiArchivio.h"
#include "maintenance/copie/frmWizardBackup.h"
#include "notes/frmCreazionePersonalizzata.h"
#include "notes/frmNotaIntegrativaCreazione.h"
#include "platform/os/Cartelle.h"
#include "platform/os/Impostazioni.h"
#include "platform/vb/MsgBox.h"
#include "printengine/PrinterEngineForm.h"
#include "printengine/StampanteVirtuale.h"
#include "shell/MainModulo.h"
#include "shell/Programma.h"
#include "shell/frmMain.h"
#include "support/CartellaProva.h"
#include "support/Quando.h"
#include "tests/company/AmbienteAziende.h"
#include "tests/printengine/AmbienteStampa.h"
#include "tests/shell/DatiProva.h"

#include <gtest/gtest.h>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDate>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <QUrl>

namespace {

using P = ProspettoRiclassificato;
namespace ix = CalcoloIndici;

void scorri() {
    // Several passes, because handling one event can post others. It does not wait for anything
    // that comes later, so loading and closing windows are waited for with qWaitFor.
    for (int i = 0; i < 6; ++i) QCoreApplication::processEvents();
}

// The visible record card of a kind once its card has loaded.
template <class T>
T* Finestra(int ms = 15000) {
    // Stays null when the time runs out, so callers assert on the result before they use it.
    T* trovata = nullptr;
    (void)QTest::qWaitFor(
        [&] {
            // A card count of 255 is taken as a card not loaded yet: the window may already be
            // visible, but typing into it then would be too early.
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* t = dynamic_cast<T*>(w);
                    t && t->isVisible() && t->qdExplorerBar1->NumeroSchedeInput() != 255)
                    trovata = t;
            return trovata != nullptr;
        },
        ms);
    return trovata;
}

// Runs the action on the first visible top-level window of the kind as soon as it shows (the
// modal windows: the command that opens them returns only once they are closed).
template <class T>
void Quando(std::function<void(T*)> azione, int ms = 30000) {
    // The window is searched for twice, once for the condition and again when the action runs, so
    // no pointer is kept between the two. Callers arm this before the command that opens the modal
    // window, because that command does not return while the window is open.
    const auto visibile = []() -> T* {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* t = dynamic_cast<T*>(w); t && t->isVisible()) return t;
        return nullptr;
    };
    ::Quando([=] { return visibile() != nullptr; }, [=] { azione(visibile()); }, 50, ms);
}

// A missing label reads as an empty text, so the caller's comparison fails instead of the test
// crashing.
QString pannello(frmMain* w, const char* nome) {
    auto* l = w->findChild<QLabel*>(QString::fromLatin1(nome));
    return l ? l->text() : QString();
}

// Selecting everything first makes the typed text replace the old one. The final Tab moves the
// focus away, so that whatever the window does on leaving a field happens before the next step.
void scrivi(QLineEdit* casella, const QString& testo) {
    casella->setFocus();
    casella->selectAll();
    QTest::keyClicks(casella, testo);
    QTest::keyClick(casella, Qt::Key_Tab);
}

// The click may close and delete the window, so callers hold it in a QPointer and test that before
// touching it again.
void conferma(qdExplorerBar* cornice) {
    QTest::mouseClick(cornice->ButtonOK(), Qt::LeftButton);
    scorri();
}

// A command of the window's page, as its script sends it when the user clicks a menu entry.
void comandoPagina(qdExplorerBar* cornice, const QString& comando) {
    // The cast works because Postazione registers a factory that gives each window a PaginaFinta.
    // An ASSERT in a helper leaves only the helper: the test itself goes on after the failure.
    auto* pagina = dynamic_cast<PaginaFinta*>(cornice->HTMLMenu());
    ASSERT_TRUE(pagina);
    pagina->Comando(QStringLiteral("#CMD:") + comando);
    scorri();
}

// Rows count from 1 and column 1 holds the item's code, so 0 is free to mean that the code is not
// there.
long rigaGriglia(qdGriglia::GrigliaDati* g, const QString& codice) {
    for (long r = 1; r <= g->Rows(); ++r)
        if (g->TextMatrix(r, 1) == codice) return r;
    return 0;
}

// A missing row gives a text with its code in it. Two missing rows with different codes therefore
// never compare equal, which matters where the test compares two totals with each other.
QString cella(qdGriglia::GrigliaDati* g, const QString& codice, int colonna) {
    const long r = rigaGriglia(g, codice);
    return r ? g->TextMatrix(r, colonna) : QStringLiteral("<nessuna riga %1>").arg(codice);
}

// Types the amount into the balance grid's input column on the item's row, ended with Enter.
void digita(frmGestioneBilancio* f, const QString& codice, const QString& valore) {
    // A missing row must stop here: row 0 is no item, and the keys would go to whatever row is
    // current.
    const long r = rigaGriglia(f->grdInput0, codice);
    ASSERT_GT(r, 0) << codice.toStdString();
    f->grdInput0->setFocus();
    // The row is made current before Return, which opens the editor on it. The editor is fetched
    // only after that, and the amount is typed into the editor and not into the grid.
    f->grdInput0->Row(r);
    QTest::keyClick(f->grdInput0, Qt::Key_Return);
    scorri();
    QLineEdit* editor = f->objGridBilancio->Editor();
    ASSERT_TRUE(editor && f->objGridBilancio->EditorVisibile()) << codice.toStdString();
    QTest::keyClicks(editor, valore);
    // The second Return ends the editing. The events are then run, so that the computed rows can
    // be read by the next call.
    QTest::keyClick(editor, Qt::Key_Return);
    scorri();
}

// The exit code is written only when the program ends in time, so callers start it at -1: a
// program that is missing or hangs then fails their check for 0.
QString esegui(const QString& programma, const QStringList& argomenti, int* codice = nullptr,
               int ms = 60000) {
    QProcess p;
    // Errors and output come back as one text, so the xmllint check for an empty text also covers
    // its error messages.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(programma, argomenti);
    if (!p.waitForFinished(ms)) return QStringLiteral("<%1 non terminato>").arg(programma);
    if (codice) *codice = p.exitCode();
    return QString::fromUtf8(p.readAll());
}

// Every table of an archive as the sqlcipher shell reads it: each row as the INSERT statement
// of its table with its exact values, in the order of the rows' keys.
QString Tabelle(const QString& archivio) {
    // SQLite's own tables are left out. Sorting by name gives the same order for both archives, so
    // that two dumps can be compared as plain strings.
    const QStringList nomi = provaaziende::Sqlcipher(
        archivio,
        "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' ORDER BY name");
    QString sql;
    for (const QString& n : nomi) {
        // A double quote inside a quoted SQL name is written twice; without this such a name would
        // end early and break the statement.
        QString q = n;
        q.replace(u'"', QStringLiteral("\"\""));
        // The insert mode is set again for each table, so its rows carry its name. Sorting by
        // rowid keeps the dump apart from the order in which the rows happen to be read.
        sql += QStringLiteral(".mode insert \"%1\"\nSELECT * FROM \"%1\" ORDER BY rowid;\n").arg(q);
    }
    return provaaziende::Sqlcipher(archivio, sql).join(u'\n');
}

// The company's archives: file name -> every table's rows.
QMap<QString, QString> ArchiviAzienda(const QString& cartella) {
    QMap<QString, QString> r;
    // The map is keyed and sorted by file name, so its list of keys can be compared directly with
    // an expected list or with another folder's.
    for (const QFileInfo& f : QDir(cartella).entryInfoList({"*.mdb", "*.MDB"}, QDir::Files, QDir::Name))
        r[f.fileName()] = Tabelle(f.absoluteFilePath());
    return r;
}

// One workstation: a fresh home set up by the first start with DEMO, then the program started
// on it with every window's page read without a browser.
class Postazione {
  public:
    // Printer, message boxes and page factory are replaced before Main runs, because the main
    // window and all it opens already use them. The list of messages belongs to the test and
    // outlives the workstation, so both workstations add to the same one.
    explicit Postazione(QStringList& messaggi) : messaggi_(messaggi) {
        // When the data folder cannot be prepared the start is skipped, and the test stops on ok.
        ok = provashell::PreparaCartellaDati(home());
        os::ImpostaCartellaCondivisa(QStringLiteral(CORVANE_BUILD_SHARE "/"));
        printengine::ImpostaStampanteCorrente(std::make_shared<printengine::StampanteVirtuale>(), false);
        qdExplorerBar::RegistraStampantePredefinita([] { return QStringLiteral("Virtuale"); });
        // No message box is shown: each one is recorded as "title: text", which is the form the
        // test compares. The previous handler is kept so that the destructor can put it back.
        precedente_ = vb::ImpostaIntercettaMsgBox([this](const QString& t, int, const QString& titolo) {
            messaggi_ << titolo + ": " + t;
            // Nothing is opened for viewing; every other question is answered yes.
            return int(t.contains("Vuoi visualizzar") ? vb::vbNo : vb::vbYes);
        });
        qdExplorerBar::RegistraCreaPagina([](QWidget*) { return new PaginaFinta; });
        programma.Registra();
        if (ok) ok = MainModulo::Main({}) == MainModulo::EsitoAvvio::Avviato;
    }
    // The two workstations run in one process, so whatever is global must be undone here: open
    // connections, the table of paths, the main module's state and the registered hooks. Anything
    // left over would let the second workstation see the first one's data.
    ~Postazione() {
        MainModulo::EsciProgramma();
        scorri();
        // The archives are closed in the body, while the folder that holds them still exists: the
        // members are destroyed only afterwards.
        for (const QString& n : qdGestioneTabelle::ConnessioniAperte().Nomi())
            qdGestioneTabelle::ChiudiDatabase(n, false);
        TabellaPercorsi::Svuota();
        MainModulo::AzzeraStato();
        qdExplorerBar::RegistraCreaPagina(nullptr);
        qdExplorerBar::RegistraStampantePredefinita({});
        printengine::ImpostaStampanteCorrente(nullptr, false);
        vb::ImpostaIntercettaMsgBox(precedente_);
        os::ImpostaCartellaCondivisa(QString());
        scorri();
    }
    // The path ends with a slash, and the paths built on it rely on that.
    QString home() const { return prova.file("home/"); }
    QString dati() const { return home() + "ARCHIVI.QD/Corvane/"; }
    frmMain* w() { return programma.Principale(); }
    // Runs the command through its menu action, and only if the action is enabled, as for a user.
    // A command that opens a modal window returns only after that window is closed, so its Quando
    // must be armed before this call.
    void comando(const char* voce) {
        QAction* a = w()->Voce(QString::fromLatin1(voce));
        ASSERT_TRUE(a && a->isEnabled()) << voce;
        a->trigger();
        scorri();
    }

    // The folder is declared before the program. Members are destroyed in reverse order, so the
    // program goes first and the folder it works in last.
    CartellaProva prova;
    Programma programma;
    bool ok = false;

  private:
    QStringList& messaggi_;
    vb::IntercettaMsgBox precedente_;
};

// The messages so far, for the text of a failed check: an unexpected message usually explains why
// a window did not open or close. It needs a variable named messaggi in scope.
#define MESSAGGI messaggi.join('\n').toStdString()

TEST(AnnoCompleto, DallaNuovaAziendaAlRipristinoSuUnAltraPostazione) {
    QStringList messaggi;
    // The company starts with last year and the new year is the current one. In a run during 2030,
    // primo is 2029 and secondo is 2030.
    const int anno = QDate::currentDate().year() - 1;
    const QString primo = QString::number(anno), secondo = QString::number(anno + 1);
    // What the second workstation is compared with is declared outside the block, because the
    // first workstation and its folder are gone when the block ends.
    QMap<QString, QString> primaDellEliminazione;
    // The year's documents (the notes and the instance): relative path -> content hash.
    QMap<QString, QByteArray> documentiPrima;
    // The removable disk the backup goes to, kept from one workstation to the other.
    QTemporaryDir chiavetta;
    QString copia;
    {
        Postazione p(messaggi);
        ASSERT_TRUE(p.ok) << MESSAGGI;
        frmMain* w = p.w();
        ASSERT_TRUE(pannello(w, "DITTA").startsWith("Azienda: DEMO - "));
        const QString ditta = p.dati() + "DIT/ALFA/";
        // Reads the archive from disk with a separate program, so a check passes only if the
        // window really saved. Columns are joined by a bar and rows by a line end.
        const auto sql = [&](const QString& archivio, const QString& s) {
            return provaaziende::Sqlcipher(ditta + archivio, s).join('\n');
        };
        // The list is emptied after each step that leaves messages, so the next comparison sees
        // only its own.
        messaggi.clear();

        // A new company, with its registry and EEC cards.
        p.comando("NuovaAzienda");
        // The QPointer becomes null when the window is deleted, and that is how the test knows
        // that a confirmed window has closed.
        QPointer<frmNuovaAzienda> nuova = Finestra<frmNuovaAzienda>();
        ASSERT_TRUE(nuova) << MESSAGGI;
        // Typed in small letters, while the messages and the folder show ALFA: the code is turned
        // into capitals on the way.
        QTest::keyClicks(nuova->txtSigla, "alfa");
        nuova->txtRagioneSociale->setFocus();
        QTest::keyClicks(nuova->txtRagioneSociale, "Alfa & Beta S.r.l.");
        conferma(nuova->qdExplorerBar1);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !nuova; }, 15000)) << MESSAGGI;
        EXPECT_EQ(messaggi,
                  QStringList{"Nuova azienda: Azienda ALFA - Alfa & Beta S.r.l. creata con successo!"});
        EXPECT_EQ(pannello(w, "DITTA"), "Azienda: ALFA - Alfa & Beta S.r.l.");
        messaggi.clear();

        p.comando("AziendaDatiAnagrafici");
        QPointer<frmAziendaDatiAnagrafici> anagrafica = Finestra<frmAziendaDatiAnagrafici>();
        ASSERT_TRUE(anagrafica) << MESSAGGI;
        EXPECT_EQ(anagrafica->txtDenominazione->text(), "Alfa & Beta S.r.l.");
        scrivi(anagrafica->txtCodiceFiscale, "12345678903");
        scrivi(anagrafica->txtPartitaIva, "12345678903");
        conferma(anagrafica->qdExplorerBar1);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !anagrafica; }, 15000)) << MESSAGGI;
        // The registry is looked for in the first year's archive, the only year the company has so
        // far.
        EXPECT_EQ(sql("Esercizio" + primo + ".mdb",
                      "SELECT RagioneSociale, CodiceFiscale, PartitaIva FROM DatiDitta"),
                  "Alfa & Beta S.r.l.|12345678903|12345678903");

        p.comando("AziendaDatiCee");
        QPointer<frmAziendaDatiCee> cee = Finestra<frmAziendaDatiCee>();
        ASSERT_TRUE(cee) << MESSAGGI;
        // The capital matches the amount typed into the balance later, and the R.E.A. number must
        // come back in the heading of the printout.
        scrivi(cee->txtCapSottoscritto, "10000");
        scrivi(cee->txtCapVersato, "10000");
        scrivi(cee->txtREANr, "654321");
        conferma(cee->qdExplorerBar1);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !cee; }, 15000)) << MESSAGGI;
        EXPECT_TRUE(messaggi.isEmpty()) << MESSAGGI;

        // The next year, put in line.
        p.comando("NuovoEsercizio");
        QPointer<frmNuovoEsercizio> esercizio = Finestra<frmNuovoEsercizio>();
        ASSERT_TRUE(esercizio) << MESSAGGI;
        // The proposed start is the day after the first year's end, 31 December.
        EXPECT_EQ(esercizio->txtInizioEsercizio->text(), "01/01/" + secondo);
        conferma(esercizio->qdExplorerBar1);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !esercizio; }, 15000)) << MESSAGGI;
        EXPECT_EQ(messaggi, QStringList{"Nuovo esercizio: Esercizio " + secondo + " creato con successo!"});
        EXPECT_EQ(pannello(w, "ESERCIZIO"), QString("Esercizio dal 01/01/%1 al 31/12/%1").arg(secondo));
        messaggi.clear();

        // The official balance, both years, until the summary shows no difference.
        p.comando("GestioneBilancio");
        QPointer<frmGestioneBilancio> bilancio = Finestra<frmGestioneBilancio>();
        ASSERT_TRUE(bilancio) << MESSAGGI;
        // The record card can be there before its input page is, so the typing waits until page 0
        // is the current one.
        ASSERT_TRUE(QTest::qWaitFor([&] { return bilancio->qdExplorerBar1->SchedaInput() == 0; }, 15000));
        struct Importo {
            const char* codice;
            const char* attuale;
            const char* precedente;
        };
        // Both years square. Current: 15000 = 10000 + 3000 + 2000, where the result is 9000 -
        // 7000. Previous: 12000 = 10000 + 2500 - 500, where the result is 4000 - 4500. The result
        // on PA.A.XX comes last, so that the balance is still out by its amount until then.
        const Importo importi[] = {
            {"AT.C.IV.01", "15000", "12000"}, {"PA.A.I", "10000", "10000"}, {"PA.D.07.a", "3000", "2500"},
            {"EC.A.01", "9000", "4000"},      {"EC.B.07", "7000", "4500"},  {"PA.A.XX", "2000", "-500"},
        };
        for (const Importo& i : importi) digita(bilancio, i.codice, i.attuale);
        // The amounts typed from here on go to the previous year's column, with the same item
        // codes.
        comandoPagina(bilancio->qdExplorerBar1, "CambioAnno");
        for (const Importo& i : importi) {
            if (QLatin1String(i.codice) == QLatin1String("PA.A.XX")) {
                // Before the last amount the summary warns of the previous year only.
                comandoPagina(bilancio->qdExplorerBar1, "Scheda2");
                // Label 33 warns about the current year and label 34 about the previous one. The
                // current year is complete here; the previous has 12000 against 10000 + 2500, so
                // 500 is still missing.
                EXPECT_FALSE(bilancio->etcLabel[33]->isVisibleTo(bilancio));
                EXPECT_TRUE(bilancio->etcLabel[34]->isVisibleTo(bilancio));
                EXPECT_EQ(bilancio->etcLabel[34]->text(),
                          "ATTENZIONE!!! Il bilancio al 31/12/" + primo + " risulta squadrato");
                // Back to the page with the grid, since the next amount needs its editor visible.
                comandoPagina(bilancio->qdExplorerBar1, "Scheda1");
            }
            digita(bilancio, i.codice, i.precedente);
        }
        // Nobody typed E.23: it is computed from the income items, 9000 - 7000 = 2000 in column 3
        // and 4000 - 4500 = -500 in column 4.
        EXPECT_EQ(cella(bilancio->grdInput0, "E.23", 3), "2.000");
        EXPECT_EQ(cella(bilancio->grdInput0, "E.23", 4), "-500");
        EXPECT_EQ(cella(bilancio->grdInput0, "AT", 3), cella(bilancio->grdInput0, "PA", 3));
        EXPECT_EQ(cella(bilancio->grdInput0, "AT", 4), "12.000");
        comandoPagina(bilancio->qdExplorerBar1, "Scheda2");
        EXPECT_FALSE(bilancio->etcLabel[33]->isVisibleTo(bilancio))
            << bilancio->etcLabel[33]->text().toStdString();
        EXPECT_FALSE(bilancio->etcLabel[34]->isVisibleTo(bilancio))
            << bilancio->etcLabel[34]->text().toStdString();
        EXPECT_FALSE(bilancio->etcLabel[9]->isVisibleTo(bilancio)) << "no difference";
        comandoPagina(bilancio->qdExplorerBar1, "Scheda1");
        conferma(bilancio->qdExplorerBar1);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !bilancio; }, 15000)) << MESSAGGI;
        EXPECT_TRUE(messaggi.isEmpty()) << MESSAGGI;
        const QString esercizioAttuale = "Esercizio" + secondo + ".mdb";
        // COLLATE BINARY compares and sorts by plain bytes, whatever collation the column
        // declares. The rows come as AT.C.IV.01, E.23 and PA.A.XX, so the last two lines are the
        // computed result and the typed one, and they agree.
        EXPECT_EQ(sql(esercizioAttuale,
                      "SELECT ImportoAnnoAttuale || '|' || ImportoAnnoPrecedente FROM BilancioUfficiale "
                      "WHERE codPianoContiCee COLLATE BINARY IN ('AT.C.IV.01', 'PA.A.XX', 'E.23') "
                      "ORDER BY codPianoContiCee COLLATE BINARY"),
                  "15000|12000\n2000|-500\n2000|-500");

        // Its printout, to PDF from the options dialog, read by pdftotext.
        p.comando("GestioneBilancio");
        bilancio = Finestra<frmGestioneBilancio>();
        ASSERT_TRUE(bilancio) << MESSAGGI;
        ASSERT_TRUE(QTest::qWaitFor([&] { return bilancio->qdExplorerBar1->SchedaInput() == 0; }, 15000));
        EXPECT_EQ(cella(bilancio->grdInput0, "AT.C.IV.01", 3), "15.000") << "the stored amounts shown again";
        // The command only shows the print options; the OK button then starts the printout instead
        // of saving the balance.
        comandoPagina(bilancio->qdExplorerBar1, "Stampa1");
        ASSERT_TRUE(bilancio->corStampa0->isVisible());
        {
            // Catches the file the program would open in a viewer. That is how the test learns the
            // name of the PDF, and no viewer starts.
            prova::AperturaIntercettata apertura;
            // Armed before the confirmation, which opens the modal print dialog and would
            // otherwise wait for a click that never comes.
            Quando<printengine::PrinterEngineForm>([](printengine::PrinterEngineForm* d) {
                QTest::mouseClick(d->findChild<QLabel*>("imgPDF"), Qt::LeftButton);
            });
            conferma(bilancio->qdExplorerBar1);
            ASSERT_TRUE(QTest::qWaitFor(
                [&] { return !apertura.aperti.filter(QRegularExpression("\\.pdf$")).isEmpty(); }, 60000))
                << MESSAGGI;
            const QString pdf = apertura.aperti.filter(QRegularExpression("\\.pdf$")).first();
            const QString testo = esegui("pdftotext", {"-layout", pdf, "-"});
            // The heading joins tax code, name and R.E.A. number from the two cards filled in
            // earlier. On paper the loss is written as (500), while the grid shows -500.
            for (const char* atteso :
                 {"12345678903 - Alfa & Beta S.r.l. - R.E.A. 654321", "PAG. 1", "Depositi bancari e postali",
                  "15.000", "12.000", "(500)", "UTILE (PERDITA) DELL'ESERCIZIO"})
                EXPECT_TRUE(testo.contains(QString::fromUtf8(atteso))) << atteso << "\n"
                                                                       << testo.left(3000).toStdString();
        }
        // The window must be enabled again after printing before it is closed.
        ASSERT_TRUE(QTest::qWaitFor([&] { return bilancio && bilancio->isEnabled(); }, 15000));
        bilancio->close();
        scorri();
        EXPECT_TRUE(messaggi.isEmpty()) << MESSAGGI;

        // A shareholder and a leased asset, each on the card the page's "add" opens.
        p.comando("Soci");
        QPointer<frmSoci> soci = Finestra<frmSoci>();
        ASSERT_TRUE(soci) << MESSAGGI;
        comandoPagina(soci->qdExplorerBar1, "Aggiungi");
        // View 2 is the card for a single record. Typing before it is open would miss its fields.
        ASSERT_EQ(soci->qdExplorerBar1->Visualizza(), 2);
        scrivi(soci->txtCognome, "Rossi");
        scrivi(soci->txtNome, "Mario");
        scrivi(soci->txtQuota, "6000");
        conferma(soci->qdExplorerBar1);
        EXPECT_TRUE(messaggi.isEmpty()) << MESSAGGI;
        // The card may still be open after saving, for instance ready for another record. It is
        // left with Cancel, so the window closes from its list and not from a record half entered.
        if (soci->qdExplorerBar1->Visualizza() == 2)
            QTest::mouseClick(soci->qdExplorerBar1->ButtonANNULLA(), Qt::LeftButton);
        scorri();
        soci->close();
        // The order number was not typed: the program gave the first shareholder 1. Exactly one
        // row also shows that the card left with Cancel saved nothing.
        EXPECT_EQ(sql(esercizioAttuale, "SELECT NumeroOrdine, Cognome, Nome, Quota FROM Soci"),
                  "1|Rossi|Mario|6000");

        p.comando("BeniInLeasing");
        QPointer<frmLeasing> leasing = Finestra<frmLeasing>();
        ASSERT_TRUE(leasing) << MESSAGGI;
        comandoPagina(leasing->qdExplorerBar1, "Aggiungi");
        ASSERT_EQ(leasing->qdExplorerBar1->Visualizza(), 2);
        scrivi(leasing->txtDescrizione, "Autocarro");
        scrivi(leasing->txtNrContratto, "4711");
        scrivi(leasing->txtDurata, "36");
        // Typed with the Italian decimal comma; the archive must hold the number 5.25 and not the
        // text or 525.
        scrivi(leasing->txtPercInteresse, "5,25");
        conferma(leasing->qdExplorerBar1);
        EXPECT_TRUE(messaggi.isEmpty()) << MESSAGGI;
        if (leasing->qdExplorerBar1->Visualizza() == 2)
            QTest::mouseClick(leasing->qdExplorerBar1->ButtonANNULLA(), Qt::LeftButton);
        scorri();
        leasing->close();
        EXPECT_EQ(sql(esercizioAttuale,
                      "SELECT NumeroContratto, DurataContratto, PercentualeInteresse FROM Leasing"),
                  "4711|36|5.25");
        // Saving the records also marks their macros as having rows: -1 is Visual Basic's True.
        // This is what the notes later draw on.
        EXPECT_EQ(sql(esercizioAttuale,
                      "SELECT CodiceMacro, PresenzaRighe FROM Macro WHERE CodiceMacro COLLATE BINARY IN "
                      "('BeniInLeasing', 'Bilancio') ORDER BY CodiceMacro COLLATE BINARY"),
                  "BeniInLeasing|-1\nBilancio|-1");
        // instr gives the position of the text, or 0, so the comparison prints 1 when the stored
        // table names the record. The shareholder is written with the surname first.
        for (const char* schema : {"Soci", "BeniInLeasing"})
            EXPECT_EQ(sql(esercizioAttuale,
                          QString("SELECT instr(ProspettoRtf, '%1') > 0 FROM Macro WHERE "
                                  "CodiceMacro COLLATE BINARY = '%2'")
                              .arg(schema == QLatin1String("Soci") ? "Rossi Mario" : "Autocarro", schema)),
                      "1")
                << schema;

        // The notes from the standard base texts, every one ticked, read by the office suite.
        p.comando("NotaIntegrativaCreazione");
        QPointer<frmCreazionePersonalizzata> scelta = Finestra<frmCreazionePersonalizzata>();
        ASSERT_TRUE(scelta) << MESSAGGI;
        // A click toggles the box, so it is made only when the box is not ticked. It lands near
        // the left edge, on the box itself, because the middle of a wide widget may lie outside
        // the part that reacts.
        if (!scelta->chkStandard->isChecked())
            QTest::mouseClick(scelta->chkStandard, Qt::LeftButton, {},
                              QPoint(6, scelta->chkStandard->height() / 2));
        conferma(scelta->qdExplorerBar1);
        // Confirming the choice opens the second window, where the texts are ticked and the notes
        // are created.
        QPointer<frmNotaIntegrativaCreazione> creazione = Finestra<frmNotaIntegrativaCreazione>();
        ASSERT_TRUE(creazione) << MESSAGGI;
        QTest::mouseClick(creazione->etcSeleziona[1], Qt::LeftButton);
        conferma(creazione->qdExplorerBar1);
        // The new company's schedules were never generated: asked for first, and generated.
        EXPECT_EQ(messaggi, (QStringList{"Gestione Prospetti Contabili: L'archivio prospetti è vuoto!\nVuoi "
                                         "generare, automaticamente, i prospetti adesso?",
                                         "Creazione Nota Integrativa: Vuoi visualizzare il risultato?"}));
        EXPECT_NE(sql(esercizioAttuale, "SELECT COUNT(*) FROM MacroDettagli"), "0");
        messaggi.clear();
        if (creazione) creazione->close();
        scorri();
        // The documents go into the folder of the year in line, which is the second year.
        const QString documenti = ditta + "Documenti" + secondo + "/";
        const QString nota = documenti + "Nota__Integrativa__ALFA.rtf";
        ASSERT_TRUE(QFileInfo::exists(nota)) << nota.toStdString();
        {
            int esito = -1;
            QTemporaryDir uscita;
            // The office suite gets a profile of its own in a temporary folder. With the user's
            // profile, an instance already running could take over the request, or its settings
            // could change the result.
            const QString profilo = QUrl::fromLocalFile(uscita.filePath("profilo")).toString();
            const QString resoconto = esegui("soffice",
                                             {"-env:UserInstallation=" + profilo, "--headless", "--norestore",
                                              "--convert-to", "txt:Text", "--outdir", uscita.path(), nota},
                                             &esito, 180000);
            EXPECT_EQ(esito, 0) << resoconto.toStdString();
            QFile f(uscita.filePath("Nota__Integrativa__ALFA.txt"));
            ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << resoconto.toStdString();
            // The texts looked for are plain ASCII, so reading the file as Latin-1 finds them
            // whatever happens to accented letters.
            const QString testo = QString::fromLatin1(f.readAll());
            for (const char* atteso : {"Alfa & Beta S.r.l.", "15.000", "Rossi Mario", "Autocarro"})
                EXPECT_TRUE(testo.contains(QString::fromLatin1(atteso))) << atteso << "\n"
                                                                         << testo.left(3000).toStdString();
            EXPECT_FALSE(testo.contains("[@")) << "a macro left unexpanded";
        }

        // The XBRL instance of the year, read by xmllint.
        p.comando("GenerazioneXBRL");
        QPointer<frmGenerazioneXBRL> xbrl = Finestra<frmGenerazioneXBRL>();
        ASSERT_TRUE(xbrl) << MESSAGGI;
        EXPECT_EQ(xbrl->txtFile->text(), "ALFA-" + secondo);
        conferma(xbrl->qdExplorerBar1);
        // One message means that no warning came before the result. It ends with the question
        // whether to view the file, which is answered no.
        ASSERT_EQ(messaggi.size(), 1);
        EXPECT_TRUE(messaggi[0].endsWith("Vuoi visualizzarlo?")) << MESSAGGI;
        messaggi.clear();
        if (xbrl) xbrl->close();
        scorri();
        const QString istanza = documenti + "ALFA-" + secondo + ".xbrl";
        {
            int esito = -1;
            // With --noout xmllint prints nothing for a well-formed file, so an empty text and
            // code 0 go together. It checks the form of the XML, not the taxonomy.
            EXPECT_EQ(esegui("xmllint", {"--noout", istanza}, &esito), "");
            EXPECT_EQ(esito, 0);
            // local-name() finds the element whatever its namespace prefix. string() takes the
            // first match in the document, so the expected 15000 and 2000 also show that the
            // current year's facts come before the previous year's.
            const auto fatto = [&](const QString& elemento) {
                return esegui("xmllint",
                              {"--xpath", "string(//*[local-name()='" + elemento + "'][1])", istanza})
                    .trimmed();
            };
            EXPECT_EQ(fatto("DisponibilitaLiquideDepositiBancariPostali"), "15000");
            EXPECT_EQ(fatto("PatrimonioNettoCapitale"), "10000");
            EXPECT_EQ(fatto("UtilePerditaEsercizio"), "2000");
            EXPECT_EQ(fatto("DatiAnagraficiDenominazione"), "Alfa & Beta S.r.l.");
        }

        // The three reclassified statements and the ratios, on the typed amounts.
        p.comando("StatoPatrimonialeFinanziario");
        QPointer<frmStatoPatrimonialeFinanziario> finanziario = Finestra<frmStatoPatrimonialeFinanziario>();
        ASSERT_TRUE(finanziario) << MESSAGGI;
        auto* g = finanziario->findChild<qdGriglia::GrigliaDati*>("grdInput0");
        ASSERT_TRUE(g);
        // The amounts come from the saved balance: 15000 and 12000 are the bank deposits of the
        // two years, and 12.000 below is the capital of 10000 plus the result of 2000. The two
        // rows compared last must agree, whatever their amount.
        EXPECT_EQ(cella(g, "LI", P::kAnnoAttuale), "15.000");
        EXPECT_EQ(cella(g, "LI", P::kAnnoPrecedente), "12.000");
        EXPECT_EQ(cella(g, "MP", P::kAnnoAttuale), "12.000");
        EXPECT_EQ(cella(g, "CI", P::kAnnoAttuale), cella(g, "CF", P::kAnnoAttuale));
        finanziario->close();
        scorri();

        p.comando("StatoPatrimonialeAreeFunzionali");
        QPointer<frmStatoPatrimonialeAreeFunzionali> funzionale =
            Finestra<frmStatoPatrimonialeAreeFunzionali>();
        ASSERT_TRUE(funzionale) << MESSAGGI;
        // The grid is looked up again in each window, because the pointer from before belongs to a
        // window already closed.
        g = funzionale->findChild<qdGriglia::GrigliaDati*>("grdInput0");
        ASSERT_TRUE(g);
        // The same balance grouped in another way: 15.000 is the deposits and 3.000 the debts
        // typed for the current year.
        EXPECT_EQ(cella(g, "CIO", P::kAnnoAttuale), "15.000");
        EXPECT_EQ(cella(g, "PO", P::kAnnoAttuale), "3.000");
        funzionale->close();
        scorri();

        p.comando("ContoEconomicoRiclassificato");
        QPointer<frmContoEconomicoRiclassificato> economico = Finestra<frmContoEconomicoRiclassificato>();
        ASSERT_TRUE(economico) << MESSAGGI;
        g = economico->findChild<qdGriglia::GrigliaDati*>("grdInput0");
        ASSERT_TRUE(g);
        EXPECT_EQ(cella(g, "RV", P::kAnnoAttuale), "9.000");
        EXPECT_EQ(cella(g, "RV", P::kAnnoPrecedente), "4.000");
        economico->close();
        scorri();

        p.comando("Solidita");
        QPointer<frmIndici> indici = Finestra<frmIndici>();
        ASSERT_TRUE(indici) << MESSAGGI;
        // The same window class serves a family of ratios, so the title shows that the command
        // opened the right one.
        EXPECT_EQ(indici->windowTitle(), "Indici di Solidità");
        g = indici->findChild<qdGriglia::GrigliaDati*>("grdInput0");
        ASSERT_TRUE(g);
        // No fixed asset was typed, so the margin is the whole equity: 10000 + 2000 = 12000 for
        // the current year and 10000 - 500 = 9500 for the previous one.
        EXPECT_EQ(cella(g, "MarPriStru", ix::kIndiceAttuale), "€ 12.000");
        EXPECT_EQ(cella(g, "MarPriStru", ix::kIndicePrecedente), "€ 9.500");
        indici->close();
        scorri();
        EXPECT_TRUE(messaggi.isEmpty()) << MESSAGGI;

        // The backup of the company in line through the wizard, checked by unzip.
        const QString destinazione = chiavetta.path() + "/copie";
        // The wizard is modal, so its whole walk is prepared here and runs inside the command
        // further down. Button 3 moves one step forward and button 4 finishes; a step that refused
        // to move would show in the check for step 5.
        Quando<frmWizardBackup>([&](frmWizardBackup* wb) {
            QPushButton** nav = wb->cmdNav;
            nav[3]->click();  // the selection: the companies
            EXPECT_TRUE(wb->chkAzienda->isChecked());
            nav[3]->click();  // the list: the company in line ticked
            // The equality works both ways: ALFA must be ticked, and every other company, DEMO
            // included, must not be.
            for (int i = 0; i < wb->lswElenco->topLevelItemCount(); ++i) {
                QTreeWidgetItem* r = wb->lswElenco->topLevelItem(i);
                EXPECT_EQ(r->checkState(0) == Qt::Checked, r->text(1).trimmed() == "ALFA")
                    << r->text(1).toStdString();
            }
            nav[3]->click();
            // This folder does not exist yet. Moving on raises the question about creating it,
            // which the message handler answers yes; the test later counts exactly one such
            // question.
            wb->txtTarget->setText(destinazione);
            nav[3]->click();  // the folder is made on the user's word
            nav[3]->click();  // the proposed note
            EXPECT_EQ(wb->PassoCorrente(), 5);
            nav[4]->click();
        });
        p.comando("CopiaDiSicurezza");
        copia = destinazione + "/Corvane.QDB";
        EXPECT_EQ(messaggi.filter("non esiste").size(), 1) << MESSAGGI;
        ASSERT_TRUE(QFileInfo::exists(copia)) << MESSAGGI;
        int esito = -1;
        // unzip -t unpacks every entry in memory and compares its checksum, so it reads the whole
        // backup and not just its list of files.
        const QString elenco = esegui("unzip", {"-t", copia}, &esito);
        EXPECT_EQ(esito, 0) << elenco.toStdString();
        EXPECT_TRUE(elenco.contains("No errors detected")) << elenco.toStdString();
        messaggi.clear();

        // Every table of the company's archives, then the company deleted.
        primaDellEliminazione = ArchiviAzienda(ditta);
        documentiPrima = provaaziende::Albero(documenti);
        EXPECT_TRUE(documentiPrima.contains("Nota__Integrativa__ALFA.rtf"));
        EXPECT_TRUE(documentiPrima.contains("ALFA-" + secondo + ".xbrl"));
        // Map keys come sorted, which puts DatiGenerali before the two years. The check also fails
        // if an archive is missing or there is one too many.
        EXPECT_EQ(primaDellEliminazione.keys(),
                  (QStringList{"DatiGenerali.mdb", "Esercizio" + primo + ".mdb", esercizioAttuale}));
        // Shows that the dump really holds data: two empty dumps would compare equal after the
        // restore. The quotes come from the shell's insert mode.
        EXPECT_TRUE(primaDellEliminazione.value(esercizioAttuale).contains("'Rossi'"));
        // A failed read leaves an error text in the dump. The same error before and after would
        // pass as equal data, so it is ruled out here.
        for (const QString& archivio : primaDellEliminazione)
            EXPECT_FALSE(archivio.contains("<errore"))
                << archivio.mid(archivio.indexOf("<errore")).toStdString();

        p.comando("EliminaAzienda");
        QPointer<frmEliminaAzienda> elimina = Finestra<frmEliminaAzienda>();
        ASSERT_TRUE(elimina) << MESSAGGI;
        QTest::keyClicks(elimina->txtDescrizione, "25203");
        conferma(elimina->qdExplorerBar1);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !elimina; }, 15000)) << MESSAGGI;
        // The folder is not erased but kept as ALFA.BAK, and the message tells the user where it
        // is. The original path must be gone and the studio's list must name DEMO alone.
        EXPECT_EQ(
            messaggi,
            QStringList{"Elimina azienda: Azienda ALFA - Alfa & Beta S.r.l. eliminata con successo!\nI dati "
                        "eliminati restano nella cartella '" +
                        p.dati() + "DIT/ALFA.BAK' finché non la si elimina."});
        EXPECT_FALSE(QFileInfo::exists(ditta));
        EXPECT_EQ(
            provaaziende::Sqlcipher(p.dati() + "DatiStudio.mdb", "SELECT trim(Codice) FROM ElencoAziende"),
            QStringList{"DEMO"});
        messaggi.clear();
    }

    // A second workstation: a fresh home and data folder, the backup restored there.
    Postazione p(messaggi);
    // The first workstation was taken down at the end of the block above, so this one starts on
    // clean global state and knows nothing of ALFA.
    ASSERT_TRUE(p.ok) << MESSAGGI;
    messaggi.clear();
    // Without this check, a company folder already there could make the restore look successful.
    ASSERT_FALSE(QFileInfo::exists(p.dati() + "DIT/ALFA"));
    // Both dialogs are armed before the command, since each opens while it runs: first the choice
    // of the backup file, then the list of its contents.
    Quando<QFileDialog>([&](QFileDialog* d) {
        d->selectFile(copia);
        // accept() is protected in QFileDialog but public in QDialog. It is virtual, so the call
        // through the base class still runs the file dialog's own version.
        static_cast<QDialog*>(d)->accept();
    });
    Quando<frmElementiArchivio>([](frmElementiArchivio* d) {
        EXPECT_TRUE(d->cmdRipristina->isEnabled());
        d->cmdRipristina->click();
    });
    p.comando("RipristinoCopia");
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return QFileInfo::exists(p.dati() + "DIT/ALFA/DatiGenerali.mdb"); }, 30000))
        << MESSAGGI;
    const QMap<QString, QString> dopo = ArchiviAzienda(p.dati() + "DIT/ALFA/");
    EXPECT_EQ(dopo.keys(), primaDellEliminazione.keys());
    // Notes and XBRL instance are compared by path and content hash; an empty text means no
    // difference.
    EXPECT_EQ(provaaziende::Differenze(documentiPrima,
                                       provaaziende::Albero(p.dati() + "DIT/ALFA/Documenti" + secondo + "/")),
              "");
    // Each archive is compared row by row through its dump, and the name of the one that differs
    // goes into the failure message.
    for (auto it = primaDellEliminazione.cbegin(); it != primaDellEliminazione.cend(); ++it)
        EXPECT_EQ(dopo.value(it.key()), it.value()) << it.key().toStdString();
    // The restore must also enter the company in this workstation's studio list, with its
    // description and next to DEMO; files alone would leave a company that nobody can open from
    // the list.
    EXPECT_EQ(
        provaaziende::Sqlcipher(
            p.dati() + "DatiStudio.mdb",
            "SELECT trim(Codice) || '|' || Descrizione FROM ElencoAziende ORDER BY Codice COLLATE BINARY"),
        (QStringList{"ALFA|Alfa & Beta S.r.l.", "DEMO|DITTA DIMOSTRATIVA S.R.L."}));
}

}  // namespace
