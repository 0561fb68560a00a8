/*
 * Turns short text commands into values that can be switched on, and decides which web addresses
 * and help topics are accepted. The functions share no state and do not call one another, so they
 * can be used in any order. Input that does not fit gives an empty optional, Parola::Altra, option
 * 0 or false rather than an exception.
 */
#include "formframe/ComandoTitolo.h"

#include <QHash>
#include <QUrl>

namespace qdScheda {

// Text before the first "#" is ignored and the prefix matches in any case: "x#cmd:Scheda2" gives
// ComandoCornice, argument "Scheda" and scheda 2.
std::optional<ComandoTitolo> AnalizzaTitolo(const QString& titolo) {
    const int cancelletto = titolo.indexOf(u'#');
    if (cancelletto < 0) return std::nullopt;
    const QString comando = titolo.mid(cancelletto + 1);
    static const QHash<QString, long> prefissi{{QStringLiteral("MNU:"), ComandoMenu},
                                               {QStringLiteral("HLP:"), ComandoGuida},
                                               {QStringLiteral("CMD:"), ComandoCornice},
                                               {QStringLiteral("WEB:"), ComandoWeb}};
    const auto it = prefissi.constFind(comando.left(4).toUpper());
    if (it == prefissi.constEnd()) return std::nullopt;
    ComandoTitolo c;
    c.tipo = it.value();
    c.argomento = comando.mid(4);
    if (c.tipo == ComandoCornice && !c.argomento.isEmpty()) {
        const QChar ultimo = c.argomento.back();
        // The range test admits ASCII digits only, so the subtraction stays within 0 to 9. One
        // digit is taken: "Scheda12" leaves "Scheda1" and scheda 2.
        if (ultimo >= u'0' && ultimo <= u'9') {
            c.scheda = ultimo.unicode() - '0';
            c.argomento.chop(1);
        }
    }
    return c;
}

Parola ParolaComando(const QString& comando) {
    static const QHash<QString, Parola> parole{
        {QStringLiteral("Aggiungi"), Parola::Aggiungi},
        {QStringLiteral("Modifica"), Parola::Modifica},
        {QStringLiteral("Seleziona"), Parola::Seleziona},
        {QStringLiteral("Scheda"), Parola::Scheda},
        {QStringLiteral("Precedente"), Parola::Precedente},
        {QStringLiteral("Successivo"), Parola::Successivo},
        {QStringLiteral("Stampa"), Parola::Stampa},
        {QStringLiteral("Elimina"), Parola::Elimina},
        {QStringLiteral("Ordine"), Parola::Ordine},
        {QStringLiteral("Ricerca"), Parola::Ricerca},
        {QStringLiteral("Filtro"), Parola::Filtro},
        {QStringLiteral("AggiungiScheda"), Parola::AggiungiScheda},
        {QStringLiteral("ModificaScheda"), Parola::ModificaScheda},
        {QStringLiteral("EliminaScheda"), Parola::EliminaScheda},
        {QStringLiteral("RicercaFocus"), Parola::RicercaFocus},
        {QStringLiteral("RicercaBlur"), Parola::RicercaBlur},
    };
    return parole.value(comando, Parola::Altra);
}

ComandoMenuFinestra DividiComandoMenu(const QString& comando) {
    const int trattino = comando.indexOf(u'_');
    if (trattino < 0) return {comando, 0};
    bool ok = false;
    // toInt refuses trailing text, so in "a_b_3" the option text "b_3" counts as 0 and the key is
    // "a".
    const int opzione = comando.mid(trattino + 1).trimmed().toInt(&ok);
    return {comando.left(trattino), ok && opzione >= 0 && opzione <= 255 ? opzione : 0};
}

bool IndirizzoWebConsentito(const QString& indirizzo) {
    const QUrl url(indirizzo.trimmed(), QUrl::StrictMode);
    if (!url.isValid()) return false;
    const QString schema = url.scheme().toLower();
    if (schema == QLatin1String("mailto")) return !url.path().isEmpty();
    return (schema == QLatin1String("http") || schema == QLatin1String("https")) && !url.host().isEmpty();
}

bool ArgomentoGuidaConsentito(const QString& argomento) {
    if (argomento.isEmpty() || argomento.contains(u':') || argomento.startsWith(u'/') ||
        argomento.startsWith(u'\\'))
        return false;
    // Backslashes become slashes first, so "a\..\b" is split and refused too. Only a whole part
    // equal to ".." counts: "a..b" passes.
    const QStringList parti = QString(argomento).replace(u'\\', u'/').split(u'/');
    for (const QString& p : parti)
        if (p == QLatin1String("..")) return false;
    return true;
}

}  // namespace qdScheda
