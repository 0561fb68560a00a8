#pragma once
// "Elenco Tutorial On Line": the tutorial start page "Tutorial/Tutorial.htm" of the program
// folder in a record card with one card and the close button only.
#include "formframe/qdExplorerBar.h"

#include <QWidget>

class QFrame;

namespace web {
class Navigatore;
}

class frmElencoTutorial : public QWidget, public qdExplorerBarEventi {
    Q_OBJECT
  public:
    explicit frmElencoTutorial(QWidget* genitore = nullptr);

    qdExplorerBar* qdExplorerBar1 = nullptr;
    QFrame* corInput0 = nullptr;
    web::Navigatore* www = nullptr;

    // The client area in twips.
    static constexpr int kLarghezza = 10470;
    static constexpr int kAltezza = 6750;
    // The start page, relative to the program folder.
    static QString PaginaTutorial() { return QStringLiteral("Tutorial/Tutorial.htm"); }

    // Events of the frame.
    void SchedaAzzera(ArrayCampi& aDati, QString& cIntestazione) override;
    void SchedaVisualizza(ArrayCampi& aDati, long nTipo, int& nScheda) override;
};
