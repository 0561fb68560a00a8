#pragma once
// The account-detail window of a reclassified statement (frmStatoPatrimonialeFinanziarioDettagli,
// frmStatoPatrimonialeAreeFunzionaliDettagli, frmContoEconomicoRiclassificatoDettagli): a fixed
// dialog listing the chart items behind the line selected in the statement's grid, with their
// amounts of the two years. It reads the line's code and description from the grid and the
// amounts from the year archive; it changes nothing. Esc or "&Chiudi" closes it.
//
// When the items cannot be read, or the grid has no selected row, the list shows its headings
// over no row.
#include "analysis/ImpostazioniProspetto.h"

#include <QDialog>
#include <memory>

class QPushButton;
class QTreeWidget;

namespace qdGriglia {
class GrigliaDati;
}

class FinestraDettagliConti : public QDialog {
    Q_OBJECT
  public:
    // The window of the statement's settings, loaded from the grid's selected row.
    static std::unique_ptr<FinestraDettagliConti> Crea(const ImpostazioniProspetto& impostazioni,
                                                       const qdGriglia::GrigliaDati& griglia,
                                                       QWidget* proprietario);
    FinestraDettagliConti(const ImpostazioniProspetto& impostazioni, const qdGriglia::GrigliaDati& griglia,
                          QWidget* proprietario = nullptr);

    QTreeWidget* lswDettagli = nullptr;
    QPushButton* cmdChiudi = nullptr;

    // Fills the window from the grid and the archive.
    void CaricaDettagli();

  protected:
    void keyPressEvent(QKeyEvent* evento) override;
    void showEvent(QShowEvent* evento) override;

  private:
    const ImpostazioniProspetto& imp_;
    const qdGriglia::GrigliaDati& griglia_;
};

// The three windows by name.
class frmStatoPatrimonialeFinanziarioDettagli : public FinestraDettagliConti {
  public:
    frmStatoPatrimonialeFinanziarioDettagli(const qdGriglia::GrigliaDati& griglia,
                                            QWidget* proprietario = nullptr)
        : FinestraDettagliConti(ImpostazioniProspetto::Finanziario(), griglia, proprietario) {}
};
class frmStatoPatrimonialeAreeFunzionaliDettagli : public FinestraDettagliConti {
  public:
    frmStatoPatrimonialeAreeFunzionaliDettagli(const qdGriglia::GrigliaDati& griglia,
                                               QWidget* proprietario = nullptr)
        : FinestraDettagliConti(ImpostazioniProspetto::AreeFunzionali(), griglia, proprietario) {}
};
class frmContoEconomicoRiclassificatoDettagli : public FinestraDettagliConti {
  public:
    frmContoEconomicoRiclassificatoDettagli(const qdGriglia::GrigliaDati& griglia,
                                            QWidget* proprietario = nullptr)
        : FinestraDettagliConti(ImpostazioniProspetto::ContoEconomico(), griglia, proprietario) {}
};
