/*
 * Opens the studio archive and the archives of a company folder, and reads and writes the company
 * catalogue and the list of years. All connections made here go through ApriArchivio, while
 * ConnessioneStudio first looks for one the program already holds. Catalogue codes are stored
 * padded, so the statements that look for one trim both sides. The functions open no transaction:
 * that is left to the caller, who passes the connection.
 */
#include "company/mCatalogoAziende.h"

#include "archive/TabellaPercorsi.h"
#include "archive/qdGestioneStringhe.h"
#include "archive/qdGestioneTabelle.h"
#include "company/mCodiciAzienda.h"
#include "platform/os/File.h"
#include "platform/os/Impostazioni.h"

namespace mCatalogoAziende {

namespace {

QDate data(const vb::Variante& v) {
    return v.IsNull() || v.IsEmpty() ? QDate() : v.CDate().date();
}

}  // namespace

// Never answers a null connection: a failure is thrown with the error Apri filled in. When
// PercorsoReale finds no file, the path is tried as given. Without a key of its own the archive is
// opened with the common password.
db::ConnessionePtr ApriArchivio(const QString& percorso, const QString& chiave) {
    const QString reale = os::PercorsoReale(percorso);
    vb::Errore errore(0, {});
    db::ConnessionePtr c = db::Connessione::Apri(reale.isEmpty() ? percorso : reale,
                                                 chiave.isEmpty() ? os::PasswordArchivi() : chiave, &errore);
    if (!c) throw errore;
    return c;
}

namespace {

const QString kConnessioneStudio = QStringLiteral("dbDatiStudio");

// The folder entry is joined to the file name as it stands, so it must end with a separator.
QString archivioStudio() {
    return TabellaPercorsi::Voce(TabellaPercorsi::kDati) + QStringLiteral("DatiStudio.mdb");
}

}  // namespace

// When the program holds no studio connection, each call opens a new one, so work that must stay
// in one transaction has to keep the pointer it got.
db::ConnessionePtr ConnessioneStudio() {
    if (qdGestioneTabelle::EsisteConnessione(kConnessioneStudio))
        return qdGestioneTabelle::Connessione(kConnessioneStudio);
    return ApriArchivio(archivioStudio());
}

void PreparaChiaveStudio() {
    if (qdGestioneTabelle::EsisteConnessione(kConnessioneStudio)) return;
    const QString reale = os::PercorsoReale(archivioStudio());
    // Path and password are chosen as ApriArchivio chooses them, and the two must stay in step: a
    // key prepared for another path or password would not serve the later opening.
    db::PreparaChiavi({reale.isEmpty() ? archivioStudio() : reale}, os::PasswordArchivi());
}

db::ConnessionePtr ApriDatiGenerali(const QString& cartellaDitta) {
    return ApriArchivio(cartellaDitta + QStringLiteral("DatiGenerali.mdb"));
}

// No existing row is looked for, so a second call with the same code adds a second row. Code 12 is
// stored as eight blanks and "12", which the trimmed comparisons find again.
void AggiungiAzienda(db::Connessione& studio, const QString& codiceArg, const QString& descrizione) {
    QString codice = codiceArg;
    const QString formattato = qdGestioneStringhe::FormattaCodice(codice, mCodiciAzienda::kLunghezzaCodice);
    studio.EseguiNativo(
        QStringLiteral("INSERT INTO ElencoAziende (Codice, Descrizione, Chiave) VALUES (?, ?, ?)"),
        {formattato, descrizione, mCodiciAzienda::ChiaveCatalogo(descrizione)});
}

std::optional<QString> DescrizioneAzienda(db::Connessione& studio, const QString& codice) {
    db::Recordset rs;
    // If several rows have the code, the one with the lowest ID gives the name.
    rs.Open(QStringLiteral("SELECT Descrizione FROM ElencoAziende WHERE Trim(Codice) = ? ORDER BY ID"),
            studio.shared_from_this(), db::adOpenStatic, db::adLockReadOnly, {codice.trimmed()});
    if (rs.Eof()) return std::nullopt;
    return rs.Value(QStringLiteral("Descrizione")).Nz().testo();
}

// The number of rows updated decides: 0 means that the company is not in the catalogue, and it is
// added.
void RinominaAzienda(db::Connessione& studio, const QString& codice, const QString& descrizione) {
    if (studio.EseguiNativo(
            QStringLiteral("UPDATE ElencoAziende SET Descrizione = ?, Chiave = ? WHERE trim(Codice) = ?"),
            {descrizione, mCodiciAzienda::ChiaveCatalogo(descrizione), codice.trimmed()}) == 0)
        AggiungiAzienda(studio, codice.trimmed(), descrizione);
}

void TogliAzienda(db::Connessione& studio, const QString& codice) {
    studio.EseguiNativo(QStringLiteral("DELETE FROM ElencoAziende WHERE trim(Codice) = ?"),
                        {codice.trimmed()});
}

QList<Esercizio> Esercizi(db::Connessione& datiGenerali) {
    QList<Esercizio> r;
    db::Recordset rs;
    rs.Open(QStringLiteral("SELECT Codice, InizioEsercizio, FineEsercizio FROM ElencoEsercizi "
                           "ORDER BY InizioEsercizio, Codice"),
            datiGenerali.shared_from_this(), db::adOpenStatic, db::adLockReadOnly);
    // The values are taken by position, in the order of the SELECT; a missing date comes out as an
    // invalid QDate.
    for (; !rs.Eof(); rs.MoveNext())
        r.append({rs.Value(0).Nz().testo(), data(rs.Value(1)), data(rs.Value(2))});
    return r;
}

// Goes by the end date, so it may differ from the last item of Esercizi, which sorts by start: a
// year from January to December comes before one from July to October here, but not there.
std::optional<Esercizio> UltimoEsercizio(db::Connessione& datiGenerali) {
    db::Recordset rs;
    rs.Open(QStringLiteral("SELECT Codice, InizioEsercizio, FineEsercizio FROM ElencoEsercizi "
                           "ORDER BY FineEsercizio DESC, ID"),
            datiGenerali.shared_from_this(), db::adOpenStatic, db::adLockReadOnly);
    if (rs.Eof()) return std::nullopt;
    return Esercizio{rs.Value(0).Nz().testo(), data(rs.Value(1)), data(rs.Value(2))};
}

void AggiungiEsercizio(db::Connessione& datiGenerali, const Esercizio& e) {
    datiGenerali.EseguiNativo(
        QStringLiteral(
            "INSERT INTO ElencoEsercizi (Codice, InizioEsercizio, FineEsercizio) VALUES (?, ?, ?)"),
        {e.codice, e.inizio, e.fine});
}

// The code is compared exactly, without the trimming used for the catalogue, so it must be passed
// as it is stored.
void TogliEsercizio(db::Connessione& datiGenerali, const QString& codice) {
    datiGenerali.EseguiNativo(QStringLiteral("DELETE FROM ElencoEsercizi WHERE Codice = ?"), {codice});
}

}  // namespace mCatalogoAziende
