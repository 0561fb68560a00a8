/*
 * Builds a ConfigurazionePagina from the texts of a page's elements and the global variables.
 * LeggiConfigurazione reads each count first, then the numbered elements it promises, and last the
 * SQL parts with their placeholders. Names are checked and written into the SQL text, while the
 * values of the condition travel apart as parameters. The first fault throws, so a caller gets no
 * partly filled result. ValoreMacro and ValoreVariabile look the global variables up again at each
 * call, so their texts follow the current values.
 */
#include "formframe/ConfigurazionePagina.h"

#include "formframe/RisolviVariabili.h"

#include <QRegularExpression>

namespace qdScheda {
namespace {

QString prefisso(const QString& pagina) {
    return QStringLiteral("Pagina di configurazione \"%1\": ").arg(pagina);
}

// A name, a dotted name or a list of them; or a plain number.
bool valoreIdentificatore(const QString& valore) {
    // Unicode properties let accented letters count as letters. "Soci, Soci.Nome" matches; "1a",
    // "a b" and an empty text do not, so a variable with an empty value is a page fault where a
    // name is needed.
    static const QRegularExpression nomi(
        QStringLiteral(R"(^\s*[^\W\d]\w*(\.\w+)*(\s*,\s*[^\W\d]\w*(\.\w+)*)*\s*$)"),
        QRegularExpression::UseUnicodePropertiesOption);
    static const QRegularExpression numero(QStringLiteral(R"(^-?\d+(\.\d+)?$)"));
    return nomi.match(valore).hasMatch() || numero.match(valore).hasMatch();
}

// Looks a placeholder's name up exactly as written between its marks, spaces included. The marks
// apre and chiude serve only to show the placeholder in the message as the page has it.
vb::Variante valoreVariabile(const QString& nome, const qdVariabiliGlobali::Sorgente& variabili,
                             const QString& pagina, const QString& elemento, QChar apre, QChar chiude) {
    const auto valore = variabili.Valore(nome);
    if (!valore)
        throw ErrorePagina(
            pagina, elemento,
            prefisso(pagina) + QStringLiteral("il segnaposto \"%1%2%3\" dell'elemento \"%4\" non "
                                              "corrisponde a nessuna variabile globale.")
                                   .arg(apre)
                                   .arg(nome)
                                   .arg(chiude)
                                   .arg(elemento));
    return *valore;
}

}  // namespace

ErrorePagina::ErrorePagina(const QString& pagina, const QString& elemento, const QString& messaggio)
    : vb::Errore(kNumero, messaggio, QStringLiteral("qdExplorerBar")), pagina_(pagina), elemento_(elemento) {}

ImpostazioneScheda LeggiPulsantiScheda(const QString& testo) {
    ImpostazioneScheda s;
    int i = 0;
    long n = 0;
    // isDigit also accepts digits of other scripts, for which subtracting '0' would give a wrong
    // number, hence the limit to ASCII. The bound on n keeps it from overflowing: "12345" stops at
    // 1234. A text without a leading digit gives 0, and "3*" gives 3 with schedaDettaglio set.
    while (i < testo.size() && testo[i].isDigit() && testo[i].unicode() < 128 && n < 1000)
        n = n * 10 + (testo[i++].unicode() - '0');
    s.tipoPulsanti = static_cast<int>(n);
    s.schedaDettaglio = testo.endsWith(u'*');
    return s;
}

QString LeggiRichiesto(const ElementiPagina& elementi, const QString& id, const QString& nomePagina) {
    const auto it = elementi.constFind(id);
    if (it == elementi.constEnd())
        throw ErrorePagina(nomePagina, id,
                           prefisso(nomePagina) + QStringLiteral("manca l'elemento \"%1\".").arg(id));
    return it.value();
}

int LeggiConteggio(const ElementiPagina& elementi, const QString& id, const QString& nomePagina,
                   int massimo) {
    const QString testo = LeggiRichiesto(elementi, id, nomePagina);
    // Nine digits fit in an int, so toInt cannot overflow. Signs, decimals and an empty text do
    // not match and become -1, which the range test below turns into the same fault as a number
    // above massimo.
    static const QRegularExpression cifre(QStringLiteral("^[0-9]{1,9}$"));
    const QString pulito = testo.trimmed();
    const int valore = cifre.match(pulito).hasMatch() ? pulito.toInt() : -1;
    if (valore < 0 || valore > massimo)
        throw ErrorePagina(nomePagina, id,
                           prefisso(nomePagina) +
                               QStringLiteral("l'elemento \"%1\" deve contenere un numero intero da 0 a %2 "
                                              "(contiene \"%3\").")
                                   .arg(id)
                                   .arg(massimo)
                                   .arg(testo));
    return valore;
}

// Copies the text up to each placeholder, then the variable's text in its place. With a = "Nome",
// "{a}, Eta" becomes "Nome, Eta": the first pass adds "Nome" and moves i to 3, the second finds no
// mark and adds ", Eta".
QString SostituisciIdentificatori(const QString& parte, QChar apre, QChar chiude,
                                  const qdVariabiliGlobali::Sorgente& variabili, const QString& nomePagina,
                                  const QString& elemento) {
    QString risultato;
    int i = 0;
    while (i < parte.size()) {
        const int inizio = parte.indexOf(apre, i);
        const int fine = inizio < 0 ? -1 : parte.indexOf(chiude, inizio + 1);
        if (inizio < 0 || fine < 0) {
            risultato += parte.mid(i);
            break;
        }
        const QString nome = parte.mid(inizio + 1, fine - inizio - 1);
        const QString valore =
            qdVariabiliGlobali::Testo(valoreVariabile(nome, variabili, nomePagina, elemento, apre, chiude));
        // A name cannot be bound as a parameter and goes into the SQL as text, so its form is
        // checked before it is appended.
        if (!valoreIdentificatore(valore))
            throw ErrorePagina(
                nomePagina, elemento,
                prefisso(nomePagina) +
                    QStringLiteral("il valore \"%1\" della variabile globale \"%2\" non è un nome "
                                   "valido per l'elemento \"%3\".")
                        .arg(valore, nome, elemento));
        risultato += parte.mid(i, inizio - i) + valore;
        i = fine + 1;
    }
    return risultato;
}

// Keeps one parameter for each '?' it writes, in the same order. "Anno = [a] AND Nome = '[n]'"
// becomes "Anno = ? AND Nome = ?" with the values of a and n. A '?' already in the page's text is
// copied without a parameter.
TestoSql SostituisciValori(const QString& parte, const qdVariabiliGlobali::Sorgente& variabili,
                           const QString& nomePagina, const QString& elemento) {
    TestoSql risultato;
    int i = 0;
    while (i < parte.size()) {
        const int inizio = parte.indexOf(u'[', i);
        const int fine = inizio < 0 ? -1 : parte.indexOf(u']', inizio + 1);
        if (inizio < 0 || fine < 0) {
            risultato.testo += parte.mid(i);
            break;
        }
        const QString nome = parte.mid(inizio + 1, fine - inizio - 1);
        vb::Variante valore = valoreVariabile(nome, variabili, nomePagina, elemento, u'[', u']');
        // A quoted placeholder ('[name]') stands for a text value: the quotes go with it.
        const bool traApici =
            inizio > i && parte[inizio - 1] == u'\'' && fine + 1 < parte.size() && parte[fine + 1] == u'\'';
        // prima and dopo delimit what the '?' replaces. They start at the brackets and widen by
        // one character on each side when both quotes are there; left inside quotes, the '?' would
        // be a literal text and not a parameter.
        int prima = inizio;
        int dopo = fine + 1;
        if (traApici) {
            --prima;
            ++dopo;
            valore = vb::Variante(qdVariabiliGlobali::Testo(valore));
        } else if (valore.tipo() == vb::TipoVariante::Booleano) {
            valore = vb::Variante(valore.CBool() ? -1 : 0);  // Jet's True and False
        }
        risultato.testo += parte.mid(i, prima - i) + u'?';
        risultato.parametri.append(valore);
        i = dopo;
    }
    return risultato;
}

ConfigurazionePagina LeggiConfigurazione(const ElementiPagina& el, const QString& pagina,
                                         const qdVariabiliGlobali::Sorgente& variabili) {
    ConfigurazionePagina c;
    // 255 reads as "not set up" in the frame, so an input card count stops at 254.
    c.schedeInput = LeggiConteggio(el, QStringLiteral("TotaleSchedeInput"), pagina, 254);
    // Without input cards their command, titles and button settings are not read at all, so a page
    // may omit those elements.
    if (c.schedeInput > 0) {
        c.comandoSchedeInput = LeggiRichiesto(el, QStringLiteral("ComandoSchedeInput"), pagina);
        for (int n = 1; n <= c.schedeInput; ++n) {
            c.titoliSchedeInput << LeggiRichiesto(el, QStringLiteral("TitoloSchedaInput%1").arg(n), pagina);
            const auto imp = LeggiPulsantiScheda(
                LeggiRichiesto(el, QStringLiteral("PulsantiSchedaInput%1").arg(n), pagina));
            c.impostazioniSchede.push_back(imp);
            // Sum of the cards' button numbers: cards with 0, 2 and 1 give 3, and 0 means that no
            // card has a number above 0.
            c.sommaPulsanti += imp.tipoPulsanti;
        }
    }
    c.schedeStampa = LeggiConteggio(el, QStringLiteral("TotaleSchedeStampa"), pagina);
    for (int n = 1; n <= c.schedeStampa; ++n) {
        // A missing print card title is no fault. The empty entry keeps the list as long as the
        // count, so entry n - 1 still belongs to card n.
        const auto it = el.constFind(QStringLiteral("TitoloSchedaStampa%1").arg(n));
        c.titoliSchedeStampa << (it == el.constEnd() ? std::nullopt : std::optional<QString>(it.value()));
    }
    // A help topic number is a Long: a number beyond it (or not a number) is a page fault.
    const QString idHelp = LeggiRichiesto(el, QStringLiteral("IDHelp"), pagina);
    const double argomento = vb::Val(idHelp);
    // Written as a negated range so that a NaN, for which each comparison is false, would also be
    // refused. The check must come before the cast, since converting a double outside the target's
    // range is undefined.
    if (!(argomento >= -2147483648.0 && argomento < 2147483648.0))
        throw ErrorePagina(
            pagina, QStringLiteral("IDHelp"),
            prefisso(pagina) +
                QStringLiteral("l'elemento \"IDHelp\" deve contenere il numero di un argomento "
                               "della guida (contiene \"%1\").")
                    .arg(idHelp));
    // The cast drops the decimals: 12.7 becomes 12.
    c.idHelp = static_cast<long>(argomento);
    const int macro = LeggiConteggio(el, QStringLiteral("TotaleMacro"), pagina);
    for (int n = 1; n <= macro; ++n) c.macro << LeggiRichiesto(el, QStringLiteral("Macro%1").arg(n), pagina);
    const int variabiliPagina = LeggiConteggio(el, QStringLiteral("TotaleVariabili"), pagina);
    for (int n = 1; n <= variabiliPagina; ++n)
        c.variabili << LeggiRichiesto(el, QStringLiteral("Variabile%1").arg(n), pagina);

    const QString select = LeggiRichiesto(el, QStringLiteral("SqlSelect"), pagina);
    const QString from = LeggiRichiesto(el, QStringLiteral("SqlFrom"), pagina);
    const QString where = LeggiRichiesto(el, QStringLiteral("SqlWhere"), pagina);
    // The field list uses braces as its marks, so names in square brackets stay in it as they are.
    c.campiElenco =
        SostituisciIdentificatori(select, u'{', u'}', variabili, pagina, QStringLiteral("SqlSelect"));
    c.condizioneElenco = SostituisciValori(where, variabili, pagina, QStringLiteral("SqlWhere"));
    c.sorgenteElenco =
        SostituisciIdentificatori(from, u'[', u']', variabili, pagina, QStringLiteral("SqlFrom"));
    // An empty source means that the page has no list; search keys, headings and list title are
    // then not read, even if present.
    c.haElenco = !c.sorgenteElenco.isEmpty();

    // The single empty key stays when the count is 0, so chiaviRicerca has at least one entry,
    // with or without a list.
    c.chiaviRicerca = QStringList{QString()};
    if (c.haElenco) {
        const int chiavi = LeggiConteggio(el, QStringLiteral("TotaleChiaviRicerca"), pagina);
        if (chiavi > 0) {
            c.chiaviRicerca.clear();
            for (int n = 1; n <= chiavi; ++n)
                c.chiaviRicerca << LeggiRichiesto(el, QStringLiteral("ChiaveRicerca%1").arg(n), pagina);
            c.ordineCorrente = c.chiaviRicerca.first();
        }
        const auto intestazione = el.constFind(QStringLiteral("CampiIntestazione"));
        // split keeps empty parts and spaces: "Nome,,Eta" gives three headings, the second empty,
        // so positions still match the columns.
        if (intestazione != el.constEnd()) c.campiIntestazione = intestazione.value().split(u',');
        const auto titolo = el.constFind(QStringLiteral("TitoloElenco"));
        if (titolo != el.constEnd()) c.titoloElenco = titolo.value();
    }
    return c;
}

namespace {

// Unlike valoreVariabile, a missing variable raises ErroreVariabile here, which carries the whole
// macro id beside the variable's name.
vb::Variante variabileMacro(const QString& nome, const QString& macro,
                            const qdVariabiliGlobali::Sorgente& variabili) {
    const auto valore = variabili.Valore(nome);
    if (!valore) throw ErroreVariabile(nome, macro);
    return *valore;
}

// The number after a prefix, as Val reads it: a missing or non-numeric number is 0.
int numeroDopo(const QString& macro, int lunghezza) {
    return static_cast<int>(vb::Val(macro.mid(lunghezza)));
}

// A global variable compared with the text of a macro id, as values: numbers as numbers,
// anything else as texts.
bool ugualeValore(const vb::Variante& valore, const QString& testo) {
    switch (valore.tipo()) {
        case vb::TipoVariante::Intero:
        case vb::TipoVariante::Doppio:
        case vb::TipoVariante::Valuta: {
            double numero = 0;
            // A text that is not a number simply differs from a numeric variable; it is no fault.
            if (!vb::leggiNumeroItaliano(testo, &numero)) return false;
            // CCur on both sides brings integers, doubles and amounts to one type before they are
            // compared.
            return vb::Variante(numero).CCur() == valore.CCur();
        }
        default:
            return qdVariabiliGlobali::Testo(valore) == testo;
    }
}

}  // namespace

// Ids starting with "qd" are tested first and look up no variable. Page numbers count from 1 and
// cards from 0: with vista 2 and schedaInput 0, "qdInput1" reads 1 after its seven letters, and 1
// - 1 equals 0, so the result is "True". A bare "qdInput" reads 0 and compares -1, which is no
// card.
QString ValoreMacro(const QString& macro, long vista, int schedaInput, int schedaStampa,
                    const qdVariabiliGlobali::Sorgente& variabili) {
    const auto vero = [](bool b) { return b ? QStringLiteral("True") : QStringLiteral("False"); };
    if (macro.startsWith(QLatin1String("qd"))) {
        if (macro.startsWith(QLatin1String("qdInput")))
            return vero(vista == 2 && schedaInput != 255 && numeroDopo(macro, 7) - 1 == schedaInput);
        if (macro.startsWith(QLatin1String("qdElenco"))) return vero(vista == 3);
        if (macro.startsWith(QLatin1String("qdStampa")))
            return vero(vista == 4 && schedaStampa != 255 && numeroDopo(macro, 8) - 1 == schedaStampa);
        return vero(false);
    }
    // The first "_" divides the id, so "tipo_a_b" compares the variable tipo with "a_b", and a
    // variable whose own name has "_" cannot be named here.
    const int trattino = macro.indexOf(u'_');
    if (trattino >= 0)
        return vero(
            ugualeValore(variabileMacro(macro.left(trattino), macro, variabili), macro.mid(trattino + 1)));
    return qdVariabiliGlobali::Testo(variabileMacro(macro, macro, variabili));
}

QString ValoreVariabile(const QString& variabile, const qdVariabiliGlobali::Sorgente& variabili) {
    return qdVariabiliGlobali::Testo(variabileMacro(variabile, variabile, variabili));
}

// "frmSoci" gives "mnuSoci.HTM". remove changes the string it is called on, so it works on a copy,
// and it respects case: "Frm" stays.
QString NomePagina(const QString& nomeFinestra) {
    return QStringLiteral("mnu") + QString(nomeFinestra).remove(QStringLiteral("frm")) +
           QStringLiteral(".HTM");
}

QString ArgomentoGuida(const QString& nomeFinestra) {
    return QString(nomeFinestra).remove(QStringLiteral("frm")) + QStringLiteral(".HTM");
}

}  // namespace qdScheda
