#pragma once
// "Importazione dati guidata": the three-page wizard that finds the older DOS program's company
// tables ("ZUB05/DIT/DITT0.DBF") below the mounted volumes and the home folder, lets the user
// check one company and imports it (ImportazioneDbase). It hides itself at the end; after a
// successful import lImportazioneEseguita is true and the imported company is the one in line,
// open. No command of the program opens it.
#include <QDialog>
#include <QStringList>

class QFrame;
class QLabel;
class QMovie;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class frmWizardImporta : public QDialog {
    Q_OBJECT
  public:
    explicit frmWizardImporta(QWidget* genitore = nullptr);

    bool lImportazioneEseguita = false;

    QFrame* fraStep[3] = {};
    QLabel* etcLabel[9] = {};
    QLabel* lblStep[6] = {};
    QLabel* lblWarning = nullptr;
    QLabel* imgStep[2] = {};
    QLabel* etcTitle = nullptr;
    QLabel* etcDescrizione = nullptr;
    QTreeWidget* lswElenco = nullptr;
    QLabel* aniRicerca = nullptr;
    QLabel* etcInfo[3] = {};
    QLabel* etcWarning[2] = {};
    QPushButton* cmdNav[5] = {};  // 1 Annulla, 2 Indietro, 3 Avanti, 4 Fine

    // The folders searched: the roots of the mounted volumes (from the table of mounts, none
    // asked) and the home folder.
    static QStringList RadiciPredefinite();
    // The folders the drive search looks in (tests).
    void ImpostaRadici(const QStringList& radici) { radici_ = radici; }
    int Pagina() const { return pagina_; }
    QMovie* Animazione() const { return animazione_; }

    void cmdNav_Click(int indice);
    // The single-choice rule: the item checked, every other unchecked.
    void lswElenco_ItemCheck(QTreeWidgetItem* elemento);

  protected:
    void reject() override;  // Esc: as "Annulla"

  private:
    enum class Direzione { Nessuna, Avanti, Indietro };
    void ImpostaPassaggio(int pagina, Direzione direzione);
    bool VerificaSelezione();
    void CercaDatiImportazione();
    bool AggiungiDitteUnita(const QString& radice);
    void EseguiImportazione();
    QTreeWidgetItem* Selezionato() const;

    QStringList radici_;
    QMovie* animazione_ = nullptr;
    int pagina_ = 0;
    bool fineAmmessa_ = false;
    bool inRegola_ = false;
};
