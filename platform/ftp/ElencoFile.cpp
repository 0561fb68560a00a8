/*
 * Parses two kinds of folder listing into file items and gives access to them by position. DaMlsd
 * and DaList share the splitting into lines and the decoding of names, and a line they cannot use
 * is skipped without stopping the rest. A date that does not hold together stays invalid while its
 * file is still listed.
 */
#include "platform/ftp/ElencoFile.h"

#include "platform/vb/Windows1252.h"

#include <QRegularExpression>

namespace ftp {

namespace {

QString nome(const QByteArray& byte) {
    return vb::Windows1252::DaUtf8OWindows1252(byte);
}

QList<QByteArray> righe(const QByteArray& risposta) {
    QList<QByteArray> r;
    for (QByteArray riga : risposta.split('\n')) {
        if (riga.endsWith('\r')) riga.chop(1);
        if (!riga.isEmpty()) r << riga;
    }
    return r;
}

int mese(const QString& sigla) {
    static const QStringList mesi = {"jan", "feb", "mar", "apr", "may", "jun",
                                     "jul", "aug", "sep", "oct", "nov", "dec"};
    // indexOf gives -1 for an unknown name, so the result is 0 for no month and 1 to 12 otherwise.
    return int(mesi.indexOf(sigla.toLower())) + 1;
}

QDateTime utc(const QDate& data, const QTime& ora) {
    return data.isValid() && ora.isValid() ? QDateTime(data, ora, Qt::UTC) : QDateTime();
}

// "Jan 01 12:00" (the latest such date not after adesso) or "Jan 01 2023".
QDateTime dataUnix(const QString& m, const QString& g, const QString& oraOAnno, const QDateTime& adesso) {
    const int nm = mese(m), ng = g.toInt();
    if (nm == 0) return {};
    if (!oraOAnno.contains(u':')) return utc(QDate(oraOAnno.toInt(), nm, ng), QTime(0, 0));
    const QTime ora =
        QTime::fromString(oraOAnno.size() == 4 ? u'0' + oraOAnno : oraOAnno, QStringLiteral("HH:mm"));
    // One day of tolerance for a server whose clock runs ahead. With adesso at 2 January 2024
    // 10:00 the bound is 3 January 10:00: "Jan 03 09:00" stays in 2024, while "Dec 31 12:00" lies
    // beyond it and becomes 2023.
    const QDateTime riferimento = adesso.toUTC().addDays(1);
    QDateTime d = utc(QDate(riferimento.date().year(), nm, ng), ora);
    if (d.isValid() && d > riferimento) d = utc(QDate(riferimento.date().year() - 1, nm, ng), ora);
    return d;
}

}  // namespace

// The pointer leads into the list itself, so it must not be kept across a Remove.
FileFtp* ElencoFile::Item(long indice) {
    return indice >= 1 && indice <= Count() ? &voci_[indice - 1] : nullptr;
}

const FileFtp* ElencoFile::Item(long indice) const {
    return indice >= 1 && indice <= Count() ? &voci_[indice - 1] : nullptr;
}

bool ElencoFile::Remove(long indice) {
    if (indice < 1 || indice > Count()) return false;
    voci_.removeAt(indice - 1);
    return true;
}

ElencoFile ElencoFile::DaMlsd(const QByteArray& risposta) {
    QList<FileFtp> voci;
    for (const QByteArray& riga : righe(risposta)) {
        const qsizetype spazio = riga.indexOf(' ');
        // Both parts must be there: a line that starts with the blank has no facts, and one that
        // ends with it has no name.
        if (spazio <= 0 || spazio + 1 >= riga.size()) continue;
        FileFtp f;
        bool file = false;
        for (const QByteArray& fatto : riga.left(spazio).split(';')) {
            const qsizetype uguale = fatto.indexOf('=');
            if (uguale <= 0) continue;
            const QByteArray chiave = fatto.left(uguale).toLower(), valore = fatto.mid(uguale + 1);
            if (chiave == "type") {
                // Folder entries and lines without a type fact leave the flag false and are
                // dropped below.
                file = valore.toLower() == "file";
            } else if (chiave == "size") {
                f.Size = valore.toLongLong();
            } else if (chiave == "modify") {
                // Fourteen digits are date and time; a fraction of a second after them is cut off.
                const QString t = QString::fromLatin1(valore.left(14));
                f.DateTime = utc(QDate::fromString(t.left(8), QStringLiteral("yyyyMMdd")),
                                 QTime::fromString(t.mid(8), QStringLiteral("HHmmss")))
                                 .toLocalTime();
            }
        }
        if (!file) continue;
        f.Name = nome(riga.mid(spazio + 1));
        voci << f;
    }
    return ElencoFile(voci);
}

ElencoFile ElencoFile::DaList(const QByteArray& risposta, const QDateTime& adesso) {
    // One or two owner columns are accepted before the size. A single blank is taken before the
    // name, so further blanks belong to the name.
    static const QRegularExpression unix(QStringLiteral(
        R"(^([-dlbcps])\S{9}\S*\s+\d+\s+(?:\S+\s+){1,2}(\d+)\s+([A-Za-z]{3})\s+(\d{1,2})\s+(\d{1,2}:\d{2}|\d{4})\s(.+)$)"));
    static const QRegularExpression dos(QStringLiteral(
        R"(^(\d{2})-(\d{2})-(\d{2}|\d{4})\s+(\d{1,2}):(\d{2})\s*([AaPp][Mm])?\s+(<DIR>|\d+)\s+(.+)$)"));
    const QDateTime riferimento = adesso.isValid() ? adesso : QDateTime::currentDateTimeUtc();
    QList<FileFtp> voci;
    for (const QByteArray& byte : righe(risposta)) {
        // Latin-1 gives one character for each byte, so the match positions are also valid in the
        // raw line, from which the name is cut and decoded on its own.
        const QString riga = QString::fromLatin1(byte);
        FileFtp f;
        if (const auto u = unix.match(riga); u.hasMatch()) {
            if (u.captured(1) != QLatin1String("-")) continue;
            f.Size = u.captured(2).toLongLong();
            f.DateTime = dataUnix(u.captured(3), u.captured(4), u.captured(5), riferimento).toLocalTime();
            f.Name = nome(byte.mid(u.capturedStart(6)));
        } else if (const auto d = dos.match(riga); d.hasMatch()) {
            if (d.captured(7) == QLatin1String("<DIR>")) continue;
            int anno = d.captured(3).toInt();
            // Two-digit years turn at 70: 69 is 2069 and 70 is 1970.
            if (d.captured(3).size() == 2) anno += anno < 70 ? 2000 : 1900;
            int ora = d.captured(4).toInt();
            const QString ampm = d.captured(6).toUpper();
            // 12 PM stays 12, 1 PM becomes 13 and 12 AM becomes 0; without a mark the hour is
            // taken as it stands.
            if (ampm == QLatin1String("PM") && ora < 12) ora += 12;
            if (ampm == QLatin1String("AM") && ora == 12) ora = 0;
            f.Size = d.captured(7).toLongLong();
            f.DateTime = utc(QDate(anno, d.captured(1).toInt(), d.captured(2).toInt()),
                             QTime(ora, d.captured(5).toInt()))
                             .toLocalTime();
            f.Name = nome(byte.mid(d.capturedStart(8)));
        } else {
            continue;
        }
        voci << f;
    }
    return ElencoFile(voci);
}

}  // namespace ftp
