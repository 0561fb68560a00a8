/*
 * Translates field types in two directions: from a DAO code and size to the SQL text of a column,
 * and from a declared type text back to DAO code, ADO code and size. On the way out,
 * DefinizioneCampo joins the quoted name from NomeSql to the text of DefinizioneColonna, which
 * takes its type from TipoDichiarato. LeggiTipoDichiarato goes the other way and has to recognise
 * each word TipoDichiarato writes, so a new type needs a change on both sides. No result depends
 * on an earlier call.
 */
#include "platform/db/TipiJet.h"

#include <QRegularExpression>

namespace db {

namespace {
constexpr long long kDimensioneMemo = 536870910;
constexpr long long kDimensioneLongBinary = 1073741823;
constexpr long long kDimensioneBinaria = 510;
constexpr long long kDimensioneTesto = 255;
}  // namespace

QString TipoDichiarato(int tipoDao, long long dimensione) {
    switch (tipoDao) {
        case dbBoolean:
            return QStringLiteral("YESNO");
        case dbByte:
            return QStringLiteral("BYTE");
        case dbInteger:
            return QStringLiteral("SHORT");
        case dbLong:
            return QStringLiteral("LONG");
        case dbCurrency:
            return QStringLiteral("CURRENCY");
        case dbSingle:
            return QStringLiteral("SINGLE");
        case dbDouble:
            return QStringLiteral("DOUBLE");
        case dbDate:
            return QStringLiteral("DATETIME");
        case dbBinary:
            return QStringLiteral("BINARY(%1)").arg(dimensione > 0 ? dimensione : kDimensioneBinaria);
        case dbText:
            return QStringLiteral("TEXT(%1)").arg(dimensione > 0 ? dimensione : kDimensioneTesto);
        case dbLongBinary:
            return QStringLiteral("LONGBINARY");
        case dbMemo:
            return QStringLiteral("LONGTEXT");
        default:
            return {};
    }
}

QString DefinizioneColonna(int tipoDao, long long dimensione, bool richiesto, bool contatore) {
    // Returns at once because SQLite accepts AUTOINCREMENT only on a column declared INTEGER
    // PRIMARY KEY; tipoDao, dimensione and richiesto have no effect on a counter.
    if (contatore) return QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");
    QString def = TipoDichiarato(tipoDao, dimensione);
    // An unknown code must stay an empty text, so no clause may be added to it.
    if (def.isEmpty()) return def;
    if (tipoDao == dbText || tipoDao == dbMemo)
        def += QStringLiteral(" COLLATE ") + QLatin1String(kCollazioneJet);
    if (richiesto) def += QStringLiteral(" NOT NULL");
    // SQLite refuses ADD COLUMN for a NOT NULL column whose default is null, so the 0 also lets a
    // required number be added to an existing table.
    switch (tipoDao) {
        case dbBoolean:
        case dbByte:
        case dbInteger:
        case dbLong:
        case dbCurrency:
        case dbSingle:
        case dbDouble:
            def += QStringLiteral(" DEFAULT 0");
            break;
        default:
            break;
    }
    return def;
}

QString NomeSql(const QString& nome) {
    QString n = nome;
    // A quote inside the name is doubled so that it does not end the identifier: a"b becomes
    // "a""b".
    n.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + n + QLatin1Char('"');
}

QString DefinizioneCampo(const QString& nome, int tipoDao, long long dimensione, bool richiesto,
                         bool contatore) {
    QString def =
        NomeSql(nome) + QLatin1Char(' ') + DefinizioneColonna(tipoDao, dimensione, richiesto, contatore);
    if (!contatore && tipoDao == dbText) {
        // Uses the same fallback as TipoDichiarato, so the check matches the declared size:
        // dimensione 0 gives TEXT(255) and length <= 255. A NULL value passes, since SQLite treats
        // a CHECK that yields NULL as met.
        const long long n = dimensione > 0 ? dimensione : kDimensioneTesto;
        def += QStringLiteral(" CONSTRAINT %1 CHECK(length(%2) <= %3)")
                   .arg(NomeSql(QLatin1String(kPrefissoVincoloLunghezza) + nome), NomeSql(nome))
                   .arg(n);
    }
    return def;
}

TipoColonna LeggiTipoDichiarato(const QString& dichiarato) {
    static const QRegularExpression reDimensione(QStringLiteral("\\(\\s*(\\d+)"));
    const QString t = dichiarato.trimmed().toUpper();
    long long dim = 0;
    // Takes the first number that follows a parenthesis, so DECIMAL(10,2) gives 10. Without one,
    // or if it overflows, dim is 0, which counts as no size below.
    if (auto m = reDimensione.match(t); m.hasMatch()) dim = m.captured(1).toLongLong();
    const QString base = t.section(QLatin1Char('('), 0, 0).trimmed();
    // The exact tests compare the first word alone: VARCHAR(30) gives VARCHAR.
    const QString parola = base.section(QLatin1Char(' '), 0, 0);

    auto tipo = [](int dao, int ado, long long dimensione) {
        TipoColonna c;
        c.dao = dao;
        c.ado = ado;
        c.dimensione = dimensione;
        return c;
    };
    if (parola == QLatin1String("YESNO") || parola == QLatin1String("BIT") ||
        parola == QLatin1String("BOOLEAN") || parola == QLatin1String("LOGICAL"))
        return tipo(dbBoolean, 11, 2);
    if (parola == QLatin1String("BYTE") || parola == QLatin1String("TINYINT")) return tipo(dbByte, 17, 1);
    if (parola == QLatin1String("SHORT") || parola == QLatin1String("SMALLINT")) return tipo(dbInteger, 2, 2);
    if (parola == QLatin1String("LONG") || parola == QLatin1String("INT") ||
        parola == QLatin1String("INTEGER") || parola == QLatin1String("COUNTER") ||
        parola == QLatin1String("AUTOINCREMENT")) {
        TipoColonna c = tipo(dbLong, 3, 4);
        // The whole of t is searched because parola holds only the first word; a plain INTEGER is
        // a Long that is not a counter.
        c.contatore = t.contains(QLatin1String("AUTOINCREMENT")) || parola == QLatin1String("COUNTER");
        return c;
    }
    if (parola == QLatin1String("CURRENCY") || parola == QLatin1String("MONEY"))
        return tipo(dbCurrency, 6, 8);
    if (parola == QLatin1String("SINGLE") || parola == QLatin1String("FLOAT4")) return tipo(dbSingle, 4, 4);
    if (parola == QLatin1String("DATETIME") || parola == QLatin1String("DATE") ||
        parola == QLatin1String("TIME"))
        return tipo(dbDate, 7, 8);
    if (parola == QLatin1String("BINARY") || parola == QLatin1String("VARBINARY"))
        return tipo(dbBinary, 128, dim > 0 ? dim : kDimensioneBinaria);
    if (parola == QLatin1String("LONGBINARY") || parola == QLatin1String("BLOB") ||
        parola == QLatin1String("IMAGE") || parola == QLatin1String("OLEOBJECT"))
        return tipo(dbLongBinary, 205, kDimensioneLongBinary);
    if (parola == QLatin1String("LONGTEXT") || parola == QLatin1String("MEMO") ||
        parola == QLatin1String("NOTE"))
        return tipo(dbMemo, 203, kDimensioneMemo);
    // A TEXT or CHAR type without a positive size falls through and is read as a memo by the rules
    // below.
    if ((parola == QLatin1String("TEXT") || parola.contains(QLatin1String("CHAR"))) && dim > 0)
        return tipo(dbText, 202, dim);
    // SQLite's affinity rules for the rest.
    if (t.contains(QLatin1String("INT"))) return tipo(dbLong, 3, 4);
    if (t.contains(QLatin1String("CHAR")) || t.contains(QLatin1String("CLOB")) ||
        t.contains(QLatin1String("TEXT")))
        return tipo(dbMemo, 203, kDimensioneMemo);
    if (t.contains(QLatin1String("BLOB"))) return tipo(dbLongBinary, 205, kDimensioneLongBinary);
    // DOUBLE, as TipoDichiarato writes it, has no exact test above and is recognised here by DOUB.
    if (t.contains(QLatin1String("REAL")) || t.contains(QLatin1String("FLOA")) ||
        t.contains(QLatin1String("DOUB")) || t.contains(QLatin1String("NUMERIC")) ||
        t.contains(QLatin1String("DECIMAL")))
        return tipo(dbDouble, 5, 8);
    return tipo(dbMemo, 203, kDimensioneMemo);
}

}  // namespace db
