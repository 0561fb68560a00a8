#pragma once
// ADO criteria of Find and Filter, read once and evaluated in C++ against the values of a
// row, with the field's type: "Codice >= 'ab'", "ID = 12", "Data < #12/31/2024#",
// "Descrizione LIKE 'ab*'", "Campo = Null", terms joined by AND / OR with parentheses.
// Texts compare without regard to case, as the archives order them. No SQL is involved.
#include "platform/vb/Variante.h"

#include <QString>
#include <functional>
#include <memory>

namespace db {

// Orders two values of a field of the given ADO type: Null first, texts without regard to
// case, numbers, amounts and dates by value.
int ConfrontaValori(const vb::Variante& a, const vb::Variante& b, int tipoAdo);

class Criterio {
  public:
    // The field's value and its ADO type, or nullptr when the row has no such field.
    using Campo = std::function<const vb::Variante*(const QString& nome, int* tipoAdo)>;

    // Raises 3001 on a criterion it cannot read; soloUnTermine refuses AND / OR (Find).
    static Criterio Leggi(const QString& testo, bool soloUnTermine = false);
    // Raises 3265 when the criterion names a field the row lacks.
    bool Valuta(const Campo& campo) const;

    struct Nodo;

  private:
    std::shared_ptr<const Nodo> radice_;
};

}  // namespace db
