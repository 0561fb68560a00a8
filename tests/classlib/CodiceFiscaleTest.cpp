// Tax code and VAT number checks: a table of valid and invalid texts, with the check letter
// and digits computed by the published rules.
#include "classlib/QDCodiceFiscale.h"

#include <gtest/gtest.h>

namespace {

struct Caso {
    const char* testo;
    bool atteso;
};

class CodiceFiscaleOK : public ::testing::TestWithParam<Caso> {};
class PartivaIvaOK : public ::testing::TestWithParam<Caso> {};

TEST_P(CodiceFiscaleOK, RispondeComeLaRegola) {
    const QDCodiceFiscale cf;
    EXPECT_EQ(cf.CodiceFiscaleOK(QString::fromUtf8(GetParam().testo)), GetParam().atteso) << GetParam().testo;
}

INSTANTIATE_TEST_SUITE_P(
    Tabella, CodiceFiscaleOK,
    ::testing::Values(Caso{"RSSMRA85T10A562S", true},
                      Caso{"rssmra 85t10 a562s", true},  // lower case and blanks between the parts
                      Caso{"BNCLRA70A41F205E", true},
                      Caso{"RSSMRA85T10A56NH", true},   // omocodia: last digit replaced by a letter
                      Caso{"RSSMRAURTMLARSNL", true},   // every digit replaced
                      Caso{"RSSMRA85T10A562T", false},  // wrong check letter
                      Caso{"RSSMRA85T10A56NS", false},  // substitution without the new check letter
                      Caso{"RSSMRA85T10A562", false},   // 15 characters
                      Caso{"RSSMRA85T10A-62S", false},  // a character that is neither letter nor digit
                      Caso{"RSSMRÀ85T10A562S", false},  // an accented letter
                      Caso{"12345678903", true},        // numeric code of a company
                      Caso{"12345678904", false}, Caso{"", true}, Caso{"    ", true}));

TEST_P(PartivaIvaOK, RispondeComeLaRegola) {
    const QDCodiceFiscale cf;
    EXPECT_EQ(cf.PartivaIvaOK(QString::fromUtf8(GetParam().testo)), GetParam().atteso) << GetParam().testo;
}

INSTANTIATE_TEST_SUITE_P(
    Tabella, PartivaIvaOK,
    ::testing::Values(Caso{"12345678903", true}, Caso{"01234567897", true}, Caso{"00000000000", true},
                      Caso{"12345678904", false},
                      // The digits are read from the first character: a leading blank shifts
                      // them, a trailing one is past the eleventh.
                      Caso{" 12345678903", false}, Caso{"12345678903 ", true},
                      Caso{" DE123456789", false},  // the prefix is the first two characters
                      Caso{"+1234567897", false},   // reads as a number, but is not 11 digits
                      Caso{"1234567890,3", false}, Caso{"1,234567890", false}, Caso{"1234567890E", false},
                      Caso{"1234567890", false},    // 10 digits
                      Caso{"123456789033", false},  // 12 digits
                      Caso{"DE123456789", true}, Caso{"DE", true},
                      Caso{"DE123456789 ", false},  // a blank after the prefix is no digit
                      Caso{"de123456789", false},   // prefixes are upper case
                      Caso{"ATU12345678", true}, Caso{"ATX1234", false},
                      Caso{"NL123456789B01", false},  // the Dutch letter is not a digit
                      Caso{"IT12345678903", false},   // "IT" is not a prefix of this check
                      Caso{"", true}, Caso{"   ", true}));

TEST(ControlloCarattere, CalcolaLaLetteraDeiPrimiQuindici) {
    EXPECT_EQ(qdCodiceFiscalePartitaIva::CarattereControllo("RSSMRA85T10A562"), QChar(u'S'));
    // Every letter and every digit stands at an odd position in some code, so that each value
    // of the odd-position table counts; the letters expected are worked out by the published rule.
    const struct {
        const char* primi15;
        char16_t atteso;
    } casi[] = {{"RSSMRA85H10A562", u'V'}, {"BNCLGU70A41F205", u'F'}, {"VRDGPP13E27H501", u'F'},
                {"FRRKTI92C55L219", u'Y'}, {"NGLWZY01S30G273", u'M'}, {"QJXPOV48M04D969", u'A'},
                {"ZCHFBE66P18B354", u'N'}, {"YUKDJL79R62C133", u'I'}, {"GLTSNT55T08M082", u'S'},
                {"LPONRC37L71E463", u'A'}, {"MXZBRT50D15Z404", u'N'}, {"WAUBIC93A01H703", u'M'}};
    QString dispari;
    for (const auto& c : casi) {
        EXPECT_EQ(qdCodiceFiscalePartitaIva::CarattereControllo(c.primi15), QChar(c.atteso)) << c.primi15;
        for (int i = 0; i < 15; i += 2) dispari += QLatin1Char(c.primi15[i]);
    }
    for (QChar simbolo : QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"))
        EXPECT_TRUE(dispari.contains(simbolo))
            << "no code has " << simbolo.toLatin1() << " at an odd position";
    EXPECT_TRUE(qdCodiceFiscalePartitaIva::CarattereControllo("RSSMRA85T10A5*2").isNull());
}

}  // namespace
