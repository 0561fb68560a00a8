/*
 * Exercises a registry kept in a text file: typed values are written under key paths and read
 * back, and the file's bytes and mode are compared with what is expected. Each test makes a
 * CartellaProva before its first Registro, because the default file lies inside that folder.
 * Registro objects made in the same test share nothing but this file, so a second one stands for a
 * restart or for another process. Some tests put a hand-written file in place first, to check
 * which lines are read and which bytes a later write leaves alone.
 */
#include "platform/os/Registro.h"

#include "support/CartellaProva.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>

using os::Registro;
using os::ValoreRegistro;

namespace {
// A failed lstat leaves the struct zeroed, so a missing file gives mode 0 and fails a comparison
// with 0600. The mask drops the file type bits and keeps the permissions with set-user-ID,
// set-group-ID and sticky.
mode_t modo(const QString& percorso) {
    struct stat st {};
    ::lstat(QFile::encodeName(percorso).constData(), &st);
    return st.st_mode & 07777;
}

const QString kChiave = QStringLiteral("HKEY_CURRENT_USER\\Software\\Veltrano\\Corvane");

// A file that cannot be opened reads as empty, the same as an empty file.
QByteArray contenuto(const QString& file) {
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
}  // namespace

TEST(Registro, ValoriTipizzatiSopravvivonoAlRiavvio) {
    CartellaProva cartella;
    // The cases aim at what a line-based text format can confuse: quotes, backslashes, line
    // breaks, an equals sign inside a name, a NUL byte in binary data, empty values, and the
    // nameless value.
    const struct {
        QString nome;
        ValoreRegistro valore;
    } casi[] = {
        {"Semplice", ValoreRegistro::Stringa("/home/anna/ARCHIVI.QD/Corvane/")},
        {"Difficile", ValoreRegistro::Stringa("a=b \"citato\" \\ àèìòù €\nseconda\r\triga ;#[x]")},
        {"Vuoto", ValoreRegistro::Stringa("")},
        {"", ValoreRegistro::Stringa("predefinito")},
        {"Nome = con \"virgolette\"", ValoreRegistro::Stringa("x")},
        {"Espandibile", ValoreRegistro::StringaEspandibile("%HOME%/x")},
        {"Count", ValoreRegistro::Numero(4)},
        {"Massimo", ValoreRegistro::Numero(0xFFFFFFFFu)},
        {"Dati", ValoreRegistro::Binario(QByteArray("\x00\x01\xff\n", 4))},
        {"BinarioVuoto", ValoreRegistro::Binario(QByteArray())},
        {"BigEndian", ValoreRegistro::Binario(QByteArray("\x00\x00\x01\x00", 4), os::REG_DWORD_BIG_ENDIAN)},
        {"Elenco", ValoreRegistro::MultiStringa({"a", "b,\"c\"", ""})},
    };
    {
        // The writer is gone before the reader is made, so what is read below can only come from
        // the file.
        Registro scrittore;
        for (const auto& c : casi)
            ASSERT_TRUE(scrittore.ScriviValore(kChiave, c.nome, c.valore)) << c.nome.toStdString();
    }
    Registro lettore;  // a new process reading the same file
    for (const auto& c : casi) {
        // A fresh object for each case, so that a value left from the one before cannot pass for
        // this one.
        ValoreRegistro letto;
        ASSERT_TRUE(lettore.LeggiValore(kChiave, c.nome, &letto)) << c.nome.toStdString();
        EXPECT_TRUE(letto == c.valore) << c.nome.toStdString();
    }
    QStringList nomi;
    for (const auto& c : casi) nomi << c.nome;
    // The nameless value is listed too, as an empty string in fourth place.
    EXPECT_EQ(lettore.NomiValori(kChiave), nomi);  // in the order of first writing
}

TEST(Registro, FileNelPercorsoConModo0600) {
    CartellaProva cartella;
    Registro r;
    EXPECT_EQ(r.File(), cartella.file("xdg_config_home/Veltrano/registry.conf"));
    // The write comes before the mode check because it is what creates the file in the fresh
    // folder.
    ASSERT_TRUE(r.ScriviValore(kChiave, "PasswordArchivi", ValoreRegistro::Stringa("segreta")));
    EXPECT_EQ(modo(r.File()), 0600u);
    EXPECT_TRUE(contenuto(r.File()).contains("[HKEY_CURRENT_USER\\Software\\Veltrano\\Corvane]\n"));
}

TEST(Registro, ChiaviENomiSenzaDistinzioneDiMaiuscole) {
    CartellaProva cartella;
    Registro r;
    ASSERT_TRUE(r.ScriviValore(kChiave, "ArchiviPath", ValoreRegistro::Stringa("uno")));
    // The short root name, different case and a trailing backslash must all lead to the value
    // written above, replacing "uno" instead of adding a second one.
    ASSERT_TRUE(
        r.ScriviValore("hkcu\\SOFTWARE\\veltrano\\corvane\\", "ARCHIVIPATH", ValoreRegistro::Stringa("due")));
    ValoreRegistro v;
    // The doubled backslash after the root counts as a single separator.
    ASSERT_TRUE(r.LeggiValore("HKEY_CURRENT_USER\\\\software\\Veltrano\\CORVANE", "archivipath", &v));
    EXPECT_EQ(v.testo, "due");
    EXPECT_EQ(r.NomiValori(kChiave), QStringList{"ArchiviPath"});  // the spelling of the first creation
    // Software holds no value of its own and exists only as a step in the path. Only direct
    // children are listed, so Corvane does not appear.
    EXPECT_EQ(r.SottoChiavi("HKEY_CURRENT_USER\\software"), QStringList{"Veltrano"});
    EXPECT_TRUE(r.EsisteChiave("HKCU\\software\\VELTRANO"));
    // One letter short of an existing key: names match as whole components, not as prefixes.
    EXPECT_FALSE(r.EsisteChiave("HKCU\\software\\Veltran"));
}

TEST(Registro, AltreRadiciSonoAssenti) {
    CartellaProva cartella;
    // The other root's section is really in the file, so the failures below come from the root
    // being refused, not from missing data.
    cartella.scrivi("xdg_config_home/Veltrano/registry.conf",
                    "[HKEY_LOCAL_MACHINE\\Software\\Veltrano]\n\"Valore\"=\"x\"\n"
                    "[HKEY_CURRENT_USER\\Software\\Veltrano]\n\"Valore\"=\"y\"\n");
    Registro r;
    ValoreRegistro v;
    EXPECT_FALSE(r.LeggiValore("HKEY_LOCAL_MACHINE\\Software\\Veltrano", "Valore", &v));
    EXPECT_FALSE(r.EsisteChiave("HKEY_LOCAL_MACHINE\\Software\\Veltrano"));
    EXPECT_FALSE(r.ScriviValore("HKEY_CLASSES_ROOT\\.ods", "", ValoreRegistro::Stringa("x")));
    EXPECT_FALSE(r.CreaChiave("HKEY_LOCAL_MACHINE\\Software\\Veltrano"));
    EXPECT_FALSE(r.UltimoErrore().isEmpty());
    EXPECT_TRUE(
        r.LeggiValore(Registro::PercorsoChiave(os::HKEY_CURRENT_USER, "Software\\Veltrano"), "Valore", &v));
    // "y" and not "x" shows that the two sections with the same value name were kept apart.
    EXPECT_EQ(v.testo, "y");
}

TEST(Registro, RigheIllegibiliNonFannoPerdereIValori) {
    CartellaProva cartella;
    const QString file =
        cartella.scrivi("xdg_config_home/Veltrano/registry.conf",
                        "\xef\xbb\xbf[HKEY_CURRENT_USER\\Software\\Veltrano]\n"  // an editor's BOM
                        "\"Primo\"=\"1\"\n"
                        "spazzatura dopo la prima sezione\n"
                        "[HKEY_CURRENT_USER\\Software\\Veltrano\\Corvane]\r\n"
                        "\"Buono\"=\"sì\"\r\n"
                        "\"Rotto\"=\"senza fine\n"
                        "\"Numero\"=dword:zz\n"
                        "\"Troppo\"=dword:123456789\n"
                        "\"Esa\"=hex:01,2g\n"
                        "\"Coda\"=\"x\" in più\n"
                        "= senza nome\n"
                        "[sezione senza chiusura\n"
                        "\"Fuori\"=\"y\"\n"
                        "[HKEY_CURRENT_USER\\Software\\Veltrano\\Corvane]\n"
                        "; un commento\n"
                        "\"Count\"=dword:0000000a\n"
                        "\"Escape\"=\"\\q\"\n"
                        "\"Latino\"=\"citt\xe0\"\n"  // saved in the Windows code page
                        "\xff\xfe binario\n");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The bytes as they were before any Registro touched the file; the later comparisons are built
    // on them.
    const QByteArray originale = f.readAll();
    f.close();
    Registro r;
    // The key's two blocks are read as one: Buono comes from the first, Count and Latino from the
    // second. Fuori is missing because the unclosed header above it ends the previous section, so
    // its value is not credited to that key.
    EXPECT_EQ(r.NomiValori(kChiave), (QStringList{"Buono", "Count", "Latino"}));
    ValoreRegistro v;
    ASSERT_TRUE(r.LeggiValore(kChiave, "Buono", &v));
    EXPECT_EQ(v.testo, QString::fromUtf8("sì"));
    ASSERT_TRUE(r.LeggiValore(kChiave, "Count", &v));
    // The digits after dword: are hexadecimal, so 0000000a is 10.
    EXPECT_EQ(v.numero, 10u);
    ASSERT_TRUE(r.LeggiValore(kChiave, "Latino", &v));
    // The lone byte E0 is not valid UTF-8 here and is read as "à" from the Windows code page.
    EXPECT_EQ(v.testo, QString::fromUtf8("città"));
    EXPECT_EQ(r.NomiValori("HKEY_CURRENT_USER\\Software\\Veltrano"), QStringList{"Primo"});
    // A write keeps the readable values.
    ASSERT_TRUE(r.ScriviValore(kChiave, "Nuovo", ValoreRegistro::Numero(1)));
    Registro dopo;
    EXPECT_EQ(dopo.NomiValori(kChiave), (QStringList{"Buono", "Count", "Latino", "Nuovo"}));
    ASSERT_TRUE(dopo.LeggiValore(kChiave, "Buono", &v));
    EXPECT_EQ(v.testo, QString::fromUtf8("sì"));
    // ...and every byte of the lines it did not change: the new value goes at the end of its
    // section's last block.
    QByteArray atteso = originale + "\"Nuovo\"=dword:00000001\n";
    // Opening the file again starts from the beginning and sees what was written since the last
    // read.
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), atteso);
    f.close();
    // A value changed or deleted is the only line rewritten or removed.
    ASSERT_TRUE(
        dopo.ScriviValore(kChiave, "Latino", ValoreRegistro::Stringa(QString::fromUtf8("città nuova"))));
    ASSERT_TRUE(dopo.EliminaValore(kChiave, "Count"));
    // The rewritten line is in UTF-8, so "à" goes from the one byte E0 to the two bytes C3 A0,
    // while the unreadable lines around it keep theirs.
    atteso.replace("\"Latino\"=\"citt\xe0\"\n", "\"Latino\"=\"citt\xc3\xa0 nuova\"\n");
    atteso.replace("\"Count\"=dword:0000000a\n", "");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), atteso);
}

TEST(Registro, DueProcessiVedonoLeModificheDellAltro) {
    CartellaProva cartella;
    // Both stay alive through the whole test, so each must notice changes made in the file after
    // its own last read.
    Registro primo, secondo;
    ASSERT_TRUE(primo.ScriviValore(kChiave, "A", ValoreRegistro::Stringa("1")));
    ValoreRegistro v;
    ASSERT_TRUE(secondo.LeggiValore(kChiave, "A", &v));
    ASSERT_TRUE(secondo.ScriviValore(kChiave, "B", ValoreRegistro::Stringa("2")));
    ASSERT_TRUE(primo.ScriviValore(kChiave, "A", ValoreRegistro::Stringa("3")));  // must not drop B
    ASSERT_TRUE(secondo.LeggiValore(kChiave, "A", &v));
    EXPECT_EQ(v.testo, "3");
    ASSERT_TRUE(primo.LeggiValore(kChiave, "B", &v));
    EXPECT_EQ(v.testo, "2");
    // A value written again as the file holds it is no change: done while another process
    // holds the file's lock. One the other process changed since this one read it is written.
    {
        // tryLock(0) does not wait, and the lock is released when the block closes, before the
        // real changes that follow.
        QLockFile altro(Registro::PercorsoPredefinito() + ".lock");
        ASSERT_TRUE(altro.tryLock(0));
        const QByteArray prima = contenuto(Registro::PercorsoPredefinito());
        EXPECT_TRUE(secondo.ScriviValore(kChiave, "A", ValoreRegistro::Stringa("3")));
        EXPECT_EQ(contenuto(Registro::PercorsoPredefinito()), prima);
    }
    ASSERT_TRUE(primo.ScriviValore(kChiave, "A", ValoreRegistro::Stringa("4")));
    // secondo last knew A as "3" and primo has since stored "4". Comparing with the remembered
    // value would skip this write as no change and leave "4" in the file.
    ASSERT_TRUE(secondo.ScriviValore(kChiave, "A", ValoreRegistro::Stringa("3")));
    ASSERT_TRUE(primo.LeggiValore(kChiave, "A", &v));
    EXPECT_EQ(v.testo, "3");
}

TEST(Registro, EliminazioneDiValoriEChiavi) {
    CartellaProva cartella;
    Registro r;
    const QString base = kChiave + "\\MRU";
    ASSERT_TRUE(r.ScriviValore(base + "\\b", "x", ValoreRegistro::Numero(1)));
    ASSERT_TRUE(r.CreaChiave(base + "\\A"));
    ASSERT_TRUE(r.ScriviValore(base, "File1", ValoreRegistro::Stringa("f")));
    // b was made first, yet A is listed first: subkeys come sorted, unlike values, which keep the
    // order of writing.
    EXPECT_EQ(r.SottoChiavi(base), (QStringList{"A", "b"}));
    EXPECT_EQ(r.SottoChiavi(base + "\\A"), QStringList{});

    EXPECT_FALSE(r.EliminaChiave(base));  // still has subkeys
    EXPECT_TRUE(r.EsisteChiave(base + "\\b"));
    EXPECT_TRUE(r.EliminaChiave(base + "\\B"));
    EXPECT_TRUE(r.EliminaChiave(base + "\\a"));
    EXPECT_TRUE(r.EsisteChiave(base));  // the key above stays
    // Already deleted just above, so a second deletion reports failure.
    EXPECT_FALSE(r.EliminaChiave(base + "\\a"));
    EXPECT_FALSE(r.EliminaValore(base, "File2"));
    EXPECT_TRUE(r.EliminaValore(base, "FILE1"));
    EXPECT_TRUE(r.NomiValori(base).isEmpty());

    ASSERT_TRUE(r.ScriviValore(base + "\\c\\d", "x", ValoreRegistro::Numero(1)));
    // With true the subkeys go as well: MRU, c and d disappear in one call, where the call without
    // it was refused on a key that had subkeys.
    EXPECT_TRUE(r.EliminaChiave(kChiave, true));
    Registro dopo;
    // Asked of a new object, so the deletion must have reached the file.
    EXPECT_FALSE(dopo.EsisteChiave(base));
    EXPECT_TRUE(dopo.EsisteChiave("HKEY_CURRENT_USER\\Software\\Veltrano"));
    // The root itself cannot be deleted, even with its subkeys included.
    EXPECT_FALSE(dopo.EliminaChiave("HKEY_CURRENT_USER", true));
}
