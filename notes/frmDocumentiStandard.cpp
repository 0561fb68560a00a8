/*
 * Manages the catalogue of standard documents on top of FinestraCatalogo, adding a fourth field,
 * the starting text of a new document and its opening in the editor. InizializzaForm has to run
 * first, because it opens the connection the catalogue works on. SchedaConferma saves the entry,
 * ApriDocumento confirms the form before opening the file, and both reach the editor through
 * modifica.
 */
#include "notes/frmDocumentiStandard.h"

#include "archive/TabellaPercorsi.h"
#include "archive/qdGestioneTabelle.h"
#include "notes/DocumentoProvaMacro.h"
#include "notes/mEditor.h"
#include "notes/qdRichText.h"
#include "platform/vb/MsgBox.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>

namespace {
const QString kConnessione = QStringLiteral("dbDocumenti");
}

frmDocumentiStandard::frmDocumentiStandard(QWidget* genitore)
    : FinestraCatalogo(QStringLiteral("frmDocumentiStandard"), QStringLiteral("Gestione Documenti Standard"),
                       QStringLiteral("txtTitolo"), genitore) {
    chkApri = new QCheckBox(QStringLiteral("Apri file dopo la creazione"), corInput0);
    chkApri->setObjectName(QStringLiteral("chkApri"));
    chkApri->setGeometry(160, 104, 330, 22);
    // Comes after chkApri is built, since InizializzaInput binds that box; from a base class
    // constructor, virtual calls would not reach the overrides below.
    AvviaCornice();
}

frmDocumentiStandard::~frmDocumentiStandard() {
    // The connection may not exist if InizializzaForm never ran or failed to open it.
    if (qdGestioneTabelle::EsisteConnessione(kConnessione)) qdGestioneTabelle::ChiudiDatabase(kConnessione);
}

void frmDocumentiStandard::InizializzaForm(QString& cDatabase, int& nInput) {
    cCartellaDocumenti = TabellaPercorsi::Voce(TabellaPercorsi::kDocumenti);
    qdGestioneTabelle::ApriDatabase(TabellaPercorsi::kDocumenti, QStringLiteral("Catalogo"), kConnessione);
    ImpostaCatalogo(kConnessione, cCartellaDocumenti);
    cDatabase = cCartellaDocumenti + QStringLiteral("Catalogo");
    nInput = 4;
}

void frmDocumentiStandard::InizializzaInput(ArrayCampi& aDati) {
    FinestraCatalogo::InizializzaInput(aDati);
    if (aDati.size() > 3) {
        aDati[3]->QDOggetto(chkApri);
        aDati[3]->Descrizione(QStringLiteral("Apri file dopo la creazione"));
    }
}

// Proposes the next free number and clears what was remembered of the loaded document, so nothing
// of it carries over to the new one.
void frmDocumentiStandard::SchedaAzzera(ArrayCampi& aDati, QString&) {
    aDati[0]->Valore(vb::Variante(qint64(catalogo_->ProssimoNumero())));
    lNuovoDocumento = true;
    cNomeFileCaricato.clear();
    nNumeroOrdineCaricato = 0;
    idCaricato_ = 0;
}

void frmDocumentiStandard::SchedaCarica(ArrayCampi& aDati, long& IDRecord, QString& cIntestazione,
                                        int& nScheda) {
    FinestraCatalogo::SchedaCarica(aDati, IDRecord, cIntestazione, nScheda);
    // The box is for new documents; a tick left from one would otherwise make SchedaConferma open
    // this document after saving.
    chkApri->setChecked(false);
}

void frmDocumentiStandard::SchedaVisualizza(ArrayCampi&, long nTipo, int&) {
    if (nTipo != 2) return;
    chkApri->setVisible(lNuovoDocumento);
    etcLabel[4]->setVisible(!lNuovoDocumento);
    etcLabel[5]->hide();
}

void frmDocumentiStandard::SchedaConferma(ArrayCampi& aDati, long& IDRecord, bool& Annulla) {
    const bool apri = chkApri->isChecked();
    if (apri) {
        etcLabel[5]->show();
        // Lets the label just shown be painted before the saving and opening keep the thread busy.
        QCoreApplication::processEvents();
    }
    std::optional<QByteArray> contenuto;
    // Only a new record gets a starting text: the macro sample when the third field equals kNota,
    // the standard text otherwise. For an existing record contenuto stays without a value.
    if (IDRecord == 0) {
        try {
            contenuto = aDati[2]->Valore().testo() == QLatin1String(DocumentoProvaMacro::kNota)
                            ? DocumentoProvaMacro::Testo()
                            : qdRichText::TestoStandard(QString());
        } catch (const vb::Errore& e) {
            vb::MsgBox(e.Description(), vb::vbCritical, windowTitle(), this);
            Annulla = true;
        }
    }
    if (Annulla || !SalvaDocumento(IDRecord, contenuto)) {
        Annulla = true;
        etcLabel[5]->hide();
        return;
    }
    if (apri) modifica(CatalogoDocumenti::NomeFile(aDati[1]->Valore().testo()));
    etcLabel[5]->hide();
}

// Only the last extension is dropped, so a file named Nota 1.2.rtf is passed to the editor as Nota
// 1.2.
void frmDocumentiStandard::modifica(const QString& nomeFile) {
    // The file as it is on disk, in any case.
    const QString nome = QFileInfo(catalogo_->PercorsoFile(nomeFile)).completeBaseName();
    mEditor::ApriDocumentoEditor(nome, cCartellaDocumenti);
}

QString frmDocumentiStandard::DomandaEliminazione() const {
    return QStringLiteral("Confermi l'eliminazione del documento standard");
}

void frmDocumentiStandard::ApriDocumento() {
    // Taken before the confirmation, so the file opened is the one for the title shown when the
    // command was given.
    const QString nomeFile = CatalogoDocumenti::NomeFile(Titolo());
    etcLabel[5]->show();
    QCoreApplication::processEvents();
    if (!ConfermaScheda()) {
        etcLabel[5]->hide();
        return;
    }
    if (catalogo_->EsisteFile(nomeFile))
        modifica(nomeFile);
    else
        vb::MsgBox(QStringLiteral("Il file specificato non esiste!"), vb::vbCritical, windowTitle(), this);
    etcLabel[5]->hide();
}
