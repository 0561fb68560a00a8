#pragma once
// What the two loading windows share (frmCaricaBilancioXbrlEsterno, frmCaricaDatiEsterni): a
// record card with one input card and no list whose field 0 is the file-name box, a browse
// button that reads the chosen file, the "VisualizzaXML" command. The confirmation reads the
// named file once, checks it whole and hands the text to the window's load; while a reading
// runs its progress is shown and the window's commands wait.
#include "exchange/LetturaXbrl.h"
#include "formframe/qdExplorerBar.h"

#include <QWidget>
#include <functional>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

class FinestraCaricaFile : public QWidget, public qdExplorerBarEventi {
    Q_OBJECT
  public:
    qdExplorerBar* qdExplorerBar1 = nullptr;
    QFrame* corInput = nullptr;
    QLabel* etcLabel = nullptr;
    QLineEdit* txtFileName = nullptr;
    QPushButton* cmdSfoglia = nullptr;

    void InizializzaForm(QString& cDatabase, int& nInput) override;
    void InizializzaInput(ArrayCampi& aDati) override;
    void SchedaModificata(ArrayCampi& aDati, bool& lModificata) override;
    void MenuComando(long& nTipo, QString& cComando, int& nScheda, bool& AnnullaComando) override;
    void SchedaValidate(ArrayCampi& aDati, bool& Annulla, int nControllo) override;
    void SchedaConferma(ArrayCampi& aDati, long& IDRecord, bool& Annulla) override;

    // The browse: the chosen file read and checked, what the window shows of it shown.
    void cmdSfoglia_Click();
    // The file named in the box read once, checked and loaded; true when loaded.
    bool Carica();

    // Tests: the file chooser of the loading windows (returns the chosen path, empty when
    // cancelled).
    using Scelta = std::function<QString(QWidget* padre, const QString& proposto)>;
    static void ImpostaSceltaPerProve(Scelta scelta);

  protected:
    // The reader of the window's kind of file: the file read and checked whole, empty when
    // sound with the text in *testo, else the message to show.
    using Lettura = QString (*)(const QString& percorso, QString* testo,
                                const LetturaXbrl::Avanzamento& avanzamento);
    struct Aspetto {
        QString nome;       // the window's object name
        QString titolo;     // the caption of the window and of its input card
        int altezza;        // of the window
        QString etichetta;  // etcLabel
        QString sfoglia;    // the browse button's tooltip
        QString filtro;     // of the file chooser
        QString attesa;     // the wait window's words while the file is read
        Lettura lettura;
    };
    FinestraCaricaFile(const Aspetto& aspetto, QWidget* genitore);
    // Starts the frame: called last by the window's constructor.
    void AvviaCornice();

    // The load of the text read and checked; true when loaded (its refusals and failures
    // shown). The browse button is disabled meanwhile.
    virtual bool CaricaTesto(const QString& testo) = 0;
    // What the window shows of the file the browse read; nullptr when it holds none (a reading
    // starts, or the file was loaded).
    virtual void MostraLetto(const QString* testo) { (void)testo; }

    // A question with Yes and No, No the default, the window's caption as title: true on Yes.
    bool Chiedi(const QString& domanda);
    // The wait window with these words, shown owned by the window, pending events run.
    void MostraAttesa(const QString& messaggio);

  private:
    // The named file read and checked, with the progress window (see frmAttesa::Annullabile).
    QString leggi(QString* testo);
    QString filtro_, attesa_;
    Lettura lettura_;
    bool leggendo_ = false;
    QString testo_;  // the file last read by the browse
};
