#pragma once
// The progress of a transfer of the assistance service: the bar's value and the text of
// etcFTPInfo, "50% (2,9 Kb/Sec) 29 Kb, 10 sec" (percentage, rate, what is left, the time
// left), with the program's Italian separators. A part whose figure would divide by zero (no
// time elapsed, no byte yet, no maximum) is left out.
#include <QString>

namespace ProgressoAssistenza {

// The tag of the bar during a send; during a reception the tag holds the bytes received.
inline constexpr qint64 kTagInvio = 2000;

struct Progresso {
    qint64 valore = 0;
    QString testo;
};

// byte: of the running transfer; massimo: the bar's maximum; tag: the bar's tag as a number;
// secondi: since the transfer started (a monotonic clock).
Progresso Calcola(qint64 byte, qint64 massimo, qint64 tag, double secondi);

}  // namespace ProgressoAssistenza
