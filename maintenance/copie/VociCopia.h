#pragma once
// The names under which a backup keeps its files, shared by the backup and the restore.
// Every file of a backup lies at the root of the package under an entry name that says
// where it belongs: "{DOCUMENTI}" + name for a standard document, "{DOCUMENTI}{NI}" + name
// for a standard notes text, and for a company "{DITTA}{" + K + "}" followed by an archive's
// name, "{RAGIONESOCIALE}" (the file of the company's name), "{ALLEGATI}" + name,
// "{NI}" + name or "{" + year + "}" + name, K being the company code reduced to capital
// letters and digits.
#include <QHash>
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

// The longest entry name the restore can unpack (a name of its work folder: NAME_MAX bytes).
inline constexpr qsizetype kLunghezzaVoce = 255;
// The file behind an entry whose name is longer (kLunghezzaVoce, in UTF-8): the sentence naming
// it, for the backup to refuse it before writing; empty when the name fits.
QString VoceTroppoLunga(const QString& voce, const QString& file);

// The one rule of names of the backup and the restore: the data folders are looked up without
// regard to case, so two files of one item whose names differ only in case would stand for one
// another once restored. The restore refuses such a package, and the backup refuses to write one.
class NomiSenzaMaiuscole {
  public:
    // The name (nome, as the user is told it) of a file that lands at percorso: the sentence
    // naming it and the one taken before whose path differs only in case ("due voci i cui nomi
    // differiscono solo per le maiuscole ('a' e 'b')"), empty when its path is its own. A path
    // given twice is a clash too (a package with two entries of one name).
    QString Aggiungi(const QString& percorso, const QString& nome);

  private:
    QHash<QString, QString> piegati_;  // each path without regard to case -> its name
};

}  // namespace VociCopia
