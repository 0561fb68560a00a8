#pragma once
// cZip: creates or updates a zip archive from a list of file specifications, or deletes
// entries from one. The options are those of the Info-ZIP Zip interface; the archive is
// written by platform/zip. The specifications are resolved against BasePath (the process's
// current folder is never changed); the archive on disk changes only when the run succeeds.
#include "platform/com/IdClassi.h"
#include "platform/com/Oggetto.h"

#include <QString>
#include <QStringList>
#include <QVariant>

namespace classlib {

enum EZPMsgLevel { ezpAllMessages = 0, ezpPartialMessages = 1, ezpNoMessages = 2 };

// The events of the class. The caller sets a handler with SetHandler; every method has an
// empty default, so a handler overrides only what it needs.
class cZipEventi {
  public:
    virtual ~cZipEventi() = default;
    virtual void Cancel(const QString& sMsg, bool& bCancel) { (void)sMsg, (void)bCancel; }
    virtual void PasswordRequest(QString& sPassword, long lMaxPasswordLength, bool bConfirm, bool& bCancel) {
        (void)sPassword, (void)lMaxPasswordLength, (void)bConfirm, (void)bCancel;
    }
    virtual void CommentRequest(QString& sComment, bool& bCancel) { (void)sComment, (void)bCancel; }
    virtual void Progress(long lCount, const QString& sMsg) { (void)lCount, (void)sMsg; }
};

// The option record of the interface: flags held as 1 or 0.
struct OpzioniZip {
    int fEncrypt = 0, fComment = 0, fSystem = 0, fVolume = 0, fNoDirEntries = 0, fJunkDir = 0, fRecurse = 0,
        fUpdate = 0, fFreshen = 0, fVerbose = 0, fQuiet = 0, fCRLF_LF = 0, fLF_CRLF = 0, fGrow = 0,
        fDeleteEntries = 0;
};

class cZip : public com::Oggetto {
  public:
    static constexpr const char* kClassId = com::IdClassi::kcZip;
    // More specifications than this do not fit the names array of a run (error 9).
    static constexpr int kMaxSpecifiche = 1022;

    cZip();
    QString ClassId() const override { return QString::fromLatin1(kClassId); }

    void SetHandler(cZipEventi* handler) { handler_ = handler; }

    QString ZipFile() const { return zipFile_; }
    void setZipFile(const QString& v) { zipFile_ = v; }
    QString BasePath() const { return basePath_; }
    void setBasePath(const QString& v) { basePath_ = v; }
    bool Encrypt() const { return o_.fEncrypt != 0; }
    void setEncrypt(bool v) { o_.fEncrypt = v ? 1 : 0; }
    bool AddComment() const { return o_.fComment != 0; }
    void setAddComment(bool v) { o_.fComment = v ? 1 : 0; }
    bool IncludeSystemAndHiddenFiles() const { return o_.fSystem != 0; }
    void setIncludeSystemAndHiddenFiles(bool v) { o_.fSystem = v ? 1 : 0; }
    bool StoreVolumeLabel() const { return o_.fVolume != 0; }
    void setStoreVolumeLabel(bool v) { o_.fVolume = v ? 1 : 0; }
    bool StoreDirectories() const { return o_.fNoDirEntries == 0; }
    void setStoreDirectories(bool v) { o_.fNoDirEntries = v ? 0 : 1; }
    bool StoreFolderNames() const { return o_.fJunkDir == 0; }
    void setStoreFolderNames(bool v) { o_.fJunkDir = v ? 0 : 1; }
    bool RecurseSubDirs() const { return o_.fRecurse != 0; }
    void setRecurseSubDirs(bool v) { o_.fRecurse = v ? 2 : 0; }
    bool UpdateOnlyIfNewer() const { return o_.fUpdate != 0; }
    void setUpdateOnlyIfNewer(bool v) { o_.fUpdate = v ? 1 : 0; }
    bool FreshenFiles() const { return o_.fFreshen != 0; }
    void setFreshenFiles(bool v) { o_.fFreshen = v ? 1 : 0; }
    EZPMsgLevel MessageLevel() const;
    void setMessageLevel(int livello);
    bool ConvertCRLFToLF() const { return o_.fCRLF_LF != 0; }
    void setConvertCRLFToLF(bool v) { o_.fCRLF_LF = v ? 1 : 0; }
    bool ConvertLFToCRLF() const { return o_.fLF_CRLF != 0; }
    void setConvertLFToCRLF(bool v) { o_.fLF_CRLF = v ? 1 : 0; }

    void ClearFileSpecs() { specs_.clear(); }
    long AddFileSpec(const QString& sSpec);
    long FileSpecCount() const { return long(specs_.size()); }
    // The file pattern numbered nIndex (from 1); an invalid QVariant, and error 9 on the
    // object, outside 1 to FileSpecCount.
    QVariant FileSpec(long nIndex);

    bool AllowAppend() const { return o_.fGrow == 1; }
    void setAllowAppend(bool v) { o_.fGrow = v ? 1 : 0; }

    // Runs the archive step with the options as they stand and keeps its result code (a run
    // stopped by error 9, too many specifications, keeps a failing one).
    void Zip();
    bool Success() const { return risultato_ == 0; }
    // The result code of the last Zip (0 success; the codes of zipx otherwise).
    int LastResult() const { return risultato_; }
    // Removes the entries named by the specifications; Success is not changed.
    void Delete();

    // The option record as it stands (for tests and diagnostics).
    const OpzioniZip& Opzioni() const { return o_; }

  private:
    int esegui();

    QString zipFile_, basePath_;
    OpzioniZip o_;
    QStringList specs_;
    int risultato_ = 0;
    cZipEventi* handler_ = nullptr;
};

}  // namespace classlib
