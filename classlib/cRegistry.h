#pragma once
// cRegistry: reads and writes the settings store (platform/os/Registro.h) as the program
// once read and wrote the Windows registry: a root, a key path and a value name, typed
// values, key tests, enumeration. Only HKEY_CURRENT_USER is stored; keys under the other
// roots read as absent and cannot be written.
//
// Errors are set on the object (LastError), with source "QDClass.cRegistry" and the
// numbers 26001, 0x800469A9, 0x800469AA, 0x800469AC and 0x800469AD; the member then ends.
// A text is stored as REG_EXPAND_SZ only when ValueType asks for it; a Boolean written as
// REG_DWORD is stored as 1 or 0, and any other value that is not a 32-bit integer is
// refused with 0x800469A9.
//
// File associations are per user: the class values go to HKEY_CURRENT_USER
// "Software\Classes\..." of the store, and the type is offered to the desktop through a
// desktop entry in $XDG_DATA_HOME/applications and a MIME package in
// $XDG_DATA_HOME/mime/packages. Nothing is written system-wide.
#include "platform/com/IdClassi.h"
#include "platform/com/Oggetto.h"
#include "platform/vb/Variante.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

namespace os {
class Registro;
}

namespace classlib {

enum ERegistryClassConstants : quint32 {
    HKEY_CLASSES_ROOT = 0x80000000u,
    HKEY_CURRENT_USER = 0x80000001u,
    HKEY_LOCAL_MACHINE = 0x80000002u,
    HKEY_USERS = 0x80000003u,
};

enum ERegistryValueTypes : quint32 {
    REG_NONE = 0,
    REG_SZ = 1,
    REG_EXPAND_SZ = 2,
    REG_BINARY = 3,
    REG_DWORD = 4,
    REG_DWORD_LITTLE_ENDIAN = 4,
    REG_DWORD_BIG_ENDIAN = 5,
    REG_LINK = 6,
    REG_MULTI_SZ = 7,
    REG_RESOURCE_LIST = 8,
    REG_FULL_RESOURCE_DESCRIPTOR = 9,
    REG_RESOURCE_REQUIREMENTS_LIST = 10,
};

class cRegistry : public com::Oggetto {
  public:
    static constexpr const char* kClassId = com::IdClassi::kcRegistry;
    static constexpr long kErrore = 26001;
    static constexpr long kErroreScrittura = long(0x800469A9);
    static constexpr long kErroreEnumerazione = long(0x800469AA);
    static constexpr long kErroreParametri = long(0x800469AC);
    static constexpr long kErroreClasse = long(0x800469AD);

    cRegistry();
    ~cRegistry() override;
    cRegistry(cRegistry&&) noexcept;
    cRegistry& operator=(cRegistry&&) noexcept;
    QString ClassId() const override { return QString::fromLatin1(kClassId); }

    bool KeyExists();
    bool CreateKey();
    bool DeleteKey();
    bool DeleteValue();
    // The value: a text (REG_SZ, REG_EXPAND_SZ expanded, REG_MULTI_SZ with a NUL after each
    // string), a 32-bit integer (REG_DWORD, REG_DWORD_BIG_ENDIAN), else the bytes; Default
    // when it cannot be read. A successful read sets ValueType to the type found.
    vb::Variante Value();
    void setValue(const vb::Variante& v);
    // The names as a list (the interface's array from 1 to the count is index 0 to count-1).
    bool EnumerateValues(QStringList& sKeyNames, long& iKeyCount);
    bool EnumerateSections(QStringList& sSect, long& iSectCount);
    void CreateEXEAssociation(const QString& sExePath, const QString& sClassName,
                              const QString& sClassDescription, const QString& sAssociation,
                              const QString& sOpenMenuText = QStringLiteral("&Open"),
                              bool bSupportPrint = false,
                              const QString& sPrintMenuText = QStringLiteral("&Print"),
                              bool bSupportNew = false, const QString& sNewMenuText = QStringLiteral("&New"),
                              bool bSupportInstall = false, const QString& sInstallMenuText = QString(),
                              long lDefaultIconIndex = -1);
    // vItems: triples of verb name, menu text and command.
    void CreateAdditionalEXEAssociations(const QString& sClassName, QList<vb::Variante>& vItems);

    quint32 ValueType() const { return valueType_; }
    void setValueType(quint32 v) { valueType_ = v; }
    quint32 ClassKey() const { return classKey_; }
    void setClassKey(quint32 v) { classKey_ = v; }
    QString SectionKey() const { return sectionKey_; }
    void setSectionKey(const QString& v) { sectionKey_ = v; }
    QString ValueKey() const { return valueKey_; }
    void setValueKey(const QString& v) { valueKey_ = v; }
    vb::Variante Default() const { return default_; }
    void setDefault(const vb::Variante& v) { default_ = v; }

  private:
    os::Registro& store();
    QString chiave() const;
    QString radice() const;
    void errore(long numero, const QString& descrizione);
    bool scriviClasse(const vb::Variante& valore);
    void scriviVoceDesktop(const QString& programma, const QString& classe, const QString& descrizione,
                           const QString& estensione, const QList<std::pair<QString, QString>>& azioni);

    quint32 classKey_ = 0;
    QString sectionKey_, valueKey_;
    quint32 valueType_ = REG_NONE;
    vb::Variante default_;
    std::unique_ptr<os::Registro> store_;
};

}  // namespace classlib
