#pragma once
// The ten events of the editable grid cDataGrid, answered by the window that holds it.
// Rows and columns count from 1. Arguments passed by reference are read back: a handler that
// changes cText or nValue in CellaValidate or CellaConferma changes what the cell stores; one
// that changes nCol (events 1 to 3) or nColonnaInizio moves the input to that column;
// KeyAscii or KeyCode set to 0 takes the key; Annulla refuses the cell; lSaltaCella passes
// the value into the column's field unchanged and moves on; Cancel in RigaElimina keeps the
// row. Key codes and the shift state are those of the original language (13 Enter, 27 Esc,
// 37-40 arrows, 45 Insert, 46 Delete; Shift 1, Ctrl 2, Alt 4: see GrigliaDati.h).
#include "platform/vb/Valuta.h"

#include <QString>

class QLabel;
class QLineEdit;

class cDataGridEventi {
  public:
    virtual ~cDataGridEventi() = default;

    virtual void CellaChange(const QString& cText, long nRow, long& nCol) {
        (void)cText, (void)nRow, (void)nCol;
    }
    virtual void CellaKeyPress(int& KeyAscii, QLineEdit* objText, long nRow, long& nCol) {
        (void)KeyAscii, (void)objText, (void)nRow, (void)nCol;
    }
    virtual void CellaKeyDown(int& KeyCode, int& Shift, QLineEdit* objText, long nRow, long& nCol) {
        (void)KeyCode, (void)Shift, (void)objText, (void)nRow, (void)nCol;
    }
    virtual void CellaModifica(QString& cText, long& nRow, long& nCol, vb::Valuta& nValue, bool& lNuovaRiga,
                               bool& lSaltaCella) {
        (void)cText, (void)nRow, (void)nCol, (void)nValue, (void)lNuovaRiga, (void)lSaltaCella;
    }
    virtual void CellaValidate(QString& cText, long& nRow, long& nCol, vb::Valuta& nValue, bool& Annulla) {
        (void)cText, (void)nRow, (void)nCol, (void)nValue, (void)Annulla;
    }
    // etcInput is the grid's description label: a handler may write into it, or give another
    // label back, which the grid then keeps as its description label.
    virtual void CellaConferma(QString& cText, long& nRow, long& nCol, vb::Valuta& nValue,
                               QLabel*& etcInput) {
        (void)cText, (void)nRow, (void)nCol, (void)nValue, (void)etcInput;
    }
    virtual void RigaElimina(long nRow, bool& Cancel) { (void)nRow, (void)Cancel; }
    virtual void RigaEliminata(long nRow) { (void)nRow; }
    // Cancel: true when the row's input ended with Escape.
    virtual void RigaFineInput(long nRow, bool Cancel) { (void)nRow, (void)Cancel; }
    virtual void RigaInizioInput(long nRow, long& nColonnaInizio, bool lNuovaRiga) {
        (void)nRow, (void)nColonnaInizio, (void)lNuovaRiga;
    }
};
