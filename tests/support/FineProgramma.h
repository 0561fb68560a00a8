#pragma once
// How a program that a test started has ended, read one way by every test and benchmark that
// starts one: ended by itself with a code (0 unless said otherwise), or ended by the test's own
// signal while it still ran. A crash, an abort (a sanitizer's among them), another code or a
// program still running at the end of the wait is a failure that says which.
#include <gtest/gtest.h>
#include <QProcess>
#include <csignal>
#include <string>

namespace fine {

// Whether the program still runs (or starts), as the system says now.
bool InEsecuzione(QProcess& p);
// How the program stands or ended, in words: "still running", "never started", "ended by itself
// with code N" or "ended by signal N (SIGABRT)".
std::string Come(QProcess& p);
// Waits up to ms for the program to end; success when it ended by itself with the code.
testing::AssertionResult FinitoDaSe(QProcess& p, int ms, int codice = 0);
// Ends a program that the test leaves running: a failure when it was no longer running (it ended
// on its own before), or when the signal did not end it within ms.
testing::AssertionResult Interrotto(QProcess& p, int segnale = SIGKILL, int ms = 10000);

}  // namespace fine
