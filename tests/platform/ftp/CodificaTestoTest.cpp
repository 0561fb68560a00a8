// The scrambler of the FTP account words, and the words as the settings keep them.
#include "platform/ftp/AccountFtp.h"
#include "platform/ftp/CodificaTesto.h"
#include "platform/os/Impostazioni.h"
#include "platform/os/Registro.h"
#include "platform/vb/Windows1252.h"
#include "support/CartellaProva.h"

#include <gtest/gtest.h>
#include <QRandomGenerator>

namespace {

// Checks the scrambler on fixed byte vectors, on random texts sent there and back, and through the
// settings from which ftp::ParolaAccount reads the account words. The vectors pin the exact bytes,
// which a round trip alone would not: two matching mistakes would cancel out. The settings test
// scrambles a password itself, stores it with its two keys and expects ParolaAccount to undo the
// work.
QByteArray b(std::initializer_list<int> byte) {
    QByteArray r;
    for (int x : byte) r.append(char(x));
    return r;
}

TEST(CodificaTesto, CasiCalcolatiDallAlgoritmo) {
    // The vectors follow one sum: code + 100 - first key's code, plus the value of the second
    // key's digit, where a letter counts 0. 'H' with 'A' gives 72 + 100 - 65 = 107 (0x6B), and the
    // digit 1 makes it 0x6C. In the case that drops a code, 1 + 100 - 122 is -21 and yields no
    // byte, while 0x41 still meets the second key character and gives 100, 'd'.
    const struct {
        const char* caso;
        int direzione;
        QByteArray testo, chiave1, chiave2, atteso;
    } casi[] = {
        {"seconda chiave di lettere: il secondo passo non cambia nulla", 1, "Hi!", "ABC", "xyz",
         b({0x6B, 0x8B, 0x42})},
        {"seconda chiave di cifre", 1, "Hi!", "ABC", "12", b({0x6C, 0x8D, 0x43})},
        {"ritorno dalla prima", -1, b({0x6B, 0x8B, 0x42}), "ABC", "xyz", "Hi!"},
        {"ritorno dalla seconda", -1, b({0x6C, 0x8D, 0x43}), "ABC", "12", "Hi!"},
        {"un codice sotto 0 cade, la chiave avanza", 1, b({0x01, 0x41}), "zA", "xyz", "d"},
        {"testo vuoto", 1, "", "ABC", "12", ""},
        // Eight characters with a three-character key use key characters 1,2,3,1,2,3,1,2.
        {"la chiave ricomincia", 1, "dddddddd", "ABC", "", b({135, 134, 133, 135, 134, 133, 135, 134})},
        {"chiave vuota: conta 0", 1, "A", "", "", b({165})},
    };
    for (const auto& c : casi)
        EXPECT_EQ(ftp::CodificaTesto(c.direzione, c.testo, c.chiave1, c.chiave2).toHex(' '),
                  c.atteso.toHex(' '))
            << c.caso;
}

// The ranges chosen here lose no character: the lowest sum is 32 + 100 - 122 = 10 and the highest
// 126 + 100 - 65 + 9 = 170, both within a byte. The fixed seed repeats the same texts at each run.
TEST(CodificaTesto, TestoStampabileTornaUguale) {
    QRandomGenerator caso(20240607);
    const auto testo = [&](int lunghezza, const QByteArray& caratteri) {
        QByteArray t;
        for (int i = 0; i < lunghezza; ++i) t.append(caratteri.at(caso.bounded(int(caratteri.size()))));
        return t;
    };
    QByteArray stampabili;
    for (char c = 32; c <= 126; ++c) stampabili.append(c);
    const QByteArray lettere = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    for (int prova = 0; prova < 500; ++prova) {
        const QByteArray t = testo(caso.bounded(0, 60), stampabili);
        const QByteArray k1 = testo(caso.bounded(1, 12), lettere);
        const QByteArray k2 = testo(caso.bounded(1, 9), "0123456789");
        const QByteArray codificato = ftp::CodificaTesto(1, t, k1, k2);
        ASSERT_EQ(codificato.size(), t.size()) << t.toStdString();
        ASSERT_EQ(ftp::DecodificaTesto(codificato, k1, k2), t)
            << t.toStdString() << " / " << k1.toStdString();
    }
}

TEST(CodificaTesto, ParoleDelContoDalleImpostazioni) {
    CartellaProva prova;
    const QString chiave = os::Registro::PercorsoChiave(os::HKEY_CURRENT_USER, os::ChiaveProgramma());
    const QString k1 = QStringLiteral("Bilancio"), k2 = QStringLiteral("Veltran");
    os::Registro r;
    const QString password = QStringLiteral("p€ss-Word");
    ASSERT_TRUE(r.ScriviValore(chiave, ftp::kFtpChiave1, os::ValoreRegistro::Stringa(k1)));
    ASSERT_TRUE(r.ScriviValore(chiave, ftp::kFtpChiave2, os::ValoreRegistro::Stringa(k2)));
    // The text is turned into Windows-1252 first because the scrambler works on bytes: the euro
    // sign becomes the single byte 0x80.
    const QByteArray scrambled = ftp::CodificaTesto(
        1, vb::Windows1252::Codifica(password), vb::Windows1252::Codifica(k1), vb::Windows1252::Codifica(k2));
    ASSERT_TRUE(r.ScriviValore(chiave, ftp::kFtpPassword, os::ValoreRegistro::Binario(scrambled)));
    // Stored as a string on purpose, unlike the password: ParolaAccount must give nothing for it.
    ASSERT_TRUE(r.ScriviValore(chiave, ftp::kFtpServer, os::ValoreRegistro::Stringa("ftp.example.it")));

    EXPECT_EQ(ftp::ParolaAccount(ftp::kFtpPassword), password) << "characters of Windows-1252 come back";
    EXPECT_NE(scrambled, vb::Windows1252::Codifica(password)) << "the setting does not hold it in clear";
    EXPECT_EQ(ftp::ParolaAccount(ftp::kFtpServer), QString()) << "a word that is not binary is none";
    EXPECT_EQ(ftp::ParolaAccount(ftp::kFtpUtente), QString()) << "a missing word is empty";
}

}  // namespace
