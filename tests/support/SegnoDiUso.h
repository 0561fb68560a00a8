#pragma once
// The mark a program leaves beside the general archive of the company it has in line
// ("DatiGenerali.mdb.InUso.<host>.<process>", os::SegnoUso): no data of the folder, written
// anew at every opening of the company. Comparisons of a folder's content leave it out.
#include <QFileInfo>
#include <QString>

inline bool SegnoDiUso(const QString& percorso) {
    return QFileInfo(percorso).fileName().contains(QLatin1String(".InUso."), Qt::CaseInsensitive);
}
