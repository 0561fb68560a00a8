#pragma once
// The field objects of a data window as the record card frame uses them: the wrapped
// control, the changed flag, the value, the field rule and the field's own check. The
// window creates them through aDati; CampoControllo wraps a plain Qt control, and the
// program can register a creator that serves the class library's input field instead.
#include "platform/vb/Variante.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <functional>
#include <memory>
#include <vector>

class QWidget;

namespace qdScheda {

class CampoScheda {
  public:
    virtual ~CampoScheda() = default;
    virtual QWidget* QDOggetto() const = 0;
    virtual void QDOggetto(QWidget* controllo) = 0;
    virtual bool CampoModificato() const = 0;
    virtual void CampoModificato(bool modificato) = 0;
    virtual vb::Variante Valore() const = 0;
    virtual void Valore(const vb::Variante& valore) = 0;
    virtual QVariantList ParametriVari() const = 0;
    virtual void ParametriVari(const QVariantList& parametri) = 0;
    // The field's own check; shows its own message when it fails.
    virtual bool TestoCorretto(bool autoCorrezione = false, bool noErrorMsg = false) = 0;
    // Whether the field holds a value, and its name for messages.
    virtual bool CampoPieno() const = 0;
    virtual QString Descrizione() const = 0;
    virtual void Descrizione(const QString& descrizione) = 0;
    // Empties the lists of dependent fields (the window is closing).
    virtual void SvuotaDipendenti() {}
};

using ArrayCampi = std::vector<std::shared_ptr<CampoScheda>>;

// A field over a QLineEdit, QPlainTextEdit, QComboBox, QCheckBox or QRadioButton: the
// user's edits mark it changed; the check is a function the window gives.
class CampoControllo : public QObject, public CampoScheda {
    Q_OBJECT
  public:
    using Controllo = std::function<bool(CampoControllo& campo, bool mostraMessaggio)>;

    QWidget* QDOggetto() const override { return controllo_; }
    void QDOggetto(QWidget* controllo) override;
    bool CampoModificato() const override { return modificato_; }
    void CampoModificato(bool modificato) override { modificato_ = modificato; }
    vb::Variante Valore() const override;
    void Valore(const vb::Variante& valore) override;
    QVariantList ParametriVari() const override { return parametri_; }
    void ParametriVari(const QVariantList& parametri) override { parametri_ = parametri; }
    bool TestoCorretto(bool autoCorrezione = false, bool noErrorMsg = false) override;
    // A text that is not blank, a ticked box.
    bool CampoPieno() const override;
    QString Descrizione() const override { return descrizione_; }
    void Descrizione(const QString& descrizione) override { descrizione_ = descrizione; }
    void ImpostaControllo(Controllo controllo) { verifica_ = std::move(controllo); }

  private:
    QPointer<QWidget> controllo_;
    QString descrizione_;
    bool modificato_ = false;
    QVariantList parametri_;
    Controllo verifica_;
};

using CreaCampo = std::function<std::shared_ptr<CampoScheda>()>;
// The creator of new field objects (null restores the default: the class library's
// input field, or CampoControllo when the library cannot be loaded).
void RegistraCreaCampo(CreaCampo crea);
std::shared_ptr<CampoScheda> NuovoCampo();

}  // namespace qdScheda
