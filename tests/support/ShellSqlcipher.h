#pragma once
// An archive read by the sqlcipher shell, as someone checking the program's work from outside
// would read it: the key goes on the shell's input, never on its command line.
#include <QString>
#include <QStringList>

// The rows of the statements run on the archive, the columns of a row joined by "|"; a line
// "<errore: ...>" follows when the shell reports an error.
QStringList RigheSqlcipher(const QString& archivio, const QString& chiave, const QString& sql);
