#pragma once
// "Servizio assistenza": the user writes to the maker's assistance service. A record card
// window without a list, on three cards: the history of requests and replies (card 0), the
// request (card 1, whose confirmation "&Invia" sends it, optionally with one company's
// archives) and the introduction (card 2, where the window opens). The side menu's command
// "RicezioneMessaggi" fetches the replies waiting on the server.
//
// The send (frmServizioAssistenzaInvio.cpp) and the reception with the history
// (frmServizioAssistenzaRicezione.cpp) wait for the FTP control inside nested event loops;
// while one runs, a second send or reception does nothing, closing the window ends the
// wait as failed (the window closes once the step has unwound), and only "&Annulla"
// (cmdButton(0), or Esc) acts, interrupting the send.
#include "formframe/qdExplorerBar.h"
#include "maintenance/assistenza/CronologiaAssistenza.h"

#include <QCheckBox>
#include <QWidget>
#include <memory>

class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTableView;
class QTreeWidget;
class SessioneAssistenza;

// A check box whose caption wraps over several lines.
class CasellaACapo : public QCheckBox {
    Q_OBJECT
  public:
    using QCheckBox::QCheckBox;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int larghezza) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* evento) override;
    bool hitButton(const QPoint& punto) const override;

  private:
    QRect areaTesto(int larghezza) const;
};

class frmServizioAssistenza : public QWidget, public qdExplorerBarEventi {
    Q_OBJECT
  public:
    explicit frmServizioAssistenza(QWidget* genitore = nullptr);
    ~frmServizioAssistenza() override;

    // The client area in twips.
    static constexpr int kLarghezza = 11400;
    static constexpr int kAltezza = 7800;

    qdExplorerBar* qdExplorerBar1 = nullptr;
    QFrame* corInput[3] = {};
    QPushButton* cmdButton[3] = {};
    QLabel* etcLabel[20] = {};
    QTableView* grdCronologia = nullptr;
    QLineEdit* txtMittente = nullptr;
    QLineEdit* txtUtente = nullptr;
    QLineEdit* txtOggetto = nullptr;
    QPlainTextEdit* txtProblema = nullptr;
    CasellaACapo* chkInviaArchivi = nullptr;
    QLineEdit* txtCodice = nullptr;
    QLabel* etcDescrizione = nullptr;
    CasellaACapo* chkProva = nullptr;
    QTreeWidget* lswElenco = nullptr;
    QCheckBox* chkAzienda = nullptr;
    QCheckBox* chkDocumenti = nullptr;
    QFrame* corProgress = nullptr;
    QProgressBar* barProgress = nullptr;
    QLabel* etcUserInfo = nullptr;
    QLabel* etcFTPInfo = nullptr;

    // --- window state ---------------------------------------------------------------------
    // The request's protocol; the practice's protocol of a reply in preparation (kept for a
    // retry after a failed send); whether some practice waits for a reply.
    QString cProtocollo;
    QString cProtocolloPratica;
    bool lRisposteAttese = false;
    // The session of the send or reception running (null between them).
    SessioneAssistenza* Sessione() const { return sessione_.get(); }
    // A send or a reception is running.
    bool Occupata() const { return occupata_; }
    CronologiaAssistenza::ModelloCronologia* Cronologia() const { return cronologia_; }

    // --- procedures -------------------------------------------------------------------------
    void CaricaCronologia();
    void CercaRisposte();
    void PreparaArchiviAssistenza();
    void cmdButton_Click(int Index);
    void etcLabel_Click(int Index);
    // The request card shows what the user typed (sender, user, subject, description) and no
    // send runs: leaving it would lose it.
    bool RichiestaScritta() const;
    // Before "&Annulla" leaves a typed request: the cards' question; "Sì" sends it (true only
    // when the card may be left at once, after "No" or with nothing typed).
    bool LasciaRichiesta();

    // --- events of the frame ----------------------------------------------------------------
    void InizializzaForm(QString& cDatabase, int& nInput) override;
    void InizializzaInput(ArrayCampi& aDati) override;
    void SchedaAzzera(ArrayCampi& aDati, QString& cIntestazione) override;
    void SchedaCarica(ArrayCampi& aDati, long& IDRecord, QString& cIntestazione, int& nScheda) override;
    void SchedaVisualizza(ArrayCampi& aDati, long nTipo, int& nScheda) override;
    void SchedaValidate(ArrayCampi& aDati, bool& Annulla, int nControllo) override;
    void SchedaModificata(ArrayCampi& aDati, bool& lModificata) override;
    void SchedaConferma(ArrayCampi& aDati, long& IDRecord, bool& Annulla) override;
    void MenuComando(long& nTipo, QString& cComando, int& nScheda, bool& AnnullaComando) override;

  protected:
    bool eventFilter(QObject* oggetto, QEvent* evento) override;

  private:
    // Building the cards.
    void creaCronologia();
    void creaRichiesta();
    void creaIntroduzione();
    void creaProgresso();
    void disponiCronologia();
    void posizionaProgresso();
    // Handlers of the controls.
    void chkInviaArchivi_Click();
    void chkProva_Click();
    void rigaScelta();
    // The checks of the card (the whole card confirmed).
    bool controllaDescrizione();
    bool copiaArchiviMagazzino();
    // The send's steps (frmServizioAssistenzaInvio.cpp).
    void inizioInvio();
    void fineInvioFallito();
    bool registraRichiesta(bool allegati);
    // The reception's steps (frmServizioAssistenzaRicezione.cpp).
    void riceviRisposte();
    void iniziaRicerca();
    void fineRicerca();
    // A wait ends, and the window closes once the step has unwound.
    bool chiusuraRichiesta() const { return chiudere_; }
    void dopoPasso();
    int righeCronologia() const;

    CronologiaAssistenza::ModelloCronologia* cronologia_ = nullptr;
    std::unique_ptr<SessioneAssistenza> sessione_;
    int riduzioneGriglia_ = 0;
    bool occupata_ = false;
    bool chiudere_ = false;
};
