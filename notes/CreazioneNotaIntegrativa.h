#pragma once
// The assembly of the notes document of the fiscal year in line: the ticked base texts, in
// the order of Macro's Sequenza, each with its macros expanded, joined into
// "Nota__Integrativa__" + company code + ".rtf" in the documents folder of the year. The
// document takes the opening (header and footer) of the first base text read; the later
// texts' bodies follow with their "[@INIZIODOCUMENTO]" removed and their fonts and colours
// joined into the first opening's tables (UnioneTabelleRtf). The file is written through a
// temporary name and renamed: on any failure the earlier document stays as it was.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace CreazioneNotaIntegrativa {

// A base text of the year: a row of Macro with FlagTestoBase.
struct TestoBase {
    long id = 0;
    QString sequenza;
    QString codice;
    QString titolo;
    bool presenzaRighe = false;
};

// The base texts of the year archive in line ("dbEsercizio"), by Sequenza.
QList<TestoBase> TestiBase();

// The file name of a base text: the code's letters and digits in upper case, ".rtf".
QString NomeFileTesto(const QString& codice);

// The folder of the standard base texts (folder-table entry 12) or of the company's own (13).
QString CartellaTesti(bool standard);

// The messages of a failed assembly.
QString MessaggioMacroMancante(const QString& percorsoTesto);
extern const QString kMessaggioErroreFile;  // "Errore nell'apertura del file o file già aperto!"

// Joins the base texts of the codes (in the order given) from the standard or the company's
// set and writes the notes document. A code whose text is missing is passed over. False
// with the message to show (the Part's, with the cause on the following lines) when nothing
// was written.
bool CreaNotaIntegrativa(bool standard, const QStringList& codici, QString* messaggio);

// The joining itself, on texts already read: each (path, bytes) in order. Raises vb::Errore
// (5) naming no file for a text without a usable "[@INIZIODOCUMENTO]": indiceErrato gets the
// text's index.
QByteArray UnisciTesti(const QList<QByteArray>& testi, int* indiceErrato = nullptr);

}  // namespace CreazioneNotaIntegrativa
