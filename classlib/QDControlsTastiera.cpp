// The input field's focus and keyboard: focus colours, Enter and the arrows moving like Tab
// after the check, key filters per style (the decimal comma whatever the locale), pasted
// text cleaned or refused by style, F2/F4 searches and the scrolled panel.
#include "classlib/QDControls.h"
#include "platform/vb/IgnoraErrori.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMetaObject>
#include <QMimeData>
#include <QRadioButton>
#include <QScrollBar>
#include <QTimer>

namespace {
// Eats the mouse press and release that follow a refused focus change on a control, then goes.
class MangiaClic : public QObject {
  public:
    explicit MangiaClic(QWidget* bersaglio) : QObject(bersaglio) {
        bersaglio->installEventFilter(this);
        QTimer::singleShot(1000, this, [this] { deleteLater(); });  // no click came: nothing to eat
    }

  protected:
    bool eventFilter(QObject*, QEvent* e) override {
        switch (e->type()) {
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonDblClick:
                return true;
            case QEvent::MouseButtonRelease:
                deleteLater();
                return true;
            default:
                return false;
        }
    }
};

bool letteraAscii(QChar c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}
bool cifra(QChar c) {
    return c >= u'0' && c <= u'9';
}

// Why a separator typed as "." may surprise: an Italian writes the thousands with it.
const QString kVirgolaDalPunto =
    QStringLiteral("Il tasto \".\" scrive la virgola dei decimali: le migliaia si scrivono senza punto.");
}  // namespace

void QDControls::ScrollBar(QScrollBar* v) {
    scrollBar_ = v;
}

void QDControls::FunzioneRicerca(Ricerca funzione, QObject* objParam1, QObject* objParam2,
                                 QObject* objParam3) {
    ricerca_ = std::move(funzione);
    oggettoRicerca_ = nullptr;
    metodoRicerca_.clear();
    parametroRicerca_[0] = objParam1;
    parametroRicerca_[1] = objParam2;
    parametroRicerca_[2] = objParam3;
    if (!suggerimento_ && lineEdit_) {
        suggerimento_ = std::make_unique<QDTooltip>();
        suggerimento_->Style(TTStandard);
        suggerimento_->Icon(TTIconInfo);
        suggerimento_->TipText(QStringLiteral("F4 = Ricerca"));
        suggerimento_->DelayTime(500);
        suggerimento_->VisibleTime(1500);
        suggerimento_->Create(lineEdit_);
    }
}

void QDControls::FunzioneRicerca(QObject* oInObject, const QString& sInMethod, QObject* objParam1,
                                 QObject* objParam2, QObject* objParam3) {
    FunzioneRicerca(Ricerca(), objParam1, objParam2, objParam3);
    oggettoRicerca_ = oInObject;
    metodoRicerca_ = sInMethod;
}

void QDControls::chiamaRicerca() {
    // The parameters stop at the first one that is missing.
    QList<QObject*> parametri;
    for (const auto& p : parametroRicerca_) {
        if (!p) break;
        parametri << p.data();
    }
    vb::IgnoraErrori("a failing search reaches no further than the field", [&] {
        if (ricerca_) {
            ricerca_(parametri);
        } else if (oggettoRicerca_ && !metodoRicerca_.isEmpty()) {
            const QByteArray nome = metodoRicerca_.toUtf8();
            QObject* o = oggettoRicerca_;
            switch (parametri.size()) {
                case 0:
                    QMetaObject::invokeMethod(o, nome.constData(), Qt::DirectConnection);
                    break;
                case 1:
                    QMetaObject::invokeMethod(o, nome.constData(), Qt::DirectConnection,
                                              Q_ARG(QObject*, parametri[0]));
                    break;
                case 2:
                    QMetaObject::invokeMethod(o, nome.constData(), Qt::DirectConnection,
                                              Q_ARG(QObject*, parametri[0]), Q_ARG(QObject*, parametri[1]));
                    break;
                default:
                    QMetaObject::invokeMethod(o, nome.constData(), Qt::DirectConnection,
                                              Q_ARG(QObject*, parametri[0]), Q_ARG(QObject*, parametri[1]),
                                              Q_ARG(QObject*, parametri[2]));
                    break;
            }
        }
    });
}

// --- events of the bound control ----------------------------------------------------------

bool QDControls::eventFilter(QObject* oggetto, QEvent* evento) {
    if (oggetto != controllo_) return QObject::eventFilter(oggetto, evento);
    try {
        switch (evento->type()) {
            case QEvent::FocusIn: {
                // The control handles its own focus first, so that the selection set here stays.
                oggetto->event(evento);
                if (rifocalizza_ || haFuoco_) return true;
                EventoGotFocus();
                return true;
            }
            case QEvent::FocusOut: {
                auto* f = static_cast<QFocusEvent*>(evento);
                if (!haFuoco_ || f->reason() == Qt::PopupFocusReason ||
                    f->reason() == Qt::ActiveWindowFocusReason)
                    return false;
                // The validation event: the focus moves to another control of the window.
                QWidget* nuovo = QApplication::focusWidget();
                // A control with the property CausesValidation set to false (a cancel button),
                // or one inside a container that has it (the record-card frame), does not ask
                // for it.
                bool causa = true;
                for (QWidget* w = nuovo; w && causa; w = w->isWindow() ? nullptr : w->parentWidget()) {
                    const QVariant proprieta = w->property("CausesValidation");
                    causa = !proprieta.isValid() || proprieta.toBool();
                }
                const bool chiedeVerifica = testoOCombo() && f->reason() != Qt::TabFocusReason &&
                                            f->reason() != Qt::BacktabFocusReason && nuovo &&
                                            nuovo->window() == controllo_->window() &&
                                            controllo_->isVisible() && causa;
                if (chiedeVerifica && !verificaUscita()) {
                    // The focus stays, and the click that tried to move it does not reach
                    // the other control (a button clicked away from a refused value is not run).
                    if (f->reason() == Qt::MouseFocusReason) new MangiaClic(nuovo);
                    rifocalizza_ = true;
                    controllo_->setFocus(Qt::OtherFocusReason);
                    rifocalizza_ = false;
                    return true;
                }
                if (combo_) ControllaLunghezza();
                oggetto->event(evento);
                EventoLostFocus();
                return true;
            }
            case QEvent::ContextMenu: {
                // The context menu's paste goes through the same rules as Ctrl+V.
                QLineEdit* ed = editor();
                if (!ed || !testoOCombo()) break;
                auto* e = static_cast<QContextMenuEvent*>(evento);
                std::unique_ptr<QMenu> menu(ed->createStandardContextMenu());
                // The line edit's own paste entry, found by its (translated) caption.
                const QString voce = QLineEdit::tr("&Paste");
                for (QAction* a : menu->actions()) {
                    if (!a->text().startsWith(voce)) continue;
                    disconnect(a, &QAction::triggered, nullptr, nullptr);
                    connect(a, &QAction::triggered, this,
                            [this] { incolla(QApplication::clipboard()->text()); });
                }
                menu->exec(e->globalPos());
                return true;
            }
            case QEvent::Drop: {
                auto* e = static_cast<QDropEvent*>(evento);
                if (!editor() || !e->mimeData() || !e->mimeData()->hasText()) break;
                incolla(e->mimeData()->text());
                e->acceptProposedAction();
                return true;
            }
            case QEvent::MouseButtonRelease: {
                // The selection pasted with the middle button follows the paste rules too.
                auto* e = static_cast<QMouseEvent*>(evento);
                if (e->button() != Qt::MiddleButton || !editor() ||
                    !QApplication::clipboard()->supportsSelection())
                    break;
                incolla(QApplication::clipboard()->text(QClipboard::Selection));
                return true;
            }
            case QEvent::KeyPress: {
                auto* k = static_cast<QKeyEvent*>(evento);
                if (combo_ && k->key() == Qt::Key_F4) return false;  // the combo box opens its list
                if (EventoKeyDown(k)) return true;
                if ((k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab) && testoOCombo() &&
                    !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
                    // Tab leaves the field only when it passes its check.
                    return !verificaUscita();
                }
                if (k->matches(QKeySequence::Paste) && editor()) {
                    incolla(QApplication::clipboard()->text());
                    return true;
                }
                return EventoKeyPress(k);
            }
            default:
                break;
        }
    } catch (...) {
        return false;
    }
    return QObject::eventFilter(oggetto, evento);
}

void QDControls::EventoGotFocus() {
    haFuoco_ = true;
    validate_ = true;
    paletteSalvata_ = controllo_->palette();
    autoRiempimentoSalvato_ = controllo_->autoFillBackground();
    QPalette p = controllo_->palette();
    p.setColor(controllo_->backgroundRole(), QDTooltip::ColoreVB(sfondoInput_));
    if (QLineEdit* e = editor(); e && e != controllo_) {
        QPalette pe = e->palette();
        pe.setColor(e->backgroundRole(), QDTooltip::ColoreVB(sfondoInput_));
        e->setPalette(pe);
    }
    controllo_->setPalette(p);
    if (!lineEdit_ && !combo_) controllo_->setAutoFillBackground(true);
    controllo_->update();

    inAssegnazione_ = true;
    virgolaDalPunto_ = false;
    if (QLineEdit* e = editor()) {
        if (stile_ == QdTextBoxVALUTA) {
            const int inizio = e->selectionStart() >= 0 ? e->selectionStart() : e->cursorPosition();
            const int lunghezza = e->selectedText().size();
            const QString nuovo = corrente_.testoItaliano();
            impostaTesto(nuovo);
            precedente_ = corrente_;
            const int n = int(nuovo.size());
            const int da = qMin(inizio, n);
            e->setSelection(da, qMin(qMax(lunghezza, n), n - da));
        }
        if (navigazioneTasti_) selezionaTutto();
    }
    inAssegnazione_ = false;
    if (scrollBar_) AutoScroll();
    AttivaCampiDaAzzererare();
}

void QDControls::EventoLostFocus() {
    haFuoco_ = false;
    nascondiMessaggio();
    if (controllo_) {
        controllo_->setPalette(paletteSalvata_);
        if (QLineEdit* e = editor(); e && e != controllo_) e->setPalette(paletteSalvata_);
        controllo_->setAutoFillBackground(autoRiempimentoSalvato_);
    }
    if (QLineEdit* e = editor()) {
        e->deselect();
        e->setCursorPosition(0);
    }
    AssegnaValore(valoreProprio(), false);
}

bool QDControls::verificaUscita() {
    nascondiMessaggio();
    // The window's own rule for the field runs first and answers through Validate.
    emit Convalida();
    if (!validate_) return false;
    return TestoCorretto(false, false);
}

void QDControls::spostaFuoco(bool avanti) {
    // As Tab would: the next (or previous) control of the window that takes the focus by Tab.
    QWidget* partenza = controllo_;
    if (!partenza) return;
    QWidget* finestra = partenza->window();
    QWidget* w = partenza;
    for (int i = 0; i < 10000; ++i) {
        w = avanti ? w->nextInFocusChain() : w->previousInFocusChain();
        if (!w || w == partenza) return;
        if (w->window() == finestra && !w->focusProxy() && (w->focusPolicy() & Qt::TabFocus) &&
            w->isEnabled() && w->isVisibleTo(finestra)) {
            w->setFocus(avanti ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return;
        }
    }
}

bool QDControls::EventoKeyDown(QKeyEvent* e) {
    nascondiMessaggio();
    const int tasto = e->key();
    if (navigazioneTasti_ && (tasto == Qt::Key_Down || tasto == Qt::Key_Up) &&
        !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        // As Tab would: the field's check, then the validation event of the focus change.
        if (TestoCorretto(false, false) && verificaUscita()) spostaFuoco(tasto == Qt::Key_Down);
        return true;
    }
    if (scrollBar_) {
        if (tasto == Qt::Key_PageDown)
            scrollBar_->setValue(qMin(scrollBar_->value() + scrollBar_->pageStep(), scrollBar_->maximum()));
        else if (tasto == Qt::Key_PageUp)
            scrollBar_->setValue(qMax(scrollBar_->value() - scrollBar_->pageStep(), scrollBar_->minimum()));
    }
    if (tasto == Qt::Key_F2 || tasto == Qt::Key_F4) {
        if (combo_) {
            combo_->showPopup();
            return true;
        }
        if (ricerca_ || oggettoRicerca_) {
            chiamaRicerca();
            return true;
        }
    }
    return false;
}

bool QDControls::EventoKeyPress(QKeyEvent* e) {
    const int tasto = e->key();
    if ((tasto == Qt::Key_Return || tasto == Qt::Key_Enter) && navigazioneTasti_) {
        if (TestoCorretto(false, false) && verificaUscita()) {
            if (fuocoInvio_)
                fuocoInvio_->setFocus(Qt::TabFocusReason);
            else
                spostaFuoco(true);
        }
        return true;
    }
    const QString testoTasto = e->text();
    if (testoTasto.isEmpty()) return false;
    QChar c = testoTasto.at(0);
    if (c.unicode() < 32 || c.unicode() == 127) return false;  // control characters always pass
    if (testoTasto.size() > 1) {
        // Composed input (several characters at once) goes through the paste rules.
        return editor() ? (incolla(testoTasto), true) : false;
    }
    QLineEdit* ed = editor();
    const QString t = ed ? ed->text() : testo();
    // The text without its selection, and the text the key would make: what a typed key
    // replaces is the selection, or it goes in at the caret.
    const int inizio = ed ? (ed->hasSelectedText() ? ed->selectionStart() : ed->cursorPosition()) : 0;
    const QString resto =
        ed && ed->hasSelectedText() ? QString(t).remove(inizio, ed->selectedText().size()) : t;
    const auto conTasto = [&](QChar k) { return QString(resto).insert(inizio, k); };
    // Refused, with the reason where the user is looking.
    const auto rifiuta = [this](const QString& motivo) {
        ToolTipMessage(motivo, QString(), TTIconWarning, true);
        return true;
    };
    const bool testoCasella = testoOCombo();
    if (testoCasella) {
        switch (stile_) {
            case QdTextBoxVALUTA:
                if (c == u'-' && !resto.contains(u'-')) {
                    if (ed) {
                        if (resto.size() + 1 > limiteDigitabile()) return rifiuta(MotivoLunghezza());
                        impostaTesto(QStringLiteral("-") + resto);
                        ed->setCursorPosition(ed->text().size());
                    }
                    return true;
                }
                [[fallthrough]];
            case QdTextBoxNUMERI: {
                if (InteriConCentesimi()) {
                    // An amount in whole euro: "," begins the cents, which the check rounds to the
                    // euro and says so (a refused comma followed by digits made the cents units);
                    // "." is the thousands point of Italian writing, before the comma only.
                    const int caret = ed ? inizio : int(resto.size());
                    if (c == u',' && !resto.contains(u',')) break;
                    if (c == u'.' && !resto.left(caret).contains(u',')) break;
                    if (cifra(c) && ed && DecimaliDelTesto(conTasto(c)) > kCentesimi &&
                        DecimaliDelTesto(conTasto(c)) > DecimaliDelTesto(resto))
                        return rifiuta(MotivoCentesimi());
                    if (cifra(c)) break;
                    if (c == u'.')
                        return rifiuta(
                            QStringLiteral("Il punto separa le migliaia: dopo la virgola si "
                                           "scrivono solo i centesimi."));
                    return rifiuta(MotivoTastoRifiutato(c, resto));
                }
                const bool separatore = (c == u',' || c == u'.') && decimali_ > 0 && !resto.contains(u',');
                if (!cifra(c) && !separatore) return rifiuta(MotivoTastoRifiutato(c, resto));
                if (separatore) {
                    virgolaDalPunto_ = c == u'.';
                    c = u',';
                }
                // A digit past the field's decimals would be cut when the field is left: it is
                // refused here, where the user sees it. (A text put in with more decimals, as a
                // cell's stored amount may be, still takes the keys that add none.)
                if (ed) {
                    const int decimali = DecimaliDelTesto(conTasto(c));
                    if (decimali > decimali_ && decimali > DecimaliDelTesto(resto))
                        return rifiuta(MotivoDecimali(virgolaDalPunto_));
                }
                break;
            }
            case QdTextBoxDATA: {
                if (!cifra(c))
                    return rifiuta(QStringLiteral(
                        "Il campo accetta solo cifre: le barre della data si aggiungono da sole."));
                if (ed && (t.size() == 1 || t.size() == 4) && !ed->hasSelectedText()) {
                    impostaTesto(t + c + u'/');
                    ed->setCursorPosition(ed->text().size());
                    return true;
                }
                if (ed && (t.size() == 2 || t.size() == 5) && !t.endsWith(u'/') && !ed->hasSelectedText()) {
                    impostaTesto(t + u'/' + c);
                    ed->setCursorPosition(ed->text().size());
                    return true;
                }
                break;
            }
            case QdTextBoxCODICEFISCALE:
            case QdTextBoxCODICEALFANUMERICO:
                if (!letteraAscii(c) && !cifra(c))
                    return rifiuta(QStringLiteral("Il campo accetta solo lettere e cifre."));
                break;
            case QdTextBoxPARTITAIVA:
                if (cifra(c)) break;
                if (letteraAscii(c) && ed && ed->cursorPosition() <= 2) break;
                return rifiuta(letteraAscii(c)
                                   ? QStringLiteral("Le lettere sono ammesse solo nel prefisso del paese, "
                                                    "nelle prime tre posizioni.")
                                   : QStringLiteral("Il campo accetta solo cifre e il prefisso del paese."));
            default:
                break;
        }
    }
    if (disabilitaApostrofo_ && c == u'\'')
        return rifiuta(QStringLiteral("Il campo non ammette l'apostrofo."));
    if (tuttoMaiuscolo_ && c >= u'a' && c <= u'z') c = c.toUpper();
    if (tuttoMinuscolo_ && c >= u'A' && c <= u'Z') c = c.toLower();
    // A key past the field's length: the line edit would drop it without a word.
    if (ed && conTasto(c).size() > limiteDigitabile()) return rifiuta(MotivoLunghezza());
    if (c == testoTasto.at(0)) return false;  // the control types the key as it is
    if (ed) ed->insert(QString(c));
    return true;
}

int QDControls::limiteDigitabile() const {
    // A text the field put in itself may have widened the line edit's limit: typing keeps to the
    // limit it had.
    QLineEdit* ed = editor();
    if (!ed) return 0;
    return allargato_ ? limiteDigitato_ : ed->maxLength();
}

int QDControls::DecimaliDelTesto(const QString& testo) {
    const qsizetype virgola = testo.indexOf(u',');
    if (virgola < 0) return 0;
    int n = 0;
    for (qsizetype i = virgola + 1; i < testo.size(); ++i)
        if (cifra(testo.at(i))) ++n;
    return n;
}

bool QDControls::InteriConCentesimi() const {
    return testoOCombo() && stile_ == QdTextBoxVALUTA && decimali_ == 0;
}

QString QDControls::MotivoCentesimi() {
    return QStringLiteral(
        "Il campo è in euro interi: dopo la virgola si scrivono al massimo i centesimi, che "
        "alla conferma sono arrotondati all'euro.");
}

QString QDControls::MotivoLunghezza() const {
    return QStringLiteral("Il campo ammette al massimo %1 caratteri.").arg(limiteDigitabile());
}

QString QDControls::MotivoDecimali(bool dalPunto) const {
    if (decimali_ == 0) return QStringLiteral("Il campo non ammette decimali.");
    QString motivo = decimali_ == 1
                         ? QStringLiteral("Il campo ammette al massimo un decimale.")
                         : QStringLiteral("Il campo ammette al massimo %1 decimali.").arg(decimali_);
    if (dalPunto) motivo += u' ' + kVirgolaDalPunto;
    return motivo;
}

QString QDControls::MotivoTastoRifiutato(QChar c, const QString& testo) const {
    const bool valuta = stile_ == QdTextBoxVALUTA;
    if (c == u',' || c == u'.') {
        if (decimali_ == 0 && valuta) return QStringLiteral("L'importo ha già la virgola dei centesimi.");
        if (decimali_ == 0) return QStringLiteral("Il campo non ammette decimali.");
        return virgolaDalPunto_
                   ? QStringLiteral("Il numero ha già la virgola dei decimali.") + u' ' + kVirgolaDalPunto
                   : QStringLiteral("Il numero ha già la virgola dei decimali.");
    }
    if (c == u'-' && valuta && testo.contains(u'-'))
        return QStringLiteral("Il segno \"-\" è già davanti al numero.");
    if (c == u'-' && !valuta) return QStringLiteral("Il campo non ammette numeri negativi.");
    if ((c == u'(' || c == u')') && valuta)
        return QStringLiteral("Un importo negativo si scrive con il segno \"-\" davanti, non tra parentesi.");
    if (valuta)
        return decimali_ > 0
                   ? QStringLiteral("Il campo accetta solo cifre, il segno \"-\" e la virgola dei decimali.")
                   : QStringLiteral(
                         "Il campo accetta solo cifre, il segno \"-\" e la virgola dei centesimi, "
                         "arrotondati all'euro.");
    return decimali_ > 0 ? QStringLiteral("Il campo accetta solo cifre e la virgola dei decimali.")
                         : QStringLiteral("Il campo accetta solo cifre.");
}

bool QDControls::incolla(const QString& appunti) {
    QLineEdit* ed = editor();
    if (!ed) return false;
    // Line breaks and tabs become blanks, other control characters go.
    QString pezzo = appunti;
    pezzo.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    while (pezzo.endsWith(u'\n') || pezzo.endsWith(u'\r')) pezzo.chop(1);
    QString pulito;
    for (QChar c : pezzo) {
        if (c == u'\n' || c == u'\r' || c == u'\t')
            pulito += u' ';
        else if (c.unicode() >= 32 && c.unicode() != 127)
            pulito += c;
    }
    if (disabilitaApostrofo_) pulito.remove(u'\'');
    const int inizio = ed->hasSelectedText() ? ed->selectionStart() : ed->cursorPosition();
    const int tolti = ed->hasSelectedText() ? ed->selectedText().size() : 0;
    auto risultato = [&](const QString& inserito) {
        QString r = ed->text();
        r.replace(inizio, tolti, inserito);
        return r;
    };
    auto rifiuta = [this](const QString& messaggio) {
        ToolTipMessage(messaggio, QString(), TTIconWarning, true);
        return false;
    };
    const QString kNonAmmessi =
        QStringLiteral("Il testo incollato contiene caratteri non ammessi in questo campo.");
    if (testoOCombo()) {
        switch (stile_) {
            case QdTextBoxVALUTA:
            case QdTextBoxNUMERI: {
                pulito.remove(u' ');
                pulito.remove(QStringLiteral("€"));
                pulito.remove(QStringLiteral("Euro"), Qt::CaseInsensitive);
                auto numero = vb::Valuta::daTesto(pulito);
                if (!numero) return rifiuta(QStringLiteral("Il testo incollato non è un numero valido."));
                if (stile_ == QdTextBoxNUMERI && numero->segno() < 0) return rifiuta(kNonAmmessi);
                if (decimali_ == 0 && numero->grezzo() % vb::Valuta::kScala != 0)
                    return rifiuta(QStringLiteral("Il campo non ammette decimali."));
                pulito = numero->testoItaliano();
                const QString r = risultato(pulito);
                if (r != QLatin1String("-") && !vb::Valuta::daTesto(r))
                    return rifiuta(QStringLiteral("Il testo incollato non è un numero valido."));
                // Decimals past the field's would be cut when it is left.
                if (DecimaliDelTesto(r) > decimali_ &&
                    DecimaliDelTesto(r) > DecimaliDelTesto(QString(ed->text()).remove(inizio, tolti)))
                    return rifiuta(MotivoDecimali(false));
                break;
            }
            case QdTextBoxDATA: {
                pulito = pulito.trimmed();
                const QDateTime d = vb::leggiData(pulito);
                if (d.isValid() && pulito.size() >= 6) {
                    ed->selectAll();
                    ed->insert(d.date().toString(QStringLiteral("dd/MM/yyyy")));
                    return true;
                }
                for (QChar c : pulito)
                    if (!cifra(c) && c != u'/')
                        return rifiuta(QStringLiteral("Il testo incollato non è una data valida."));
                break;
            }
            case QdTextBoxCODICEFISCALE:
            case QdTextBoxCODICEALFANUMERICO:
                pulito.remove(u' ');
                for (QChar c : pulito)
                    if (!letteraAscii(c) && !cifra(c)) return rifiuta(kNonAmmessi);
                break;
            case QdTextBoxPARTITAIVA: {
                pulito.remove(u' ');
                const QString r = risultato(pulito);
                int lettere = 0;
                while (lettere < r.size() && letteraAscii(r.at(lettere))) ++lettere;
                if (lettere > 3) return rifiuta(kNonAmmessi);
                for (int i = lettere; i < r.size(); ++i)
                    if (!cifra(r.at(i))) return rifiuta(kNonAmmessi);
                break;
            }
            default:
                break;
        }
    }
    if (tuttoMaiuscolo_) pulito = pulito.toUpper();
    if (tuttoMinuscolo_) pulito = pulito.toLower();
    // A VAT number's length follows the prefix of the text it makes.
    const int massimo = testoOCombo() && stile_ == QdTextBoxPARTITAIVA
                            ? QDControls::LunghezzaPartitaIva(risultato(pulito))
                            : ed->maxLength();
    const bool numero =
        testoOCombo() && (stile_ == QdTextBoxVALUTA || stile_ == QdTextBoxNUMERI || stile_ == QdTextBoxDATA);
    const qsizetype oltre = risultato(pulito).size() - massimo;
    // A number or a date cut short would be another one: it is refused whole. A text keeps
    // what fits, as typing would, and the balloon says what was left out.
    if (oltre > 0 && (numero || oltre >= pulito.size()))
        return rifiuta(
            QStringLiteral("Il testo incollato supera la lunghezza massima del campo (%1 caratteri).")
                .arg(massimo));
    if (oltre > 0) pulito.chop(oltre);
    if (massimo > ed->maxLength()) ed->setMaxLength(massimo);
    ed->insert(pulito);
    if (oltre > 0)
        ToolTipMessage(
            QStringLiteral("Il testo incollato è più lungo del campo: sono stati incollati i primi "
                           "%1 caratteri (il campo ne contiene al massimo %2).")
                .arg(pulito.size())
                .arg(massimo),
            QString(), TTIconWarning, true);
    return true;
}

void QDControls::AutoScroll() {
    // Positions in pixels: the control in its panel, the panel in the outer container.
    if (!scrollBar_ || !controllo_) return;
    QWidget* pannello = controllo_->parentWidget();
    QWidget* esterno = pannello ? pannello->parentWidget() : nullptr;
    if (!pannello || !esterno) return;
    const int alto = controllo_->y();
    const int altezza = controllo_->height();
    const int interno = esterno->height();
    if (pannello->y() + alto + altezza > interno)
        scrollBar_->setValue(qMin(alto + 2 * altezza - interno, scrollBar_->maximum()));
    if (alto + pannello->y() < 0) scrollBar_->setValue(qMax(alto - altezza, scrollBar_->minimum()));
}
