#pragma once
// The class library's input field (QDControls) as a field object of the record card
// frame: created by class identifier, it keeps its own style, checks and balloons.
#include "formframe/CampoScheda.h"

class QDControls;

namespace qdScheda {

class CampoQDControls : public CampoScheda {
  public:
    explicit CampoQDControls(std::unique_ptr<QDControls> campo);
    ~CampoQDControls() override;
    // A new input field of the class library; nothing when the library cannot give one.
    static std::shared_ptr<CampoScheda> Crea();

    QDControls* Campo() const { return campo_.get(); }
    QWidget* QDOggetto() const override;
    void QDOggetto(QWidget* controllo) override;
    bool CampoModificato() const override;
    void CampoModificato(bool modificato) override;
    vb::Variante Valore() const override;
    void Valore(const vb::Variante& valore) override;
    QVariantList ParametriVari() const override;
    void ParametriVari(const QVariantList& parametri) override;
    bool TestoCorretto(bool autoCorrezione = false, bool noErrorMsg = false) override;
    bool CampoPieno() const override;
    QString Descrizione() const override;
    void Descrizione(const QString& descrizione) override;
    void SvuotaDipendenti() override;

  private:
    std::unique_ptr<QDControls> campo_;
};

}  // namespace qdScheda
