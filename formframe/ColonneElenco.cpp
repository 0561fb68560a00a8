/*
 * Turns a page's column elements into list columns in two passes. The first validates each
 * element, throws at the first malformed one and takes the fixed and measured widths off the room
 * available; the second shares what is left among the percentages without "-", which cannot be
 * done until the last column is read.
 */
#include "formframe/ColonneElenco.h"

#include <QRegularExpression>
#include <cmath>

namespace qdScheda {
namespace {

bool percentuale(const QString& spec) {
    return spec.endsWith(u'%');
}
bool percentualeTotale(const QString& spec) {
    return spec.startsWith(u'-');
}

}  // namespace

double LarghezzaColonna(const QString& spec, double larghezzaGriglia, double twipsPerPixel,
                        const MisuraTesto& misura) {
    if (percentuale(spec)) {
        // Share of the whole grid: "-50%" with 9000 twips at 15 per pixel gives (9000 - 240) * 50
        // / 100 = 4380.
        if (percentualeTotale(spec))
            return std::round((larghezzaGriglia - 16 * twipsPerPixel) * vb::Val(spec.mid(1)) / 100.0);
        return 100;
    }
    // The text is measured as written, opening quote included; with no measuring function the
    // width is 0.
    if (spec.startsWith(u'"')) return std::round(misura ? misura(spec) : 0.0);
    return spec.toLong();
}

std::vector<ColonnaElenco> LeggiColonne(const ElementiPagina& el, const QString& pagina,
                                        double larghezzaGriglia, double twipsPerPixel,
                                        const MisuraTesto& misura) {
    std::vector<ColonnaElenco> colonne;
    const int n = LeggiConteggio(el, QStringLiteral("TotaleColumnGrid"), pagina);
    double disponibile = larghezzaGriglia - 17 * twipsPerPixel;
    static const QRegularExpression intero(QStringLiteral("^[0-9]+$"));
    static const QRegularExpression perc(QStringLiteral(R"(^-?[0-9]+(\.[0-9]+)?%$)"));
    for (int i = 1; i <= n; ++i) {
        const QString id = QStringLiteral("ColumnGrid%1").arg(i);
        const QStringList campi = LeggiRichiesto(el, id, pagina).split(QStringLiteral("]["));
        // Only builds the fault, naming page and element; the caller throws it.
        const auto difetto = [&](const QString& cosa) {
            return ErrorePagina(pagina, id,
                                QStringLiteral("Pagina di configurazione \"%1\": l'elemento \"%2\" %3.")
                                    .arg(pagina, id, cosa));
        };
        if (campi.size() < 5)
            throw difetto(QStringLiteral("deve avere almeno cinque campi separati da \"][\""));
        ColonnaElenco c;
        c.didascalia = campi[0];
        c.campo = campi[1];
        c.specLarghezza = campi[2];
        const QString allinea = campi[3].toUpper();
        if (allinea.isEmpty() || allinea == u'S')
            c.allineamento = Allineamento::Sinistra;
        else if (allinea == u'D')
            c.allineamento = Allineamento::Destra;
        else if (allinea == u'C')
            c.allineamento = Allineamento::Centro;
        else
            throw difetto(QStringLiteral("ha un allineamento diverso da S, D o C (\"%1\")").arg(campi[3]));
        // Digits alone, a percentage or a quoted text: "1200", "12.5%" and "-50%" pass, "-50" and
        // "12.5" do not.
        if (!intero.match(c.specLarghezza).hasMatch() && !perc.match(c.specLarghezza).hasMatch() &&
            !c.specLarghezza.startsWith(u'"'))
            throw difetto(QStringLiteral("ha una larghezza non valida (\"%1\")").arg(c.specLarghezza));
        c.larghezza = LarghezzaColonna(c.specLarghezza, larghezzaGriglia, twipsPerPixel, misura);
        if (!campi[4].isEmpty()) {
            c.haFormato = true;
            // Drops the first and last character, the pair enclosing the format.
            c.formato = campi[4].mid(1, campi[4].size() - 2);
        }
        // Percentages of both kinds leave the remainder untouched.
        if (!percentuale(c.specLarghezza) && !percentualeTotale(c.specLarghezza)) disponibile -= c.larghezza;
        colonne.push_back(c);
    }
    // With 9000 twips at 15 per pixel the room is 9000 - 255 = 8745; a fixed column of 2745 leaves
    // 6000, and "40%" becomes 2400.
    for (auto& c : colonne)
        if (percentuale(c.specLarghezza) && !percentualeTotale(c.specLarghezza))
            c.larghezza = disponibile * vb::Val(c.specLarghezza) / 100.0;
    return colonne;
}

}  // namespace qdScheda
