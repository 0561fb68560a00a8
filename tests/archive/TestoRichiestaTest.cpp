// The request text of the assistance service: what is written reads back as it was, and the
// bytes of the file as the service exchanges them today read to their fields.
#include "archive/TestoRichiesta.h"
#include "support/StampaQString.h"

#include <gtest/gtest.h>
#include <QList>

namespace {

TEST(TestoRichiesta, UnaRichiestaScrittaSiRileggeComEra) {
    QString lunga;
    for (int i = 1; i <= 300; ++i)
        lunga += QString::fromUtf8("Riga %1: perché l'attività è già più cara di € %1,00\r\n").arg(i);
    lunga += QStringLiteral("fine");
    ASSERT_GT(lunga.size(), 15000);
    const struct {
        const char* caso;
        QString oggetto;
        QString descrizione;
        QString riletta;  // the description read back: every line break CR LF
    } casi[] = {
        {"accenti e segni del codice 1252",
         QString::fromUtf8("Perché la nota integrativa è già chiusa? € “sì”"),
         QString::fromUtf8("L'utile dell'esercizio è di € 1.234,56 – «Totale» non quadra…"),
         QString::fromUtf8("L'utile dell'esercizio è di € 1.234,56 – «Totale» non quadra…")},
        {"righe di ogni tipo", "Righe", "una\ndue\r\ntre\rquattro\n", "una\r\ndue\r\ntre\r\nquattro\r\n"},
        {"descrizione lunga", QString::fromUtf8("Più di quindicimila caratteri"), lunga, lunga},
        {"i marcatori dentro i testi", "Le voci OGGETTO: e DESCRIZIONE: nel testo",
         "OGGETTO:\r\nfinto\r\nDESCRIZIONE:\r\nancora\r\ndescrizione:\nminuscola",
         "OGGETTO:\r\nfinto\r\nDESCRIZIONE:\r\nancora\r\ndescrizione:\r\nminuscola"},
        {"spazi e righe vuote ai bordi", "  rientrato  ", "\n  dopo una riga vuota\n\n",
         "\r\n  dopo una riga vuota\r\n\r\n"},
        {"testi vuoti", "", "", ""},
    };
    for (const auto& c : casi) {
        const auto letta = TestoRichiesta::Leggi(TestoRichiesta::Componi(c.oggetto, c.descrizione));
        ASSERT_TRUE(letta) << c.caso;
        EXPECT_EQ(letta->oggetto, c.oggetto) << c.caso;
        EXPECT_EQ(letta->descrizione, c.riletta) << c.caso;
    }
}

TEST(TestoRichiesta, IlFileComeLoSiScambiaOggi) {
    // Windows-1252 bytes: 0xE8 è, 0x80 €, 0x96 en dash, 0x93 and 0x94 curly quotes.
    const QByteArray file(
        "OGGETTO:\r\n"
        "Bilancio 2024 \x96 nota integrativa\r\n"
        "DESCRIZIONE:\r\n"
        "L'utile d'esercizio \xe8 di \x80 1.234,56;\r\n"
        "la riga \x93Totale\x94 manca.");
    const QString oggetto = QString::fromUtf8("Bilancio 2024 – nota integrativa");
    const QString descrizione =
        QString::fromUtf8("L'utile d'esercizio è di € 1.234,56;\r\nla riga “Totale” manca.");
    const auto letta = TestoRichiesta::Leggi(file);
    ASSERT_TRUE(letta);
    EXPECT_EQ(letta->oggetto, oggetto);
    EXPECT_EQ(letta->descrizione, descrizione);
    EXPECT_EQ(TestoRichiesta::Componi(oggetto, descrizione), file);

    // Line breaks of any kind become CR LF; no line end after the description; a character the
    // code page lacks becomes "?".
    EXPECT_EQ(TestoRichiesta::Componi("Prova", "Riga1\r\nRiga2"),
              QByteArray("OGGETTO:\r\nProva\r\nDESCRIZIONE:\r\nRiga1\r\nRiga2"));
    EXPECT_EQ(TestoRichiesta::Componi("Prova", "Riga1\nRiga2"),
              QByteArray("OGGETTO:\r\nProva\r\nDESCRIZIONE:\r\nRiga1\r\nRiga2"));
    EXPECT_EQ(TestoRichiesta::Componi(QString::fromUtf8("Perché €"), QString::fromUtf8("già ✓")),
              QByteArray("OGGETTO:\r\nPerch\xe9 \x80\r\nDESCRIZIONE:\r\ngi\xe0 ?"));

    // A reply's description: after the first CR LF + "DESCRIZIONE:" and its CR LF; without the
    // marker, from the 16th character.
    EXPECT_EQ(TestoRichiesta::Descrizione("OGGETTO:\r\nOk\r\nDESCRIZIONE:\r\nRisolto.\r\nSaluti"),
              "Risolto.\r\nSaluti");
    EXPECT_EQ(TestoRichiesta::Descrizione("OGGETTO:DESCRIZIONE:\r\nTesto"), "IONE:\r\nTesto");
    EXPECT_EQ(TestoRichiesta::Descrizione("breve"), "");
}

}  // namespace
