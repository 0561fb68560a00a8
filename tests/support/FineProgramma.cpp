#include "support/FineProgramma.h"

#include <signal.h>
#include <string.h>

namespace fine {

bool InEsecuzione(QProcess& p) {
    // QProcess learns of the end (and reads what the program wrote) from its event loop, which a
    // test's waits never run: a wait of no time makes it look.
    if (p.state() == QProcess::Running) p.waitForFinished(0);
    return p.state() != QProcess::NotRunning;
}

namespace {

bool finitoCosi(QProcess& p, QProcess::ExitStatus stato, int codice) {
    return p.state() == QProcess::NotRunning && p.exitStatus() == stato && p.exitCode() == codice &&
           p.error() != QProcess::FailedToStart;
}

}  // namespace

std::string Come(QProcess& p) {
    if (InEsecuzione(p)) return "still running";
    if (p.error() == QProcess::FailedToStart) return "never started (" + p.errorString().toStdString() + ")";
    // A crash gives the signal as its code.
    if (p.exitStatus() == QProcess::CrashExit) {
        const char* nome = ::sigabbrev_np(p.exitCode());
        return "ended by signal " + std::to_string(p.exitCode()) +
               (nome ? " (SIG" + std::string(nome) + ")" : std::string());
    }
    return "ended by itself with code " + std::to_string(p.exitCode());
}

testing::AssertionResult FinitoDaSe(QProcess& p, int ms, int codice) {
    if (InEsecuzione(p) && !p.waitForFinished(ms))
        return testing::AssertionFailure() << "the program did not end within " << ms << " ms";
    if (finitoCosi(p, QProcess::NormalExit, codice)) return testing::AssertionSuccess();
    return testing::AssertionFailure()
           << "the program should have ended by itself with code " << codice << ": " << Come(p);
}

testing::AssertionResult Interrotto(QProcess& p, int segnale, int ms) {
    if (!InEsecuzione(p))
        return testing::AssertionFailure() << "the program should still have been running: " << Come(p);
    // Never the pid 0 of a process that is not there: that would signal the test's whole group.
    if (p.processId() > 0) ::kill(pid_t(p.processId()), segnale);
    if (!p.waitForFinished(ms)) {
        p.kill();
        p.waitForFinished(ms);
        return testing::AssertionFailure()
               << "signal " << segnale << " did not end the program within " << ms << " ms";
    }
    if (finitoCosi(p, QProcess::CrashExit, segnale)) return testing::AssertionSuccess();
    return testing::AssertionFailure()
           << "the program should have ended by signal " << segnale << ": " << Come(p);
}

}  // namespace fine
