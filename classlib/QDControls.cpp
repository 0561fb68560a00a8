// The input field: binding, styles, the value in both directions and the change
// notifications of the bound control.
#include "classlib/QDControls.h"

#include "classlib/Classi.h"
#include "platform/vb/Formato.h"
#include "platform/vb/IgnoraErrori.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollBar>

// Ties one text box, combo box, check box or option button to a value that is converted, formatted
// and limited by the field's style. QDOggetto binds the control and has to come first, because
// Stile and the bounds are ignored without a text control; Stile comes before the bounds, because
// it clears them. Values go in through AssegnaValore, which turns them into text or a check state,
// and come back through Valore. An amount is also held in corrente_, so reading it does not depend
// on the text shown. The control's signals mark the field as modified, and inAssegnazione_
// silences those of a text box while the field redisplays its own value.
CORVANE_REGISTRA_CLASSE(QDControls)

namespace {
constexpr int kSenzaLimite = 32767;  // a line edit's maximum length when the field has none
}

QDControls::QDControls() = default;

QDControls::~QDControls() {
    // The control is not deleted here and may outlive the field, so its connections and event
    // filter are taken off.
    fumetto_.reset();
    suggerimento_.reset();
    for (const auto& c : connessioni_) disconnect(c);
    if (controllo_) controllo_->removeEventFilter(this);
}

// --- binding ------------------------------------------------------------------------------

void QDControls::QDOggetto(QWidget* controllo) {
    // Binding again first detaches the old control; otherwise its signals would go on marking this
    // field as modified.
    for (const auto& c : connessioni_) disconnect(c);
    connessioni_.clear();
    if (controllo_) controllo_->removeEventFilter(this);
    fumetto_.reset();
    suggerimento_.reset();
    controllo_ = controllo;
    lineEdit_ = qobject_cast<QLineEdit*>(controllo);
    combo_ = qobject_cast<QComboBox*>(controllo);
    auto* casella = qobject_cast<QCheckBox*>(controllo);
    auto* opzione = qobject_cast<QRadioButton*>(controllo);
    if (lineEdit_)
        tipo_ = QStringLiteral("TextBox");
    else if (combo_)
        tipo_ = QStringLiteral("ComboBox");
    else if (casella)
        tipo_ = QStringLiteral("CheckBox");
    else if (opzione)
        tipo_ = QStringLiteral("OptionButton");
    else
        tipo_ = controllo ? QString::fromLatin1(controllo->metaObject()->className()) : QString();

    if (lineEdit_) {
        // textChanged also fires when the program sets the text, so testoCambiato has to tell the
        // two cases apart through inAssegnazione_.
        connessioni_ << connect(lineEdit_, &QLineEdit::textChanged, this, [this] { testoCambiato(); });
    } else if (combo_) {
        auto modificato = [this] { campoModificato_ = true; };
        connessioni_ << connect(combo_, &QComboBox::editTextChanged, this, modificato);
        connessioni_ << connect(combo_, &QComboBox::currentIndexChanged, this, modificato);
        // activated fires only on a choice made by the user, so an item set by the program is not
        // cut to the length here.
        connessioni_ << connect(combo_, &QComboBox::activated, this, [this] { ControllaLunghezza(); });
    } else if (casella) {
        connessioni_ << connect(casella, &QCheckBox::stateChanged, this, [this] {
            AzzeraCampi();
            campoModificato_ = true;
        });
    } else if (opzione) {
        connessioni_ << connect(opzione, &QRadioButton::toggled, this, [this](bool selezionato) {
            // toggled also reaches the button that loses the selection; only the one that gains it
            // counts as a change.
            if (!selezionato) return;
            AzzeraCampi();
            campoModificato_ = true;
        });
    }
    if (lineEdit_ || combo_ || casella || opzione) controllo->installEventFilter(this);

    precedente_ = vb::Valuta();
    sfondoInput_ = 0xC0FFFF;
    navigazioneTasti_ = true;
    // Null stands for "no bound".
    minimo_ = vb::Variante::Null();
    massimo_ = vb::Variante::Null();
}

QWidget* QDControls::QDOggetto() const {
    // A control of any other kind stays bound, but callers get null for it.
    if (tipo_ == QLatin1String("TextBox") || tipo_ == QLatin1String("ComboBox") ||
        tipo_ == QLatin1String("CheckBox") || tipo_ == QLatin1String("OptionButton"))
        return controllo_;
    return nullptr;
}

QLineEdit* QDControls::editor() const {
    if (lineEdit_) return lineEdit_;
    // A combo that is not editable has no line edit, so the result can be null even when a combo
    // is bound.
    if (combo_) return combo_->lineEdit();
    return nullptr;
}

QString QDControls::testo() const {
    if (lineEdit_) return lineEdit_->text();
    if (combo_) return combo_->currentText();
    return {};
}

void QDControls::impostaTesto(const QString& t) {
    // The length limits what is typed: a text the field puts in itself (an amount with its
    // thousands separators, a value read from the archive) shows whole, and the limit comes back
    // once a text within it is put in.
    QLineEdit* e = editor();
    if (e && t.size() > e->maxLength()) {
        // The typed limit is saved only on the first widening; a second long text would otherwise
        // save the widened length as the limit. With a limit of 10, a 12-character amount saves 10
        // and widens to 12, and a later 4-character text brings 10 back.
        if (!allargato_) limiteDigitato_ = e->maxLength();
        allargato_ = true;
        // Widening comes before setText, because a line edit cuts a text longer than its maximum
        // length.
        e->setMaxLength(int(t.size()));
    }
    if (lineEdit_)
        lineEdit_->setText(t);
    else if (combo_ && combo_->isEditable())
        combo_->setEditText(t);
    if (e && allargato_ && t.size() <= limiteDigitato_) {
        allargato_ = false;
        e->setMaxLength(limiteDigitato_);
    }
}

void QDControls::selezionaTutto() {
    // Selects at most the first 255 characters; a longer text is selected only in part.
    if (QLineEdit* e = editor()) e->setSelection(0, qMin<int>(255, e->text().size()));
}

// --- simple members -----------------------------------------------------------------------

void QDControls::TuttoMaiuscolo(bool v) {
    // Turning this rule on turns the lower-case one off; turning it off leaves the other as it is.
    tuttoMaiuscolo_ = v;
    if (v) tuttoMinuscolo_ = false;
}

void QDControls::TuttoMinuscolo(bool v) {
    tuttoMinuscolo_ = v;
    if (v) tuttoMaiuscolo_ = false;
}

void QDControls::impostaLunghezzaMassima(long n) {
    // Forgets any widening in progress, so that impostaTesto does not later put an older limit
    // back over this one. Zero, negative and too large lengths all become kSenzaLimite.
    allargato_ = false;
    if (QLineEdit* e = editor()) e->setMaxLength(n > 0 && n < kSenzaLimite ? int(n) : kSenzaLimite);
}

void QDControls::Lunghezza(long v) {
    // A negative length counts as 0, which means no limit.
    lunghezza_ = qMax(0L, v);
    impostaLunghezzaMassima(lunghezza_);
}

void QDControls::ControllaLunghezza() {
    if (lunghezza_ == 0 || !testoOCombo()) return;
    const QString t = testo();
    // An amount shown as the field's own value, formatted or as it is edited, was not typed
    // past the length: cutting it would change the value (1.234.567.890.123,45 into 1.234.567.890,).
    if (stile_ == QdTextBoxVALUTA &&
        (t == vb::Format(corrente_, formatoValuta()) || t == corrente_.testoItaliano()))
        return;
    if (t.size() > lunghezza_) impostaTesto(t.left(int(lunghezza_)));
}

void QDControls::LarghezzaCombo(long v) {
    if (combo_ && combo_->view()) combo_->view()->setMinimumWidth(int(qMax(0L, v)));
}

enumSTILE QDControls::Stile() const {
    return testoOCombo() ? stile_ : QdTextBoxNORMALE;
}

void QDControls::Stile(enumSTILE v) {
    if (!testoOCombo()) return;
    stile_ = v;
    // The old bounds were converted for the previous style, so they are dropped and must be set
    // again after each change of style.
    minimo_ = vb::Variante::Null();
    massimo_ = vb::Variante::Null();
    switch (v) {
        case QdTextBoxVALUTA:
            decimali_ = 2;
            break;
        case QdTextBoxDATA:
            Lunghezza(10);
            break;
        case QdTextBoxPATH:
            // The shell's autocomplete of file-system paths.
            if (QLineEdit* e = editor()) {
                // The line edit is the parent of both the model and the completer, so they are
                // destroyed with it.
                auto* modello = new QFileSystemModel(e);
                modello->setRootPath(QString());
                auto* completamento = new QCompleter(modello, e);
                e->setCompleter(completamento);
            }
            break;
        case QdTextBoxCODICEFISCALE:
            tuttoMaiuscolo_ = true;
            Lunghezza(16);
            break;
        case QdTextBoxPARTITAIVA:
            tuttoMaiuscolo_ = true;
            // The length of an Italian number; a country prefix raises it later, in AssegnaValore
            // or testoCambiato.
            Lunghezza(11);
            break;
        default:
            break;
    }
}

// --- bounds -------------------------------------------------------------------------------

namespace {
// A bound converted by the style; Empty when the value cannot be converted.
vb::Variante limitePerStile(enumSTILE stile, const vb::Variante& v) {
    try {
        if (v.IsNull() || v.IsEmpty()) return {};
        switch (stile) {
            case QdTextBoxVALUTA:
                if (v.tipo() == vb::TipoVariante::Testo) {
                    auto c = vb::Valuta::daTesto(v.testo());
                    return c ? vb::Variante(*c) : vb::Variante();
                }
                return vb::Variante(v.CCur());
            case QdTextBoxDATA: {
                const QDateTime d = v.CDate();
                return d.isValid() ? vb::Variante(d) : vb::Variante();
            }
            case QdTextBoxNUMERI:
                return vb::Variante(v.CDbl());  // as the field's number is read: not in single precision
            default:
                // Other styles have no bounds: the Empty result makes the setters below ignore the
                // value.
                return {};
        }
    } catch (...) {
        return {};
    }
}
}  // namespace

void QDControls::ValoreMinimo(const vb::Variante& v) {
    if (!testoOCombo()) return;
    // A value that cannot be converted, Null included, keeps the bound already set, so passing
    // Null does not remove it.
    vb::Variante c = limitePerStile(stile_, v);
    if (!c.IsEmpty()) minimo_ = c;
}

void QDControls::ValoreMassimo(const vb::Variante& v) {
    if (!testoOCombo()) return;
    vb::Variante c = limitePerStile(stile_, v);
    if (!c.IsEmpty()) massimo_ = c;
}

vb::Variante QDControls::ValoreMinimo() const {
    return testoOCombo() ? minimo_ : vb::Variante();
}

vb::Variante QDControls::ValoreMassimo() const {
    return testoOCombo() ? massimo_ : vb::Variante();
}

// --- the value ----------------------------------------------------------------------------

QString QDControls::formatoValuta() const {
    // Two decimals give "#,##0.00", none gives "#,##0". ControllaLunghezza compares against the
    // same format to recognise an amount the field wrote itself.
    QString f = QStringLiteral("#,##0");
    if (decimali_ > 0) f += QLatin1Char('.') + QString(decimali_, QLatin1Char('0'));
    return f;
}

namespace {
// An amount from a value: texts are read as Italian amounts, exactly; nullopt when the
// value is not a number.
std::optional<vb::Valuta> importoDa(const vb::Variante& v) {
    try {
        if (v.IsNull() || v.IsEmpty()) return std::nullopt;
        if (v.tipo() == vb::TipoVariante::Testo) {
            const QString t = v.testo().trimmed();
            // A blank text is no amount, rather than zero; the caller decides what that means.
            if (t.isEmpty()) return std::nullopt;
            return vb::Valuta::daTesto(t);
        }
        return v.CCur();
    } catch (...) {
        return std::nullopt;
    }
}
}  // namespace

void QDControls::Valore(const vb::Variante& v) {
    AssegnaValore(v, true);
}

void QDControls::AssegnaValore(const vb::Variante& valoreIn, bool esterno) {
    vb::IgnoraErrori("a value the control cannot take leaves it as it was", [&] {
        // Null is shown as an empty text.
        const vb::Variante valore = valoreIn.IsNull() ? vb::Variante(QString()) : valoreIn;
        // Set only for an internal redisplay: a value given from outside still passes through
        // testoCambiato and marks the field as modified.
        inAssegnazione_ = !esterno;
        auto* casella = qobject_cast<QCheckBox*>(controllo_.data());
        auto* opzione = qobject_cast<QRadioButton*>(controllo_.data());
        if (testoOCombo()) {
            QString t = valore.testo();
            switch (stile_) {
                case QdTextBoxVALUTA: {
                    precedente_ = corrente_;
                    // Zeroed before the conversion, so a blank or unreadable value leaves an
                    // amount of zero and not the previous one. With two decimals, 0.125 becomes
                    // 0.12 when given from outside and 0.13 when typed.
                    corrente_ = vb::Valuta();
                    // A value given to the field is rounded halves to even; the field's own text,
                    // typed by the user, halves away from zero, as the check says it rounds.
                    if (auto c = importoDa(valore))
                        corrente_ =
                            esterno ? c->arrotondaPari(qMin(decimali_, 4)) : c->arrotonda(qMin(decimali_, 4));
                    t = vb::Format(corrente_, formatoValuta());
                    break;
                }
                case QdTextBoxDATA:
                    // A text that is not a date is shown as it came.
                    if (valore.IsDate()) t = vb::Format(valore.CDate(), QStringLiteral("dd/mm/yyyy"));
                    break;
                case QdTextBoxPARTITAIVA:
                    // A foreign number may be longer than an Italian one: widen before it goes in
                    // (a prefix written in lower case too, as the case rule upper-cases it next).
                    if (!t.isEmpty() &&
                        ((t.at(0) >= u'A' && t.at(0) <= u'Z') || (t.at(0) >= u'a' && t.at(0) <= u'z')))
                        impostaLunghezzaMassima(14);
                    break;
                case QdTextBoxNUMERI:
                    // A blank number stays blank instead of turning into zero.
                    if (decimali_ > 0 && !t.trimmed().isEmpty()) {
                        const QString f = QStringLiteral("0.") + QString(decimali_, QLatin1Char('0'));
                        // Up to four decimals the number goes through the exact amount type; with
                        // more decimals, or when it cannot be read as an amount, it is formatted
                        // as a Double.
                        if (auto c = importoDa(valore); c && decimali_ <= 4)
                            t = vb::Format(*c, f);
                        else if (valore.IsNumeric())
                            t = vb::Format(vb::Variante(valore.CDbl()), f);
                    }
                    break;
                default:
                    break;
            }
            if (tuttoMaiuscolo_) t = t.toUpper();
            if (tuttoMinuscolo_) t = t.toLower();
            impostaTesto(t);
        } else if (casella) {
            const double n = vb::Val(valore.testo());
            // Any other number leaves the box as it is.
            if (n == 0 || n == 1 || n == 2) {
                if (n == 2) casella->setTristate(true);
                casella->setCheckState(n == 0 ? Qt::Unchecked : n == 1 ? Qt::Checked : Qt::PartiallyChecked);
            }
        } else if (opzione) {
            // Only a Boolean changes an option button; numbers and texts are ignored.
            if (valore.tipo() == vb::TipoVariante::Booleano) opzione->setChecked(valore.CBool());
        }
    });
    // Cleared outside the guarded block, so that it also happens after an error; left set, it
    // would make testoCambiato ignore what the user types.
    inAssegnazione_ = false;
    CalcolaFormule();
}

vb::Variante QDControls::GetValore() const {
    try {
        switch (stile_) {
            case QdTextBoxVALUTA:
                // The held amount, not the text on screen, which may be half typed.
                return vb::Variante(corrente_);
            case QdTextBoxDATA: {
                const QString t = testo().trimmed();
                // An empty date gives an empty text, while an unreadable one gives Empty, so
                // callers can tell them apart.
                if (t.isEmpty()) return vb::Variante(QString());
                const QDateTime d = vb::leggiData(t);
                return d.isValid() ? vb::Variante(d) : vb::Variante();
            }
            case QdTextBoxNOINPUT:
                return {};
            default:
                return vb::Variante(testo());
        }
    } catch (...) {
        return {};
    }
}

vb::Variante QDControls::Valore() const {
    if (testoOCombo()) return GetValore();
    // The same 0, 1 and 2 that AssegnaValore accepts, so a state read here can be assigned back.
    if (auto* casella = qobject_cast<QCheckBox*>(controllo_.data()))
        return vb::Variante(int(casella->checkState() == Qt::Unchecked ? 0
                                : casella->checkState() == Qt::Checked ? 1
                                                                       : 2));
    if (auto* opzione = qobject_cast<QRadioButton*>(controllo_.data()))
        return vb::Variante(opzione->isChecked());
    return {};
}

// The control's own value, as an internal re-display takes it.
vb::Variante QDControls::valoreProprio() const {
    // For an amount this is the text on screen, unlike Valore, which returns corrente_.
    if (testoOCombo()) return vb::Variante(testo());
    return Valore();
}

int QDControls::LunghezzaPartitaIva(const QString& testo) {
    // The result covers the whole text, prefix included: "IT" and eleven digits make 13. The
    // comparison is case-sensitive, so a lower-case prefix gets 11.
    const QString inizio = testo.left(2);
    static const QStringList k10 = {"FI", "HU", "IE", "LU", "MT", "SI"};
    static const QStringList k12 = {"CZ", "PL", "SK"};
    static const QStringList k13 = {"FR", "IT", "LV"};
    static const QStringList k14 = {"GB", "LT", "NL", "SE"};
    if (k10.contains(inizio)) return 10;
    if (k12.contains(inizio)) return 12;
    if (k13.contains(inizio)) return 13;
    if (k14.contains(inizio)) return 14;
    return 11;  // "AT", "BE", "CY", "DE", "DK", "EE", "EL", "ES", "PT" and Italian numbers
}

void QDControls::testoCambiato() {
    if (inAssegnazione_) return;
    campoModificato_ = true;
    if (stile_ == QdTextBoxPARTITAIVA && lineEdit_) {
        // The limit follows the prefix as it is typed: "FR" raises it from 11 to 13, and deleting
        // it brings 11 back.
        const int n = LunghezzaPartitaIva(lineEdit_->text());
        if (lineEdit_->maxLength() != n) lineEdit_->setMaxLength(n);
        // Kept equal to the control's limit, so that ControllaLunghezza does not cut a foreign
        // number at the Italian length.
        lunghezza_ = lineEdit_->maxLength();
    }
}
