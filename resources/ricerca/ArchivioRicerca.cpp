/*
 * Turns the CSV source of the function search into a keyed archive. GeneraArchivio has LeggiVoci
 * read and check every row first, each row becoming a Voce with its title's stems, and only then
 * passes the list to ScriviArchivio, whose callback runs scrivi to create the tables, the rows and
 * the view. The position of a Voce in the list carries through: it becomes both its Ordine and the
 * ID its stems refer to. Stems are stored with weight 0, so the view gives rows only once some
 * weights have been raised.
 */
#include "resources/ricerca/ArchivioRicerca.h"

#include "maintenance/ricerca/qdIndicizzazioneTesti.h"
#include "platform/db/Database.h"
#include "platform/db/TipiJet.h"
#include "resources/reference/TabelleRiferimento.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

namespace ArchivioRicerca {

namespace {

using TabelleRiferimento::MessaggioRiga;

// Stops at the first rule a text breaks and leaves the reason in motivo, which stays untouched on
// success. An empty text passes when richiesto is false, as for NomeScheda. The limits passed in
// must match the column sizes in scrivi, so change both together.
bool testoAmmesso(const QString& nome, const QString& testo, int massimo, bool richiesto, QString* motivo) {
    if (richiesto && testo.isEmpty()) {
        *motivo = QStringLiteral("%1 mancante").arg(nome);
        return false;
    }
    if (testo.size() > massimo) {
        *motivo = QStringLiteral("%1: testo di %2 caratteri, il campo ne ammette %3")
                      .arg(nome)
                      .arg(testo.size())
                      .arg(massimo);
        return false;
    }
    // Refused rather than trimmed, so that the source gets corrected and the stored text is
    // exactly the one written there.
    if (testo != testo.trimmed()) {
        *motivo = QStringLiteral("%1: spazi all'inizio o alla fine di \"%2\"").arg(nome, testo);
        return false;
    }
    for (QChar c : {u'<', u'&'})
        if (testo.contains(c)) {
            *motivo = QStringLiteral("%1: il carattere \"%2\" non è ammesso in \"%3\"").arg(nome, c, testo);
            return false;
        }
    return true;
}

// Fills v from the fields in the order of Intestazione, stopping at the first failure; v may then
// be half filled and must not be used.
bool leggiVoce(const QStringList& c, Voce* v, QString* motivo) {
    // This has to come first, because the fields are taken by position below, up to c[4].
    if (c.size() != Intestazione().size()) {
        *motivo = QStringLiteral("%1 campi invece di %2").arg(c.size()).arg(Intestazione().size());
        return false;
    }
    v->menu = c[0];
    v->nomeForm = c[1];
    v->nomeScheda = c[2];
    v->titolo = c[4];
    if (!testoAmmesso(QStringLiteral("Menu"), v->menu, 255, true, motivo) ||
        !testoAmmesso(QStringLiteral("NomeScheda"), v->nomeScheda, 100, false, motivo) ||
        !testoAmmesso(QStringLiteral("Titolo"), v->titolo, 255, true, motivo))
        return false;
    // One letter plus up to 49 letters, digits or hyphens makes at most 50 characters, the size of
    // the NomeForm column. The pattern also keeps out "<" and "&", so this field needs no
    // testoAmmesso.
    static const QRegularExpression chiave(QStringLiteral("^[A-Za-z][A-Za-z0-9-]{0,49}$"));
    if (!chiave.match(v->nomeForm).hasMatch()) {
        *motivo = QStringLiteral("NomeForm \"%1\" non è una chiave di comando").arg(v->nomeForm);
        return false;
    }
    // Exactly one capital letter: "s" or an empty field is refused instead of being read as false.
    if (c[3] != u"S" && c[3] != u"N") {
        *motivo = QStringLiteral("Scheda: atteso S o N, trovato \"%1\"").arg(c[3]);
        return false;
    }
    v->scheda = c[3] == u"S";
    QString titolo = v->titolo;
    // The splitter works on a copy, so v->titolo keeps the source text. Two words with the same
    // radice give one key, which the primary key of VociChiavi needs; the order of first
    // appearance is kept.
    const auto parole = qdIndicizzazioneTesti::EstraiParole(titolo);
    v->chiavi.clear();
    if (parole)
        for (const auto& p : *parole)
            if (!v->chiavi.contains(p.radice)) v->chiavi << p.radice;
    if (v->chiavi.isEmpty()) {
        *motivo = QStringLiteral("il titolo \"%1\" non contiene parole che la ricerca possa trovare")
                      .arg(v->titolo);
        return false;
    }
    // The stems are measured after splitting because they, not the title's words, go into the
    // 50-character Chiave columns.
    for (const QString& k : v->chiavi)
        if (k.size() > 50) {
            *motivo = QStringLiteral("la parola \"%1\" del titolo è più lunga di 50 caratteri").arg(k);
            return false;
        }
    return true;
}

// The definitions are joined as they are, so table constraints can follow the columns in the same
// list, as VociChiavi does.
void crea(db::Connessione& cn, const QString& tabella, const QStringList& definizioni) {
    cn.EseguiNativo(
        QStringLiteral("CREATE TABLE %1 (%2)").arg(db::NomeSql(tabella), definizioni.join(u", ")));
}

// Expects a new archive without these tables and entries already checked by LeggiVoci. It handles
// no errors itself: a failure must reach ScriviArchivio, which then drops the temporary archive.
void scrivi(db::Connessione& cn, const QList<Voce>& voci) {
    using db::DefinizioneCampo;
    crea(cn, QStringLiteral("Voci"),
         {DefinizioneCampo(QStringLiteral("ID"), db::dbLong, 0, false, true),
          DefinizioneCampo(QStringLiteral("Ordine"), db::dbLong, 0, true),
          DefinizioneCampo(QStringLiteral("Menu"), db::dbText, 255, true),
          DefinizioneCampo(QStringLiteral("NomeForm"), db::dbText, 50, true),
          DefinizioneCampo(QStringLiteral("NomeScheda"), db::dbText, 100, true),
          DefinizioneCampo(QStringLiteral("Scheda"), db::dbBoolean, 0, true),
          DefinizioneCampo(QStringLiteral("Titolo"), db::dbText, 255, true)});
    crea(cn, QStringLiteral("Chiavi"),
         {DefinizioneCampo(QStringLiteral("Chiave"), db::dbText, 50, true),
          DefinizioneCampo(QStringLiteral("Peso"), db::dbLong, 0, true)});
    cn.EseguiNativo(QStringLiteral("CREATE UNIQUE INDEX \"Chiavi_idxChiave\" ON \"Chiavi\" (\"Chiave\")"));
    crea(cn, QStringLiteral("VociChiavi"),
         {DefinizioneCampo(QStringLiteral("IDVoce"), db::dbLong, 0, true),
          DefinizioneCampo(QStringLiteral("Chiave"), db::dbText, 50, true),
          QStringLiteral("PRIMARY KEY (\"IDVoce\", \"Chiave\")"),
          QStringLiteral("FOREIGN KEY (\"IDVoce\") REFERENCES \"Voci\" (\"ID\") ON DELETE CASCADE")});
    // Stems already in Chiavi. The index on Chiave is unique, so a stem shared by two titles is
    // inserted once and then only linked.
    QSet<QString> chiavi;
    for (int i = 0; i < voci.size(); ++i) {
        const Voce& v = voci[i];
        // ID is not given here but counted by the archive, and the links below take it to be i +
        // 1: the third entry gets Ordine 3 and is linked as IDVoce 3. Skipping an entry or filling
        // Voci beforehand would tie stems to the wrong rows.
        cn.EseguiNativo(
            QStringLiteral("INSERT INTO Voci (Ordine, Menu, NomeForm, NomeScheda, Scheda, Titolo) "
                           "VALUES (?, ?, ?, ?, ?, ?)"),
            {vb::Variante(i + 1), vb::Variante(v.menu), vb::Variante(v.nomeForm), vb::Variante(v.nomeScheda),
             vb::Variante(v.scheda), vb::Variante(v.titolo)});
        for (const QString& k : v.chiavi) {
            if (!chiavi.contains(k)) {
                cn.EseguiNativo(QStringLiteral("INSERT INTO Chiavi (Chiave, Peso) VALUES (?, 0)"),
                                {vb::Variante(k)});
                chiavi.insert(k);
            }
            cn.EseguiNativo(QStringLiteral("INSERT INTO VociChiavi (IDVoce, Chiave) VALUES (?, ?)"),
                            {vb::Variante(i + 1), vb::Variante(k)});
        }
    }
    cn.EseguiNativo(QStringLiteral("CREATE VIEW Risultati AS ") + SqlRisultati());
}

}  // namespace

QStringList Intestazione() {
    return {QStringLiteral("Menu"), QStringLiteral("NomeForm"), QStringLiteral("NomeScheda"),
            QStringLiteral("Scheda"), QStringLiteral("Titolo")};
}

// Example with three searched stems of weight 1: a command has one entry holding the first two and
// another holding the last two. Each entry weighs 2, but the command weighs 3, since the shared
// stem counts once. Commands of equal weight follow their lowest Ordine, which also keeps the rows
// of each together. Within a command "*" comes first, then the empty NomeScheda, then the named
// cards by weight.
QString SqlRisultati() {
    // Weights: of an entry, the sum over its keys; of a command or a card, over the distinct
    // keys its entries hold, so that a command holding every searched word comes first.
    return QStringLiteral(
        "SELECT v.Menu AS Menu, v.NomeForm AS NomeForm, v.NomeScheda AS NomeScheda, v.Scheda AS Scheda, "
        "v.Titolo AS Titolo "
        "FROM Voci AS v "
        "JOIN (SELECT vc.IDVoce AS IDVoce, SUM(k.Peso) AS Peso FROM VociChiavi AS vc "
        "JOIN Chiavi AS k ON k.Chiave = vc.Chiave GROUP BY vc.IDVoce) AS pv ON pv.IDVoce = v.ID "
        "JOIN (SELECT c.NomeForm AS NomeForm, SUM(k.Peso) AS Peso FROM (SELECT DISTINCT v2.NomeForm AS "
        "NomeForm, vc2.Chiave AS Chiave FROM Voci AS v2 JOIN VociChiavi AS vc2 ON vc2.IDVoce = v2.ID) AS c "
        "JOIN Chiavi AS k ON k.Chiave = c.Chiave GROUP BY c.NomeForm) AS pc ON pc.NomeForm = v.NomeForm "
        "JOIN (SELECT s.NomeForm AS NomeForm, s.NomeScheda AS NomeScheda, SUM(k.Peso) AS Peso FROM (SELECT "
        "DISTINCT v3.NomeForm AS NomeForm, v3.NomeScheda AS NomeScheda, vc3.Chiave AS Chiave FROM Voci AS v3 "
        "JOIN VociChiavi AS vc3 ON vc3.IDVoce = v3.ID) AS s JOIN Chiavi AS k ON k.Chiave = s.Chiave "
        "GROUP BY s.NomeForm, s.NomeScheda) AS ps ON ps.NomeForm = v.NomeForm AND ps.NomeScheda = "
        "v.NomeScheda "
        "JOIN (SELECT NomeForm, MIN(Ordine) AS Ordine FROM Voci GROUP BY NomeForm) AS oc "
        "ON oc.NomeForm = v.NomeForm "
        "JOIN (SELECT NomeForm, NomeScheda, MIN(Ordine) AS Ordine FROM Voci GROUP BY NomeForm, NomeScheda) "
        "AS os ON os.NomeForm = v.NomeForm AND os.NomeScheda = v.NomeScheda "
        "WHERE pv.Peso > 0 "
        "ORDER BY pc.Peso DESC, oc.Ordine, CASE v.NomeScheda WHEN '*' THEN 0 WHEN '' THEN 1 ELSE 2 END, "
        "ps.Peso DESC, os.Ordine, v.Ordine");
}

// The list is cleared only after the header is accepted, and a bad row leaves the earlier ones in
// it, so use voci only when the result is true.
bool LeggiVoci(const QString& percorso, QList<Voce>* voci, QString* errore) {
    TabelleRiferimento::FileCsv file;
    if (!TabelleRiferimento::LeggiCsv(percorso, &file, errore)) return false;
    if (file.intestazione != Intestazione()) {
        *errore = MessaggioRiga(percorso, 1,
                                QStringLiteral("intestazione attesa \"%1\"").arg(Intestazione().join(u';')));
        return false;
    }
    voci->clear();
    QHash<QString, QString> menuDelComando;
    QHash<QString, int> viste;
    for (const auto& riga : file.righe) {
        Voce v;
        v.riga = riga.numero;
        QString motivo;
        if (!leggiVoce(riga.campi, &v, &motivo)) {
            *errore = MessaggioRiga(percorso, riga.numero, motivo);
            return false;
        }
        // The first row of a command fixes its menu path; later rows must repeat it exactly.
        const auto menu = menuDelComando.constFind(v.nomeForm);
        if (menu != menuDelComando.constEnd() && *menu != v.menu) {
            *errore = MessaggioRiga(
                percorso, riga.numero,
                QStringLiteral("il comando %1 ha già il percorso \"%2\"").arg(v.nomeForm, *menu));
            return false;
        }
        menuDelComando.insert(v.nomeForm, v.menu);
        const QString chiave = riga.campi.mid(1).join(u';');
        if (const auto vista = viste.constFind(chiave); vista != viste.constEnd()) {
            *errore = MessaggioRiga(percorso, riga.numero, QStringLiteral("ripete la riga %1").arg(*vista));
            return false;
        }
        viste.insert(chiave, riga.numero);
        *voci << v;
    }
    return true;
}

bool GeneraArchivio(const QString& sorgente, const QString& destinazione, const QString& chiave,
                    QString* errore) {
    QList<Voce> voci;
    if (!LeggiVoci(sorgente, &voci, errore)) return false;
    // Reached only with a fully checked list, so a bad source never gets as far as opening an
    // archive.
    return TabelleRiferimento::ScriviArchivio(
        destinazione, chiave, [&](db::Connessione& cn) { scrivi(cn, voci); }, errore);
}

}  // namespace ArchivioRicerca
