// The input field: binding, styles, the typed value in both directions, the display formats
// and the change notifications; creation of the library's classes by class identifier.
#include "classlib/HTMLHelp.h"
#include "classlib/QDCodiceFiscale.h"
#include "classlib/QDControls.h"
#include "classlib/QDTooltip.h"
#include "platform/com/Fabbrica.h"

#include <gtest/gtest.h>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <memory>

// Binds QDControls to Qt widgets that are never shown, assigns values through Valore, and compares
// the text the widget displays with the typed value read back. Most cases go through Campo, which
// binds, styles and sets the decimals in the order the field needs; the others bind check boxes,
// option buttons and combo boxes by hand. The last two tests obtain the library's objects by class
// identifier, first from this C entry point, whose result the caller owns, then through
// com::Fabbrica, which must know the library folder beforehand.
extern "C" com::Oggetto* CorvaneCreaOggetto(const char* classId);

namespace {

// The conversion result is dereferenced unchecked, so pass only texts that are amounts, with the
// comma before the decimals.
vb::Valuta euro(const char* testo) {
    return *vb::Valuta::daTesto(QString::fromUtf8(testo));
}

// The line edit is declared before the field, so the field is destroyed first, while its widget
// still exists.
struct Campo {
    QLineEdit casella;
    QDControls f;
    // The style comes after the binding, because a field with no widget stays QdTextBoxNORMALE,
    // and the decimals come after the style, which brings its own count (2 for an amount). The
    // default -1 keeps that count; 0 is a real setting and means whole units.
    explicit Campo(enumSTILE stile, int decimali = -1) {
        f.QDOggetto(&casella);
        f.Stile(stile);
        if (decimali >= 0) f.Decimali(decimali);
    }
};

TEST(QDControlsLegame, ImpostaIValoriDelCollegamentoEIlTipo) {
    QLineEdit casella;
    QDControls f;
    EXPECT_EQ(f.QDOggetto(), nullptr);
    f.QDOggetto(&casella);
    EXPECT_EQ(f.QDOggetto(), &casella);
    EXPECT_EQ(f.TipoControllo(), "TextBox");
    EXPECT_EQ(f.SfondoInput(), 0xC0FFFF);
    EXPECT_TRUE(f.NavigazioneTasti());
    EXPECT_TRUE(f.ValoreMinimo().IsNull());
    EXPECT_TRUE(f.ValoreMassimo().IsNull());

    QPushButton pulsante;
    QDControls g;
    g.QDOggetto(&pulsante);
    EXPECT_EQ(g.QDOggetto(), nullptr);  // an unsupported kind binds nothing
    // With nothing bound, a style request is ignored and an assigned value is dropped: the style
    // still reads QdTextBoxNORMALE and the value Empty.
    g.Stile(QdTextBoxVALUTA);
    EXPECT_EQ(g.Stile(), QdTextBoxNORMALE);
    g.Valore("12");
    EXPECT_TRUE(g.Valore().IsEmpty());
}

// Each style gets a fresh Campo, so no length, case or completer left by an earlier style can
// satisfy a check.
TEST(QDControlsStile, OgniStileImpostaCioCheDeve) {
    Campo valuta(QdTextBoxVALUTA);
    EXPECT_EQ(valuta.f.Decimali(), 2);
    Campo data(QdTextBoxDATA);
    EXPECT_EQ(data.f.Lunghezza(), 10);
    EXPECT_EQ(data.casella.maxLength(), 10);
    Campo cf(QdTextBoxCODICEFISCALE);
    EXPECT_TRUE(cf.f.TuttoMaiuscolo());
    EXPECT_EQ(cf.casella.maxLength(), 16);
    Campo piva(QdTextBoxPARTITAIVA);
    EXPECT_EQ(piva.casella.maxLength(), 11);
    Campo percorso(QdTextBoxPATH);
    EXPECT_NE(percorso.casella.completer(), nullptr);
    EXPECT_EQ(int(QdTextBoxNOINPUT), 99);

    QLineEdit libera;
    QDControls f;
    f.QDOggetto(&libera);
    f.Lunghezza(5);
    EXPECT_EQ(libera.maxLength(), 5);
    f.Lunghezza(0);  // no limit, never a line edit that takes nothing
    libera.setText("abcdefgh");
    EXPECT_EQ(libera.text(), "abcdefgh");

    QCheckBox casella;
    QDControls c;
    c.QDOggetto(&casella);
    // A check box can be bound but takes no text style, so the amount style leaves it at
    // QdTextBoxNORMALE.
    c.Stile(QdTextBoxVALUTA);
    EXPECT_EQ(c.Stile(), QdTextBoxNORMALE);
}

TEST(QDControlsValore, ImportiArrotondatiEFormattatiInItaliano) {
    struct Riga {
        int decimali;
        vb::Variante dato;
        const char* mostrato;
        const char* valore;
    };
    // "dato" goes in, "mostrato" is the widget's text and "valore" the amount read back, which is
    // the rounded one. A half goes to the even digit at the last decimal kept: 0,125 gives 0,12
    // because 2 is even, while 12345678901,235 gives ,24 because 3 is odd. Text that is no number,
    // empty text and Null all become zero.
    const Riga righe[] = {
        {2, vb::Variante("1234,5"), "1.234,50", "1234,5"},
        {2, vb::Variante("abc"), "0,00", "0"},
        {2, vb::Variante(""), "0,00", "0"},
        {2, vb::Variante::Null(), "0,00", "0"},
        {0, vb::Variante(1234.5), "1.234", "1234"},  // halves go to the even digit
        {0, vb::Variante(1235.5), "1.236", "1236"},
        {2, vb::Variante("-1.234.567,895"), "-1.234.567,90", "-1234567,9"},
        {2, vb::Variante(euro("0,125")), "0,12", "0,12"},
        {2, vb::Variante("12345678901,235"), "12.345.678.901,24", "12345678901,24"},
    };
    for (const Riga& r : righe) {
        Campo c(QdTextBoxVALUTA, r.decimali);
        c.f.Valore(r.dato);
        EXPECT_EQ(c.casella.text(), QString::fromUtf8(r.mostrato)) << r.mostrato;
        const vb::Variante v = c.f.Valore();
        // The type is checked before the amount, since CCur would also accept a value that merely
        // converts to one.
        ASSERT_EQ(v.tipo(), vb::TipoVariante::Valuta);
        EXPECT_EQ(v.CCur(), euro(r.valore)) << r.mostrato;
    }
}

TEST(QDControlsValore, IlPrecedenteTieneLImportoPrimaDiOgniAssegnazione) {
    Campo c(QdTextBoxVALUTA);
    c.f.Valore("10");
    c.f.Valore("25,5");
    EXPECT_EQ(c.f.ImportoPrecedente(), euro("10"));
    // A failed conversion still counts as an assignment: the amount becomes zero and the previous
    // one moves from 10 to 25,5.
    c.f.Valore("abc");
    EXPECT_EQ(c.f.ImportoPrecedente(), euro("25,5"));
    EXPECT_EQ(c.f.Valore().CCur(), vb::Valuta());
}

TEST(QDControlsValore, DateNumeriEMaiuscole) {
    Campo data(QdTextBoxDATA);
    data.f.Valore(QDate(2024, 3, 5));
    EXPECT_EQ(data.casella.text(), "05/03/2024");
    EXPECT_EQ(data.f.Valore().CDate().date(), QDate(2024, 3, 5));
    data.f.Valore("");
    ASSERT_EQ(data.f.Valore().tipo(), vb::TipoVariante::Testo);  // blank: an empty text
    EXPECT_EQ(data.f.Valore().testo(), "");
    data.f.Valore("32/13/2020");
    EXPECT_EQ(data.casella.text(), "32/13/2020");  // not a date: stays as typed
    // A blank date reads as an empty text but an invalid one as Empty, so a caller can tell the
    // two apart.
    EXPECT_TRUE(data.f.Valore().IsEmpty());

    // A number is padded to its decimals, 12,5 becoming 12,500 with three, but unlike an amount it
    // keeps text that is not a number instead of turning it into zero.
    Campo numero(QdTextBoxNUMERI, 3);
    numero.f.Valore("12,5");
    EXPECT_EQ(numero.casella.text(), "12,500");
    numero.f.Valore("x1");
    EXPECT_EQ(numero.casella.text(), "x1");
    // With no decimals a number is not rounded: 12,5 stays whole, where an amount field would
    // round it.
    Campo intero(QdTextBoxNUMERI, 0);
    intero.f.Valore("12,5");
    EXPECT_EQ(intero.casella.text(), "12,5");

    Campo cf(QdTextBoxCODICEFISCALE);
    cf.f.Valore("rssmra85t10a562s");
    EXPECT_EQ(cf.casella.text(), "RSSMRA85T10A562S");
    // The two case settings exclude each other and the last one set wins, so asking for lower case
    // switches upper case off.
    Campo minuscolo(QdTextBoxNORMALE);
    minuscolo.f.TuttoMaiuscolo(true);
    minuscolo.f.TuttoMinuscolo(true);
    EXPECT_FALSE(minuscolo.f.TuttoMaiuscolo());
    minuscolo.f.Valore("AbC");
    EXPECT_EQ(minuscolo.casella.text(), "abc");

    Campo nessuno(QdTextBoxNOINPUT);
    // The value read from a no-input field is Empty even right after an assignment.
    nessuno.f.Valore("testo");
    EXPECT_TRUE(nessuno.f.Valore().IsEmpty());
}

TEST(QDControlsLimiti, SoloPerStileEDopoLoStile) {
    QLineEdit casella;
    QDControls f;
    f.QDOggetto(&casella);
    f.ValoreMinimo(vb::Variante(100));
    EXPECT_TRUE(f.ValoreMinimo().IsNull());  // a free-text field stores no bound
    f.Stile(QdTextBoxVALUTA);
    // A bound is converted to the type of the style in force: this text becomes an amount, and the
    // one given to the date style below becomes a date.
    f.ValoreMinimo(vb::Variante("100,5"));
    EXPECT_EQ(f.ValoreMinimo().CCur(), euro("100,5"));
    f.ValoreMinimo(vb::Variante("abc"));  // not converted: the bound in force stays
    EXPECT_EQ(f.ValoreMinimo().CCur(), euro("100,5"));
    // Applying even the same style again drops the bounds, so they have to be set after the last
    // call to Stile.
    f.Stile(QdTextBoxVALUTA);  // the style clears the bounds
    EXPECT_TRUE(f.ValoreMinimo().IsNull());
    f.Stile(QdTextBoxDATA);
    f.ValoreMassimo(vb::Variante("31/12/2024"));
    EXPECT_EQ(f.ValoreMassimo().CDate().date(), QDate(2024, 12, 31));
}

TEST(QDControlsModifica, SoloLeModificheDaFuoriSegnanoIlCampo) {
    Campo c(QdTextBoxVALUTA);
    EXPECT_FALSE(c.f.CampoModificato());
    // An assignment through Valore marks the field too, so code that loads stored data has to
    // clear the flag afterwards.
    c.f.Valore("12");
    EXPECT_TRUE(c.f.CampoModificato());
    c.f.CampoModificato(false);
    c.f.TestoCorretto();  // the field re-displays itself: not a change
    EXPECT_FALSE(c.f.CampoModificato());
    // The text is set on the widget itself, bypassing the field, and must still be noticed.
    c.casella.setText("13");
    EXPECT_TRUE(c.f.CampoModificato());
}

TEST(QDControlsPartitaIva, LaLunghezzaSegueIlPrefisso) {
    struct Riga {
        const char* testo;
        int lunghezza;
    };
    // The length counts the two prefix letters: PL with ten digits gives 12, and "it" with eleven
    // gives 13 once raised to upper case. Without a prefix the limit is 11.
    const Riga righe[] = {{"NL123456789B01", 14}, {"FR12345678901", 13}, {"DE123456789", 11},
                          {"FI12345678", 10},     {"PL1234567890", 12},  {"12345678903", 11},
                          {"it12345678903", 13}};
    for (const Riga& r : righe) {
        Campo c(QdTextBoxPARTITAIVA);
        c.f.Valore(r.testo);
        // The style starts with a limit of 11, and a line edit cuts text beyond its limit, so the
        // 14 characters of the first row survive only if the limit is widened before the text is
        // set.
        EXPECT_EQ(c.casella.text(), QString::fromLatin1(r.testo).toUpper());
        EXPECT_EQ(c.casella.maxLength(), r.lunghezza) << r.testo;
        EXPECT_EQ(c.f.Lunghezza(), r.lunghezza);
    }
}

TEST(QDControlsAltriControlli, CaselleOpzioniECombo) {
    QCheckBox casella;
    QDControls c;
    c.QDOggetto(&casella);
    struct Riga {
        vb::Variante dato;
        Qt::CheckState stato;
    };
    // The state follows the number: 0 or blank clears the box, 1 checks it, 2 leaves it partial. A
    // Boolean true does not check it, so callers must pass 1.
    const Riga righe[] = {{vb::Variante(1), Qt::Checked},      {vb::Variante(0), Qt::Unchecked},
                          {vb::Variante("1"), Qt::Checked},    {vb::Variante(""), Qt::Unchecked},
                          {vb::Variante(true), Qt::Unchecked}, {vb::Variante(2), Qt::PartiallyChecked}};
    for (const Riga& r : righe) {
        // Starting from checked makes an expected Unchecked prove that the assignment cleared the
        // box.
        casella.setCheckState(Qt::Checked);
        c.Valore(r.dato);
        EXPECT_EQ(casella.checkState(), r.stato) << r.dato.testo().toStdString();
    }
    casella.setCheckState(Qt::Checked);
    EXPECT_EQ(c.Valore().CLng(), 1);

    QRadioButton opzione;
    QDControls o;
    o.QDOggetto(&opzione);
    o.Valore(vb::Variante(true));
    EXPECT_TRUE(opzione.isChecked());
    o.Valore(vb::Variante("abc"));  // not a Boolean: ignored
    EXPECT_TRUE(opzione.isChecked());
    EXPECT_TRUE(o.Valore().CBool());

    QComboBox elenco;  // a drop-down list takes no text
    elenco.addItems({"uno", "due"});
    QDControls l;
    l.QDOggetto(&elenco);
    l.Valore("tre");
    EXPECT_EQ(elenco.currentText(), "uno");

    // An editable combo box, unlike a check box, accepts the text styles and formats and reads
    // amounts as a line edit does.
    QComboBox modificabile;
    modificabile.setEditable(true);
    QDControls m;
    m.QDOggetto(&modificabile);
    m.Stile(QdTextBoxVALUTA);
    m.Valore("7,5");
    EXPECT_EQ(modificabile.currentText(), "7,50");
    EXPECT_EQ(m.Valore().CCur(), euro("7,5"));
}

TEST(QDControlsParametri, ConservaIValoriDelChiamante) {
    QDControls f;
    EXPECT_TRUE(f.ParametriVari().isEmpty());
    f.ParametriVari({QStringLiteral("VerificaCodice"), QStringLiteral("dbDitta"), 3});
    ASSERT_EQ(f.ParametriVari().size(), 3);
    EXPECT_EQ(f.ParametriVari().at(1).toString(), "dbDitta");
    // A second call replaces the whole list rather than adding to it, so the size falls from three
    // to one.
    f.ParametriVari({QStringLiteral("Altro")});
    EXPECT_EQ(f.ParametriVari().size(), 1);
}

TEST(QDControlsDistruzione, IlControlloPuoMorirePrimaDelCampo) {
    auto casella = std::make_unique<QLineEdit>();
    QDControls f;
    f.QDOggetto(casella.get());
    f.Stile(QdTextBoxVALUTA);
    // The widget is destroyed while the field is still bound to it; the field must then report no
    // object instead of keeping a dangling pointer.
    casella.reset();
    f.Valore("12");  // no crash, nothing to show it in
    EXPECT_EQ(f.QDOggetto(), nullptr);
}

TEST(ClassiDellaLibreria, SiCreanoPerIdentificativo) {
    struct Riga {
        const char* id;
        const char* nome;
    };
    // The second identifier is in lower case on purpose: lookup ignores case, while ClassId
    // answers in upper case.
    const Riga righe[] = {{"{8BD63118-BED9-4C9D-B2D1-6E4993C97746}", "QDControls"},
                          {"{487a69c8-712f-4b8a-858b-693f496d8cc6}", "QDCodiceFiscale"},
                          {"{B9AAF5DF-82CA-44E7-ADDB-269E6BC68422}", "QDTooltip"},
                          {"{E1F30363-C863-4100-8248-FE626304DC44}", "HTMLHelp"}};
    for (const Riga& r : righe) {
        std::unique_ptr<com::Oggetto> o(CorvaneCreaOggetto(r.id));
        ASSERT_NE(o, nullptr) << r.nome;
        EXPECT_EQ(o->ClassId(), QString::fromLatin1(r.id).toUpper());
    }
    std::unique_ptr<com::Oggetto> f(CorvaneCreaOggetto("{8BD63118-BED9-4C9D-B2D1-6E4993C97746}"));
    // The cast shows that the identifier produced this very class, which a non-null pointer alone
    // would not.
    EXPECT_NE(dynamic_cast<QDControls*>(f.get()), nullptr);
    std::unique_ptr<com::Oggetto> cf(CorvaneCreaOggetto("{487A69C8-712F-4B8A-858B-693F496D8CC6}"));
    ASSERT_NE(dynamic_cast<QDCodiceFiscale*>(cf.get()), nullptr);
    EXPECT_TRUE(dynamic_cast<QDCodiceFiscale*>(cf.get())->PartivaIvaOK("12345678903"));

    EXPECT_EQ(CorvaneCreaOggetto("{00000000-0000-0000-0000-000000000000}"), nullptr);
    EXPECT_EQ(CorvaneCreaOggetto("8BD63118-BED9-4C9D-B2D1-6E4993C97746"), nullptr);  // braces required
    EXPECT_EQ(CorvaneCreaOggetto(""), nullptr);
}

TEST(ClassiDellaLibreria, LaFabbricaLeCreaDallaLibreria) {
    // The folder has to be registered before the first Crea, which looks for the classes there.
    com::Fabbrica::AggiungiCartellaLibrerie(QStringLiteral(CORVANE_BUILD_LIB));
    QString errore;
    auto campo = com::Fabbrica::Crea<QDControls>("{8BD63118-BED9-4C9D-B2D1-6E4993C97746}", &errore);
    ASSERT_NE(campo, nullptr) << errore.toStdString();
    // Declared after the field, the line edit is destroyed before it, the order that
    // IlControlloPuoMorirePrimaDelCampo covers.
    QLineEdit casella;
    campo->QDOggetto(&casella);
    campo->Stile(QdTextBoxVALUTA);
    campo->Valore("1234,5");
    EXPECT_EQ(casella.text(), "1.234,50");
    EXPECT_NE(com::Fabbrica::Crea<QDCodiceFiscale>("{487A69C8-712F-4B8A-858B-693F496D8CC6}"), nullptr);
    EXPECT_NE(com::Fabbrica::Crea<QDTooltip>("{B9AAF5DF-82CA-44E7-ADDB-269E6BC68422}"), nullptr);
    EXPECT_NE(com::Fabbrica::Crea<HTMLHelp>("{e1f30363-c863-4100-8248-fe626304dc44}"), nullptr);

    EXPECT_EQ(com::Fabbrica::CreaOggetto("{11111111-2222-3333-4444-555555555555}", &errore), nullptr);
    EXPECT_TRUE(errore.contains("{11111111-2222-3333-4444-555555555555}")) << errore.toStdString();
    // The identifier is valid but belongs to QDCodiceFiscale, so asking for it as a QDTooltip
    // gives null rather than a wrongly typed pointer.
    EXPECT_EQ(com::Fabbrica::Crea<QDTooltip>("{487A69C8-712F-4B8A-858B-693F496D8CC6}", &errore), nullptr);
    EXPECT_FALSE(errore.isEmpty());  // the object is not a tooltip
}

}  // namespace
