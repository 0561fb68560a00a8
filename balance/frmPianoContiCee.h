#pragma once
// "Piano dei conti CEE": the EEC chart of the year archive in line (table PianoContiCee),
// listed in the order of the statements (Classe, then CodiceCee) with each item's code,
// caption, kind, sign, full and abridged flags and XBRL element. The chart is reference data
// that the balance, the notes and the XBRL instance rely on: the window only shows it.
#include "formframe/qdExplorerBar.h"

#include <QWidget>

class QTableView;

namespace qdScheda {
class SorgenteElenco;
}

class frmPianoContiCee : public QWidget, public qdExplorerBarEventi {
    Q_OBJECT
  public:
    explicit frmPianoContiCee(QWidget* genitore = nullptr);

    qdExplorerBar* qdExplorerBar1 = nullptr;
    QTableView* dbgElenco = nullptr;

    // The ID of the first row, in the list's order, whose code begins with the text (upper
    // case, without blanks around); 0 when none does.
    static long RigaDelCodice(const qdScheda::SorgenteElenco& elenco, const QString& testo);

    void InizializzaForm(QString& cDatabase, int& nInput) override;
    void MenuComando(long& nTipo, QString& cComando, int& nScheda, bool& AnnullaComando) override;
    void SchedaAggiungi(bool& Annulla) override;
    void ElencoSeleziona(bool& lCancelUnload, QString& cEsegueMenu) override;
};
