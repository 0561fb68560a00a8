#pragma once
// The names under which a backup keeps its files, shared by the backup and the restore.
// Every file of a backup lies at the root of the package under an entry name that says
// where it belongs: "{DOCUMENTI}" + name for a standard document, "{DOCUMENTI}{NI}" + name
// for a standard notes text, and for a company "{DITTA}{" + K + "}" followed by an archive's
// name, "{RAGIONESOCIALE}" (the file of the company's name), "{ALLEGATI}" + name,
// "{NI}" + name or "{" + year + "}" + name, K being the company code reduced to capital
// letters and digits.
#include <QString>

namespace VociCopia {

inline const QString kDitta = QStringLiteral("{DITTA}");
inline const QString kDocumenti = QStringLiteral("{DOCUMENTI}");
inline const QString kNI = QStringLiteral("{NI}");
inline const QString kAllegati = QStringLiteral("{ALLEGATI}");
inline const QString kRagioneSociale = QStringLiteral("{RAGIONESOCIALE}");

// K: the code trimmed, upper-cased, letters A-Z and digits only.
QString ChiaveDitta(const QString& codice);
// "{DITTA}{" + chiave + "}"
QString PrefissoDitta(const QString& chiave);

// The journal files the archive engine keeps beside an archive ("x.mdb-journal", "-wal",
// "-shm"): never part of a backup.
bool FileGiornale(const QString& nome);

// The file of the company's name: one line ended by CR LF, in the Windows code page when
// every character has a byte there, else in UTF-8 (read back either way).
QByteArray TestoRagioneSociale(const QString& nome);
QString LeggiRagioneSociale(const QByteArray& contenuto);

}  // namespace VociCopia
