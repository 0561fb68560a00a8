#pragma once
// A studio's data folder for the load measures: the demonstration company of a first start,
// then n companies with five fiscal years each, made with the program's own archive layer
// (keyed archives exported as a new company's are, the earlier years copied from the latest
// as a new year is, the catalogue and year rows written by company management), with the
// balance rows of the demonstration year, schedule rows, processed documents and attachments.
#include <QString>
#include <QStringList>

namespace carico {

struct Studio {
    QString home;          // the user's folder the data folder lies in
    QString dati;          // the data folder (ends with "/")
    QStringList codici;    // the generated companies, in order
    QString anno;          // the latest year of every company (the demonstration year)
    qint64 byteDitta = 0;  // bytes of the first generated company's folder
};

// Builds the data folder in home (a first start, then the companies). False with the cause in
// errore when a step fails.
bool GeneraStudio(const QString& home, int aziende, Studio* studio, QString* errore);

// The code of the i-th generated company (from 1): "S0001", "S0002", ...
QString CodiceDitta(int i);

}  // namespace carico
