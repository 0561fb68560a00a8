/*
 * Lists the asset items of the chart of accounts as tab-separated text. The chart is read and
 * checked by LeggiTabella, whose errors are passed on, and testo is set only on success.
 */
#include "resources/reference/DocumentoAttivo.h"

#include "resources/reference/TabelleRiferimento.h"

namespace TabelleRiferimento {

bool TestoDocumentoAttivo(const QString& cartellaSorgenti, QString* testo, QString* errore) {
    const Tabella* piano = TrovaTabella(QStringLiteral("_PianoContiCEE"));
    DatiTabella dati;
    if (!piano || !LeggiTabella(*piano, cartellaSorgenti, &dati, errore)) return false;
    // Positions in the heading also index a row of dati.valori, because this table takes its
    // columns from the source in that order.
    const auto colonna = [&](const char* nome) { return piano->intestazione.indexOf(QLatin1String(nome)); };
    const qsizetype codice = colonna("CodiceCEE"), nome = colonna("DenominazioneAnalisi"),
                    xbrl = colonna("Xbrl");
    QString t = QStringLiteral(
        "Nota integrativa, Stato Patrimoniale attivo: le voci del piano dei conti CEE con i nomi dei loro\n"
        "elementi XBRL (tassonomia itcc-ci 2011-01-04).\n"
        "Una riga per voce: codice della voce, elemento XBRL, denominazione, separati da una "
        "tabulazione.\n\n");
    for (const auto& riga : dati.valori) {
        const QString c = riga[codice].Nz().testo();
        // Codes outside the AT branch, such as those beginning with PA, are left out.
        if (!c.startsWith(QLatin1String("AT"))) continue;
        const QString elemento = riga[xbrl].Nz().testo();
        t += c + u'\t' + (elemento.isEmpty() ? QStringLiteral("(nessun elemento)") : elemento) + u'\t' +
             riga[nome].Nz().testo() + u'\n';
    }
    *testo = t;
    return true;
}

}  // namespace TabelleRiferimento
