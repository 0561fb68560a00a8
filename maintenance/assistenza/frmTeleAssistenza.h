#pragma once
// "TeleAssistenza": the user lets the maker's support staff take remote control of the
// computer. The card shows the guarantees to the customer and a check box that authorises
// the intervention; only with the box ticked can the user confirm, which starts the
// remote-support program named in the setting "TeleAssistenza". Ctrl+F12 turns the confirm
// button into "&Collega", which opens the maker's page of the remote-assistance package
// (the https address of the setting "IndirizzoTeleAssistenza") instead.
#include "formframe/qdExplorerBar.h"

#include <QWidget>

class QCheckBox;
class QFrame;
class QTextDocument;
class QTextEdit;

class frmTeleAssistenza : public QWidget, public qdExplorerBarEventi {
    Q_OBJECT
  public:
    explicit frmTeleAssistenza(QWidget* genitore = nullptr);

    qdExplorerBar* qdExplorerBar1 = nullptr;
    QFrame* corInput0 = nullptr;
    QTextEdit* rtfInfo = nullptr;
    QCheckBox* chkAccetto = nullptr;

    // The client area in twips.
    static constexpr int kLarghezza = 9540;
    static constexpr int kAltezza = 6045;

    // The statement of the guarantees, Liberation Sans 10 pt with its bold parts.
    static void ScriviDichiarazione(QTextDocument* documento);
    // The program the confirmation starts: the setting "TeleAssistenza", absolute or found on
    // PATH; empty when it names no program that can be run.
    static QString ProgrammaTeleAssistenza();
    // The page of the remote-assistance package: the setting "IndirizzoTeleAssistenza".
    static QString IndirizzoTeleAssistenza();
    // What the confirmation does in the button's mode: "&Collega" opens the address, any
    // other caption starts the program.
    static void Avvia(const QString& didascalia);

    // Events of the frame.
    void InizializzaForm(QString& cDatabase, int& nInput) override;
    void InizializzaInput(ArrayCampi& aDati) override;
    void SchedaVisualizza(ArrayCampi& aDati, long nTipo, int& nScheda) override;
    void SchedaModificata(ArrayCampi& aDati, bool& lModificata) override;
    void SchedaConferma(ArrayCampi& aDati, long& IDRecord, bool& Annulla) override;

  protected:
    bool eventFilter(QObject* oggetto, QEvent* evento) override;
};
