/*
 * Turns a schedule's stored RTF table into a complete document, writes it to a fixed file name and
 * shows it. AnteprimaMacro runs the whole chain: it resolves the folder, reads the Macro row,
 * wraps the table with Documento, writes it with ScriviDocumento and hands the path to Apri.
 * Errors raised along the way and the message filled in by Apri end in one message box.
 */
#include "notes/AnteprimaProspetto.h"

#include "archive/TabellaPercorsi.h"
#include "archive/qdGestioneTabelle.h"
#include "notes/ElaboratoreTesti.h"
#include "notes/frmAnteprimaRTF.h"
#include "notes/qdRichText.h"
#include "platform/db/Database.h"
#include "platform/os/File.h"
#include "platform/os/PermessiDati.h"
#include "platform/vb/Errore.h"
#include "platform/vb/MsgBox.h"
#include "platform/vb/Windows1252.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QWidget>
#include <QtDebug>

namespace AnteprimaProspetto {

namespace {

const QString kElaborato = QStringLiteral("Elaborato.rtf");

const QString kFileAperto = QStringLiteral("Errore nell'apertura del file o file già aperto!");

vb::Errore fileAperto() {
    return vb::Errore(kErroreFileAperto, kFileAperto, QStringLiteral("AnteprimaProspetto"));
}

// The schedule stored in the Macro row of the year in line; raises when there is none.
QString prospettoSalvato(const QString& codiceMacro) {
    db::Recordset rs;
    rs.Open(QStringLiteral("SELECT ProspettoRtf FROM Macro WHERE CodiceMacro = ?"),
            qdGestioneTabelle::Connessione(QStringLiteral("dbEsercizio")), db::adOpenStatic,
            db::adLockReadOnly, {vb::Variante(codiceMacro)});
    if (rs.Eof())
        throw vb::Errore(
            kErroreFileAperto,
            QStringLiteral("Il prospetto %1 non è presente nell'archivio dell'esercizio.").arg(codiceMacro),
            QStringLiteral("AnteprimaProspetto"));
    return rs.Value(QStringLiteral("ProspettoRtf")).testo();
}

}  // namespace

QByteArray Documento(const QByteArray& prospettoRtf) {
    return qdRichText::InizioDocumentoRtf(QString(), false) + prospettoRtf + qdRichText::FineDocumentoRtf();
}

QString ScriviDocumento(const QString& cartella, const QByteArray& documento) {
    // The folder must end with a separator, because the file name is also appended to it directly.
    // The path found by FileNellaCartella may be spelled differently from that one, so the lock
    // file is looked for beside both.
    const QString percorso = os::FileNellaCartella(cartella, kElaborato);
    // The office suite keeps this file beside a document open in it: the document is not
    // touched, as the system would refuse to replace a file in use.
    if (QFileInfo::exists(ElaboratoreTesti::FileBlocco(cartella + kElaborato)) ||
        QFileInfo::exists(ElaboratoreTesti::FileBlocco(percorso)))
        throw fileAperto();
    QFile::remove(os::FileNellaCartella(cartella, QStringLiteral("Temporaneo.rtf")));
    QFile::remove(percorso);
    QFile f(cartella + kElaborato);
    if (!os::ApriFileDati(f)) throw fileAperto();
    // A short write or a failed flush counts as failure: buffered bytes may leave the program only
    // at the flush. The partial file is removed, so that no truncated document stays behind to be
    // opened.
    if (f.write(documento) != documento.size() || !f.flush()) {
        f.close();
        QFile::remove(f.fileName());
        throw fileAperto();
    }
    f.close();
    return f.fileName();
}

QString TitoloAnteprima() {
    return QStringLiteral("Anteprima prospetto");
}

bool Apri(const QString& percorso, const QString& cartella, QWidget* proprietario, QString* errore) {
    if (!ElaboratoreTesti::ComandoPer(percorso).programma.isEmpty())
        return ElaboratoreTesti::Apri(percorso, cartella, errore);
    QFile f(percorso);
    if (!f.open(QIODevice::ReadOnly)) {
        if (errore) *errore = QStringLiteral("Il file specificato non esiste: ") + percorso;
        return false;
    }
    frmAnteprimaRTF anteprima(proprietario);
    anteprima.Visualizza(f.readAll(), TitoloAnteprima());
    return true;
}

bool AnteprimaMacro(const QString& codiceMacro, QWidget* finestra) {
    QString causa;
    const QString cartella = TabellaPercorsi::Voce(TabellaPercorsi::kDocumentiEsercizio);
    const QString reale = os::PercorsoReale(cartella);
    if (reale.isEmpty() || !QFileInfo(reale).isDir()) {
        causa = QStringLiteral("La cartella dei documenti dell'esercizio %1 non esiste.")
                    .arg(QDir::toNativeSeparators(cartella));
    } else {
        // The added slash meets the need of ScriviDocumento for a folder ending in a separator.
        const QString sua = QDir(reale).path() + u'/';
        try {
            const QByteArray documento = Documento(vb::Windows1252::Codifica(prospettoSalvato(codiceMacro)));
            // ScriviDocumento runs first, as an argument: when it raises, Apri is not called and
            // the catch below sets the cause. When Apri itself returns false, it has causa to fill
            // and control falls through to the message.
            if (Apri(ScriviDocumento(sua, documento), sua, finestra, &causa)) return true;
        } catch (const vb::Errore& e) {
            // The message box already opens with this text, so causa stays empty and the text is
            // not shown twice.
            if (e.Description() != kFileAperto) causa = e.Description();
        }
    }
    qWarning().noquote() << "Anteprima del prospetto" << codiceMacro << "non aperta:" << causa;
    vb::MsgBox(causa.isEmpty() ? kFileAperto : kFileAperto + u'\n' + causa, vb::vbCritical,
               finestra ? finestra->windowTitle() : QString(), finestra);
    return false;
}

}  // namespace AnteprimaProspetto
