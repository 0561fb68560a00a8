/*
 * Moves a record card window between its list, input and print views and keeps fields, buttons,
 * titles and focus in step. stato_.vista picks the branch in many of the methods: 2 is the input
 * card, 3 the list, 4 the print card. A button press enters at cmdButton_Click; leaving a card
 * goes through SalvaModifiche, which runs DatiValidate, then the window's SchedaConferma handler,
 * and then rereads the list. Loading runs from ModificaCorrente through CaricaScheda to
 * MostraSchedaInput. Handlers called through ev() can end the frame's life, so several methods
 * hold a QPointer to it and stop once it is null.
 */
#include "formframe/qdExplorerBar.h"

#include "formframe/ModelloElenco.h"
#include "formframe/RegolaCampo.h"
#include "formframe/RegoleScheda.h"
#include "formframe/qdExplorerBarInterno.h"
#include "formframe/qdMinimize.h"
#include "platform/db/Database.h"
#include "platform/vb/Formato.h"
#include "platform/vb/IgnoraErrori.h"
#include "platform/vb/MsgBox.h"
#include "platform/vb/Twips.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTimer>

// The card display, the buttons, the field check, the inner grid's strip, the print run,
// the record requests, the save question, the new and cleared card and the record moves
// of the record card frame.

using namespace qdScheda;
using namespace qdExplorerBarInterno;

// --- card display -------------------------------------------------------------------------

void qdExplorerBar::MostraElenco(QString cTitolo) {
    if (stato_.haElenco) {
        // Operation 1 only hides the print card; the buttons, title and view number are set by the
        // lines that follow.
        if (stato_.vista == 4) MostraSchedaStampa(1);
        // 255 means that no input card is up. MostraSchedaInput compares against it, so the next
        // card asked for, even the same one as before, is prepared and shown again.
        stato_.schedaInput = 255;
        if (QWidget* elenco = Controllo(QStringLiteral("dbgElenco"))) elenco->raise();
        cmdButton_[0]->setText(stato_.ricerca ? QStringLiteral("&Seleziona")
                                              : cmdButton_[0]->property("Tag").toString());
        // On the list the first button shows only in search mode or when the window has no input
        // cards. Conferma can still reach cmdButton_Click while the button is hidden, and there it
        // opens the current record.
        cmdButton_[0]->setVisible(stato_.numeroInput == 0 || stato_.ricerca);
        cmdButton_[1]->setText(QStringLiteral("&Chiudi"));
        stato_.vista = 3;
        InviaMessaggioPagina(QStringLiteral("EditModeOFF"));
        Intestazione(QString());
        // The handler works on a local copy and whatever number it leaves becomes the current
        // input card. Here it starts from 255.
        int nScheda = stato_.schedaInput;
        ev().SchedaVisualizza(campi_, 3, nScheda);
        stato_.schedaInput = nScheda;
        if (cTitolo.isEmpty()) {
            if (QWidget* elenco = Controllo(QStringLiteral("dbgElenco")))
                cTitolo = elenco->property("Tag").toString();
        }
        etcTitolo_->setText(cTitolo);
        // With titles switched off the label is emptied even when the caller passed a title.
        if (!mostraTitoli_) etcTitolo_->setText(QString());
    }
    ImpostaFuoco();
    AggiornaMacroVariabili();
}

// Brings one input card to the front and sets the view to 2. The view number, focus and macro
// variables are in place before SchedaVisualizza is raised, so a handler that reads the state or
// moves the focus has the last word.
void qdExplorerBar::MostraSchedaInput(int nScheda, QString cTitolo) {
    if (stato_.vista == 4) MostraSchedaStampa(1);
    nScheda = SchedaDaNumero(nScheda);
    QWidget* scheda = Scheda("corInput", nScheda);
    if (cTitolo.isEmpty()) cTitolo = didascalia(scheda);
    // Preparation happens only on a change of card, and hides that card's detail panel. A card
    // that is already current is just raised.
    if (scheda && nScheda != stato_.schedaInput) {
        // A plain child widget does not paint its background, so without the fill the cards
        // stacked beneath would show through.
        scheda->setAutoFillBackground(true);
        QPalette t = scheda->palette();
        t.setColor(QPalette::Window, Qt::white);
        scheda->setPalette(t);
        scheda->show();
        if (QWidget* dettaglio = Scheda("corScheda", nScheda)) dettaglio->hide();
        stato_.schedaInput = nScheda;
    }
    etcTitolo_->setText(cTitolo);
    if (scheda) scheda->raise();
    cmdButton_[0]->setText(cmdButton_[0]->property("Tag").toString());
    cmdButton_[0]->show();
    cmdButton_[1]->setText(QStringLiteral("&Annulla"));
    PosizionaPulsantiGriglia();
    stato_.vista = 2;
    // Cards are counted from 0 in the state and from 1 in the page message: card 0 sends
    // EditMode1.
    InviaMessaggioPagina(QStringLiteral("EditMode") + QString::number(stato_.schedaInput + 1));
    ImpostaFuoco();
    AggiornaMacroVariabili();
    int n = stato_.schedaInput;
    ev().SchedaVisualizza(campi_, 2, n);
    stato_.schedaInput = n;
}

// Operation 0 shows the print card, 1 hides it and leaves the view to the caller, 2 hides it and
// puts back the view that was underneath. The last two reset schedaStampa to 255.
void qdExplorerBar::MostraSchedaStampa(long nOperazione) {
    if (stato_.numeroStampa > 0) {
        if (stato_.schedaStampa == 255) stato_.schedaStampa = 0;
        QWidget* scheda = Scheda("corStampa", stato_.schedaStampa);
        // A print number with no card frame has no options to show, so printing starts at once and
        // the view stays as it was.
        if (!scheda) {
            EseguiStampa();
            if (objForm_) objForm_->setFocus();
            return;
        }
        scheda->setVisible(nOperazione == 0);
        if (nOperazione == 0) {
            scheda->raise();
            cmdButton_[0]->setText(QStringLiteral("&Stampa"));
            cmdButton_[0]->show();
            cmdButton_[1]->setText(QStringLiteral("&Annulla"));
            stato_.vista = 4;
            int n = stato_.schedaStampa;
            ev().SchedaVisualizza(campi_, 4, n);
            stato_.schedaStampa = n;
            etcTitolo_->setText(didascalia(scheda));
        } else if (nOperazione == 1) {
            stato_.schedaStampa = 255;
        } else if (nOperazione == 2) {
            stato_.schedaStampa = 255;
            // schedaInput was not touched while the print card was up, so it tells what lies
            // beneath: 255 means the list, any other number is the input card to return to.
            // Buttons, title and view number are rebuilt to match.
            if (stato_.schedaInput == 255) {
                if (QWidget* elenco = Controllo(QStringLiteral("dbgElenco")))
                    etcTitolo_->setText(elenco->property("Tag").toString());
                cmdButton_[0]->setText(stato_.ricerca ? QStringLiteral("&Seleziona")
                                                      : cmdButton_[0]->property("Tag").toString());
                cmdButton_[0]->setVisible(stato_.numeroInput == 0 || stato_.ricerca);
                cmdButton_[1]->setText(QStringLiteral("&Chiudi"));
                stato_.vista = 3;
            } else {
                etcTitolo_->setText(didascalia(Scheda("corInput", stato_.schedaInput)));
                cmdButton_[0]->setText(cmdButton_[0]->property("Tag").toString());
                cmdButton_[0]->show();
                cmdButton_[1]->setText(QStringLiteral("&Annulla"));
                stato_.vista = 2;
            }
        }
    }
    ImpostaFuoco();
    AggiornaMacroVariabili();
}

// Fits the add, modify and delete strip to the grid of the current input card. It relies on
// schedaInput being up to date, which is why MostraSchedaInput calls it after changing the card.
void qdExplorerBar::PosizionaPulsantiGriglia() {
    if (!cmdGrid_ || stato_.schedaInput == 255) return;
    // A card with no entry in impostazioni_ is treated as type 0.
    const int tipo = stato_.schedaInput < static_cast<int>(impostazioni_.size())
                         ? impostazioni_[stato_.schedaInput].tipoPulsanti
                         : 0;
    const auto pulsanti = PulsantiPerTipo(tipo);
    if (!pulsanti.striscia) {
        cmdGrid_->hide();
        return;
    }
    // The container is set before any measuring, because the grid's corner is mapped into the
    // coordinates of the strip's parent.
    cmdGrid_->Container(Scheda("corInput", stato_.schedaInput));
    cmdGrid_->show();
    cmdGrid_->qdAggiungiVisible(pulsanti.aggiungi);
    cmdGrid_->qdModificaVisible(pulsanti.modifica);
    cmdGrid_->qdEliminaVisible(pulsanti.elimina);
    if (QWidget* griglia = Controllo(QStringLiteral("grdInput") + QString::number(stato_.schedaInput))) {
        const QPoint angolo =
            griglia->mapTo(cmdGrid_->parentWidget(), QPoint(griglia->width(), griglia->height()));
        // The strip's right edge meets the grid's right edge and its top lies 100 twips below the
        // grid. With 15 twips to a pixel, a corner at x 400 is 6000 twips, and a strip 1500 wide
        // gets Left 4500.
        cmdGrid_->Left(twips::DaPixelX(angolo.x()) - cmdGrid_->Width());
        cmdGrid_->Top(twips::DaPixelY(angolo.y()) + 100);
    }
    cmdGrid_->TabStop(false);
}

// Lets the keyboard reach only the controls of the current view by switching the others to
// NoFocus, then focuses one of them. It has to run again after each change of view, card or detail
// state, or Tab would follow the old view.
void qdExplorerBar::ImpostaFuoco() {
    if (!objForm_) return;
    QWidget* bersaglio = nullptr;
    const auto controlli = objForm_->findChildren<QWidget*>();
    for (QWidget* c : controlli) {
        if (c == this || isAncestorOf(c) || c->isWindow()) continue;
        // The control's own policy is stored once, before the first change. Later runs read it
        // from the property, because focusPolicy() may by then return the NoFocus set here and the
        // original could not be restored.
        if (!c->property("qdPoliticaFuoco").isValid())
            c->setProperty("qdPoliticaFuoco", int(c->focusPolicy()));
        const auto politica = static_cast<Qt::FocusPolicy>(c->property("qdPoliticaFuoco").toInt());
        if (politica == Qt::NoFocus) continue;
        bool idoneo = false;
        if (stato_.vista == 2 || stato_.vista == 4) {
            const Contenitore cont = contenitoreDi(c, objForm_);
            // While a detail card is open, only that card's controls qualify, not those of the
            // input card around it.
            if (stato_.vista == 2 && stato_.dettaglioAperto != 0) {
                idoneo = cont.nome == QLatin1String("corScheda") && cont.indice == stato_.schedaInput;
            } else if (stato_.vista == 2) {
                // The buttons of the grid strip are left out although they sit inside the card, so
                // Tab passes from field to field.
                idoneo = cont.nome == QLatin1String("corInput") &&
                         SchedaDaNumero(cont.indice) == stato_.schedaInput && cont.indice != 255 &&
                         c->objectName() != QLatin1String("cmdGridButton") &&
                         !(cmdGrid_ && cmdGrid_->isAncestorOf(c));
            } else {
                idoneo = cont.nome == QLatin1String("corStampa") &&
                         SchedaDaNumero(cont.indice) == stato_.schedaStampa && cont.indice != 255;
            }
            c->setFocusPolicy(idoneo ? politica : Qt::NoFocus);
            // The first usable control is the target, but a later one with Tag "*" replaces it;
            // with several starred controls the last one found wins. Visibility is tested relative
            // to the window, so a target is found even before the window is on screen.
            if (idoneo && c->isVisibleTo(objForm_) && c->isEnabledTo(objForm_) &&
                (!bersaglio || c->property("Tag").toString() == QLatin1String("*")))
                bersaglio = c;
        } else if (stato_.vista == 3) {
            idoneo = c->objectName() == QLatin1String("dbgElenco");
            c->setFocusPolicy(idoneo ? politica : Qt::NoFocus);
            if (idoneo) bersaglio = c;
        }
    }
    if (bersaglio) bersaglio->setFocus();
}

// Operations 1 and 2 open the detail card of the current input card, 0 and 3 close it. While it is
// open the help button and the grid strip are disabled, and cmdButton_Click directs both of its
// buttons to the detail card.
void qdExplorerBar::StatoSchedaInterna(long nOperazione) {
    QWidget* dettaglio = stato_.schedaInput != 255 ? Scheda("corScheda", stato_.schedaInput) : nullptr;
    if (nOperazione == 1 || nOperazione == 2) {
        stato_.dettaglioAperto = 2;
        picHelp_->setEnabled(false);
        if (cmdGrid_) cmdGrid_->ImpostaEnabled(false);
        AggiornaGlifi(false);
        if (dettaglio) {
            dettaglio->show();
            dettaglio->raise();
            // A child's own cursor overrides its parent's, so the detail card keeps the arrow
            // while the rest of the window shows the forbidden sign.
            dettaglio->setCursor(Qt::ArrowCursor);
        }
        if (objForm_) objForm_->setCursor(Qt::ForbiddenCursor);
    } else if (nOperazione == 0 || nOperazione == 3) {
        stato_.dettaglioAperto = 0;
        picHelp_->setEnabled(true);
        if (cmdGrid_) cmdGrid_->ImpostaEnabled(true);
        AggiornaGlifi(true);
        if (dettaglio) dettaglio->hide();
        if (objForm_) objForm_->unsetCursor();
    }
    ImpostaFuoco();
    // This comes after ImpostaFuoco on purpose of order: run earlier, the focus would be moved on
    // to a field.
    if (nOperazione == 2 && cmdButton_[1]->isVisible() && cmdButton_[1]->isEnabled())
        cmdButton_[1]->setFocus();
}

// --- confirm, cancel and validation ---------------------------------------------------------

void qdExplorerBar::ImpostaBloccoPulsanti(bool bloccato) {
    picHelp_->setEnabled(!bloccato);
    cmdButton_[0]->setEnabled(!bloccato);
    cmdButton_[1]->setEnabled(!bloccato);
    AggiornaGlifi(!bloccato);
    ImpostaPuntatore(Qt::WaitCursor, !bloccato);
}

void qdExplorerBar::Conferma() {
    cmdButton_Click(0);
}

void qdExplorerBar::cmdButton_Click(int Index) {
    // A save can show a message box or run a handler that processes events, and a second click
    // arriving then would start another save. The flag turns it away, and clicks on a window
    // already unloaded are dropped too.
    if (occupato_ || scaricata_) return;
    QPointer<qdExplorerBar> io(this);
    if (Index == 2) {
        if (mostraGuida()) mostraGuida()(argomentoGuida_);
        return;
    }
    if (Index == 0) {
        if (stato_.vista == 3) {
            // With input cards present, confirming on the list means opening the current record on
            // its first card. Otherwise it means choosing the record and closing the window.
            if (stato_.numeroInput > 0 && !stato_.ricerca) {
                ModificaCorrente(0);
                return;
            }
            if (!ControllaSelezione(2)) return;
            cmdButton_[0]->setFocus();
            bool lCancelUnload = false;
            ev().ElencoSeleziona(lCancelUnload, stato_.menuSospeso);
            if (!io) return;
            // The handler may have left a menu command in menuSospeso. If it also keeps the window
            // open, the command is dropped, so it cannot run at some later unload.
            if (lCancelUnload) {
                stato_.menuSospeso.clear();
                return;
            }
            if (stato_.SuRecord()) stato_.idCorrente = IdCorrente();
            ScaricaFinestra();
        } else if (stato_.vista == 2 && stato_.dettaglioAperto != 0) {
            bool annulla = false;
            int nScheda = stato_.schedaInput;
            // The handler receives copies of the card number and the operation, and both are
            // written back. Without Annulla the detail card is then closed; with it the card stays
            // open with its data.
            long operazione = stato_.dettaglioAperto;
            ev().SchedaInternaConferma(campi_, nScheda, operazione, annulla);
            if (!io) return;
            stato_.schedaInput = nScheda;
            stato_.dettaglioAperto = operazione;
            if (!annulla) StatoSchedaInterna(0);
        } else if (stato_.vista == 2) {
            occupato_ = true;
            ImpostaBloccoPulsanti(true);
            const bool lOK = SalvaModifiche(0, false);
            // After a successful save the first matching case decides: a search window closes,
            // automatic insertion starts another new card, a list opened without a requested
            // record comes back, and any other window closes unless ContinuaSuConferma holds it
            // open.
            if (io && lOK && !scaricata_) {
                if (stato_.ricerca) {
                    ScaricaFinestra();
                } else if (InserimentoAutomatico()) {
                    // NuovaScheda runs SalvaModifiche when the view is 2. The card has just been
                    // saved, so the view is set to 3 first to avoid a second round.
                    stato_.vista = 3;
                    NuovaScheda();
                } else if (stato_.haElenco && stato_.recordRichiesto == 0) {
                    stato_.nuovoDaElenco = false;
                    MostraElenco();
                } else if (!ContinuaSuConferma) {
                    ScaricaFinestra();
                }
            }
            // If the save ended the frame, no member may be touched, not even to release the lock.
            if (!io) return;
            ImpostaBloccoPulsanti(false);
            occupato_ = false;
        } else if (stato_.vista == 4) {
            bool cancel = false;
            DatiValidate(cancel, 255, false);
            if (!cancel) {
                EseguiStampa();
                // The card is closed only if the frame still exists and the print handler has not
                // already moved to another view.
                if (io && stato_.vista == 4) MostraSchedaStampa(2);
            }
        }
        return;
    }
    // Index 1: cancel or close.
    if (stato_.vista == 2 && stato_.dettaglioAperto != 0) {
        // Cancelling a detail card only closes it: no handler is called and the input card stays
        // open.
        StatoSchedaInterna(0);
    } else if (stato_.vista == 2) {
        // A false result means that the user chose Cancel, a field was refused or the save failed;
        // the card then stays as it is.
        if (SalvaModifiche(2, false) && io) {
            if (RitornoElenco() || (stato_.haElenco && stato_.recordRichiesto == 0))
                MostraElenco();
            else
                ScaricaFinestra();
        }
    } else if (stato_.vista == 3) {
        // Closing from the list leaves 0, while a confirmed selection leaves the id of the chosen
        // record.
        stato_.idCorrente = 0;
        ScaricaFinestra();
    } else if (stato_.vista == 4) {
        MostraSchedaStampa(2);
    }
}

// Checks the fields of the current view and stops at the first refused one, giving it the focus.
// Only when all of them pass is the window's own SchedaValidate or StampaValidate asked. The
// result is returned and also left in Cancel.
bool qdExplorerBar::DatiValidate(bool& Cancel, int nControllo, bool lAncheSeDisabilitato) {
    const QString contenitori = stato_.vista == 2   ? QStringLiteral("corInput corScheda")
                                : stato_.vista == 4 ? QStringLiteral("corStampa")
                                                    : QString();
    const int numero = static_cast<int>(campi_.size());
    if (numero > 0 && !contenitori.isEmpty()) {
        // A number of 255 or more means all fields. With 12 fields, 255 checks 0 to 11 and 4
        // checks only field 4, while 20 gives the range 20 to 11, so no field is checked and only
        // the window's handler is asked.
        const int da = nControllo >= 255 ? 0 : nControllo;
        const int a = nControllo >= 255 ? numero - 1 : qMin(nControllo, numero - 1);
        for (int i = da; i <= a; ++i) {
            auto campo = aDati(i);
            QWidget* c = campo->QDOggetto();
            if (!c) continue;
            const Contenitore cont = contenitoreDi(c, objForm_);
            if (cont.nome.isEmpty() || !contenitori.contains(cont.nome, Qt::CaseInsensitive)) continue;
            // isHidden() concerns the control itself, so a field on a card that lies behind
            // another is still checked. Hidden fields are skipped, and disabled ones too unless
            // the caller asks for them.
            if (c->isHidden() || !(abilitatoProprio(c) || lAncheSeDisabilitato)) continue;
            bool ferma = false;
            if (!campo->TestoCorretto(false, false)) {
                Cancel = true;
                ferma = true;
            } else {
                const QVariantList regola = campo->ParametriVari();
                if (!regola.isEmpty()) {
                    int esito = kRegolaAccettata;
                    try {
                        esito = ApplicaRegolaCampo(regola, i);
                    } catch (const vb::Errore& e) {
                        // A rule the window configured wrongly: the field cannot be checked,
                        // so it is not accepted, and the user is told why.
                        vb::MsgBox(QStringLiteral("Impossibile verificare %1: %2")
                                       .arg(campo->Descrizione().isEmpty() ? QStringLiteral("il campo")
                                                                           : campo->Descrizione(),
                                            e.Description()),
                                   vb::vbCritical, QString(), objForm_);
                        esito = kRegolaRifiutata;
                    }
                    Cancel = esito != kRegolaAccettata;
                    // This outcome ends the check at once with Cancel true: no focus change, no
                    // further fields and no validation event.
                    if (esito == kRegolaSchedaAffidata) return Cancel;
                    ferma = esito == kRegolaRifiutata;
                }
            }
            if (ferma) {
                // The refused field may be on an input card that is not in front. That card is
                // shown first, so the focus lands on something the user can see.
                if (stato_.vista == 2 && cont.nome == QLatin1String("corInput") &&
                    SchedaDaNumero(cont.indice) != stato_.schedaInput)
                    MostraSchedaInput(cont.indice);
                c->setFocus();
                return Cancel;
            }
        }
    }
    if (!Cancel) {
        if (stato_.vista == 2)
            ev().SchedaValidate(campi_, Cancel, nControllo);
        else if (stato_.vista == 4)
            ev().StampaValidate(campi_, Cancel, nControllo);
    }
    return Cancel;
}

int qdExplorerBar::ApplicaRegolaCampo(QVariantList regola, int nDato) {
    ContestoScheda contesto;
    contesto.campo = aDati(nDato).get();
    contesto.titoloFinestra = objForm_ ? objForm_->windowTitle() : QString();
    QPointer<qdExplorerBar> io(this);
    // The callback may outlive the frame, hence the guarded pointer. Mode 1 makes SalvaModifiche
    // return at once, so the record is opened without saving or asking about the card being left.
    contesto.apriRecord = [io](long id) {
        if (io) io->ModificaScheda(id, 1);
    };
    return qdScheda::ApplicaRegolaCampo(std::move(regola), contesto);
}

// The rule's verdict is dropped along with its errors. DatiValidate is where a refusal counts, and
// there a rule that raises an error counts as refused.
void qdExplorerBar::ApplicaRegolaIgnorandoErrori(const QVariantList& regola, int nDato) {
    vb::IgnoraErrori("clearing and loading a card only fill the labels: a rule that fails leaves its label",
                     [&] { ApplicaRegolaCampo(regola, nDato); });
}

// Serves the strip's buttons in two ways. A card with a detail panel raises the window's events
// and opens or closes the panel; any other card has the button turned into a key press for its
// grid.
void qdExplorerBar::cmdGrid_Click(int nButton) {
    if (stato_.schedaInput == 255 || stato_.schedaInput >= static_cast<int>(impostazioni_.size())) return;
    if (impostazioni_[stato_.schedaInput].schedaDettaglio) {
        int nScheda = stato_.schedaInput;
        if (nButton == 0 || nButton == 1) {
            // Button 0 becomes operation 1 and button 1 operation 2. The handler runs before the
            // panel appears, so anything it writes to the fields is there when the panel is shown.
            ev().SchedaInternaVisualizza(campi_, nScheda, nButton + 1);
            StatoSchedaInterna(nButton + 1);
        } else if (nButton == 2) {
            bool annulla = false;
            ev().SchedaInternaElimina(campi_, nScheda, annulla);
            if (!annulla && stato_.dettaglioAperto != 0) StatoSchedaInterna(3);
        }
        return;
    }
    QWidget* griglia = Controllo(QStringLiteral("grdInput") + QString::number(stato_.schedaInput));
    if (!griglia || nButton < 0 || nButton > 2) return;
    griglia->setFocus();
    // Buttons 0, 1 and 2 stand for Insert, Return and Delete. The range test above keeps the index
    // inside this table.
    const int tasti[3] = {Qt::Key_Insert, Qt::Key_Return, Qt::Key_Delete};
    QPointer<QWidget> bersaglio(griglia);
    QScopedValueRollback<bool> proprio(tastoAllaGriglia_, true);
    QKeyEvent premuto(QEvent::KeyPress, tasti[nButton], Qt::NoModifier);
    QCoreApplication::sendEvent(griglia, &premuto);
    // Handling the key press may destroy the grid; the release is then not sent.
    if (!bersaglio) return;
    QKeyEvent rilasciato(QEvent::KeyRelease, tasti[nButton], Qt::NoModifier);
    QCoreApplication::sendEvent(bersaglio, &rilasciato);
}

void qdExplorerBar::ModificaSchedaInterna() {
    cmdGrid_Click(1);
}

bool qdExplorerBar::InserimentoAutomatico() const {
    return stato_.InserimentoAutomatico(DisabilitaAutoIns);
}

// Asks the window whether the current record may be used: callers pass 2 to open or choose it and
// 3 to delete it. A refusal also tells the page that editing is off.
bool qdExplorerBar::ControllaSelezione(long operazione) {
    const long id = IdCorrente();
    bool annulla = false;
    ev().SelezioneValidate(id, annulla, operazione);
    if (annulla) InviaMessaggioPagina(QStringLiteral("EditModeOFF"));
    return !annulla;
}

void qdExplorerBar::EseguiStampa() {
    QString stampante;
    vb::IgnoraErrori("without a printer nothing is printed", [&] { stampante = stampantePredefinita()(); });
    if (stampante.isEmpty()) return;
    QPointer<qdExplorerBar> io(this);
    // The buttons' own enabled flags are kept so that printing gives back what it found: a button
    // that was disabled before stays disabled afterwards.
    const bool conferma = abilitatoProprio(cmdButton_[0]);
    const bool annulla = abilitatoProprio(cmdButton_[1]);
    picHelp_->setEnabled(false);
    cmdButton_[0]->setEnabled(false);
    cmdButton_[1]->setEnabled(false);
    AggiornaGlifi(false);
    ImpostaPuntatore(Qt::WaitCursor, false);
    int n = stato_.schedaStampa;
    ev().Stampa(n);
    if (!io) return;
    picHelp_->setEnabled(true);
    cmdButton_[0]->setEnabled(conferma);
    cmdButton_[1]->setEnabled(annulla);
    // The glyphs follow the cancel button: disabled and greyed when it was.
    AggiornaGlifi(annulla);
    ImpostaPuntatore(Qt::ArrowCursor, true);
}

bool qdExplorerBar::RitornoElenco() const {
    return stato_.RitornoElenco(DisabilitaAutoIns);
}

// Packs the window's state into a view, a position and a record, unloads the window and hands the
// state to qdMinimize. The meaning of the position depends on the view, and Ripristina has to read
// it the same way.
void qdExplorerBar::RiduciAIcona() {
    if (!objForm_) return;
    QStringList nomi;
    QString titolo = objForm_->windowTitle();
    QPointer<qdExplorerBar> io(this);
    ev().FormRiduciAIcona(nomi, titolo);
    if (!io) return;
    long posizione = 0, record = 0;
    if (stato_.vista == StatoScheda::kVistaElenco) {
        int opzioni = 0;
        if (pagina_)
            vb::IgnoraErrori("a page without search options keeps none", [&] {
                opzioni =
                    LeggiConteggio(pagina_->Elementi(), QStringLiteral("TotaleChiaviRicerca"), nomePagina_);
            });
        // Position 0 means no search options, 1 to n the ticked option, and n + 1 that none is
        // ticked. With 3 options, a tick on the second gives 2 and no tick gives 4.
        posizione = opzioni == 0 ? 0 : opzioni + 1;
        for (int n = 1; n <= opzioni; ++n)
            if (pagina_->Spuntato(QStringLiteral("opz") + QString::number(n))) {
                posizione = n;
                break;
            }
        if (stato_.SuRecord()) record = stato_.IdElenco();
    } else if (stato_.vista == StatoScheda::kVistaStampa) {
        if (stato_.SuRecord()) record = stato_.IdElenco();
        posizione = stato_.schedaStampa;
    } else if (stato_.vista == StatoScheda::kVistaInput) {
        if (stato_.dettaglioAperto != 0) StatoSchedaInterna(0);
        // Saved as before leaving a card, without asking; a card that cannot be saved stays.
        if (!SalvaModifiche(0, true) || !io) return;
        QString intestazione = barTitle_->text();
        intestazione = intestazione.remove(u'\r').remove(u'\n').trimmed();
        // The card's heading is added in brackets. An empty heading would turn "Schede" into
        // "Schede ()", so the empty pair is removed again.
        titolo = QString(titolo + QStringLiteral(" (") + intestazione + u')').remove(QStringLiteral(" ()"));
        posizione = stato_.schedaInput;
        record = stato_.idCorrente;
    }
    // The kept variables are read while the window is still there.
    const auto dati = qdMinimize::LeggiDatiGlobali(nomi);
    // Name and view are copied before unloading, since the window and this frame may not outlast
    // it. After ScaricaFinestra only local values are used.
    const QString nome = objForm_->objectName();
    const long vista = stato_.vista;
    // The window leaves the screen at once, as a minimised window does, and is unloaded. It is
    // not minimised through the window manager: an owned window would take its owner with it.
    objForm_->hide();
    ScaricaFinestra();
    qdMinimize::RiduciFormAIcona(nome, titolo, vista, posizione, record, dati);
}

// Reverses RiduciAIcona: the position is a search option for the list view, a card number for the
// other two.
void qdExplorerBar::Ripristina(long vista, long posizione, long record) {
    if (vista == StatoScheda::kVistaElenco) {
        if (posizione >= 1 && posizione <= chiavi_.size()) {
            OrdinaElenco(static_cast<int>(posizione));
            if (pagina_) pagina_->ImpostaSpuntato(QStringLiteral("opz") + QString::number(posizione), true);
        }
        if (record != 0) PosizionaRecord(record);
    } else if (vista == StatoScheda::kVistaInput) {
        if (record != 0) ModificaScheda(record, 1);
        // The card is selected only if the input view really came up; a refused selection leaves
        // the window in another view.
        if (stato_.vista == StatoScheda::kVistaInput) SchedaInput(static_cast<int>(posizione));
    } else if (vista == StatoScheda::kVistaStampa) {
        if (record != 0) PosizionaRecord(record);
        // A position outside 0 to numeroStampa - 1 is dropped and the print card keeps its present
        // number.
        if (posizione >= 0 && posizione < stato_.numeroStampa)
            stato_.schedaStampa = static_cast<int>(posizione);
        Visualizza(StatoScheda::kVistaStampa);
    }
}

// --- record requests ------------------------------------------------------------------------

void qdExplorerBar::AggiungiScheda(bool lSingoloInput, long nChiusura) {
    // The flag is set before the request because InserimentoAutomatico and RitornoElenco both read
    // it when the card is later confirmed or cancelled.
    DisabilitaAutoIns = lSingoloInput;
    ModificaScheda(kNuovoRecord, nChiusura, true, 0);
}

// Opens a record in one of two ways. With lSingoloInput it only notes the request in stato_ for
// the window's setup to pick up; otherwise it leaves the current card, finds the record in the
// list and opens it, falling back to a new card when it is not found.
void qdExplorerBar::ModificaScheda(long nID, long nChiusura, bool lSingoloInput, int nScheda) {
    if (lSingoloInput) {
        stato_.schedaRichiesta = nScheda;
        stato_.recordRichiesto = nID;
        if (nID == -1) {
            QPointer<qdExplorerBar> io(this);
            // The caller waits, the events running, until the window's setup or its unload:
            // at most as long as the page may take to load (which then closes the window).
            QElapsedTimer attesa;
            attesa.start();
            // Each round runs events for about 50 ms and then looks again. The wait ends when the
            // request changes, the frame is gone or time is up: with AttesaPagina() at 10000 the
            // limit is 11000 ms.
            while (io && stato_.recordRichiesto == -1 && attesa.elapsed() < AttesaPagina() + 1000) {
                QEventLoop ciclo;
                QTimer::singleShot(50, &ciclo, &QEventLoop::quit);
                ciclo.exec();
            }
            // A request still pending after the limit is withdrawn. With 0 there the window counts
            // as opened without a requested record, which cmdButton_Click tests before returning
            // to the list.
            if (io && stato_.recordRichiesto == -1) stato_.recordRichiesto = 0;
        }
        return;
    }
    if (stato_.vista == 2 && !SalvaModifiche(static_cast<int>(nChiusura), false)) return;
    bool trovato = false;
    if (stato_.ElencoAperto()) {
        trovato = stato_.Trova(nID);
        SincronizzaGriglia();
    }
    if (!trovato) {
        NuovaScheda();
    } else if (ControllaSelezione(2)) {
        ModificaCorrente(stato_.schedaRichiesta);
    } else if (stato_.vista == 2) {
        MostraElenco();
    }
    // The requested card applies to one opening only; the next record starts again on card 0.
    stato_.schedaRichiesta = 0;
}

// --- save prompt, new record, clearing --------------------------------------------------------

bool qdExplorerBar::SalvaModifiche(int nModo, bool lSoloSeModificato) {
    // Mode 1 leaves without looking at the fields, raising SchedaModificata or asking.
    if (nModo == 1) return true;
    bool lModificata = false;
    for (const auto& campo : campi_)
        if (campo && campo->CampoModificato()) {
            lModificata = true;
            break;
        }
    // The window has the last word on whether the card has changed: it can report changes the
    // fields do not know of, or cancel the ones they found.
    ev().SchedaModificata(campi_, lModificata);
    const PassoSalvataggio passo = DecidiSalvataggio(nModo, lSoloSeModificato, lModificata);
    if (passo == PassoSalvataggio::Prosegui) return true;
    if (passo == PassoSalvataggio::Chiedi) {
        const int risposta =
            vb::MsgBox(kDomandaSalvataggio, vb::vbYesNoCancel | vb::vbQuestion, QString(), objForm_);
        if (risposta == vb::vbCancel) return false;
        if (risposta == vb::vbNo) return true;
    }
    bool cancel = false;
    // Validation follows the question, so a user who answers No can leave a card whose fields
    // would be refused.
    DatiValidate(cancel, 255, false);
    if (cancel) return false;
    QPointer<qdExplorerBar> io(this);
    ImpostaPuntatore(Qt::WaitCursor, false);
    bool annulla = false;
    // The id is passed by reference. For a new card it goes in as 0, and the id the handler leaves
    // is the one looked up in the reread list below.
    ev().SchedaConferma(campi_, stato_.idCorrente, annulla);
    if (!io) return false;
    ImpostaPuntatore(Qt::ArrowCursor, true);
    // A save that failed keeps the card open with what the user typed; the handler has
    // shown why.
    if (annulla) return false;
    if (stato_.haElenco && stato_.ElencoAperto()) {
        // The order matters: the list is reread, the model reloaded, the saved record found again,
        // and only then is the grid moved to it.
        stato_.Rilegge();
        modello_->Ricarica();
        stato_.Trova(stato_.idCorrente);
        SincronizzaGriglia();
    }
    return true;
}

// Starts an empty card. The window may refuse it before anything is touched, and the card being
// left is saved or given up before its fields are cleared.
void qdExplorerBar::NuovaScheda() {
    bool annulla = false;
    ev().SchedaAggiungi(annulla);
    if (annulla) {
        if (stato_.vista != 2) InviaMessaggioPagina(QStringLiteral("EditModeOFF"));
        return;
    }
    if (stato_.vista == 2 && !SalvaModifiche(2, false)) return;
    // From here on 0 marks a record not yet stored; SalvaModifiche passes it to SchedaConferma.
    stato_.idCorrente = 0;
    InviaMessaggioPagina(QStringLiteral("InsertMode"));
    QString cIntestazione = QStringLiteral("Nuovo inserimento");
    AzzeraScheda(cIntestazione);
    Intestazione(cIntestazione);
    stato_.nuovoDaElenco = !stato_.ricerca;
    MostraSchedaInput(0);
}

void qdExplorerBar::AzzeraScheda(QString& cIntestazione) {
    for (int i = 0; i < static_cast<int>(campi_.size()); ++i) {
        auto campo = aDati(i);
        // The empty text comes second, so a field that accepts both values does not end up holding
        // false.
        campo->Valore(vb::Variante(false));
        campo->Valore(vb::Variante(QString()));
        const QVariantList regola = campo->ParametriVari();
        if (!regola.isEmpty() && abilitatoProprio(campo->QDOggetto()))
            ApplicaRegolaIgnorandoErrori(regola, i);
    }
    ev().SchedaAzzera(campi_, cIntestazione);
    // The marks are cleared last, because the blanks, the rules and the handler all write to the
    // fields. Cleared earlier, those writes could pass for the user's edits and raise the save
    // question.
    for (auto& campo : campi_)
        if (campo) campo->CampoModificato(false);
}

// --- records ----------------------------------------------------------------------------------

int qdExplorerBar::CaricaScheda(int k) {
    ImpostaPuntatore(Qt::WaitCursor, false);
    QStringList parti;
    if (campiIntestazione_ && datElenco_ && datElenco_->Aperta()) {
        for (const QString& nome : *campiIntestazione_) {
            const QString campo = nome.trimmed();
            try {
                const vb::Variante valore = datElenco_->Value(campo);
                // Empty values are skipped so that no bare separator is left: "A12", null and
                // "Milano" give "A12 - Milano".
                if (valore.IsNull() || valore.IsEmpty()) continue;
                const int tipo = datElenco_->FieldType(campo);
                QString testo;
                if (tipo == db::adCurrency)
                    testo = vb::Format(valore, QStringLiteral("Euro #,##0.00"));
                else if (tipo == db::adDate)
                    testo = vb::Format(valore, QStringLiteral("dd/mm/yyyy"));
                else
                    testo = valore.CStr();
                if (!testo.isEmpty()) parti << testo;
            } catch (const vb::Errore& e) {
                // A heading field the list lacks is left out of the heading.
                vb::AnnotaErroreIgnorato("a heading field the list lacks is left out", e.what());
            }
        }
    }
    QString intestazione = parti.join(QStringLiteral(" - "));
    // Off a record, or without a list, idCorrente keeps its earlier value and that is what the
    // handler receives.
    if (stato_.SuRecord()) stato_.idCorrente = stato_.IdElenco();
    QPointer<qdExplorerBar> io(this);
    // The handler counts cards from 1. Card 0 goes in as 1; if the handler leaves 3 the result is
    // 2, and if it leaves 0 the result is held at 0.
    int nScheda = k + 1;
    ev().SchedaCarica(campi_, stato_.idCorrente, intestazione, nScheda);
    if (!io) return k;
    k = qMax(0, nScheda - 1);
    Intestazione(intestazione);
    for (int i = 0; i < static_cast<int>(campi_.size()); ++i) {
        auto campo = aDati(i);
        const Contenitore cont = contenitoreDi(campo->QDOggetto(), objForm_);
        if (cont.nome == QLatin1String("corInput") && abilitatoProprio(campo->QDOggetto())) {
            const QVariantList regola = campo->ParametriVari();
            if (!regola.isEmpty()) ApplicaRegolaIgnorandoErrori(regola, i);
        } else if (cont.nome == QLatin1String("corScheda")) {
            // Detail card fields are blanked on each load, after the handler has run, so values
            // from a previously shown row do not linger.
            campo->Valore(vb::Variante(false));
            campo->Valore(vb::Variante(QString()));
        }
        // Loading is not editing: without this reset the next SalvaModifiche could see a changed
        // card.
        campo->CampoModificato(false);
    }
    ImpostaPuntatore(Qt::ArrowCursor, true);
    return k;
}

void qdExplorerBar::ModificaCorrente(int k) {
    if (stato_.haElenco) {
        if (!stato_.ElencoAperto() || datElenco_->RecordCount() == 0) {
            // On an empty or closed list there is nothing to modify, so a new card is offered
            // instead, but only where the page has the add command.
            if (pagina_ && pagina_->EsisteElemento(QStringLiteral("mnuAggiungi"))) NuovaScheda();
            return;
        }
        if (!stato_.SuRecord()) return;
        if (!ControllaSelezione(2)) return;
    } else {
        // Without a list the fields are cleared before loading. The heading is thrown away because
        // CaricaScheda builds its own.
        QString vuota;
        AzzeraScheda(vuota);
    }
    stato_.nuovoDaElenco = false;
    k = CaricaScheda(k);
    MostraSchedaInput(k);
    // MostraSchedaInput has just put the focus on a field; for a record opened from a list it
    // moves on to the cancel button.
    if (stato_.haElenco && objForm_ && objForm_->isVisible() && cmdButton_[1]->isEnabled())
        cmdButton_[1]->setFocus();
}

void qdExplorerBar::RecordPrecedente() {
    SpostaRecord(false);
}

void qdExplorerBar::RecordSuccessivo() {
    SpostaRecord(true);
}

// One row back or forward; past either end the list stays on its first or last row.
void qdExplorerBar::SpostaRecord(bool avanti) {
    // The save comes before the move, since afterwards the fields would belong to a different
    // current row. If it returns false, the list does not move.
    if (!SalvaModifiche(2, false) || !stato_.ElencoAperto()) return;
    const bool spostato = stato_.Passo(avanti);
    SincronizzaGriglia();
    // At either end no step was made, so the card is not loaded again.
    if (!spostato) return;
    if (ControllaSelezione(2))
        MostraSchedaInput(CaricaScheda(stato_.schedaInput));
    else
        MostraElenco();
}

void qdExplorerBar::EliminaCorrente() {
    if (!stato_.SuRecord()) return;
    if (stato_.vista == 3 && !ControllaSelezione(3)) return;
    const long id = IdCorrente();
    // The neighbour is read before the deletion, while the current row still gives its place in
    // the list.
    const long successivo = stato_.IdSuccessivo();
    bool annulla = false;
    QPointer<qdExplorerBar> io(this);
    ev().SchedaElimina(campi_, id, annulla);
    if (!io || annulla) return;
    stato_.Rilegge();
    modello_->Ricarica();
    // With rows 10, 20 and 30, deleting 20 moves to 30. Deleting 30 leaves no next row, so the
    // list goes to its new last row, 20.
    if (successivo == 0 || !stato_.Trova(successivo)) stato_.Ultimo();
    SincronizzaGriglia();
    if (stato_.vista == 2) MostraElenco();
    AllineaMenuLaterale();
}

// The grid is brought in line whether or not the record was found; the result tells the caller
// which it was. A closed list gives false.
bool qdExplorerBar::PosizionaRecord(long nIDRecord) {
    if (!stato_.ElencoAperto()) return false;
    const bool trovato = stato_.Trova(nIDRecord);
    SincronizzaGriglia();
    return trovato;
}
