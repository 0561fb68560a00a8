#pragma once
// The backup wizard: six pages in a stacked widget (an introduction, what to back up, which
// companies, the destination folder, a note, a summary) and four buttons; "&Fine" on the
// last page closes the company in line, runs the backup (CopiaSicurezza) and puts the
// company back in line. The last destination is remembered in the registry value "Backup".
#include "maintenance/copie/CopiaSicurezza.h"

#include <QDialog>
#include <QList>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

class frmWizardBackup : public QDialog {
    Q_OBJECT
  public:
    explicit frmWizardBackup(QWidget* parent = nullptr);

    void MostraPasso(int passo);
    void AbilitaPulsanti(int passo);
    void DescriviPasso(int passo);
    void CaricaElencoAziende();
    // True when the page on screen is not valid.
    bool ValidaPasso();

    int PassoCorrente() const { return passoCorrente_; }
    bool FineAbilitata() const { return fineAbilitata_; }
    bool RicaricaElenco() const { return ricaricaElenco_; }
    // The note as the backup gets it (line breaks as CR LF).
    QString Note() const;
    // The rows of the company list.
    QList<CopiaSicurezza::RigaAzienda> Aziende() const;

    // What the finished backup says it wrote, and where: the package's full path, the standard
    // documents when they went in, and each ticked company.
    static QString RiepilogoCopia(const QString& destinazione, bool aziende, bool documenti,
                                  const QList<CopiaSicurezza::RigaAzienda>& elenco);

    QStackedWidget* stkPassi = nullptr;
    QWidget* fraStep[6] = {};
    QWidget* fraIntestazione = nullptr;
    QLabel* etcTitle = nullptr;
    QLabel* etcInformazioni = nullptr;
    QLabel* etcIntroduzione = nullptr;
    QCheckBox* chkAzienda = nullptr;
    QCheckBox* chkDocumenti = nullptr;
    QTreeWidget* lswElenco = nullptr;
    QLineEdit* txtTarget = nullptr;
    QPushButton* cmdSfoglia = nullptr;
    QPlainTextEdit* txtNote = nullptr;
    QLabel* etcCaratteri = nullptr;
    QLabel* etcDati = nullptr;
    QLabel* etcSupporto = nullptr;
    QLabel* etcDestinazione = nullptr;
    QLabel* etcCommento = nullptr;
    QLabel* etcIstruzioni = nullptr;
    QLabel* etcAttesa = nullptr;
    QPushButton* cmdNav[5] = {};  // 1 "Annulla", 2 "< &Indietro", 3 "&Avanti >", 4 "&Fine"

  private:
    QWidget* creaPagina(int passo);
    void sfoglia();
    void indietro();
    void avanti();
    void fine();
    void casellaCliccata(QCheckBox* casella);
    void notaCambiata();
    QString testoDati() const;

    int passoCorrente_ = 0;
    bool fineAbilitata_ = false;
    bool ricaricaElenco_ = true;
};
