/*
 * Chooses the kind of field object a window gets and implements the one for plain Qt controls.
 * CampoControllo stores no value: Valore reads and writes the widget itself, while the changed
 * flag is raised by the signals connected in QDOggetto, so the control has to be given first.
 */
#include "formframe/CampoScheda.h"

#include "formframe/CampoQDControls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>

namespace qdScheda {
namespace {
// A static inside a function is built at first use, so a creator can be registered even during
// static initialisation.
CreaCampo& creatore() {
    static CreaCampo crea;
    return crea;
}
}  // namespace

void RegistraCreaCampo(CreaCampo crea) {
    creatore() = std::move(crea);
}

std::shared_ptr<CampoScheda> NuovoCampo() {
    // A registered creator has the last word: its result is returned even if null, with no
    // fallback.
    if (creatore()) return creatore()();
    // The class library's input field; a plain field when the library cannot be loaded.
    if (auto campo = CampoQDControls::Crea()) return campo;
    return std::make_shared<CampoControllo>();
}

void CampoControllo::QDOggetto(QWidget* controllo) {
    // Otherwise edits in the previous control would go on marking this field.
    if (controllo_) controllo_->disconnect(this);
    controllo_ = controllo;
    const auto segna = [this] { modificato_ = true; };
    if (auto* t = qobject_cast<QLineEdit*>(controllo))
        connect(t, &QLineEdit::textEdited, this, segna);
    else if (auto* p = qobject_cast<QPlainTextEdit*>(controllo))
        connect(p, &QPlainTextEdit::textChanged, this, segna);
    else if (auto* c = qobject_cast<QComboBox*>(controllo)) {
        connect(c, &QComboBox::activated, this, segna);
        // Typing in an editable box does not emit activated. editTextChanged covers it, but also
        // fires when the program sets the text.
        if (c->isEditable()) connect(c, &QComboBox::editTextChanged, this, segna);
    } else if (auto* b = qobject_cast<QAbstractButton*>(controllo))
        connect(b, &QAbstractButton::clicked, this, segna);
}

vb::Variante CampoControllo::Valore() const {
    if (auto* t = qobject_cast<QLineEdit*>(controllo_)) return vb::Variante(t->text());
    if (auto* p = qobject_cast<QPlainTextEdit*>(controllo_)) return vb::Variante(p->toPlainText());
    if (auto* c = qobject_cast<QComboBox*>(controllo_)) return vb::Variante(c->currentText());
    if (auto* b = qobject_cast<QAbstractButton*>(controllo_)) return vb::Variante(b->isChecked());
    return {};
}

void CampoControllo::Valore(const vb::Variante& valore) {
    // Setting by program is no user change: the signals that mark a change are user ones,
    // except the plain text box's, which is blocked here.
    const bool booleano = valore.tipo() == vb::TipoVariante::Booleano;
    const QString testo = valore.IsNull() ? QString() : valore.CStr();
    if (auto* t = qobject_cast<QLineEdit*>(controllo_)) {
        if (!booleano) t->setText(testo);
    } else if (auto* p = qobject_cast<QPlainTextEdit*>(controllo_)) {
        if (!booleano) {
            const bool bloccato = p->blockSignals(true);
            p->setPlainText(testo);
            p->blockSignals(bloccato);
        }
    } else if (auto* c = qobject_cast<QComboBox*>(controllo_)) {
        if (c->isEditable() && !booleano) {
            // Blocked for that reason; the earlier state is restored, not simply cleared, in case
            // the caller had signals blocked already.
            const bool bloccato = c->blockSignals(true);
            c->setEditText(testo);
            c->blockSignals(bloccato);
        }
    } else if (auto* b = qobject_cast<QAbstractButton*>(controllo_)) {
        // A Boolean sets the tick and a Null or empty text clears it; any other text leaves the
        // button as it is.
        if (booleano)
            b->setChecked(valore.CBool());
        else if (testo.isEmpty())
            b->setChecked(false);
    }
}

bool CampoControllo::CampoPieno() const {
    const vb::Variante v = Valore();
    if (v.tipo() == vb::TipoVariante::Booleano) return v.CBool();
    // Spaces alone count as empty, while "0" counts as full.
    return !v.testo().trimmed().isEmpty();
}

bool CampoControllo::TestoCorretto(bool, bool noErrorMsg) {
    // Without a check function each value passes. The flag is turned round, since the function
    // expects whether to show the message.
    return verifica_ ? verifica_(*this, !noErrorMsg) : true;
}

}  // namespace qdScheda
