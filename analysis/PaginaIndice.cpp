/*
 * Turns the page template and a ratio's texts into finished HTML and writes it to disk.
 * ComponiPaginaIndice reads the template through LeggiFileTesto, swaps the placeholders for the
 * values and passes the whole page to CodificaAccentiHtml; ScriviPagina then stores such a page.
 * No state is kept between calls. Bytes on disk are Windows-1252 in both directions, while the
 * text in between is a QString.
 */
#include "analysis/PaginaIndice.h"

#include "archive/TabellaPercorsi.h"
#include "platform/os/File.h"
#include "platform/vb/Errore.h"
#include "platform/vb/MessaggioConCausa.h"
#include "platform/vb/Windows1252.h"

#include <QFile>
#include <utility>

namespace PaginaIndice {

QString LeggiFileTesto(const QString& percorso) {
    // An empty real path stands for a file that does not exist. That case and a file that will not
    // open both raise error 53; only the message tells them apart.
    const QString reale = os::PercorsoReale(percorso);
    QFile f(reale.isEmpty() ? percorso : reale);
    if (reale.isEmpty())
        throw vb::Errore(53, QStringLiteral("Impossibile leggere il file \"%1\": non esiste.").arg(percorso));
    if (!f.open(QIODevice::ReadOnly))
        throw vb::Errore(
            53, QStringLiteral("Impossibile leggere il file \"%1\": %2.").arg(percorso, f.errorString()));
    return vb::Windows1252::Decodifica(f.readAll());
}

QString ComponiPaginaIndice(const DatiPagina& d, const QString& cartellaModello) {
    const QString cartella = cartellaModello.isEmpty()
                                 ? TabellaPercorsi::PercorsoLavoro(TabellaPercorsi::kProgramma)
                                 : cartellaModello;
    QString pagina;
    try {
        pagina = LeggiFileTesto(cartella + QString::fromLatin1(kModello));
    } catch (const vb::Errore& e) {
        // Raised again under the same number, so a caller tests for 53 alone; the first error goes
        // along as the cause in the message.
        throw vb::Errore(53,
                         vb::MessaggioConCausa(QStringLiteral("Il modello della pagina di dettaglio \"%1\" "
                                                              "manca o non si può leggere nella cartella del "
                                                              "programma (%2).")
                                                   .arg(QString::fromLatin1(kModello), cartella),
                                               e));
    }
    // Plain texts are escaped so that "<" or "&" in them shows as typed. The details and the
    // missing-comment text are already markup and go in unescaped.
    const auto e = [](const QString& testo) { return testo.toHtmlEscaped(); };
    const std::pair<const char*, QString> valori[] = {
        {"@Titolo@", e(d.titolo)},
        {"@AnnoAttuale@", e(d.annoAttuale)},
        {"@AnnoPrecedente@", e(d.annoPrecedente)},
        {"@ValoreAttuale@", e(d.valoreAttuale)},
        {"@ValorePrecedente@", e(d.valorePrecedente)},
        {"@FormulaAttuale@", e(d.formulaAttuale)},
        {"@FormulaPrecedente@", e(d.formulaPrecedente)},
        {"@Commento@", d.commento.isEmpty() ? QString::fromLatin1(kCommentoAssente) : e(d.commento)},
        {"@Numeratore@", e(d.numeratore)},
        {"@Denominatore@", e(d.denominatore)},
        {"@Dettagli@", d.dettagli},
    };
    for (const auto& [segnaposto, valore] : valori) pagina.replace(QLatin1String(segnaposto), valore);
    // Accents are encoded last: done before the escaping, "&agrave" would turn into "&amp;agrave"
    // and show literally.
    return CodificaAccentiHtml(pagina);
}

QString CodificaAccentiHtml(const QString& testo) {
    QString r = testo;
    r.replace(u'à', QStringLiteral("&agrave"));
    r.replace(u'è', QStringLiteral("&egrave"));
    r.replace(u'ì', QStringLiteral("&igrave"));
    r.replace(u'ò', QStringLiteral("&ograve"));
    r.replace(u'ù', QStringLiteral("&ugrave"));
    r.replace(vb::Windows1252::Carattere(146), QStringLiteral("'"));
    r.replace(u'€', QStringLiteral("E."));
    return r;
}

QString ScriviPagina(const QString& pagina, QString* errore) {
    return os::ScriviFileTemporaneo(QString::fromLatin1(kPagina), vb::Windows1252::Codifica(pagina), errore);
}

}  // namespace PaginaIndice
