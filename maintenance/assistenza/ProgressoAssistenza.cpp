/*
 * Turns the byte counts and the elapsed time of a transfer into the bar's value and one line of
 * text, built part by part.
 */
#include "maintenance/assistenza/ProgressoAssistenza.h"

#include "platform/vb/Formato.h"

#include <cmath>

namespace ProgressoAssistenza {

Progresso Calcola(qint64 byte, qint64 massimo, qint64 tag, double secondi) {
    Progresso p;
    p.valore = tag + byte;
    // During a reception the bytes count from the replies already received.
    const qint64 b = tag == kTagInvio ? byte : tag + byte;
    const double m = double(massimo), e = secondi;
    QString t;
    // With b 30000 of 60000 after 10 seconds: 50%, 2.9 Kb/Sec, 29 Kb left and, by 60000 * 10 /
    // 30000 - 10, 10 sec.
    if (massimo > 0) t += QString::number(qint64(std::floor(double(b) / m * 100.0))) + QStringLiteral("% ");
    if (e > 0 && b > 0)
        t += u'(' + vb::Format(vb::Variante(double(b) / e / 1024.0), QStringLiteral("0.0")) +
             QStringLiteral(" Kb/Sec) ");
    if (massimo > 0)
        t += vb::Format(vb::Variante((m - double(b)) / 1024.0), QStringLiteral("#,##0")) +
             QStringLiteral(" Kb");
    if (e > 5 && massimo > b && b > 0) {
        // Halves to the even number, as the language rounds.
        const qint64 s = qint64(std::nearbyint(m * e / double(b) - e));
        if (s >= 1) {
            t += QStringLiteral(", ");
            // A zero part is left out: 120 gives "2 min", 125 gives "2 min 5 sec".
            if (s / 60 > 0) t += QString::number(s / 60) + QStringLiteral(" min ");
            if (s % 60 > 0) t += QString::number(s % 60) + QStringLiteral(" sec");
        }
    }
    p.testo = t.trimmed();
    return p;
}

}  // namespace ProgressoAssistenza
