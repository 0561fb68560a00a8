#pragma once
// "Aggiorna documenti" (design mode): a record card with one card whose confirmation opens
// the document "itcc-ci_NotaIntegrativaAttivo.txt" of the program folder, the list of the
// EEC chart's asset items with the names of their XBRL elements, with the desktop's program
// for text files.
#include "formframe/qdExplorerBar.h"

#include <QWidget>

class QFrame;
class QLabel;

class frmAggiornaDocumenti : public QWidget, public qdExplorerBarEventi {
    Q_OBJECT
  public:
    explicit frmAggiornaDocumenti(QWidget* genitore = nullptr);

    qdExplorerBar* qdExplorerBar1 = nullptr;
    QFrame* corInput0 = nullptr;
    QLabel* etcDocumento = nullptr;

    static QString NomeDocumento() { return QStringLiteral("itcc-ci_NotaIntegrativaAttivo.txt"); }
    // Opens the document of the program folder; a missing one is reported, naming it.
    static void ApriDocumento();

    // Events of the frame.
    void SchedaConferma(ArrayCampi& aDati, long& IDRecord, bool& Annulla) override;
};
