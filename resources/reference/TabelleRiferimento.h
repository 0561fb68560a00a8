#pragma once
// The reference archive "Tabelle.mdb" built from its readable sources: one CSV file per
// table (README.md of this folder gives every column). Each row is checked (column count,
// types, sizes, codes) before anything is written; a bad row stops the build with a
// message naming its file and line.
#include "platform/vb/Variante.h"
#include "resources/reference/LettoreCsv.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace db {
class Connessione;
}

namespace TabelleRiferimento {

struct Colonna {
    QString nome;
    int tipo = 10;           // db::TipoDao
    int dimensione = 0;      // characters for Text
    bool contatore = false;  // the ID counter, not read from the source
    bool daSorgente = true;  // read from the source file (otherwise left at its default)
};

struct Tabella {
    QString nome;              // name inside Tabelle.mdb ("_PianoContiCEE", "TipoSede"...)
    QString fileSorgente;      // CSV file in the sources folder
    QStringList intestazione;  // the header the source must have
    QList<Colonna> colonne;    // the archive's columns, in order
};

// Every table of the archive, in the order it is written.
const QList<Tabella>& Tabelle();
const Tabella* TrovaTabella(const QString& nome);

// One source row turned into the values of the table's columns that come from the
// source (in column order, counter left out). Empty fields become Null. Checks the
// column count, every value against its column's type and size, and the codes each
// table requires; on failure false with the reason in motivo.
bool ValoriRiga(const Tabella& tabella, const QStringList& campi, QList<vb::Variante>* valori,
                QString* motivo);

// A source read and checked whole, with the rows' values; the checks across rows (unique
// codes) included. On failure false with "<file>:<line>: <reason>" in errore.
struct DatiTabella {
    const Tabella* tabella = nullptr;
    FileCsv file;
    QList<QList<vb::Variante>> valori;  // one entry per file row
};
bool LeggiTabella(const Tabella& tabella, const QString& cartellaSorgenti, DatiTabella* dati,
                  QString* errore);

// The archive key: the value of PasswordArchivi in the default settings file.
bool LeggiChiave(const QString& fileImpostazioni, QString* chiave, QString* errore);

// Builds the archive at destinazione from the sources: every table read and checked
// first, then written into a new archive under a temporary name in one transaction and
// renamed over destinazione. On failure destinazione is left as it was and no temporary
// file remains.
bool GeneraArchivio(const QString& cartellaSorgenti, const QString& destinazione, const QString& chiave,
                    QString* errore);

// Writes a new archive at destinazione, keyed with chiave: scrivi fills it inside one
// transaction of an archive made under a temporary name, which is then renamed over
// destinazione. When scrivi raises, or anything else fails, destinazione is left as it was,
// no temporary file remains and errore says why.
bool ScriviArchivio(const QString& destinazione, const QString& chiave,
                    const std::function<void(db::Connessione&)>& scrivi, QString* errore);

// Ateco: "01.11.10" -> "011110", the six-character code the program stores; an empty
// text when the code is not of the form NN.NN.NN.
QString SiglaAteco(const QString& codicePuntato);

}  // namespace TabelleRiferimento
