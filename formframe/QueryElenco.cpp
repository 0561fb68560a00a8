/*
 * Builds the SQL behind the list and the criterion for searching in it. SqlElenco gives the plain
 * list, SqlFiltro the list narrowed to rows whose field contains a text; both return values apart
 * from the statement, as parameters in placeholder order. For a search, CampoRicerca takes the
 * field from the sort order and CreaCriterioRicerca converts the typed text to that field's type,
 * or returns nothing when it cannot.
 */
#include "formframe/QueryElenco.h"

#include "archive/qdGestioneStringhe.h"
#include "platform/db/Database.h"

#include <QRegularExpression>

namespace qdScheda {

TestoSql SqlElenco(const ParteElenco& parte, const QString& ordine) {
    TestoSql sql;
    sql.testo = QStringLiteral("SELECT ") + parte.campi + QStringLiteral(" FROM ") + parte.sorgente;
    if (!parte.condizione.testo.isEmpty()) {
        sql.testo += QStringLiteral(" WHERE ") + parte.condizione.testo;
        sql.parametri = parte.condizione.parametri;
    }
    if (!ordine.isEmpty()) sql.testo += QStringLiteral(" ORDER BY ") + ordine;
    return sql;
}

TestoSql SqlFiltro(const ParteElenco& parte, const QString& ordine, const QString& campo,
                   const QString& testo) {
    TestoSql sql;
    sql.testo = QStringLiteral("SELECT ") + parte.campi + QStringLiteral(" FROM ") + parte.sorgente +
                QStringLiteral(" WHERE Instr(") + campo + QStringLiteral(",?)");
    // The Instr placeholder stands before those of the condition, so its text must go in first: a
    // condition "Tipo=?" gives "Instr(Nome,?) AND Tipo=?" with the text, then the type.
    sql.parametri << vb::Variante(testo);
    if (!parte.condizione.testo.isEmpty()) {
        sql.testo += QStringLiteral(" AND ") + parte.condizione.testo;
        sql.parametri += parte.condizione.parametri;
    }
    if (!ordine.isEmpty()) sql.testo += QStringLiteral(" ORDER BY ") + ordine;
    return sql;
}

// The first sort field without its direction: "Cognome DESC, Nome" gives "Cognome".
QString CampoRicerca(const QString& ordine) {
    const int virgola = ordine.indexOf(u',');
    QString campo = virgola < 0 ? ordine : ordine.left(virgola);
    campo.remove(QStringLiteral(" DESC"));
    return campo;
}

bool CampoValido(const QString& campo) {
    // Accepts a name or one dotted pair, such as "Nome" or "Clienti.Nome", with spaces around it;
    // refuses an empty text, "2Nome", "a.b.c" and names with inner spaces. Accented letters count
    // as letters.
    static const QRegularExpression nome(QStringLiteral(R"(^\s*[^\W\d]\w*(\.\w+)?\s*$)"),
                                         QRegularExpression::UseUnicodePropertiesOption);
    return nome.match(campo).hasMatch();
}

std::optional<CriterioRicerca> CreaCriterioRicerca(const QString& campo, const QString& testo, int tipoAdo,
                                                   long long dimensione) {
    if (!CampoValido(campo)) return std::nullopt;
    QString t = testo;
    const QString nome = campo.trimmed();
    switch (tipoAdo) {
        case 129:  // adChar
        case db::adVarWChar:
            // The two tests are independent and case-sensitive: a name holding both words is
            // filtered first, then formatted as a code.
            if (nome.contains(QLatin1String("Chiave"))) t = qdGestioneStringhe::FiltraAlfanumerico(t, true);
            // The field size is capped before narrowing to int: 12 stays 12, 1000 becomes 255.
            if (nome.contains(QLatin1String("Codice")))
                t = qdGestioneStringhe::FormattaCodice(t, static_cast<int>(qMin<long long>(dimensione, 255)));
            return CriterioRicerca{nome, vb::Variante(t)};
        case db::adDate: {
            const QDateTime data = vb::leggiData(t);
            if (!data.isValid()) return std::nullopt;
            return CriterioRicerca{nome, vb::Variante(data)};
        }
        case db::adCurrency: {
            const auto importo = vb::Valuta::daTesto(t.trimmed());
            if (!importo) return std::nullopt;
            return CriterioRicerca{nome, vb::Variante(*importo)};
        }
        default: {
            double numero = 0;
            if (!vb::leggiNumeroItaliano(t.trimmed(), &numero)) return std::nullopt;
            return CriterioRicerca{nome, vb::Variante(numero)};
        }
    }
}

}  // namespace qdScheda
