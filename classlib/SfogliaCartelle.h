#pragma once
// SfogliaCartelle: the folder-browse dialog. Mostra shows the desktop's folder chooser over
// the owner window, starting at CartellaIniziale and titled TitoloDialogo, and returns the
// folder chosen, or an empty text when the user cancels. The three switches Opzione1,
// Opzione2 and Opzione3 are kept for the callers that set them and have no effect.
#include "platform/com/IdClassi.h"
#include "platform/com/Oggetto.h"

#include <QString>
#include <functional>

class QWidget;

namespace classlib {

class SfogliaCartelle : public com::Oggetto {
  public:
    static constexpr const char* kClassId = com::IdClassi::kSfogliaCartelle;
    QString ClassId() const override { return QString::fromLatin1(kClassId); }

    QWidget* Proprietario() const { return proprietario_; }
    void setProprietario(QWidget* v) { proprietario_ = v; }
    QString CartellaIniziale() const { return cartellaIniziale_; }
    void setCartellaIniziale(const QString& v) { cartellaIniziale_ = v; }
    QString TitoloDialogo() const { return titoloDialogo_; }
    void setTitoloDialogo(const QString& v) { titoloDialogo_ = v; }
    bool Opzione1() const { return opzioni_[0]; }
    void setOpzione1(bool v) { opzioni_[0] = v; }
    bool Opzione2() const { return opzioni_[1]; }
    void setOpzione2(bool v) { opzioni_[1] = v; }
    bool Opzione3() const { return opzioni_[2]; }
    void setOpzione3(bool v) { opzioni_[2] = v; }

    // Shows the dialog; the folder chosen ("/" separated, as the system gives it), or empty.
    QString Mostra();

    // Tests: every Mostra asks this function instead of showing the dialog (an empty
    // function restores the dialog). It sees the object, so its title and starting folder.
    using Risposta = std::function<QString(const SfogliaCartelle& dialogo)>;
    static void ImpostaRisposta(Risposta risposta);

  private:
    QWidget* proprietario_ = nullptr;
    QString cartellaIniziale_, titoloDialogo_;
    bool opzioni_[3] = {false, false, false};
};

}  // namespace classlib
