#include "company/mFileAzienda.h"

#include "archive/NomiDiLavoro.h"
#include "platform/db/Database.h"
#include "platform/os/CopiaFile.h"
#include "platform/os/File.h"
#include "platform/os/Impostazioni.h"
#include "platform/os/PermessiDati.h"
#include "platform/vb/Errore.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>

namespace mFileAzienda {

namespace {

const QString kOrigine = QStringLiteral("Gestione aziende");

QByteArray nativo(const QString& percorso) {
    return QFile::encodeName(percorso);
}

QString senzaBarra(const QString& percorso) {
    QString p = percorso;
    while (p.size() > 1 && p.endsWith(u'/')) p.chop(1);
    return p;
}

bool esisteVoce(const QString& percorso) {
    struct stat st;
    return ::lstat(nativo(senzaBarra(percorso)).constData(), &st) == 0;
}

}  // namespace

QString NomeProvvisorio(const QString& percorso, NomiDiLavoro::Provvisorio motivo) {
    const QFileInfo fi(senzaBarra(percorso));
    const QString cartella = fi.absolutePath() + u'/';
    for (;;) {
        const QString nome =
            QStringLiteral(".%1.%2-%3")
                .arg(fi.fileName(), NomiDiLavoro::Motivo(motivo))
                .arg(QRandomGenerator::global()->generate() % 1000000u, 6, 10, QLatin1Char('0'));
        if (!esisteVoce(cartella + nome)) return cartella + nome;
    }
}

void ErroreSistema(int numero, const QString& percorso) {
    // The error numbers are those the callers tell apart; the text is the system's cause.
    long codice = 75;
    switch (numero) {
        case ENOENT:
            codice = 53;
            break;
        case ENOTDIR:
            codice = 76;
            break;
        case EEXIST:
        case ENOTEMPTY:
            codice = 58;
            break;
        case ENOSPC:
        case EDQUOT:
            codice = 61;
            break;
        case EACCES:
        case EPERM:
        case EROFS:
            codice = 70;
            break;
        default:
            break;
    }
    QString testo = os::DescrizioneErroreSistema(numero);
    if (!testo.isEmpty()) testo[0] = testo[0].toUpper();
    throw vb::Errore(codice, testo + QStringLiteral(": '") + senzaBarra(percorso) + u'\'', kOrigine);
}

void CreaCartella(const QString& percorso) {
    // The mode of the data folders: the owner's only, or the group's in a shared folder.
    const QString cartella = senzaBarra(percorso);
    const mode_t modo = os::PermessiPer(QFileInfo(cartella).absolutePath()).cartella;
    if (::mkdir(nativo(cartella).constData(), modo) != 0) ErroreSistema(errno, percorso);
    ::chmod(nativo(cartella).constData(), modo);
}

namespace {

// True when both names lead to one file or folder (a name of it in another case, on a share that
// ignores case).
bool stessaVoce(const QString& a, const QString& b) {
    struct stat sa, sb;
    return ::lstat(nativo(a).constData(), &sa) == 0 && ::lstat(nativo(b).constData(), &sb) == 0 &&
           sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

}  // namespace

void RinominaSenzaSostituire(const QString& daArg, const QString& aArg, const QSet<QString>* nomi) {
    const QString da = senzaBarra(daArg);
    const QString a = senzaBarra(aArg);
    // Data folders come from Windows: a name that differs only in case is the same name, taken
    // unless it is the very file renamed (a change of case only, made in one step).
    if (esisteVoce(a)) {
        if (!stessaVoce(da, a)) ErroreSistema(EEXIST, a);
        // A share that ignores case: the name changes in place.
        if (::rename(nativo(da).constData(), nativo(a).constData()) != 0) ErroreSistema(errno, a);
        return;
    }
    const qsizetype barra = a.lastIndexOf(u'/');
    if (const QString reale =
            os::PercorsoRealeTra(a.left(barra + 1), a.mid(barra + 1), barra < 0 ? nullptr : nomi);
        !reale.isEmpty() && !stessaVoce(da, reale))
        ErroreSistema(EEXIST, a);
    if (!os::RinominaSenzaSostituire(da, a)) ErroreSistema(errno, errno == ENOENT ? da : a);
}

void RinominaSostituendo(const QString& da, const QString& a) {
    if (std::rename(nativo(senzaBarra(da)).constData(), nativo(senzaBarra(a)).constData()) != 0)
        ErroreSistema(errno, a);
}

bool RimuoviAlbero(const QString& percorsoArg) {
    const QString percorso = senzaBarra(percorsoArg);
    struct stat st;
    if (::lstat(nativo(percorso).constData(), &st) != 0) return errno == ENOENT;
    if (!S_ISDIR(st.st_mode)) return ::unlink(nativo(percorso).constData()) == 0;
    // The first entry that stays is the cause told, not the folder left not empty by it.
    int primo = 0;
    const QFileInfoList voci =
        QDir(percorso).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& v : voci)
        if (!RimuoviAlbero(percorso + u'/' + v.fileName()) && primo == 0) primo = errno;
    if (::rmdir(nativo(percorso).constData()) == 0 && primo == 0) return true;
    if (primo != 0) errno = primo;
    return false;
}

void CopiaFile(const QString& da, const QString& a) {
    if (!os::CopiaFile(da, a, nullptr, os::Destinazione::Nuova)) {
        const int numero = errno;
        ErroreSistema(numero, QFileInfo(da).isReadable() ? a : da);
    }
    if (!os::Sincronizza(a)) ErroreSistema(errno, a);
}

bool FileDiLavoro(const QString& nome) {
    if (nome.contains(QLatin1String(".InUso."), Qt::CaseInsensitive) ||
        nome.endsWith(QLatin1String(".Flag"), Qt::CaseInsensitive) || nome.endsWith(QLatin1String(".tmp~")) ||
        nome.endsWith(QLatin1String(".part~")))
        return true;
    return NomiDiLavoro::TipoDiario(nome).has_value() || NomiDiLavoro::NomeDiarioRipristino(nome);
}

namespace {

// The sizes of the files a copy of the tree writes (the files of work left out).
void dimensioniAlbero(const QString& cartella, QList<qint64>* dimensioni) {
    for (const QFileInfo& v : QDir(cartella).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                                           QDir::NoDotAndDotDot)) {
        if (v.isSymLink()) continue;
        if (v.isDir())
            dimensioniAlbero(v.filePath(), dimensioni);
        else if (!FileDiLavoro(v.fileName()))
            *dimensioni << v.size();
    }
}

// The data about to be written at destinazione (an archive, or a folder) fit its disk with the
// margin the program leaves there (os::kMargineSpazio); else error 3026, as the engine says a full
// disk, naming the sizes, before anything is written.
void controllaSpazio(const QString& origine, const QString& destinazione, const QList<qint64>& dimensioni,
                     bool cartella) {
    const QString dove = QFileInfo(destinazione).absolutePath();
    const QString manca =
        os::SpazioMancante(dove, os::SpazioPerFile(dove, dimensioni), QStringLiteral("da copiare"));
    if (!manca.isEmpty())
        throw vb::Errore(3026,
                         QStringLiteral("Spazio su disco insufficiente per %1 '%2' (copia di '%3'): %4")
                             .arg(cartella ? QStringLiteral("la cartella") : QStringLiteral("l'archivio"),
                                  destinazione, origine, manca),
                         kOrigine);
}

void copiaAlbero(const QString& da, const QString& a, const std::function<void(const QString&)>& perOgniFile);

}  // namespace

void CopiaAlbero(const QString& daArg, const QString& aArg,
                 const std::function<void(const QString&)>& perOgniFile) {
    QList<qint64> dimensioni;
    dimensioniAlbero(senzaBarra(daArg), &dimensioni);
    controllaSpazio(senzaBarra(daArg), senzaBarra(aArg), dimensioni, true);
    copiaAlbero(senzaBarra(daArg), senzaBarra(aArg), perOgniFile);
}

namespace {

void copiaAlbero(const QString& da, const QString& a,
                 const std::function<void(const QString&)>& perOgniFile) {
    CreaCartella(a);
    const QFileInfoList voci = QDir(da).entryInfoList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& v : voci) {
        const QString origine = da + u'/' + v.fileName();
        const QString destinazione = a + u'/' + v.fileName();
        if (!v.isDir() && FileDiLavoro(v.fileName())) continue;
        if (v.isSymLink()) {
            if (!QFile::link(v.symLinkTarget(), destinazione)) ErroreSistema(EIO, destinazione);
        } else if (v.isDir()) {
            copiaAlbero(origine, destinazione, perOgniFile);
        } else if (v.isFile()) {
            if (perOgniFile) perOgniFile(origine);
            CopiaFile(origine, destinazione);
        }
    }
    // Errors ignored: the data are written already.
    os::Sincronizza(a);
}

}  // namespace

void EsportaArchivio(const QString& origine, const QString& destinazione, const QString& chiaveOrigine) {
    controllaSpazio(origine, destinazione, {QFileInfo(origine).size()}, false);
    vb::Errore errore(0, {});
    db::ConnessionePtr sorgente = db::Connessione::Apri(
        origine, chiaveOrigine.isEmpty() ? os::PasswordArchivi() : chiaveOrigine, &errore);
    if (!sorgente) throw errore;
    if (!db::Connessione::CreaArchivio(destinazione, os::PasswordArchivi(), &errore)) throw errore;
    const QString alias = QStringLiteral("qdcopia");
    try {
        // The rows go over table by table: the relations are checked by the tables as they
        // are, not row by row while the copy is half made.
        sorgente->EseguiNativo(QStringLiteral("PRAGMA foreign_keys = OFF"));
        sorgente->Attach(destinazione, alias, os::PasswordArchivi());
        try {
            sorgente->EseguiNativo(QStringLiteral("SELECT sqlcipher_export(?)"), {alias});
        } catch (const vb::Errore& e) {
            sorgente->Detach(alias);
            // The disk that is full is the copy's.
            if (e.Number() == 3026)
                throw vb::Errore(
                    3026,
                    QStringLiteral("Spazio su disco insufficiente per l'archivio '%1'.").arg(destinazione),
                    e.Source());
            throw;
        } catch (...) {
            sorgente->Detach(alias);
            throw;
        }
        sorgente->Detach(alias);
        sorgente->Close();
        os::Sincronizza(destinazione);
    } catch (...) {
        sorgente->Close();
        QFile::remove(destinazione);
        throw;
    }
}

}  // namespace mFileAzienda
