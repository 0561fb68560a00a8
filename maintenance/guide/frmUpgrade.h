#pragma once
// "Novità aggiornamento": what is new in the installed version, the page
// "CorvaneLASTUPGRADE.HTM" of the program folder, shown by the start before the about box.
// The user can print it, and tick "Non mostrare al prossimo avvio" so that the page (and
// "CorvaneUPGRADE.HTM") is deleted when the window closes, however it is closed.
#include <QDialog>
#include <QPrinter>
#include <QRect>

class QCheckBox;
class QPushButton;

namespace web {
class Navigatore;
}

class frmUpgrade : public QDialog {
    Q_OBJECT
  public:
    explicit frmUpgrade(QWidget* proprietario = nullptr);
    ~frmUpgrade() override;

    web::Navigatore* html = nullptr;
    QPushButton* cmdStampa = nullptr;
    QPushButton* cmdChiudi = nullptr;
    QCheckBox* chkVisualizza = nullptr;

    // The client area and the controls' sizes in twips.
    static constexpr int kLarghezza = 8955;
    static constexpr int kAltezza = 5370;
    static constexpr int kLarghezzaPulsante = 1095;
    static constexpr int kAltezzaPulsante = 375;
    static constexpr int kLarghezzaCasella = 4455;
    static constexpr int kAltezzaCasella = 255;

    static QString NomePagina() { return QStringLiteral("CorvaneLASTUPGRADE.HTM"); }
    static QString NomeSecondaPagina() { return QStringLiteral("CorvaneUPGRADE.HTM"); }

    // Where the controls stand for a client area of W x H twips.
    struct Disposizione {
        QRect html, chkVisualizza, cmdChiudi, cmdStampa;
    };
    static Disposizione Disponi(int larghezza, int altezza);

    // The printer the print dialog starts from and prints on.
    QPrinter& Stampante() { return stampante_; }
    // Print dialog, then the page on the printer chosen; false when cancelled or failed.
    bool Stampa();

  public slots:
    void done(int esito) override;

  protected:
    void resizeEvent(QResizeEvent* evento) override;

  private:
    void Scarica();
    QPrinter stampante_;
    bool scaricata_ = false;
};
