#pragma once
// The program's command line. The accounting product starts the program with the company
// code, "}", "{" and the four-digit year; the switch "/LOG" (anywhere, any case) asks for
// the update log. Anything else on the line is not a start from the accounting product.
#include <QString>
#include <QStringList>

namespace MainModulo {

struct RigaComando {
    // "/LOG" was given.
    bool log = false;
    // The line without the "/LOG" switches, blanks trimmed.
    QString testo;
    // True only for code + "}" + "{" + four digits, with a code that is one folder name.
    bool daLirana = false;
    QString codice;
    QString esercizio;
    // True when the line held something that is neither the switch nor a valid start.
    bool rifiutata = false;
};

// Reads the arguments that follow the program's name.
RigaComando AnalizzaRigaComando(const QStringList& argomenti);

// True for a company code that can name a folder of its own (mCodiciAzienda::NomeSingolo).
bool CodiceCartellaValido(const QString& codice);

}  // namespace MainModulo
