#pragma once
// The settings window of the updater ("Aggiornamento programma"): the page of the service on
// the left (our own "Aggiornamento.HTM" with its style sheet and pictures, compiled into the
// library under "QDUPDATE" and written to the private temporary folder), the choice of the
// update on the right (internet, a removable drive, a folder of the user's choice) and, from
// the page's link ("#Cmd:Configura"), the panel of the automatic search's frequency. For a
// drive or a folder the window finds the newest signed package and puts its installer in
// place itself (RicercaPacchetti.h, Installatore.h); for the internet it only records the
// choice, and Configura runs the search after the window has gone.
#include <QDialog>
#include <QString>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QWidget;
namespace web {
class Navigatore;
}

class frmAggiornamento : public QDialog {
    Q_OBJECT
  public:
    explicit frmAggiornamento(QWidget* genitore = nullptr);
    ~frmAggiornamento() override;

    bool AggiornaInternet = false;
    bool AggiornaFile = false;
    QString PacchettoScelto;
    QString VersionePacchetto;
    // chkScarica is ticked.
    bool ScaricaFile() const;

    // The page files, in the order they are written.
    static const QStringList& FilePagina();
    // Writes one page file, as compiled into the library, into the temporary folder.
    static bool ScriviRisorsa(const QString& nome);

    // The page's command (the document title), compared exactly.
    void TitoloCambiato(const QString& titolo);
    void MostraConfigurazione();
    bool PannelloVisibile() const;

  protected:
    void resizeEvent(QResizeEvent* evento) override;
    void closeEvent(QCloseEvent* evento) override;
    // Esc acts as Chiudi, and only when Chiudi is enabled.
    void reject() override;

  private:
    void costruisciOpzioni(QWidget* c);
    void costruisciPannello(QWidget* c);
    void disponi();
    void cambiaOpzione();
    void regolaAggiorna();
    void chiudiPannello();
    void aggiorna();
    void chiudi();
    void sfoglia();
    void estraiAggiornamento(int opzione);
    int opzione() const;

    QWidget* picHelp_ = nullptr;
    web::Navigatore* barHelp_ = nullptr;
    QLabel* barTitle_ = nullptr;
    QLabel* etcTitolo_ = nullptr;
    QWidget* corInput_[2] = {nullptr, nullptr};
    QLabel* lineButton_ = nullptr;
    QPushButton* cmdAggiorna_ = nullptr;
    QPushButton* cmdChiudi_ = nullptr;
    QLabel* etcLabel5_ = nullptr;
    QRadioButton* optTipoAggiornamento_[3] = {nullptr, nullptr, nullptr};
    QLineEdit* txtPath_ = nullptr;
    QPushButton* cmdSfoglia_ = nullptr;
    QCheckBox* chkScarica_ = nullptr;
    QLabel* etcRicerca_ = nullptr;
    QLabel* etcInfo_[3] = {nullptr, nullptr, nullptr};
    QComboBox* cmbFrequenza_ = nullptr;
    QCheckBox* chkAvvisa_ = nullptr;
    bool inDisposizione_ = false;
    bool occupata_ = false;
};
