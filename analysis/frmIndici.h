#pragma once
// The ratios window: one of the four ratio groups (the global variable "Indici" holds its
// title) for the year in line and the year before, one row per line of IndiciBilancio with its
// description, formula in words, the two values, the details icon and, under the pointer, the
// value's computation in figures. A group command of its page replaces the window with one
// showing the other group; the details icon opens the ratio's detail page (frmIndiciDettagli).
#include "formframe/cDataGrid.h"
#include "formframe/qdExplorerBar.h"

#include <QWidget>

class QFrame;
class QLabel;
class QTableView;

class frmIndici : public QWidget, public qdExplorerBarEventi {
    Q_OBJECT
  public:
    explicit frmIndici(QWidget* genitore = nullptr);
    ~frmIndici() override;

    // The window shown by the command keys: a new one when none is open, else the open one.
    static frmIndici* Mostra();
    // A new window, not shown yet, which becomes the open one.
    static frmIndici* Nuova();
    // The window open, if any.
    static frmIndici* Aperta();

    qdExplorerBar* qdExplorerBar1 = nullptr;
    QFrame* corInput0 = nullptr;
    QFrame* corStampa0 = nullptr;
    // The print card shows the rows the printout holds.
    QLabel* etcStampa = nullptr;
    QTableView* lstStampa = nullptr;
    qdGriglia::GrigliaDati* grdInput0 = nullptr;
    cDataGrid* objGridBilancio = nullptr;
    QString cDataAttuale;
    QString cDataPrecedente;

    // TipoIndici: the group of the title held by "Indici" (0 when it names none).
    static int TipoIndici();
    // The window's pointer is its own (over a details icon).
    bool PuntatoreDettagli() const { return puntatoreDettagli_; }
    long Righe() const { return righe_; }

    // Events of the frame.
    void InizializzaForm(QString& cDatabase, int& nInput) override;
    void InizializzaInput(ArrayCampi& aDati) override;
    void SchedaCarica(ArrayCampi& aDati, long& IDRecord, QString& cIntestazione, int& nScheda) override;
    void MenuComando(long& nTipo, QString& cComando, int& nScheda, bool& AnnullaComando) override;
    void Stampa(int& nScheda) override;
    void FormRiduciAIcona(QStringList& aDatiGlobali, QString& cTitolo) override;

    void CalcolaIndici();
    void StampaIndici();
    // Writes the development of the row's ratio into its column 14.
    void PreparaDettaglioIndice(long riga, const QString& codice);

  protected:
    bool eventFilter(QObject* oggetto, QEvent* evento) override;

  private:
    void PuntatoreSopra(const QPoint& punto);
    // The print card's rows as the grid has them: the columns the printout holds, the grid's
    // widths and row heights.
    void AllineaSchedaStampa();
    bool PulsantePremuto(const QPoint& punto);

    bool puntatoreDettagli_ = false;
    long righe_ = 0;
};
