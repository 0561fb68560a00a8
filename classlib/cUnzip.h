#pragma once
// cUnzip: lists the entries of a zip archive and extracts them, all or the selected ones,
// into a folder. Extraction goes through platform/zip, which never writes outside
// UnzipFolder: unsafe entries (absolute names, "..", drive letters, links) are refused and
// reported through Progress, and the run then answers false.
//
// Under this platform folders keep "/" between their parts: FileDirectory of "a/b/c.txt"
// is "a/b". FileCompressionRatio is the packed size as a percentage of the size, so that
// FilePackedSize (ratio x size / 100) is the packed size to the percent.
#include "platform/com/IdClassi.h"
#include "platform/com/Oggetto.h"
#include "platform/zip/Zip.h"

#include <QDateTime>
#include <QList>
#include <QString>

namespace classlib {

enum EUZMsgLevel { euzAllMessages = 0, euzPartialMessages = 1, euzNoMessages = 2 };
enum EUZOverWriteResponse {
    euzDoNotOverwrite = 100,
    euzOverwriteThisFile = 102,
    euzOverwriteAllFiles = 103,
    euzOverwriteNone = 104,
};

// The events of the class; every method has an empty default.
class cUnzipEventi {
  public:
    virtual ~cUnzipEventi() = default;
    virtual void Cancel(const QString& sMsg, bool& bCancel) { (void)sMsg, (void)bCancel; }
    virtual void OverwritePrompt(const QString& sFIle, EUZOverWriteResponse& eResponse) {
        (void)sFIle, (void)eResponse;
    }
    virtual void PasswordRequest(QString& sPassword, bool& bCancel) { (void)sPassword, (void)bCancel; }
    virtual void Progress(long lCount, const QString& sMsg) { (void)lCount, (void)sMsg; }
};

class cUnzip : public com::Oggetto {
  public:
    static constexpr const char* kClassId = com::IdClassi::kcUnzip;
    // At most this many entries can be named for one extraction (error 9 beyond).
    static constexpr int kMaxNomi = 1023;

    QString ClassId() const override { return QString::fromLatin1(kClassId); }
    void SetHandler(cUnzipEventi* handler) { handler_ = handler; }

    bool ExtractOnlyNewer() const { return extractOnlyNewer_; }
    void setExtractOnlyNewer(bool v) { extractOnlyNewer_ = v; }
    bool SpaceToUnderScore() const { return spaceToUnderScore_; }
    void setSpaceToUnderScore(bool v) { spaceToUnderScore_ = v; }
    bool PromptToOverwrite() const { return promptToOverwrite_; }
    void setPromptToOverwrite(bool v) { promptToOverwrite_ = v; }
    EUZMsgLevel MessageLevel() const { return messageLevel_; }
    void setMessageLevel(EUZMsgLevel v) { messageLevel_ = v; }
    bool TestZip() const { return testZip_; }
    void setTestZip(bool v) { testZip_ = v; }
    bool UseFolderNames() const { return useFolderNames_; }
    void setUseFolderNames(bool v) { useFolderNames_ = v; }
    bool OverwriteExisting() const { return overwriteExisting_; }
    void setOverwriteExisting(bool v) { overwriteExisting_ = v; }
    bool ConvertCRToCRLF() const { return convertCRToCRLF_; }
    void setConvertCRToCRLF(bool v) { convertCRToCRLF_ = v; }
    // True: names asked for are matched without regard to case.
    bool CaseSensitiveFileNames() const { return caseInsensitive_; }
    void setCaseSensitiveFileNames(bool v) { caseInsensitive_ = v; }

    long FileCount() const { return long(voci_.size()); }
    // Per-entry members: lIndex from 1 to FileCount; outside it they answer an empty value
    // and set error 9 on the object.
    QString FileName(long lIndex);
    QString FileDirectory(long lIndex);
    qint64 FileSize(long lIndex);
    qint64 FilePackedSize(long lIndex);
    long FileCompressionRatio(long lIndex);
    QDateTime FileDate(long lIndex);
    quint32 FileCRC(long lIndex);
    QString FileCompressionMethod(long lIndex);
    bool FileEncrypted(long lIndex);
    bool FileSelected(long lIndex);
    void setFileSelected(long lIndex, bool v);

    // Appends the archive's entries to the list (folder entries are left out); always 0.
    long Directory();
    // Extracts the selected entries (all of them when every entry or none is selected, or no
    // Directory was done). True when every entry was extracted (or tested) successfully.
    bool Unzip();
    // The result code of the last run (0 success; the codes of platform/zip otherwise).
    int LastResult() const { return risultato_; }

    // The largest entry and the most bytes one Unzip may write, as the caller expects them
    // (the zip layer's bounds when not given); an archive beyond them, or whose entries unpack
    // to far more than they are packed, is refused whole and nothing is written.
    void setDimensioneMassimaVoce(qint64 byte) { limiteVoce_ = byte; }
    void setDimensioneMassimaEstrazione(qint64 byte) { limiteTotale_ = byte; }
    // Files unpacked for this run of the program only (pictures into the temporary folder):
    // each is written under its own new name and not synced to disk.
    void setFileTemporanei(bool v) { temporanei_ = v; }

    QString UnzipFolder() const { return unzipFolder_; }
    void setUnzipFolder(const QString& v) { unzipFolder_ = v; }
    QString ZipFile() const { return zipFile_; }
    // Sets the archive and empties the entry list.
    void setZipFile(const QString& v);

    // The zip library's version; dDate is not filled.
    void GetVersion(long& lMajor, long& lMinor, long& lRevision, QDateTime& dDate, QString& sExtraInfo);

  private:
    struct Voce {
        QString nome, cartella, metodo;
        QDateTime data;
        qint64 dimensione = 0;
        long rapporto = 0;
        quint32 crc = 0;
        bool cifrata = false;
        bool selezionata = true;
    };
    Voce* voce(long lIndex);
    void progress(const QString& testo);

    bool extractOnlyNewer_ = false, spaceToUnderScore_ = false, promptToOverwrite_ = false, testZip_ = false,
         useFolderNames_ = false, overwriteExisting_ = false, convertCRToCRLF_ = false,
         caseInsensitive_ = false, temporanei_ = false;
    EUZMsgLevel messageLevel_ = euzAllMessages;
    QString zipFile_, unzipFolder_;
    QList<Voce> voci_;
    int risultato_ = 0;
    qint64 limiteVoce_ = zipx::OpzioniEstrazione().limiteVoce;
    qint64 limiteTotale_ = zipx::OpzioniEstrazione().limiteTotale;
    cUnzipEventi* handler_ = nullptr;
};

}  // namespace classlib
