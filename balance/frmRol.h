#pragma once
// "Calcolo Interessi Deducibili": the deductible interest of the year in line, recomputed from
// the official amounts each time the card is shown (behind the wait window) into the list
// lswRol, and printed from the list as it is shown. The window writes nothing.
#include "formframe/qdExplorerBar.h"

#include <QWidget>

class QFrame;
class QTreeWidget;

class frmRol : public QWidget, public qdExplorerBarEventi {
    Q_OBJECT
  public:
    explicit frmRol(QWidget* genitore = nullptr);

    static constexpr const char* kTitolo = "Calcolo Interessi Deducibili";
    // The client area and the list, twips.
    static constexpr int kLarghezza = 11130;
    static constexpr int kAltezza = 6765;
    static constexpr int kLarghezzaLista = 7350;
    static constexpr int kAltezzaLista = 4755;

    qdExplorerBar* qdExplorerBar1 = nullptr;
    QFrame* corInput0 = nullptr;
    QTreeWidget* lswRol = nullptr;

    // Rebuilds the list's columns and rows from the archive; an archive that cannot be read is
    // told and leaves the list empty.
    void CalcolaInteressiDeducibili();
    void StampaInteressiDeducibili();

    // Events of the frame.
    void InizializzaForm(QString& cDatabase, int& nInput) override;
    void SchedaCarica(ArrayCampi& aDati, long& IDRecord, QString& cIntestazione, int& nScheda) override;
    void SchedaModificata(ArrayCampi& aDati, bool& lModificata) override;
    void Stampa(int& nScheda) override;

  protected:
    bool eventFilter(QObject* oggetto, QEvent* evento) override;
};
