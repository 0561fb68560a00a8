// The common dialogs' wrapper and hook, offscreen, driven as a person drives Qt's dialogs (a
// click in the file list, a folder typed and Enter, the type chosen with the keys, OK): the
// events the hook raises and their order, the OK a handler refuses, the messages routed by
// name; the page setup from the caller's margins; a file's title; the memory block owner.
#include "AmbienteStampa.h"
#include "support/Quando.h"

#include "printengine/GCommonDialog.h"
#include "printengine/cCommonDialog.h"
#include "printengine/cMemory.h"
#include "printengine/mDialogHook.h"

#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QGroupBox>
#include <QLineEdit>
#include <QListView>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <cstring>

using namespace prova;

namespace {

// Runs the action on the modal window once it is up (the dialog's exec is running).
void quandoAperta(std::function<void(QWidget*)> azione) {
    QuandoAperta(std::move(azione), 10000);
}

// Each event of the object by its name, and the dialogs the events named.
struct Eventi {
    QStringList nomi;
    QList<QWidget*> finestre;
    int rifiuti = 0;  // how many OKs the handler refuses
    explicit Eventi(cCommonDialog& d) {
        const auto nota = [this](const char* nome, QWidget* hDlg) {
            nomi << QString::fromLatin1(nome);
            finestre << hDlg;
        };
        QObject::connect(&d, &cCommonDialog::InitDialog, [=](QWidget* h) { nota("InitDialog", h); });
        QObject::connect(&d, &cCommonDialog::FileChange, [=](QWidget* h) { nota("FileChange", h); });
        QObject::connect(&d, &cCommonDialog::FolderChange, [=](QWidget* h) { nota("FolderChange", h); });
        QObject::connect(&d, &cCommonDialog::TypeChange, [=](QWidget* h) { nota("TypeChange", h); });
        QObject::connect(&d, &cCommonDialog::DialogClose, [this] { nomi << "DialogClose"; });
        QObject::connect(&d, &cCommonDialog::ConfirmOK, [this](bool& annulla) {
            nomi << "ConfirmOK";
            if (rifiuti > 0) {
                --rifiuti;
                annulla = true;
            }
        });
        QObject::connect(&d, &cCommonDialog::WMCommand, [this](QWidget*, long& w, long& l) {
            nomi << QStringLiteral("WMCommand %1 %2").arg(w).arg(l);
        });
    }
};

// The rows of the file list, once the dialog's model has read its folder.
QListView* elencoPronto(QWidget* dialogo, int righe) {
    auto* elenco = dialogo->findChild<QListView*>("listView");
    EXPECT_TRUE(elenco);
    if (!elenco) return nullptr;
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return elenco->model()->rowCount(elenco->rootIndex()) >= righe; }, 5000));
    return elenco;
}

}  // namespace

TEST(DialogoComune, IlGancioRiferisceOgniPassoDelDialogoDeiFile) {
    Ambiente a;
    a.cartella.scrivi("documenti/Bilancio.pdf", "x");
    a.cartella.scrivi("documenti/Nota.pdf", "x");
    a.cartella.scrivi("documenti/anni/2025.pdf", "x");
    cCommonDialog d;
    d.HookDialog(true);
    d.Filter("Documento PDF (*.PDF)|*.pdf|Tutti i file (*.*)|*.*");
    d.InitDir(a.cartella.file("documenti"));
    Eventi eventi(d);
    eventi.rifiuti = 1;
    bool apertoDopoIlRifiuto = false;
    QStringList instradati;
    QWidget* dialogo = nullptr;
    quandoAperta([&](QWidget* w) {
        dialogo = w;
        // A click on a file of the list, then a folder typed and Enter.
        QListView* elenco = elencoPronto(w, 3);
        ASSERT_TRUE(elenco);
        const QRect riga = elenco->visualRect(elenco->model()->index(1, 0, elenco->rootIndex()));
        QTest::mouseClick(elenco->viewport(), Qt::LeftButton, {}, riga.center());
        auto* nome = w->findChild<QLineEdit*>("fileNameEdit");
        nome->setFocus();
        nome->clear();
        QTest::keyClicks(nome, "anni");
        QTest::keyClick(nome, Qt::Key_Return);
        ASSERT_TRUE(QTest::qWaitFor([&] { return eventi.nomi.contains("FolderChange"); }, 5000));
        // The type, chosen with the keys.
        auto* tipi = w->findChild<QComboBox*>("fileTypeCombo");
        tipi->setFocus();
        QTest::keyClick(tipi, Qt::Key_Down);
        // A command and an unknown notification through the hook procedure, by hand.
        instradati << QString::number(mDialogHook::FileDialogHookProc(w, mDialogHook::kWmCommand, 5, 7))
                   << QString::number(mDialogHook::FileDialogHookProc(w, mDialogHook::kWmNotify, 0, -999))
                   << QString::number(mDialogHook::FileDialogHookProc(w, 999, 0, 0));
        // OK, refused by the handler: the dialog stays; OK again.
        nome->setFocus();
        nome->clear();
        QTest::keyClicks(nome, "2025.pdf");
        QTest::keyClick(nome, Qt::Key_Return);
        QApplication::processEvents();
        apertoDopoIlRifiuto = w->isVisible();
        QTest::keyClick(nome, Qt::Key_Return);
    });
    d.ShowOpen();
    EXPECT_TRUE(apertoDopoIlRifiuto) << "a refused OK keeps the dialog open";
    EXPECT_EQ(d.Filename(), a.cartella.file("documenti/anni/2025.pdf"));
    EXPECT_EQ(instradati, (QStringList{"0", "0", "0"}));
    // Entering the folder empties the selection: a second FileChange follows FolderChange.
    EXPECT_EQ(eventi.nomi,
              (QStringList{"InitDialog", "FileChange", "FolderChange", "FileChange", "TypeChange",
                           "WMCommand 5 7", "ConfirmOK", "ConfirmOK", "DialogClose"}))
        << eventi.nomi.join(", ").toStdString();
    ASSERT_NE(dialogo, nullptr);
    EXPECT_EQ(eventi.finestre, QList<QWidget*>(5, dialogo)) << "hDlg is the dialog itself";
    EXPECT_EQ(mDialogHook::HookOwner(), nullptr) << "the hook is let go once the dialog has ended";
    EXPECT_EQ(mDialogHook::FileDialogHookProc(nullptr, mDialogHook::kWmInitDialog, 0, 0), 0);
    // The hook's bits join the flags the dialog ended with (explorer style, enable hook).
    EXPECT_EQ(d.flags() & 0x80020, 0x80020);

    // Without the hook no event comes; the colour dialog, hooked, tells its showing and its end.
    eventi.nomi.clear();
    eventi.finestre.clear();
    d.HookDialog(false);
    quandoAperta([](QWidget* w) { qobject_cast<QDialog*>(w)->reject(); });
    d.ShowOpen();
    EXPECT_TRUE(eventi.nomi.isEmpty()) << eventi.nomi.join(", ").toStdString();
    d.HookDialog(true);
    quandoAperta([&](QWidget* w) {
        dialogo = w;
        qobject_cast<QDialog*>(w)->accept();
    });
    d.ShowColor();
    EXPECT_EQ(eventi.nomi, (QStringList{"InitDialog", "DialogClose"}));
    EXPECT_EQ(eventi.finestre, QList<QWidget*>{dialogo});
}

// The dialog is centred over the window given, or over the screen's work area; its size is
// read as the window's.
TEST(DialogoComune, CentreDialogEGetDialogSize) {
    QWidget sopra;
    sopra.setGeometry(100, 100, 600, 400);
    sopra.show();
    QDialog dialogo;
    dialogo.resize(200, 100);
    dialogo.show();
    QApplication::processEvents();
    cCommonDialog d;
    d.CentreDialog(&dialogo, &sopra);
    long l = 0, t = 0, w = 0, h = 0;
    d.GetDialogSize(&dialogo, l, t, w, h);
    const QRect sotto = sopra.frameGeometry(), proprio = dialogo.frameGeometry();
    EXPECT_EQ(l, sotto.left() + (sotto.width() - proprio.width()) / 2);
    EXPECT_EQ(t, sotto.top() + (sotto.height() - proprio.height()) / 2);
    EXPECT_EQ(w, proprio.width());
    EXPECT_EQ(h, proprio.height());
    d.GetDialogSize(nullptr, l, t, w, h);
    EXPECT_EQ(l + t + w + h, 0);
}

TEST(DialogoComune, IlTitoloDiUnFile) {
    const struct {
        QString percorso, titolo;
    } casi[] = {
        {"/home/u/documenti/Bilancio 2025.pdf", "Bilancio 2025.pdf"},
        {"C:\\Lavori\\Nota.rtf", "Nota.rtf"},
        {"Nota.rtf", "Nota.rtf"},
        {"/home/u/documenti/", ""},
        {"", ""},
        {"/a/" + QString(259, u'x'), QString(259, u'x')},
        {"/a/" + QString(260, u'x'), ""},
    };
    for (const auto& c : casi)
        EXPECT_EQ(GCommonDialog::VBGetFileTitle(c.percorso), c.titolo) << c.percorso.left(40).toStdString();
}

// The template's bit of the flags stays with the "2" functions when an instance holds the
// template, and is cleared by the functions without a template.
TEST(DialogoComune, SenzaModelloIlBitDelModelloCade) {
    Ambiente a;
    const QString file = a.cartella.scrivi("documenti/Bilancio.pdf", "x");
    for (bool conModello : {true, false}) {
        GCommonDialog g;
        GCommonDialog::ArgomentiFile f;
        f.cartella = a.cartella.file("documenti");
        f.flags = 0x40;
        f.istanza = 5;
        f.modello = 101;
        quandoAperta([&](QWidget* w) {
            qobject_cast<QFileDialog*>(w)->selectFile(file);
            qobject_cast<QDialog*>(w)->accept();
        });
        ASSERT_TRUE(conModello ? g.VBGetOpenFileName2(f, nullptr) : g.VBGetOpenFileName(f, nullptr));
        EXPECT_EQ(f.flags & 0x40, conModello ? 0x40 : 0) << conModello;
        EXPECT_EQ(f.istanza, 5);
        EXPECT_EQ(f.nomeFile, file);
    }
}

// The page setup starts from the caller's margins and gives back what the dialog ended with, in
// millimetres or in inches; the parts the switches turn off are disabled; a cancel changes
// nothing.
TEST(DialogoComune, ImpostaPaginaDaiMarginiDelChiamante) {
    QPrinter stampante(QPrinter::HighResolution);
    stampante.setPageSize(QPageSize(QPageSize::A4));
    stampante.setPageOrientation(QPageLayout::Portrait);
    GCommonDialog g;
    GCommonDialog::ArgomentiPagina p;
    p.metrico = true;
    p.sinistro = 12.5f;
    p.destro = 15.25f;
    p.alto = 20;
    p.basso = 10;
    p.sinistroMinimo = 3.14159f;
    p.senzaMargini = true;
    QStringList disabilitati;
    quandoAperta([&](QWidget* w) {
        // The paper's, the orientation's and the margins' groups of Qt's form.
        for (const char* nome : {"groupBox_2", "groupBox_3", "groupBox"})
            if (auto* gruppo = w->findChild<QGroupBox*>(nome); gruppo && !gruppo->isEnabled())
                disabilitati << nome;
        qobject_cast<QDialog*>(w)->accept();
    });
    ASSERT_TRUE(g.VBPageSetupDlg2(p, &stampante, nullptr));
    EXPECT_EQ(disabilitati, QStringList{"groupBox"}) << "the margins' group";
    EXPECT_FLOAT_EQ(p.sinistro, 12.5f);
    EXPECT_FLOAT_EQ(p.destro, 15.25f);
    EXPECT_FLOAT_EQ(p.alto, 20);
    EXPECT_FLOAT_EQ(p.basso, 10);
    EXPECT_FLOAT_EQ(p.sinistroMinimo, 3.14f) << "kept to hundredths of a millimetre";
    EXPECT_EQ(p.formatoCarta, 9) << "A4";
    EXPECT_EQ(p.orientamento, 1);
    EXPECT_EQ(p.qualita, stampante.resolution());
    EXPECT_EQ(stampante.pageLayout().margins(QPageLayout::Millimeter).left(), 12.5);

    // Whole margins in inches, rounded halves to even; landscape chosen in the dialog.
    GCommonDialog::ArgomentiPaginaInteri q;
    q.sinistro = 1;
    q.alto = 2;
    quandoAperta([](QWidget* w) {
        if (auto* orizzontale = w->findChild<QRadioButton*>("landscape")) orizzontale->click();
        qobject_cast<QDialog*>(w)->accept();
    });
    ASSERT_TRUE(g.VBPageSetupDlg(q, &stampante, nullptr));
    EXPECT_EQ(q.sinistro, 1);
    EXPECT_EQ(q.alto, 2);
    EXPECT_EQ(q.orientamento, 2);

    q.sinistro = 3;
    quandoAperta([](QWidget* w) { qobject_cast<QDialog*>(w)->reject(); });
    EXPECT_FALSE(g.VBPageSetupDlg(q, &stampante, nullptr));
    EXPECT_EQ(q.sinistro, 3);
}

// A system colour code reaches the colour dialog as the colour of its element in the desktop's
// palette; a value that names no colour is -1. The three switches give the dialog's flag word
// and its defining part: shown at once with full open, behind "Definisci colori personalizzati
// >>" otherwise, that button disabled by prevent-full-open.
TEST(DialogoComune, IlColoreDiSistemaEGliInterruttoriDelColore) {
    const QPalette prima = QApplication::palette();
    QPalette p = prima;
    p.setColor(QPalette::Active, QPalette::WindowText, QColor(0x12, 0x34, 0x56));
    p.setColor(QPalette::Active, QPalette::ToolTipBase, QColor(0xFF, 0xFF, 0xE1));
    p.setColor(QPalette::Active, QPalette::Button, QColor(0xD4, 0xD0, 0xC8));
    QApplication::setPalette(p);
    const struct {
        long colore, rgb;
    } colori[] = {
        {0x00ABCDEF, 0xABCDEF},
        {0x02ABCDEF, 0xABCDEF},        // palette-relative RGB
        {long(0x80000008), 0x563412},  // window text
        {long(0x80000018), 0xE1FFFF},  // tooltip background
        {long(0x8000000F), 0xC8D0D4},  // button face
        {long(0x80000019), -1},        // index 25 is no element
        {long(0x8000001F), -1},        // past the last element
        {0x01000005, -1},              // a palette index
        {long(0xFF000000), -1},
        {-1, -1},
    };
    for (const auto& c : colori)
        EXPECT_EQ(GCommonDialog::TraduciColore(c.colore), c.rgb) << std::hex << c.colore;

    cCommonDialog d;
    d.Color(long(0x80000008));
    QColor iniziale;
    quandoAperta([&](QWidget* w) {
        iniziale = qobject_cast<QColorDialog*>(w)->currentColor();
        qobject_cast<QDialog*>(w)->accept();
    });
    d.ShowColor();
    EXPECT_EQ(iniziale, QColor(0x12, 0x34, 0x56)) << "the dialog starts on the window text's colour";
    EXPECT_EQ(d.Color(), 0x563412);
    QApplication::setPalette(prima);

    const struct {
        bool qualsiasi, completo, senzaCompleto, aggancio;
        long flags;
        bool parteVisibile, pulsanteAbilitato;
    } casi[] = {
        {false, false, false, false, 0x81, false, true}, {true, false, false, false, 0x101, false, true},
        {false, true, false, false, 0x83, true, false},  {false, false, true, true, 0x95, false, false},
        {true, true, true, false, 0x107, true, false},
    };
    for (const auto& c : casi) {
        GCommonDialog g;
        long colore = 0x0000FF;
        bool visibile = false, abilitato = false, dopoIlClic = false;
        quandoAperta([&](QWidget* w) {
            QWidget* spettro = nullptr;
            for (QWidget* f : w->findChildren<QWidget*>())
                if (QByteArray(f->metaObject()->className()).endsWith("QColorPicker")) spettro = f;
            auto* definisci = w->findChild<QPushButton*>("cmdDefinisci");
            ASSERT_TRUE(spettro && definisci);
            visibile = spettro->isVisible();
            abilitato = definisci->isEnabled();
            if (abilitato) {
                QTest::mouseClick(definisci, Qt::LeftButton);
                dopoIlClic = spettro->isVisible() && !definisci->isEnabled();
            }
            qobject_cast<QDialog*>(w)->reject();
        });
        EXPECT_FALSE(g.VBChooseColor(colore, c.qualsiasi, c.completo, c.senzaCompleto, nullptr, c.aggancio));
        EXPECT_EQ(colore, -1);
        EXPECT_EQ(g.FlagsDialogo(), c.flags) << std::hex << c.flags;
        EXPECT_EQ(visibile, c.parteVisibile) << std::hex << c.flags;
        EXPECT_EQ(abilitato, c.pulsanteAbilitato) << std::hex << c.flags;
        EXPECT_EQ(dopoIlClic, c.pulsanteAbilitato) << "the button opens the defining part";
    }
}

// The printer dialog's flag word, and the dialog that follows it: the print setup of the print
// options (flags 64) offers the printer and its paper only; a print dialog starts on the range
// and the collation its flags ask.
TEST(DialogoComune, LaParolaDeiFlagDellaStampante) {
    using A = GCommonDialog::ArgomentiStampa;
    const auto argomenti = [](long flags, auto&& imposta) {
        A a;
        a.flags = flags;
        imposta(a);
        return a;
    };
    const struct {
        A a;
        long atteso;
    } casi[] = {
        // Flags 64, no page numbers and the print-to-file box shown: setup, no page numbers,
        // return device context, use device copies and collate.
        {argomenti(64, [](A& a) { a.senzaNumeriPagina = a.mostraSuFile = true; }), 0x40148},
        // Nothing set: the print-to-file box hidden.
        {argomenti(0, [](A&) {}), 0x140100},
        // Pages, collate, print to file, no warning, no selection, print-to-file disabled.
        {argomenti(0,
                   [](A& a) {
                       a.intervallo = 1;
                       a.fascicola = a.suFile = a.senzaAvviso = a.senzaSelezione = a.senzaSuFile = true;
                       a.mostraSuFile = true;
                   }),
         0xC01B6},
        // The selection; the caller's hook and template bits cleared, the print hook set.
        {argomenti(0xF000,
                   [](A& a) {
                       a.intervallo = 2;
                       a.mostraSuFile = a.aggancio = true;
                   }),
         0x41101},
        // The setup's own hook.
        {argomenti(0x40, [](A& a) { a.mostraSuFile = a.aggancio = true; }), 0x42140},
    };
    for (const auto& c : casi) EXPECT_EQ(GCommonDialog::FlagsStampa(c.a), c.atteso) << std::hex << c.atteso;

    // The print options' printer setup.
    QPrinter stampante(QPrinter::HighResolution);
    cCommonDialog d;
    d.flags(64);
    d.Object(&stampante);
    QAbstractPrintDialog::PrintDialogOptions opzioni;
    quandoAperta([&](QWidget* w) {
        opzioni = qobject_cast<QPrintDialog*>(w)->options();
        qobject_cast<QDialog*>(w)->reject();
    });
    d.ShowPrinter();
    EXPECT_EQ(opzioni, QAbstractPrintDialog::PrintShowPageSize);

    // The wrapper runs the dialog with the Part's flags; pages and collation come in.
    GCommonDialog g;
    A a = casi[0].a;
    quandoAperta([](QWidget* w) { qobject_cast<QDialog*>(w)->reject(); });
    EXPECT_FALSE(g.VBPrintDlg(a, &stampante, nullptr));
    EXPECT_EQ(g.FlagsDialogo(), 0x40148);
    A pagine;
    pagine.intervallo = 1;
    pagine.daPagina = 2;
    pagine.aPagina = 5;
    pagine.fascicola = true;
    pagine.mostraSuFile = true;
    stampante.setCollateCopies(false);
    QAbstractPrintDialog::PrintRange intervallo = QAbstractPrintDialog::AllPages;
    quandoAperta([&](QWidget* w) {
        auto* s = qobject_cast<QPrintDialog*>(w);
        intervallo = s->printRange();
        opzioni = s->options();
        s->reject();
    });
    EXPECT_FALSE(g.VBPrintDlg(pagine, &stampante, nullptr));
    EXPECT_EQ(intervallo, QAbstractPrintDialog::PageRange);
    EXPECT_TRUE(stampante.collateCopies());
    EXPECT_TRUE(opzioni.testFlag(QAbstractPrintDialog::PrintPageRange));
    EXPECT_TRUE(opzioni.testFlag(QAbstractPrintDialog::PrintSelection));
    EXPECT_TRUE(opzioni.testFlag(QAbstractPrintDialog::PrintToFile));
}

TEST(Memoria, UnBloccoConIlSuoManico) {
    cMemory m;
    EXPECT_EQ(m.Handle(), 0);
    EXPECT_EQ(m.Pointer(), nullptr);
    EXPECT_EQ(m.Size(), 0);
    EXPECT_FALSE(m.LockMemory());
    ASSERT_TRUE(m.AllocateMemory(26, cMemory::kZeroInit));
    EXPECT_GT(m.Handle(), 0);
    EXPECT_EQ(m.Size(), 26);
    ASSERT_TRUE(m.LockMemory());
    void* primo = m.Pointer();
    ASSERT_NE(primo, nullptr);
    EXPECT_FALSE(m.LockMemory()) << "already locked";
    EXPECT_EQ(m.Pointer(), primo) << "the first pointer stays";
    const char zeri[26] = {};
    EXPECT_EQ(std::memcmp(primo, zeri, 26), 0);
    std::memcpy(primo, "record", 6);
    m.UnlockMemory();
    // The handle passes to another owner, the block with it.
    const long manico = m.Handle();
    m.ReleaseDontFreeMemory();
    EXPECT_EQ(m.Handle(), 0);
    {
        cMemory altro;
        altro.Handle(manico);
        EXPECT_EQ(altro.Size(), 26);
        EXPECT_EQ(std::memcmp(altro.Pointer(), "record", 6), 0);
    }
    // Its owner gone, the block is gone.
    cMemory terzo;
    terzo.Handle(manico);
    EXPECT_EQ(terzo.Size(), 0);
    EXPECT_EQ(terzo.Pointer(), nullptr);
    terzo.ReleaseDontFreeMemory();
    // A new allocation frees the block held; Handle let frees it too.
    ASSERT_TRUE(m.AllocateMemory(4));
    const long primoManico = m.Handle();
    ASSERT_TRUE(m.AllocateMemory(8));
    cMemory controllo;
    controllo.Handle(primoManico);
    EXPECT_EQ(controllo.Size(), 0);
    controllo.ReleaseDontFreeMemory();
    EXPECT_EQ(m.Size(), 8);
    m.FreeMemory();
    EXPECT_EQ(m.Handle(), 0);
    EXPECT_FALSE(m.AllocateMemory(-1));
}
