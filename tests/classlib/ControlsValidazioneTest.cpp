// The input field's check and balloons, the focus kept on a refused value, dependent fields
// and formulas.
#include "classlib/QDControls.h"
#include "platform/vb/MsgBox.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

namespace {

// The result of daTesto is dereferenced unchecked, so pass only literals that it can parse, such
// as "12,5" or "1020", written with the decimal comma.
vb::Valuta euro(const char* testo) {
    return *vb::Valuta::daTesto(QString::fromUtf8(testo));
}

// A text box and the control attached to it, never put in a shown window, so the tests call the
// check directly and no focus is involved. The box is declared before the control: it is built
// first and destroyed last, and the control never outlives the widget it is attached to.
struct Campo {
    QLineEdit casella;
    QDControls f;
    explicit Campo(enumSTILE stile = QdTextBoxNORMALE) {
        f.QDOggetto(&casella);
        f.Stile(stile);
    }
};

// Each row gets a fresh field, so no balloon or text carries over from one case to the next. A
// failed limit has two outcomes: without auto-correction the check returns false and the text
// stays; with it the limit itself is written in the box and the check returns true, but the
// balloon still appears. With a minimum of 100, "50" stays "50" in the first row and becomes
// "100,00" in the second.
TEST(QDControlsVerifica, LimitiConFumettoEAutocorrezione) {
    struct Caso {
        enumSTILE stile;
        vb::Variante minimo, massimo;
        const char* testo;
        // Passed in this order to TestoCorretto: first whether to correct the value, then whether
        // to keep the limit's balloon from showing.
        bool autocorrezione, silenzio;
        bool esito;
        const char* messaggio;  // "" when no balloon
        const char* dopo;       // the text afterwards
    };
    // A Null variant stands for no limit on that side, so a row can test the minimum or the
    // maximum alone.
    const vb::Variante nessuno = vb::Variante::Null();
    // Limits are given as numbers or as text in the Italian form: "1.000,25" is a maximum that
    // "1000,26" exceeds by one cent. The maximum itself is allowed, as "1.000,00" against 1000
    // shows. The balloon writes a limit in the style of the field: 999.999.999 with thousands
    // points for an amount, 2147483647 without them for a number.
    const Caso casi[] = {
        {QdTextBoxVALUTA, vb::Variante(100), nessuno, "50", false, false, false,
         "Valore minimo consentito: 100", "50"},
        {QdTextBoxVALUTA, vb::Variante(100), nessuno, "50", true, false, true,
         "Valore minimo consentito: 100", "100,00"},
        {QdTextBoxVALUTA, vb::Variante(100), nessuno, "50", false, true, false, "", "50"},
        {QdTextBoxVALUTA, vb::Variante(100), nessuno, "0,00", false, false, true, "", "0,00"},  // 0 is empty
        {QdTextBoxVALUTA, vb::Variante("0,5"), vb::Variante("1.000,25"), "1000,26", false, false, false,
         "Valore massimo consentito: 1.000,25", "1000,26"},
        {QdTextBoxVALUTA, nessuno, vb::Variante(1000), "1.000,00", false, false, true, "", "1.000,00"},
        {QdTextBoxDATA, nessuno, vb::Variante("31/12/2024"), "01/01/2025", false, false, false,
         "Valore massimo consentito: 31/12/2024", "01/01/2025"},
        {QdTextBoxDATA, vb::Variante("01/01/2024"), nessuno, "31/12/2023", true, false, true,
         "Valore minimo consentito: 01/01/2024", "01/01/2024"},
        {QdTextBoxNUMERI, vb::Variante(10), nessuno, "5", false, false, false, "Valore minimo consentito: 10",
         "5"},
        {QdTextBoxNUMERI, vb::Variante(10), nessuno, "10", false, false, true, "", "10"},
        // A Long column's range, compared exactly (in single precision both are 2^31).
        {QdTextBoxNUMERI, nessuno, vb::Variante(2147483647), "2147483648", false, false, false,
         "Valore massimo consentito: 2147483647", "2147483648"},
        {QdTextBoxNUMERI, nessuno, vb::Variante(2147483647), "2147483647", false, false, true, "",
         "2147483647"},
        {QdTextBoxVALUTA, vb::Variante(-999999999), vb::Variante(999999999), "1000000000", false, false,
         false, "Valore massimo consentito: 999.999.999", "1000000000"},
    };
    for (const Caso& c : casi) {
        Campo x(c.stile);
        x.f.Descrizione("Importo");
        x.f.ValoreMinimo(c.minimo);
        x.f.ValoreMassimo(c.massimo);
        // The text is set on the box, not through Valore, so the check meets it as a user would
        // have left it, before any formatting.
        x.casella.setText(QString::fromUtf8(c.testo));
        EXPECT_EQ(x.f.TestoCorretto(c.autocorrezione, c.silenzio), c.esito) << c.testo;
        EXPECT_EQ(x.casella.text(), QString::fromUtf8(c.dopo)) << c.testo;
        // An empty expected message has the terminator as its first character, so this is a test
        // for "no balloon expected".
        if (*c.messaggio) {
            // The fatal form is needed here: the lines below dereference the balloon and would
            // crash on a null one.
            ASSERT_NE(x.f.Fumetto(), nullptr) << c.testo;
            EXPECT_EQ(x.f.Fumetto()->TipText(), QString::fromUtf8(c.messaggio));
            EXPECT_EQ(x.f.Fumetto()->Title(), "Importo");
            EXPECT_EQ(x.f.Fumetto()->Icon(), TTIconError);
            EXPECT_EQ(x.f.Fumetto()->BackColor(), 0xC0C0FF);
        } else {
            EXPECT_EQ(x.f.Fumetto(), nullptr) << c.testo;
        }
        // A refused value is left fully selected, so that the next key typed replaces it.
        if (!c.esito) {
            EXPECT_EQ(x.casella.selectedText(), x.casella.text()) << c.testo;
        }
    }
}

// Three reasons for refusal other than a limit: an empty mandatory field, a date or code that is
// not valid, and text that is not a number.
TEST(QDControlsVerifica, ObbligatorioDateCodiciENumeriIllegibili) {
    Campo importo(QdTextBoxVALUTA);
    importo.f.Descrizione("Importo");
    importo.f.Obbligatorio(true);
    // In an amount field zero counts as empty, so writing "0" does not satisfy the mandatory
    // check.
    importo.f.Valore("0");
    EXPECT_FALSE(importo.f.TestoCorretto(false, true));  // the mandatory message ignores NoErrorMsg
    ASSERT_NE(importo.f.Fumetto(), nullptr);
    EXPECT_EQ(importo.f.Fumetto()->TipText(), QString::fromUtf8("Il campo Importo è obbligatorio!"));
    EXPECT_EQ(importo.f.Fumetto()->Title(), "Errore!!!");
    EXPECT_EQ(importo.f.Fumetto()->BackColor(), 0xC0C0FF);

    Campo silenzioso(QdTextBoxNORMALE);
    silenzioso.f.Obbligatorio(true);
    // Disabling the tooltip hides even the mandatory message, yet the check still returns false:
    // the result, not the balloon, tells the caller that the value was refused.
    silenzioso.f.DisableTooltip(true);
    EXPECT_FALSE(silenzioso.f.TestoCorretto());
    EXPECT_EQ(silenzioso.f.Fumetto(), nullptr);

    struct Caso {
        enumSTILE stile;
        const char* testo;
        bool esito;
        const char* fumetto;  // the balloon of a value that is not valid
    };
    // The codes come in pairs that differ in the last character alone, so it is the check
    // character that decides. 29 February passes in 2024 and fails in 2023. A lone "-" or "," with
    // no digits passes as an empty field, while "12a" or "1,2,3" is refused and not read up to the
    // first bad character.
    const Caso casi[] = {
        {QdTextBoxDATA, "32/13/2020", false, "La data inserita non è valida."},
        {QdTextBoxDATA, "", true, ""},
        {QdTextBoxDATA, "29/02/2024", true, ""},
        {QdTextBoxDATA, "29/02/2023", false, "La data inserita non è valida."},
        {QdTextBoxCODICEFISCALE, "RSSMRA85T10A562S", true, ""},
        {QdTextBoxCODICEFISCALE, "RSSMRA85T10A562T", false, "Il codice fiscale inserito non è valido."},
        {QdTextBoxPARTITAIVA, "12345678903", true, ""},
        {QdTextBoxPARTITAIVA, "12345678904", false, "La partita IVA inserita non è valida."},
        {QdTextBoxVALUTA, "-", true, ""},
        {QdTextBoxVALUTA, "12a", false, "Il valore inserito non è un numero valido."},
        {QdTextBoxVALUTA, "mille", false, "Il valore inserito non è un numero valido."},
        {QdTextBoxVALUTA, " , ", true, ""},
        {QdTextBoxNUMERI, ",", true, ""},
        {QdTextBoxNUMERI, "1,2,3", false, "Il valore inserito non è un numero valido."},
        {QdTextBoxNUMERI, "tre", false, "Il valore inserito non è un numero valido."},
    };
    for (const Caso& c : casi) {
        Campo x(c.stile);
        x.f.Descrizione("Campo");
        x.casella.setText(QString::fromUtf8(c.testo));
        EXPECT_EQ(x.f.TestoCorretto(), c.esito) << c.testo;
        // With no balloon the text is a null QString, which Qt compares equal to the empty text
        // expected by the rows that pass.
        EXPECT_EQ(x.f.Fumetto() ? x.f.Fumetto()->TipText() : QString(), QString::fromUtf8(c.fumetto))
            << c.testo;
        if (!c.esito) {
            EXPECT_EQ(x.casella.selectedText(), x.casella.text()) << c.testo;
        }
    }
    // Without messages, a date that is not one is refused in silence.
    Campo silenziosa(QdTextBoxDATA);
    silenziosa.casella.setText("31/02/2025");
    EXPECT_FALSE(silenziosa.f.TestoCorretto(false, true));
    EXPECT_EQ(silenziosa.f.Fumetto(), nullptr);
}

// A window with two fields and a cancel button that asks for no validation.
struct Finestra {
    // The widgets below are created without a parent; adding them to the layout of this window
    // makes it their owner, and it deletes them. It is declared first and so destroyed last: the
    // two controls go while their boxes still exist.
    QWidget w;
    QLineEdit* a = new QLineEdit;
    QLineEdit* b = new QLineEdit;
    QPushButton* annulla = new QPushButton("Annulla");
    QPushButton* conferma = new QPushButton("Conferma");
    QDControls fa, fb;
    Finestra() {
        auto* l = new QVBoxLayout(&w);
        // The order of the rows matters to the tests: Return or Down in the first field must lead
        // to the second.
        l->addWidget(a);
        l->addWidget(b);
        l->addWidget(annulla);
        l->addWidget(conferma);
        // Read as a dynamic property of the widget: moving to this button is allowed even when the
        // field being left holds a refused value. The other button has no such property and so
        // causes the check.
        annulla->setProperty("CausesValidation", false);
        fa.QDOggetto(a);
        fb.QDOggetto(b);
        w.show();
        QApplication::setActiveWindow(&w);
        // Keyboard focus exists only in an active window, so the fixture waits for it before
        // giving the focus to the first field. A fatal assertion cannot be used in a constructor,
        // hence the EXPECT form.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&w));
        a->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
    }
};

// A whole-euro field checks the amount as typed: cents are rounded half away from zero, the
// rounded amount put in the field and said, and the first check fails so that the user sees it
// before it is taken (the next check passes it); a misplaced thousands point is no amount. With
// auto-correction the rounded amount passes at once; the balloon shows whatever NoErrorMsg says.
TEST(QDControlsVerifica, CentesimiInEuroInteriArrotondatiEDetti) {
    // A null valore marks text that is no amount and stays refused; a null fumetto marks rows
    // where no balloon may appear. For "1500,50" the first check returns false and leaves "1501"
    // in the box, the second returns true and the amount is 1501. For "1.5" the check returns
    // false and the text stays as typed.
    const struct {
        const char* testo;
        bool esito;          // of the first check
        const char* dopo;    // the field's text afterwards
        const char* valore;  // the amount once a second check has passed
        const char* fumetto;
    } casi[] = {
        {"1500,50", false, "1501", "1501", "Il campo è in euro interi: 1500,50 è arrotondato a 1.501."},
        {"1500,49", false, "1500", "1500", "Il campo è in euro interi: 1500,49 è arrotondato a 1.500."},
        {"46600,5", false, "46601", "46601", "Il campo è in euro interi: 46600,5 è arrotondato a 46.601."},
        {"-46600,5", false, "-46601", "-46601",
         "Il campo è in euro interi: -46600,5 è arrotondato a -46.601."},
        {"1.500,5", false, "1501", "1501", "Il campo è in euro interi: 1.500,5 è arrotondato a 1.501."},
        {"0,5", false, "1", "1", "Il campo è in euro interi: 0,5 è arrotondato a 1."},
        {"1.500", true, "1.500", "1500", nullptr},
        {"12.345.678", true, "12.345.678", "12345678", nullptr},
        {"1500", true, "1.500", "1500", nullptr},
        {"1.5", false, "1.5", nullptr,
         "\"1.5\" non è un importo: il punto separa le migliaia (1.500), la virgola i decimali (1500,50)."},
        {"15.00,5", false, "15.00,5", nullptr,
         "\"15.00,5\" non è un importo: il punto separa le migliaia (1.500), la virgola i decimali "
         "(1500,50)."},
    };
    for (const auto& c : casi) {
        Campo importo(QdTextBoxVALUTA);
        // Zero decimals make this a whole-euro field; with two decimals, cents would be kept.
        importo.f.Decimali(0);
        importo.f.Descrizione("Ammortamenti");
        importo.casella.setText(QString::fromUtf8(c.testo));
        EXPECT_EQ(importo.f.TestoCorretto(false, true), c.esito) << c.testo;
        // The text is copied now because the second check further down may change or remove the
        // balloon. The expected text is compared as a beginning, so the balloon may go on after
        // it.
        const QString fumetto = importo.f.Fumetto() ? importo.f.Fumetto()->TipText() : QString();
        if (c.fumetto)
            EXPECT_TRUE(fumetto.startsWith(QString::fromUtf8(c.fumetto)))
                << c.testo << ": " << fumetto.toStdString();
        else
            EXPECT_EQ(fumetto, QString()) << c.testo;
        if (c.fumetto && importo.f.Fumetto()) {
            EXPECT_EQ(importo.f.Fumetto()->Title(), "Ammortamenti");
        }
        // A failed first check together with an amount means the value was rounded. The box
        // already holds the whole number, so checking again finds nothing to round and passes.
        if (!c.esito && c.valore) {
            EXPECT_EQ(importo.casella.text(), QString::fromUtf8(c.dopo)) << c.testo;
            EXPECT_EQ(importo.casella.selectedText(), importo.casella.text()) << c.testo;
            EXPECT_TRUE(importo.f.TestoCorretto(false, true)) << c.testo << ": the second check passes";
        }
        if (c.valore) {
            EXPECT_EQ(importo.f.Valore().CCur(), euro(c.valore)) << c.testo;
        } else {
            EXPECT_EQ(importo.casella.text(), QString::fromUtf8(c.dopo)) << c.testo << ": the text stays";
        }
    }
    Campo corretto(QdTextBoxVALUTA);
    corretto.f.Decimali(0);
    corretto.casella.setText("2,5");
    // 2,5 also tells the rounding rule apart: half away from zero gives 3, half to even would give
    // 2.
    EXPECT_TRUE(corretto.f.TestoCorretto(true, false)) << "auto-correction takes the rounded amount at once";
    EXPECT_EQ(corretto.f.Valore().CCur(), euro("3"));
    ASSERT_NE(corretto.f.Fumetto(), nullptr);
    // This field was given no description, so the balloon has a general title where the rows above
    // have "Ammortamenti".
    EXPECT_EQ(corretto.f.Fumetto()->Title(), "Avvertimento!!!");
}

// With 50 under a minimum of 100, each way out of the field is tried in turn: Return, Tab, a click
// on the other field and a click on a button. The focus must be back on the field each time, and
// only the control that asks for no validation may take it.
TEST(QDControlsFuoco, UnValoreFuoriLimiteTrattieneIlFuoco) {
    Finestra f;
    f.fa.Stile(QdTextBoxVALUTA);
    f.fa.Descrizione("Capitale sociale");
    f.fa.ValoreMinimo(vb::Variante(100));
    QTest::keyClicks(f.a, "50");
    QTest::keyClick(f.a, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), f.a);
    ASSERT_NE(f.fa.Fumetto(), nullptr);
    EXPECT_TRUE(f.fa.Fumetto()->Visibile());
    EXPECT_EQ(f.fa.Fumetto()->Title(), "Capitale sociale");

    QTest::keyClick(f.a, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), f.a);
    QTest::mouseClick(f.b, Qt::LeftButton);
    // Pending events are run before the focus is read, so a return of the focus that is queued
    // rather than immediate is counted too.
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), f.a);
    EXPECT_EQ(f.a->text(), "50");  // the refused value stays for the user to mend
    // The spy is connected before the click, so that a click let through would be counted.
    QSignalSpy clic(f.conferma, &QPushButton::clicked);
    QTest::mouseClick(f.conferma, Qt::LeftButton);  // the click does not run the button
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), f.a);
    EXPECT_EQ(clic.count(), 0);

    QTest::mouseClick(f.annulla, Qt::LeftButton);  // a control that asks for no check
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), f.annulla);

    // The focus had gone to the cancel button with "50" still in the field; coming back and
    // writing 150, which is over the minimum, lets Return move on. Leaving also reformats the
    // text, "150" to "150,00".
    f.a->setFocus(Qt::OtherFocusReason);
    f.a->setText("150");
    QTest::keyClick(f.a, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), f.b);
    EXPECT_EQ(f.a->text(), "150,00");
    EXPECT_EQ(f.fa.Valore().CCur(), euro("150"));
}

// Validate holds the result of a rule that belongs to the window, apart from the style and limits
// of the field. A false value keeps the focus until something sets it to true.
TEST(QDControlsFuoco, LaRegolaDellaFinestraTrattieneIlFuocoConValidate) {
    Finestra f;
    // No handler is connected yet, so this value alone must be enough to keep the focus.
    f.fa.Validate(false);
    QTest::mouseClick(f.b, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), f.a);

    // The window's rule, run in the validation event, refuses codes that begin with "X".
    QObject::connect(&f.fa, &QDControls::Convalida, [&] { f.fa.Validate(!f.a->text().startsWith("X")); });
    // The value is judged afresh at each attempt to leave: "X1" makes the handler call
    // Validate(false) and the focus stays; "A1" makes it call Validate(true), which also replaces
    // the false set at the start, and the Down key moves on.
    f.a->setText("X1");
    QTest::keyClick(f.a, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), f.a);
    QTest::keyClick(f.a, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), f.a);
    f.a->setText("A1");
    QTest::keyClick(f.a, Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget(), f.b);
}

// A sum formula adjusts its target by the change of the source and does not compute it anew. At 50
// percent, going from 0 to 100 adds 50, giving 1050; going from 100 to 40 takes back 50 and adds
// 20, giving 1020.
TEST(QDControlsFormule, LaSommaInPercentualeSegueLaSorgente) {
    Campo sorgente(QdTextBoxVALUTA), totale(QdTextBoxVALUTA);
    sorgente.f.AggiungiFormula(QdSOMMA, &totale.f, 50);
    // Becoming the target of a formula disables the box and makes it bold, since its amount is no
    // longer meant to be typed.
    EXPECT_FALSE(totale.casella.isEnabled());
    EXPECT_TRUE(totale.casella.font().bold());
    // Set before the source changes, because the formula starts from the amount already in the
    // target.
    totale.f.Valore("1000");
    sorgente.f.Valore("100");
    EXPECT_EQ(totale.f.Valore().CCur(), euro("1050"));
    sorgente.f.Valore("40");
    EXPECT_EQ(totale.f.Valore().CCur(), euro("1020"));
    EXPECT_EQ(totale.casella.text(), "1.020,00");
    EXPECT_TRUE(totale.f.CampoModificato());
}

// A change made by a formula sets off the formulas of its target in turn. Typing 12,5 in the first
// field makes the second 0 + 12,5 and the third 0 - 12,5, shown as "-12,50".
TEST(QDControlsFormule, LeFormuleSiConcatenanoESiAggiornanoDigitando) {
    Finestra f;
    QLineEdit terzo;
    QDControls ft;
    ft.QDOggetto(&terzo);
    f.fa.Stile(QdTextBoxVALUTA);
    f.fb.Stile(QdTextBoxVALUTA);
    ft.Stile(QdTextBoxVALUTA);
    f.fa.AggiungiFormula(QdSOMMA, &f.fb);
    f.fb.AggiungiFormula(QdSOTTRAI, &ft);
    f.b->setEnabled(true);  // reachable, so that the focus can leave a for it
    QTest::keyClicks(f.a, "12,5");
    QTest::keyClick(f.a, Qt::Key_Return);  // the check re-displays a: the formulas run
    EXPECT_EQ(f.a->text(), "12,50");
    EXPECT_EQ(f.fb.Valore().CCur(), euro("12,5"));
    EXPECT_EQ(terzo.text(), "-12,50");
}

// The target is updated from the previous and the new amount of the source: a product becomes
// target / previous * new, a quotient target * previous / new. When the divisor is zero the step
// is skipped and the target keeps its amount.
TEST(QDControlsFormule, MoltiplicazioniEDivisioniSenzaDivisoreNulla) {
    Campo sorgente(QdTextBoxVALUTA), prodotto(QdTextBoxVALUTA), quoziente(QdTextBoxVALUTA);
    sorgente.f.AggiungiFormula(QdMOLTIPLICA, &prodotto.f);
    sorgente.f.AggiungiFormula(QdDIVIDI, &quoziente.f);
    prodotto.f.Valore("10");
    quoziente.f.Valore("10");
    sorgente.f.Valore("0");  // previous and new amount 0: both divisors are 0
    EXPECT_EQ(prodotto.f.Valore().CCur(), euro("10"));
    EXPECT_EQ(quoziente.f.Valore().CCur(), euro("10"));
    sorgente.f.Valore("2");  // multiplication: 10 / 0 * 2 is skipped; division: 10 * 0 / 2
    // The quotient does change here, because its divisor is the new amount, 2, while the previous
    // amount, 0, is now a factor.
    EXPECT_EQ(prodotto.f.Valore().CCur(), euro("10"));
    EXPECT_EQ(quoziente.f.Valore().CCur(), euro("0"));
    sorgente.f.Valore("3");  // 10 / 2 * 3
    EXPECT_EQ(prodotto.f.Valore().CCur(), euro("15"));

    Campo vuota(QdTextBoxVALUTA), destinazione(QdTextBoxVALUTA);
    vuota.f.AggiungiFormula(QdMOLTIPLICA, &destinazione.f);
    vuota.f.Valore("5");  // the first amount of a multiplication source: previous amount 0
    // The skipped step writes nothing, not even a formatted zero: the box is still blank, though
    // its amount reads as zero.
    EXPECT_EQ(destinazione.casella.text(), "");  // the target keeps its empty value
    EXPECT_EQ(destinazione.f.Valore().CCur(), vb::Valuta());

    Campo enorme(QdTextBoxVALUTA), somma(QdTextBoxVALUTA);
    enorme.f.AggiungiFormula(QdSOMMA, &somma.f);
    // Each amount fits by itself; only their sum, 1.800.000.000.000.000, is too large. The formula
    // must then leave the target as it was, neither wrapped round nor cleared.
    somma.f.Valore("900000000000000");
    enorme.f.Valore("900000000000000");  // beyond the range of an amount: the target stays
    EXPECT_EQ(somma.f.Valore().CCur(), euro("900000000000000"));
}

// Two fields that add to each other. Reaching the last line already shows that the chain stops,
// and the amount of 1 shows that the second field was counted once: another lap through the pair
// would have added to it again.
TEST(QDControlsFormule, UnaFormulaCheTornaSuSeStessaNonGiraPerSempre) {
    Campo a(QdTextBoxVALUTA), b(QdTextBoxVALUTA);
    a.f.AggiungiFormula(QdSOMMA, &b.f);
    b.f.AggiungiFormula(QdSOMMA, &a.f);
    a.f.Valore("1");
    EXPECT_EQ(b.f.Valore().CCur(), euro("1"));
}

TEST(QDControlsDipendenti, SoloCampiQDControlsNelleListe) {
    QList<std::tuple<QString, int, QString>> messaggi;
    // The handler replaces the message box, which would otherwise wait for a user. It writes to a
    // local list by reference, so the previous handler must be put back before the test ends.
    auto prima = vb::ImpostaIntercettaMsgBox([&](const QString& m, int stile, const QString& t) {
        messaggi.append({m, stile, t});
        return int(vb::vbOK);
    });
    Campo casella, dipendente, semplice;
    casella.f.SeVuotoAzzera({&dipendente.f});
    // The box is passed here and not its control. Such an argument gives a message and leaves the
    // list as it was.
    casella.f.SeVuotoAzzera({&semplice.casella});
    ASSERT_EQ(messaggi.size(), 1);
    EXPECT_EQ(std::get<0>(messaggi[0]),
              QString::fromUtf8("Il controllo da assegnare al metodo 'SeVuotoAzzera' deve essere di tipo "
                                "'QDControls': la propietà non verrà assegnata; controllare il codice."));
    // The style may combine several flags, so only the critical-icon bits are compared.
    EXPECT_EQ(std::get<1>(messaggi[0]) & vb::vbCritical, vb::vbCritical);
    EXPECT_EQ(std::get<2>(messaggi[0]), "ATTENZIONE");
    casella.f.Valore("");  // the list stayed: the dependent field is disabled
    EXPECT_FALSE(dipendente.casella.isEnabled());
    casella.f.SePienoAzzera({&semplice.casella});
    EXPECT_TRUE(std::get<0>(messaggi.last()).contains("'SePienoAzzera'"));
    casella.f.SeVuotoAzzera();  // no argument: the list empties
    // Enabled by hand, so that a link left in the list would show by disabling it again.
    dipendente.casella.setEnabled(true);
    casella.f.Valore("");
    EXPECT_TRUE(dipendente.casella.isEnabled());
    vb::ImpostaIntercettaMsgBox(prima);
}

// The check box is switched through the widget, not through Valore, so the dependent field must
// follow the box's own change.
TEST(QDControlsDipendenti, UnaCasellaAbilitaESvuotaICampiCheLaRichiedono) {
    QWidget w;
    auto* casella = new QCheckBox(&w);
    auto* campo = new QLineEdit(&w);
    QDControls fc, fcampo;
    fc.QDOggetto(casella);
    fcampo.QDOggetto(campo);
    fc.SeVuotoAzzera({&fcampo});
    casella->setChecked(true);
    EXPECT_TRUE(campo->isEnabled());
    campo->setText("dato");
    casella->setChecked(false);
    EXPECT_FALSE(campo->isEnabled());
    EXPECT_EQ(campo->text(), "");
    EXPECT_TRUE(fc.CampoModificato());
    // The window is never shown, so isVisible() is false throughout; since the field was enabled
    // above, what counts is that the box itself has been hidden. Even the value 1 does not enable
    // the field then.
    casella->hide();  // a hidden check box counts as empty
    fc.Valore(1);
    EXPECT_FALSE(campo->isEnabled());
}

// The opposite link: the dependent field is left alone while the source is empty and is cleared
// when it is filled.
TEST(QDControlsDipendenti, UnCampoPienoSvuotaGliAltri) {
    Campo codice, alternativo(QdTextBoxVALUTA);
    codice.f.SePienoAzzera({&alternativo.f});
    alternativo.f.Valore("12");
    codice.f.Valore("");
    EXPECT_EQ(alternativo.f.Valore().CCur(), euro("12"));
    codice.f.Valore("A1");
    // A cleared amount field shows a formatted zero, unlike the text field of the previous test,
    // which goes blank.
    EXPECT_EQ(alternativo.casella.text(), "0,00");
}

}  // namespace

// The length limits the digits typed, not the amount shown: thirteen digits and cents in a field
// of 14 show and stay whole through the focus, the check and Enter (they were cut to
// "1.234.567.890," and read back as 1.234.567.890).
TEST(QDControlsFuoco, UnImportoLungoSiMostraInteroESiConservaDopoIlControllo) {
    // dato is the amount given, mostrato its form with thousands points outside the focus,
    // inModifica the form without them while editing. The first row goes from 16 characters to 20
    // when shown.
    const struct {
        int decimali;
        const char* dato;
        const char* mostrato;
        const char* inModifica;
    } casi[] = {
        {2, "1234567890123,45", "1.234.567.890.123,45", "1234567890123,45"},
        {2, "-1234567890123,45", "-1.234.567.890.123,45", "-1234567890123,45"},
        {0, "1234567890123", "1.234.567.890.123", "1234567890123"},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.dato);
        Finestra f;
        // The focus is moved away first, so that the amount is set and shown in the form of a
        // field at rest, and the later setFocus is a real entry into the field.
        f.b->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        f.fa.Stile(QdTextBoxVALUTA);
        f.fa.Decimali(c.decimali);
        f.fa.Lunghezza(14);
        f.fa.Valore(vb::Variante(QString::fromUtf8(c.dato)));
        // QLineEdit cuts any text set beyond its maximum length, so the 14 must give way while a
        // longer amount is shown, or the end would be lost.
        EXPECT_EQ(f.a->text(), QString::fromUtf8(c.mostrato));
        EXPECT_TRUE(f.fa.TestoCorretto());
        EXPECT_EQ(f.a->text(), QString::fromUtf8(c.mostrato));
        EXPECT_EQ(f.fa.Valore().CCur(), euro(c.dato));

        f.a->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        EXPECT_EQ(f.a->text(), QString::fromUtf8(c.inModifica));
        // Return checks the text in its editing form and shows the formatted one again; the amount
        // must come through both changes unaltered.
        QTest::keyClick(f.a, Qt::Key_Return);
        EXPECT_EQ(QApplication::focusWidget(), f.b);
        EXPECT_EQ(f.a->text(), QString::fromUtf8(c.mostrato));
        EXPECT_EQ(f.fa.Valore().CCur(), euro(c.dato));

        // A short amount brings the limit back for what is typed next.
        f.fa.Valore(vb::Variante(5));
        EXPECT_EQ(f.a->maxLength(), 14);
        f.a->setFocus(Qt::TabFocusReason);
        // With everything selected, the sixteen digits replace the 5, and the box stops at the
        // fourteenth.
        f.a->selectAll();
        QTest::keyClicks(f.a, "1234567890123456");
        EXPECT_EQ(f.a->text(), "12345678901234");
    }
}
