#pragma once
// The mark a program leaves beside the general archive of the company it has in line
// ("DatiGenerali.mdb.InUso.<host>.<process>", os::SegnoUso): no data of the folder, written
// anew at every opening of the company. Comparisons of a folder's content leave it out.
#include <QDir>
#include <QFileInfo>
#include <QString>
#include <QStringList>

inline bool SegnoDiUso(const QString& percorso) {
    return QFileInfo(percorso).fileName().contains(QLatin1String(".InUso."), Qt::CaseInsensitive);
}

// The marks in a folder whose names match the pattern, not a renewal's temporary file
// ("<mark>.<8 hex>.part~"), which a listing can meet beside the mark while its holder renews it.
inline QStringList SegniDiUso(const QString& cartella, const QString& modello = QStringLiteral("*.InUso.*")) {
    QStringList segni = QDir(cartella).entryList({modello}, QDir::Files);
    segni.removeIf([](const QString& n) { return n.endsWith(QLatin1String(".part~")); });
    return segni;
}
