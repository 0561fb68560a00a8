#pragma once
// "Elaborazione guidata nuovo documento": a new document of the fiscal year in line in five
// steps (introduction, the standard document to start from or none, the title, a comment,
// the summary). On "&Fine" the document's row goes into the year's catalogue and its file,
// with the macros replaced, into the documents folder of the year in one transaction; only
// after the commit is the document opened in the word processor or shown in the preview. A
// failure before the commit removes the file written and is shown. Closed by "Annulla", Esc or
// the title bar after a title or a comment was typed, it asks first, as a card does: "Sì" goes
// on to "&Fine" through the checks of the steps (staying on the first step that fails), "No"
// closes, "Annulla" stays.
#include <QDialog>
#include <QString>
#include <functional>

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class frmWizard : public QDialog {
    Q_OBJECT
  public:
    explicit frmWizard(QWidget* genitore = nullptr);
    ~frmWizard() override;

    QFrame* fraStep[5] = {};
    QPushButton* cmdNav[5] = {};  // 1 "Annulla", 2 "< &Indietro", 3 "&Avanti >", 4 "&Fine"
    QLabel* etcTitle = nullptr;
    QLabel* etcInformazioni = nullptr;
    QLabel* lblStep[6] = {};
    QLabel* etcLabel[6] = {};
    QLabel* etcInfo[3] = {};
    QLabel* imgStep[2] = {};
    QCheckBox* chkPreleva = nullptr;
    QCheckBox* chkApri = nullptr;
    QTreeWidget* lswElenco = nullptr;
    QLineEdit* txtTitolo = nullptr;
    QPlainTextEdit* txtNote = nullptr;

    int Passo() const { return passo_; }
    void cmdNav_Click(int Index);
    // A title or a comment typed by the user would be lost by a close.
    bool DatiDigitati() const;
    // "Annulla", Esc and the title bar's close.
    void reject() override;

    // The message that refuses a title in the documents folder, empty when it is accepted
    // (the last failing check wins, as the steps check them in order).
    static QString ControllaTitolo(const QString& titolo, const QString& cartella);
    // The text of the new document: the standard document's file expanded, or the empty
    // document. Raises the archive's and the macro engine's errors.
    static QByteArray TestoDocumento(const QString& titoloStandard);

    // Where the document is shown after the commit (tests replace it): opened, or previewed
    // under the caption titolo.
    using Mostra = std::function<void(const QString& percorso, const QByteArray& testo, const QString& titolo,
                                      bool apri, QWidget* proprietario)>;
    static void ImpostaMostra(Mostra mostra);

  private:
    void CaricaElenco();
    void Spunta(QTreeWidgetItem* voce);
    // The checks of a step; with avvisa false the reason is not shown.
    bool ControllaPasso(int passo, bool avvisa = true);
    // "&Fine": the document created, the window closed.
    void Termina();
    void MostraPasso(int passo);
    void CreaDocumento();
    QString TitoloSpuntato() const;

    int passo_ = 0;
    bool fine_ = false;
    bool spuntando_ = false;
};
