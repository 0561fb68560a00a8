#pragma once
// The minimised-windows strip: a data window minimised through its frame's glyph leaves an
// icon along the bottom edge of the main window, above its status bar, with a record of
// what it showed (view, card or search option, record, the global variables it asked to
// keep). A click on an icon opens the window again as it was and takes the icon away.
// Positions are pixels of the main window.
#include "platform/vb/Variante.h"

#include <QFrame>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace qdMinimize {

// The chain flag: set by a closing window just before it runs its pending menu command,
// read and cleared by the layout of the frame of the window that the command opens.
extern bool FlagCatena;

// One minimised window (plain data).
struct cFormMinimizzati {
    QString NomeForm;                   // the window's name without its first three characters ("frm")
    long Indice = 0;                    // its number in the strip: 1, 2, ...
    long Visualizza = 0;                // the frame's view: 2 input, 3 list, 4 print
    long Posizione = 0;                 // input or print card shown (from 0), or the search option (from 1)
    long Record = 0;                    // the Id of the record shown or current; 0 when none
    QStringList DatiGlobali;            // name "=" value of each global variable kept, in order
    QList<vb::Variante> ValoriGlobali;  // the same values as they were, to put them back
};

// A global variable kept with a minimised window.
struct DatoGlobale {
    QString nome;
    vb::Variante valore;
};

// The records of the windows minimised, in the order of minimising (key "F" + Indice).
const QList<cFormMinimizzati>& MinimizzatiForm();
// The windows minimised since the program started (numbers are never reused).
long ContaMinimizzati();

// The values of the names that are global variables, in order; a name that is not one is
// left out (written to the log), so that the window's state is not lost with it. Read while
// the window is still open.
QList<DatoGlobale> LeggiDatiGlobali(const QStringList& nomi);

// Stores the record and adds the icon "objFormImage" + n to the main window; the name is the
// window's (with its prefix), the values read by LeggiDatiGlobali.
void RiduciFormAIcona(const QString& nomeFinestra, const QString& titolo, long vista, long posizione,
                      long record, const QList<DatoGlobale>& datiGlobali);
// Lays every icon out along the bottom of the main window, left to right, a new row above
// when the next would pass the right edge.
void RiordinaIconeForm();

// The icon of a minimised window.
class ctlMinimize : public QFrame {
    Q_OBJECT
  public:
    explicit ctlMinimize(QWidget* genitore = nullptr);
    QString Titolo() const { return titolo_; }
    void Titolo(const QString& titolo);
    long Indice() const { return indice_; }
    void Indice(long indice) { indice_ = indice; }

  signals:
    void Cliccata(long indice);

  protected:
    void mouseReleaseEvent(QMouseEvent* evento) override;
    void paintEvent(QPaintEvent* evento) override;

  private:
    QString titolo_;
    long indice_ = 0;
};

// Creates a new, not yet shown, instance of a data window: the windows register theirs by
// name ("frmSoci") so that a click on an icon can open them again.
using CreaFinestra = std::function<QWidget*()>;
void RegistraFinestra(const QString& nomeFinestra, CreaFinestra crea);
// Opens the minimised window n again as it was and takes its icon and record away; false when
// no window of that name is registered (the icon then stays).
bool RipristinaForm(long indice);

// Tests only: forgets every record and icon (the count goes on growing).
void SvuotaPerProve();

}  // namespace qdMinimize
