#include "formframe/RisolviVariabili.h"

#include <QRegularExpression>
#include <functional>

namespace qdScheda {
namespace {

const QString kValore = QStringLiteral("@VALORE");

// One reference found in a piece of text: its length there and its value, or nothing
// when the piece holds no reference at that place.
struct Riferimento {
    int lunghezza = 0;
    vb::Variante valore;
};
// Looks for a reference at position i of the text (unquoted or inside a literal).
using Cerca = std::function<std::optional<Riferimento>(const QString& testo, int i, bool inLetterale)>;

// The scan shared by both kinds of reference: literals in single or double quotes (a
// doubled quote stands for one) are kept whole unless they hold a reference, in which case
// they become one bound text; unquoted references become bound values; unquoted "?" keep
// the input's parameters in their order.
TestoSql sostituisci(const TestoSql& ingresso, const Cerca& cerca) {
    const QString& s = ingresso.testo;
    TestoSql uscita;
    int parametro = 0;
    int i = 0;
    while (i < s.size()) {
        const QChar c = s[i];
        if (c == u'\'' || c == u'"') {
            // A literal: its content without the doubled quotes, up to the closing quote.
            QString contenuto;
            int j = i + 1;
            bool chiuso = false;
            while (j < s.size()) {
                if (s[j] == c) {
                    if (j + 1 < s.size() && s[j + 1] == c) {
                        contenuto += c;
                        j += 2;
                        continue;
                    }
                    chiuso = true;
                    break;
                }
                contenuto += s[j++];
            }
            const int fine = chiuso ? j + 1 : static_cast<int>(s.size());
            QString sostituito;
            bool toccato = false;
            for (int k = 0; k < contenuto.size();) {
                if (const auto r = cerca(contenuto, k, true)) {
                    sostituito += qdVariabiliGlobali::Testo(r->valore);
                    k += r->lunghezza;
                    toccato = true;
                } else {
                    sostituito += contenuto[k++];
                }
            }
            if (toccato && chiuso) {
                uscita.testo += u'?';
                uscita.parametri.append(vb::Variante(sostituito));
            } else {
                uscita.testo += s.mid(i, fine - i);
            }
            i = fine;
            continue;
        }
        if (c == u'?') {
            uscita.testo += c;
            if (parametro < ingresso.parametri.size())
                uscita.parametri.append(ingresso.parametri[parametro++]);
            ++i;
            continue;
        }
        if (const auto r = cerca(s, i, false)) {
            uscita.testo += u'?';
            uscita.parametri.append(r->valore);
            i += r->lunghezza;
            continue;
        }
        uscita.testo += c;
        ++i;
    }
    return uscita;
}

// Thrown inside the scan when an unquoted value cannot stand in the statement.
struct NonEseguibile {};

}  // namespace

ErroreVariabile::ErroreVariabile(const QString& nome, const QString& istruzione)
    : vb::Errore(
          kNumero,
          nome.isEmpty()
              ? QStringLiteral("L'istruzione \"%1\" apre un riferimento con \"[\" senza chiuderlo con "
                               "\"]\".")
                    .arg(istruzione)
              : QStringLiteral("Il riferimento \"[%1]\" dell'istruzione \"%2\" non corrisponde a nessuna "
                               "variabile globale.")
                    .arg(nome, istruzione),
          QStringLiteral("qdExplorerBar")),
      nome_(nome),
      istruzione_(istruzione) {}

bool NumeroSemplice(const QString& testo) {
    static const QRegularExpression numero(QStringLiteral("^-?[0-9]+(\\.[0-9]+)?$"));
    return numero.match(testo).hasMatch();
}

TestoSql RisolviVariabili(const TestoSql& istruzione, const qdVariabiliGlobali::Sorgente& variabili,
                          bool chiusuraObbligatoria) {
    const Cerca cerca = [&](const QString& testo, int i, bool inLetterale) -> std::optional<Riferimento> {
        if (testo[i] != u'[') return std::nullopt;
        const int fine = testo.indexOf(u']', i + 1);
        if (fine < 0) {
            if (chiusuraObbligatoria) throw ErroreVariabile(QString(), istruzione.testo);
            return std::nullopt;
        }
        const QString nome = testo.mid(i + 1, fine - i - 1);
        const auto valore = variabili.Valore(nome);
        if (!valore) throw ErroreVariabile(nome, istruzione.testo);
        vb::Variante v = *valore;
        if (!inLetterale && v.tipo() == vb::TipoVariante::Booleano) v = vb::Variante(v.CBool() ? -1 : 0);
        return Riferimento{fine - i + 1, v};
    };
    return sostituisci(istruzione, cerca);
}

TestoSql RisolviVariabili(const QString& istruzione, const qdVariabiliGlobali::Sorgente& variabili,
                          bool chiusuraObbligatoria) {
    return RisolviVariabili(TestoSql{istruzione, {}}, variabili, chiusuraObbligatoria);
}

std::optional<TestoSql> SostituisciValoreCampo(const TestoSql& istruzione, const QString& valore) {
    vb::Variante numero;
    if (NumeroSemplice(valore)) {
        bool intero = false;
        const qlonglong n = valore.toLongLong(&intero);
        numero = intero ? vb::Variante(static_cast<long long>(n)) : vb::Variante(valore.toDouble());
    }
    const Cerca cerca = [&](const QString& testo, int i, bool inLetterale) -> std::optional<Riferimento> {
        if (!QStringView(testo).mid(i).startsWith(kValore)) return std::nullopt;
        if (inLetterale) return Riferimento{static_cast<int>(kValore.size()), vb::Variante(valore)};
        if (numero.IsEmpty()) throw NonEseguibile{};
        return Riferimento{static_cast<int>(kValore.size()), numero};
    };
    try {
        return sostituisci(istruzione, cerca);
    } catch (const NonEseguibile&) {
        return std::nullopt;
    }
}

}  // namespace qdScheda
