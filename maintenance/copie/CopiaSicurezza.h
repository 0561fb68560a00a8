#pragma once
// The backup of companies and standard documents into one package "Corvane.QDB"
// (ArchivioCompresso) in a destination folder. Every file is taken under its entry name
// (VociCopia.h) and handed to the package in items, one for the standard documents and one per
// company; the package reads each file where it is when it is written, an archive as its
// encrypted file under the engine's shared lock (so that what a backup taken while others work
// holds is a committed state, and no key is derived), the company's name file from memory. Only
// an archive that the engine alone can take (a journal left by a writer that stopped) is copied
// first, through the engine, into a staging folder of the backup beside the package, on the
// destination's disk ("Corvane.QDB." eight hex digits ".preparazione", for this user only),
// which goes however the backup ends.
//
// Headless: the only windows are the message boxes of the routines (the Abort, Retry and
// Ignore prompt of a copy that fails, the stop message), which tests answer through
// vb::ImpostaIntercettaMsgBox. Progress goes to the program's wait window when one is
// registered. The caller closes the company in line before and opens it again after.
#include <QList>
#include <QString>
#include <functional>

class QWidget;

namespace CopiaSicurezza {

// One row of the company list: only ticked rows are backed up, in list order.
struct RigaAzienda {
    bool Selezionata = false;
    QString Codice;  // as the list shows it (the company folder's name)
    QString Nome;
};

// Copy kinds, which choose the prompt's text.
inline const QString kAzienda = QStringLiteral("Azienda");
inline const QString kDocumentiEsercizio = QStringLiteral("DocumentiEsercizio");
inline const QString kDocumenti = QStringLiteral("Documenti");
inline const QString kNotaIntegrativa = QStringLiteral("NotaIntegrativa");
inline const QString kNotaIntegrativaPersonalizzata = QStringLiteral("NotaIntegrativaPersonalizzata");

// Writes destinazione + "/Corvane.QDB" with the standard documents (when documenti) and the
// ticked companies (when aziende). True when the package was written; false when the backup
// stopped (the user's Abort, or Annulla of the wait window while the files are copied or the
// package is written, a failure, a destination that cannot take the package), after the
// message "Copia di sicurezza interrotta!" with its cause; the previous package in the
// destination is then left as it was, and the copies ahead end with the backup. titolo and
// note go into the package's description.
bool EseguiCopiaSicurezza(const QString& titolo, const QString& destinazione, const QString& note,
                          bool aziende, bool documenti, const QList<RigaAzienda>& elenco,
                          QWidget* proprietario);

// The staging folder of the backup under way (ends with "/"); empty outside a backup.
QString CartellaPreparazione();

// One backup run (its staging folder, the item it gathers), passed to the steps below by the
// backup; without one (nullptr) a copy is written as it is named. One runs at a time: a second
// EseguiCopiaSicurezza while one runs is refused with a message.
struct Corsa;

// "Annulla" of the wait window while a backup takes its files: its progress (the standard
// documents, then a step per company), asked before each company and each file with its prompt. Once the
// user has stopped, every later question answers so. Without avanza nothing stops.
class Annullamento {
  public:
    explicit Annullamento(std::function<bool(int)> avanza = {}) : avanza_(std::move(avanza)) {}
    // False once the user has stopped.
    bool Continua() {
        if (!chiesto_ && avanza_ && !avanza_(percento_)) chiesto_ = true;
        return !chiesto_;
    }
    void Percento(int percento) { percento_ = percento; }
    bool Chiesto() const { return chiesto_; }
    bool Annullabile() const { return bool(avanza_); }

  private:
    std::function<bool(int)> avanza_;
    int percento_ = 0;
    bool chiesto_ = false;
};

// Copies one file, with the prompt of the kind when the copy fails: vbOK (1) when copied,
// vbAbort (3) or vbIgnore (5) as the user answered; Retry copies again. nome is the company
// code the prompt names (empty for the standard documents). A backup stopped through
// annullamento (when given) copies nothing more: vbAbort. While a backup gathers an item, the
// file is taken for the package instead, under the name of destinazione: a file that does not
// open for reading, or an archive held by another user past the engine's wait, is what fails.
int ErroreCopiaSicurezza(const QString& tipo, const QString& nome, const QString& origine,
                         const QString& destinazione, Annullamento* annullamento = nullptr,
                         Corsa* corsa = nullptr);

// The staging routines: vbOK, or vbAbort as soon as a copy is aborted (or the backup stopped).
int CopiaDocumentiStandard(Annullamento* annullamento = nullptr, Corsa* corsa = nullptr);
int CopiaNoteStandard(Annullamento* annullamento = nullptr, Corsa* corsa = nullptr);
// cartellaAzienda: the company folder; prefisso: the temporary folder + "{DITTA}{K}".
int CopiaNoteAzienda(const QString& cartellaAzienda, const QString& prefisso,
                     Annullamento* annullamento = nullptr, Corsa* corsa = nullptr);
// documenti: the company folder followed by "Documenti" (the year's folders begin so).
int CopiaDocumentiEsercizi(const QString& documenti, const QString& prefisso, const QString& codice,
                           Annullamento* annullamento = nullptr, Corsa* corsa = nullptr);

// The text of the prompt for a copy kind: with the failure's cause when it is known (a full
// disk, a folder in the way...), else with the hint to check that no other user holds the file.
QString TestoErrore(const QString& tipo, const QString& nome, const QString& causa = QString());

}  // namespace CopiaSicurezza
