#pragma once
// "Apri azienda": the list of the company catalogue. Choosing a company records it in line
// (without opening it) and leads to the year list; the page deletes the current company; F11
// rebuilds the catalogue from the company folders, F12 restores the automatic copies of the
// current company. Used as a lookup (the frame's Ricerca), a choice only returns the row.
#include "formframe/qdExplorerBar.h"

#include <QWidget>

class QTableView;

class frmApriAzienda : public QWidget, public qdExplorerBarEventi {
    Q_OBJECT
  public:
    explicit frmApriAzienda(QWidget* genitore = nullptr);

    qdExplorerBar* qdExplorerBar1 = nullptr;
    QTableView* dbgElenco = nullptr;

    void InizializzaForm(QString& cDatabase, int& nInput) override;
    void SchedaVisualizza(ArrayCampi& aDati, long nTipo, int& nScheda) override;
    void ElencoSeleziona(bool& lCancelUnload, QString& cEsegueMenu) override;
    void MenuComando(long& nTipo, QString& cComando, int& nScheda, bool& AnnullaComando) override;

    // The keys of the window.
    void RicostruisciCatalogo();        // F11
    void RipristinaCopieAutomatiche();  // F12

    // Shows the delete-company window for a company, modally (tests replace it).
    using MostraElimina = std::function<void(const QString& codice, const QString& descrizione)>;
    static void ImpostaMostraElimina(MostraElimina mostra);

  private:
    // Code and name of the current row; false when there is none.
    bool RigaCorrente(QString* codice, QString* descrizione) const;
};
