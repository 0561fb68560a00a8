/*
 * Takes a register card from its setup to its stored row. Setup binds the boxes to the fields of
 * the shared array, the readers turn field values into column values, and Salva or Elimina passes
 * the row to RegistriEsercizio. Once the row is changed the schedule is rebuilt as a separate
 * step, whose failure neither undoes the row nor alters the result. A vb::Errore from the archive
 * ends here as a log line and a message box, so callers look only at the returned bool.
 */
#include "company/SchedaRegistro.h"

#include "archive/TabellaPercorsi.h"
#include "archive/mDittaInLinea.h"
#include "company/OperazioneAnnullabile.h"
#include "company/SchedaAzienda.h"
#include "formframe/qdExplorerBar.h"
#include "platform/vb/MsgBox.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QtDebug>

namespace SchedaRegistro {

namespace {

// Enter in a notes box moves the focus to the confirm button, as in every other field.
class InvioAllaConferma : public QObject {
  public:
    // The box is the filter's parent, so the filter is destroyed with the box it watches.
    InvioAllaConferma(QPlainTextEdit* casella, QWidget* conferma) : QObject(casella), conferma_(conferma) {}

  protected:
    bool eventFilter(QObject* oggetto, QEvent* evento) override {
        if (evento->type() == QEvent::KeyPress) {
            const auto* tasto = static_cast<QKeyEvent*>(evento);
            // Both Enter keys count, the main one and the keypad's. With Shift held the event
            // passes on and the box starts a new line; the same happens once the confirm button is
            // gone, as the QPointer is then null.
            if ((tasto->key() == Qt::Key_Return || tasto->key() == Qt::Key_Enter) &&
                !(tasto->modifiers() & Qt::ShiftModifier) && conferma_) {
                conferma_->setFocus(Qt::TabFocusReason);
                // Consumes the key: otherwise the box would also insert a line break into the
                // notes as the focus leaves.
                return true;
            }
        }
        return QObject::eventFilter(oggetto, evento);
    }

  private:
    QPointer<QWidget> conferma_;
};

// Runs when the row is already stored or deleted, so a vb::Errore is stopped here: passed on, it
// would make a finished save or delete look like a failed one.
void AggiornaProspetto(QWidget* finestra, const RegistriEsercizio::Registro& registro,
                       bool dopoEliminazione) {
    try {
        RegistriEsercizio::AggiornaProspetto(registro, dopoEliminazione);
    } catch (const vb::Errore& e) {
        qWarning().noquote() << "Prospetto" << registro.macro << "non aggiornato:" << e.Number()
                             << e.Description();
        vb::MsgBox(
            MessaggioConCausa(QStringLiteral("Il prospetto per la nota integrativa non è stato aggiornato: i "
                                             "dati del registro restano salvati."),
                              e),
            vb::vbExclamation, finestra ? finestra->windowTitle() : QString(), finestra);
    }
}

}  // namespace

void ImpostaCampo(const qdScheda::ArrayCampi& aDati, int indice, QLineEdit* casella,
                  const ImpostazioniCampo& i) {
    aDati[indice]->QDOggetto(casella);
    QDControls* c = SchedaAzienda::Campo(aDati, indice);
    if (!c) return;
    c->Descrizione(i.descrizione);
    c->Stile(i.stile);
    // Zero is a real setting and is passed on (no decimals); only a negative value leaves what the
    // style set. Length works differently: there 0 means not given.
    if (i.decimali >= 0) c->Decimali(i.decimali);
    if (i.lunghezza > 0) c->Lunghezza(i.lunghezza);
    if (!i.minimo.IsEmpty()) c->ValoreMinimo(i.minimo);
    if (!i.massimo.IsEmpty()) c->ValoreMassimo(i.massimo);
    c->Obbligatorio(i.obbligatorio);
}

void ControllaUscita(qdExplorerBar* cornice, const qdScheda::ArrayCampi& aDati, int indice) {
    QDControls* campo = SchedaAzienda::Campo(aDati, indice);
    if (!campo) return;
    // The field is the connection's context and the frame is held through a QPointer, so leaving a
    // field after the frame has been destroyed does nothing instead of reaching a dead object.
    QObject::connect(campo, &QDControls::Convalida, campo,
                     [cornice = QPointer<qdExplorerBar>(cornice), campo, indice] {
                         if (!cornice) return;
                         bool cancel = false;
                         cornice->DatiValidate(cancel, indice);
                         campo->Validate(!cancel);
                     });
}

void ImpostaCampoNote(qdScheda::ArrayCampi& aDati, int indice, QPlainTextEdit* casella, QWidget* conferma,
                      const QString& descrizione) {
    auto campo = std::make_shared<qdScheda::CampoControllo>();
    campo->QDOggetto(casella);
    campo->Descrizione(descrizione);
    // Replaces the field object in the array, which is why aDati is not const here. The position
    // must already exist, and whatever was set on the former object does not carry over.
    aDati[indice] = campo;
    casella->installEventFilter(new InvioAllaConferma(casella, conferma));
}

QString Testo(const qdScheda::ArrayCampi& aDati, int indice) {
    return aDati[indice]->Valore().testo();
}

// Blanks alone count as empty and give 0. An error from CCur is not caught here: when Importo is
// called from colonne, Salva reports it and stores nothing.
vb::Valuta Importo(const qdScheda::ArrayCampi& aDati, int indice) {
    const vb::Variante v = aDati[indice]->Valore();
    if (v.IsNull() || v.IsEmpty() || v.testo().trimmed().isEmpty()) return {};
    return v.CCur();
}

// Text that is no date also becomes Null, since SchedaAzienda::Data answers it with an invalid
// date and raises nothing.
vb::Variante Data(const qdScheda::ArrayCampi& aDati, int indice) {
    const QDate d = SchedaAzienda::Data(aDati, indice);
    return d.isValid() ? vb::Variante(d) : vb::Variante::Null();
}

QLabel* Etichetta(QWidget* scheda, const QString& nome, const QString& testo, int x, int y, int larghezza,
                  bool grassetto) {
    QLabel* l = SchedaAzienda::Etichetta(scheda, nome, testo, x, y, larghezza);
    if (grassetto) {
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
    }
    return l;
}

QLineEdit* Casella(QWidget* scheda, const QString& nome, int x, int y, int larghezza, bool aDestra) {
    auto* c = new QLineEdit(scheda);
    c->setObjectName(nome);
    c->setGeometry(x, y, larghezza, 22);
    if (aDestra) c->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return c;
}

// The parts are joined without a separator, so the folder entry must end with its own. A year code
// "2023 " is trimmed and gives a path ending in "Esercizio2023".
QString ArchivioEsercizio() {
    return TabellaPercorsi::Voce(TabellaPercorsi::kDittaInLinea) + QStringLiteral("Esercizio") +
           mDittaInLinea::EsercizioInLinea.trimmed();
}

bool ConfermaEliminazione(QWidget* finestra, const QString& domanda, const QAbstractItemView* elenco) {
    QString riga;
    if (elenco && elenco->model()) {
        const int r = elenco->currentIndex().row();
        const auto testo = [&](int colonna) {
            // Without a current row both texts are empty and the line shrinks to "-". With "3" and
            // "Stampo" in the row the question ends in "3 - Stampo?".
            return r < 0 ? QString() : elenco->model()->index(r, colonna).data().toString();
        };
        riga = (testo(0) + QStringLiteral(" - ") + testo(1)).trimmed();
    }
    // No is the default button, so pressing Enter by habit deletes nothing.
    return vb::MsgBox(domanda + QStringLiteral("\r\n") + riga + u'?',
                      vb::vbYesNo | vb::vbQuestion | vb::vbDefaultButton2,
                      finestra ? finestra->windowTitle() : QString(), finestra) == vb::vbYes;
}

void ProponiNumeroOrdine(QWidget* finestra, const RegistriEsercizio::Registro& registro,
                         const qdScheda::ArrayCampi& aDati, int indice) {
    try {
        // The number is read before the field is touched, so a failed read leaves the field as it
        // was.
        aDati[indice]->Valore(vb::Variante(RegistriEsercizio::ProssimoNumeroOrdine(registro)));
    } catch (const vb::Errore& e) {
        qWarning().noquote() << "Numero d'ordine di" << registro.tabella << "non letto:" << e.Number()
                             << e.Description();
        vb::MsgBox(QStringLiteral("Errore nella lettura della tabella '") + registro.tabella +
                       QStringLiteral("'\nErrore ") + QString::number(e.Number()) + u' ' + e.Description(),
                   vb::vbCritical, finestra ? finestra->windowTitle() : QString(), finestra);
    }
}

bool Salva(QWidget* finestra, const RegistriEsercizio::Registro& registro,
           const std::function<RegistriEsercizio::Colonne()>& colonne, long& id, const QString& duplicato) {
    const QString titolo = finestra ? finestra->windowTitle() : QString();
    try {
        // colonne() is called inside the try, so a field that cannot be converted takes the same
        // path as an archive error: a message, false, and no row written.
        RegistriEsercizio::Salva(registro, colonne(), id);
    } catch (const vb::Errore& e) {
        qWarning().noquote() << "Salvataggio in" << registro.tabella << "non effettuato:" << e.Number()
                             << e.Description();
        // The caller's text is used only when it gave one and the error is a repeated value;
        // otherwise the general message carries the cause, so an unrelated failure is not
        // presented as a duplicate.
        const QString messaggio = !duplicato.isEmpty() && RegistriEsercizio::ValoreDuplicato(e)
                                      ? duplicato + QStringLiteral("\nSalvataggio NON effettuato!")
                                      : MessaggioConCausa(QStringLiteral("Salvataggio NON effettuato!"), e);
        vb::MsgBox(messaggio, vb::vbCritical, titolo, finestra);
        return false;
    }
    // Reached only after a successful save. The answer stays true even if the schedule fails, as
    // the row is in the archive.
    AggiornaProspetto(finestra, registro, false);
    return true;
}

bool Elimina(QWidget* finestra, const RegistriEsercizio::Registro& registro, long id) {
    try {
        RegistriEsercizio::Elimina(registro, id);
    } catch (const vb::Errore& e) {
        qWarning().noquote() << "Eliminazione da" << registro.tabella << "non effettuata:" << e.Number()
                             << e.Description();
        vb::MsgBox(MessaggioConCausa(QStringLiteral("Eliminazione NON effettuata!"), e), vb::vbCritical,
                   finestra ? finestra->windowTitle() : QString(), finestra);
        return false;
    }
    // Same order as in Salva: first the row, then the schedule, which is told that a deletion came
    // before it.
    AggiornaProspetto(finestra, registro, true);
    return true;
}

}  // namespace SchedaRegistro
