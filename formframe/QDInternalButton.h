#pragma once
// The inner-grid button strip of the input cards: add, edit and delete buttons under a
// card's inner grid, created at run time on the parent window as "cmdGridButton".
// Positions and sizes are in twips.
#include <QWidget>

class QPushButton;

class QDInternalButton : public QWidget {
    Q_OBJECT
  public:
    explicit QDInternalButton(QWidget* genitore = nullptr);

    void qdAggiungiVisible(bool visibile);
    void qdModificaVisible(bool visibile);
    void qdEliminaVisible(bool visibile);
    bool qdAggiungiVisible() const;
    bool qdAggiungiEnabled() const;
    // Enables or disables the three buttons together.
    void ImpostaEnabled(bool abilitato);
    void Container(QWidget* contenitore);
    void Left(int twip);
    void Top(int twip);
    int Width() const;  // twips
    void TabStop(bool tabStop);
    QPushButton* Pulsante(int n) const { return pulsanti_[n]; }

  signals:
    // 0 add, 1 edit, 2 delete.
    void Click(int nButton);

  private:
    void Disponi();
    QPushButton* pulsanti_[3];
    bool visibili_[3] = {true, true, true};
};
