#pragma once
// The print options dialog that opens every job (IniziaStampa): the user chooses the
// printer, the copies and their collation, and the output, or cancels. The engine reaches it
// through OpzioniStampa, made by the services (Servizi.h):
//   SetPrnObject  binds the dialog to the job before it is shown (title, engine);
//   Mostra        shows it modal over the report's window and returns when it has closed,
//                 having written the choice into the engine: Device (peVIDEO, peSTAMPANTE,
//                 pePDF, peCSV, peTXT), NumeroCopie, FascicolaCopie, NomeFile (the full path
//                 of a file output, from PreparaFileOutput), or StampaInterrotta = True for a
//                 cancel or the window's close box.
//
// PrinterEngineForm is that dialog, controls as objectName: corOpzioni0 "Stampante" with
// cmdButton0 "&Imposta ...", etcLabel0 "Nome:", txtLabel1 (the current printer), etcLabel1
// "Porta:", txtLabel2 (the location of its CUPS queue, or "Nessuna stampante installata");
// corOpzioni1 "Opzioni" with etcLabel2, txtCopie, chkFascicola, imgFascicola0 and
// imgFascicola1; cmdButton2 "OK" (Enter), cmdButton3 "Annulla" (Esc), cmdButton1
// "&Anteprima"; the output pictures imgPDF, imgCSV, imgTXT.
#include <QDialog>
#include <QString>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace printengine {

class QDPrinterEngine;

class OpzioniStampa {
  public:
    virtual ~OpzioniStampa() = default;
    virtual void SetPrnObject(const QString& titolo, QDPrinterEngine& prn) = 0;
    virtual void Mostra(QWidget* proprietario) = 0;
};

class PrinterEngineForm : public QDialog, public OpzioniStampa {
    Q_OBJECT

  public:
    PrinterEngineForm();
    ~PrinterEngineForm() override;

    void SetPrnObject(const QString& titolo, QDPrinterEngine& prn) override;
    void Mostra(QWidget* proprietario) override;

  public slots:
    // Esc and the close box cancel the job, as "Annulla" does.
    void reject() override;

  protected:
    bool eventFilter(QObject* oggetto, QEvent* evento) override;

  private:
    void creaControlli();
    void mostraStampante();
    void copieCambiate();
    void copieLasciate();
    void regolaFascicola();
    void pulsante(int indice);
    void impostaStampante();
    void uscitaFile(int tipo, int device);
    double copie() const;

    QDPrinterEngine* prn_ = nullptr;
    bool installate_ = false;

    QGroupBox* corOpzioni_[2] = {};
    QPushButton* cmdButton_[4] = {};
    QLabel* etcLabel_[3] = {};
    QLabel* txtLabel_[3] = {};
    QLineEdit* txtCopie_ = nullptr;
    QCheckBox* chkFascicola_ = nullptr;
    QLabel* imgFascicola_[2] = {};
    QLabel* imgPDF_ = nullptr;
    QLabel* imgCSV_ = nullptr;
    QLabel* imgTXT_ = nullptr;
};

}  // namespace printengine
