#pragma once
// The detail page of a ratio: a fixed dialog showing "IndiciDettagli.htm", which it writes from
// the template "Format.htm" and the ratio window's current row, in a browser control with
// scripts off; "&Stampa" prints it through the print dialog, "&Chiudi" closes it.
#include <QDialog>

class QPushButton;
class frmIndici;

namespace web {
class Navigatore;
}

class frmIndiciDettagli : public QDialog {
    Q_OBJECT
  public:
    explicit frmIndiciDettagli(frmIndici* indici);
    ~frmIndiciDettagli() override;

    QPushButton* cmdChiudi = nullptr;
    QPushButton* cmdStampa = nullptr;
    web::Navigatore* html = nullptr;

    // False when the page could not be made (its message has been shown): the window is not
    // to be shown.
    bool Caricata() const { return caricata_; }
    const QString& Pagina() const { return pagina_; }

    void cmdStampa_Click();

  protected:
    void resizeEvent(QResizeEvent* evento) override;

  private:
    void FormLoad(frmIndici* indici);

    bool caricata_ = false;
    QString pagina_;
};
