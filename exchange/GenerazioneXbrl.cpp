/*
 * Builds the XBRL instance of the company and year in line and writes it as a file, or prepares a
 * copy of it for viewing. Genera resolves the path with dentro, builds the whole text in memory,
 * puts the warnings of ControllaCoerenza to the caller and only then writes, so a refusal or a
 * failed build leaves an earlier file as it was. CopiaVisualizzazione either copies the generated
 * file or builds a new instance with its stylesheet beside it. Failures return false with a text
 * in errore, while a refused warning returns false with errore empty. Company, year and format
 * come from mDittaInLinea, which must be set beforehand.
 */
#include "exchange/GenerazioneXbrl.h"

#include "archive/TabellaPercorsi.h"
#include "archive/mDittaInLinea.h"
#include "archive/qdGestioneTabelle.h"
#include "exchange/CoerenzaXbrl.h"
#include "exchange/IstanzaXbrl.h"
#include "platform/db/Database.h"
#include "platform/os/Cartelle.h"
#include "platform/os/CopiaFile.h"
#include "platform/os/File.h"
#include "platform/os/Impostazioni.h"
#include "platform/os/PermessiDati.h"
#include "platform/vb/Errore.h"
#include "platform/vb/Formato.h"
#include "platform/vb/IgnoraErrori.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <cerrno>

namespace GenerazioneXbrl {

namespace {

// When true, scriviTesto reports a full disk without attempting the write. It stays set until
// ImpostaGuastoScrittura(false).
bool g_guasto = false;
// Shared by ControllaNomeFile and FiltraNomeFile, so the characters dropped are the same ones the
// check refuses. Both path separators are among them, which keeps a name from carrying a folder.
const QString kRiservati = QStringLiteral("\"*/:<>?\\|");

// The text written whole under the name, replacing the earlier file only once everything is on
// disk, with the file mode of its folder.
bool scriviTesto(const QString& percorso, const QString& testo, QString* errore) {
    // The instance is ASCII by construction (every free text is escaped).
    const int numero = g_guasto ? ENOSPC : os::ScriviFileDati(percorso, testo.toLatin1() + "\r\n");
    if (numero != 0) {
        *errore = QStringLiteral("impossibile scrivere il file '%1': %2")
                      .arg(percorso, os::DescrizioneErroreSistema(numero));
        return false;
    }
    return true;
}

bool costruisci(bool conFoglioStile, QString* istanza, QString* errore,
                QList<IstanzaXbrl::CampoSenzaLettere>* campiSenzaTesto = nullptr) {
    // Turns the generator's vb::Errore into a false return with its description; an exception of
    // another type passes through to the caller.
    try {
        IstanzaXbrl::GeneraIstanzaXbrl(*istanza, conFoglioStile, IstanzaXbrl::ImpostazioniCorrenti(),
                                       campiSenzaTesto);
        return true;
    } catch (const vb::Errore& e) {
        *errore = e.Description();
        return false;
    }
}

// The file of the name inside the folder, or empty when the name would leave it.
QString dentro(const QString& cartella, const QString& nome, const QString& estensione, QString* errore) {
    // The name is judged before the folder is created, so a bad name changes nothing on disk.
    const QString motivo = ControllaNomeFile(nome);
    if (!motivo.isEmpty()) {
        *errore = motivo;
        return {};
    }
    if (cartella.isEmpty()) {
        *errore = QStringLiteral("Cartella di destinazione non disponibile");
        return {};
    }
    // The folder must exist for the comparison below, since canonicalFilePath gives an empty
    // string for a missing path. A failed creation therefore shows up as an empty base.
    QDir().mkpath(cartella);
    const QString percorso = QDir(cartella).filePath(nome + estensione);
    const QString base = QFileInfo(cartella).canonicalFilePath();
    // Compares the real folder of the resulting path with the real destination, links resolved on
    // both sides. Only the parent is resolved, so the file itself need not exist yet.
    if (base.isEmpty() || QFileInfo(QFileInfo(percorso).absolutePath()).canonicalFilePath() != base) {
        *errore = QStringLiteral("Il nome del file non è valido");
        return {};
    }
    return percorso;
}

}  // namespace

// The tests run in order and the first that fails gives the message. Blanks are trimmed only to
// detect an empty name: a name with blanks around it passes and is used with them.
QString ControllaNomeFile(const QString& nome) {
    if (nome.trimmed().isEmpty()) return QStringLiteral("Il nome del file è obbligatorio");
    // Counts UTF-16 units without the extension the callers add: 200 pass, 201 do not.
    if (nome.size() > 200) return QStringLiteral("Il nome del file non può superare i 200 caratteri");
    // Two dots in a row are refused anywhere in the name, so "a..b" fails as well as "..a".
    if (nome.startsWith(u'.') || nome.contains(QStringLiteral("..")))
        return QStringLiteral("Il nome del file non può iniziare con un punto né contenere \"..\"");
    for (const QChar c : nome) {
        if (c.unicode() < 32 || c.unicode() == 127)
            return QStringLiteral("Il nome del file non può contenere caratteri di controllo");
        if (kRiservati.contains(c))
            return QStringLiteral("Il nome del file non può contenere i caratteri \" * / : < > ? \\ |");
    }
    return {};
}

// The result may still fail ControllaNomeFile, which must be called all the same: "a/b:c" becomes
// "abc", which passes, but "../x" becomes "..x", which is refused for its dots.
QString FiltraNomeFile(const QString& nome) {
    QString r;
    for (const QChar c : nome)
        if (!kRiservati.contains(c)) r += c;
    return r;
}

QString NomeProposto() {
    return mDittaInLinea::CodiceDittaInLinea + u'-' + mDittaInLinea::EsercizioInLinea.trimmed();
}

QString CartellaDestinazione() {
    return TabellaPercorsi::Voce(TabellaPercorsi::kDocumentiEsercizio);
}

namespace {

// The items of the chart as the warnings name them: code and caption in quotes, by element and
// by code. Empty when the chart cannot be read (the names stay the taxonomy's and the codes).
struct NomiVoci {
    QHash<QString, QString> perElemento, perCodice;
};
NomiVoci nomiVoci() {
    NomiVoci n;
    // The maps are filled by reference, so rows read before an error stay usable and the other
    // names fall back to bare codes.
    vb::IgnoraErrori("without the chart the warning names elements and codes alone", [&] {
        db::Recordset rs;
        rs.Open(QStringLiteral("SELECT CodiceCee, Denominazione, Xbrl FROM PianoContiCee ORDER BY CodiceCee"),
                qdGestioneTabelle::Connessione(QStringLiteral("dbEsercizio")), db::adOpenStatic,
                db::adLockReadOnly);
        for (; !rs.Eof(); rs.MoveNext()) {
            const QString codice = rs.Value(0).Nz().testo();
            const QString nome = codice + QStringLiteral(" \"") + rs.Value(1).Nz().testo() + u'"';
            n.perCodice.insert(codice, nome);
            const QString xbrl = rs.Value(2).Nz().testo().trimmed();
            // Several items may carry the same element: the first in code order keeps it, which
            // the ORDER BY makes repeatable.
            if (!xbrl.isEmpty() && !n.perElemento.contains(xbrl)) n.perElemento.insert(xbrl, nome);
        }
    });
    return n;
}

// The previous year is taken to end the day before the current one starts, so no calendar year is
// assumed: a start on 01/07/2010 gives 30/06/2010.
QString dataAnno(bool attuale) {
    return vb::Format(
        attuale ? mDittaInLinea::FineEsercizioInLinea : mDittaInLinea::InizioEsercizioInLinea.addDays(-1),
        QStringLiteral("dd/mm/yyyy"));
}

QString importo(const vb::Valuta& v) {
    return vb::Format(v, QStringLiteral("#,##0"));
}

// The half euros of rounding the items summed may make, "12,50".
QString limiteArrotondamento(int voci) {
    // A raw unit is a ten-thousandth of a euro, so 5000 is half a euro: 3 items give 15000, shown
    // as 1,50. The product is widened to 64 bits before multiplying.
    return vb::Format(vb::Valuta::daGrezzo(int64_t(voci) * 5000), QStringLiteral("#,##0.00"));
}

// A balance sheet that does not square, or two results that differ: within what rounding each
// item to whole euros explains, with the rows where the civil code books a rounding difference;
// beyond it, that the balance does not square.
QString testoSquadratura(const CoerenzaXbrl::Squadratura& q, const NomiVoci& nomi) {
    const auto voce = [&](const char* codice) {
        // A code missing from the chart, or a chart that could not be read, leaves the code itself
        // as the name.
        return nomi.perCodice.value(QLatin1String(codice), QLatin1String(codice));
    };
    const QString differenza = importo((q.primo - q.secondo).abs());
    // Prepared for both kinds of mismatch and used only when Arrotondamento() is false. With 3
    // items summed the limit told is 1,50, so a difference of 2 is more than rounding explains.
    const QString oltre =
        QStringLiteral(
            ": è più di quanto possa spiegare l'arrotondamento all'unità di euro %1 (al più %2). Il bilancio "
            "non quadra: gli importi vanno corretti.")
            .arg(q.voci == 1 ? QStringLiteral("della voce sommata")
                             : QStringLiteral("delle %1 voci sommate").arg(q.voci))
            .arg(limiteArrotondamento(q.voci));
    // For the balance sheet primo is the assets total and secondo the liabilities total. Any other
    // tipo falls to the text below, where primo is the income statement's result and secondo the
    // balance sheet's.
    if (q.tipo == CoerenzaXbrl::Squadratura::StatoPatrimoniale)
        return QStringLiteral("Lo stato patrimoniale al ") + dataAnno(q.attuale) +
               QStringLiteral(" non quadra: totale attivo ") + importo(q.primo) +
               QStringLiteral(", totale passivo ") + importo(q.secondo) + QStringLiteral(", differenza ") +
               differenza +
               (q.Arrotondamento()
                    ? QStringLiteral(
                          ". Il codice civile iscrive la differenza da arrotondamento all'unità di euro "
                          "in una riserva del patrimonio netto: ") +
                          voce("PA.A.VII.04") + u'.'
                    : oltre);
    return QStringLiteral("L'utile (perdita) dell'esercizio al ") + dataAnno(q.attuale) +
           QStringLiteral(" del conto economico (") + importo(q.primo) +
           QStringLiteral(") è diverso da quello dello stato patrimoniale (") + importo(q.secondo) +
           QStringLiteral("), differenza ") + differenza +
           (q.Arrotondamento()
                ? QStringLiteral(
                      ". Il codice civile iscrive la differenza da arrotondamento all'unità di euro "
                      "del conto economico tra i proventi e gli oneri straordinari: ") +
                      voce("EC.E.20.b") + QStringLiteral(" o ") + voce("EC.E.21.c") + u'.'
                : oltre);
}

// Names joined as Italian lists them: "a", "a e b", "a, b e c".
QString elenco(const QStringList& nomi) {
    // Covers the empty list too, on which last() must not be called.
    if (nomi.size() < 2) return nomi.join(QString());
    return nomi.mid(0, nomi.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" e ") + nomi.last();
}

// The company's fields the instance files without their letters: those filed as blanks, and
// those of which only digits or punctuation are left, each told with what is filed.
QStringList testoCampiSenzaLettere(const QList<IstanzaXbrl::CampoSenzaLettere>& campi) {
    QStringList bianchi, ridotti, depositati;
    for (const IstanzaXbrl::CampoSenzaLettere& c : campi) {
        (c.depositato.isEmpty() ? bianchi : ridotti) << u'"' + c.campo + u'"';
        // Grows in step with ridotti, because the plural text pairs the two lists by position
        // ("nell'ordine").
        if (!c.depositato.isEmpty()) depositati << u'"' + c.depositato + u'"';
    }
    QStringList paragrafi;
    if (!bianchi.isEmpty())
        paragrafi
            << (bianchi.size() == 1
                    ? QStringLiteral("Il campo ") + bianchi.first() +
                          QStringLiteral(
                              " dei dati della ditta non ha alcun carattere che l'istanza XBRL possa "
                              "rappresentare (lettere, cifre, punteggiatura comune): viene depositato "
                              "in bianco.")
                    : QStringLiteral("I campi ") + elenco(bianchi) +
                          QStringLiteral(
                              " dei dati della ditta non hanno alcun carattere che l'istanza XBRL possa "
                              "rappresentare (lettere, cifre, punteggiatura comune): vengono depositati "
                              "in bianco."));
    if (!ridotti.isEmpty())
        paragrafi << (ridotti.size() == 1
                          ? QStringLiteral("Il campo ") + ridotti.first() +
                                QStringLiteral(
                                    " dei dati della ditta non ha alcuna lettera che l'istanza XBRL possa "
                                    "rappresentare: viene depositato come ") +
                                depositati.first() + u'.'
                          : QStringLiteral("I campi ") + elenco(ridotti) +
                                QStringLiteral(
                                    " dei dati della ditta non hanno alcuna lettera che l'istanza XBRL possa "
                                    "rappresentare: vengono depositati, nell'ordine, come ") +
                                elenco(depositati) + u'.');
    return paragrafi;
}

// The totals that the taxonomy's calculations find against their parts (12 at most named).
QString testoScarti(const CoerenzaXbrl::Esito& esito, const NomiVoci& nomi) {
    QString testo = QStringLiteral(
        "Il bilancio non dà un'istanza XBRL coerente con la tassonomia: questi totali non sono la somma "
        "delle loro voci.\r\n");
    const int mostrati = 12;
    for (int i = 0; i < esito.scarti.size() && i < mostrati; ++i) {
        const CoerenzaXbrl::Scarto& s = esito.scarti[i];
        // Without a chart name, the element is shown without its prefix: "p:Totale" becomes
        // "Totale".
        const QString voce = nomi.perElemento.value(s.totale, s.totale.section(u':', 1));
        // The year is read from the context's name: one ending in "Precedente" is the previous
        // year, any other the current one.
        testo += QStringLiteral("\r\n- ") + voce + QStringLiteral(" al ") +
                 dataAnno(!s.contesto.endsWith(u"Precedente")) + QStringLiteral(": totale ") +
                 importo(s.importo) + QStringLiteral(", somma delle voci ") + importo(s.somma);
    }
    // With 15 totals found, 12 are listed and this line tells of the other 3.
    if (esito.scarti.size() > mostrati)
        testo += QStringLiteral("\r\n... e altri %1 totali").arg(esito.scarti.size() - mostrati);
    return testo;
}

}  // namespace

// The amounts are read back from the instance text itself, so what is checked is what would be
// written. Each finding adds a paragraph, in the order fields, squaring, taxonomy; the closing
// question is added only if there is at least one.
QString ControllaCoerenza(const QString& istanza, bool abbreviato,
                          const QList<IstanzaXbrl::CampoSenzaLettere>& campiSenzaTesto) {
    QStringList paragrafi = testoCampiSenzaLettere(campiSenzaTesto);
    const QHash<QString, vb::Valuta> fatti = CoerenzaXbrl::FattiImporto(istanza);
    QString motivo;
    const QList<CoerenzaXbrl::Relazione>& relazioni = CoerenzaXbrl::Relazioni(&motivo);
    const QList<CoerenzaXbrl::Squadratura> squadrature =
        CoerenzaXbrl::Quadratura(fatti, abbreviato, relazioni);
    // Without relations nothing can be verified: esito stays empty and the paragraph with motivo
    // is given instead, so silence is not taken for a coherent instance. The squaring check above
    // runs in either case.
    const CoerenzaXbrl::Esito esito =
        relazioni.isEmpty() ? CoerenzaXbrl::Esito() : CoerenzaXbrl::Verifica(fatti, abbreviato, relazioni);
    // The chart is queried only when a paragraph will name its items. A new paragraph that uses
    // nomi needs its own condition here, or it will show bare codes.
    const NomiVoci nomi = squadrature.isEmpty() && esito.scarti.isEmpty() ? NomiVoci() : nomiVoci();
    for (const CoerenzaXbrl::Squadratura& q : squadrature) paragrafi << testoSquadratura(q, nomi);
    if (relazioni.isEmpty())
        paragrafi << motivo +
                         QStringLiteral(
                             ":\r\nla coerenza dell'istanza con la tassonomia non può essere verificata.");
    else if (!esito.scarti.isEmpty())
        paragrafi << testoScarti(esito, nomi);
    if (paragrafi.isEmpty()) return {};
    return paragrafi.join(QStringLiteral("\r\n\r\n")) +
           QStringLiteral(
               "\r\n\r\nGenerare comunque il file? (No: il file non viene scritto e si torna ai "
               "dati per correggerli)");
}

// percorso is filled as soon as the name is accepted, so it can hold a path even when false is
// returned: callers must go by the return value.
bool Genera(const QString& nome, QString* percorso, QString* errore,
            const std::function<bool(const QString& avviso)>& scriviComunque) {
    const QString cartella = CartellaDestinazione();
    *percorso = dentro(cartella, nome, QStringLiteral(".xbrl"), errore);
    if (percorso->isEmpty()) return false;
    QString istanza;
    QList<IstanzaXbrl::CampoSenzaLettere> campiSenzaTesto;
    if (!costruisci(false, &istanza, errore, &campiSenzaTesto)) return false;
    // Without a callback there is nobody to ask, so the check is skipped altogether and its
    // warnings are not computed.
    if (scriviComunque) {
        const QString avviso =
            ControllaCoerenza(istanza, mDittaInLinea::BilancioAbbreviatoInLinea, campiSenzaTesto);
        if (!avviso.isEmpty() && !scriviComunque(avviso)) {
            // An empty errore is how the caller tells the user's refusal from a failure.
            errore->clear();
            return false;
        }
    }
    return scriviTesto(*percorso, istanza, errore);
}

bool CopiaVisualizzazione(const QString& nome, bool conFoglioStile, QString* percorso, QString* errore) {
    const QString temporanea = os::CartellaTemporanea();
    *percorso = dentro(temporanea, nome, QStringLiteral(".xml"), errore);
    if (percorso->isEmpty()) return false;
    // Without the stylesheet the copy comes from the .xbrl file already in the documents folder,
    // so it shows what was last generated and not later changes to the data.
    if (!conFoglioStile) {
        QString origine = dentro(CartellaDestinazione(), nome, QStringLiteral(".xbrl"), errore);
        if (origine.isEmpty()) return false;
        // The earlier copy goes first, so that a failed copy does not leave an old one to be
        // viewed as the new.
        QFile::remove(*percorso);
        return os::CopiaFile(origine, *percorso, errore);
    }
    QString istanza;
    // The list of fields without letters is not asked for: this path gives no warnings, only
    // failures.
    if (!costruisci(true, &istanza, errore)) return false;
    // The stylesheet the copy names, beside it: viewers refuse one from another folder.
    const QString foglio = IstanzaXbrl::FoglioStile(mDittaInLinea::BilancioAbbreviatoInLinea);
    QString origine = os::PercorsoReale(TabellaPercorsi::Voce(TabellaPercorsi::kProgramma) + foglio);
    // The shared folder is tried only when the program folder has no such stylesheet.
    if (origine.isEmpty()) origine = os::PercorsoReale(os::CartellaCondivisa() + foglio);
    // Joined by plain concatenation, unlike the path from dentro, so the temporary folder must end
    // with its separator.
    const QString copiaFoglio = temporanea + foglio;
    QFile::remove(copiaFoglio);
    if (origine.isEmpty() || !os::CopiaFile(origine, copiaFoglio, errore)) {
        // A stylesheet found in neither folder reaches this point with no message yet, whereas a
        // failed copy brings its own. This relies on the caller passing errore empty.
        if (errore->isEmpty())
            *errore = QStringLiteral("Foglio di stile ") + foglio + QStringLiteral(" non trovato");
        return false;
    }
    // Written last, so a missing stylesheet ends the work before a new instance that names it is
    // left in the folder.
    return scriviTesto(*percorso, istanza, errore);
}

QString SitoDeposito() {
    return os::Impostazione(QStringLiteral("XbrlSitoDeposito"));
}

bool ApriSitoDeposito(QString* errore) {
    const QUrl url(SitoDeposito());
    // The address is a setting and could hold anything: a host name without a scheme or a "file"
    // address is refused before the system is asked to open it. QUrl lowers the scheme's case, so
    // one typed in capitals is accepted.
    if (!url.isValid() || (url.scheme() != u"https" && url.scheme() != u"http")) {
        *errore = QStringLiteral("L'indirizzo del sito di deposito non è un indirizzo web valido");
        return false;
    }
    return os::ApriIndirizzo(url.toString(), errore);
}

void ImpostaGuastoScrittura(bool guasto) {
    g_guasto = guasto;
}

}  // namespace GenerazioneXbrl
