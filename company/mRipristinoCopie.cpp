/*
 * Puts back the archives of a company folder from their ".bak" copies made on the same day as
 * DatiGenerali.bak. Ripristina first picks one copy for each archive, then handles the archives
 * one by one: check of the copy, wait for the archive to be free, copy under a temporary name,
 * rename. A failure is noted in the result and the loop goes on, so some archives can be restored
 * while others keep their old data.
 */
#include "company/mRipristinoCopie.h"

#include "archive/mStruttureMDB.h"
#include "company/mFileAzienda.h"
#include "platform/db/Database.h"
#include "platform/os/CopiaFile.h"
#include "platform/os/File.h"
#include "platform/os/Impostazioni.h"
#include "platform/vb/Errore.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QThread>
#include <QTimer>

#include <sqlite3.h>

namespace mRipristinoCopie {

namespace {

int gAttesaMs = 0;

// The day is taken in local time, so two copies made on either side of local midnight belong to
// different days.
QDate giorno(const QString& percorso) {
    return QFileInfo(percorso).lastModified().toLocalTime().date();
}

// A copy is restored only when it is a sound archive of the program.
bool CopiaSana(const QString& copia, QString* motivo) {
    vb::Errore errore(0, {});
    db::ConnessionePtr c = db::Connessione::Apri(copia, os::PasswordArchivi(), &errore);
    if (!c) {
        *motivo = errore.Description();
        return false;
    }
    try {
        // SQLite answers quick_check with the single row "ok" when it finds no damage; any other
        // first row, or none, refuses the copy.
        const QString esito = mStruttureMDB::LeggiTesti(*c, QStringLiteral("PRAGMA quick_check")).value(0);
        c->Close();
        if (esito == QLatin1String("ok")) return true;
        *motivo = QStringLiteral("la copia è danneggiata");
    } catch (const vb::Errore& e) {
        *motivo = e.Description();
    }
    return false;
}

// True when no other connection holds the archive: an exclusive lock can be had at once.
// An archive that cannot be opened at all is not held: the rename over it decides.
bool ArchivioLibero(const QString& archivio) {
    db::ConnessionePtr c = db::Connessione::Apri(archivio, os::PasswordArchivi());
    if (!c) return true;
    sqlite3* h = c->handle();
    // With no busy timeout the lock attempt answers at once; the waiting is left to AttendiLibero,
    // which keeps the window alive meanwhile.
    sqlite3_busy_timeout(h, 0);
    const int rc = sqlite3_exec(h, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr);
    // The lock was only a probe and is given back before closing.
    if (rc == SQLITE_OK) sqlite3_exec(h, "ROLLBACK", nullptr, nullptr, nullptr);
    c->Close();
    // The low byte is the primary SQLite code, so extended codes such as 261 (261 & 0xff = 5,
    // SQLITE_BUSY) count too. Any other error counts as free.
    return (rc & 0xff) != SQLITE_BUSY && (rc & 0xff) != SQLITE_LOCKED;
}

bool AttendiLibero(const QString& archivio) {
    QElapsedTimer orologio;
    orologio.start();
    const qint64 limite = gAttesaMs > 0 ? gAttesaMs : qint64(kAttesaSecondi) * 1000;
    // The archive is tried at least once, even with a tiny limit, then about every 100 ms. The
    // local event loop lets the window repaint between tries, so other events of the program can
    // run during the wait.
    while (!ArchivioLibero(archivio)) {
        if (orologio.elapsed() >= limite) return false;
        QEventLoop ciclo;
        QTimer::singleShot(100, &ciclo, &QEventLoop::quit);
        ciclo.exec();
    }
    return true;
}

}  // namespace

void ImpostaAttesaPerProve(int millisecondi) {
    gAttesaMs = millisecondi;
}

QString ArchivioDellaCopia(const QString& nomeCopia) {
    QString nome = nomeCopia;
    // The order matters: ".bak" has to go first, or a name ending in ".mdb.bak" would get a second
    // ".mdb".
    if (nome.endsWith(QLatin1String(".bak"), Qt::CaseInsensitive)) nome.chop(4);
    if (!nome.endsWith(QLatin1String(".mdb"), Qt::CaseInsensitive)) nome += QStringLiteral(".mdb");
    return nome;
}

Esito Ripristina(const QString& cartellaArg) {
    Esito esito;
    QString cartella = cartellaArg;
    if (!cartella.endsWith(u'/')) cartella += u'/';
    const QString riferimento = os::PercorsoReale(cartella + QStringLiteral("DatiGenerali.bak"));
    if (riferimento.isEmpty()) {
        esito.senzaRiferimento = true;
        return esito;
    }
    const QDate giornoRiferimento = giorno(riferimento);

    // The copies of that day, the newest for each archive.
    QMap<QString, QString> daRipristinare;  // archive name folded -> copy
    QMap<QString, QString> nomiArchivi;     // archive name folded -> name
    for (const QString& nome : os::ElencoFile(cartella + QStringLiteral("*.bak"))) {
        const QString copia = cartella + nome;
        if (giorno(copia) != giornoRiferimento) continue;
        const QString archivio = ArchivioDellaCopia(nome);
        // The folded key makes names that differ only in case, or only by the ".mdb" before
        // ".bak", compete for one archive. With equal times the copy listed first stays.
        const QString chiave = archivio.toCaseFolded();
        if (daRipristinare.contains(chiave) &&
            QFileInfo(daRipristinare[chiave]).lastModified() >= QFileInfo(copia).lastModified())
            continue;
        daRipristinare[chiave] = copia;
        // An archive already on disk keeps its own spelling, so the rename replaces it instead of
        // adding a twin where case counts.
        const QString esistente = os::PercorsoReale(cartella + archivio);
        nomiArchivi[chiave] = esistente.isEmpty() ? archivio : QFileInfo(esistente).fileName();
    }
    for (auto it = daRipristinare.cbegin(); it != daRipristinare.cend(); ++it) {
        const QString nome = nomiArchivi[it.key()];
        const QString archivio = cartella + nome;
        QString motivo;
        if (!CopiaSana(it.value(), &motivo)) {
            esito.falliti << nome + QStringLiteral(": ") + motivo;
            continue;
        }
        if (QFileInfo::exists(archivio) && !AttendiLibero(archivio)) {
            esito.falliti << nome + QStringLiteral(": l'archivio è in uso da un'altra postazione");
            continue;
        }
        const QString provvisorio =
            mFileAzienda::NomeProvvisorio(archivio, NomiDiLavoro::Provvisorio::Ripristino);
        try {
            mFileAzienda::CopiaFile(it.value(), provvisorio);
            mFileAzienda::RinominaSostituendo(provvisorio, archivio);
            os::Sincronizza(cartella);
            esito.ripristinati << nome;
        } catch (const vb::Errore& e) {
            mFileAzienda::RimuoviAlbero(provvisorio);
            esito.falliti << nome + QStringLiteral(": ") + e.Description();
        }
        QCoreApplication::processEvents();
    }
    return esito;
}

}  // namespace mRipristinoCopie
