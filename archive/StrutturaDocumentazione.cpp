/*
 * Documents the structure of the archives twice from one stream of calls: as HTML pages and as
 * rows of a database table. A run starts with IniziaDocumentazione, announces an archive, then for
 * each table the table, its fields and the closing of its page, and ends with FineDocumentazione.
 * Two function-local statics carry the context between calls, one for the rows and one for the
 * pages. A field call therefore names no table: it belongs to the one last announced, so the order
 * of calls decides where it lands.
 */
#include "archive/StrutturaDocumentazione.h"

#include "archive/TabellaPercorsi.h"
#include "platform/db/Database.h"
#include "platform/db/TipiJet.h"
#include "platform/os/Cartelle.h"
#include "platform/os/File.h"
#include "platform/os/Impostazioni.h"
#include "platform/os/PermessiDati.h"
#include "platform/vb/Errore.h"
#include "platform/vb/IgnoraErrori.h"

#include <QDir>
#include <QFile>

namespace qdNoteTecniche {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// The language's path/file access error: a documentation page that could not be written.
constexpr long kErroreAccessoFile = 75;

// The connection is null until CreaTabellaStrutture succeeds and again after ChiudiNoteTecniche.
// The two texts remember the archive and table last announced, from which the keys of later rows
// are built.
struct StatoProgetto {
    db::ConnessionePtr progetto;
    QString archivio;
    QString tabella;
};

// The run's pages: where they go, the one being built and those that could not be written.
struct StatoPagine {
    QString cartella;
    QString archivio;
    PaginaTabella pagina;
    QStringList nonScritte;
};

StatoPagine& Pagine() {
    static StatoPagine p;
    return p;
}

StatoProgetto& Stato() {
    static StatoProgetto s;
    return s;
}

// Adds one row of any of the three kinds, naming only the columns that kind fills: two for an
// archive, three for a table, eight for a field. Raises 3709 when no project archive is open, so a
// row is never dropped silently.
void Inserisci(const QString& chiave, const QString& mdb, const QString& tabella, const QString& campo,
               const QString& descrizione, const QString& formato, const QString& exCampo,
               const QString& commento, bool rigaCampo) {
    auto& s = Stato();
    if (!s.progetto) throw vb::Errore(3709, QStringLiteral("L'archivio di progetto non è aperto."));
    // Values travel bound, so an apostrophe in a description is stored as it is.
    QList<vb::Variante> valori{chiave, mdb};
    QString colonne = QStringLiteral("ChiaveStruttura, MDB");
    // A field row takes the Tabella column even when its text is empty. Columns and values grow in
    // the same order, because the placeholders are matched by position.
    if (!tabella.isEmpty() || rigaCampo) {
        colonne += QStringLiteral(", Tabella");
        valori << tabella;
    }
    if (rigaCampo) {
        colonne += QStringLiteral(", Campo, Descrizione, Formato, ExCampo, Commento");
        valori << campo << descrizione << formato << exCampo << commento;
    }
    QString segnaposto;
    // One placeholder per value: a table row has three values and gives "?, ?, ?".
    for (int i = 0; i < valori.size(); ++i) segnaposto += i ? QStringLiteral(", ?") : QStringLiteral("?");
    s.progetto->EseguiNativo(
        QStringLiteral("INSERT INTO StrutturaTabelle (%1) VALUES (%2)").arg(colonne, segnaposto), valori);
}

}  // namespace

QString TestoOPuntini(const QString& testo) {
    return testo.isEmpty() ? QStringLiteral("…") : testo;
}

QString PercorsoProgetto() {
    const QString cartella = TabellaPercorsi::PercorsoLavoro(TabellaPercorsi::kProgramma);
    const QString nome =
        cartella + QStringLiteral("Progetto") + QStringLiteral("Corvane") + QStringLiteral(".mdb");
    // The name as found on disk wins over the one built here; when nothing is found the built name
    // is returned, so the caller still has a path to try to open.
    const QString reale = os::PercorsoReale(nome);
    return reale.isEmpty() ? nome : reale;
}

void CreaTabellaStrutture() {
    auto& s = Stato();
    // The connection of an earlier run is let go first, so if anything below raises, no stale
    // connection is left for Inserisci to write through.
    s.progetto.reset();
    const QString percorso = PercorsoProgetto();
    // Apri fills this in when it returns no connection, and it is then thrown as it stands.
    vb::Errore errore(0, QString());
    auto progetto = db::Connessione::Apri(percorso, os::PasswordArchivi(), &errore);
    if (!progetto) throw errore;
    vb::IgnoraErrori("there may be no table from a previous run",
                     [&] { progetto->EseguiNativo(QStringLiteral("DROP TABLE StrutturaTabelle")); });
    using namespace db;
    const QStringList campi{
        DefinizioneCampo(QStringLiteral("ID"), dbLong, 0, false, true),
        DefinizioneCampo(QStringLiteral("ChiaveStruttura"), dbText, 100, false),
        DefinizioneCampo(QStringLiteral("MDB"), dbText, 30, false),
        DefinizioneCampo(QStringLiteral("Tabella"), dbText, 50, false),
        DefinizioneCampo(QStringLiteral("Campo"), dbText, 50, false),
        DefinizioneCampo(QStringLiteral("Descrizione"), dbMemo, 0, false),
        DefinizioneCampo(QStringLiteral("Formato"), dbText, 10, false),
        DefinizioneCampo(QStringLiteral("ExCampo"), dbText, 10, false),
        DefinizioneCampo(QStringLiteral("Commento"), dbMemo, 0, false),
    };
    progetto->EseguiNativo(QStringLiteral("CREATE TABLE StrutturaTabelle (") +
                           campi.join(QStringLiteral(", ")) + QLatin1Char(')'));
    // The connection is shared only once the table exists; a failed CREATE TABLE therefore leaves
    // the state closed. The archive and table names are cleared so that no key is built from the
    // previous run.
    s.progetto = progetto;
    s.archivio.clear();
    s.tabella.clear();
}

void ChiudiNoteTecniche() {
    auto& s = Stato();
    if (s.progetto) s.progetto->Close();
    s.progetto.reset();
}

void RigaStrutturaArchivio(const QString& archivio) {
    Stato().archivio = archivio;
    // The archive name serves both as the key and as the MDB value. The current table is left as
    // it was, so a table must be announced before the fields of a new archive.
    Inserisci(archivio, archivio, {}, {}, {}, {}, {}, {}, false);
}

void RigaStrutturaTabella(const QString& tabella) {
    auto& s = Stato();
    s.tabella = tabella;
    // Keys nest with a double underscore: archive "A" and table "T" give "A__T", and a field "C"
    // of that table gives "A__T__C".
    Inserisci(s.archivio + QStringLiteral("__") + tabella, s.archivio, tabella, {}, {}, {}, {}, {}, false);
}

void RigaStrutturaCampo(const QString& campo, const QString& descrizione, const QString& formato,
                        const QString& exNome, const QString& nota) {
    auto& s = Stato();
    Inserisci(s.archivio + QStringLiteral("__") + s.tabella + QStringLiteral("__") + campo, s.archivio,
              s.tabella, campo, descrizione, formato, exNome, nota, true);
}

void PaginaTabella::Inizia(const QString& tabella, const QString& suffisso, const QString& archivio) {
    // The suffix goes into the page name only; the heading and the structure row show the table
    // without it. A non-empty name is also what marks the page as started.
    nome_ = tabella + suffisso;
    const QStringList righe{
        QStringLiteral("<html>"),
        QStringLiteral("<head>"),
        QStringLiteral("<meta charset=\"utf-8\">"),
        QStringLiteral("<title>Struttura database CORVANE</title>"),
        QStringLiteral("</head>"),
        QStringLiteral("<body>"),
        QStringLiteral("<BR><HR><BR>"),
        QStringLiteral("<p><font size='5'>") + tabella + QStringLiteral("</font></p>"),
        QStringLiteral("<p><font size='3'>(database: ") + archivio + QStringLiteral(")</font></p>"),
        QStringLiteral("<table border='1' width='100%' cellspacing='0'>"),
        QStringLiteral("  <tr>"),
        QStringLiteral("    <td width='5%' bgcolor='#C0C0C0' align='center'>Nome "
                       "campo</td>"),
        QStringLiteral("    <td width='45%' bgcolor='#C0C0C0' "
                       "align='center'>Descrizione</td>"),
        QStringLiteral("    <td width='5%' bgcolor='#C0C0C0' align='center'>Formato</td>"),
        QStringLiteral("    <td width='5%' bgcolor='#C0C0C0' align='center'>ExNome</td>"),
        QStringLiteral("    <td width='40%' bgcolor='#C0C0C0' "
                       "align='center'>Note aggiuntive</td>"),
        QStringLiteral("  </tr>"),
    };
    // Assigning instead of appending discards whatever an unfinished page had left behind.
    testo_ = righe.join(kCrLf) + kCrLf;
}

void PaginaTabella::AggiungiCampo(const QString& campo, const QString& descrizione, const QString& formato,
                                  const QString& exNome, const QString& nota) {
    // A field row ends without a line break: the next row, or the end of the
    // table, follows on the same line.
    testo_ += QStringLiteral("  <tr>") + kCrLf;
    testo_ += QStringLiteral("    <td width='5%'>") + campo + QStringLiteral("</td>") + kCrLf;
    testo_ +=
        QStringLiteral("    <td width='45%'>") + TestoOPuntini(descrizione) + QStringLiteral("</td>") + kCrLf;
    testo_ +=
        QStringLiteral("    <td width='5%' align='center'>") + formato + QStringLiteral("</td>") + kCrLf;
    testo_ += QStringLiteral("    <td width='5%' align='center'>") + TestoOPuntini(exNome) +
              QStringLiteral("</td>") + kCrLf;
    // Only the "…" of an empty note is centred; a real note keeps the default alignment. This is
    // why the caller must pass the note as it is, not already replaced.
    testo_ += QStringLiteral("    <td width='40%'") +
              (nota.isEmpty() ? QStringLiteral(" align='center'") : QString()) + QLatin1Char('>') +
              TestoOPuntini(nota) + QStringLiteral("</td>") + kCrLf;
    testo_ += QStringLiteral("  </tr>");
}

bool PaginaTabella::Scrivi(const QString& cartella) {
    testo_ += QStringLiteral("</table>") + kCrLf + QStringLiteral("</body>") + kCrLf +
              QStringLiteral("</html>") + kCrLf;
    // Name and content are copied out before the members are cleared, so every return below leaves
    // the page empty and Iniziata false, even after a failure.
    const QString nome = nome_;
    const QByteArray contenuto = testo_.toUtf8();
    nome_.clear();
    testo_.clear();
    if (!QDir().mkpath(cartella)) return false;
    const QString percorso = cartella + QStringLiteral("__") + nome + QStringLiteral(".HTM");
    // A page of another case from an earlier run is replaced, not kept beside the
    // new one.
    const QString vecchia = os::PercorsoReale(percorso);
    // Only a file whose name differs in case is removed; one of exactly the same name is simply
    // written over.
    if (!vecchia.isEmpty() && vecchia != percorso) QFile::remove(vecchia);
    return os::ScriviFileDati(percorso, contenuto) == 0;
}

void IniziaDocumentazione(const QString& cartella) {
    auto& p = Pagine();
    p.cartella = os::NormalizzaPercorso(cartella);
    p.nonScritte.clear();
    // File names are appended directly to the folder here and in Scrivi, so the separator has to
    // be in place before the old pages are listed.
    if (!p.cartella.endsWith(QLatin1Char('/'))) p.cartella += QLatin1Char('/');
    for (const QString& vecchia : os::ElencoFile(p.cartella + QStringLiteral("__*.htm")))
        QFile::remove(p.cartella + vecchia);
    CreaTabellaStrutture();
}

void DocumentaArchivio(const QString& archivio) {
    // The archive is kept on the page side as well, because the page header prints it and the row
    // state is separate.
    Pagine().archivio = archivio;
    RigaStrutturaArchivio(archivio);
}

void DocumentaTabella(const QString& tabella, const QString& suffisso) {
    auto& p = Pagine();
    // Starting the page replaces any page still in progress, so ChiudiPagina has to come before
    // the next table or the previous page is lost.
    p.pagina.Inizia(tabella, suffisso, p.archivio);
    RigaStrutturaTabella(tabella);
}

void DocumentaCampo(const QString& campo, const QString& descrizione, const QString& formato,
                    const QString& exNome, const QString& nota) {
    // The page receives the raw texts, since AggiungiCampo puts in the "…" itself and needs to see
    // whether the note is empty. The row gets them already replaced. The format goes unchanged to
    // both.
    Pagine().pagina.AggiungiCampo(campo, descrizione, formato, exNome, nota);
    RigaStrutturaCampo(campo, TestoOPuntini(descrizione), formato, TestoOPuntini(exNome),
                       TestoOPuntini(nota));
}

void ChiudiPagina() {
    auto& p = Pagine();
    // Closing with no page started does nothing, so a second call neither writes a file nor
    // reports a failure.
    if (!p.pagina.Iniziata()) return;
    // The name is taken before writing because Scrivi clears it. A failure is only noted, which
    // lets the run go on with the remaining tables.
    const QString nome = p.pagina.NomeFile();
    if (!p.pagina.Scrivi(p.cartella)) p.nonScritte << nome;
}

void FineDocumentazione() {
    // The project archive is closed before the check, so the error below never leaves it open. The
    // list of failed pages stays until the next run starts.
    ChiudiNoteTecniche();
    const auto& p = Pagine();
    if (!p.nonScritte.isEmpty())
        throw vb::Errore(kErroreAccessoFile,
                         QStringLiteral("Pagine della documentazione non scritte nella cartella '%1': %2")
                             .arg(p.cartella, p.nonScritte.join(QStringLiteral(", "))));
}

}  // namespace qdNoteTecniche
