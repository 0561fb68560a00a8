/*
 * Keeps a print job's pages as rows of an SQLite work file and reads them back one page at a time.
 * Crea must come first: it fixes the CSV columns and prepares the insert that ScriviRigaCSV
 * reuses. Each write joins the running transaction or begins one, and Conferma or Chiudi ends it;
 * the reader has a connection of its own, so it sees rows only once they are committed. On
 * reading, codifica::LeggiRiga turns each Font and Dato pair into a RigaSpool, and pairs it
 * rejects are left out.
 */
#include "printengine/Spool.h"

#include "printengine/CodificaSpool.h"

#include "platform/db/TipiJet.h"
#include "platform/os/Cartelle.h"
#include "platform/vb/Stringhe.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace printengine {

namespace {

const QString kOrigine = QStringLiteral("QDPrn3.Spool");

vb::Errore chiuso() {
    return vb::Errore(
        91, QStringLiteral("Il lavoro di stampa non è aperto: nessuna pagina può essere scritta."), kOrigine);
}

// The reader never sees CampoCSV, so the letter carries the alignment into the table. The number
// starts at 1 and keeps names distinct: a right-aligned third column is R3.
QString nomeCampoCSV(int numero, const CampoCSV& c) {
    return (c.destra ? QStringLiteral("R") : QStringLiteral("L")) + QString::number(numero);
}

// SQLite does not enforce a declared text size, so the CHECK does. Width 20 for a left-aligned
// second column gives L2 as TEXT(20), limited to 20 characters; width 0, a negative one or 256
// gives an unlimited LONGTEXT. LarghezzeCSV later tells the two apart by this declared type.
QString definizioneCampoCSV(int numero, const CampoCSV& c) {
    const QString nome = nomeCampoCSV(numero, c);
    if (c.larghezza >= 1 && c.larghezza <= 255)
        return db::NomeSql(nome) +
               QStringLiteral(" TEXT(%1) CONSTRAINT %2 CHECK(length(%3) <= %1)")
                   .arg(c.larghezza)
                   .arg(db::NomeSql(QLatin1String(db::kPrefissoVincoloLunghezza) + nome), db::NomeSql(nome));
    return db::NomeSql(nome) + QStringLiteral(" LONGTEXT");
}

}  // namespace

QString Spool::NomeFile() {
    return QStringLiteral("SPOOL.MDB");
}

// The folder's text must already end with a separator, since the name is appended directly.
QString Spool::Percorso() {
    const QString cartella = os::CartellaTemporanea();
    return cartella.isEmpty() ? QString() : cartella + NomeFile();
}

// The commit in Chiudi can throw, and an exception leaving a destructor ends the program.
Spool::~Spool() {
    try {
        Chiudi();
    } catch (const std::exception&) {
        // Closing at destruction: the rows are lost with the job that is being dropped.
    }
}

bool Spool::Crea(const QString& percorso, const QList<CampoCSV>& colonne, vb::Errore* errore) {
    // Lets go of an earlier spool before its file is deleted below. Unlike Chiudi, this asks for
    // no commit.
    db_.reset();
    try {
        const QString cartella = QFileInfo(os::CartellaTemporanea()).canonicalFilePath();
        // Canonical paths resolve links and "..", so only the real folder matches. A folder that
        // does not exist gives an empty path; without the first test, two missing folders would
        // compare equal.
        if (cartella.isEmpty() ||
            QFileInfo(QFileInfo(percorso).absolutePath()).canonicalFilePath() != cartella)
            throw vb::Errore(
                75,
                QStringLiteral("Lo spool \"%1\" deve stare nella cartella temporanea privata.").arg(percorso),
                kOrigine);
        // Tables left by an earlier job would make the CREATE TABLE statements fail.
        if (QFile::exists(percorso) && !QFile::remove(percorso))
            throw vb::Errore(70, QStringLiteral("Impossibile eliminare il file \"%1\".").arg(percorso),
                             kOrigine);
        vb::Errore e(0, {});
        // Plain SQLite, without a key: the private temporary folder guards it.
        db::ConnessionePtr c = db::Connessione::ApriFileLavoro(percorso, true, false, &e);
        // Thrown so that the one handler below reports this failure like the others.
        if (!c) throw e;
        // A spool is made afresh by every job: nothing is gained by waiting for the disk at each
        // page, and a job that breaks off leaves nothing to recover.
        c->EseguiNativo(QStringLiteral("PRAGMA synchronous = OFF"));
        c->EseguiNativo(QStringLiteral("PRAGMA journal_mode = MEMORY"));
        // No collation of the archives on these columns: any SQLite reader can sort them.
        c->EseguiNativo(
            QStringLiteral("CREATE TABLE \"Spool\" (\"Dato\" TEXT(150) CONSTRAINT \"jetlen_Dato\" "
                           "CHECK(length(\"Dato\") <= 150), "
                           "\"Font\" TEXT(50) CONSTRAINT \"jetlen_Font\" CHECK(length(\"Font\") <= 50), "
                           "\"Pagina\" LONG DEFAULT 0)"));
        // ID and Pagina must stay the first two fields: RigheCSV takes the values from index 2
        // onwards.
        QStringList campi{QStringLiteral("\"ID\" INTEGER PRIMARY KEY AUTOINCREMENT"),
                          QStringLiteral("\"Pagina\" LONG DEFAULT 0")};
        // Names and placeholders grow together, so each value meets its field. Columns L1 and R2
        // give the fields Pagina, L1, R2 and three question marks; ID is left out because SQLite
        // numbers it.
        QStringList nomi{QStringLiteral("\"Pagina\"")};
        QStringList segnaposto{QStringLiteral("?")};
        for (int i = 0; i < colonne.size(); ++i) {
            campi << definizioneCampoCSV(i + 1, colonne.at(i));
            nomi << db::NomeSql(nomeCampoCSV(i + 1, colonne.at(i)));
            segnaposto << QStringLiteral("?");
        }
        c->EseguiNativo(QStringLiteral("CREATE TABLE \"CSV\" (%1)").arg(campi.join(QStringLiteral(", "))));
        inserisciCSV_ = QStringLiteral("INSERT INTO \"CSV\" (%1) VALUES (%2)")
                            .arg(nomi.join(QStringLiteral(", ")), segnaposto.join(QStringLiteral(", ")));
        colonneCSV_ = int(colonne.size());
        // Set only when both tables exist, so a spool that failed halfway does not count as open.
        db_ = c;
        return true;
    } catch (const vb::Errore& e) {
        if (errore) *errore = e;
        db_.reset();
        return false;
    }
}

bool Spool::Aperto() const {
    return db_ && db_->IsOpen();
}

// The first row after a commit begins the next transaction. Without one, SQLite would commit each
// insert by itself and a reader could see half a page.
void Spool::avvia() {
    if (!Aperto()) throw chiuso();
    if (!db_->InTransazione()) db_->BeginTrans();
}

void Spool::ScriviRiga(const QString& font, const QString& dato, long pagina) {
    avvia();
    db_->EseguiNativo(
        QStringLiteral("INSERT INTO \"Spool\" (\"Dato\", \"Font\", \"Pagina\") VALUES (?, ?, ?)"),
        {vb::Variante(dato), vb::Variante(font), vb::Variante(pagina)});
}

void Spool::ScriviRigaCSV(long pagina, const QStringList& valori) {
    if (!Aperto()) throw chiuso();
    // Checked before avvia, so a refused row does not begin a transaction.
    if (valori.size() > colonneCSV_)
        throw vb::Errore(3265,
                         QStringLiteral("La tabella CSV ha %1 colonne: la colonna %2 non esiste (le colonne "
                                        "vanno definite prima di IniziaStampa).")
                             .arg(colonneCSV_)
                             .arg(valori.size()),
                         kOrigine);
    avvia();
    QList<vb::Variante> parametri{vb::Variante(pagina)};
    // Missing values are filled with empty strings, because the insert expects one parameter per
    // placeholder: with three columns and one value, the page, the value and two blanks.
    for (int i = 0; i < colonneCSV_; ++i)
        parametri << vb::Variante(i < valori.size() ? valori.at(i) : QString());
    db_->EseguiNativo(inserisciCSV_, parametri);
}

void Spool::Conferma() {
    if (Aperto() && db_->InTransazione()) db_->CommitTrans();
}

void Spool::Chiudi() {
    if (!db_) return;
    // The member is emptied before the commit. If that throws, the spool already counts as closed
    // and the destructor does not try again.
    db::ConnessionePtr c = std::move(db_);
    db_.reset();
    if (c->IsOpen() && c->InTransazione()) c->CommitTrans();
    c->Close();
}

bool LettoreSpool::Apri(const QString& percorso, vb::Errore* errore) {
    vb::Errore e(0, {});
    // A failed opening also drops any earlier connection, as db_ takes the empty result.
    db_ = db::Connessione::ApriFileLavoro(percorso, false, true, &e);
    if (!db_ && errore) *errore = e;
    return db_ != nullptr;
}

bool LettoreSpool::Aperto() const {
    return db_ && db_->IsOpen();
}

void LettoreSpool::Chiudi() {
    if (db_) db_->Close();
    db_.reset();
}

QList<RigaSpool> LettoreSpool::Pagina(long pagina, bool ordinePerFont, bool togliSpazi) const {
    if (!Aperto()) throw chiuso();
    db::Recordset rs;
    // rowid grows with each insert, so it gives the order written; with ordinePerFont it still
    // settles the order among rows of equal Font.
    rs.Open(ordinePerFont
                ? QStringLiteral("SELECT Font, Dato FROM Spool WHERE Pagina = ? ORDER BY Font, rowid")
                : QStringLiteral("SELECT Font, Dato FROM Spool WHERE Pagina = ? ORDER BY rowid"),
            db_, db::adOpenStatic, db::adLockReadOnly, {vb::Variante(pagina)});
    QList<RigaSpool> righe;
    righe.reserve(int(rs.RecordCount()));
    for (; !rs.Eof(); rs.MoveNext()) {
        if (auto r = codifica::LeggiRiga(rs.Value(0).testo(), rs.Value(1).testo(), togliSpazi)) righe << *r;
    }
    return righe;
}

QList<std::pair<QString, RigaSpool>> LettoreSpool::PaginaConFont(long pagina) const {
    if (!Aperto()) throw chiuso();
    db::Recordset rs;
    rs.Open(QStringLiteral("SELECT Font, Dato FROM Spool WHERE Pagina = ? ORDER BY rowid"), db_,
            db::adOpenStatic, db::adLockReadOnly, {vb::Variante(pagina)});
    QList<std::pair<QString, RigaSpool>> righe;
    righe.reserve(int(rs.RecordCount()));
    for (; !rs.Eof(); rs.MoveNext()) {
        const QString font = rs.Value(0).testo();
        // Font is cut to 50 characters here as in FontTesti, so the PDF renderer finds the same
        // text under which it registered the font.
        if (auto r = codifica::LeggiRiga(font, rs.Value(1).testo(), false)) righe.append({font.left(50), *r});
    }
    return righe;
}

QStringList LettoreSpool::FontTesti(long primaPagina, long ultimaPagina) const {
    if (!Aperto()) throw chiuso();
    db::Recordset rs;
    // Both ends of the range are included; a first page beyond the last gives an empty list.
    rs.Open(QStringLiteral("SELECT DISTINCT Font FROM Spool WHERE Pagina >= ? AND Pagina <= ? AND "
                           "Instr( Font, ':' ) = 0"),
            db_, db::adOpenStatic, db::adLockReadOnly,
            {vb::Variante(primaPagina), vb::Variante(ultimaPagina)});
    QStringList font;
    for (; !rs.Eof(); rs.MoveNext()) font << rs.Value(0).testo().left(50);
    return font;
}

QStringList LettoreSpool::Immagini(long primaPagina, long ultimaPagina) const {
    if (!Aperto()) throw chiuso();
    db::Recordset rs;
    rs.Open(QStringLiteral("SELECT DISTINCT Dato FROM Spool WHERE Pagina >= ? AND Pagina <= ? AND "
                           "Mid(Font, 1, 5) = ' IMG:'"),
            db_, db::adOpenStatic, db::adLockReadOnly,
            {vb::Variante(primaPagina), vb::Variante(ultimaPagina)});
    QStringList percorsi;
    for (; !rs.Eof(); rs.MoveNext()) percorsi << vb::Trim(rs.Value(0).testo());
    // DISTINCT compares the stored text, so a path with and without trailing blanks arrives twice
    // and becomes equal only after Trim.
    percorsi.removeDuplicates();
    return percorsi;
}

QList<QStringList> LettoreSpool::RigheCSV(long pagina) const {
    if (!Aperto()) throw chiuso();
    db::Recordset rs;
    rs.Open(QStringLiteral("SELECT * FROM CSV WHERE Pagina = ? ORDER BY ID"), db_, db::adOpenStatic,
            db::adLockReadOnly, {vb::Variante(pagina)});
    QList<QStringList> righe;
    for (; !rs.Eof(); rs.MoveNext()) {
        QStringList valori;
        for (int i = 2; i < rs.FieldCount(); ++i) valori << rs.Value(i).testo();
        righe << valori;
    }
    return righe;
}

QStringList LettoreSpool::CampiCSV() const {
    QStringList nomi;
    // A closed spool gives no names here, while the other queries raise an error.
    if (!Aperto()) return nomi;
    for (const auto& c : db_->Colonne(QStringLiteral("CSV")))
        if (c.Nome != QLatin1String("ID") && c.Nome != QLatin1String("Pagina")) nomi << c.Nome;
    return nomi;
}

QList<int> LettoreSpool::LarghezzeCSV() const {
    if (!Aperto()) throw chiuso();
    // The anchor keeps LONGTEXT from matching, so memo fields go on to be measured.
    static const QRegularExpression testo(QStringLiteral("^TEXT\\s*\\((\\d+)\\)"),
                                          QRegularExpression::CaseInsensitiveOption);
    QList<int> larghezze;
    QStringList massimi;  // the memo fields, measured in one query
    QList<int> posizioni;
    for (const auto& c : db_->Colonne(QStringLiteral("CSV"))) {
        if (c.Nome == QLatin1String("ID") || c.Nome == QLatin1String("Pagina")) continue;
        const QRegularExpressionMatch m = testo.match(c.TipoDichiarato.trimmed());
        if (m.hasMatch()) {
            larghezze << m.captured(1).toInt();
            continue;
        }
        // Remembers where the measured width belongs; the 0 added below holds that place. With L1
        // TEXT(20), R2 memo and L3 TEXT(5), the list is 20, 0, 5 and the position 1; a longest R2
        // of 312 makes it 20, 312, 5.
        posizioni << int(larghezze.size());
        // As the Jet query of the table had it: "Max( Len( R3 ) ) AS 4", the field's position
        // as the name of its result.
        massimi << QStringLiteral("Max( Len( [%1] ) ) AS [%2]").arg(c.Nome).arg(larghezze.size() + 2);
        larghezze << 0;
    }
    // With no memo field the SELECT would have nothing to list.
    if (massimi.isEmpty()) return larghezze;
    db::Recordset rs;
    rs.Open(QStringLiteral("SELECT ") + massimi.join(QStringLiteral(", ")) + QStringLiteral(" FROM CSV"), db_,
            db::adOpenStatic, db::adLockReadOnly);
    if (!rs.Eof())
        for (int i = 0; i < posizioni.size(); ++i) {
            const vb::Variante v = rs.Value(i);
            // Max over a table without rows still returns one row, holding null.
            larghezze[posizioni.at(i)] = v.IsNull() ? 0 : int(v.CLng());
        }
    return larghezze;
}

}  // namespace printengine
