#pragma once
// The properties panel: the program's version, its folder, the data folder and the company
// and fiscal year in line, read anew every time the card is reset. Owned by the main window,
// it stays in front of it.
#include <QWidget>

class QLabel;

class frmProprieta : public QWidget {
    Q_OBJECT
  public:
    explicit frmProprieta(QWidget* parent = nullptr);
    // Fills the values (the card reset).
    void SchedaAzzera();
    QLabel* etcLabel(int indice) const;

  protected:
    // Esc closes the panel, as the cancel key of a card does.
    void keyPressEvent(QKeyEvent* evento) override;

  private:
    QLabel* etichette_[16] = {};
};
