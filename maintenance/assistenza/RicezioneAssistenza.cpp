/*
 * Receives the service's replies: FiltraRisposte cuts the server's listing to the replies whose
 * protocol is in the log, and Ricevi downloads each one, unpacks it into a folder of its protocol,
 * reads its text and writes a row to the log. The caller must have the log's connection and
 * recordset open. A reply is marked on the server only after its row is written, so one that fails
 * earlier stays there under its name. Failures are gathered in an Esito, which MessaggioEsito puts
 * into words.
 */
#include "maintenance/assistenza/RicezioneAssistenza.h"

#include "archive/qdGestioneTabelle.h"
#include "classlib/cUnzip.h"
#include "maintenance/assistenza/ProtocolloAssistenza.h"
#include "maintenance/assistenza/RichiestaAssistenza.h"
#include "maintenance/assistenza/SessioneAssistenza.h"
#include "maintenance/copie/ArchivioCompresso.h"
#include "platform/com/Fabbrica.h"
#include "platform/db/Database.h"
#include "platform/os/Cartelle.h"
#include "platform/os/File.h"
#include "platform/vb/Errore.h"
#include "platform/vb/IgnoraErrori.h"
#include "platform/vb/Windows1252.h"
#include "platform/zip/Zip.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QScopeGuard>

namespace RicezioneAssistenza {

namespace {

// A reply is small: a text and a few attachments.
constexpr qint64 kMassimoVoce = qint64(256) << 20;
constexpr qint64 kMassimoRisposta = qint64(1) << 30;

// One fixed name serves every reply, so Ricevi deletes the file before each download and again
// after unpacking.
QString nomeLocale() {
    return os::CartellaTemporanea() + QStringLiteral("RispostaAssistenza.QDB");
}

// Every entry of the package is a plain file name inside its folder (after its folders are
// dropped); false with the entry that is not.
bool vociSicure(const QString& pacchetto, QString* causa) {
    QList<zipx::Voce> voci;
    QString errore;
    if (!zipx::ElencaVoci(pacchetto, &voci, &errore)) {
        *causa = QStringLiteral("il pacchetto non si apre (%1)").arg(errore);
        return false;
    }
    // The whole list is checked before anything is unpacked, and the first entry refused ends the
    // check. Of a path such as a/b.txt only "b.txt" goes to NomeVoceValido, since folders are
    // dropped on unpacking.
    for (const zipx::Voce& v : voci) {
        const QString percorso = zipx::PercorsoSicuro(v.nome);
        const QString nome = percorso.section(u'/', -1);
        if (v.collegamento || percorso.isEmpty() ||
            (!v.cartella && !ArchivioCompresso::NomeVoceValido(nome))) {
            *causa = QStringLiteral("contiene la voce non ammessa \"%1\"").arg(v.nome);
            return false;
        }
    }
    return true;
}

// Unpacks the reply into its folder, emptied first; false with the cause.
bool estrai(const QString& pacchetto, const QString& cartella, QString* causa) {
    // Checked before the folder is emptied, so a refused package leaves an earlier extraction
    // untouched.
    if (!vociSicure(pacchetto, causa)) return false;
    // Emptied so that files of an earlier reply are not taken for attachments of this one.
    QDir(cartella).removeRecursively();
    if (!QDir().mkpath(cartella)) {
        *causa = QStringLiteral("impossibile creare la cartella \"%1\"").arg(cartella);
        return false;
    }
    auto unzip = com::Fabbrica::Crea<classlib::cUnzip>();
    if (!unzip) {
        *causa = QStringLiteral("la libreria delle classi non è disponibile");
        return false;
    }
    unzip->setZipFile(pacchetto);
    unzip->setUnzipFolder(cartella);
    unzip->setUseFolderNames(false);
    unzip->setOverwriteExisting(true);
    unzip->setDimensioneMassimaVoce(kMassimoVoce);
    unzip->setDimensioneMassimaEstrazione(kMassimoRisposta);
    unzip->Directory();
    if (!unzip->Unzip()) {
        *causa = QStringLiteral("il pacchetto non si estrae (errore %1)").arg(unzip->LastResult());
        return false;
    }
    return true;
}

}  // namespace

QString CartellaRisposta(const QString& protocollo) {
    return os::CartellaTemporanea() + QStringLiteral("Corvane/") + protocollo + u'/';
}

// Walks the log from the start and moves its cursor, which ends on the match or past the last row.
// An empty log returns before MoveFirst. Texts are equal when ConfrontaTestiJet gives 0, whatever
// QString's own comparison would say.
bool TrovaProtocollo(db::Recordset& log, const QString& protocollo) {
    if (log.RecordCount() == 0) return false;
    for (log.MoveFirst(); !log.Eof(); log.MoveNext())
        if (db::ConfrontaTestiJet(log.Value(QStringLiteral("Protocollo")).Nz().CStr(), protocollo) == 0)
            return true;
    return false;
}

qint64 FiltraRisposte(ftp::ElencoFile& elenco, db::Recordset& log) {
    qint64 totale = 0;
    // Backwards, since removing item i moves the later ones down and a forward loop would skip
    // one. Positions count from 1.
    for (long i = elenco.Count(); i >= 1; --i) {
        const ftp::FileFtp* f = elenco.Item(i);
        if (!ProtocolloAssistenza::NomeRisposta(f->Name) ||
            !TrovaProtocollo(log, ProtocolloAssistenza::ProtocolloRisposta(f->Name))) {
            elenco.Remove(i);
            continue;
        }
        totale += f->Size;
    }
    return totale;
}

// Gives all rows of a practice the same last date and state. The rows come newest first, so the
// first one's DataOra is the latest: with messages of 10:00 and 12:00, both rows get 12:00.
// CronologiaAssistenza::Leggi needs the shared date to keep a practice's rows together.
void AggiornaStatoPratica(const QString& protocollo, const QString& stato) {
    const QString nome = QStringLiteral("tmpSupporto");
    // The key is read too, so that the rows can be written.
    qdGestioneTabelle::ApriRecordsetLegato(
        kConnessione,
        QStringLiteral(
            "SELECT ID, DataOra, DataUltimoMsg, Stato FROM ServizioAssistenza WHERE Protocollo = ? "
            "ORDER BY DataOra DESC"),
        {vb::Variante(protocollo)}, db::adOpenDynamic, db::adLockOptimistic, nome);
    const auto chiudi = qScopeGuard([&] {
        vb::IgnoraErrori("the recordset may not have opened",
                         [&] { qdGestioneTabelle::ChiudiRecordset(nome); });
    });
    db::Recordset& rs = qdGestioneTabelle::Recordset(nome);
    if (rs.Eof()) return;
    const vb::Variante ultima = rs.Value(QStringLiteral("DataOra"));
    for (; !rs.Eof(); rs.MoveNext()) {
        rs.SetValue(QStringLiteral("DataUltimoMsg"), ultima);
        rs.SetValue(QStringLiteral("Stato"), vb::Variante(stato));
        rs.Update();
    }
}

// Each reply stands alone: a failure is noted and the loop goes on to the next. The loop looks at
// a cancellation only between replies.
Esito Ricevi(SessioneAssistenza& sessione, ftp::ElencoFile& elenco, QProgressBar* barra,
             QLabel* etcUserInfo) {
    Esito esito;
    db::Recordset& log = qdGestioneTabelle::Recordset(kRecordset);
    const long n = elenco.Count();
    sessione.AvviaOrologio();
    // Held at once and resumed round each download, so that unpacking and writing the log do not
    // count as transfer time.
    sessione.SospendiOrologio();
    for (long k = 1; k <= n && !sessione.lFtpAnnullato; ++k) {
        ftp::FileFtp* voce = elenco.Item(k);
        const QString nome = voce->Name;
        if (etcUserInfo)
            etcUserInfo->setText(QStringLiteral("Ricezione %1 di %2 messaggi in corso...").arg(k).arg(n));
        const QString locale = nomeLocale();
        QFile::remove(locale);
        sessione.RiprendiOrologio();
        const int scaricato = sessione.AttendiFtp(
            sessione.objFtp()->DownloadFile(nome, locale, true, qMax<qint64>(voce->Size, 0)));
        sessione.SospendiOrologio();
        // The tag carries the bytes of the replies gone through, failed ones included, as the base
        // for the running download's progress.
        if (barra)
            barra->setProperty("Tag",
                               QString::number(barra->property("Tag").toString().toLongLong() + voce->Size));
        const auto scarta = [&](const QString& causa) {
            esito.scartate << nome + QStringLiteral(": ") + causa;
        };
        if (scaricato != 0) {
            scarta(QStringLiteral("ricezione non riuscita (%1)")
                       .arg(sessione.objFtp()->DescrizioneUltimoEsito(scaricato)));
            continue;
        }
        const QString protocollo = ProtocolloAssistenza::ProtocolloRisposta(nome);
        const QString cartella = CartellaRisposta(protocollo);
        QString causa;
        const bool estratta = estrai(locale, cartella, &causa);
        QFile::remove(locale);
        if (!estratta) {
            scarta(causa);
            continue;
        }
        const QString richiesta = os::PercorsoReale(cartella + RichiestaAssistenza::kNomeFile);
        QFile file(richiesta);
        if (richiesta.isEmpty() || !QFileInfo(richiesta).isFile() || !file.open(QIODevice::ReadOnly)) {
            scarta(QStringLiteral("manca il testo \"%1\"").arg(RichiestaAssistenza::kNomeFile));
            continue;
        }
        const QString testo = vb::Windows1252::DaUtf8OWindows1252(file.readAll());
        file.close();
        // The date of the text unpacked, the time of the listing, as values.
        voce->DateTime = QDateTime(QFileInfo(richiesta).lastModified().date(), voce->DateTime.time());
        // The text goes before the folder is looked at, so whatever remains is an attachment.
        QFile::remove(richiesta);
        const bool prova = nome.toUpper().contains(QLatin1String("PROVA"));
        const bool allegati =
            !QDir(cartella).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty();
        try {
            // The new row and the update of its practice stand or fall together.
            qdGestioneTabelle::EseguiInTransazione(kConnessione, [&] {
                // The pending row is cancelled here, or it would stay in the recordset shared with
                // the next replies; the rethrow lets EseguiInTransazione see the failure.
                try {
                    log.AddNew();
                    log.SetValue(QStringLiteral("Programma"), vb::Variante("Corvane"));
                    log.SetValue(QStringLiteral("Utente"), vb::Variante(QString()));
                    log.SetValue(QStringLiteral("DataOra"), vb::Variante(voce->DateTime));
                    log.SetValue(QStringLiteral("Protocollo"), vb::Variante(protocollo));
                    log.SetValue(QStringLiteral("Oggetto"), vb::Variante(QString()));
                    log.SetValue(QStringLiteral("Descrizione"),
                                 vb::Variante(RichiestaAssistenza::Descrizione(testo)));
                    log.SetValue(QStringLiteral("Allegati"), vb::Variante(allegati));
                    // The history shows any type other than "I" as written by the service, and any
                    // state other than "A" as closed.
                    log.SetValue(QStringLiteral("Tipo"), vb::Variante("R"));
                    log.SetValue(QStringLiteral("Stato"), vb::Variante("C"));
                    log.Update();
                    // After the update, so that the new row is among those read and its date can
                    // become the practice's last one.
                    AggiornaStatoPratica(protocollo, QStringLiteral("C"));
                } catch (const vb::Errore&) {
                    vb::IgnoraErrori("the row that failed is dropped", [&] { log.CancelUpdate(); });
                    throw;
                }
            });
        } catch (const vb::Errore& e) {
            scarta(QStringLiteral("registrazione non riuscita (%1)").arg(e.Description()));
            continue;
        }
        // From here the reply counts as received even if marking it fails. A renamed file no
        // longer fits NomeRisposta, so FiltraRisposte drops it from later listings; a test reply
        // is deleted instead.
        ++esito.ricevute;
        // Marked on the server only now that the row is in the log.
        const quint64 segna =
            prova ? sessione.objFtp()->DeleteFile(nome)
                  : sessione.objFtp()->RenameFile(nome, ProtocolloAssistenza::NomeRicevuto(nome));
        if (sessione.AttendiFtp(segna) != 0) esito.nonSegnate << nome;
    }
    return esito;
}

// Empty when there is nothing to tell; the blank line separates the two lists only when both are
// present.
QString MessaggioEsito(const Esito& esito) {
    QString testo;
    if (!esito.scartate.isEmpty())
        testo += QStringLiteral(
                     "Non è stato possibile ricevere queste risposte, che restano sul server del Servizio "
                     "Assistenza:\r\n") +
                 esito.scartate.join(QStringLiteral("\r\n"));
    if (!esito.nonSegnate.isEmpty()) {
        if (!testo.isEmpty()) testo += QStringLiteral("\r\n\r\n");
        testo += QStringLiteral(
                     "Queste risposte sono state ricevute ma non è stato possibile segnarle come ricevute "
                     "sul server, dove restano:\r\n") +
                 esito.nonSegnate.join(QStringLiteral("\r\n"));
    }
    return testo;
}

}  // namespace RicezioneAssistenza
