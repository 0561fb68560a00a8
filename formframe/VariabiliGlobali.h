#pragma once
// The global variables as the record card frame reads them: a keyed collection of named
// values (names without regard to letter case) that a window sets before it opens another
// window, and that configuration pages read through placeholders, macros and variables.
// By default they are the company module's global variables (mDittaInLinea); a test or
// another host may register a source of its own.
#include "platform/vb/Variante.h"

#include <QHash>
#include <QString>
#include <optional>

namespace qdVariabiliGlobali {

class Sorgente {
  public:
    virtual ~Sorgente() = default;
    // The value of the variable, or nothing when no variable has that name.
    virtual std::optional<vb::Variante> Valore(const QString& nome) const = 0;
};

// A plain collection, names compared without regard to case.
class Collezione : public Sorgente {
  public:
    std::optional<vb::Variante> Valore(const QString& nome) const override;
    void Imposta(const QString& nome, const vb::Variante& valore);
    void Rimuovi(const QString& nome);
    void Svuota();

  private:
    QHash<QString, vb::Variante> valori_;
};

// The program's global variables: the registered source, or those of the company module.
const Sorgente& Variabili();
// Registers the source that serves the program's variables (null restores the default).
void Registra(const Sorgente* sorgente);

// The text of a value as pages receive it: true and false as "True" and "False".
QString Testo(const vb::Variante& valore);

}  // namespace qdVariabiliGlobali
