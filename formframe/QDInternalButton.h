#pragma once
// The inner-grid button strip of the input cards: add, edit and delete buttons under a
// card's inner grid, created at run time on the parent window as "cmdGridButton". It only
// lays its visible buttons out from the left, sizes itself to them, keeps its settings in
// the window's saved properties and reports which button was pressed. Positions and sizes
// are in twips.
#include <QVariantMap>
#include <QWidget>

class QPushButton;

class QDInternalButton : public QWidget {
    Q_OBJECT
  public:
    // A new strip: every button visible and enabled, buttons 900 x 260 twips 80 apart.
    explicit QDInternalButton(QWidget* genitore = nullptr);

    // Showing a button lays the strip out again; enabling one only enables it.
    bool qdAggiungiVisible() const { return visibili_[0]; }
    void qdAggiungiVisible(bool visibile) { ImpostaVisibile(0, visibile); }
    bool qdModificaVisible() const { return visibili_[1]; }
    void qdModificaVisible(bool visibile) { ImpostaVisibile(1, visibile); }
    bool qdEliminaVisible() const { return visibili_[2]; }
    void qdEliminaVisible(bool visibile) { ImpostaVisibile(2, visibile); }
    bool qdAggiungiEnabled() const { return abilitati_[0]; }
    void qdAggiungiEnabled(bool abilitato) { ImpostaAbilitato(0, abilitato); }
    bool qdModificaEnabled() const { return abilitati_[1]; }
    void qdModificaEnabled(bool abilitato) { ImpostaAbilitato(1, abilitato); }
    bool qdEliminaEnabled() const { return abilitati_[2]; }
    void qdEliminaEnabled(bool abilitato) { ImpostaAbilitato(2, abilitato); }

    // Enabled: reading answers whether the add button is enabled; writing enables or disables
    // the three buttons together (the stored enabled flags stay as they are).
    bool Enabled() const;
    void ImpostaEnabled(bool abilitato);
    void Container(QWidget* contenitore);
    QWidget* Container() const { return parentWidget(); }
    int Left() const;
    void Left(int twip);
    int Top() const;
    void Top(int twip);
    int Width() const { return larghezza_; }
    void Width(int twip);
    int Height() const { return altezza_; }
    void Height(int twip);
    void TabStop(bool tabStop);

    // The window's saved properties: reading takes the nine values (missing ones at their
    // defaults) and shows the buttons by their flags with the saved width; the enabled flags
    // are kept but not applied. Saving writes the visibility flags and the three sizes.
    void LeggiProprieta(const QVariantMap& proprieta);
    QVariantMap SalvaProprieta() const;

    QPushButton* Pulsante(int n) const { return pulsanti_[n]; }
    // A button's left edge, twips.
    int SinistraPulsante(int n) const { return sinistre_[n]; }

  signals:
    // 0 add, 1 edit, 2 delete.
    void Click(int nButton);

  private:
    void ImpostaVisibile(int n, bool visibile);
    void ImpostaAbilitato(int n, bool abilitato);
    void Disponi();
    void Applica();
    QPushButton* pulsanti_[3];
    bool visibili_[3] = {true, true, true};
    bool abilitati_[3] = {true, true, true};
    int sinistre_[3] = {0, 0, 0};
    int altezzaPulsante_ = 260;
    int larghezzaPulsante_ = 900;
    int distanza_ = 80;
    int larghezzeProgettate_[3] = {900, 900, 900};
    int larghezza_ = 0;  // twips
    int altezza_ = 0;
    int sinistra_ = 0, sopra_ = 0;
};
