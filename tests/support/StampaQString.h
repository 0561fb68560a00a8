#pragma once
// QString in the messages of failed checks: GoogleTest prints it as a quoted text. Headers that
// need it include this one, so that two of them can meet in one test.
#include <QString>
#include <ostream>

inline void PrintTo(const QString& testo, std::ostream* os) {
    *os << '"' << testo.toStdString() << '"';
}
