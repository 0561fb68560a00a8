/*
 * Keeps each attachment as a row of DatiDittaDocumenti in a year archive and a file in the
 * attachments folder of the company. The folder is shared by all the years, so UsatoAltrove
 * decides whether a file may be renamed or removed, or has to stay for another row. Aggiungi,
 * Modifica and Elimina change the row inside the transaction of an OperazioneAnnullabile and pass
 * their file steps through the same object, so that row and file stand or fall together.
 * ImpostaCartella records the folder from which Cartella and Percorso build every path.
 */
#include "company/mAllegatiAzienda.h"

#include "archive/TabellaPercorsi.h"
#include "company/mCatalogoAziende.h"
#include "company/mFileAzienda.h"
#include "platform/os/File.h"
#include "platform/os/PermessiDati.h"
#include "platform/vb/IgnoraErrori.h"

#include <QDir>
#include <QFileInfo>

namespace mAllegatiAzienda {

namespace {

constexpr int kByteNome = 255;  // the longest file name of the file systems
// Both path separators are listed along with the characters Windows refuses, so that a name is a
// single path component.
const QString kVietati = QStringLiteral("/\\:*?\"<>|");

// Leaves by exception, so callers need no return after it. Aggiungi and Modifica make their checks
// before opening the transaction, and a refusal there leaves archive and folder untouched.
[[noreturn]] void rifiuta(const QString& messaggio) {
    throw vb::Errore(5, messaggio, QStringLiteral("Allegati"));
}

void controlla(const QString& nome, const QString& estensione) {
    if (nome.isEmpty()) rifiuta(QStringLiteral("Il nome del file è obbligatorio."));
    if (auto e = ControllaEstensione(estensione)) rifiuta(*e);
    if (auto n = ControllaNome(nome, estensione)) rifiuta(*n);
}

// Strips every trailing slash but keeps a lone one: "/dati/x//" becomes "/dati/x", while "/" stays
// the root.
QString senzaBarra(QString p) {
    while (p.size() > 1 && p.endsWith(u'/')) p.chop(1);
    return p;
}

// canonicalFilePath resolves links and is empty for a file that does not exist; without the test
// for empty, two missing files would count as the same archive.
bool stessoArchivio(const QString& a, const QString& b) {
    const QString ca = QFileInfo(a).canonicalFilePath();
    return !ca.isEmpty() && ca == QFileInfo(b).canonicalFilePath();
}

// Whether a row of the archive, other than idEscluso (0: none), names the file.
bool nominato(db::Connessione& c, const QString& nomeFile, long long idEscluso) {
    if (!c.EsisteTabella(QStringLiteral("DatiDittaDocumenti"))) return false;
    db::Recordset rs;
    rs.Open(QStringLiteral("SELECT ID, NomeFile, EstensioneFile FROM DatiDittaDocumenti"),
            c.shared_from_this(), db::adOpenStatic, db::adLockReadOnly);
    for (; !rs.Eof(); rs.MoveNext()) {
        if (idEscluso != 0 && rs.Value(0).CLng() == idEscluso) continue;
        // Name and extension are joined before comparing, because the same file can be split in
        // two ways: "conti.old" with ".pdf" and "conti" with ".old.pdf" are both conti.old.pdf.
        const QString altro = rs.Value(1).Nz().testo() + rs.Value(2).Nz().testo();
        if (db::ConfrontaTestiJet(altro, nomeFile) == 0) return true;
    }
    return false;
}

// The ID is left to the archive, which is why Aggiungi has to read it back. The values travel as
// parameters, so an apostrophe in a name or note needs no escaping.
void nuovaRiga(db::Connessione& c, const QString& nome, const QString& estensione, const QString& note) {
    c.EseguiNativo(
        QStringLiteral("INSERT INTO DatiDittaDocumenti (NomeFile, EstensioneFile, DataSistema, Note) "
                       "VALUES (?, ?, ?, ?)"),
        {nome, estensione, QDateTime::currentDateTime(), note});
}

}  // namespace

// Splits at the last dot and leaves the dot with the extension: "C:\dati\conti.old.pdf" gives
// "conti.old" and ".pdf". Without a dot, or with one only at the start as in ".profile", the whole
// is the name and the extension stays empty. Either kind of slash ends the folder part.
FileScelto DaPercorso(const QString& percorso) {
    FileScelto f;
    f.percorso = percorso;
    QString nomeFile = percorso;
    const int barra = qMax(nomeFile.lastIndexOf(u'/'), nomeFile.lastIndexOf(u'\\'));
    nomeFile = nomeFile.mid(barra + 1);
    const int punto = nomeFile.lastIndexOf(u'.');
    if (punto <= 0) {
        f.nome = nomeFile;
    } else {
        f.nome = nomeFile.left(punto);
        f.estensione = nomeFile.mid(punto);
    }
    return f;
}

QString Cartella() {
    return TabellaPercorsi::Voce(TabellaPercorsi::kAllegati);
}

// With no company in line it returns an empty string and changes nothing. The company path is
// joined to the folder name as it is, so it must already end with a slash.
QString ImpostaCartella() {
    const QString ditta = TabellaPercorsi::Voce(TabellaPercorsi::kDittaInLinea);
    if (ditta.isEmpty()) return {};
    // A folder that came from Windows with another case is the same folder.
    const QString reale = os::PercorsoReale(ditta + QStringLiteral("Allegati"));
    // The folder is recorded with exactly one closing slash, because Percorso appends the file
    // name directly to it.
    const QString cartella = reale.isEmpty() ? ditta + QStringLiteral("Allegati/") : senzaBarra(reale) + u'/';
    TabellaPercorsi::PercorsoLavoro(TabellaPercorsi::kAllegati, cartella);
    os::CreaCartellaDati(cartella);
    return cartella;
}

QString NomeFile(const QString& nome, const QString& estensione) {
    return nome + estensione;
}

QString Percorso(const QString& nome, const QString& estensione) {
    return Cartella() + NomeFile(nome, estensione);
}

// Returns the reason for the refusal, or nothing if the name is acceptable. Characters and length
// are checked on name and extension together, the rules about dots on the name alone.
std::optional<QString> ControllaNome(const QString& nome, const QString& estensione) {
    const QString intero = NomeFile(nome, estensione);
    const auto sbagliato = [&](const QString& perche) {
        return QStringLiteral("Il nome del file \"%1\" non è valido: %2").arg(nome, perche);
    };
    for (const QChar c : intero) {
        if (kVietati.contains(c))
            return sbagliato(QStringLiteral("non può contenere i caratteri / \\ : * ? \" < > |."));
        // The category test also covers the control characters from 0x80 to 0x9F, which the two
        // comparisons before it do not reach.
        if (c.unicode() < 0x20 || c.unicode() == 0x7F || c.category() == QChar::Other_Control)
            return sbagliato(QStringLiteral("non può contenere caratteri di controllo."));
    }
    if (nome == QLatin1String(".") || nome == QLatin1String(".."))
        return sbagliato(QStringLiteral("non può essere \".\" o \"..\"."));
    if (nome.startsWith(u'.')) return sbagliato(QStringLiteral("non può cominciare con un punto."));
    // The limit is in bytes, not characters. An "è" takes two bytes in UTF-8, so 125 of them with
    // ".pdf" make 254 and pass, while 126 make 256 and are refused.
    if (intero.toUtf8().size() > kByteNome)
        return sbagliato(QStringLiteral("è troppo lungo (al più %1 byte con l'estensione).").arg(kByteNome));
    return std::nullopt;
}

// The limit counts the dot, so the message subtracts one to speak of the characters after it. An
// empty extension is accepted.
std::optional<QString> ControllaEstensione(const QString& estensione) {
    if (estensione.size() <= kLunghezzaEstensione) return std::nullopt;
    return QStringLiteral(
               "L'estensione del file \"%1\" è troppo lunga: sono ammessi al più %2 caratteri dopo il "
               "punto.")
        .arg(estensione)
        .arg(kLunghezzaEstensione - 1);
}

bool Esiste(const QString& nome, const QString& estensione) {
    const QString percorso = Percorso(nome, estensione);
    // exists() follows links and is false for one whose target is gone, hence isSymLink;
    // PercorsoReale adds a file already there under another case.
    return QFileInfo(percorso).exists() || QFileInfo(percorso).isSymLink() ||
           !os::PercorsoReale(percorso).isEmpty();
}

// idEscluso is a row of the open archive only. That archive is searched first and then skipped in
// the loop, where it would be searched again without the exclusion. The other years are searched
// with 0, since the same ID there belongs to an unrelated row. Without a connection, every year
// archive is searched.
bool UsatoAltrove(const db::ConnessionePtr& esercizio, const QString& nome, const QString& estensione,
                  long long idEscluso) {
    const QString nomeFile = NomeFile(nome, estensione);
    if (esercizio && nominato(*esercizio, nomeFile, idEscluso)) return true;
    const QString ditta = TabellaPercorsi::Voce(TabellaPercorsi::kDittaInLinea);
    for (const QString& archivio : os::ElencoFile(ditta + QStringLiteral("Esercizio*.mdb"))) {
        const QString percorso = ditta + archivio;
        if (esercizio && stessoArchivio(percorso, esercizio->Percorso())) continue;
        bool usato = true;  // an archive that cannot be read may name it
        vb::IgnoraErrori("a year archive that cannot be read counts as naming the file", [&] {
            db::ConnessionePtr altro = mCatalogoAziende::ApriArchivio(percorso);
            usato = nominato(*altro, nomeFile, 0);
        });
        if (usato) return true;
    }
    return false;
}

QList<Allegato> Leggi(db::Connessione& esercizio) {
    QList<Allegato> r;
    db::Recordset rs;
    rs.Open(QStringLiteral("SELECT * FROM DatiDittaDocumenti ORDER BY NomeFile"),
            esercizio.shared_from_this(), db::adOpenStatic, db::adLockReadOnly);
    for (; !rs.Eof(); rs.MoveNext()) {
        Allegato a;
        a.id = rs.Value(QStringLiteral("ID")).CLng();
        a.nome = rs.Value(QStringLiteral("NomeFile")).Nz().testo();
        a.estensione = rs.Value(QStringLiteral("EstensioneFile")).Nz().testo();
        a.note = rs.Value(QStringLiteral("Note")).Nz().testo();
        // A row without a date leaves dataSistema at its default instead of converting a null.
        const vb::Variante quando = rs.Value(QStringLiteral("DataSistema"));
        if (!quando.IsNull() && !quando.IsEmpty()) a.dataSistema = quando.CDate();
        r.append(a);
    }
    return r;
}

long long Aggiungi(OperazioneAnnullabile& op, const db::ConnessionePtr& esercizio, const QString& origine,
                   const QString& nome, const QString& estensione, const QString& note) {
    controlla(nome, estensione);
    if (!QFileInfo(origine).isFile())
        rifiuta(QStringLiteral("Il file \"%1\" non esiste o non è un file.").arg(origine));
    if (Esiste(nome, estensione))
        rifiuta(QStringLiteral("Il file \"%1\" è già presente nella cartella degli allegati.")
                    .arg(NomeFile(nome, estensione)));
    op.Transazione(esercizio);
    op.Passo(QStringLiteral("riga"));
    nuovaRiga(*esercizio, nome, estensione, note);
    // The transaction holds the archive for writing: the greatest counter is the new row's.
    db::Recordset rs;
    rs.Open(QStringLiteral("SELECT MAX(ID) AS Nuovo FROM DatiDittaDocumenti"), esercizio, db::adOpenStatic,
            db::adLockReadOnly);
    const long long id = rs.Value(0).CLng();
    rs.Close();
    const QString cartella = senzaBarra(Cartella());
    if (!QFileInfo(cartella).isDir()) {
        op.Passo(QStringLiteral("cartella"));
        op.NuovaCartella(cartella);
    }
    // The destination is given to op before the copy starts, so op already knows of the file if
    // the copy breaks off halfway.
    const QString destinazione = op.Nuovo(Percorso(nome, estensione));
    op.Passo(QStringLiteral("copia"));
    mFileAzienda::CopiaFile(origine, destinazione);
    return id;
}

// The extension cannot be changed here: the same one serves the old and the new path, and the
// UPDATE leaves it out, as it does the date.
void Modifica(OperazioneAnnullabile& op, const db::ConnessionePtr& esercizio, long long id,
              const QString& nomePrecedente, const QString& nome, const QString& estensione,
              const QString& note) {
    controlla(nome, estensione);
    // Going from "Conti" to "conti", Esiste would find the attachment's own file and refuse, so a
    // change of case only skips that check.
    const bool stessoNome = nome.compare(nomePrecedente, Qt::CaseInsensitive) == 0;
    if (!stessoNome && Esiste(nome, estensione))
        rifiuta(QStringLiteral("Il file \"%1\" è già presente nella cartella degli allegati.")
                    .arg(NomeFile(nome, estensione)));
    op.Transazione(esercizio);
    op.Passo(QStringLiteral("riga"));
    esercizio->EseguiNativo(
        QStringLiteral("UPDATE DatiDittaDocumenti SET NomeFile = ?, Note = ? WHERE ID = ?"),
        {nome, note, id});
    if (nome == nomePrecedente) return;
    // The name on disk may differ in case from the one in the row, so the rename starts from the
    // path actually found.
    const QString attuale = os::PercorsoReale(Percorso(nomePrecedente, estensione));
    if (attuale.isEmpty()) return;  // no file to rename: the row alone changes
    const QString nuovo = Percorso(nome, estensione);
    op.Passo(QStringLiteral("file"));
    // The row already carries the new name, and its id is excluded as well, so only other rows of
    // this year or of the other archives can hold the file back.
    if (UsatoAltrove(esercizio, nomePrecedente, estensione, id)) {
        // Another year keeps the file under its name; this year gets a copy under the new one.
        // A change of case only names the same file there: it stays as it is.
        if (stessoNome) return;
        mFileAzienda::CopiaFile(attuale, op.Nuovo(nuovo));
    } else {
        // A change of case only too is one rename: no kill can leave the file under a name between.
        op.Sposta(attuale, nuovo);
    }
}

void Elimina(OperazioneAnnullabile& op, const db::ConnessionePtr& esercizio, long long id,
             const QString& nome, const QString& estensione) {
    // A second row of this same year naming the file counts as sharing too, and then only the row
    // is deleted.
    const bool condiviso = UsatoAltrove(esercizio, nome, estensione, id);
    op.Transazione(esercizio);
    op.Passo(QStringLiteral("riga"));
    esercizio->EseguiNativo(QStringLiteral("DELETE FROM DatiDittaDocumenti WHERE ID = ?"), {id});
    if (condiviso) return;
    const QString file = os::PercorsoReale(Percorso(nome, estensione));
    if (file.isEmpty()) return;
    // The file is removed only at confirmation, so an operation undone before then still has it.
    // The path is captured by value because the function runs after this method has returned.
    op.AllaConferma([file] { mFileAzienda::RimuoviAlbero(file); });
}

}  // namespace mAllegatiAzienda
