#pragma once
// The update check at start: the program's identity written to the registry for the update
// launcher, the updater library's scheduled search, and the hand-over to the launcher when
// the updates folder holds a newer installer whose signature checks against the public key
// of the settings. With "/LOG" every step is written to "Corvane.LOG".
#include <QString>
#include <QStringList>
#include <functional>

namespace mAggiornamento {

// True when the launcher has been started and the caller must end the program.
// percorsoArchivi becomes the data folder when it is empty.
bool VerificaAggiornamento(const QString& nomeProgramma, QString& percorsoArchivi, const QString& edizione,
                           bool beta);

// Cuts the last "[Informazioni]" block (beginning within the last 20001 bytes) out of the
// file into "UPDATE.INF" of the private temporary folder; file becomes that path.
bool EstraiInfoAggiornamento(QString& file);

// Appends a line (and the separator) to the log of this run and rewrites the log file. The
// message stays one line: line breaks and control characters in it are written as escapes.
void ScriviLog(const QString& messaggio, bool separatore = false, const QString& cartella = QString());
// The text as one line of the log: CR, LF and TAB as "\r" "\n" "\t", other control characters
// and the Unicode line separators as "\xHH".
QString RigaLog(const QString& testo);
// The log written so far in this run.
QString TestoLog();

// The updater library's scheduled search and its window ("Configura"); the second returns
// true when the program must end.
void AggiornamentoAutomatico(const QString& edizione, bool beta);
// disponibile (when given) becomes false when the updater or its window is not there.
bool ConfiguraAggiornamento(const QString& edizione, bool* disponibile = nullptr);

// The update launcher of the install tree (never a copy from a shared or temporary folder);
// empty when it is not installed.
QString ProgrammaAvvioAggiornamento();

// Tests: the launcher to start and the starting itself.
void ImpostaAvvioPerProve(const QString& programma,
                          std::function<bool(const QString&, const QStringList&)> avvia);
// Tests: forget the log of this run.
void AzzeraLog();

}  // namespace mAggiornamento
