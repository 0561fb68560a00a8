/*
 * Reads the registry card of a year archive and writes it back while other workstations may be
 * saving the same card. The fingerprint from Impronta is taken before the card is read, and Salva
 * gets both back with the window's rows: it writes the window's card under that fingerprint or,
 * without one, merges the card as read, as edited and as stored now. Rows are matched between
 * these forms by their rowid, so each save must put them back under the same keys. scriviScheda is
 * where the three tables are written, and the company catalogue is touched only when the name
 * changed.
 */
#include "company/mAnagraficaAzienda.h"

#include "archive/ModificheAltrove.h"
#include "archive/mStruttureMDB.h"
#include "company/OperazioneAnnullabile.h"
#include "company/mCatalogoAziende.h"
#include "platform/vb/Formato.h"

#include <QHash>
#include <QRandomGenerator>
#include <algorithm>

namespace mAnagraficaAzienda {

namespace {

// A Null field becomes empty text, so the two cannot be told apart after reading, and a save
// writes empty text back.
QString testo(const db::Recordset& rs, const QString& campo) {
    return rs.Value(campo).Nz().testo();
}

// A Null kind is read as kNessunTipo, the same as a stored 255: both show as an empty cell, and
// the next save writes 255 in place of the Null.
int tipo(const db::Recordset& rs, const QString& campo) {
    const vb::Variante v = rs.Value(campo);
    return v.IsNull() || v.IsEmpty() ? kNessunTipo : static_cast<int>(v.CLng());
}

// An invalid date stands for "not given" and is stored as Null, which LeggiPersone turns back into
// an invalid date.
vb::Variante dataOppureNull(const QDate& d) {
    return d.isValid() ? vb::Variante(d) : vb::Variante::Null();
}

}  // namespace

// Levels the keys on a copy and then uses the defaulted comparison, so a field added to the struct
// is compared without touching this method.
bool Sede::StessiDati(const Sede& altra) const {
    Sede a = altra;
    a.chiave = chiave;
    return a == *this;
}

bool Persona::StessiDati(const Persona& altra) const {
    Persona a = altra;
    a.chiave = chiave;
    return a == *this;
}

// "dopo" is the text whose presence calls for the separator. With 20100, no town and MI it is "MI"
// for a row from the archive, so " - " is added, and empty for a row of the card, so it is not.
QString CittaSede(const QString& cap, const QString& comune, const QString& provincia, OrigineSede origine) {
    QString r = cap;
    const QString dopo = origine == OrigineSede::Archivio ? comune + provincia : comune;
    if (!cap.isEmpty() && !dopo.isEmpty()) r += QStringLiteral(" - ");
    r += comune;
    if (!provincia.isEmpty()) r += QStringLiteral(" (") + provincia + u')';
    return r;
}

QString TestoTipo(int tipo) {
    return tipo == kNessunTipo ? QString() : QString::number(tipo);
}

// Blank text goes back to kNessunTipo, the reverse of TestoTipo. Text that is not a whole number
// gives 0, as toInt does when it fails.
int TipoDaTesto(const QString& testo) {
    const QString t = testo.trimmed();
    return t.isEmpty() ? kNessunTipo : t.toInt();
}

QString CognomeNome(const QString& cognome, const QString& nome) {
    return (cognome + u' ' + nome).trimmed();
}

// Nothing means that the table has no row, which differs from a row with empty fields. As in the
// other readers, shared_from_this requires a connection already held by a shared pointer.
std::optional<DatiGenerali> LeggiDatiGenerali(db::Connessione& esercizio) {
    db::Recordset rs;
    rs.Open(QStringLiteral("SELECT CodiceFiscale, PartitaIva, RagioneSociale, Note FROM DatiDitta"),
            esercizio.shared_from_this(), db::adOpenStatic, db::adLockReadOnly);
    if (rs.Eof()) return std::nullopt;
    return DatiGenerali{testo(rs, QStringLiteral("RagioneSociale")),
                        testo(rs, QStringLiteral("CodiceFiscale")), testo(rs, QStringLiteral("PartitaIva")),
                        testo(rs, QStringLiteral("Note"))};
}

QList<Sede> LeggiSedi(db::Connessione& esercizio) {
    QList<Sede> r;
    db::Recordset rs;
    // The rowid is asked for by name because it becomes the row's key in the merge and in the
    // save. As second sort term it also fixes the order of sites of the same kind.
    rs.Open(QStringLiteral("SELECT rowid AS Chiave, * FROM DatiDittaSedi ORDER BY TipoSede, rowid"),
            esercizio.shared_from_this(), db::adOpenStatic, db::adLockReadOnly);
    for (; !rs.Eof(); rs.MoveNext()) {
        Sede s;
        s.chiave = rs.Value(QStringLiteral("Chiave")).CLng();
        s.tipo = tipo(rs, QStringLiteral("TipoSede"));
        s.indirizzo = testo(rs, QStringLiteral("Indirizzo"));
        s.cap = testo(rs, QStringLiteral("CAP"));
        s.comune = testo(rs, QStringLiteral("Comune"));
        s.provincia = testo(rs, QStringLiteral("Provincia"));
        s.telefono = testo(rs, QStringLiteral("Telefono"));
        s.fax = testo(rs, QStringLiteral("Fax"));
        s.recapitoPostale = rs.Value(QStringLiteral("RecapitoPostale")).Nz(vb::Variante(false)).CBool();
        r.append(s);
    }
    return r;
}

QList<Persona> LeggiPersone(db::Connessione& esercizio) {
    QList<Persona> r;
    db::Recordset rs;
    rs.Open(QStringLiteral("SELECT rowid AS Chiave, * FROM DatiDittaPersone ORDER BY Tipo, rowid"),
            esercizio.shared_from_this(), db::adOpenStatic, db::adLockReadOnly);
    for (; !rs.Eof(); rs.MoveNext()) {
        Persona p;
        p.chiave = rs.Value(QStringLiteral("Chiave")).CLng();
        p.tipo = tipo(rs, QStringLiteral("Tipo"));
        p.cognome = testo(rs, QStringLiteral("Cognome"));
        p.nome = testo(rs, QStringLiteral("Nome"));
        p.sesso = testo(rs, QStringLiteral("Sesso"));
        const vb::Variante nascita = rs.Value(QStringLiteral("DataNascita"));
        if (!nascita.IsNull() && !nascita.IsEmpty()) p.dataNascita = nascita.CDate().date();
        p.comuneNascita = testo(rs, QStringLiteral("ComuneNascita"));
        p.provinciaNascita = testo(rs, QStringLiteral("ProvinciaNascita"));
        p.telefono = testo(rs, QStringLiteral("Telefono"));
        p.codiceFiscale = testo(rs, QStringLiteral("CodiceFiscale"));
        p.email = testo(rs, QStringLiteral("Email"));
        r.append(p);
    }
    return r;
}

Scheda LeggiScheda(db::Connessione& esercizio) {
    return {LeggiDatiGenerali(esercizio).value_or(DatiGenerali{}), LeggiSedi(esercizio),
            LeggiPersone(esercizio)};
}

namespace {

// ---- The card over another workstation's save ----

// A row in words, for the list of what differs: its kind and every datum it has.
QString tipoInParole(int tipo) {
    return tipo == kNessunTipo ? QStringLiteral("non indicato") : QString::number(tipo);
}

// The site is worded with the card's form of the city line, so that the stored row and the
// window's row read alike when they are set side by side.
QString descrizione(const Sede& s) {
    QString r = QStringLiteral("sede di tipo %1, %2 %3")
                    .arg(tipoInParole(s.tipo), s.indirizzo,
                         CittaSede(s.cap, s.comune, s.provincia, OrigineSede::Scheda))
                    .trimmed();
    if (!s.telefono.isEmpty()) r += QStringLiteral(", telefono ") + s.telefono;
    if (!s.fax.isEmpty()) r += QStringLiteral(", fax ") + s.fax;
    if (s.recapitoPostale) r += QStringLiteral(", recapito postale");
    return r;
}

QString descrizione(const Persona& p) {
    QString r =
        QStringLiteral("persona di tipo %1, %2").arg(tipoInParole(p.tipo), CognomeNome(p.cognome, p.nome));
    if (p.dataNascita.isValid())
        r += QStringLiteral(", nascita ") + vb::Format(p.dataNascita, QStringLiteral("dd/mm/yyyy"));
    if (!p.comuneNascita.isEmpty()) r += QStringLiteral(" a ") + p.comuneNascita;
    if (!p.codiceFiscale.isEmpty()) r += QStringLiteral(", codice fiscale ") + p.codiceFiscale;
    if (!p.telefono.isEmpty()) r += QStringLiteral(", telefono ") + p.telefono;
    if (!p.email.isEmpty()) r += QStringLiteral(", email ") + p.email;
    return r;
}

// The three texts go into one arg call, which replaces the markers in a single pass: a "%2" typed
// by a user in a note stays as it is.
QString contesa(const QString& cosa, const QString& qui, const QString& altrove) {
    return QStringLiteral("%1: in questa finestra «%2», sull'altra postazione «%3»").arg(cosa, qui, altrove);
}

// The three forms of a card's rows by their key: as read (letta), as in the window (finestra)
// and as stored now (ora).
template <class Riga>
struct Tre {
    // Rows added in the window all have key 0 and would overwrite one another in the hash, so they
    // are left out of finestra and the callers handle them apart.
    QHash<qint64, Riga> letta, finestra, ora;
    Tre(const QList<Riga>& l, const QList<Riga>& f, const QList<Riga>& o) {
        for (const Riga& r : l) letta.insert(r.chiave, r);
        for (const Riga& r : f)
            if (r.chiave != 0) finestra.insert(r.chiave, r);
        for (const Riga& r : o) ora.insert(r.chiave, r);
    }
    // A row that was not in the card as read counts as changed.
    bool cambiataQui(const Riga& r) const {
        const auto l = letta.constFind(r.chiave);
        return l == letta.cend() || !r.StessiDati(*l);
    }
};

// Rows as "Sì" writes them, each by its key: those stored now, less the ones the window removed,
// each the window changed as the window has it (also where the other workstation changed or
// removed it), with the ones the window added.
template <class Riga>
QList<Riga> unisciRighe(const QList<Riga>& letta, const QList<Riga>& finestra, const QList<Riga>& ora) {
    // Example: read 1, 2, 3; the window changed 1, removed 2 and added a row; elsewhere 3 was
    // removed and 4 added, so 1, 2, 4 are stored. The first loop gives the window's 1, drops 2 and
    // keeps 4; the second adds the new row and leaves 3 out, because the window had not changed
    // it.
    const Tre<Riga> t(letta, finestra, ora);
    QList<Riga> r;
    for (const Riga& o : ora) {
        if (!t.letta.contains(o.chiave)) {
            r << o;  // added there
            continue;
        }
        const auto qui = t.finestra.constFind(o.chiave);
        if (qui == t.finestra.cend()) continue;  // removed here
        r << (t.cambiataQui(*qui) ? *qui : o);
    }
    // The second condition brings back a row the window changed and the other workstation removed:
    // the user's edit wins over the removal. It keeps its old key, although the table no longer
    // holds it.
    for (const Riga& q : finestra)
        if (q.chiave == 0 || (!t.ora.contains(q.chiave) && t.cambiataQui(q))) r << q;
    return r;
}

// What differs, row by row: the rows both workstations changed (to different data), each with
// both, and the rows only the other one changed, removed or added.
template <class Riga>
void differenzeRighe(const QList<Riga>& letta, const QList<Riga>& finestra, const QList<Riga>& ora,
                     QStringList* entrambe, QStringList* altrove) {
    const Tre<Riga> t(letta, finestra, ora);
    for (const Riga& l : letta) {
        const auto o = t.ora.constFind(l.chiave);
        const auto q = t.finestra.constFind(l.chiave);
        // The stored row is compared with the row as read, not with the window's: a row changed
        // only in this window is no difference to report and is skipped.
        const bool cambiataLa = o == t.ora.cend() || !o->StessiDati(l);
        if (!cambiataLa) continue;
        const QString la = o == t.ora.cend() ? QStringLiteral("eliminata") : descrizione(*o);
        // The same change made on both sides is not a conflict: when the window's data equal the
        // stored data, the row falls to the last branch and is listed as changed elsewhere. A row
        // removed on both sides ends there too.
        if (q != t.finestra.cend() && t.cambiataQui(*q) && (o == t.ora.cend() || !q->StessiDati(*o)))
            *entrambe << contesa(descrizione(l), descrizione(*q), la);
        else if (q == t.finestra.cend() && o != t.ora.cend())
            *entrambe << contesa(descrizione(l), QStringLiteral("eliminata"), la);
        else
            *altrove << descrizione(l) + QStringLiteral(": ") +
                            (o == t.ora.cend() ? QStringLiteral("eliminata") : QStringLiteral("ora ") + la);
    }
    // Rows added elsewhere have keys unknown to the card as read, so the loop above cannot meet
    // them.
    for (const Riga& o : ora)
        if (!t.letta.contains(o.chiave)) *altrove << descrizione(o) + QStringLiteral(": aggiunta");
}

// A general field by its label for the user and its member pointer, so that unisci and differenze
// go through the same fields.
struct Campo {
    const char* nome;
    QString DatiGenerali::*campo;
};
// A field added to DatiGenerali must be added here as well as to the reading, the fingerprint
// query and scriviScheda; without its entry here a merge would keep the stored value and drop the
// user's.
const Campo kCampi[] = {{"Denominazione", &DatiGenerali::ragioneSociale},
                        {"Codice fiscale", &DatiGenerali::codiceFiscale},
                        {"Partita IVA", &DatiGenerali::partitaIva},
                        {"Annotazione", &DatiGenerali::note}};

// What "Sì" writes over another workstation's save: each field and row this window changed.
Scheda unisci(const Scheda& letta, const Scheda& finestra, Scheda ora) {
    // "ora" is the base and takes only the fields the window changed. With a note read as "a" and
    // stored now as "c", a window holding "b" gives "b", and one still holding "a" gives "c".
    for (const Campo& c : kCampi)
        if (finestra.dati.*c.campo != letta.dati.*c.campo) ora.dati.*c.campo = finestra.dati.*c.campo;
    ora.sedi = unisciRighe(letta.sedi, finestra.sedi, ora.sedi);
    ora.persone = unisciRighe(letta.persone, finestra.persone, ora.persone);
    return ora;
}

// What the refusal names: what both changed, with both values, else what the other changed.
QString differenze(const Scheda& letta, const Scheda& finestra, const Scheda& ora) {
    QStringList entrambe, altrove;
    for (const Campo& c : kCampi) {
        const QString& l = letta.dati.*c.campo;
        const QString& q = finestra.dati.*c.campo;
        const QString& o = ora.dati.*c.campo;
        if (o == l) continue;
        // Two different new values are a conflict shown with both; a field changed only elsewhere,
        // or changed alike on both sides, is listed by its label alone.
        if (q != l && q != o)
            entrambe << contesa(QString::fromUtf8(c.nome), q, o);
        else
            altrove << QString::fromUtf8(c.nome);
    }
    differenzeRighe(letta.sedi, finestra.sedi, ora.sedi, &entrambe, &altrove);
    differenzeRighe(letta.persone, finestra.persone, ora.persone, &entrambe, &altrove);
    return ModificheAltrove::ElencoDifferenze(entrambe, altrove);
}

// The queries cover the data scriviScheda overwrites. DatiDitta is read by column name, so a
// change to its other columns, such as the year's dates, does not count as a save of the card from
// elsewhere.
ModificheAltrove::Controllo controlloScheda() {
    return {{{QStringLiteral("SELECT RagioneSociale, CodiceFiscale, PartitaIva, Note FROM DatiDitta"), {}},
             {QStringLiteral("SELECT * FROM DatiDittaSedi"), {}},
             {QStringLiteral("SELECT * FROM DatiDittaPersone"), {}}},
            QStringLiteral("I dati anagrafici dell'azienda sono stati modificati da un'altra postazione dopo "
                           "essere stati letti qui."),
            {}};
}

// The keys the rows are written under: their own, and for a row added one no row of the table
// has had (beyond the largest, by a random step, so that a key removed and a key added elsewhere
// meanwhile are not taken for one row).
template <class Riga>
QList<Riga> conChiavi(db::Connessione& c, const QString& tabella, QList<Riga> righe) {
    // The rows' own keys count as well as the table's, since a row kept by the merge may have a
    // key that is no longer stored.
    qint64 massima = 0;
    for (const Riga& r : std::as_const(righe)) massima = std::max(massima, r.chiave);
    const QStringList letta =
        mStruttureMDB::LeggiTesti(c, QStringLiteral("SELECT MAX(rowid) FROM %1").arg(tabella));
    // A table without rows gives no number here, which counts as 0.
    massima = std::max(massima, letta.value(0).toLongLong());
    for (Riga& r : righe)
        if (r.chiave == 0) r.chiave = (massima += 1 + QRandomGenerator::global()->bounded(1 << 20));
    return righe;
}

// The general data into the first row of DatiDitta, the sites and the persons rewritten whole
// under their keys.
void scriviScheda(db::Connessione& c, const DatiGenerali& d, const QList<Sede>& sediArg,
                  const QList<Persona>& personeArg) {
    // One list serves both statements below, so their columns must stay in this order. The update
    // answers 0 when DatiDitta has no row, and then the row is inserted.
    const QList<vb::Variante> generali = {d.ragioneSociale, d.codiceFiscale, d.partitaIva, d.note};
    if (c.EseguiNativo(
            QStringLiteral("UPDATE DatiDitta SET RagioneSociale = ?, CodiceFiscale = ?, "
                           "PartitaIva = ?, Note = ? WHERE rowid = (SELECT MIN(rowid) FROM DatiDitta)"),
            generali) == 0)
        c.EseguiNativo(
            QStringLiteral("INSERT INTO DatiDitta (RagioneSociale, CodiceFiscale, PartitaIva, Note) "
                           "VALUES (?, ?, ?, ?)"),
            generali);
    // Both key lists must be ready before the deletions: conChiavi reads the largest rowid from
    // the tables, and once they are emptied it would no longer see the keys in use.
    const QList<Sede> sedi = conChiavi(c, QStringLiteral("DatiDittaSedi"), sediArg);
    const QList<Persona> persone = conChiavi(c, QStringLiteral("DatiDittaPersone"), personeArg);
    c.EseguiNativo(QStringLiteral("DELETE FROM DatiDittaSedi"));
    // The rowid is written explicitly; left to the database, the rows would get other keys, and a
    // window still holding the old ones could not match them in a merge.
    for (const Sede& s : sedi)
        c.EseguiNativo(
            QStringLiteral("INSERT INTO DatiDittaSedi (rowid, TipoSede, Indirizzo, CAP, Comune, Provincia, "
                           "Telefono, Fax, RecapitoPostale) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {s.chiave, s.tipo, s.indirizzo, s.cap, s.comune, s.provincia, s.telefono, s.fax,
             s.recapitoPostale});
    c.EseguiNativo(QStringLiteral("DELETE FROM DatiDittaPersone"));
    for (const Persona& p : persone)
        c.EseguiNativo(
            QStringLiteral("INSERT INTO DatiDittaPersone (rowid, Tipo, Telefono, Cognome, Nome, Sesso, "
                           "DataNascita, ComuneNascita, ProvinciaNascita, CodiceFiscale, Email) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {p.chiave, p.tipo, p.telefono, p.cognome, p.nome, p.sesso, dataOppureNull(p.dataNascita),
             p.comuneNascita, p.provinciaNascita, p.codiceFiscale, p.email});
}

}  // namespace

// Uses the same queries as the check in Salva, so the two fingerprints can be compared.
QByteArray Impronta(db::Connessione& esercizio) {
    return ModificheAltrove::Impronta(esercizio, controlloScheda().letture);
}

SalvataggioDueArchivi::Esito Salva(db::Connessione& esercizio, const DatiGenerali& d, const QList<Sede>& sedi,
                                   const QList<Persona>& persone, db::Connessione* studio,
                                   const QString& codiceAzienda, const QString& nomePrecedente,
                                   const std::optional<QByteArray>& letta, QByteArray* scritta,
                                   const Scheda* caricata) {
    // Without a studio connection, or with the name unchanged, no catalogue connection is handed
    // on and the year archive is saved alone.
    const bool nomeCambiato = studio && d.ragioneSociale != nomePrecedente;
    const Scheda finestra{d, sedi, persone};
    ModificheAltrove::Controllo controllo = controlloScheda();
    if (caricata)
        controllo.differenze = [&] { return differenze(*caricata, finestra, LeggiScheda(esercizio)); };
    return SalvataggioDueArchivi::SalvaScheda(
        esercizio, controllo, letta, scritta,
        [&](db::Connessione& c) {
            // Over another workstation's save: only what this window changed.
            const Scheda s = !letta && caricata ? unisci(*caricata, finestra, LeggiScheda(c)) : finestra;
            scriviScheda(c, s.dati, s.sedi, s.persone);
        },
        nomeCambiato ? studio : nullptr,
        [&](db::Connessione& c) { mCatalogoAziende::RinominaAzienda(c, codiceAzienda, d.ragioneSociale); });
}

const SalvataggioDueArchivi::Messaggi& MessaggiNonSalvato() {
    // The first text is for a save in which nothing was written, the second for a year archive
    // saved without its catalogue row.
    static const SalvataggioDueArchivi::Messaggi m{
        QStringLiteral("Salvataggio dei dati anagrafici NON effettuato."),
        QStringLiteral("I dati anagrafici sono stati salvati, ma l'aggiornamento della denominazione nel "
                       "catalogo delle aziende NON è stato effettuato: confermare di nuovo la scheda.")};
    return m;
}

}  // namespace mAnagraficaAzienda
