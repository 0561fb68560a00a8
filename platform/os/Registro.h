#pragma once
// The settings store that stands in for the Windows registry: one text file,
// $XDG_CONFIG_HOME/Veltrano/registry.conf (mode 0600), one section per key path
//
//   [HKEY_CURRENT_USER\Software\Veltrano\Corvane]
//   "ArchiviPath"="/home/anna/ARCHIVI.QD/Corvane/"
//   "Count"=dword:00000004
//   "Percorso"=expand:"%HOME%/x"
//   "Elenco"=multi:"a","b"
//   "Dati"=hex:01,02,ff
//   "Altro"=hex(5):00,00,01,00
//   @="the key's unnamed default value"
//
// Texts are written in double quotes with \\ \" \n \r \t and \xHH escapes, so that "=",
// quotes, accents and newlines round-trip. Key paths and value names compare without
// regard to case, as in the Windows registry; the case of the first creation is kept.
// Only keys under HKEY_CURRENT_USER (also written "HKCU") are stored: keys under any
// other root read as absent and cannot be written.
//
// Every call first re-reads the file when it changed on disk, so two processes agree;
// every change is made under a lock file, on a fresh reading, and written atomically
// (QSaveFile). Lines that cannot be understood in a hand-edited file are skipped, and
// the readable values around them are kept (a later write drops the unreadable lines).
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <memory>

namespace os {

// The registry's value types, with the numbers of the Windows registry.
enum TipoRegistro : quint32 {
    REG_NONE = 0,
    REG_SZ = 1,
    REG_EXPAND_SZ = 2,
    REG_BINARY = 3,
    REG_DWORD = 4,
    REG_DWORD_BIG_ENDIAN = 5,
    REG_LINK = 6,
    REG_MULTI_SZ = 7,
};

// The root keys, with the numbers of the Windows registry.
enum RadiceRegistro : quint32 {
    HKEY_CLASSES_ROOT = 0x80000000u,
    HKEY_CURRENT_USER = 0x80000001u,
    HKEY_LOCAL_MACHINE = 0x80000002u,
    HKEY_USERS = 0x80000003u,
};

// One value: its type and its data. Which member holds the data depends on the type:
// REG_SZ and REG_EXPAND_SZ `testo` (never expanded by the store), REG_MULTI_SZ `testi`,
// REG_DWORD `numero`; every other type (REG_BINARY, REG_NONE, REG_DWORD_BIG_ENDIAN ...)
// `dati`, the bytes as stored.
struct ValoreRegistro {
    quint32 tipo = REG_NONE;
    QString testo;
    QStringList testi;
    quint32 numero = 0;
    QByteArray dati;

    static ValoreRegistro Stringa(const QString& testo);
    static ValoreRegistro StringaEspandibile(const QString& testo);
    static ValoreRegistro Numero(quint32 numero);
    static ValoreRegistro Binario(const QByteArray& dati, quint32 tipo = REG_BINARY);
    static ValoreRegistro MultiStringa(const QStringList& testi);

    bool operator==(const ValoreRegistro& altro) const;
};

class Registro {
  public:
    // The store of the given file; an empty path means the user's settings file
    // (PercorsoPredefinito(), taken when the object is made).
    explicit Registro(const QString& file = QString());
    ~Registro();
    Registro(const Registro&) = delete;
    Registro& operator=(const Registro&) = delete;

    // $XDG_CONFIG_HOME/Veltrano/registry.conf (default ~/.config/Veltrano/registry.conf).
    static QString PercorsoPredefinito();
    // The full key path of a root and a key below it: (HKEY_CURRENT_USER, "Software\x")
    // gives "HKEY_CURRENT_USER\Software\x"; an unknown root gives an empty text.
    static QString PercorsoChiave(quint32 radice, const QString& sottochiave);

    QString File() const;
    // False when the settings file is there but cannot be read (a folder in its place, no
    // permission to read it), with the reason in errore: the store then refuses every change.
    bool Leggibile(QString* errore = nullptr) const;

    // In every member `chiave` is a full key path, "HKEY_CURRENT_USER\Software\Veltrano\Corvane";
    // repeated, leading and trailing "\" are ignored. An empty value name is the key's
    // unnamed default value.

    // The value, or false when the key or the value does not exist.
    bool LeggiValore(const QString& chiave, const QString& nome, ValoreRegistro* valore) const;
    // Writes the value, creating the key and the keys above it when missing.
    bool ScriviValore(const QString& chiave, const QString& nome, const ValoreRegistro& valore);
    // False when the key or the value does not exist.
    bool EliminaValore(const QString& chiave, const QString& nome);

    // True for a key that exists (a root that is stored always exists).
    bool EsisteChiave(const QString& chiave) const;
    // Creates the key and the keys above it; true also when it already existed.
    bool CreaChiave(const QString& chiave);
    // Deletes the key with its values. A key with subkeys is refused (false) unless
    // conSottochiavi, which deletes the whole tree. A root cannot be deleted.
    bool EliminaChiave(const QString& chiave, bool conSottochiavi = false);

    // Names of the direct subkeys, ordered without regard to case as the registry lists them.
    QStringList SottoChiavi(const QString& chiave) const;
    // Names of the values of the key, in the order they were first written.
    QStringList NomiValori(const QString& chiave) const;

    // What went wrong in the last call that returned false (Italian, for the log).
    QString UltimoErrore() const;

  private:
    struct Stato;
    std::unique_ptr<Stato> s_;
};

}  // namespace os
