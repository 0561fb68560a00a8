/*
 * Lists the base texts of the notes and opens the chosen one in the editor. InizializzaForm
 * decides once, when the window opens, between the standard and the personalised set and keeps the
 * answer in standard_; title, heading and folder then follow that member. ElencoSeleziona turns
 * the record into a code, the code into a file name, and opens the file if it exists.
 */
#include "notes/frmNotaIntegrativaTestiBase.h"

#include "archive/TabellaPercorsi.h"
#include "archive/mDittaInLinea.h"
#include "archive/qdGestioneTabelle.h"
#include "notes/CreazioneNotaIntegrativa.h"
#include "notes/mEditor.h"
#include "platform/os/File.h"
#include "platform/vb/Errore.h"
#include "platform/vb/MsgBox.h"

#include <QFileInfo>
#include <QTableView>

frmNotaIntegrativaTestiBase::frmNotaIntegrativaTestiBase(QWidget* genitore) : QWidget(genitore) {
    setObjectName(QStringLiteral("frmNotaIntegrativaTestiBase"));
    setWindowTitle(QStringLiteral("Paragrafi base"));
    resize(680, 480);
    dbgElenco = new QTableView(this);
    dbgElenco->setObjectName(QStringLiteral("dbgElenco"));
    qdExplorerBar1 = new qdExplorerBar(this, this);
}

void frmNotaIntegrativaTestiBase::InizializzaForm(QString& cDatabase, int& nInput) {
    const std::optional<vb::Variante> v =
        mDittaInLinea::VariabiliGlobali().Valore(QStringLiteral("Standard"));
    // A missing variable counts as the standard set.
    standard_ = !v || v->CBool();
    setWindowTitle(QStringLiteral("Paragrafi base") +
                   (standard_ ? QStringLiteral(" Standard") : QStringLiteral(" Personalizzati")));
    cDatabase = TabellaPercorsi::Voce(TabellaPercorsi::kDittaInLinea) + QStringLiteral("Esercizio") +
                mDittaInLinea::EsercizioInLinea;
    nInput = 0;
}

void frmNotaIntegrativaTestiBase::SchedaVisualizza(ArrayCampi&, long, int&) {
    qdExplorerBar1->Intestazione(standard_ ? QStringLiteral("Testi Standard")
                                           : QStringLiteral("Testi Personalizzati"));
}

void frmNotaIntegrativaTestiBase::ElencoSeleziona(bool& lCancelUnload, QString&) {
    // Set before anything can fail, so the early returns below leave the list open as well.
    lCancelUnload = true;
    QString codice;
    try {
        db::Recordset rs;
        rs.Open(QStringLiteral("SELECT CodiceMacro FROM Macro WHERE ID = ?"),
                qdGestioneTabelle::Connessione(QStringLiteral("dbEsercizio")), db::adOpenStatic,
                db::adLockReadOnly, {qint64(qdExplorerBar1->IDRecord())});
        if (!rs.Eof()) codice = rs.Value(0).Nz().testo();
    } catch (const vb::Errore& e) {
        vb::MsgBox(e.Description(), vb::vbCritical, windowTitle(), this);
        return;
    }
    const QString cartella = CreazioneNotaIntegrativa::CartellaTesti(standard_);
    const QString nome = CreazioneNotaIntegrativa::NomeFileTesto(codice);
    // The name made from the code is looked up on disk; an empty result means that nothing was
    // found, and a folder is refused by isFile.
    const QString reale = os::PercorsoReale(cartella + nome);
    if (reale.isEmpty() || !QFileInfo(reale).isFile()) {
        vb::MsgBox(QStringLiteral("Il file ") + cartella + nome + QStringLiteral(" non esiste!"),
                   vb::vbCritical, windowTitle(), this);
        return;
    }
    // The editor takes the name without its extension, from the file as found. completeBaseName
    // drops only the last suffix: "A.1.rtf" gives "A.1".
    mEditor::ApriDocumentoEditor(QFileInfo(reale).completeBaseName(), cartella);
}
