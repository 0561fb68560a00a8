/*
 * Shows and edits one catalogue document as a card with order number, title and note, and passes
 * its reads, checks, saves and deletions to CatalogoDocumenti. ImpostaCatalogo must run before a
 * card is loaded, checked or saved, and AvviaCornice before a field is validated or the card
 * confirmed. SchedaCarica remembers the row as read, its fingerprint, number and file name; the
 * checks and SalvaDocumento compare against these, and a successful save replaces them with what
 * was stored. The fields are addressed by position throughout: 0 number, 1 title, 2 note.
 */
#include "notes/FinestraCatalogo.h"

#include "classlib/QDControls.h"
#include "formframe/CampoQDControls.h"
#include "platform/vb/IgnoraErrori.h"
#include "platform/vb/MsgBox.h"

#include <QCoreApplication>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTableView>
#include <QTimer>

namespace {

// The link of a label: a click on it runs the action.
class Collegamento : public QObject {
  public:
    // Being a child of its label, the object is deleted with it, so whoever creates one need not
    // keep the pointer.
    Collegamento(QLabel* etichetta, std::function<void()> azione)
        : QObject(etichetta), azione_(std::move(azione)) {
        etichetta->installEventFilter(this);
        etichetta->setCursor(Qt::PointingHandCursor);
    }

  protected:
    bool eventFilter(QObject*, QEvent* evento) override {
        if (evento->type() != QEvent::MouseButtonRelease) return false;
        // The action may close the window: it runs once the click is over.
        QTimer::singleShot(0, parent(), azione_);
        // The release is consumed here, while other events pass on to the label. The label is also
        // the timer's context: if it is destroyed first, the action does not run.
        return true;
    }

  private:
    std::function<void()> azione_;
};

QLabel* etichetta(QWidget* genitore, const QString& testo, const QRect& dove) {
    auto* l = new QLabel(testo, genitore);
    l->setGeometry(dove);
    return l;
}

}  // namespace

FinestraCatalogo::FinestraCatalogo(const QString& nome, const QString& titolo, const QString& nomeCampoTitolo,
                                   QWidget* genitore)
    : QWidget(genitore) {
    setObjectName(nome);
    setWindowTitle(titolo);
    resize(760, 520);
    dbgElenco = new QTableView(this);
    dbgElenco->setObjectName(QStringLiteral("dbgElenco"));
    dbgElenco->hide();
    corInput0 = new QFrame(this);
    corInput0->setObjectName(QStringLiteral("corInput0"));
    etichetta(corInput0, QStringLiteral("Numero d'ordine"), QRect(10, 14, 140, 22));
    txtNumero = new QLineEdit(corInput0);
    txtNumero->setObjectName(QStringLiteral("txtNumero"));
    txtNumero->setGeometry(160, 14, 70, 22);
    etichetta(corInput0, QStringLiteral("Titolo del documento"), QRect(10, 44, 140, 22));
    txtTitolo = new QLineEdit(corInput0);
    txtTitolo->setObjectName(nomeCampoTitolo);
    txtTitolo->setGeometry(160, 44, 330, 22);
    etichetta(corInput0, QStringLiteral("Note"), QRect(10, 74, 140, 22));
    txtNote = new QLineEdit(corInput0);
    txtNote->setObjectName(QStringLiteral("txtNote"));
    txtNote->setGeometry(160, 74, 330, 22);
    // indice is both the position in etcLabel and the row on the card: 3, 4 and 5 are placed at
    // heights 104, 132 and 160.
    const struct {
        int indice;
        const char* testo;
    } etichette[] = {
        {3, "File importato:"}, {4, "Apri documento"}, {5, "Attendere, caricamento programma in corso..."}};
    for (const auto& e : etichette) {
        QLabel* l =
            etichetta(corInput0, QString::fromUtf8(e.testo), QRect(160, 104 + 28 * (e.indice - 3), 330, 22));
        l->setObjectName(QStringLiteral("etcLabel%1").arg(e.indice));
        etcLabel[e.indice] = l;
    }
    QFont link = etcLabel[4]->font();
    link.setUnderline(true);
    etcLabel[4]->setFont(link);
    etcLabel[4]->setStyleSheet(QStringLiteral("color: #0b3d91"));
    new Collegamento(etcLabel[4], [this] { ApriDocumento(); });
    etcLabel[3]->hide();
    etcLabel[5]->hide();
}

FinestraCatalogo::~FinestraCatalogo() = default;

// qdExplorerBar1 is assigned only after the frame's constructor returns, so code reached from that
// constructor must not use it.
void FinestraCatalogo::AvviaCornice() {
    qdExplorerBar1 = new qdExplorerBar(this, this);
}

void FinestraCatalogo::ImpostaCatalogo(const QString& connessione, const QString& cartella) {
    catalogo_ = std::make_unique<CatalogoDocumenti>(connessione, cartella);
}

// Keeps a copy of the array in campi_ for the methods that are not handed one, such as Titolo and
// SalvaDocumento. The order of the table below must stay that of the fields in aDati.
void FinestraCatalogo::InizializzaInput(ArrayCampi& aDati) {
    campi_ = aDati;
    const struct {
        QWidget* controllo;
        const char* descrizione;
        enumSTILE stile;
        long lunghezza;
        bool obbligatorio;
    } campi[] = {{txtNumero, "Numero d'ordine", QdTextBoxNUMERI, 4, true},
                 {txtTitolo, "Titolo del documento", QdTextBoxNORMALE, 200, true},
                 {txtNote, "Note", QdTextBoxNORMALE, 0, false}};
    for (int i = 0; i < 3 && i < int(aDati.size()); ++i) {
        aDati[i]->QDOggetto(campi[i].controllo);
        aDati[i]->Descrizione(QString::fromUtf8(campi[i].descrizione));
        auto* campo = dynamic_cast<qdScheda::CampoQDControls*>(aDati[i].get());
        // A field that is not backed by a QDControls keeps just its control and description;
        // style, length, the mandatory flag and the check on leaving it are not set.
        if (!campo || !campo->Campo()) continue;
        QDControls* c = campo->Campo();
        c->Stile(campi[i].stile);
        // A length of 0, as for the note, sets no limit.
        if (campi[i].lunghezza > 0) c->Lunghezza(campi[i].lunghezza);
        c->Obbligatorio(campi[i].obbligatorio);
        // The field's own rule runs when the focus leaves it: the order number and the title.
        if (i < 2)
            connect(c, &QDControls::Convalida, this, [this, c, i] {
                // annulla starts false; if DatiValidate sets it, the control is told that its
                // content is not valid.
                bool annulla = false;
                qdExplorerBar1->DatiValidate(annulla, i);
                c->Validate(!annulla);
            });
    }
}

void FinestraCatalogo::SchedaCarica(ArrayCampi& aDati, long& IDRecord, QString&, int&) {
    lNuovoDocumento = false;
    idCaricato_ = IDRecord;
    // The fingerprint before the row: a change committed between the two is taken for one made
    // after the reading, never missed.
    std::optional<QByteArray> impronta;
    vb::IgnoraErrori("without a fingerprint the next save overwrites",
                     [&] { impronta = catalogo_->Impronta(IDRecord); });
    const auto d = catalogo_->Leggi(IDRecord);
    // Stored together only after both reads, so an error raised by Leggi leaves the earlier
    // fingerprint and row still matching each other.
    impronta_ = impronta;
    letto_ = d;
    // When the row no longer exists, letto_ is left empty and the fields are not touched.
    if (!d) return;
    aDati[0]->Valore(vb::Variante(qint64(d->numero)));
    aDati[1]->Valore(vb::Variante(d->titolo));
    aDati[2]->Valore(vb::Variante(d->note));
    nNumeroOrdineCaricato = d->numero;
    cNomeFileCaricato = CatalogoDocumenti::NomeFile(d->titolo);
}

// Before InizializzaInput has run campi_ is empty, and the title is read straight from the text
// box.
QString FinestraCatalogo::Titolo() const {
    return campi_.size() > 1 ? campi_[1]->Valore().testo() : txtTitolo->text();
}

// The number the card was loaded with passes without a query. Otherwise another row holding it
// blocks the card whatever the answer: if document 9 already has number 7, typing 7 returns false,
// and Yes also opens document 9. A new document excludes ID 0, that is, no row.
bool FinestraCatalogo::verificaNumero(ArrayCampi& aDati) {
    const int numero = int(vb::Val(aDati[0]->Valore().testo()));
    if (numero == nNumeroOrdineCaricato) return true;
    const long altro = catalogo_->IdConNumero(numero, lNuovoDocumento ? 0 : idCaricato_);
    if (altro == 0) return true;
    if (vb::MsgBox(QStringLiteral("Numero d'ordine esistente. Vuoi modificarlo?"),
                   vb::vbYesNo | vb::vbQuestion, windowTitle(), this) == vb::vbYes) {
        // The other document's card, without asking to save this one.
        for (auto& campo : campi_) campo->CampoModificato(false);
        // Deferred so that the card changes only after the validation now running has returned.
        QTimer::singleShot(0, this, [this, altro] { qdExplorerBar1->ModificaScheda(altro); });
    }
    return false;
}

bool FinestraCatalogo::verificaTitolo(ArrayCampi& aDati) {
    const auto esito = catalogo_->VerificaTitolo(aDati[1]->Valore().testo(), cNomeFileCaricato);
    if (esito == CatalogoDocumenti::EsitoTitolo::Valido) return true;
    vb::MsgBox(CatalogoDocumenti::MessaggioTitolo(esito), vb::vbCritical, QStringLiteral("Avvertenza"), this);
    txtTitolo->setFocus();
    return false;
}

// nControllo 0 checks the number, 1 the title, and 255 or more both; other values check nothing. A
// refused number returns at once, so the title's message does not follow it. Annulla is only ever
// set to true here, never cleared.
void FinestraCatalogo::SchedaValidate(ArrayCampi& aDati, bool& Annulla, int nControllo) {
    if ((nControllo == 0 || nControllo >= 255) && !verificaNumero(aDati)) {
        Annulla = true;
        return;
    }
    if ((nControllo == 1 || nControllo >= 255) && !verificaTitolo(aDati)) Annulla = true;
}

bool FinestraCatalogo::SalvaDocumento(long& id, const std::optional<QByteArray>& contenutoNuovo) {
    const CatalogoDocumenti::Documento d{id, int(vb::Val(campi_[0]->Valore().testo())),
                                         campi_[1]->Valore().testo(), campi_[2]->Valore().testo()};
    // Another workstation may have saved the document since the card read it: the user chooses;
    // saved over it, only the fields changed here are written.
    std::optional<CatalogoDocumenti::Documento> salvato;
    // One attempt at saving, handed to ModificheAltrove::Salva together with the fingerprint to
    // compare. Errors leave it as exceptions, so salvato is filled only when the catalogue's save
    // returned. A new document passes no earlier file name and no row as read, having neither.
    const auto prova = [&](const std::optional<QByteArray>& letta,
                           QByteArray* scritta) -> std::optional<vb::Errore> {
        salvato = catalogo_->Salva(d, lNuovoDocumento ? QString() : cNomeFileCaricato, contenutoNuovo,
                                   {letta, lNuovoDocumento ? std::nullopt : letto_, scritta});
        return std::nullopt;
    };
    // SchedaCarica takes references, so it gets local copies; the heading and tab it could change
    // are dropped. Reloading replaces what was typed in the card with the stored row.
    const auto ricarica = [this] {
        long caricato = idCaricato_;
        QString intestazione;
        int scheda = 0;
        SchedaCarica(campi_, caricato, intestazione, scheda);
    };
    // A new document has no fingerprint, so there is nothing to compare its save with.
    std::optional<QByteArray> impronta = lNuovoDocumento ? std::nullopt : impronta_;
    const ModificheAltrove::Esito esito =
        ModificheAltrove::Salva(prova, impronta,
                                {QStringLiteral("i dati del documento"),
                                 windowTitle(),
                                 this,
                                 ricarica,
                                 {},
                                 ModificheAltrove::Sovrascrittura::SoloModifiche});
    // Only this outcome shows an error here; any other unsaved outcome just returns false.
    if (esito.stato == ModificheAltrove::Stato::NonSalvato)
        vb::MsgBox(esito.errore.Description(), vb::vbCritical, windowTitle(), this);
    if (!esito.Salvato() || !salvato) return false;
    id = salvato->id;
    // What was stored becomes the state as loaded, so the next save of this card is compared with
    // this write and not with the older reading. The number and file name follow for the same
    // reason: the checks would otherwise still accept the old number as the document's own.
    impronta_ = impronta;
    letto_ = salvato;
    cNomeFileCaricato = CatalogoDocumenti::NomeFile(salvato->titolo);
    nNumeroOrdineCaricato = salvato->numero;
    if (esito.stato == ModificheAltrove::Stato::Sovrascritto) {
        // The card shows what was stored: the other workstation's fields beside this one's.
        campi_[0]->Valore(vb::Variante(qint64(salvato->numero)));
        campi_[1]->Valore(vb::Variante(salvato->titolo));
        campi_[2]->Valore(vb::Variante(salvato->note));
    }
    return true;
}

// The question names the document as, for example, "3 - Relazione"; if the row is already gone it
// is asked without a name. No is the default button.
void FinestraCatalogo::SchedaElimina(ArrayCampi&, long IDRecord, bool& Annulla) {
    const auto d = catalogo_->Leggi(IDRecord);
    const QString voce =
        d ? (QString::number(d->numero) + QStringLiteral(" - ") + d->titolo).trimmed() : QString();
    if (vb::MsgBox(DomandaEliminazione() + u'\n' + voce + u'?',
                   vb::vbYesNo | vb::vbQuestion | vb::vbDefaultButton2, windowTitle(), this) != vb::vbYes) {
        Annulla = true;
        return;
    }
    // A failed deletion sets Annulla just as a refusal does, so the caller learns in both cases
    // that the document was not deleted.
    try {
        catalogo_->Elimina(IDRecord);
    } catch (const vb::Errore& e) {
        vb::MsgBox(e.Description(), vb::vbCritical, windowTitle(), this);
        Annulla = true;
    }
}

// The outcome is read from the frame's state, not from Conferma itself: if Visualizza is still 2
// afterwards, the card counts as not confirmed.
bool FinestraCatalogo::ConfermaScheda() {
    qdExplorerBar1->Conferma();
    return qdExplorerBar1->Visualizza() != 2;
}
