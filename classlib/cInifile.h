#pragma once
// cInifile: reads and writes one INI file with the semantics of the Windows profile
// functions: "[section]" lines, "key=value" lines, names compared without regard to case,
// the first of repeated sections or keys wins. A write changes only its own line (or adds
// one) and keeps the rest of the file as it was: comments, order, lines it cannot read.
// Values are read whole (no length limit); surrounding quotes are taken off on reading, and
// a value that needs them to survive (leading or trailing blanks, its own surrounding
// quotes) is written inside double quotes. Files are read as UTF-8, or as Windows-1252 when
// they are not valid UTF-8, and always written as UTF-8, through a temporary file renamed
// into place. The object keeps no file open.
#include "platform/com/IdClassi.h"
#include "platform/com/Oggetto.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class QWidget;

namespace classlib {

class cInifile : public com::Oggetto {
  public:
    static constexpr const char* kClassId = com::IdClassi::kcInifile;
    QString ClassId() const override { return QString::fromLatin1(kClassId); }

    // The result of the last write or deletion: non-zero for success.
    long LastReturnCode() const { return ultimo_; }
    bool Success() const { return ultimo_ != 0; }
    // Why the last write or deletion failed, as the system says it ("spazio su disco esaurito");
    // empty after a success, or when nothing was written because the name of the section or
    // the key is one the file cannot hold.
    QString Causa() const { return causa_; }

    QString Default() const { return default_; }
    void setDefault(const QString& v) { default_ = v; }
    QString Path() const { return path_; }
    void setPath(const QString& v) { path_ = v; }
    // A file of this run only (in the private temporary folder): each write replaces it in
    // place, without a temporary file and without syncing it to disk.
    void setFileTemporaneo(bool v) { temporaneo_ = v; }
    // An INI text held in memory that the readings (Value, INISection, Sections, SectionTexts)
    // take in place of the file of Path, none of which is then opened: for a reader of many
    // values of a text it already holds, which is read once here for all of them. Writings still
    // go to Path. An empty optional goes back to the file.
    void setTestoLetto(const std::optional<QByteArray>& testo);
    QString Key() const { return key_; }
    void setKey(const QString& v) { key_ = v; }
    QString Section() const { return section_; }
    void setSection(const QString& v) { section_ = v; }

    // Key of Section in Path, or Default when the file, the section or the key is missing.
    QString Value() const;
    // Writes Key of Section, creating the file, the section or the key. NUL characters are
    // taken out of the caller's text first; line breaks, which the file format cannot hold,
    // become blanks.
    void setValue(QString& sValue);

    void DeleteKey();
    void DeleteSection();

    // The key names of Section, each followed by a NUL character; Default when the section
    // is missing.
    QString INISection() const;
    // Removes Section with all its keys; the text is not stored.
    void setINISection(QString& sValue);
    // The section names of the file, each followed by a NUL character; Default when none.
    QString Sections() const;

    // The names as a list (the interface's array from 1 to the count is index 0 to count-1).
    void EnumerateCurrentSection(QStringList& sKey, long& iCount) const;
    void EnumerateAllSections(QStringList& sSections, long& iCount) const;
    // Every section of the file once, as the class reads it (the first of a repeated one): its
    // name in sNames and its lines, header first and each ending in a line break, in sTexts at the
    // same place. A section's text written alone to a file reads there as it does in the whole:
    // reading every key of a long file a section at a time costs its length, not its length for
    // each key.
    void SectionTexts(QStringList& sNames, QStringList& sTexts) const;

    // The window's state, position and size in twips ("Maximised", "Left", "Top", "Width",
    // "Height") in Section; Key and Default are left as they were.
    void SaveFormPosition(QWidget* frmThis);
    void LoadFormPosition(QWidget* frmThis, long lMinWidth = 3000, long lMinHeight = 3000);

    // A decimal integer text (blanks around it allowed) as a 32-bit number, else lDefault.
    long CLngDefault(const QString& sString, long lDefault = 0) const;

  private:
    void scritto(const QString& causa);
    struct Letto;  // the text of setTestoLetto, as read

    QString default_, path_, key_, section_, causa_;
    bool temporaneo_ = false;
    long ultimo_ = 0;
    std::shared_ptr<const Letto> letto_;
};

}  // namespace classlib
