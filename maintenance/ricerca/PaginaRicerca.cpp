/*
 * Finds the program's commands that match a search text and renders them as an HTML page. Carica
 * drives the work: it installs a waiting replacement archive, opens the archive, has AggiornaPesi
 * mark the matching keys, and copies the rows of the query into a list. With the archive closed
 * again, ComponiPagina turns that list into the page, using EvidenziaParole for the titles.
 * ScriviPagina is a separate step for the caller, which gets either a page or an error message
 * from Carica.
 */
#include "maintenance/ricerca/PaginaRicerca.h"

#include "archive/TabellaPercorsi.h"
#include "archive/qdGestioneTabelle.h"
#include "maintenance/ricerca/qdIndicizzazioneTesti.h"
#include "platform/db/Database.h"
#include "platform/os/CopiaFile.h"
#include "platform/os/File.h"
#include "platform/vb/Errore.h"
#include "platform/vb/Windows1252.h"

#include <QFile>
#include <vector>

namespace PaginaRicerca {

namespace {

const QString kConnessione = QStringLiteral("dbRicerca");
const QString kRecordset = QStringLiteral("rsRicerca");
const QString kApri = QStringLiteral("<span style='background-color: #CCFFCC'>");
const QString kChiudi = QStringLiteral("</span>");

// Titles are added with a trailing ", ", so the last one of a list loses it before a new card, a
// new command or the end of the page.
void togliVirgola(QString& pagina) {
    if (pagina.endsWith(QLatin1String(", "))) pagina.chop(2);
}

// The title being highlighted: its text with the tags added so far, and which characters
// are the title's own.
struct TitoloEvidenziato {
    QString testo;
    // Holds one entry per character of testo, so both must grow by the same amounts at the same
    // places.
    std::vector<bool> proprio;

    // Wraps the first run of the title's own characters, with no tag between them, that
    // equals cercato without regard to case.
    void Evidenzia(const QString& cercato) {
        const qsizetype n = cercato.size();
        // Splitting the text at blanks yields empty pieces for double or trailing blanks; these
        // would match at once and insert an empty pair of tags.
        if (n == 0) return;
        for (qsizetype i = 0; i + n <= testo.size(); ++i) {
            bool uguale = true;
            for (qsizetype k = 0; k < n && uguale; ++k)
                uguale = proprio[size_t(i + k)] && testo[i + k].toCaseFolded() == cercato[k].toCaseFolded();
            if (!uguale) continue;
            // The closing tag goes in first, so that position i still holds for the opening one.
            // Searching "sta" in "Stampa" wraps "Sta" and leaves "mpa" after the tag. The wrapped
            // characters stay marked as the title's own, so a later stem can be highlighted inside
            // them.
            testo.insert(i + n, kChiudi);
            proprio.insert(proprio.begin() + (i + n), size_t(kChiudi.size()), false);
            testo.insert(i, kApri);
            proprio.insert(proprio.begin() + i, size_t(kApri.size()), false);
            return;
        }
    }
};

QString messaggioErrore(const vb::Errore& e, const QString& archivio) {
    // The path and the description are filled in by one call, so a "%1" inside the path is not
    // taken for a placeholder.
    return QStringLiteral("Errore %1 nell'archivio di ricerca \"%2\":\n%3")
        .arg(e.Number())
        .arg(archivio, e.Description());
}

void chiudiTutto() {
    // The connection and the recordset live in the global collections only while the
    // window loads, whatever went wrong.
    if (qdGestioneTabelle::EsisteRecordset(kRecordset)) qdGestioneTabelle::ChiudiRecordset(kRecordset);
    // The connection goes after the recordset that was opened on it. The existence checks let this
    // run whichever step failed.
    if (qdGestioneTabelle::EsisteConnessione(kConnessione))
        qdGestioneTabelle::ChiudiDatabase(kConnessione, false);
}

}  // namespace

QString TagliaTesto(const QString& testo) {
    if (testo.size() < 50) return testo;
    const qsizetype spazio = testo.left(50).lastIndexOf(u' ');
    // Position plus one keeps the blank: with the last blank at index 46, 47 characters remain.
    return spazio < 0 ? testo.left(50) : testo.left(spazio + 1);
}

Istruzione IstruzionePesi(const QString& testo) {
    Istruzione istruzione;
    QString copia = testo;
    QStringList condizioni;
    if (const auto parole = qdIndicizzazioneTesti::EstraiParole(copia)) {
        for (const auto& p : *parole) {
            condizioni << QStringLiteral("Chiave = ?");
            istruzione.parametri << vb::Variante(p.radice);
        }
    }
    istruzione.testo =
        QStringLiteral("UPDATE Chiavi SET Peso = ABS( ") +
        (condizioni.isEmpty() ? QStringLiteral("0") : condizioni.join(QStringLiteral(" OR "))) +
        QStringLiteral(" )");
    return istruzione;
}

void AggiornaPesi(const QString& nomeConnessione, const QString& testo) {
    const Istruzione istruzione = IstruzionePesi(testo);
    qdGestioneTabelle::Connessione(nomeConnessione)->Execute(istruzione.testo, istruzione.parametri);
}

QString EvidenziaParole(const QString& titolo, const QString& testo) {
    TitoloEvidenziato t{titolo, std::vector<bool>(size_t(titolo.size()), true)};
    // Whole words come before stems: if "stamp" were wrapped first, its closing tag would split
    // "stampa" and the whole word could no longer match.
    for (const QString& parola : testo.split(u' ')) t.Evidenzia(parola);
    QString copia = testo;
    if (const auto parole = qdIndicizzazioneTesti::EstraiParole(copia))
        for (const auto& p : *parole) t.Evidenzia(p.radice);
    return t.testo;
}

// Works as a single pass that opens a new group whenever the menu text changes, so rows of one
// command must be adjacent or the command is counted twice. The text starts with ":<BR>" because
// the sentence with the count can be put in front only at the end.
QString ComponiPagina(const QList<Riga>& righe, const QString& testo, const VoceMenu& voce) {
    QString pagina = QStringLiteral(":<BR>");
    int gruppi = 0;
    QString menu;
    QString scheda = QStringLiteral("*");
    bool trovato = false;
    for (const Riga& r : righe) {
        if (r.menu != menu) {
            menu = r.menu;
            togliVirgola(pagina);
            scheda = QStringLiteral("*");
            // The group's first row supplies the key. When the menu lacks it, or no lookup
            // function was given, the rows are skipped until the menu text changes.
            const std::optional<bool> abilitata = voce ? voce(r.nomeForm) : std::nullopt;
            trovato = abilitata.has_value();
            if (trovato) {
                ++gruppi;
                const qsizetype freccia = menu.lastIndexOf(QLatin1String("->"));
                // Skips the arrow and the blank after it: in "Bilancio-> Gestione Importi di
                // Bilancio" the arrow is at 8, so the link text starts at 11 and "Bilancio-> "
                // stays plain.
                const qsizetype inizio = freccia < 0 ? 0 : freccia + 3;
                const QString collegamento = menu.mid(inizio);
                pagina += QStringLiteral("<BR><BR><B>") + menu.left(inizio);
                pagina += *abilitata ? QStringLiteral("<A HREF='#") + r.nomeForm + QStringLiteral("'>") +
                                           collegamento + QStringLiteral("</A></B>")
                                     : collegamento + QStringLiteral("</B>");
            }
        }
        if (!trovato) continue;
        if (r.nomeScheda != scheda) {
            togliVirgola(pagina);
            scheda = r.nomeScheda;
            if (!scheda.isEmpty() || r.scheda)
                pagina += QStringLiteral("<BR>Scheda <I>") + scheda + QStringLiteral("</I>: ");
        }
        // A row under "*" without the card flag adds no title, yet its command has already been
        // given a heading and counted.
        if (scheda != QLatin1String("*") || r.scheda) {
            if (r.scheda) {
                if (!pagina.endsWith(QLatin1String("<BR>"))) pagina += QStringLiteral("<BR>");
                pagina += QStringLiteral("Scheda <I>");
            }
            pagina += EvidenziaParole(r.titolo, testo);
            if (r.scheda) pagina += QStringLiteral("</I>");
            pagina += QStringLiteral(", ");
        }
    }
    togliVirgola(pagina);
    if (gruppi == 0) return QStringLiteral("Nessuna corrispondenza trovata!");
    if (gruppi == 1) return QStringLiteral("E' stata trovata 1 corrispondenza") + pagina;
    return QStringLiteral("Sono state trovate %1 corrispondenze").arg(gruppi) + pagina;
}

void SostituisciArchivio(const QString& cartellaProgramma) {
    const QString sostituto = os::PercorsoReale(cartellaProgramma + QStringLiteral("_Corvane.mdb"));
    if (sostituto.isEmpty()) return;
    const QString archivio = os::FileNellaCartella(cartellaProgramma, QStringLiteral("Corvane.mdb"));
    // A failed copy leaves the archive in place whole; the replacement then stays for the next time.
    if (!os::CopiaFile(sostituto, archivio)) return;
    // Deleted only after a successful copy; if the deletion fails, the same copy is simply
    // repeated next time.
    QFile::remove(sostituto);
}

Esito Carica(const QString& testo, const VoceMenu& voce) {
    const QString cartella = TabellaPercorsi::Voce(TabellaPercorsi::kProgramma);
    // Must precede the opening, since it overwrites the very file that is opened next.
    SostituisciArchivio(cartella);
    const QString archivio = cartella + QStringLiteral("Corvane.mdb");
    bool crea = false, forma = false, compatta = false;
    if (!qdGestioneTabelle::ApriDatabase(TabellaPercorsi::kProgramma, QStringLiteral("Corvane"), kConnessione,
                                         QString(), &crea, &forma, &compatta))
        return {QString(), QStringLiteral("Impossibile aprire l'archivio di ricerca \"%1\": la ricerca "
                                          "delle funzioni non è disponibile.")
                               .arg(archivio)};
    QList<Riga> righe;
    try {
        // The weights have to be written before "Risultati" is opened, because the query selects
        // by them.
        AggiornaPesi(kConnessione, testo);
        if (!qdGestioneTabelle::ApriRecordset(kConnessione, QStringLiteral("Risultati"), db::adOpenStatic,
                                              db::adLockBatchOptimistic, kRecordset, false))
            throw vb::Errore(-2147217865, QStringLiteral("Impossibile leggere la query \"Risultati\"."));
        db::Recordset& rs = qdGestioneTabelle::Recordset(kRecordset);
        for (; !rs.Eof(); rs.MoveNext())
            righe << Riga{rs.Value(QStringLiteral("Menu")).Nz().testo(),
                          rs.Value(QStringLiteral("NomeForm")).Nz().testo(),
                          rs.Value(QStringLiteral("NomeScheda")).Nz().testo(),
                          rs.Value(QStringLiteral("Scheda")).Nz(vb::Variante(false)).CBool(),
                          rs.Value(QStringLiteral("Titolo")).Nz().testo()};
        chiudiTutto();
    } catch (const vb::Errore& e) {
        chiudiTutto();
        return {QString(), messaggioErrore(e, archivio)};
    }
    return {ComponiPagina(righe, testo, voce), QString()};
}

// The page names no character set, and frmRicerca sets its browser control to windows-1252 to
// match; change both together.
QByteArray BytePagina(const QString& pagina) {
    return vb::Windows1252::Codifica(pagina);
}

QString ScriviPagina(const QString& pagina, QString* errore) {
    return os::ScriviFileTemporaneo(QStringLiteral("Corvane.htm"), BytePagina(pagina), errore);
}

}  // namespace PaginaRicerca
