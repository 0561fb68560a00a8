#pragma once
// RTF documents as a word processor reads them: the office suite converts them to plain
// text (soffice --headless --convert-to txt:Text, with a profile of its own in a private
// folder, so that parallel runs never share one).
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// True when the office suite is installed (soffice on PATH).
bool SuiteUfficioDisponibile();

// The texts of the documents, in their order (line breaks as "\n"); nullopt when the suite
// is missing or a conversion fails. The documents are converted in one run of the suite.
std::optional<QStringList> TestiDaRtf(const QList<QByteArray>& documenti);

// The documents converted by the office suite into another format: the filter as soffice's
// --convert-to takes it ("html", "pdf", "rtf"), the input files named with the extension
// given ("rtf", "html"); the outputs' bytes in order, nullopt when the suite is missing or a
// conversion fails.
std::optional<QList<QByteArray>> ConvertiDocumenti(const QList<QByteArray>& documenti, const QString& filtro,
                                                   const QString& estensione = QStringLiteral("rtf"),
                                                   const QString& filtroIngresso = QString());
