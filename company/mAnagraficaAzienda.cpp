#include "company/mAnagraficaAzienda.h"

#include "archive/ModificheAltrove.h"
#include "company/OperazioneAnnullabile.h"
#include "company/mCatalogoAziende.h"

namespace mAnagraficaAzienda {

namespace {

QString testo(const db::Recordset& rs, const QString& campo) {
    return rs.Value(campo).Nz().testo();
}

int tipo(const db::Recordset& rs, const QString& campo) {
    const vb::Variante v = rs.Value(campo);
    return v.IsNull() || v.IsEmpty() ? kNessunTipo : static_cast<int>(v.CLng());
}

vb::Variante dataOppureNull(const QDate& d) {
    return d.isValid() ? vb::Variante(d) : vb::Variante::Null();
}

}  // namespace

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

int TipoDaTesto(const QString& testo) {
    const QString t = testo.trimmed();
    return t.isEmpty() ? kNessunTipo : t.toInt();
}

QString CognomeNome(const QString& cognome, const QString& nome) {
    return (cognome + u' ' + nome).trimmed();
}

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
    rs.Open(QStringLiteral("SELECT * FROM DatiDittaSedi ORDER BY TipoSede"), esercizio.shared_from_this(),
            db::adOpenStatic, db::adLockReadOnly);
    for (; !rs.Eof(); rs.MoveNext()) {
        Sede s;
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
    rs.Open(QStringLiteral("SELECT * FROM DatiDittaPersone ORDER BY Tipo"), esercizio.shared_from_this(),
            db::adOpenStatic, db::adLockReadOnly);
    for (; !rs.Eof(); rs.MoveNext()) {
        Persona p;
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

// A field as "Sì" over another workstation's save writes it: the window's when it changed it.
void unisciCampo(QString& ora, const QString& letto, const QString& finestra) {
    if (finestra != letto) ora = finestra;
}

// Rows as "Sì" writes them: those stored now (ora), less the ones the window removed since it
// read them (in letta, not in finestra), with the ones it added (in finestra, not in letta);
// equal rows are counted one by one.
template <class Riga>
QList<Riga> unisciRighe(const QList<Riga>& letta, const QList<Riga>& finestra, const QList<Riga>& ora) {
    QList<Riga> tolte = letta, aggiunte;
    for (const Riga& r : finestra)
        if (const qsizetype i = tolte.indexOf(r); i >= 0)
            tolte.removeAt(i);
        else
            aggiunte.append(r);
    QList<Riga> r = ora;
    for (const Riga& t : tolte)
        if (const qsizetype i = r.indexOf(t); i >= 0) r.removeAt(i);
    return r + aggiunte;
}

Scheda unisci(const Scheda& letta, const Scheda& finestra, Scheda ora) {
    unisciCampo(ora.dati.ragioneSociale, letta.dati.ragioneSociale, finestra.dati.ragioneSociale);
    unisciCampo(ora.dati.codiceFiscale, letta.dati.codiceFiscale, finestra.dati.codiceFiscale);
    unisciCampo(ora.dati.partitaIva, letta.dati.partitaIva, finestra.dati.partitaIva);
    unisciCampo(ora.dati.note, letta.dati.note, finestra.dati.note);
    ora.sedi = unisciRighe(letta.sedi, finestra.sedi, ora.sedi);
    ora.persone = unisciRighe(letta.persone, finestra.persone, ora.persone);
    return ora;
}

const ModificheAltrove::Controllo& controlloScheda() {
    static const ModificheAltrove::Controllo c = {
        {{QStringLiteral("SELECT RagioneSociale, CodiceFiscale, PartitaIva, Note FROM DatiDitta"), {}},
         {QStringLiteral("SELECT * FROM DatiDittaSedi"), {}},
         {QStringLiteral("SELECT * FROM DatiDittaPersone"), {}}},
        QStringLiteral("I dati anagrafici dell'azienda sono stati modificati da un'altra postazione dopo "
                       "essere stati letti qui."),
        {}};
    return c;
}

// The general data into the first row of DatiDitta, the sites and the persons rewritten whole.
void scriviScheda(db::Connessione& c, const DatiGenerali& d, const QList<Sede>& sedi,
                  const QList<Persona>& persone) {
    const QList<vb::Variante> generali = {d.ragioneSociale, d.codiceFiscale, d.partitaIva, d.note};
    if (c.EseguiNativo(
            QStringLiteral("UPDATE DatiDitta SET RagioneSociale = ?, CodiceFiscale = ?, "
                           "PartitaIva = ?, Note = ? WHERE rowid = (SELECT MIN(rowid) FROM DatiDitta)"),
            generali) == 0)
        c.EseguiNativo(
            QStringLiteral("INSERT INTO DatiDitta (RagioneSociale, CodiceFiscale, PartitaIva, Note) "
                           "VALUES (?, ?, ?, ?)"),
            generali);
    c.EseguiNativo(QStringLiteral("DELETE FROM DatiDittaSedi"));
    for (const Sede& s : sedi)
        c.EseguiNativo(
            QStringLiteral("INSERT INTO DatiDittaSedi (TipoSede, Indirizzo, CAP, Comune, Provincia, "
                           "Telefono, Fax, RecapitoPostale) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
            {s.tipo, s.indirizzo, s.cap, s.comune, s.provincia, s.telefono, s.fax, s.recapitoPostale});
    c.EseguiNativo(QStringLiteral("DELETE FROM DatiDittaPersone"));
    for (const Persona& p : persone)
        c.EseguiNativo(QStringLiteral("INSERT INTO DatiDittaPersone (Tipo, Telefono, Cognome, Nome, Sesso, "
                                      "DataNascita, ComuneNascita, ProvinciaNascita, CodiceFiscale, Email) "
                                      "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                       {p.tipo, p.telefono, p.cognome, p.nome, p.sesso, dataOppureNull(p.dataNascita),
                        p.comuneNascita, p.provinciaNascita, p.codiceFiscale, p.email});
}

}  // namespace

QByteArray Impronta(db::Connessione& esercizio) {
    return ModificheAltrove::Impronta(esercizio, controlloScheda().letture);
}

SalvataggioDueArchivi::Esito Salva(db::Connessione& esercizio, const DatiGenerali& d, const QList<Sede>& sedi,
                                   const QList<Persona>& persone, db::Connessione* studio,
                                   const QString& codiceAzienda, const QString& nomePrecedente,
                                   const std::optional<QByteArray>& letta, QByteArray* scritta,
                                   const Scheda* caricata) {
    const bool nomeCambiato = studio && d.ragioneSociale != nomePrecedente;
    return SalvataggioDueArchivi::SalvaScheda(
        esercizio, controlloScheda(), letta, scritta,
        [&](db::Connessione& c) {
            Scheda s{d, sedi, persone};
            // Over another workstation's save: only what this window changed.
            if (!letta && caricata) s = unisci(*caricata, s, LeggiScheda(c));
            scriviScheda(c, s.dati, s.sedi, s.persone);
        },
        nomeCambiato ? studio : nullptr,
        [&](db::Connessione& c) { mCatalogoAziende::RinominaAzienda(c, codiceAzienda, d.ragioneSociale); });
}

QString MessaggioNonSalvato(const SalvataggioDueArchivi::Esito& esito) {
    if (esito.stato == SalvataggioDueArchivi::Stato::SecondoNonSalvato)
        return MessaggioConCausa(
            QStringLiteral("I dati anagrafici sono stati salvati, ma l'aggiornamento della denominazione nel "
                           "catalogo delle aziende NON è stato effettuato: confermare di nuovo la scheda."),
            esito.errore);
    return MessaggioConCausa(QStringLiteral("Salvataggio dei dati anagrafici NON effettuato."), esito.errore);
}

}  // namespace mAnagraficaAzienda
