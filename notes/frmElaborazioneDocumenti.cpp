#include "notes/frmElaborazioneDocumenti.h"

#include "archive/TabellaPercorsi.h"
#include "archive/mDittaInLinea.h"
#include "notes/ElaboratoreTesti.h"
#include "platform/os/FileProdotto.h"
#include "platform/vb/MsgBox.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>

namespace {

frmElaborazioneDocumenti::Procedura& proceduraGuidata() {
    static frmElaborazioneDocumenti::Procedura procedura;
    return procedura;
}

}  // namespace

frmElaborazioneDocumenti::frmElaborazioneDocumenti(QWidget* genitore)
    : FinestraCatalogo(QStringLiteral("frmElaborazioneDocumenti"),
                       QStringLiteral("Elaborazione / Gestione Documenti"),
                       QStringLiteral("txtTitoloModifica"), genitore) {
    AvviaCornice();
}

void frmElaborazioneDocumenti::RegistraProceduraGuidata(Procedura procedura) {
    proceduraGuidata() = std::move(procedura);
}

void frmElaborazioneDocumenti::InizializzaForm(QString& cDatabase, int& nInput) {
    ImpostaCatalogo(QStringLiteral("dbEsercizio"),
                    TabellaPercorsi::Voce(TabellaPercorsi::kDocumentiEsercizio));
    cDatabase = TabellaPercorsi::Voce(TabellaPercorsi::kDittaInLinea) + QStringLiteral("Esercizio") +
                mDittaInLinea::EsercizioInLinea;
    nInput = 3;
}

void frmElaborazioneDocumenti::SchedaAggiungi(bool& Annulla) {
    // A new document is made by the wizard, not on the card: no empty card opens (its order
    // number, required, would complain in a balloon over the wizard as the focus left it).
    Annulla = true;
    lApriCreazione = true;
    if (qdExplorerBar1->Visualizza() != 2) {
        QTimer::singleShot(0, this, [this] { ApriCreazioneDocumento(); });
        return;
    }
    // From a document's card: the card is left as Esc leaves it, asking first when it was
    // changed; the list then opens the wizard, unless the user stayed on the card.
    QTimer::singleShot(0, this, [this] {
        qdExplorerBar1->cmdButton_Click(1);
        if (qdExplorerBar1->Visualizza() == 2) lApriCreazione = false;
    });
}

void frmElaborazioneDocumenti::SchedaCarica(ArrayCampi& aDati, long& IDRecord, QString& cIntestazione,
                                            int& nScheda) {
    etcLabel[3]->hide();
    etcLabel[3]->clear();
    FinestraCatalogo::SchedaCarica(aDati, IDRecord, cIntestazione, nScheda);
}

void frmElaborazioneDocumenti::SchedaVisualizza(ArrayCampi&, long nTipo, int&) {
    etcLabel[4]->setVisible(nTipo == 2);
    txtTitolo->setVisible(nTipo == 2);
    etcLabel[5]->hide();
    if (nTipo == 3 && lApriCreazione) QTimer::singleShot(0, this, [this] { ApriCreazioneDocumento(); });
}

void frmElaborazioneDocumenti::ApriCreazioneDocumento() {
    if (!lApriCreazione) return;
    lApriCreazione = false;
    QPointer<frmElaborazioneDocumenti> io(this);
    if (proceduraGuidata())
        proceduraGuidata()(this);
    else
        vb::MsgBox(QStringLiteral("Funzione non ancora disponibile in questa versione del programma."),
                   vb::vbInformation, windowTitle(), this);
    if (io) qdExplorerBar1->RileggeDatabase();
}

void frmElaborazioneDocumenti::SchedaConferma(ArrayCampi&, long& IDRecord, bool& Annulla) {
    if (!SalvaDocumento(IDRecord, std::nullopt)) Annulla = true;
}

QString frmElaborazioneDocumenti::DomandaEliminazione() const {
    return QStringLiteral("Confermi l'eliminazione del documento");
}

void frmElaborazioneDocumenti::ApriDocumento() {
    if (!ConfermaScheda()) return;
    // The file of the title saved (with another workstation's title when only its was kept).
    // Nothing opens it: told as the standard documents and the other outputs are, with the
    // document's path, the cause and a copy offered.
    const QString cartella = catalogo_->Cartella();
    os::MostraFileProdotto(catalogo_->PercorsoFile(cNomeFileCaricato), cartella, windowTitle(), this,
                           [&cartella](const QString& documento, QString* errore) {
                               return ElaboratoreTesti::Apri(documento, cartella, errore);
                           });
}
