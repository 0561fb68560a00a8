// cRegistry over the settings file: values survive a new object (a restart), typed reads and
// writes, the error numbers and texts, a file edited by hand, per-user associations.
#include "classlib/cRegistry.h"

#include "platform/os/Registro.h"
#include "support/CartellaProva.h"

#include <gtest/gtest.h>

#include <QFile>

using namespace classlib;

namespace {

// Drives cRegistry the way a caller does: root, section, value name and type are set on the object
// first, and each read, write or key operation then acts on the address currently set. What the
// objects share is the stored settings, so a test writes through one object and checks through
// another, through os::Registro or in the file itself. Failures are read from LastError after the
// call. Every test starts with a CartellaProva, because the settings file is expected under that
// folder.
const QString kChiave = "Software\\Veltrano\\Prova";

// An empty valore addresses the key's unnamed value. The type given here counts for writes; after
// a read, ValueType answers the type found in the store.
cRegistry reg(const QString& sezione = kChiave, const QString& valore = {}, quint32 tipo = REG_SZ) {
    cRegistry r;
    r.setClassKey(HKEY_CURRENT_USER);
    r.setSectionKey(sezione);
    r.setValueKey(valore);
    r.setValueType(tipo);
    return r;
}

// Call it only once the test's CartellaProva exists: FileEditedByHand cuts the folder's path off
// the front of this one.
QString fileRegistro() {
    return os::Registro::PercorsoPredefinito();
}

TEST(cRegistry, NewObjectWithoutRoot) {
    CartellaProva dir;
    cRegistry r;
    EXPECT_FALSE(r.KeyExists());
    EXPECT_TRUE(r.Value().IsEmpty());
    r.setDefault("riserva");
    // The default stands in for a value that cannot be read; without one the result is empty.
    EXPECT_EQ(r.Value().testo(), "riserva");
    r.setValue("x");
    EXPECT_EQ(r.LastError().Number, 26001);
    EXPECT_EQ(r.LastError().Source, "QDClass.cRegistry");
    // The first Key is the root as a number, 0 while none is set; the second is the value name,
    // empty here.
    EXPECT_EQ(r.LastError().Description,
              "Failed to set registry value Key: '0',Section: '',Key: '' to value: 'x'");
}

TEST(cRegistry, ValuesSurviveANewObject) {
    CartellaProva dir;
    // Quotes and the equals sign also delimit names and values in the file, so they must come back
    // as text, as must the accented letters.
    const QString testo = "Società \"Rossi & Figli\" = perché sì; 100%";
    // The length is given because the first byte is zero and would otherwise end the array at
    // once.
    const QByteArray bytes("\x00\x01\xfe\xff", 4);
    {
        cRegistry w = reg(kChiave, "Testo");
        w.setValue(testo);
        ASSERT_FALSE(w.LastError()) << w.LastError().Description.toStdString();
        // Name and type are both changed before each write, since one object serves all four
        // values.
        w.setValueKey("Numero");
        w.setValueType(REG_DWORD);
        w.setValue(-5);
        w.setValueKey("Dati");
        w.setValueType(REG_BINARY);
        w.setValue(bytes);
        w.setValueKey("");  // the key's unnamed value
        w.setValueType(REG_SZ);
        w.setValue("predefinito");
        ASSERT_FALSE(w.LastError());
    }
    cRegistry r = reg(kChiave.toUpper(), "testo", REG_NONE);  // names without regard to case
    EXPECT_EQ(r.Value().testo(), testo);
    // The reader started with REG_NONE, so this type can only come from the store.
    EXPECT_EQ(r.ValueType(), REG_SZ);
    r.setValueKey("Numero");
    EXPECT_EQ(r.Value(), vb::Variante(-5));
    EXPECT_EQ(r.ValueType(), REG_DWORD);
    r.setValueKey("Dati");
    EXPECT_EQ(r.Value().bytes(), bytes);
    EXPECT_EQ(r.ValueType(), REG_BINARY);
    r.setValueKey("");
    EXPECT_EQ(r.Value().testo(), "predefinito");

    QFile f(fileRegistro());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The header keeps the spelling used by the writer; reading through the upper-case name has
    // not altered it.
    EXPECT_TRUE(f.readAll().contains("[HKEY_CURRENT_USER\\Software\\Veltrano\\Prova]"));
}

TEST(cRegistry, TextWrites) {
    CartellaProva dir;
    qputenv("CORVANE_PROVA", "/tmp/prova");
    cRegistry r = reg(kChiave, "T");
    r.setValue("vecchio");
    r.setValue("");
    EXPECT_EQ(r.Value().testo(), "vecchio");  // the empty text writes nothing

    cRegistry nuova = reg(kChiave + "\\Nuova", "T");
    // An empty Variante stores no value, as the read below confirms.
    nuova.setValue(vb::Variante());
    EXPECT_TRUE(nuova.KeyExists());  // the key is still created
    nuova.setValueType(REG_SZ);
    EXPECT_TRUE(nuova.Value().IsEmpty());

    // A text is expanded only when the caller asked for REG_EXPAND_SZ.
    r.setValueType(REG_SZ);
    r.setValue("Studio %CORVANE_PROVA% Srl");
    EXPECT_EQ(r.Value().testo(), "Studio %CORVANE_PROVA% Srl");
    EXPECT_EQ(r.ValueType(), REG_SZ);
    r.setValueType(REG_EXPAND_SZ);
    r.setValue("%CORVANE_PROVA%\\x %NON_DEFINITA%");
    // Only the defined name is replaced: the backslash stays as it is and the unknown name keeps
    // its percent signs.
    EXPECT_EQ(r.Value().testo(), "/tmp/prova\\x %NON_DEFINITA%");
    EXPECT_EQ(r.ValueType(), REG_EXPAND_SZ);
    qunsetenv("CORVANE_PROVA");
}

TEST(cRegistry, NumbersAndTypesAsStored) {
    CartellaProva dir;
    cRegistry r = reg(kChiave, "N", REG_DWORD);
    // A DWORD takes Booleans and whole numbers that fit 32 bits. 0xFFFFFFFF fits and reads back
    // signed, as -1; 1 << 40 does not fit, and a text or a fraction is refused even when it looks
    // numeric. In the refused rows letto is not compared.
    const struct {
        vb::Variante valore;
        long errore;
        int letto;
    } casi[] = {
        {vb::Variante(true), 0, 1},  // a Boolean is stored as 1/0, not dropped
        {vb::Variante(false), 0, 0},
        {vb::Variante(1), 0, 1},
        {vb::Variante(qint64(0xFFFFFFFF)), 0, -1},
        {vb::Variante("12"), cRegistry::kErroreScrittura, -1},
        {vb::Variante(1.5), cRegistry::kErroreScrittura, -1},
        {vb::Variante(qint64(1) << 40), cRegistry::kErroreScrittura, -1},
    };
    for (const auto& c : casi) {
        // Set again for each row, so that no row depends on the type an earlier read left in the
        // object.
        r.setValueType(REG_DWORD);
        r.setValue(c.valore);
        EXPECT_EQ(r.LastError().Number, c.errore) << c.valore.testo().toStdString();
        if (!c.errore) {
            EXPECT_EQ(r.Value(), vb::Variante(c.letto)) << c.valore.testo().toStdString();
        }
    }
    os::ValoreRegistro v;
    // The last accepted row wrote 0xFFFFFFFF, so finding it here also proves that the three
    // refused writes after it left the value alone. Read directly from the store, the number is
    // unsigned.
    ASSERT_TRUE(os::Registro().LeggiValore("HKEY_CURRENT_USER\\" + kChiave, "N", &v));
    EXPECT_EQ(v.tipo, os::REG_DWORD);
    EXPECT_EQ(v.numero, 0xFFFFFFFFu);

    os::Registro store;
    // The short root name HKCU reaches the same key as HKEY_CURRENT_USER. The bytes 00 00 01 00
    // are 256 with the high byte first; read in the other order they would give 65536.
    store.ScriviValore("HKCU\\" + kChiave, "BE",
                       os::ValoreRegistro::Binario(QByteArray("\0\0\1\0", 4), os::REG_DWORD_BIG_ENDIAN));
    store.ScriviValore("HKCU\\" + kChiave, "M", os::ValoreRegistro::MultiStringa({"a", "b"}));
    r.setValueKey("BE");
    EXPECT_EQ(r.Value(), vb::Variante(256));
    EXPECT_EQ(r.ValueType(), REG_DWORD_BIG_ENDIAN);
    r.setValueKey("M");
    // Each string is followed by a zero character, the last one included, so the text is four
    // characters long.
    EXPECT_EQ(r.Value().testo(), QString("a") + QChar(0) + "b" + QChar(0));

    r.setValueKey("B");
    r.setValueType(REG_BINARY);
    // REG_BINARY accepts bytes, and a text is not converted to them.
    r.setValue("non sono byte");
    EXPECT_EQ(r.LastError().Number, 26001);
    r.setValueType(REG_LINK);
    r.setValue("x");
    EXPECT_EQ(r.LastError().Number, cRegistry::kErroreScrittura);
}

TEST(cRegistry, KeysAndEnumeration) {
    CartellaProva dir;
    cRegistry r = reg(kChiave + "\\Padre\\Figlio");
    EXPECT_FALSE(r.KeyExists());
    // Creates the missing parent as well: Padre is never created by itself, yet it is listed
    // further down.
    ASSERT_TRUE(r.CreateKey());
    EXPECT_TRUE(r.KeyExists());

    // Both outputs start with stale contents to show that an empty key clears the list and sets
    // the count to 0.
    QStringList nomi{"vecchio"};
    long n = -1;
    EXPECT_TRUE(r.EnumerateValues(nomi, n));
    EXPECT_EQ(n, 0);
    EXPECT_TRUE(nomi.isEmpty());
    for (const char* v : {"Zeta", "Alfa", "Beta"}) {
        r.setValueKey(v);
        r.setValue("1");
    }
    EXPECT_TRUE(r.EnumerateValues(nomi, n));
    // Names come back in the order they were written, not sorted.
    EXPECT_EQ(nomi, (QStringList{"Zeta", "Alfa", "Beta"}));
    r.setSectionKey(kChiave);
    EXPECT_TRUE(r.EnumerateSections(nomi, n));
    // Only direct children are listed, so Figlio does not appear.
    EXPECT_EQ(nomi, QStringList{"Padre"});

    r.setSectionKey(kChiave + "\\Padre");
    // A key that still has a subkey is not deleted.
    EXPECT_FALSE(r.DeleteKey());
    EXPECT_EQ(r.LastError().Number, 26001);
    // The root is printed as a signed 32-bit number: HKEY_CURRENT_USER is 0x80000001, which is
    // -2147483647.
    EXPECT_EQ(r.LastError().Description,
              "Failed to delete registry Key: '-2147483647',Section: 'Software\\Veltrano\\Prova\\Padre");

    r.setSectionKey(kChiave + "\\Padre\\Figlio");
    r.setValueKey("Alfa");
    EXPECT_TRUE(r.DeleteValue());
    EXPECT_FALSE(r.DeleteValue());
    EXPECT_EQ(r.LastError().Number, 26001);
    // Zeta and Beta are still in the key: values do not prevent its deletion, subkeys do.
    EXPECT_TRUE(r.DeleteKey());
    // Now the key itself is gone, so the call fails on opening it and the text differs from that
    // of a missing value.
    EXPECT_FALSE(r.DeleteValue());
    EXPECT_EQ(r.LastError().Description,
              "Failed to open key '-2147483647',Section: 'Software\\Veltrano\\Prova\\Padre\\Figlio' for "
              "delete access");

    cRegistry m = reg("SOFTWARE\\Microsoft\\Windows\\CurrentVersion", "ProgramFilesDir");
    m.setClassKey(HKEY_LOCAL_MACHINE);
    m.setDefault("nessuno");
    EXPECT_FALSE(m.KeyExists());
    EXPECT_EQ(m.Value().testo(), "nessuno");
    // Writing under HKEY_LOCAL_MACHINE is refused, while the read above simply falls back to the
    // default.
    m.setValue("C:\\Programmi");
    EXPECT_EQ(m.LastError().Number, 26001);
}

TEST(cRegistry, FileEditedByHand) {
    CartellaProva dir;
    const QString file = fileRegistro();
    // scrivi takes a path relative to the test folder. The unreadable third line must not cost the
    // values after it, and the trailing space in "00012 " belongs to the value.
    dir.scrivi(file.mid(dir.percorso().size()),
               "[HKEY_CURRENT_USER\\Software\\Veltrano\\Corvane]\n"
               "\"DittaInLineaCodice\"=\"00012 \"\n"
               "questa riga non si capisce\n"
               "\"DittaInLineaEsercizio\"=\"2024\"\n"
               "\"Count\"=dword:00000002\n");
    cRegistry r = reg("Software\\Veltrano\\Corvane", "DittaInLineaCodice");
    EXPECT_EQ(r.Value().testo(), "00012 ");
    r.setValueKey("DittaInLineaEsercizio");
    EXPECT_EQ(r.Value().testo(), "2024");
    r.setValueKey("Count");
    EXPECT_EQ(r.Value(), vb::Variante(2));
    r.setValueKey("DittaInLineaEsercizio");
    r.setValueType(REG_SZ);
    r.setValue("2025");
    // Changing one value must keep the others, which a new object confirms.
    cRegistry dopo = reg("Software\\Veltrano\\Corvane", "DittaInLineaCodice");
    EXPECT_EQ(dopo.Value().testo(), "00012 ");
    dopo.setValueKey("DittaInLineaEsercizio");
    EXPECT_EQ(dopo.Value().testo(), "2025");
}

TEST(cRegistry, AssociationsArePerUser) {
    CartellaProva dir;
    cRegistry r;
    QList<vb::Variante> quattro{"a", "b", "c", "d"};
    // The class is not defined yet either, so this error shows that the parameter count is checked
    // first.
    r.CreateAdditionalEXEAssociations("Corvane.Documento", quattro);
    EXPECT_EQ(r.LastError().Number, cRegistry::kErroreParametri);
    EXPECT_EQ(
        r.LastError().Description,
        "Invalid parameter list passed to CreateAdditionalEXEAssociations - expected Name/Text/Command");
    QList<vb::Variante> tre{"apri2", "&Apri in sola lettura", "\"/opt/corvane/bin/corvane\" /r \"%1\""};
    r.CreateAdditionalEXEAssociations("Corvane.Documento", tre);
    EXPECT_EQ(r.LastError().Number, cRegistry::kErroreClasse);
    EXPECT_EQ(r.LastError().Description,
              "Error - attempt to create additional associations before class defined.");

    // The path is passed with spaces around it and the extension without its dot; the keys below
    // expect the path trimmed and ".ovl".
    r.CreateEXEAssociation(" /opt/corvane/bin/corvane ", "Corvane.Documento", "Documento Corvane", "ovl",
                           "&Apri", true, "", false, "", false, "", 0);
    ASSERT_FALSE(r.LastError()) << r.LastError().Description.toStdString();
    const struct {
        const char *chiave, *valore;
    } attesi[] = {
        {"Software\\Classes\\.ovl", "Corvane.Documento"},
        {"Software\\Classes\\Corvane.Documento", "Documento Corvane"},
        {"Software\\Classes\\Corvane.Documento\\shell\\open", "&Apri"},
        {"Software\\Classes\\Corvane.Documento\\shell\\open\\command", "\"/opt/corvane/bin/corvane\" \"%1\""},
        {"Software\\Classes\\Corvane.Documento\\shell\\print", "&Print"},
        {"Software\\Classes\\Corvane.Documento\\shell\\print\\command",
         "\"/opt/corvane/bin/corvane\" /p \"%1\""},
        {"Software\\Classes\\Corvane.Documento\\DefaultIcon", "\"/opt/corvane/bin/corvane\",0"},
    };
    for (const auto& a : attesi) {
        // With no value name given, this reads each key's unnamed value.
        cRegistry l = reg(a.chiave);
        EXPECT_EQ(l.Value().testo(), a.valore) << a.chiave;
    }
    const QString voce = dir.file("xdg_data_home/applications/corvane-corvane.documento.desktop");
    QFile f(voce);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString testo = QString::fromUtf8(f.readAll());
    // The desktop entry uses %f, unquoted, where the registry command has "%1".
    EXPECT_TRUE(testo.contains("Exec=\"/opt/corvane/bin/corvane\" %f\n"));
    EXPECT_TRUE(testo.contains("MimeType=application/x-corvane.documento;"));
    // The menu text loses its ampersand here: "&Print" becomes "Print".
    EXPECT_TRUE(
        testo.contains("[Desktop Action print]\nName=Print\nExec=\"/opt/corvane/bin/corvane\" /p %f"));
    EXPECT_TRUE(QFile::exists(dir.file("xdg_data_home/mime/packages/corvane-corvane.documento.xml")));

    // The same call that failed above succeeds now that the class exists.
    r.CreateAdditionalEXEAssociations("Corvane.Documento", tre);
    EXPECT_FALSE(r.LastError());
    cRegistry l = reg("Software\\Classes\\Corvane.Documento\\shell\\apri2\\command");
    EXPECT_EQ(l.Value().testo(), "\"/opt/corvane/bin/corvane\" /r \"%1\"");
}

}  // namespace
