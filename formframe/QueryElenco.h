#pragma once
// The list query of a data window, its order, the search criterion and the filter.
// The condition's placeholder values and the search text reach SQL as bound parameters.
#include "formframe/ConfigurazionePagina.h"

#include <QString>
#include <optional>

namespace qdScheda {

struct ParteElenco {
    QString campi;        // SELECT list
    QString sorgente;     // FROM part
    TestoSql condizione;  // WHERE condition with its parameters, may be empty
};

// "SELECT " campi " FROM " sorgente [" WHERE " condizione] [" ORDER BY " ordine].
TestoSql SqlElenco(const ParteElenco& parte, const QString& ordine);
// The filtered query: the rows whose search field holds the text.
TestoSql SqlFiltro(const ParteElenco& parte, const QString& ordine, const QString& campo,
                   const QString& testo);

// The first field of an order, without " DESC".
QString CampoRicerca(const QString& ordine);
// Whether a search field can stand in SQL as a column name.
bool CampoValido(const QString& campo);

// The search of the list: the first row whose field is at or after the value.
struct CriterioRicerca {
    QString campo;
    vb::Variante valore;
};
// Builds the criterion for a search text on a field of the given ADO type and size;
// nothing when the text cannot be compared with the field (a number field and a word).
std::optional<CriterioRicerca> CreaCriterioRicerca(const QString& campo, const QString& testo, int tipoAdo,
                                                   long long dimensione);

}  // namespace qdScheda
