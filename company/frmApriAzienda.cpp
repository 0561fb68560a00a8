/*
 * Shows the company catalogue in an explorer frame and acts on the chosen row: opening the
 * company, deleting it or restoring its automatic copies; it can also rebuild the catalogue
 * itself. The actions share the global company in line kept by mDittaInLinea. Rebuild and restore
 * close that company before files are replaced and open it again afterwards, if one is still set.
 * Deletion and rebuild end by rereading the list, because its rows may no longer match the
 * catalogue.
 */
#include "company/frmApriAzienda.h"

#include "archive/TabellaPercorsi.h"
#include "archive/mDittaInLinea.h"
#include "company/ServiziStudio.h"
#include "company/frmEliminaAzienda.h"
#include "company/mCatalogoAziende.h"
#include "company/mCodiciAzienda.h"
#include "company/mRipristinoCopie.h"
#include "platform/os/File.h"
#include "platform/vb/MsgBox.h"

#include <QEventLoop>
#include <QPointer>
#include <QShortcut>
#include <QTableView>
#include <QtDebug>

namespace {

// Replacement for the delete window, shared by all instances; while it is empty, MenuComando uses
// eliminaModale.
frmApriAzienda::MostraElimina& mostraElimina() {
    static frmApriAzienda::MostraElimina m;
    return m;
}

// The delete-company window for the company, shown modally: the caller waits until it closes.
void eliminaModale(const QString& codice, const QString& descrizione) {
    QPointer<frmEliminaAzienda> w = new frmEliminaAzienda();
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->cCodice = codice;
    w->cDescrizione = descrizione;
    w->setWindowModality(Qt::ApplicationModal);
    QEventLoop ciclo;
    // The loop ends on destruction, not on closing, so it depends on WA_DeleteOnClose: without
    // that attribute a closed window would stay alive and exec() would go on waiting. Connected
    // before show() so that no early close is missed.
    QObject::connect(w, &QObject::destroyed, &ciclo, &QEventLoop::quit);
    w->show();
    ciclo.exec();
}

}  // namespace

void frmApriAzienda::ImpostaMostraElimina(MostraElimina mostra) {
    mostraElimina() = std::move(mostra);
}

frmApriAzienda::frmApriAzienda(QWidget* genitore) : QWidget(genitore) {
    setObjectName(QStringLiteral("frmApriAzienda"));
    setWindowTitle(QStringLiteral("Apri azienda"));
    resize(720, 480);
    dbgElenco = new QTableView(this);
    dbgElenco->setObjectName(QStringLiteral("dbgElenco"));
    dbgElenco->hide();
    // The window sees these keys before its controls.
    auto* f11 = new QShortcut(QKeySequence(Qt::Key_F11), this);
    f11->setContext(Qt::WindowShortcut);
    connect(f11, &QShortcut::activated, this, &frmApriAzienda::RicostruisciCatalogo);
    auto* f12 = new QShortcut(QKeySequence(Qt::Key_F12), this);
    f12->setContext(Qt::WindowShortcut);
    connect(f12, &QShortcut::activated, this, &frmApriAzienda::RipristinaCopieAutomatiche);
    qdExplorerBar1 = new qdExplorerBar(this, this);
}

void frmApriAzienda::InizializzaForm(QString& cDatabase, int& nInput) {
    // The path is given without an extension, and the folder entry must bring its own trailing
    // separator.
    cDatabase = TabellaPercorsi::Voce(TabellaPercorsi::kDati) + QStringLiteral("DatiStudio");
    nInput = 0;
}

// Needs an open list standing on a row; positions count from 1. The code is trimmed because it is
// compared and built into paths, the description is kept as stored. The outputs are valid only
// when the answer is true: an error on the second read can leave codice already filled.
bool frmApriAzienda::RigaCorrente(QString* codice, QString* descrizione) const {
    qdScheda::SorgenteElenco* elenco = qdExplorerBar1->DatElenco();
    if (!elenco || !elenco->Aperta() || elenco->AbsolutePosition() < 1 || elenco->Eof()) return false;
    try {
        *codice = elenco->Value(QStringLiteral("Codice")).Nz().testo().trimmed();
        *descrizione = elenco->Value(QStringLiteral("Descrizione")).Nz().testo();
    } catch (const vb::Errore&) {
        return false;
    }
    return true;
}

void frmApriAzienda::SchedaVisualizza(ArrayCampi&, long nTipo, int&) {
    const QString inLinea = mDittaInLinea::CodiceDittaInLinea.trimmed();
    if (nTipo != 3 || inLinea.isEmpty()) return;
    try {
        db::ConnessionePtr studio = mCatalogoAziende::ConnessioneStudio();
        db::Recordset rs;
        // Both sides are trimmed, so a code stored as "A01 " is found for "A01"; if the code
        // occurs twice, the lowest ID wins. A failure is only logged, since the list remains
        // usable from whatever row it stands on.
        rs.Open(QStringLiteral("SELECT ID FROM ElencoAziende WHERE Trim(Codice) = ? ORDER BY ID"), studio,
                db::adOpenStatic, db::adLockReadOnly, {inLinea});
        if (!rs.Eof()) qdExplorerBar1->PosizionaRecord(static_cast<long>(rs.Value(0).CLng()));
    } catch (const vb::Errore& e) {
        qWarning().noquote() << "Azienda in linea non trovata nel catalogo:" << e.Description();
    }
}

void frmApriAzienda::ElencoSeleziona(bool& lCancelUnload, QString& cEsegueMenu) {
    QString codice, descrizione;
    if (!RigaCorrente(&codice, &descrizione)) {
        lCancelUnload = true;
        return;
    }
    // As a lookup the list only hands back the row.
    if (qdExplorerBar1->ModalitaRicerca()) return;
    // Choosing the company already in line, even in other letter case ("a01" for "A01"), skips the
    // close and the change and goes straight to the choice of the year.
    if (codice.compare(mDittaInLinea::CodiceDittaInLinea.trimmed(), Qt::CaseInsensitive) != 0) {
        mDittaInLinea::ChiudiDitta(false);
        QString esercizio;
        mDittaInLinea::ImpostaDittaInLinea(codice, esercizio);
        // The description is taken over only if the change left a company in line; otherwise a
        // name would remain without its company. The same test below decides whether the year
        // command follows.
        if (!mDittaInLinea::CodiceDittaInLinea.isEmpty()) mDittaInLinea::RagioneSocialeInLinea = descrizione;
    }
    if (!mDittaInLinea::CodiceDittaInLinea.isEmpty()) cEsegueMenu = QStringLiteral("ApriEsercizio");
}

void frmApriAzienda::MenuComando(long& nTipo, QString& cComando, int&, bool& AnnullaComando) {
    if (nTipo != 2 || cComando != QLatin1String("EliminaAzienda")) return;
    // Set before the checks that follow, so the command stays cancelled even when no record is
    // selected, the row has gone or the read fails.
    AnnullaComando = true;
    const long id = qdExplorerBar1->IDRecord();
    if (id == 0) return;
    QString codice, descrizione;
    try {
        db::Recordset rs;
        // The row is read again from the catalogue by its ID, so the delete window gets the stored
        // code and description and not the texts shown in the list.
        rs.Open(QStringLiteral("SELECT Codice, Descrizione FROM ElencoAziende WHERE ID = ?"),
                mCatalogoAziende::ConnessioneStudio(), db::adOpenStatic, db::adLockReadOnly,
                {vb::Variante(id)});
        if (rs.Eof()) return;
        codice = rs.Value(0).Nz().testo().trimmed();
        descrizione = rs.Value(1).Nz().testo();
    } catch (const vb::Errore& e) {
        vb::MsgBox(QStringLiteral("Errore ") + QString::number(e.Number()) + u' ' + e.Description(),
                   vb::vbCritical, windowTitle());
        return;
    }
    // The delete window runs its own event loop, during which this window may be destroyed; the
    // pointer is tested before the frame is touched again.
    QPointer<frmApriAzienda> io(this);
    if (mostraElimina())
        mostraElimina()(codice, descrizione);
    else
        eliminaModale(codice, descrizione);
    if (io) qdExplorerBar1->RileggeDatabase();
}

void frmApriAzienda::RicostruisciCatalogo() {
    // The order matters: the company and then the studio archives are closed before the rebuild,
    // and the studio archives must be open again before a company is set.
    mDittaInLinea::ChiudiDitta(false);
    ServiziStudio::ChiudiArchiviStudio();
    ServiziStudio::RicostruisciCatalogo(true);
    ServiziStudio::ApriArchiviStudio();
    QString codice = QStringLiteral("---");
    QString esercizio;
    mDittaInLinea::ImpostaDittaInLinea(codice, esercizio);
    if (!mDittaInLinea::CodiceDittaInLinea.isEmpty()) {
        // As at start: a company without the year before the current one opens on its latest.
        const QString cartella = TabellaPercorsi::Voce(TabellaPercorsi::kDittaInLinea);
        // With esercizio "2023" this looks for Esercizio2023.mdb in the company's folder. If it is
        // absent, the latest year's code takes its place and the company is set again, all before
        // ApriDitta runs. If there is no year, or the years cannot be read, the first choice
        // stands.
        if (os::PercorsoReale(cartella + QStringLiteral("Esercizio") + esercizio + QStringLiteral(".mdb"))
                .isEmpty()) {
            try {
                db::ConnessionePtr generale = mCatalogoAziende::ApriDatiGenerali(cartella);
                if (const auto ultimo = mCatalogoAziende::UltimoEsercizio(*generale)) {
                    esercizio = ultimo->codice;
                    mDittaInLinea::ImpostaDittaInLinea(codice, esercizio);
                }
                generale->Close();
            } catch (const vb::Errore& e) {
                qWarning().noquote() << "Esercizi dell'azienda non letti:" << e.Description();
            }
        }
        mDittaInLinea::ApriDitta(false);
    }
    qdExplorerBar1->RileggeDatabase();
    if (mDittaInLinea::CodiceDittaInLinea.isEmpty())
        vb::MsgBox(QStringLiteral("Operazione eseguita con successo!"), vb::vbExclamation,
                   QStringLiteral("Ricostruzione catalogo"));
}

void frmApriAzienda::RipristinaCopieAutomatiche() {
    const QString titolo = QStringLiteral("Ripristino automatico copie");
    QString codice, descrizione;
    if (!RigaCorrente(&codice, &descrizione)) return;
    if (vb::MsgBox(
            QStringLiteral("AVVERTIMENTO!!! Si è sicuri di voler ripristinare l'ultimo backup automatico "
                           "della ditta ") +
                codice + u' ' + descrizione + QStringLiteral(" ? "),
            vb::vbYesNo | vb::vbQuestion, titolo) != vb::vbYes)
        return;
    // Checked before anything is closed: the code is about to become part of a folder path, so one
    // that is not a single name is refused while the company in line is still open.
    if (!mCodiciAzienda::NomeSingolo(codice)) {
        vb::MsgBox(mCodiciAzienda::MessaggioCodiceNonValido(codice), vb::vbCritical, titolo);
        return;
    }
    // Closes the company in line whichever row was chosen; the restore works on the folder of the
    // chosen row, which may belong to another company.
    mDittaInLinea::ChiudiDitta(false);
    const auto esito =
        mRipristinoCopie::Ripristina(TabellaPercorsi::Voce(TabellaPercorsi::kDitte) + codice + u'/');
    // Reopened before the outcome is examined, so the user gets the company back after a failed or
    // partial restore too.
    if (!mDittaInLinea::CodiceDittaInLinea.isEmpty()) mDittaInLinea::ApriDitta(false);
    // The missing reference copy is tested first because then nothing was restored at all; after
    // that, archives that failed are listed one to a line.
    if (esito.senzaRiferimento) {
        vb::MsgBox(QStringLiteral("Nessuna copia automatica ripristinata: nella cartella dell'azienda manca "
                                  "\"DatiGenerali.bak\"."),
                   vb::vbExclamation, titolo);
    } else if (!esito.falliti.isEmpty()) {
        vb::MsgBox(QStringLiteral("Ripristino NON effettuato per questi archivi, lasciati come erano:\n") +
                       esito.falliti.join(u'\n'),
                   vb::vbCritical, titolo);
    } else if (mDittaInLinea::CodiceDittaInLinea.isEmpty()) {
        vb::MsgBox(QStringLiteral("Operazione eseguita con successo!"), vb::vbExclamation, titolo);
    }
}
