#pragma once
// The wait for one operation of the FTP control, letting the event loop run (a nested loop,
// so the window stays responsive and its cancel button works). The wait belongs to the
// operation that was started: the completion of any other operation, an earlier one ended
// late included, does not end it; a completion that came before the wait began ends it at
// once.
//
// It is bounded: the control ends every operation within its own time limits, and the wait
// also ends when the control goes away, when `fine` answers true (a window that is closing,
// a user who stops: the operation is then aborted) and, as a last guard, when nothing at all
// comes from the control for `silenzioMs`.
#include "platform/ftp/QDFtp.h"

#include <functional>

namespace ftp {

class AttesaFtp {
  public:
    static constexpr int kSilenzioPredefinito = 120000;

    // The operation's status (0 success). Without a token (a refused operation)
    // QDFtp::kStatoRifiutata; with `fine` true 42 (interrupted, after Abort); the control
    // gone QDFtp::kStatoChiuso; after the silence 28 (after Abort).
    static int Attendi(QDFtp* ftp, quint64 operazione, const std::function<bool()>& fine = {},
                       int silenzioMs = kSilenzioPredefinito);
    // Waits running now (nested ones included), for callers that guard their own steps.
    static int InCorso();
};

}  // namespace ftp
