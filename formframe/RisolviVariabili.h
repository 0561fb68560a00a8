#pragma once
// The references of statement texts that configuration pages and field rules carry: a
// global variable written "[" name "]" and, in a field rule, the field's value written
// "@VALORE". Neither value ever becomes statement text: each reference becomes a bound
// parameter ("?"), and a quoted literal that holds references becomes one bound text (its
// quotes go, its doubled quotes are undone, the references are replaced inside it). The
// text is scanned once from left to right, so what a value holds is never scanned again.
// An unquoted "?" of the input is a parameter bound already: it keeps its value and its
// place among the new ones, so the two steps can follow one another.
#include "formframe/ConfigurazionePagina.h"
#include "formframe/VariabiliGlobali.h"
#include "platform/vb/Errore.h"

#include <QString>
#include <optional>

namespace qdScheda {

// A reference that names no global variable, or a "[" without a "]" after it: a fault of
// the page or of the window's configuration, named in the message.
class ErroreVariabile : public vb::Errore {
  public:
    static constexpr long kNumero = 31101;
    // nome empty: the "[" at the end of istruzione has no "]".
    ErroreVariabile(const QString& nome, const QString& istruzione);
    const QString& Nome() const { return nome_; }
    const QString& Istruzione() const { return istruzione_; }

  private:
    QString nome_;
    QString istruzione_;
};

// Every "[" name "]" becomes the value of the global variable of that name (a Boolean as
// Jet's True -1 and False 0 when it stands unquoted). The name is the text up to the first
// "]" after the "["; several references to one name are all replaced. Raises
// ErroreVariabile for an unknown name, and for a "[" without "]" when chiusuraObbligatoria
// (otherwise such a "[" and the rest of the text are kept as they stand).
TestoSql RisolviVariabili(const TestoSql& istruzione, const qdVariabiliGlobali::Sorgente& variabili,
                          bool chiusuraObbligatoria = true);
TestoSql RisolviVariabili(const QString& istruzione, const qdVariabiliGlobali::Sorgente& variabili,
                          bool chiusuraObbligatoria = true);

// Every "@VALORE" (exact case) becomes the field's value. Inside a quoted literal it is
// part of that literal's text; unquoted it must be a plain number ("12", "-3", "4.5"),
// bound as a number. Nothing when the value is not one: the statement cannot be run.
std::optional<TestoSql> SostituisciValoreCampo(const TestoSql& istruzione, const QString& valore);

// A plain number as it may stand unquoted in a statement.
bool NumeroSemplice(const QString& testo);

}  // namespace qdScheda
