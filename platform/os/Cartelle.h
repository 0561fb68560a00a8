#pragma once
// The program's folders on Linux. Every folder returned ends with "/".
#include <QString>

namespace os {

// Paths read from outside (typed, stored by Windows, inside zip entries): "\" becomes "/".
// Nothing else changes; a trailing separator stays.
QString NormalizzaPercorso(const QString& percorso);

// The folder of the shipped data: the one given to ImpostaCartellaCondivisa, else
// <program folder>/../share/corvane/.
QString CartellaCondivisa();
// Points CartellaCondivisa at another folder (tests); an empty text restores the default.
void ImpostaCartellaCondivisa(const QString& cartella);

// The writable program folder, $XDG_DATA_HOME/Veltrano/Corvane/ (default
// ~/.local/share/Veltrano/Corvane/), created when missing. The first call of each process
// (and every call of PreparaCartellaProgramma) copies in the shipped data that is missing
// there, never overwriting a file.
QString CartellaProgramma();
// Copies the missing shipped data into the program folder; false (and an Italian message)
// when the folder cannot be created or a file cannot be copied.
bool PreparaCartellaProgramma(QString* errore = nullptr);

// The suggested data folder of a first start: ~/ARCHIVI.QD/Corvane/ (not created).
QString CartellaDatiSuggerita();

// The usual private temporary folder: $XDG_RUNTIME_DIR/corvane/ when that runtime folder is
// usable, else /tmp/corvane-<uid>/. Created with mode 0700; an existing folder is accepted
// only when it is a real folder (not a link) owned by this user, and its mode is then
// brought back to 0700. Empty (and an Italian message) when it cannot be had so.
QString CartellaTemporaneaAbituale(QString* errore = nullptr);
// The private temporary folder of this run: the usual one, or when that is taken (another
// user's, a link, not a folder) a fresh one made by mkdtemp beside it, said in the log and
// kept for the run. Empty (and an Italian message) only when neither can be had.
QString CartellaTemporanea(QString* errore = nullptr);

// The "Windows folder" that holds the logs: $XDG_STATE_HOME/Veltrano/ (default
// ~/.local/state/Veltrano/), created when missing.
QString CartellaWindows();

// The Windows system and common-files folders have no counterpart: always empty.
QString CartellaSistema();
QString CartellaFileComuni();

// The user's home folder with "/" at the end (what stands in for "C:\").
QString CartellaHome();

}  // namespace os
