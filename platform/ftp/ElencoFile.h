#pragma once
// The listing of a remote folder as the FTP control gives it (its Files): the plain files of
// the folder with their size and date, items counted from 1. The items are the caller's to
// change: Remove drops one, and an item's DateTime may be written.
//
// Listings are read from the machine-readable MLSD answer (RFC 3659: facts, one blank, the
// name; "modify" in UTC) or from LIST in the Unix ("-rw-r--r-- 1 u g 1234 Jan 01 12:00 n")
// and the DOS ("01-31-24  12:00PM  1234 n") layouts, times taken as UTC; folders, links and
// lines that read as neither are left out. Names are UTF-8 when valid, else Windows-1252.
#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

namespace ftp {

struct FileFtp {
    QString Name;
    qint64 Size = 0;
    QDateTime DateTime;  // local time
};

class ElencoFile {
  public:
    ElencoFile() = default;
    explicit ElencoFile(QList<FileFtp> voci) : voci_(std::move(voci)) {}

    long Count() const { return long(voci_.size()); }
    // Item indice (1 to Count); nullptr outside.
    FileFtp* Item(long indice);
    const FileFtp* Item(long indice) const;
    // Drops item indice (1 to Count); false outside.
    bool Remove(long indice);

    // The items of an MLSD answer, or of a LIST answer. adesso: the reference for LIST dates
    // that carry no year (the latest such date not after it); empty: now.
    static ElencoFile DaMlsd(const QByteArray& risposta);
    static ElencoFile DaList(const QByteArray& risposta, const QDateTime& adesso = QDateTime());

  private:
    QList<FileFtp> voci_;
};

}  // namespace ftp
