#pragma once
// The data-folder dialog "Localizzazione Archivi": the user connects an existing data
// folder or picks the place where a new one is set up. Shown modally without owner.
#include "shell/PercorsiArchivi.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

class frmLocalizzazioneArchivi : public QDialog {
    Q_OBJECT
  public:
    explicit frmLocalizzazioneArchivi(QWidget* parent = nullptr);
    ~frmLocalizzazioneArchivi() override;

    // Set by the caller before Prepara.
    QString cPathArchivi;
    QString cPercorsoPrecedente;
    QString cDatabase = QLatin1String(MainModulo::kArchivioStudio);
    // Set by the dialog.
    QString cNuovoPercorso;
    bool lCreaStruttura = false;

    // The card reset: mode, box and labels.
    void SchedaAzzera();
    // The whole-card validation and the confirmation; true when a folder was confirmed.
    bool Conferma();
    // Runs the path check on the box and shows its status.
    void AggiornaStato();
    MainModulo::ControlloPercorso::Modo Modo() const { return modo_; }

    QLineEdit* txtTarget = nullptr;
    QPushButton* cmdSfoglia = nullptr;
    QPushButton* cmdButton0 = nullptr;
    QPushButton* cmdButton1 = nullptr;
    QLabel* etcLabel(int indice) const;

  private:
    void sfoglia();
    // The status line under the box (the path check's text).
    void mostraStato(const QString& testo);
    MainModulo::ControlloPercorso::Modo modo_ = MainModulo::ControlloPercorso::Modifica;
    QString completamento_;
    QLabel* etichette_[6] = {};
};
