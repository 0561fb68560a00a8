#pragma once
// "Trova menù": the answer to a search in the main window's search box. The window does
// all its work while it loads (the weights of the search archive, the result query, the
// page written to "Corvane.htm" in the private temporary folder) and then shows the page;
// a click on a command's link leaves the command's key in cMenu and hides the window, Esc
// and the close box hide it with cMenu empty. Only its caller unloads it.
#include "maintenance/ricerca/PaginaRicerca.h"

#include <QDialog>
#include <QPointer>

class QLineEdit;
class QUrl;

namespace web {
class Navigatore;
}

class frmRicerca : public QDialog {
    Q_OBJECT
  public:
    // txtRicerca: the main window's search box, read and shortened by the search; voce: the
    // main window's menu items by command key.
    frmRicerca(QLineEdit* txtRicerca, PaginaRicerca::VoceMenu voce, QWidget* proprietario = nullptr);
    ~frmRicerca() override;

    // The key of the command chosen; empty when the user left without choosing.
    QString cMenu;
    web::Navigatore* webRicerca = nullptr;

    // False when the page could not be made (the user has been told why).
    bool Caricata() const { return caricata_; }
    // The client area in twips.
    static constexpr int kLarghezza = 10530;
    static constexpr int kAltezza = 5640;

    // What the main window does on Enter: creates the window, shows it modally, reads cMenu
    // and unloads it.
    static QString Cerca(QLineEdit* txtRicerca, PaginaRicerca::VoceMenu voce, QWidget* proprietario);

  public slots:
    // Esc: hides the window, nothing chosen.
    void reject() override;

  protected:
    void closeEvent(QCloseEvent* evento) override;
    void resizeEvent(QResizeEvent* evento) override;

  private:
    void Carica();
    // Cuts the search box's text and writes the weights (the archive is open).
    QString AggiornaPesi();
    // A navigation to an address holding "#": the text after it is the command chosen.
    bool Scelta(const QUrl& indirizzo);

    QPointer<QLineEdit> txtRicerca_;
    PaginaRicerca::VoceMenu voce_;
    bool caricata_ = false;
};
