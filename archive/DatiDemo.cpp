/*
 * Fills a year archive with the demonstration company. ScriviRigheDemo inserts fixed registry rows
 * into three tables, dated on the year that servizi::AnnoDittaDemo() gives. ScriviImportiDemo
 * takes the amounts from a semicolon-separated file in the program folder, checks all of it in
 * memory and only then writes to BilancioUfficiale, so a wrong line leaves the table untouched.
 * Failures of the second come back as false with a message, through Imposta.
 */
#include "archive/DatiDemo.h"

#include "archive/ServiziEsterni.h"
#include "archive/TabellaPercorsi.h"
#include "platform/db/Database.h"
#include "platform/db/Transazione.h"
#include "platform/os/File.h"
#include "platform/vb/Valuta.h"

#include <QDate>
#include <QFile>
#include <QStringDecoder>
#include <QStringList>
#include <optional>

namespace DatiDemo {

namespace {

// Where the program folder keeps the demonstration company's amounts.
const char* const kFileImporti = "reference/DemoBilancio.csv";
// The first line that isn't blank must equal this text exactly, case included. It fixes the order
// of the fields, which LeggiImporti reads by position.
const char* const kIntestazione = "codPianoContiCee;ImportoAnnoPrecedente;ImportoAnnoAttuale";

// One line of the file, kept in memory until all lines have passed the checks. A null amount comes
// from an empty field and is written to the table as a null, not as zero.
struct Importo {
    QString codice;
    vb::Variante precedente;
    vb::Variante attuale;
};

// errore may be null: the text is then dropped and the false result alone tells of the failure.
void Imposta(QString* errore, const QString& testo) {
    if (errore) *errore = testo;
}

// An amount of the file: "." decimal point, no grouping; an empty field is no amount.
bool LeggiImporto(const QString& testo, vb::Variante* valore) {
    if (testo.isEmpty()) {
        *valore = vb::Variante::Null();
        return true;
    }
    const std::optional<vb::Valuta> v = vb::Valuta::daTestoSql(testo);
    if (!v) return false;
    *valore = vb::Variante(*v);
    return true;
}

// Reads and checks the whole file before anything is written.
bool LeggiImporti(const QString& percorso, QList<Importo>* importi, QString* errore) {
    QFile f(percorso);
    if (!f.open(QIODevice::ReadOnly)) {
        Imposta(errore, QStringLiteral("Impossibile leggere i dati dell'azienda dimostrativa (%1): %2")
                            .arg(percorso, f.errorString()));
        return false;
    }
    QByteArray dati = f.readAll();
    // A leading byte order mark is dropped so that it can't count as part of the header, which is
    // compared whole.
    if (dati.startsWith("\xEF\xBB\xBF")) dati.remove(0, 3);
    QStringDecoder utf8(QStringDecoder::Utf8);
    // decode() converts only when its result becomes a QString, so hasError() means something only
    // after this line. One bad byte anywhere refuses the whole file.
    const QStringList linee = QString(utf8.decode(dati)).split(u'\n');
    if (utf8.hasError()) {
        Imposta(errore, QStringLiteral("%1: il file non è testo UTF-8").arg(percorso));
        return false;
    }
    // Puts the message together as path:line: reason and returns false, so that a check can end in
    // a single return. Lines count from 1, blank ones included, hence the i + 1 of the callers.
    auto sbagliata = [&](int riga, const QString& motivo) {
        Imposta(errore, QStringLiteral("%1:%2: %3").arg(percorso).arg(riga).arg(motivo));
        return false;
    };
    bool intestazione = false;
    for (int i = 0; i < linee.size(); ++i) {
        QString linea = linee[i];
        // Splitting at the line feed leaves the carriage return of Windows line ends, which would
        // spoil the header comparison and stick to the last amount.
        if (linea.endsWith(u'\r')) linea.chop(1);
        if (linea.trimmed().isEmpty()) continue;
        if (!intestazione) {
            if (linea != QLatin1String(kIntestazione))
                return sbagliata(
                    i + 1, QStringLiteral("intestazione attesa \"%1\"").arg(QLatin1String(kIntestazione)));
            intestazione = true;
            continue;
        }
        const QStringList campi = linea.split(u';');
        // An amount left out still needs its separator: "PA.A.I;;100000" gives three fields with
        // the middle one empty, while "PA.A.I;100000" gives two and is refused.
        if (campi.size() != 3)
            return sbagliata(i + 1, QStringLiteral("%1 campi invece di 3").arg(campi.size()));
        Importo importo;
        importo.codice = campi[0];
        // The code is 1 to 20 characters, with no blanks at its ends and no double quote. It is
        // refused rather than trimmed, being the key later matched against codPianoContiCee.
        if (importo.codice.isEmpty() || importo.codice.size() > 20 ||
            importo.codice != importo.codice.trimmed() || importo.codice.contains(u'"'))
            return sbagliata(i + 1,
                             QStringLiteral("codice della voce non valido: \"%1\"").arg(importo.codice));
        if (!LeggiImporto(campi[1], &importo.precedente))
            return sbagliata(i + 1,
                             QStringLiteral("importo dell'anno precedente non valido: \"%1\"").arg(campi[1]));
        if (!LeggiImporto(campi[2], &importo.attuale))
            return sbagliata(i + 1,
                             QStringLiteral("importo dell'anno attuale non valido: \"%1\"").arg(campi[2]));
        importi->append(importo);
    }
    // Reached without a header when the file is empty or holds blank lines only. A header with no
    // lines under it is accepted and gives an empty list.
    if (!intestazione) return sbagliata(1, QStringLiteral("il file è vuoto"));
    return true;
}

}  // namespace

// Opens no transaction and catches nothing: keeping the three inserts together is up to the
// caller.
void ScriviRigheDemo(db::Connessione& c) {
    const int anno = servizi::AnnoDittaDemo().toInt();
    // The financial year is the calendar year. The date in ScadenzaAmministrazione falls two years
    // after its end: for 2024, on 31/12/2026.
    const QDate inizio(anno, 1, 1);
    const QDate fine(anno, 12, 31);
    // A fictitious number that passes the program's own check; a company's tax code is its VAT
    // number.
    const QString numero = QStringLiteral("12345678903");
    c.EseguiNativo(
        QStringLiteral("INSERT INTO DatiDitta (RagioneSociale, CodiceFiscale, PartitaIva, InizioEsercizio, "
                       "FineEsercizio) VALUES (?, ?, ?, ?, ?)"),
        {QStringLiteral("DITTA DIMOSTRATIVA S.R.L."), numero, numero, inizio, fine});
    c.EseguiNativo(QStringLiteral("INSERT INTO DatiDittaSedi (TipoSede, "
                                  "Indirizzo, CAP, Comune, Provincia, "
                                  "RecapitoPostale) VALUES (?, ?, ?, ?, ?, ?)"),
                   {0, QStringLiteral("VIA ROMA, 1"), QStringLiteral("00100"), QStringLiteral("ROMA"),
                    QStringLiteral("RM"), true});
    // The capital is the one of the shipped balance (PA.A.I), fully paid (AT.A is 0).
    c.EseguiNativo(QStringLiteral("INSERT INTO DatiDittaCee (CapitaleSociale, "
                                  "CapitaleVersato, Rea, ReaNumero, "
                                  "RegistroImprese, FormaGiuridica, Ateco2007, DescrizioneAttivita, "
                                  "TipoAmministrazione, Amministratore, ScadenzaAmministrazione, "
                                  "BilancioAbbreviato) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                   {vb::Valuta::daIntero(100000), vb::Valuta::daIntero(100000), QStringLiteral("ROMA"),
                    vb::Valuta::daIntero(123456), QStringLiteral("ROMA"),
                    QStringLiteral("SOCIETA' A RESPONSABILITA' LIMITATA"), QStringLiteral("469000"),
                    QStringLiteral("Commercio all'ingrosso non specializzato"), 0,
                    QStringLiteral("MARIO ROSSI"), QDate(anno + 2, 12, 31), false});
}

bool ScriviImportiDemo(db::Connessione& connessione, QString* errore) {
    const QString atteso = TabellaPercorsi::Voce(TabellaPercorsi::kProgramma) + QLatin1String(kFileImporti);
    // An empty result means the file wasn't found, so the message quotes atteso, the path that was
    // looked for.
    const QString percorso = os::PercorsoReale(atteso);
    if (percorso.isEmpty()) {
        Imposta(errore, QStringLiteral("Dati dell'azienda dimostrativa non trovati: %1").arg(atteso));
        return false;
    }
    QList<Importo> importi;
    if (!LeggiImporti(percorso, &importi, errore)) return false;

    // Inside the caller's transaction when there is one, else in one of its own; a code
    // the table already holds has its amounts replaced, so nothing is doubled.
    try {
        // Stays empty inside a caller's transaction: nothing is confirmed here, and after a false
        // result the rows already written are the caller's to undo. Being declared within the try,
        // a transaction of its own is destroyed without Conferma when an error is raised.
        std::optional<db::Transazione> propria;
        if (!connessione.InTransazione()) propria.emplace(connessione);
        for (const Importo& i : importi) {
            const long long aggiornate = connessione.Execute(
                QStringLiteral(
                    "UPDATE BilancioUfficiale SET ImportoAnnoPrecedente = ?, ImportoAnnoAttuale = ? "
                    "WHERE codPianoContiCee = ?"),
                {i.precedente, i.attuale, vb::Variante(i.codice)});
            // No row updated means the code isn't in the table yet. A new code found twice in the
            // file is inserted the first time and updated the second, so its last line wins.
            if (aggiornate == 0)
                connessione.Execute(
                    QStringLiteral("INSERT INTO BilancioUfficiale (codPianoContiCee, "
                                   "ImportoAnnoPrecedente, ImportoAnnoAttuale) VALUES (?, ?, ?)"),
                    {vb::Variante(i.codice), i.precedente, i.attuale});
        }
        if (propria) propria->Conferma();
    } catch (const vb::Errore& e) {
        Imposta(errore, QStringLiteral("Scrittura degli importi dell'azienda dimostrativa non riuscita: %1")
                            .arg(e.Description()));
        return false;
    }
    return true;
}

}  // namespace DatiDemo
