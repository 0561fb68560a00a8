#pragma once
// A run-time error as the original language raised it: a number, a description and
// the object that raised it. Inside one deliverable, routines that "raise to the caller"
// throw it; across a library boundary it travels as plain values on the object instead.
#include <QString>
#include <exception>

namespace vb {

class Errore : public std::exception {
  public:
    Errore(long numero, QString descrizione, QString origine = {})
        : numero_(numero),
          descrizione_(std::move(descrizione)),
          origine_(std::move(origine)),
          testo_(descrizione_.toUtf8()) {}
    long Number() const { return numero_; }
    const QString& Description() const { return descrizione_; }
    const QString& Source() const { return origine_; }
    const char* what() const noexcept override { return testo_.constData(); }

    // Common numbers of the language.
    static constexpr long kChiamataNonValida = 5;  // invalid procedure call or argument
    static constexpr long kOverflow = 6;
    static constexpr long kIndiceFuoriIntervallo = 9;  // subscript out of range
    static constexpr long kDivisionePerZero = 11;
    static constexpr long kTipoNonCorrispondente = 13;  // type mismatch
    static constexpr long kUsoNonValidoNull = 94;

  private:
    long numero_;
    QString descrizione_;
    QString origine_;
    QByteArray testo_;
};

}  // namespace vb
