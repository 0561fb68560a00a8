/*
 * Imports a company or a single fiscal year from the year archive of another accounting program,
 * found through registry values, and can start that program. AvvioDaLirana decides what is missing
 * for a company and year code and calls the matching import. Both imports first read the whole
 * source archive into a DatiLirana, then create their files and add their catalogue or year-list
 * row inside EseguiTuttoONiente, and both write the amounts with ScriviImporti. The completion
 * step registered through RegistraCompletamentoImporti is the one piece of shared state: it has to
 * be registered before an import for that import to use it.
 */
#include "company/mLirana.h"

#include "archive/RegistroProgramma.h"
#include "archive/TabellaPercorsi.h"
#include "archive/qdGestioneStringhe.h"
#include "company/OperazioneAnnullabile.h"
#include "company/mCatalogoAziende.h"
#include "company/mCodiciAzienda.h"
#include "company/mNuovaAzienda.h"
#include "company/mNuovoEsercizio.h"
#include "platform/os/Cartelle.h"
#include "platform/os/File.h"
#include "platform/os/Impostazioni.h"
#include "platform/os/Registro.h"
#include "platform/vb/MsgBox.h"

#include <QFileInfo>
#include <QProcess>
#include <QtDebug>

namespace mLirana {

namespace {

// Passed as the source of the errors raised here.
const QString kOrigine = QStringLiteral("Lirana");

// A value that cannot be read gives an empty string, the same as a blank one, so callers test for
// emptiness and need no error handling. The text is trimmed, which applies to the password read
// this way too.
QString leggi(const QString& nome) {
    long radice = 0;
    QString chiave = ChiaveLirana();
    try {
        return RegistroProgramma::LeggiRegistro(nome, os::REG_SZ, radice, chiave).testo().trimmed();
    } catch (const vb::Errore&) {
        return {};
    }
}

// The rows read from the accounting product's year archive.
using Riga = QList<vb::Variante>;
// Filled completely by LeggiArchivio, which closes the source before returning, so the writing
// steps depend on these values alone and not on an open connection.
struct DatiLirana {
    Riga ditta;  // the six fields of the company row, in the order of kCampiDitta
    QList<Riga> sedi;
    QList<Riga> persone;
    QList<Riga> importi;  // code, previous year, current year (rounded to units)
    QDate inizio;
    QDate fine;
};

// The order matters beyond the insert: LeggiArchivio takes the dates from positions 4 and 5, and
// ImportaAziendaLirana takes the catalogue name from position 0. The same names serve as columns
// of the source and of the new archive.
const QStringList kCampiDitta = {QStringLiteral("RagioneSociale"),  QStringLiteral("CodiceFiscale"),
                                 QStringLiteral("PartitaIva"),      QStringLiteral("Note"),
                                 QStringLiteral("InizioEsercizio"), QStringLiteral("FineEsercizio")};
const QStringList kCampiSedi = {QStringLiteral("TipoSede"),  QStringLiteral("Indirizzo"),
                                QStringLiteral("CAP"),       QStringLiteral("Comune"),
                                QStringLiteral("Provincia"), QStringLiteral("Telefono"),
                                QStringLiteral("Fax"),       QStringLiteral("RecapitoPostale")};
const QStringList kCampiPersone = {QStringLiteral("Tipo"),          QStringLiteral("CodiceFiscale"),
                                   QStringLiteral("Cognome"),       QStringLiteral("Nome"),
                                   QStringLiteral("Sesso"),         QStringLiteral("DataNascita"),
                                   QStringLiteral("ComuneNascita"), QStringLiteral("ProvinciaNascita"),
                                   QStringLiteral("EMail"),         QStringLiteral("Telefono")};

// The fields of the current row; a field the source lacks reads as Null.
Riga campi(const db::Recordset& rs, const QStringList& nomi) {
    Riga r;
    // Null holds the place of a missing field, so that position i of the row keeps matching name i
    // of the list when inserisci binds the values.
    for (const QString& n : nomi) r << (rs.HasField(n) ? rs.Value(n) : vb::Variante::Null());
    return r;
}

// Selects every column rather than the wanted names, since naming a column the source lacks would
// make the query fail; campi then picks the wanted ones.
QList<Riga> righe(const db::ConnessionePtr& c, const QString& tabella, const QStringList& nomi) {
    QList<Riga> r;
    db::Recordset rs;
    rs.Open(QStringLiteral("SELECT * FROM ") + tabella, c, db::adOpenStatic, db::adLockReadOnly);
    for (; !rs.Eof(); rs.MoveNext()) r << campi(rs, nomi);
    return r;
}

// A Null or Empty value gives an invalid QDate, which LeggiArchivio turns into its error about
// missing year dates.
QDate data(const vb::Variante& v) {
    return v.IsNull() || v.IsEmpty() ? QDate() : v.CDate().date();
}

// Raises vb::Errore when the data folder is not set, the company row is missing or the dates are
// unusable. Both imports call it before creating anything, so such a source stops them at the
// start.
DatiLirana LeggiArchivio(const QString& codice, const QString& esercizio) {
    if (CartellaDati().isEmpty())
        throw vb::Errore(
            53, QStringLiteral("Lirana non installato: la cartella dei suoi archivi non è indicata."),
            kOrigine);
    const QString percorso = ArchivioEsercizio(codice, esercizio);
    db::ConnessionePtr c = mCatalogoAziende::ApriArchivio(percorso, PasswordArchivi());
    DatiLirana d;
    {
        db::Recordset rs;
        rs.Open(QStringLiteral("SELECT * FROM DatiDitta"), c, db::adOpenStatic, db::adLockReadOnly);
        if (rs.Eof())
            throw vb::Errore(3021,
                             QStringLiteral("L'archivio di Lirana '") + percorso +
                                 QStringLiteral("' non contiene i dati della ditta."),
                             kOrigine);
        // Just the first row is taken; further rows in the table are ignored.
        d.ditta = campi(rs, kCampiDitta);
    }
    d.inizio = data(d.ditta[4]);
    d.fine = data(d.ditta[5]);
    // A year that starts and ends on the same day passes; a missing date or a start after the end
    // does not.
    if (!d.inizio.isValid() || !d.fine.isValid() || d.inizio > d.fine)
        throw vb::Errore(3021,
                         QStringLiteral("L'archivio di Lirana '") + percorso +
                             QStringLiteral("' non indica le date dell'esercizio."),
                         kOrigine);
    d.sedi = righe(c, QStringLiteral("DatiDittaSedi"), kCampiSedi);
    d.persone = righe(c, QStringLiteral("DatiDittaPersone"), kCampiPersone);
    for (Riga r : righe(c, QStringLiteral("BilancioUfficiale"),
                        {QStringLiteral("codPianoContiCee"), QStringLiteral("ImportoAnnoPrecedente"),
                         QStringLiteral("ImportoAnnoAttuale")})) {
        // Whole units, half away from zero; an empty amount counts as 0.
        r[1] = vb::Variante(qdGestioneStringhe::Arrotonda(r[1], 0));
        r[2] = vb::Variante(qdGestioneStringhe::Arrotonda(r[2], 0));
        d.importi << r;
    }
    c->Close();
    return d;
}

// The values are bound to placeholders and must match nomi in number and order: three names give
// "(a, b, c) VALUES (?, ?, ?)". The table and column names are joined into the SQL as they are, so
// they must stay constants of the code, as they are in the calls here.
void inserisci(db::Connessione& c, const QString& tabella, const QStringList& nomi, const Riga& valori) {
    QStringList segni;
    for (int i = 0; i < nomi.size(); ++i) segni << QStringLiteral("?");
    c.EseguiNativo(QStringLiteral("INSERT INTO ") + tabella + QStringLiteral(" (") +
                       nomi.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (") +
                       segni.join(QStringLiteral(", ")) + u')',
                   valori);
}

// Holding the function in a local static means it is constructed at first use, so registration
// works even during the start-up of other static objects. It stays empty until something is
// registered.
std::function<QString(db::Connessione&)>& completamento() {
    static std::function<QString(db::Connessione&)> f;
    return f;
}

// The amounts, with the current year's turned into the program's sign convention: multiplied
// by the item's sign; a code without an item in the chart gets an empty current amount. Then
// the balance completes them (RegistraCompletamentoImporti), telling in *avviso the rows it could
// not hold as they came.
void ScriviImporti(db::Connessione& c, const DatiLirana& d, QString* avviso) {
    for (const Riga& r : d.importi)
        inserisci(c, QStringLiteral("BilancioUfficiale"),
                  {QStringLiteral("codPianoContiCee"), QStringLiteral("ImportoAnnoPrecedente"),
                   QStringLiteral("ImportoAnnoAttuale")},
                  r);
    // There is no WHERE, so every row of the table is multiplied, not just those inserted above;
    // rows already carrying the program's signs would be turned again. With Segno -1 an amount of
    // 1500 becomes -1500. Without a matching item the subquery is Null, and so is the product. The
    // previous year's amount is not touched.
    c.EseguiNativo(
        QStringLiteral("UPDATE BilancioUfficiale SET ImportoAnnoAttuale = ImportoAnnoAttuale * "
                       "(SELECT Segno FROM PianoContiCEE WHERE PianoContiCEE.CodiceCEE = "
                       "BilancioUfficiale.codPianoContiCee)"));
    // Runs after the sign change, so the completion sees amounts in the program's convention. With
    // nothing registered, *avviso keeps its value and avvisa has nothing to show.
    if (completamento()) *avviso = completamento()(c);
}

// The rows of the accounting product the year could not hold as they came, told once the
// import is done.
void avvisa(const QString& avviso) {
    if (avviso.isEmpty()) return;
    vb::MsgBox(QStringLiteral("Righe di Lirana del formato abbreviato sostituite dai valori delle voci del "
                              "formato esteso, che le dettagliano in modo diverso:\n") +
                   avviso,
               vb::vbExclamation, vb::TitoloProgramma());
}

QString nonEffettuata(const QString& cosa, const QString& codice, const QString& esercizio) {
    return QStringLiteral("Importazione ") + cosa + QStringLiteral(" ") + codice + u'/' + esercizio +
           QStringLiteral(" da Lirana NON effettuata: errore durante la creazione dei dati!");
}

}  // namespace

// A later registration replaces the earlier one; an empty function switches the completion off.
void RegistraCompletamentoImporti(std::function<QString(db::Connessione&)> completa) {
    completamento() = std::move(completa);
}

QString ChiaveLirana() {
    return QStringLiteral("Software\\Veltrano\\Lirana");
}

// An empty result means the other program is not set up, and the callers test for it. Otherwise
// the path ends with a slash, so names can be appended directly. The emptiness check before adding
// the slash keeps an unset folder from becoming the root "/".
QString CartellaDati() {
    QString p = os::NormalizzaPercorso(leggi(QStringLiteral("ArchiviPath")));
    if (!p.isEmpty() && !p.endsWith(u'/')) p += u'/';
    return p;
}

// Within this namespace the unqualified name means this function, as in LeggiArchivio; the
// program's own password, used when no separate one is set, needs the os:: prefix.
QString PasswordArchivi() {
    const QString propria = leggi(QStringLiteral("PasswordArchivi"));
    return propria.isEmpty() ? os::PasswordArchivi() : propria;
}

// For code 0012 and year 2023 the path is the data folder followed by
// "DIT/0012/Esercizio2023.mdb".
QString ArchivioEsercizio(const QString& codice, const QString& esercizio) {
    const QString dati = CartellaDati();
    if (dati.isEmpty()) return {};
    const QString percorso = dati + QStringLiteral("DIT/") + codice + QStringLiteral("/Esercizio") +
                             esercizio + QStringLiteral(".mdb");
    const QString reale = os::PercorsoReale(percorso);
    // When no real path is found the composed one is returned, so a result that is not empty does
    // not prove that the file exists.
    return reale.isEmpty() ? percorso : reale;
}

bool AvviaLirana(const QString& titolo) {
    const QString programma = os::NormalizzaPercorso(leggi(QStringLiteral("ProgrammaExe")));
    const QFileInfo fi(programma);
    // A relative path would depend on the current folder, hence the absolute check. isFile is
    // needed besides isExecutable because a folder can carry the execute permission too.
    if (CartellaDati().isEmpty() || programma.isEmpty() || !fi.isAbsolute() || !fi.isFile() ||
        !fi.isExecutable()) {
        vb::MsgBox(QStringLiteral("Lirana non installato!"), vb::vbExclamation, titolo);
        return false;
    }
    // The process is detached and goes on after this program closes; true says that it was
    // started, nothing about how it ends.
    return QProcess::startDetached(fi.absoluteFilePath(), {}, os::CartellaHome());
}

// Builds the company with its first year from the source, then adds it to the catalogue. The row
// goes in last, after the year archive has been built and filled.
bool ImportaAziendaLirana(const QString& codice, const QString& esercizio) {
    QString avviso;
    const bool riuscita = EseguiTuttoONiente(
        vb::TitoloProgramma(),
        [&](const vb::Errore& e) {
            return MessaggioConCausa(nonEffettuata(QStringLiteral("dell'azienda"), codice, esercizio), e);
        },
        [&](OperazioneAnnullabile& op) {
            op.Passo(QStringLiteral("archivio di Lirana"));
            const DatiLirana d = LeggiArchivio(codice, esercizio);
            mNuovaAzienda::CostruisciAzienda(
                op, codice, {esercizio, d.inizio, d.fine}, [&](db::Connessione& anno) {
                    inserisci(anno, QStringLiteral("DatiDitta"), kCampiDitta, d.ditta);
                    for (const Riga& r : d.sedi)
                        inserisci(anno, QStringLiteral("DatiDittaSedi"), kCampiSedi, r);
                    for (const Riga& r : d.persone)
                        inserisci(anno, QStringLiteral("DatiDittaPersone"), kCampiPersone, r);
                    ScriviImporti(anno, d, &avviso);
                });
            op.Passo(QStringLiteral("catalogo"));
            db::ConnessionePtr studio = mCatalogoAziende::ConnessioneStudio();
            op.Transazione(studio);
            mCatalogoAziende::AggiungiAzienda(*studio, codice, d.ditta[0].Nz().testo());
            op.Passo(QStringLiteral("conferma"));
        });
    // Told after the outcome is known: ScriviImporti may have filled the text before a later step
    // failed, and then the rows it speaks of were not kept.
    if (riuscita) avvisa(avviso);
    return riuscita;
}

// Takes the dates and the amounts from the source; the rest of the new year comes from copying the
// company's latest year. The source must still hold a company row, because LeggiArchivio requires
// one, though its contents are not used here.
bool ImportaEsercizioLirana(const QString& codice, const QString& esercizio) {
    QString avviso;
    const bool riuscita = EseguiTuttoONiente(
        vb::TitoloProgramma(),
        [&](const vb::Errore& e) {
            return MessaggioConCausa(nonEffettuata(QStringLiteral("dell'esercizio"), codice, esercizio), e);
        },
        [&](OperazioneAnnullabile& op) {
            op.Passo(QStringLiteral("archivio di Lirana"));
            const DatiLirana d = LeggiArchivio(codice, esercizio);
            // The company folder must already exist; AvvioDaLirana checks the same path before it
            // calls this import.
            const QString cartella =
                os::PercorsoReale(TabellaPercorsi::Voce(TabellaPercorsi::kDitte) + codice) + u'/';
            db::ConnessionePtr generale = mCatalogoAziende::ApriDatiGenerali(cartella);
            // Read before the new year is added to the list, so the year being imported cannot be
            // picked as its own source.
            const auto ultimo = mCatalogoAziende::UltimoEsercizio(*generale);
            if (!ultimo)
                throw vb::Errore(3021,
                                 QStringLiteral("L'azienda ") + codice +
                                     QStringLiteral(" non ha alcun esercizio da cui copiare i dati."),
                                 kOrigine);
            const QString sorgente = os::PercorsoReale(cartella + QStringLiteral("Esercizio") +
                                                       ultimo->codice + QStringLiteral(".mdb"));
            if (sorgente.isEmpty())
                throw vb::Errore(53,
                                 QStringLiteral("Archivio dell'esercizio ") + ultimo->codice +
                                     QStringLiteral(" non trovato."),
                                 kOrigine);
            // The amounts are written through the callback while the copy is being made, so the
            // year list gets its row when the archive is already complete.
            mNuovoEsercizio::CopiaEsercizio(
                op, sorgente, cartella + QStringLiteral("Esercizio") + esercizio + QStringLiteral(".mdb"),
                d.inizio, d.fine, [&](db::Connessione& nuovo) { ScriviImporti(nuovo, d, &avviso); });
            op.Passo(QStringLiteral("elenco esercizi"));
            op.Transazione(generale);
            mCatalogoAziende::AggiungiEsercizio(*generale, {esercizio, d.inizio, d.fine});
            op.Passo(QStringLiteral("conferma"));
        });
    if (riuscita) avvisa(avviso);
    return riuscita;
}

// Three cases: company folder and year archive both present, nothing is imported; folder present
// without that year, the year alone is imported; no folder, the whole company is. False means that
// the registry values of the company in line were left as they were.
bool AvvioDaLirana(const QString& codice, const QString& esercizio) {
    // Both codes become parts of paths, so each must be a single name before any path is built
    // from it.
    if (!mCodiciAzienda::NomeSingolo(codice) || !mCodiciAzienda::NomeSingolo(esercizio)) {
        qWarning().noquote() << "Avvio da Lirana: codici non validi come nomi di cartella, avvio normale.";
        return false;
    }
    const QString ditte = TabellaPercorsi::Voce(TabellaPercorsi::kDitte);
    if (ditte.isEmpty()) return false;
    const QString cartella = os::PercorsoReale(ditte + codice);
    if (!cartella.isEmpty()) {
        const QString archivio =
            os::PercorsoReale(cartella + QStringLiteral("/Esercizio") + esercizio + QStringLiteral(".mdb"));
        if (archivio.isEmpty() && !ImportaEsercizioLirana(codice, esercizio)) return false;
    } else if (!ImportaAziendaLirana(codice, esercizio)) {
        return false;
    }
    // Reached once the year's data are there, found or just imported, so the company in line is
    // not pointed at a year whose import failed.
    RegistroProgramma::ScriviRegistro(QStringLiteral("DittaInLineaCodice"), codice);
    RegistroProgramma::ScriviRegistro(QStringLiteral("DittaInLineaEsercizio"), esercizio);
    return true;
}

}  // namespace mLirana
