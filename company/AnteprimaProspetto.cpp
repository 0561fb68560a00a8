/*
 * Exports one stored schedule as an RTF file and hands it to the viewer. Anteprima drives the run:
 * ScriviDocumento checks the folder and the lock file, reads the Macro row, has Documento build
 * the bytes and returns the path, which then goes to Apri. A failure travels back as an empty path
 * plus a cause text, and only Anteprima logs it and shows it to the user. The file name is fixed,
 * so each successful write replaces the schedule exported before it.
 */
#include "company/AnteprimaProspetto.h"

#include "archive/TabellaPercorsi.h"
#include "archive/qdGestioneTabelle.h"
#include "notes/AnteprimaProspetto.h"
#include "notes/ElaboratoreTesti.h"
#include "notes/qdRichText.h"
#include "platform/db/Database.h"
#include "platform/os/CopiaFile.h"
#include "platform/os/File.h"
#include "platform/os/PermessiDati.h"
#include "platform/vb/MsgBox.h"
#include "platform/vb/Windows1252.h"

#include <QDir>
#include <QFileInfo>
#include <QWidget>
#include <QtDebug>

namespace AnteprimaProspetto {

namespace {

// Lets a caller record the cause and return the empty, failing path in one statement; errore may
// be null.
QString fallito(QString* errore, const QString& causa) {
    if (errore) *errore = causa;
    return {};
}

}  // namespace

QString NomeDocumento() {
    return QStringLiteral("Elaborato.rtf");
}

QByteArray Documento(const QString& prospetto) {
    return qdRichText::InizioDocumentoRtf(QString(), false) + vb::Windows1252::Codifica(prospetto) +
           qdRichText::FineDocumentoRtf();
}

QString ScriviDocumento(const QString& codiceMacro, QString* errore) {
    const QString cartella = TabellaPercorsi::Voce(TabellaPercorsi::kDocumentiEsercizio);
    // The resolved path is used for the work, but the message below quotes the configured one,
    // since the resolved one may be empty.
    const QString reale = os::PercorsoReale(cartella);
    if (reale.isEmpty() || !QFileInfo(reale).isDir())
        return fallito(errore, QStringLiteral("La cartella dei documenti dell'esercizio %1 non esiste.")
                                   .arg(QDir::toNativeSeparators(cartella)));
    const QString percorso = QDir(reale).filePath(NomeDocumento());
    if (QFileInfo::exists(ElaboratoreTesti::FileBlocco(percorso)))
        return fallito(errore,
                       QStringLiteral("Il file %1 è aperto in un altro programma: chiuderlo e riprovare.")
                           .arg(percorso));
    QString prospetto;
    // The recordset lives only inside this block, so it is destroyed before the file is written;
    // the text is copied out to prospetto first.
    try {
        db::Recordset rs;
        rs.Open(QStringLiteral("SELECT ProspettoRtf FROM Macro WHERE CodiceMacro = ?"),
                qdGestioneTabelle::Connessione(QStringLiteral("dbEsercizio")), db::adOpenStatic,
                db::adLockReadOnly, {vb::Variante(codiceMacro)});
        if (rs.Eof())
            return fallito(errore,
                           QStringLiteral("Il prospetto %1 non è presente nell'archivio dell'esercizio.")
                               .arg(codiceMacro));
        prospetto = rs.Value(QStringLiteral("ProspettoRtf")).testo();
    } catch (const vb::Errore& e) {
        return fallito(errore, QStringLiteral("Errore %1 %2").arg(e.Number()).arg(e.Description()));
    }
    // Written beside the file under a temporary name and renamed over it.
    if (const int numero = os::ScriviFileDati(percorso, Documento(prospetto)); numero != 0)
        return fallito(errore, QStringLiteral("Il file %1 non può essere scritto: %2")
                                   .arg(percorso, os::DescrizioneErroreSistema(numero)));
    return percorso;
}

bool Anteprima(const QString& codiceMacro, QWidget* finestra) {
    const QString titolo = finestra ? finestra->windowTitle() : QString();
    QString causa;
    const QString percorso = ScriviDocumento(codiceMacro, &causa);
    // Apri runs only when there is a path. Whichever step fails fills causa, so the log and the
    // message below serve both.
    if (!percorso.isEmpty() &&
        AnteprimaProspetto::Apri(percorso, QFileInfo(percorso).absolutePath(), finestra, &causa))
        return true;
    qWarning().noquote() << "Anteprima del prospetto" << codiceMacro << "non aperta:" << causa;
    vb::MsgBox(QStringLiteral("Errore nell'apertura del file o file già aperto!\n") + causa, vb::vbCritical,
               titolo, finestra);
    return false;
}

}  // namespace AnteprimaProspetto
