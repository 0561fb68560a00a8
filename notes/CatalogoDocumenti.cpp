/*
 * Keeps the rows of the CatalogoDocumenti table and the .rtf files named after their titles in
 * step. Salva and Elimina commit the row first and touch the file afterwards; when the file
 * operation fails, a second transaction puts the row back and the file's error is raised. Files do
 * not take part in the database transaction, which is why this compensation is needed. Between
 * reading and saving, a document can be guarded by a fingerprint of its fields, and a card saved
 * over another workstation's change is merged field by field.
 */
#include "notes/CatalogoDocumenti.h"

#include "archive/ModificheAltrove.h"
#include "archive/qdGestioneStringhe.h"
#include "archive/qdGestioneTabelle.h"
#include "notes/LettureNominate.h"
#include "platform/os/CopiaFile.h"
#include "platform/os/File.h"
#include "platform/os/PermessiDati.h"
#include "platform/vb/IgnoraErrori.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>

namespace g = qdGestioneTabelle;

namespace {

constexpr long kFileNonTrovato = 53;
constexpr long kErroreFile = 75;
constexpr long kRigaMancante = 3021;

vb::Variante V(const QString& s) {
    return vb::Variante(s);
}
vb::Variante V(qint64 n) {
    return vb::Variante(n);
}

}  // namespace

CatalogoDocumenti::CatalogoDocumenti(QString connessione, QString cartella)
    : connessione_(std::move(connessione)), cartella_(std::move(cartella)) {}

QString CatalogoDocumenti::NomeFile(const QString& titolo) {
    return qdGestioneStringhe::FiltraAlfanumerico(titolo, true);
}

QString CatalogoDocumenti::PercorsoFile(const QString& nomeFile) const {
    // cartella_ is joined without a separator, so it must bring its own. An empty answer from
    // PercorsoReale falls back to the plain path, which messages can still show.
    const QString percorso = cartella_ + nomeFile + QStringLiteral(".rtf");
    const QString reale = os::PercorsoReale(percorso);
    return reale.isEmpty() ? percorso : reale;
}

bool CatalogoDocumenti::EsisteFile(const QString& nomeFile) const {
    return !nomeFile.isEmpty() && QFileInfo(PercorsoFile(nomeFile)).isFile();
}

CatalogoDocumenti::EsitoTitolo CatalogoDocumenti::VerificaTitolo(const QString& titolo,
                                                                 const QString& nomeFileCaricato) const {
    const QString nome = NomeFile(titolo);
    // The name of the document's own loaded file is let through, so saving under an unchanged
    // title is no conflict. This test comes first: a one-letter name whose file exists is reported
    // as existing, not as too short.
    if (nome != nomeFileCaricato && EsisteFile(nome)) return EsitoTitolo::FileEsistente;
    if (nome.size() < 2) return EsitoTitolo::TroppoCorto;
    // AnteprimaProspetto::ScriviDocumento deletes files with these two names in the folder it
    // writes to, so a document must not carry them.
    if (nome == QLatin1String("ELABORATO") || nome == QLatin1String("TEMPORANEO"))
        return EsitoTitolo::Riservato;
    return EsitoTitolo::Valido;
}

QString CatalogoDocumenti::MessaggioTitolo(EsitoTitolo esito) {
    switch (esito) {
        case EsitoTitolo::FileEsistente:
            return QStringLiteral("File già esistente. Specificare un altro nome file.");
        case EsitoTitolo::TroppoCorto:
            return QStringLiteral("Nome file non consentito! Lunghezza minima 2 caratteri.");
        case EsitoTitolo::Riservato:
            return QStringLiteral("Nome file non consentito!");
        case EsitoTitolo::Valido:
            break;
    }
    return {};
}

int CatalogoDocumenti::ProssimoNumero() const {
    LettureNominate letture(connessione_);
    db::Recordset& rs = letture.Apri(
        QStringLiteral("TabDocumenti"),
        QStringLiteral("SELECT TOP 1 NumeroOrdine FROM CatalogoDocumenti ORDER BY NumeroOrdine DESC"));
    // One more than the highest number: 1, 2 and 7 give 8, and gaps are not filled. An empty table
    // gives 1.
    return rs.Eof() ? 1 : int(rs.Value(QStringLiteral("NumeroOrdine")).Nz(V(qint64(0))).CLng()) + 1;
}

long CatalogoDocumenti::IdConNumero(int numero, long idEscluso) const {
    LettureNominate letture(connessione_);
    db::Recordset& rs =
        letture.Apri(QStringLiteral("TabNumeroOrdine"),
                     QStringLiteral("SELECT ID FROM CatalogoDocumenti WHERE NumeroOrdine = ? AND ID <> ?"),
                     {V(qint64(numero)), V(qint64(idEscluso))});
    return rs.Eof() ? 0 : long(rs.Value(QStringLiteral("ID")).CLng());
}

std::optional<CatalogoDocumenti::Documento> CatalogoDocumenti::Leggi(long id) const {
    LettureNominate letture(connessione_);
    db::Recordset& rs =
        letture.Apri(QStringLiteral("TabDocumenti"),
                     QStringLiteral("SELECT * FROM CatalogoDocumenti WHERE ID = ?"), {V(qint64(id))});
    if (rs.Eof()) return std::nullopt;
    return Documento{id, int(rs.Value(QStringLiteral("NumeroOrdine")).Nz(V(qint64(0))).CLng()),
                     rs.Value(QStringLiteral("NomeFile")).testo(), rs.Value(QStringLiteral("Note")).testo()};
}

void CatalogoDocumenti::scriviRiga(const Documento& d, bool nuova) const {
    // The insert names the ID explicitly, which lets Elimina bring a deleted row back under the ID
    // it had.
    if (nuova)
        g::Connessione(connessione_)
            ->Execute(
                QStringLiteral("INSERT INTO CatalogoDocumenti (ID, NumeroOrdine, NomeFile, Note) VALUES "
                               "(?, ?, ?, ?)"),
                {V(qint64(d.id)), V(qint64(d.numero)), V(d.titolo), V(d.note)});
    else
        g::Connessione(connessione_)
            ->Execute(QStringLiteral("UPDATE CatalogoDocumenti SET NumeroOrdine = ?, NomeFile = ?, Note = ? "
                                     "WHERE ID = ?"),
                      {V(qint64(d.numero)), V(d.titolo), V(d.note), V(qint64(d.id))});
}

long CatalogoDocumenti::aggiungiRiga(const Documento& d) const {
    LettureNominate letture(connessione_);
    // ID 0 marks a document not yet stored, so this query is expected to select nothing and serve
    // only for AddNew. The new row's ID is read back after Update.
    db::Recordset& rs = letture.Apri(QStringLiteral("TabDocumenti"),
                                     QStringLiteral("SELECT * FROM CatalogoDocumenti WHERE ID = 0"), {},
                                     db::adOpenDynamic, db::adLockOptimistic);
    rs.AddNew();
    rs.SetValue(QStringLiteral("NumeroOrdine"), V(qint64(d.numero)));
    rs.SetValue(QStringLiteral("NomeFile"), V(d.titolo));
    rs.SetValue(QStringLiteral("Note"), V(d.note));
    rs.Update();
    return long(rs.Value(QStringLiteral("ID")).CLng());
}

QByteArray CatalogoDocumenti::Impronta(long id) const {
    return ModificheAltrove::Impronta(*g::Connessione(connessione_), controllo(id).letture);
}

ModificheAltrove::Controllo CatalogoDocumenti::controllo(long id) {
    // Impronta and Salva share this query, so their fingerprints cover the same three fields. The
    // differences are left empty; Salva supplies them when it is given the row as read.
    return {{{QStringLiteral("SELECT NumeroOrdine, NomeFile, Note FROM CatalogoDocumenti WHERE ID = ?"),
              {V(qint64(id))}}},
            QStringLiteral("I dati del documento sono stati modificati da un'altra postazione dopo essere "
                           "stati letti qui."),
            {}};
}

namespace {

// The fields of a document, with the card's names.
struct Campo {
    const char* nome;
    bool (*uguale)(const CatalogoDocumenti::Documento& a, const CatalogoDocumenti::Documento& b);
    void (*copia)(CatalogoDocumenti::Documento& a, const CatalogoDocumenti::Documento& b);
};
// differenze and unisci both walk this table, so a field added to Documento needs an entry here to
// be compared and merged, besides its place in the queries.
const Campo kCampi[] = {
    {"Numero d'ordine", [](const auto& a, const auto& b) { return a.numero == b.numero; },
     [](auto& a, const auto& b) { a.numero = b.numero; }},
    {"Titolo del documento", [](const auto& a, const auto& b) { return a.titolo == b.titolo; },
     [](auto& a, const auto& b) { a.titolo = b.titolo; }},
    {"Note", [](const auto& a, const auto& b) { return a.note == b.note; },
     [](auto& a, const auto& b) { a.note = b.note; }},
};

// The fields that differ: those the card and the archive (ora, none when the row is gone) both
// changed against the row as read, to different values, and those the archive alone changed.
QString differenze(const CatalogoDocumenti::Documento& scheda, const CatalogoDocumenti::Documento& letto,
                   const std::optional<CatalogoDocumenti::Documento>& ora) {
    if (!ora) return QStringLiteral("\n\nIl documento è stato eliminato dall'altra postazione.");
    QStringList entrambe, altrove;
    for (const Campo& c : kCampi) {
        // Take a number read as 3 that the archive now has as 4. A card with 5 puts it in
        // entrambe; a card still at 3, or also changed to 4, puts it in altrove. A field changed
        // only on the card is skipped here.
        if (c.uguale(*ora, letto)) continue;
        (!c.uguale(scheda, letto) && !c.uguale(scheda, *ora) ? entrambe : altrove)
            << QString::fromUtf8(c.nome);
    }
    return ModificheAltrove::ElencoDifferenze(entrambe, altrove);
}

// The row as it is now with the fields the card changed against the row as read.
CatalogoDocumenti::Documento unisci(const CatalogoDocumenti::Documento& scheda,
                                    const CatalogoDocumenti::Documento& letto,
                                    CatalogoDocumenti::Documento ora) {
    // If the row was read with title A and number 3, the card now says B and 3, and the archive A
    // and 4, the result is B and 4.
    for (const Campo& c : kCampi)
        if (!c.uguale(scheda, letto)) c.copia(ora, scheda);
    return ora;
}

}  // namespace

CatalogoDocumenti::Documento CatalogoDocumenti::Salva(const Documento& documento,
                                                      const QString& nomeFileCaricato,
                                                      const std::optional<QByteArray>& contenutoNuovo,
                                                      const Verifica& verifica) {
    const bool nuovo = documento.id == 0;
    // Stays empty for a new document, which is how ripristina knows to delete the row instead of
    // rewriting it.
    std::optional<Documento> prima;
    Documento d = documento;
    QString caricato = nomeFileCaricato;
    ModificheAltrove::Controllo controlloRiga = controllo(d.id);
    if (verifica.letto)
        controlloRiga.differenze = [&] {
            return differenze(documento, *verifica.letto, Leggi(documento.id));
        };
    QByteArray scritta;
    qdGestioneTabelle::EseguiInTransazione(connessione_, [&] {
        if (nuovo) {
            d.id = aggiungiRiga(d);
            // The next save of the new row checks against what was written here.
            if (verifica.scritta) scritta = Impronta(d.id);
            return;
        }
        ModificheAltrove::Riscrivi(
            *g::Connessione(connessione_), controlloRiga, verifica.letta,
            [&] {
                prima = Leggi(d.id);
                if (verifica.letto && !verifica.letta) {
                    // Saved over another workstation's: only what the card changed, and the file
                    // follows the title as it is now.
                    if (!prima)
                        throw vb::Errore(kRigaMancante,
                                         QStringLiteral("Il documento non è più nell'archivio: è stato "
                                                        "eliminato da un'altra postazione."),
                                         QStringLiteral("CatalogoDocumenti"));
                    d = unisci(documento, *verifica.letto, *prima);
                    // The other workstation may have renamed the file together with the title, so
                    // the rename below has to start from the name that belongs to the row as found
                    // now.
                    caricato = NomeFile(prima->titolo);
                }
                scriviRiga(d, false);
            },
            verifica.scritta ? &scritta : nullptr);
    });
    ModificheAltrove::DopoLaConferma();
    // The row is in: now its file, which the row is put back for when it cannot follow.
    const auto ripristina = [&](long numero, const QString& messaggio) {
        // The first transaction is already committed, so undoing it takes another one. ripristina
        // ends in a throw, and the code after its calls relies on never being reached.
        vb::IgnoraErrori("the failure of the file is the one reported", [&] {
            qdGestioneTabelle::EseguiInTransazione(connessione_, [&] {
                if (prima)
                    scriviRiga(*prima, false);
                else
                    g::Connessione(connessione_)
                        ->Execute(QStringLiteral("DELETE * FROM CatalogoDocumenti WHERE ID = ?"),
                                  {V(qint64(d.id))});
            });
        });
        throw vb::Errore(numero, messaggio, QStringLiteral("CatalogoDocumenti"));
    };
    const QString nome = NomeFile(d.titolo);
    const auto fatto = [&] {
        // The fingerprint reaches the caller only when the file has followed too; after a failure
        // the caller keeps the one it had.
        if (verifica.scritta) *verifica.scritta = scritta;
        return d;
    };
    // When the title gives the name of an existing file there is nothing to rename or create. That
    // file is not rewritten, even if contenutoNuovo holds a value.
    if (EsisteFile(nome)) return fatto();
    const QString file = cartella_ + nome + QStringLiteral(".rtf");
    if (nuovo || caricato.isEmpty()) {
        if (contenutoNuovo) {
            if (const int numero = os::ScriviFileDati(file, *contenutoNuovo); numero != 0)
                ripristina(kErroreFile, QStringLiteral("Impossibile scrivere il file ") + file +
                                            QStringLiteral(" (") + os::DescrizioneErroreSistema(numero) +
                                            QStringLiteral("): il documento non è stato salvato."));
        }
        return fatto();
    }
    // The old file is checked first so that its absence gets its own error number, 53, rather than
    // the general 75 of a failed rename.
    if (!EsisteFile(caricato))
        ripristina(kFileNonTrovato, QStringLiteral("Il file ") + PercorsoFile(caricato) +
                                        QStringLiteral(" non esiste: il documento non è stato salvato."));
    QFile daRinominare(PercorsoFile(caricato));
    // Cleared so that a value left by an earlier call is not taken for the cause of this failure.
    // If it is still 0 after a failed rename, Qt's own text is used.
    errno = 0;
    if (!daRinominare.rename(file)) {
        const int numero = errno;
        ripristina(kErroreFile,
                   QStringLiteral("Impossibile rinominare il file ") + daRinominare.fileName() +
                       QStringLiteral(" in ") + file + QStringLiteral(" (") +
                       (numero != 0 ? os::DescrizioneErroreSistema(numero) : daRinominare.errorString()) +
                       QStringLiteral("): il documento non è stato salvato."));
    }
    return fatto();
}

void CatalogoDocumenti::Elimina(long id) {
    // Read before the deletion, because the title gives the file name and the whole row is needed
    // to restore it.
    const std::optional<Documento> prima = Leggi(id);
    qdGestioneTabelle::EseguiInTransazione(connessione_, [&] {
        g::Connessione(connessione_)
            ->Execute(QStringLiteral("DELETE * FROM CatalogoDocumenti WHERE ID = ?"), {V(qint64(id))});
    });
    if (!prima) return;
    const QString nome = NomeFile(prima->titolo);
    if (!EsisteFile(nome)) return;
    const QString file = PercorsoFile(nome);
    if (QFile::remove(file)) return;
    vb::IgnoraErrori("the failure of the file is the one reported", [&] {
        // Inserted as new with its old ID, since the deletion is already committed.
        qdGestioneTabelle::EseguiInTransazione(connessione_, [&] { scriviRiga(*prima, true); });
    });
    throw vb::Errore(kErroreFile,
                     QStringLiteral("Impossibile eliminare il file ") + file +
                         QStringLiteral(": il documento non è stato eliminato."),
                     QStringLiteral("CatalogoDocumenti"));
}
