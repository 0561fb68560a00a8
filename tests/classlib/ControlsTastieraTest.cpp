// The input field's keyboard and focus on real widgets: key filters per style, the decimal
// comma whatever the locale, the focus colour and display, Enter and the arrows moving like
// Tab, pasted text, F2/F4 searches and the panel's scroll bar.
#include "classlib/QDControls.h"

#include "support/StampaQString.h"

#include <gtest/gtest.h>
#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// A window with three fields a, b, c (text boxes) and a button, shown and active.
struct Finestra {
    QWidget w;
    QLineEdit* a = new QLineEdit;
    QLineEdit* b = new QLineEdit;
    QLineEdit* c = new QLineEdit;
    QPushButton* pulsante = new QPushButton("OK");
    QDControls fa, fb, fc;
    Finestra() {
        auto* l = new QVBoxLayout(&w);
        a->setObjectName("txtA");
        b->setObjectName("txtB");
        c->setObjectName("txtC");
        for (QWidget* x : {static_cast<QWidget*>(a), static_cast<QWidget*>(b), static_cast<QWidget*>(c),
                           static_cast<QWidget*>(pulsante)})
            l->addWidget(x);
        fa.QDOggetto(a);
        fb.QDOggetto(b);
        fc.QDOggetto(c);
        w.show();
        QApplication::setActiveWindow(&w);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&w));
        fuoco(pulsante);  // no field has the focus to begin with
    }
    void fuoco(QWidget* x) {
        x->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
    }
};

// Types a text key by key, as the keyboard sends it (also letters beyond ASCII).
void digita(QWidget* w, const QString& testo) {
    for (QChar c : testo) {
        const int tasto = c.toUpper().unicode();
        QKeyEvent premuto(QEvent::KeyPress, tasto, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &premuto);
        QKeyEvent rilasciato(QEvent::KeyRelease, tasto, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &rilasciato);
    }
}

struct CasoTasti {
    enumSTILE stile;
    int decimali;
    const char* iniziale;
    const char* tasti;
    const char* atteso;
};

TEST(QDControlsTasti, OgniStileFiltraITasti) {
    const CasoTasti casi[] = {
        {QdTextBoxDATA, -1, "", "12032024", "12/03/2024"},
        {QdTextBoxDATA, -1, "", "12a/", "12/"},               // a letter or "/" changes nothing
        {QdTextBoxDATA, -1, "", "1203202499", "12/03/2024"},  // no more than ten characters
        {QdTextBoxVALUTA, 2, "12,5", "-", "-12,5"},
        {QdTextBoxVALUTA, 2, "12,5", "--", "-12,5"},     // the sign is typed once
        {QdTextBoxVALUTA, 2, "", "1.5", "1,5"},          // "." types the decimal comma
        {QdTextBoxVALUTA, 2, "", "1,5,3.", "1,53"},      // one decimal separator only
        {QdTextBoxVALUTA, 0, "", "1,5.", "1,5"},         // whole euro: the cents after the comma (rounded
                                                         // by the check), never joined to the units
        {QdTextBoxVALUTA, 0, "", "1.500,5", "1.500,5"},  // "." the thousands point before the comma
        {QdTextBoxVALUTA, 2, "", "1a2 b", "12"},
        {QdTextBoxNUMERI, 2, "", "-3,2a", "3,2"},  // no sign in a number field
        {QdTextBoxCODICEFISCALE, -1, "", "ab-1 2", "AB12"},
        {QdTextBoxCODICEALFANUMERICO, -1, "", "a-b_1", "ab1"},
        {QdTextBoxPARTITAIVA, -1, "", "IT123", "IT123"},
        {QdTextBoxPARTITAIVA, -1, "", "ITA1B2", "ITA12"},  // letters only as a prefix of three
        {QdTextBoxPARTITAIVA, -1, "", "1234X5", "12345"},
        {QdTextBoxNORMALE, -1, "", "l'uno è", "l'uno è"},
    };
    for (const CasoTasti& c : casi) {
        QLineEdit casella;
        QDControls f;
        f.QDOggetto(&casella);
        f.Stile(c.stile);
        if (c.decimali >= 0) f.Decimali(c.decimali);
        casella.setText(QString::fromUtf8(c.iniziale));
        casella.setCursorPosition(int(casella.text().size()));
        digita(&casella, QString::fromUtf8(c.tasti));
        EXPECT_EQ(casella.text(), QString::fromUtf8(c.atteso)) << c.tasti;
    }
}

TEST(QDControlsTasti, SegnoInTestaConIlCursoreInFondo) {
    QLineEdit casella;
    QDControls f;
    f.QDOggetto(&casella);
    f.Stile(QdTextBoxVALUTA);
    casella.setText("12,5");
    casella.setCursorPosition(1);
    QTest::keyClick(&casella, '-');
    EXPECT_EQ(casella.text(), "-12,5");
    EXPECT_EQ(casella.cursorPosition(), 5);
    casella.setText("12,5");
    casella.selectAll();  // as after taking the focus: the selection goes
    QTest::keyClick(&casella, '-');
    EXPECT_EQ(casella.text(), "-");
}

TEST(QDControlsTasti, ApostrofoEMaiuscoleMinuscole) {
    QLineEdit casella;
    QDControls f;
    f.QDOggetto(&casella);
    f.DisabilitaApostrofo(true);
    f.TuttoMinuscolo(true);
    digita(&casella, QString::fromUtf8("L'ABÈ"));
    EXPECT_EQ(casella.text(), QString::fromUtf8("labÈ"));  // accented letters keep their case
}

TEST(QDControlsTasti, VirgolaDecimaleQualunqueSiaLaLingua) {
    const QLocale prima;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    {
        Finestra f;
        f.fa.Stile(QdTextBoxVALUTA);
        f.fuoco(f.a);
        QTest::keyClicks(f.a, "1234.5");
        EXPECT_EQ(f.a->text(), "1234,5");
        f.fuoco(f.b);
        EXPECT_EQ(f.a->text(), "1.234,50");
        EXPECT_EQ(f.fa.Valore().CCur(), *vb::Valuta::daTesto(u"1234,5"));
    }
    QLocale::setDefault(prima);
}

// Every key a field refuses says why in its balloon: the keys typed into a field holding a text
// with the caret (or a selection) where the case puts it, what the field then holds and what the
// balloon shows after the last key ("" none). A digit past the decimals and a key past the length
// are refused as they are typed, never cut when the field is left.
TEST(QDControlsTasti, OgniTastoRifiutatoDiceIlPerche) {
    const QString kDueDecimali = "Il campo ammette al massimo 2 decimali.";
    const QString kCentesimi =
        "Il campo è in euro interi: dopo la virgola si scrivono al massimo i centesimi, che "
        "alla conferma sono arrotondati all'euro.";
    const QString kPunto =
        " Il tasto \".\" scrive la virgola dei decimali: le migliaia si scrivono senza punto.";
    const struct {
        enumSTILE stile;
        int decimali;  // -1: as the style sets them
        long lunghezza;
        const char* iniziale;
        int cursore, selezione;  // cursore -1: at the end
        const char* tasti;
        const char* atteso;
        QString fumetto;
    } casi[] = {
        // An Italian's two thousand five hundred: the dot is the decimal comma.
        {QdTextBoxVALUTA, 2, 15, "", -1, 0, "2.500", "2,50", kDueDecimali + kPunto},
        {QdTextBoxVALUTA, 2, 15, "", -1, 0, "12,345", "12,34", kDueDecimali},
        {QdTextBoxVALUTA, 2, 14, "", -1, 0, "10.000,", "10,00",
         "Il numero ha già la virgola dei decimali." + kPunto},
        {QdTextBoxVALUTA, 1, 15, "", -1, 0, "1,25", "1,2", "Il campo ammette al massimo un decimale."},
        // Before the comma, or over a selected decimal, a digit goes in.
        {QdTextBoxVALUTA, 2, 15, "12,34", 2, 0, "5", "125,34", ""},
        {QdTextBoxVALUTA, 2, 15, "12,34", 4, 1, "5", "12,35", ""},
        // A stored amount with more decimals than the field's (a cell's): the keys that add
        // none go in, one more is refused.
        {QdTextBoxVALUTA, 0, 15, "1234,56", 1, 0, "9", "19234,56", ""},
        {QdTextBoxVALUTA, 0, 15, "1234,56", -1, 0, "7", "1234,56", kCentesimi},
        // Whole euro: the cents go in after the comma (the check rounds them), "." is the
        // thousands point before it; the digits after a comma never join the units.
        {QdTextBoxVALUTA, 0, 15, "", -1, 0, "1500,50", "1500,50", ""},
        {QdTextBoxVALUTA, 0, 15, "", -1, 0, "1.500,5", "1.500,5", ""},
        {QdTextBoxVALUTA, 0, 15, "", -1, 0, "1500,505", "1500,50", kCentesimi},
        {QdTextBoxVALUTA, 0, 15, "12,5", -1, 0, ",", "12,5", "L'importo ha già la virgola dei centesimi."},
        {QdTextBoxVALUTA, 0, 15, "12,5", -1, 0, ".", "12,5",
         "Il punto separa le migliaia: dopo la virgola si scrivono solo i centesimi."},
        {QdTextBoxVALUTA, 0, 15, "12", -1, 0, "a", "12",
         "Il campo accetta solo cifre, il segno \"-\" e la virgola dei centesimi, arrotondati all'euro."},
        // A comma that would leave three decimals behind it.
        {QdTextBoxVALUTA, 2, 15, "12345", 2, 0, ",", "12345", kDueDecimali},
        // The whole text selected, as after taking the focus: the comma replaces it.
        {QdTextBoxVALUTA, 2, 15, "12,5", 0, 4, ",", ",", ""},
        // Past the length: the cents of a sixteen-character amount.
        {QdTextBoxVALUTA, 2, 14, "", -1, 0, "1234567890123,45", "1234567890123,",
         "Il campo ammette al massimo 14 caratteri."},
        {QdTextBoxVALUTA, 2, 15, "", -1, 0, "1234567890123,45", "1234567890123,4",
         "Il campo ammette al massimo 15 caratteri."},
        {QdTextBoxVALUTA, 0, 5, "12345", -1, 0, "-", "12345", "Il campo ammette al massimo 5 caratteri."},
        {QdTextBoxVALUTA, 2, 15, "", -1, 0, "(", "",
         "Un importo negativo si scrive con il segno \"-\" davanti, non tra parentesi."},
        {QdTextBoxVALUTA, 2, 15, "5", -1, 0, "&", "5",
         "Il campo accetta solo cifre, il segno \"-\" e la virgola dei decimali."},
        {QdTextBoxVALUTA, 2, 15, "-5", -1, 0, "-", "-5", "Il segno \"-\" è già davanti al numero."},
        {QdTextBoxNUMERI, 0, 0, "12", -1, 0, ",", "12", "Il campo non ammette decimali."},
        {QdTextBoxNUMERI, 0, 0, "12", -1, 0, "-", "12", "Il campo non ammette numeri negativi."},
        {QdTextBoxNUMERI, 3, 0, "1,25", -1, 0, "67", "1,256", "Il campo ammette al massimo 3 decimali."},
        {QdTextBoxNORMALE, -1, 5, "abcde", -1, 0, "f", "abcde", "Il campo ammette al massimo 5 caratteri."},
        {QdTextBoxDATA, -1, 0, "12/03/2024", -1, 0, "1", "12/03/2024",
         "Il campo ammette al massimo 10 caratteri."},
        {QdTextBoxDATA, -1, 0, "12", -1, 0, "a", "12",
         "Il campo accetta solo cifre: le barre della data si aggiungono da sole."},
        {QdTextBoxCODICEFISCALE, -1, 0, "RSS", -1, 0, "-", "RSS", "Il campo accetta solo lettere e cifre."},
        {QdTextBoxCODICEALFANUMERICO, -1, 10, "AB", -1, 0, " ", "AB",
         "Il campo accetta solo lettere e cifre."},
        {QdTextBoxPARTITAIVA, -1, 0, "1234", -1, 0, "X", "1234",
         "Le lettere sono ammesse solo nel prefisso del paese, nelle prime tre posizioni."},
        {QdTextBoxPARTITAIVA, -1, 0, "IT", -1, 0, "/", "IT",
         "Il campo accetta solo cifre e il prefisso del paese."},
    };
    for (const auto& c : casi) {
        const std::string caso = std::string(c.iniziale) + " + " + c.tasti;
        QLineEdit casella;
        QDControls f;
        f.QDOggetto(&casella);
        f.Stile(c.stile);
        if (c.decimali >= 0) f.Decimali(c.decimali);
        if (c.lunghezza > 0) f.Lunghezza(c.lunghezza);
        casella.setText(QString::fromUtf8(c.iniziale));
        if (c.selezione > 0)
            casella.setSelection(c.cursore, c.selezione);
        else
            casella.setCursorPosition(c.cursore < 0 ? int(casella.text().size()) : c.cursore);
        digita(&casella, QString::fromUtf8(c.tasti));
        EXPECT_EQ(casella.text(), QString::fromUtf8(c.atteso)) << caso;
        EXPECT_EQ(f.Fumetto() ? f.Fumetto()->TipText() : QString(), c.fumetto) << caso;
        if (f.Fumetto()) {
            EXPECT_EQ(f.Fumetto()->Title(), "Avvertimento!!!") << caso;
        }
    }
}

TEST(QDControlsFuoco, ColoreEImportoInChiaroSenzaSegnareLaModifica) {
    Finestra f;
    f.fa.Stile(QdTextBoxVALUTA);
    f.fa.Valore(vb::Variante(1234.5));
    f.fa.CampoModificato(false);
    const QColor sfondo = f.a->palette().color(QPalette::Base);

    f.fuoco(f.a);
    EXPECT_EQ(f.a->text(), "1234,5");
    EXPECT_EQ(f.a->selectedText(), "1234,5");
    EXPECT_EQ(f.a->palette().color(QPalette::Base), QColor(0xFF, 0xFF, 0xC0));  // &HC0FFFF

    f.fuoco(f.b);
    EXPECT_EQ(f.a->text(), "1.234,50");
    EXPECT_FALSE(f.a->hasSelectedText());
    EXPECT_EQ(f.a->palette().color(QPalette::Base), sfondo);
    EXPECT_FALSE(f.fa.CampoModificato());
}

TEST(QDControlsNavigazione, InvioEFrecceSpostanoComeTab) {
    Finestra f;
    f.fuoco(f.a);
    QTest::keyClick(f.a, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), f.b);
    QTest::keyClick(f.b, Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget(), f.c);
    QTest::keyClick(f.c, Qt::Key_Up);
    EXPECT_EQ(QApplication::focusWidget(), f.b);

    f.fb.ObjFuocoInvio(f.pulsante);
    QTest::keyClick(f.b, Qt::Key_Enter);
    EXPECT_EQ(QApplication::focusWidget(), f.pulsante);
}

TEST(QDControlsNavigazione, SenzaNavigazioneITastiArrivanoAlControllo) {
    Finestra f;
    f.fa.NavigazioneTasti(false);
    f.a->setText("testo");
    QSignalSpy invio(f.a, &QLineEdit::returnPressed);
    f.a->setFocus(Qt::OtherFocusReason);
    QApplication::processEvents();
    EXPECT_FALSE(f.a->hasSelectedText());
    QTest::keyClick(f.a, Qt::Key_Return);
    QTest::keyClick(f.a, Qt::Key_Down);
    EXPECT_EQ(invio.count(), 1);
    EXPECT_EQ(QApplication::focusWidget(), f.a);
}

TEST(QDControlsNavigazione, UnCampoObbligatorioVuotoTrattieneLaFreccia) {
    Finestra f;
    f.fa.Obbligatorio(true);
    f.fa.Descrizione("Ragione sociale");
    f.fuoco(f.a);
    QTest::keyClick(f.a, Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget(), f.a);
    ASSERT_NE(f.fa.Fumetto(), nullptr);
    EXPECT_EQ(f.fa.Fumetto()->TipText(), QString::fromUtf8("Il campo Ragione sociale è obbligatorio!"));
    f.a->setText("Rossi");
    QTest::keyClick(f.a, Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget(), f.b);
}

TEST(QDControlsIncolla, TestoPulitoORifiutatoPerStile) {
    struct Caso {
        enumSTILE stile;
        const char* iniziale;
        const char* appunti;
        const char* atteso;
        bool avviso;
    };
    const Caso casi[] = {
        {QdTextBoxVALUTA, "", "1.234,50 €", "1234,5", false},
        {QdTextBoxVALUTA, "12", "abc", "12", true},
        {QdTextBoxVALUTA, "12", "3-4", "12", true},
        {QdTextBoxNUMERI, "", "-5", "", true},
        {QdTextBoxVALUTA, "", "12,345", "", true},  // a third decimal would be cut on leaving
        {QdTextBoxVALUTA, "12,3", "45", "12,3", true},
        {QdTextBoxCODICEFISCALE, "", "rss mra 85t10 a562s\n", "RSSMRA85T10A562S", false},
        {QdTextBoxCODICEFISCALE, "", "RSSMRA85T10A562SX", "RSSMRA85T10A562S", true},  // what fits
        {QdTextBoxCODICEFISCALE, "", "RSS-MRA", "", true},
        {QdTextBoxPARTITAIVA, "", "IT 12345678903", "IT12345678903", false},
        {QdTextBoxPARTITAIVA, "", "12345A", "", true},
        {QdTextBoxDATA, "", "5/3/2024", "05/03/2024", false},
        {QdTextBoxDATA, "", "ieri", "", true},
        {QdTextBoxNORMALE, "", "riga1\r\nriga2\tfine\x01\n", "riga1 riga2 fine", false},
    };
    for (const Caso& c : casi) {
        QLineEdit casella;
        QDControls f;
        f.QDOggetto(&casella);
        f.Stile(c.stile);
        casella.setText(QString::fromUtf8(c.iniziale));
        QApplication::clipboard()->setText(QString::fromUtf8(c.appunti));
        QTest::keySequence(&casella, QKeySequence::Paste);
        EXPECT_EQ(casella.text(), QString::fromUtf8(c.atteso)) << c.appunti;
        EXPECT_EQ(f.Fumetto() != nullptr, c.avviso) << c.appunti;
        if (f.Fumetto()) {
            EXPECT_EQ(f.Fumetto()->Title(), "Avvertimento!!!");
        }
    }
}

// A text pasted longer than its field keeps what fits, as typing would, and the balloon says
// how much went in; a number or a date longer than its field is refused whole (cut short it
// would be another one).
TEST(QDControlsIncolla, TestoLungoTagliatoNumeroRifiutato) {
    QString lungo;
    for (int i = 0; lungo.size() < 300; ++i) lungo += QStringLiteral("Società Rossi & Figli %1 – ").arg(i);
    lungo.truncate(300);
    const struct {
        enumSTILE stile;
        long lunghezza;
        const char* iniziale;
        QString appunti, atteso, avviso;
    } casi[] = {
        {QdTextBoxNORMALE, 60, "", lungo, lungo.left(60),
         "Il testo incollato è più lungo del campo: sono stati incollati i primi 60 caratteri (il campo ne "
         "contiene al massimo 60)."},
        {QdTextBoxNORMALE, 60, "Bene: ", lungo, "Bene: " + lungo.left(54),
         "Il testo incollato è più lungo del campo: sono stati incollati i primi 54 caratteri (il campo ne "
         "contiene al massimo 60)."},
        {QdTextBoxVALUTA, 15, "", "12.345.678.901.234,5", "",
         "Il testo incollato supera la lunghezza massima del campo (15 caratteri)."},
    };
    for (const auto& c : casi) {
        QLineEdit casella;
        QDControls f;
        f.QDOggetto(&casella);
        f.Stile(c.stile);
        f.Lunghezza(c.lunghezza);
        casella.setText(QString::fromUtf8(c.iniziale));
        casella.end(false);
        QApplication::clipboard()->setText(c.appunti);
        QTest::keySequence(&casella, QKeySequence::Paste);
        EXPECT_EQ(casella.text(), c.atteso) << c.stile;
        ASSERT_NE(f.Fumetto(), nullptr) << c.stile;
        EXPECT_EQ(f.Fumetto()->TipText(), c.avviso) << c.stile;
    }
}

TEST(QDControlsIncolla, IlTestoTrascinatoSegueLeStesseRegole) {
    QLineEdit casella;
    QDControls f;
    f.QDOggetto(&casella);
    f.Stile(QdTextBoxCODICEFISCALE);
    casella.show();
    auto lascia = [&](const char* testo) {
        QMimeData dati;
        dati.setText(QString::fromUtf8(testo));
        QDragEnterEvent entra(QPoint(2, 2), Qt::CopyAction, &dati, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&casella, &entra);
        QDropEvent e(QPointF(2, 2), Qt::CopyAction, &dati, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&casella, &e);
    };
    lascia("rss-mra");
    EXPECT_EQ(casella.text(), "");
    EXPECT_NE(f.Fumetto(), nullptr);
    lascia("rss mra");
    EXPECT_EQ(casella.text(), "RSSMRA");
}

TEST(QDControlsIncolla, IlMenuDiContestoIncollaConLeStesseRegole) {
    QLineEdit casella;
    QDControls f;
    f.QDOggetto(&casella);
    f.Stile(QdTextBoxVALUTA);
    casella.show();
    QApplication::setActiveWindow(&casella);
    casella.setFocus();
    QApplication::processEvents();
    casella.clear();  // the focused field shows its amount, 0; the menu comes on an empty text
    QApplication::clipboard()->setText("1.234,50 abc");
    bool trovata = false;
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) return;
        for (QAction* a : menu->actions())
            if (a->text().startsWith(QLineEdit::tr("&Paste"))) {
                trovata = true;
                a->trigger();
            }
        menu->close();
    });
    QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(2, 2), casella.mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(&casella, &menu);
    EXPECT_TRUE(trovata);
    EXPECT_EQ(casella.text(), "");  // not a number: refused, as with Ctrl+V
    ASSERT_NE(f.Fumetto(), nullptr);
    QApplication::clipboard()->setText("1.234,50");
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) return;
        for (QAction* a : menu->actions())
            if (a->text().startsWith(QLineEdit::tr("&Paste"))) a->trigger();
        menu->close();
    });
    QApplication::sendEvent(&casella, &menu);
    EXPECT_EQ(casella.text(), "1234,5");
}

// A window's lookup, called by name as the shell's lookups are.
class Ricerche : public QObject {
    Q_OBJECT
  public:
    QList<QObject*> ricevuti;
    int chiamate = 0;
    Q_INVOKABLE void ElencoTipoSede(QObject* codice, QObject* descrizione) {
        ++chiamate;
        ricevuti = {codice, descrizione};
    }
};

TEST(QDControlsRicerca, F2EF4ChiamanoLaRicercaConIParametriDati) {
    QLineEdit casella, descrizione, terzo;
    QDControls f;
    f.QDOggetto(&casella);
    QTest::keyClick(&casella, Qt::Key_F2);  // no search: nothing happens

    QList<QObject*> ricevuti;
    int chiamate = 0;
    f.FunzioneRicerca([&](const QList<QObject*>& p) { ++chiamate, ricevuti = p; }, &descrizione, nullptr,
                      &terzo);
    ASSERT_NE(f.Suggerimento(), nullptr);
    EXPECT_EQ(f.Suggerimento()->TipText(), "F4 = Ricerca");
    QTest::keyClick(&casella, Qt::Key_F4);
    EXPECT_EQ(chiamate, 1);
    EXPECT_EQ(ricevuti, QList<QObject*>({&descrizione}));  // parameter 2 missing: parameter 1 alone

    Ricerche finestra;
    f.FunzioneRicerca(&finestra, "ElencoTipoSede", &casella, &descrizione);
    QTest::keyClick(&casella, Qt::Key_F2);
    EXPECT_EQ(finestra.chiamate, 1);
    EXPECT_EQ(finestra.ricevuti, QList<QObject*>({&casella, &descrizione}));
    f.FunzioneRicerca(&finestra, "MetodoCheNonEsiste", &casella);
    QTest::keyClick(&casella, Qt::Key_F2);  // an unknown method: nothing, no crash
    EXPECT_EQ(finestra.chiamate, 1);
}

TEST(QDControlsRicerca, NelComboF4ArrivaSoloAlCombo) {
    Finestra w;
    QComboBox* combo = new QComboBox(&w.w);
    combo->addItems({"uno", "due"});
    combo->show();
    QDControls f;
    f.QDOggetto(combo);
    int chiamate = 0;
    f.FunzioneRicerca([&](const QList<QObject*>&) { ++chiamate; });
    QTest::keyClick(combo, Qt::Key_F2);
    EXPECT_TRUE(combo->view()->isVisible());
    combo->hidePopup();
    QTest::keyClick(combo, Qt::Key_F4);
    EXPECT_EQ(chiamate, 0);
    combo->hidePopup();
}

TEST(QDControlsScorrimento, PaginaGiuEPaginaSuSullaBarra) {
    QLineEdit casella;
    QScrollBar barra(Qt::Vertical);
    barra.setRange(0, 100);
    barra.setPageStep(20);
    barra.setValue(90);
    QDControls f;
    f.QDOggetto(&casella);
    f.ScrollBar(&barra);
    QTest::keyClick(&casella, Qt::Key_PageDown);
    EXPECT_EQ(barra.value(), 100);
    barra.setValue(10);
    QTest::keyClick(&casella, Qt::Key_PageUp);
    EXPECT_EQ(barra.value(), 0);
}

TEST(QDControlsScorrimento, IlCampoSiPortaInVista) {
    QWidget esterno;
    esterno.resize(200, 100);
    QWidget pannello(&esterno);
    pannello.setGeometry(0, 0, 200, 400);
    QLineEdit* sopra = new QLineEdit(&pannello);
    sopra->setGeometry(0, 0, 100, 20);
    QLineEdit* sotto = new QLineEdit(&pannello);
    sotto->setGeometry(0, 150, 100, 20);
    QScrollBar barra(Qt::Vertical);
    barra.setRange(0, 300);
    QObject::connect(&barra, &QScrollBar::valueChanged, &pannello, [&](int v) { pannello.move(0, -v); });
    QDControls f;
    f.QDOggetto(sotto);
    f.ScrollBar(&barra);
    esterno.show();
    QApplication::setActiveWindow(&esterno);
    sotto->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    EXPECT_EQ(barra.value(), 150 + 2 * 20 - 100);
}

}  // namespace

#include "ControlsTastieraTest.moc"
