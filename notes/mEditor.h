#pragma once
// Editing a document in the word processor (ElaboratoreTesti) beside the macro picker: the
// picker stays on top while the document is open, and the call returns when the editing
// has ended. The document counts as open while the process started for it runs or the
// office suite's lock file lies beside it, looked at once at the start and then every quarter
// of a second; once the lock file has been seen, its disappearance ends the editing (the
// office suite may stay open on other documents). The end of the process started for the
// document ends the editing too: at once when it ran for more than three seconds, else once
// ten seconds have passed since the start (a launcher that hands the document to a suite
// already running ends at once, and the suite's lock file comes a little later); a document
// the desktop opened is given a minute for its lock file to show. Every wait lets the
// program's windows run. The picker and the minimised main window come only once the word
// processor has started: a document nothing opens is told as the other outputs tell it (its
// path, the cause, a copy offered) with the windows left in view.
#include <QString>

namespace mEditor {

// False while a document is being edited: the picker then refuses to close.
extern bool ChiusuraSelettoreConsentita;

// Opens cCartella + cNome + ".rtf" and returns when the editing has ended. The picker comes
// only with a company in line (its lists are the year's). A document that cannot be opened
// is reported in a message titled as the active window.
void ApriDocumentoEditor(const QString& cNome, const QString& cCartella);

// Tests: the pause between two looks, the time allowed for the desktop's word processor to
// show and the hand-off time of a process started for the document (milliseconds); zero or
// negative values restore a quarter of a second, one minute and ten seconds.
void ImpostaTempiPerProve(int intervallo, int attesaMassima, int passaggio);

}  // namespace mEditor
