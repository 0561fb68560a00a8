#pragma once
// The stored shape of a date: "yyyy-mm-dd hh:mm:ss". Header only, so that the translation of
// the Jet dialect, which stands alone, writes its date literals in the same shape.
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

namespace db::motore {

inline const QString& FormatoData() {
    static const QString formato = QStringLiteral("yyyy-MM-dd hh:mm:ss");
    return formato;
}

// A day and a time given apart, written as they are, with no time zone to move them.
inline QString TestoData(const QDate& giorno, const QTime& ora) {
    return QDateTime(giorno, ora, Qt::UTC).toString(FormatoData());
}

}  // namespace db::motore
