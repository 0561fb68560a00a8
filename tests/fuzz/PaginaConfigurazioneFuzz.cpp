// The reader of a data window's configuration page over any set of element texts. Input: one
// element a line, "id=text"; a line "$name=value" sets a global variable (True, False, a
// whole number, "Null" or a text). A fault of the page must come out as the page's error
// (vb::Errore), never as a crash or a hang.
#include "Fuzz.h"

#include "formframe/ColonneElenco.h"
#include "formframe/ConfigurazionePagina.h"
#include "formframe/RisolviVariabili.h"
#include "formframe/VariabiliGlobali.h"

#include <functional>

using namespace qdScheda;

namespace {

void rifiutabile(const std::function<void()>& lettura) {
    try {
        lettura();
    } catch (const vb::Errore&) {
    }
}

vb::Variante valore(const QString& testo) {
    if (testo == QLatin1String("True")) return vb::Variante(true);
    if (testo == QLatin1String("False")) return vb::Variante(false);
    if (testo == QLatin1String("Null")) return vb::Variante::Null();
    bool ok = false;
    const long long n = testo.toLongLong(&ok);
    return ok ? vb::Variante(n) : vb::Variante(testo);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::AvviaApplicazione(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dati, size_t n) {
    ElementiPagina elementi;
    qdVariabiliGlobali::Collezione variabili;
    for (const QString& riga : fuzz::Testo(dati, n).split(QLatin1Char('\n'))) {
        const qsizetype uguale = riga.indexOf(QLatin1Char('='));
        if (uguale < 0) continue;
        if (riga.startsWith(QLatin1Char('$')))
            variabili.Imposta(riga.mid(1, uguale - 1), valore(riga.mid(uguale + 1)));
        else if (!elementi.contains(riga.left(uguale)))
            elementi.insert(riga.left(uguale), riga.mid(uguale + 1));
    }
    const QString pagina = QStringLiteral("mnuProva.HTM");

    rifiutabile([&] {
        const ConfigurazionePagina c = LeggiConfigurazione(elementi, pagina, variabili);
        for (int i = 0; i < c.macro.size(); ++i)
            rifiutabile([&] { ValoreMacro(c.macro[i], i % 3, i % 2, i % 4, variabili); });
        for (const QString& v : c.variabili) rifiutabile([&] { ValoreVariabile(v, variabili); });
        rifiutabile([&] {
            const TestoSql risolta = RisolviVariabili(c.condizioneElenco, variabili);
            SostituisciValoreCampo(risolta, QStringLiteral("12"));
            SostituisciValoreCampo(risolta, QStringLiteral("x'y"));
        });
        rifiutabile([&] { RisolviVariabili(c.sorgenteElenco, variabili, false); });
    });
    for (const double griglia : {0.0, 9000.0})
        rifiutabile([&] {
            LeggiColonne(elementi, pagina, griglia, 15.0,
                         [](const QString& t) { return 100.0 * double(t.size()); });
        });
    for (auto it = elementi.cbegin(); it != elementi.cend(); ++it) {
        LeggiPulsantiScheda(it.value());
        NumeroSemplice(it.value());
        LarghezzaColonna(it.value(), 9000.0, 15.0, [](const QString& t) { return 100.0 * double(t.size()); });
    }
    return 0;
}
