// The help: topics shown in our help window over a help folder, names checked, owner by
// HHShowOnTop, keyword lookup, search, pop-ups and the fixed answers of the engine members.
#include "classlib/HTMLHelp.h"
#include "platform/vb/MsgBox.h"
#include "tests/support/CartellaProva.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QMap>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTest>
#include <QTextBrowser>
#include <QTreeWidget>

namespace {

// The three texts go in through one arg call, which replaces the markers in a single pass, so a
// percent sign inside a text is not taken for a marker. They are inserted as HTML without
// escaping, which lets a body contain links. The bytes are UTF-8, as the page declares.
QByteArray pagina(const char* titolo, const char* parole, const char* corpo) {
    return QStringLiteral(
               "<html><head><meta charset=\"utf-8\"><meta name=\"keywords\" content=\"%2\">"
               "<title>%1</title></head><body>%3</body></html>")
        .arg(QString::fromUtf8(titolo), QString::fromUtf8(parole), QString::fromUtf8(corpo))
        .toUtf8();
}

// A help folder beside a help-file name, and the messages the class shows.
struct Guida : ::testing::Test {
    // Declared before the help object, so that the folder is still there while that object is
    // destroyed.
    CartellaProva cartella;
    HTMLHelp h;
    QWidget chiamante;
    QStringList messaggi;
    vb::IntercettaMsgBox prima;

    void SetUp() override {
        // The links name Zeta before ApriAzienda on purpose: the contents test expects the order
        // of this page and not the alphabetical one.
        cartella.scrivi("help/index.HTM",
                        pagina("Guida", "sommario",
                               "<a href=\"Zeta.HTM\">Zeta</a> <a href=\"ApriAzienda.HTM\">Apri</a>"));
        cartella.scrivi("help/ApriAzienda.HTM", pagina("Apertura di un'azienda", "azienda; apertura",
                                                       "Scegliere l'azienda e l'esercizio."));
        cartella.scrivi("help/Zeta.HTM",
                        pagina("Ultima pagina", "partita IVA", "Il bilancio dell'esercizio."));
        cartella.scrivi("help/Popup.txt", ".topic 10\nPrimo testo\n.topic 20\nSecondo testo\n");
        // No file of this name is written here: the pages are found in the "help" folder beside
        // it.
        h.CHMFile(cartella.file("Corvane.chm"));
        // Messages are kept as "title: text" and answered with OK, so no box waits for a user.
        // This is why the expected texts begin with "HTML Help Class: ".
        prima = vb::ImpostaIntercettaMsgBox([this](const QString& m, int, const QString& t) {
            messaggi << t + ": " + m;
            return int(vb::vbOK);
        });
    }
    // The help window may be owned by the calling widget of this fixture, so it is closed first.
    // The handler refers to the fixture and must be taken away before the fixture goes.
    void TearDown() override {
        h.HHClose();
        vb::ImpostaIntercettaMsgBox(prima);
    }
};

// The topic is asked for in lower case and reported under the real name of the file.
TEST_F(Guida, MostraLArgomentoSenzaRiguardoAlleMaiuscole) {
    h.HHShowOnTop(true);
    h.HHTopicURL("apriazienda.htm");
    h.HHDisplayTopicURL(&chiamante);
    ASSERT_NE(h.Finestra(), nullptr);
    EXPECT_EQ(h.Finestra()->ArgomentoCorrente(), "ApriAzienda.HTM");
    EXPECT_TRUE(h.Finestra()->Browser()->toPlainText().contains("Scegliere l'azienda"));
    EXPECT_TRUE(h.Finestra()->isVisible());
    EXPECT_EQ(h.Finestra()->parentWidget(), &chiamante);  // on top: owned by the calling window
    EXPECT_NE(h.HHWndHandle(), 0);
    EXPECT_TRUE(messaggi.isEmpty());

    // Changing the setting affects the next display, even though a window is already open.
    h.HHShowOnTop(false);
    h.HHTopicURL("Zeta.HTM");
    h.HHDisplayTopicURL(&chiamante);
    EXPECT_EQ(h.Finestra()->parentWidget(), nullptr);  // owned by no window
    EXPECT_EQ(h.Finestra()->ArgomentoCorrente(), "Zeta.HTM");

    h.HHTopicURL("Manca.HTM");
    h.HHDisplayTopicURL(&chiamante);
    // A valid name with no page behind it still opens the window, and the page shown says that the
    // topic was not found.
    EXPECT_TRUE(h.Finestra()->Browser()->toPlainText().contains("Argomento non trovato"));
}

// Esc closes the help window, whichever of its parts has the keys: the page, the index's box.
TEST_F(Guida, EscChiudeLaFinestraDellaGuida) {
    for (const char* parte : {"brwArgomento", "txtIndice"}) {
        // Deferred deletions are not run by ordinary event processing outside an event loop, so
        // they are sent explicitly; otherwise the second round could still meet the window closed
        // in the first.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);  // a window closed before
        h.HHTopicURL("ApriAzienda.HTM");
        h.HHDisplayTopicURL(&chiamante);
        HTMLHelpViewer* v = h.Finestra();
        ASSERT_NE(v, nullptr);
        QApplication::setActiveWindow(v);
        ASSERT_TRUE(QTest::qWaitForWindowActive(v)) << parte;
        // The index box is on the second tab, and a widget on a hidden tab cannot take the focus.
        if (auto* schede = v->findChild<QTabWidget*>("tabGuida"))
            schede->setCurrentIndex(QLatin1String(parte) == "txtIndice" ? 1 : 0);
        auto* w = v->findChild<QWidget*>(parte);
        ASSERT_NE(w, nullptr) << parte;
        w->setFocus();
        EXPECT_TRUE(w->hasFocus()) << parte;
        QTest::keyClick(w, Qt::Key_Escape);
        // Closing may destroy the window or only hide it; both count as closed.
        EXPECT_TRUE(!h.Finestra() || !h.Finestra()->isVisible()) << parte;
    }
}

// Three kinds of wrong file: an extension that is not accepted, a full path that does not exist,
// and a bare name. In the first two a message is given and no window is created.
TEST_F(Guida, NomiDiFileNonValidiOMancanti) {
    h.CHMFile(cartella.file("Guida.txt"));
    h.HHDisplayTopicURL(&chiamante);
    EXPECT_EQ(h.Finestra(), nullptr);
    ASSERT_EQ(messaggi.size(), 1);
    EXPECT_EQ(messaggi[0],
              "HTML Help Class: " + cartella.file("Guida.txt") + " is not a valid HTML Help file.");

    messaggi.clear();
    h.CHMFile("/non/esiste/Corvane.chm");
    h.HHDisplayContents(&chiamante);
    EXPECT_EQ(h.Finestra(), nullptr);
    ASSERT_EQ(messaggi.size(), 1);
    EXPECT_EQ(messaggi[0],
              "HTML Help Class: The file /non/esiste/Corvane.chm does not exist.\n"
              "Please make sure the correct path and file name have been specified.");

    messaggi.clear();
    // A named variable is needed, since the method rewrites the text of its caller with the
    // completed path.
    QString nudo = "NessunaGuida.chm";  // a bare name is completed with the library's data folder
    h.EnsureFileExists(nudo);
    EXPECT_TRUE(nudo.endsWith("/share/corvane/NessunaGuida.chm")) << nudo.toStdString();
    // With no window open the handle is 0, and asking for it also gives a message, read on the
    // next line.
    EXPECT_EQ(h.HHWndHandle(), 0);
    EXPECT_TRUE(messaggi.last().endsWith("No HTML Help window handle to retrieve."));
}

// A valid topic is returned in a normal form: backslashes become slashes, a leading "./" and the
// part from "#" are dropped. The answer is empty for anything that leaves the help folder or is
// absolute, a URL, a drive path or a home path. "sub/../../x.HTM" goes down one level and up two,
// so it ends outside.
TEST_F(Guida, GliArgomentiSonoNomiRelativiDellaCartella) {
    struct Caso {
        const char* topic;
        const char* atteso;
    };
    const Caso casi[] = {{"ApriAzienda.HTM", "ApriAzienda.HTM"},
                         {"sub\\Pagina.HTM", "sub/Pagina.HTM"},
                         {"./Zeta.HTM#sezione", "Zeta.HTM"},
                         {"../segreto.HTM", ""},
                         {"sub/../../x.HTM", ""},
                         {"/etc/passwd", ""},
                         {"http://esempio.it/x.htm", ""},
                         {"file:///etc/passwd", ""},
                         {"C:\\Guida\\x.htm", ""},
                         {"~/x.htm", ""}};
    for (const Caso& c : casi)
        EXPECT_EQ(HTMLHelp::TopicoValido(QString::fromUtf8(c.topic)), QString::fromUtf8(c.atteso)) << c.topic;

    // A name that is not valid is stopped before any window opens, unlike a valid name with no
    // page, which opens one.
    h.HHTopicURL("../../etc/passwd");
    h.HHDisplayTopicURL(&chiamante);
    EXPECT_EQ(h.Finestra(), nullptr);
    ASSERT_EQ(messaggi.size(), 1);
    EXPECT_TRUE(messaggi[0].contains(QString::fromUtf8("non è valido")));
}

// One window serves the contents, the search and the keywords; each display call changes the topic
// it shows.
TEST_F(Guida, SommarioIndiceRicercaEParoleChiave) {
    h.HHDisplayContents(&chiamante);
    ASSERT_NE(h.Finestra(), nullptr);
    auto* sommario = h.Finestra()->findChild<QTreeWidget*>("tvwSommario");
    ASSERT_NE(sommario, nullptr);
    // The three HTML pages only: the pop-up text file in the same folder is not a page.
    ASSERT_EQ(sommario->topLevelItemCount(), 3);
    EXPECT_EQ(sommario->topLevelItem(0)->text(0), "Guida");
    EXPECT_EQ(sommario->topLevelItem(1)->text(0), "Ultima pagina");  // the index page's order
    EXPECT_EQ(sommario->topLevelItem(2)->text(0), "Apertura di un'azienda");
    EXPECT_EQ(h.Finestra()->ArgomentoCorrente(), "index.HTM");

    // Every word must be found, whatever its case. "esercizio" is in two pages but "bilancio" in
    // one, so a single result shows that the words are not alternatives.
    const QList<int> trovate = h.Finestra()->Cerca("BILANCIO esercizio");
    ASSERT_EQ(trovate.size(), 1);
    // The search returns positions in the list of pages, not file names.
    EXPECT_EQ(h.Finestra()->Pagine().at(trovate[0]).file, "Zeta.HTM");

    // The keyword is written "partita IVA" in the page, so this lookup also ignores case.
    h.HHKeyword("Partita IVA");
    h.HHDisplayKeyword(&chiamante);
    EXPECT_EQ(h.Finestra()->ArgomentoCorrente(), "Zeta.HTM");

    // A keyword with no page gives the message and title set here. Once a default topic is set,
    // the same failed lookup shows that topic.
    h.HHKeyword("nulla");
    h.HHMsgText("Nessun argomento trovato");
    h.HHMsgTitle("Guida");
    h.HHDisplayKeyword(&chiamante);
    ASSERT_FALSE(messaggi.isEmpty());
    EXPECT_EQ(messaggi.last(), "Guida: Nessun argomento trovato");
    h.HHDefaultURL("ApriAzienda.HTM");
    h.HHDisplayKeyword(&chiamante);
    EXPECT_EQ(h.Finestra()->ArgomentoCorrente(), "ApriAzienda.HTM");

    h.HHClose();
    EXPECT_EQ(h.Finestra(), nullptr);
}

TEST_F(Guida, LIndiceNominaOgniParolaUnaVolta) {
    // A keyword of two pages (in two cases) and a title that is another page's keyword.
    cartella.scrivi("help/Chiusura.HTM", pagina("Apertura", "AZIENDA; chiusura", "Chiudere l'azienda."));
    // The extra page was written after the help file had been set and is still listed, so the
    // folder is read when the help is displayed.
    h.HHDisplayIndex(&chiamante);
    ASSERT_NE(h.Finestra(), nullptr);
    auto* indice = h.Finestra()->findChild<QListWidget*>("lstIndice");
    ASSERT_NE(indice, nullptr);
    QStringList voci;
    for (int i = 0; i < indice->count(); ++i) voci << indice->item(i)->text();
    // Entries that differ only in case are merged. "apertura" is a keyword of one page and the
    // title of another, so it stands once with both pages indented below; "azienda" and "AZIENDA"
    // join in the same way. An entry that leads to a single page has no lines below it. The
    // sorting ignores case: "Guida" falls between "chiusura" and "partita IVA".
    EXPECT_EQ(voci,
              (QStringList{"apertura", "    Apertura di un'azienda", "    Apertura", "Apertura di un'azienda",
                           "azienda", "    Apertura di un'azienda", "    Apertura", "chiusura", "Guida",
                           "partita IVA", "sommario", "Ultima pagina"}))
        << voci.join(" | ").toStdString();
    // The pages under a keyword go with it when the index is filtered.
    auto* filtro = h.Finestra()->findChild<QLineEdit*>("txtIndice");
    ASSERT_NE(filtro, nullptr);
    // The filter looks at the beginning of an entry: "Apertura di un'azienda" contains "azi" and
    // is hidden as an entry, but the same title stays visible as a page under "azienda".
    filtro->setText("azi");
    QStringList visibili;
    for (int i = 0; i < indice->count(); ++i)
        if (!indice->item(i)->isHidden()) visibili << indice->item(i)->text();
    EXPECT_EQ(visibili, (QStringList{"azienda", "    Apertura di un'azienda", "    Apertura"}))
        << visibili.join(" | ").toStdString();
}

TEST_F(Guida, PopupDiTestoEDelFileDellaGuida) {
    h.HHPopupType(HH_TEXT_POPUP);
    h.HHDisplayPopup(&chiamante);  // an empty text shows nothing
    EXPECT_EQ(h.Popup(), nullptr);
    h.HHPopupText("Aiuto rapido");
    // Red is in the lowest byte of the number: 0xC0FFFF gives red FF, green FF and blue C0.
    h.HHPopupBackColor(0xC0FFFF);
    h.HHDisplayPopup(&chiamante);
    ASSERT_NE(h.Popup(), nullptr);
    EXPECT_TRUE(h.Popup()->Visibile());
    EXPECT_EQ(h.Popup()->Finestra()->sfondo(), QColor(0xFF, 0xFF, 0xC0));
    // Colours set for a pop-up serve one display only, so set them again before each one that
    // needs them.
    h.HHDisplayPopup(&chiamante);  // the styling does not carry over
    EXPECT_NE(h.Popup()->Finestra()->sfondo(), QColor(0xFF, 0xFF, 0xC0));

    h.HHPopupType(HH_CHM_POPUP);
    h.HHPopupFile("Popup.txt");
    // The number selects the text after the line ".topic 20" in the pop-up file.
    h.HHPopupID(20);
    h.HHDisplayPopup(&chiamante);
    EXPECT_EQ(h.Popup()->TipText(), "Secondo testo");
    // Pop-up texts are read from a text file; a name with another extension is refused with a
    // message.
    h.HHPopupFile("Popup.htm");
    h.HHDisplayPopup(&chiamante);
    EXPECT_TRUE(messaggi.last().endsWith("', is not a valid popup file."));

    h.HHPopupType(HH_RESOURCE_POPUP);
    h.HHDisplayPopup(&chiamante);
    // This type of pop-up ends in an error, which the caller can read from LastError.
    EXPECT_EQ(h.LastError().Number, 326);
}

TEST_F(Guida, LaRegistrazioneFaTrovareLaGuidaPerNome) {
    // Registering shortens the text passed in, so the path is kept in a variable, and later calls
    // start from a fresh copy.
    QString file = cartella.file("Corvane.chm");
    h.HHRegister(file);
    EXPECT_EQ(file, "Corvane.chm") << "the caller's text becomes the file name";
    EXPECT_TRUE(h.HHRegFileExists());
    EXPECT_EQ(h.HHRegFileName(), "Corvane.chm");
    EXPECT_EQ(h.HHRegFilePath(), cartella.percorso());
    EXPECT_TRUE(messaggi.isEmpty()) << messaggi.join('\n').toStdString();

    // Another help object finds the registered folder from the bare name.
    HTMLHelp altra;
    // The registration is shared between help objects and the name is looked up without regard to
    // case. Only a bare name is given here, so the folder can come from nowhere else.
    altra.CHMFile("CORVANE.chm");
    altra.HHTopicURL("Zeta.HTM");
    altra.HHDisplayTopicURL(&chiamante);
    ASSERT_NE(altra.Finestra(), nullptr) << messaggi.join('\n').toStdString();
    EXPECT_EQ(altra.Finestra()->ArgomentoCorrente(), "Zeta.HTM");
    // The fixture closes its own help object only; this second one is closed here, while the
    // calling widget still exists.
    altra.HHClose();

    QString ancora = cartella.file("Corvane.chm");
    h.HHRegister(ancora);
    // The first registration gave no message, so the one counted here comes from repeating it.
    ASSERT_EQ(messaggi.size(), 1);
    EXPECT_EQ(messaggi.last(), "HTML Help Class: The file " + cartella.file("Corvane.chm") +
                                   " is already registered.  HHRegister will not be run as no action need be "
                                   "taken.");

    QString via = cartella.file("Corvane.chm");
    h.HHUnRegister(via);
    EXPECT_EQ(via, "Corvane.chm");
    EXPECT_FALSE(h.HHRegFileExists());
    EXPECT_EQ(h.HHRegFileName(), "");
    // The first call has already shortened the variable, which is why the message names the file
    // without its folder.
    h.HHUnRegister(via);
    // One message from the repeated registration and one from this call: the removal that
    // succeeded gave none.
    ASSERT_EQ(messaggi.size(), 2);
    EXPECT_EQ(messaggi.last(),
              "HTML Help Class: The file Corvane.chm is not registered.  HHUnRegister will not be run as no "
              "action need be taken.");
}

TEST_F(Guida, SenzaRegistrazioneEVersioniFisse) {
    QString nome = cartella.file("Corvane.chm");
    // There are two different negative answers: a file that is not registered gives false, while
    // an empty name gives an Empty variant, checked below with IsEmpty.
    EXPECT_EQ(h.HHCheckRegistry(nome).CBool(), false);
    EXPECT_FALSE(h.HHRegFileExists());
    EXPECT_EQ(h.HHRegFileName(), "");
    QString vuoto;
    EXPECT_TRUE(h.HHCheckRegistry(vuoto).IsEmpty());
    EXPECT_TRUE(h.HHInstalled());
    EXPECT_TRUE(h.HHVerifyMinConfig(HH_1_3, IE_5_01));
    // The first number is above the version that the class answers for, so the requirement is not
    // met.
    EXPECT_FALSE(h.HHVerifyMinConfig(99, IE_5_01));
    EXPECT_EQ(h.HHFriendlyName(), "1.3");
    EXPECT_EQ(h.HHSetHelpFile(2), "Library.txt");
    EXPECT_EQ(h.HHSetHelpFile(3), "");
    EXPECT_TRUE(h.HHSetHelpFile(1).endsWith("/Library.chm"));
}

TEST(GuidaDistribuita, LePagineSonoCompleteEIlSommarioPortaAPagineEsistenti) {
    const QString cartella = QStringLiteral(CORVANE_SOURCE_DIR "/resources/help");
    const QDir d(cartella);
    const QStringList pagine = d.entryList({"*.HTM"}, QDir::Files);
    // Without this check an empty or misplaced folder would pass, since the loop below would have
    // nothing to look at.
    ASSERT_TRUE(pagine.contains("index.HTM"));
    for (const QString& p : pagine) {
        QFile f(d.filePath(p));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QString html = QString::fromUtf8(f.readAll());
        EXPECT_TRUE(html.contains("<meta charset=\"utf-8\">")) << p.toStdString();
        EXPECT_TRUE(html.contains("<title>")) << p.toStdString();
        // The pattern takes links without a "#" part. Each one must name a file in the help
        // folder, so a web address in a page would fail the test.
        auto link = QRegularExpression("href=\"([^\"#]+)\"").globalMatch(html);
        while (link.hasNext()) {
            const QString bersaglio = link.next().captured(1);
            EXPECT_TRUE(d.exists(bersaglio)) << p.toStdString() << " -> " << bersaglio.toStdString();
        }
    }

    // What the build ships: the pages and pop-up texts, nothing of the build itself.
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral(CORVANE_BUILD_SHARE "/help/CMakeLists.txt")));
    EXPECT_TRUE(QFileInfo::exists(QStringLiteral(CORVANE_BUILD_SHARE "/help/index.HTM")));

    HTMLHelp h;
    QWidget chiamante;
    h.CHMFile(cartella);  // a folder names itself as the help
    h.HHTopicURL("AziendaDatiCee.HTM");
    h.HHDisplayTopicURL(&chiamante);
    ASSERT_NE(h.Finestra(), nullptr);
    EXPECT_EQ(h.Finestra()->ArgomentoCorrente(), "AziendaDatiCee.HTM");
    // The calling widget is declared after the help object and is destroyed first, so the window
    // is closed while both exist.
    h.HHClose();
}

// F1 on a window shows the topic of its page's help number: each window's page (mnuX.HTM) carries
// the number of its topic (X.HTM), and no two topics share a number.
TEST(GuidaDistribuita, OgniPaginaDiFinestraPortaAlSuoArgomento) {
    const QDir guida(QStringLiteral(CORVANE_SOURCE_DIR "/resources/help"));
    const QDir menu(QStringLiteral(CORVANE_SOURCE_DIR "/resources/Menu"));
    const QRegularExpression contesto("<meta name=\"context-id\" content=\"([0-9]+)\">");
    const QRegularExpression idHelp("IDHelp\">([0-9]+)<");
    // A file that cannot be opened reads as an empty text. No pattern matches it, so the loops
    // treat a missing page like one without a number.
    auto leggi = [](const QString& percorso) {
        QFile f(percorso);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    };
    // Maps each help number to the page that carries it, so that a duplicate can be reported with
    // both names.
    QMap<QString, QString> numeri;
    for (const QString& p : guida.entryList({"*.HTM"}, QDir::Files)) {
        const auto m = contesto.match(leggi(guida.filePath(p)));
        if (!m.hasMatch()) continue;
        EXPECT_FALSE(numeri.contains(m.captured(1))) << m.captured(1).toStdString() << ": " << p.toStdString()
                                                     << ", " << numeri.value(m.captured(1)).toStdString();
        numeri.insert(m.captured(1), p);
    }
    int confrontate = 0;
    for (const QString& p : menu.entryList({"mnu*.HTM"}, QDir::Files)) {
        // Drops the three letters "mnu" to get the name of the topic: mnuX.HTM becomes X.HTM.
        const QString argomento = p.mid(3);
        const auto m = contesto.match(leggi(guida.filePath(argomento)));
        // A window page whose topic is missing or has no number is passed over. Once the topic has
        // one, the window page must carry a number too, and the same one.
        if (!m.hasMatch()) continue;
        const auto id = idHelp.match(leggi(menu.filePath(p)));
        ASSERT_TRUE(id.hasMatch()) << p.toStdString();
        EXPECT_EQ(id.captured(1).toStdString(), m.captured(1).toStdString()) << p.toStdString();
        ++confrontate;
    }
    // Since pages can be skipped above, a changed pattern or folder could leave nothing compared;
    // at least 21 pairs must have been checked.
    EXPECT_GT(confrontate, 20);
}

}  // namespace
