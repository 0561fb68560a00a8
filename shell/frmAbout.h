#pragma once
// The about box: product name and line, version with the date of the program file, the
// maker's logo and links. Shown as a splash window at start; it closes at the first click,
// key or loss of focus, but never while the main window is disabled.
#include <QDateTime>
#include <QWidget>

class QLabel;

class frmAbout : public QWidget {
    Q_OBJECT
  public:
    explicit frmAbout(QWidget* principale = nullptr);

    // "Versione 3.0.0012 (5 marzo 2015)"; without a date, the version alone.
    static QString TestoVersione(long major, long minor, long revisione, const QDateTime& data);
    // The version line of the running program and its file.
    static QString TestoVersioneProgramma();
    // The version of the running program, "3.0.0012".
    static QString NumeroVersione(long major, long minor, long revisione);

    // Asks to close; refused while the main window is disabled.
    void RichiediChiusura();

    QLabel* etcVersione = nullptr;

  protected:
    void mousePressEvent(QMouseEvent* evento) override;
    void keyPressEvent(QKeyEvent* evento) override;
    void changeEvent(QEvent* evento) override;
    void closeEvent(QCloseEvent* evento) override;
    bool eventFilter(QObject* oggetto, QEvent* evento) override;

  private:
    bool principaleDisabilitata() const;
    QWidget* principale_ = nullptr;
};
