#pragma once
// Reader of the reference-data sources: UTF-8 text (a byte-order mark is allowed), one
// record a line, fields separated by ";", a field in double quotes may hold ";" and
// doubled quotes. Line numbers are those of the file, so that messages point at the line.
#include <QList>
#include <QString>
#include <QStringList>

namespace TabelleRiferimento {

struct RigaCsv {
    int numero = 0;  // line of the file, from 1
    QStringList campi;
};

struct FileCsv {
    QString percorso;
    QStringList intestazione;  // the first line
    QList<RigaCsv> righe;      // the following lines, blank lines left out
};

// Reads the whole file. On failure returns false with "<file>:<line>: <reason>" in errore.
bool LeggiCsv(const QString& percorso, FileCsv* file, QString* errore);

// "<file>:<line>: <message>", the form of every message about a source row.
QString MessaggioRiga(const QString& percorso, int riga, const QString& messaggio);

}  // namespace TabelleRiferimento
