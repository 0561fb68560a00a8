#pragma once
// The main window: menu bar, search box, toolbar and logo at the top, the desktop with the
// information line about the company in line, and the status bar with the panels "DITTA"
// and "ESERCIZIO". Every command leaves it as a command key for the dispatcher.
#include "classlib/cMRUFileList.h"

#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <QRect>
#include <QSizeF>
#include <functional>
#include <memory>

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QToolBar;

class frmMain : public QMainWindow {
    Q_OBJECT
  public:
    explicit frmMain(QWidget* parent = nullptr);
    ~frmMain() override;

    // The recently used companies, loaded from the registry with the window and saved when
    // it closes (none when the class library cannot give the list).
    std::unique_ptr<classlib::cMRUFileList> MRUList;

    // The menu: the index of the item bearing a key (-1 when none) and its enabled state.
    int IndiceVoce(const QString& chiave) const;
    bool VoceAbilitata(int indice) const;
    QAction* Voce(const QString& chiave) const;
    QAction* Pulsante(const QString& chiave) const;
    QStringList ChiaviMenu() const;
    bool ModoProgettazione() const { return progettazione_; }

    // Enables the commands that need a company in line; a named option changes nothing.
    void AttivaOpzione(QString& opzione, bool& abilita);
    void AttivaOpzione(bool abilita);
    // Shows the recently used companies in the File menu.
    void DisplayMRUList();
    // Ticks the entry of the recently used list that names the company and year in line, no other.
    void SpuntaRecenti();
    // Takes entry n out of the recently used companies (its company or year was deleted) and
    // shows the list again.
    void TogliRecente(long n);
    // Takes out every entry of the company code (of that year only, when one is given), the
    // codes compared without regard to case, and shows the list again.
    void TogliRecentiDi(const QString& codice, const QString& esercizio);
    // A menu item was chosen.
    void barMenu_Click(int indice);

    // The status panels and the information line.
    void ImpostaPannello(const QString& chiave, const QString& testo);
    void ImpostaSpazioInfo(const QString& didascalia, const QString& suggerimento);

    // The lookups the input fields call by name on F2 and F4.
    Q_INVOKABLE void ElencoTipoSede(QObject* codice, QObject* descrizione);
    Q_INVOKABLE void ElencoTipoMansione(QObject* codice, QObject* descrizione);
    Q_INVOKABLE void ElencoDocumentiStandard(QObject* codice, QObject* descrizione);
    Q_INVOKABLE void ElencoApriAzienda(QObject* codice, QObject* descrizione);
    Q_INVOKABLE void ElencoCodiciAteco2007(QObject* codice, QObject* descrizione);

    // The search box's cue text.
    static QString TestoSuggerito() { return QStringLiteral("Cerca..."); }

    // While a modal window of its own keeps it waiting (the backup wizard, its child, which
    // disabling the whole window would disable too), the menus, the toolbar and the search box
    // show disabled, as while a data window keeps it waiting.
    void InAttesa(bool attesa);

    // Tests: the controls.
    QLineEdit* txtRicerca = nullptr;
    QLabel* imgRicerca = nullptr;
    QWidget* picRicerca = nullptr;
    QLabel* etcSpazioInfo = nullptr;
    QLabel* etcLirana = nullptr;
    QToolBar* Toolbar = nullptr;
    QMenuBar* ToolbarMenu = nullptr;

    // The lookups: how a lookup window is shown for the two fields (registered by the
    // subsystem that owns the window).
    using Ricerca = std::function<void(QObject* codice, QObject* descrizione)>;
    static void RegistraRicerca(const QString& nomeFinestra, Ricerca ricerca);
    // The function search window (modal): given the box's text, the key picked or empty.
    using RicercaFunzioni = std::function<QString(const QString& testo)>;
    static void RegistraRicercaFunzioni(RicercaFunzioni ricerca);

    // The layout of the desktop for a client area of the given size in twips.
    struct Posizione {
        double top, left, width;
    };
    static Posizione PosizioneSpazioInfo(double larghezza);
    // The window's normal (not maximised) place on a screen's free area: four fifths of it
    // each way, centred.
    static QRect GeometriaNormale(const QRect& disponibile);
    // The desktop's pictures for a client area of larghezza x altezza twips, a rebar H twips
    // high and the pictures' own sizes (width, height in twips): top and left of each.
    struct Disposizione {
        double imgDesktopTop, imgDesktopLeft;
        double imgDesktop2Top, imgDesktop2Left;
        double imgTempTop, imgTempLeft;
        double logoTop, logoLeft;
    };
    static Disposizione DisposizioneDesktop(double larghezza, double altezza, double h, QSizeF desktop,
                                            QSizeF desktop2, QSizeF temp, QSizeF logo);

    QLabel* imgDesktop = nullptr;
    QWidget* imgDesktop2 = nullptr;
    QLabel* imgTemp = nullptr;
    QLabel* LogoDesktop = nullptr;
    QLabel* imgLogo0 = nullptr;
    QLabel* imgLogo1 = nullptr;
    QLabel* etcVeltra2 = nullptr;
    QLabel* etcVeltra3 = nullptr;

  protected:
    void closeEvent(QCloseEvent* evento) override;
    void resizeEvent(QResizeEvent* evento) override;
    bool eventFilter(QObject* oggetto, QEvent* evento) override;

  private:
    void costruisciMenu();
    void costruisciBarra();
    void costruisciDesktop();
    void eseguiDaBarra(const QString& chiave);
    // The cue text "Cerca..." in grey in the search box.
    void MostraSuggerimentoRicerca();

    void cerca();
    void elenco(const QString& nomeFinestra, bool& inCorso, QObject* codice, QObject* descrizione);

    QList<QAction*> voci_;  // menu items in tree order
    QHash<QString, QAction*> perChiave_;
    QHash<QString, QAction*> pulsanti_;
    bool progettazione_ = false;
    bool inTipoSede_ = false, inTipoMansione_ = false, inDocumenti_ = false, inAziende_ = false,
         inAteco_ = false;
    bool chiuso_ = false;
};
