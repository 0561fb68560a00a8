/*
 * Lists the macros of the year archive and opens the table of the chosen one as an RTF document.
 * InizializzaForm gives the frame the archive path; on a choice SelezioneValidate reads the table
 * through Documento and the code through a second query, then passes both to ApriTabella, which
 * writes the working file and opens it. A failure on the way shows a message and sets Annulla.
 */
#include "notes/frmElencoMacro.h"

#include "archive/TabellaPercorsi.h"
#include "archive/mDittaInLinea.h"
#include "archive/qdGestioneStringhe.h"
#include "archive/qdGestioneTabelle.h"
#include "archive/qdSistema.h"
#include "notes/ElaboratoreTesti.h"
#include "notes/qdRichText.h"
#include "platform/os/File.h"
#include "platform/vb/Errore.h"
#include "platform/vb/MsgBox.h"

#include <QFileInfo>
#include <QTableView>

frmElencoMacro::frmElencoMacro(QWidget* genitore) : QWidget(genitore) {
    setObjectName(QStringLiteral("frmElencoMacro"));
    setWindowTitle(QStringLiteral("Elenco macro"));
    resize(640, 480);
    dbgElenco = new QTableView(this);
    dbgElenco->setObjectName(QStringLiteral("dbgElenco"));
    // Built after the table, so that a callback the frame makes meanwhile finds dbgElenco in
    // place.
    qdExplorerBar1 = new qdExplorerBar(this, this);
}

QByteArray frmElencoMacro::Documento(long idMacro) {
    db::Recordset rs;
    rs.Open(QStringLiteral("SELECT ProspettoRtf FROM Macro WHERE ID = ?"),
            qdGestioneTabelle::Connessione(QStringLiteral("dbEsercizio")), db::adOpenStatic,
            db::adLockReadOnly, {qint64(idMacro)});
    const QString testo = rs.Eof() ? QString() : rs.Value(0).Nz().testo();
    // A missing row and an empty text give the same empty array, which SelezioneValidate reports
    // as a macro not present; the RTF opening and closing are put only around a text that exists.
    if (testo.isEmpty()) return {};
    // The stored table is one character per byte.
    return qdRichText::InizioDocumentoRtf(QString(), false) + testo.toLatin1() +
           qdRichText::FineDocumentoRtf();
}

// Codes that differ only in the characters filtered out share one file name.
QString frmElencoMacro::NomeFileLavoro(const QString& codice) {
    return QStringLiteral("Macro") + qdGestioneStringhe::FiltraAlfanumerico(codice, true) +
           QStringLiteral(".rtf");
}

bool frmElencoMacro::ApriTabella(const QString& codice, const QByteArray& documento, QString* errore) {
    const QString percorso = os::ScriviFileTemporaneo(NomeFileLavoro(codice), documento, errore);
    // An empty path means that the file was not written; errore then comes from the writer, not
    // from the word processor.
    if (percorso.isEmpty()) return false;
    return ElaboratoreTesti::Apri(percorso, QFileInfo(percorso).path(), errore);
}

void frmElencoMacro::InizializzaForm(QString& cDatabase, int& nInput) {
    cDatabase = TabellaPercorsi::Voce(TabellaPercorsi::kDittaInLinea) + QStringLiteral("Esercizio") +
                mDittaInLinea::EsercizioInLinea;
    nInput = 0;
}

void frmElencoMacro::SelezioneValidate(long IDRecord, bool& Annulla, long) {
    QByteArray documento;
    QString codice;
    try {
        documento = Documento(IDRecord);
        db::Recordset rs;
        rs.Open(QStringLiteral("SELECT CodiceMacro FROM Macro WHERE ID = ?"),
                qdGestioneTabelle::Connessione(QStringLiteral("dbEsercizio")), db::adOpenStatic,
                db::adLockReadOnly, {qint64(IDRecord)});
        codice = rs.Eof() ? QString() : rs.Value(0).Nz().testo();
    } catch (const vb::Errore& e) {
        vb::MsgBox(e.Description(), vb::vbCritical, windowTitle(), this);
        Annulla = true;
        return;
    }
    if (documento.isEmpty()) {
        vb::MsgBox(QStringLiteral("Macro non presente!"), vb::vbExclamation, windowTitle(), this);
        Annulla = true;
        return;
    }
    QString errore;
    if (!ApriTabella(codice, documento, &errore)) {
        vb::MsgBox(errore, vb::vbCritical, windowTitle(), this);
        Annulla = true;
    }
}

void frmElencoMacro::ElencoSeleziona(bool& lCancelUnload, QString&) {
    lCancelUnload = true;  // the list stays for the next choice
}
