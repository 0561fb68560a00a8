#pragma once
// The program as a person at a desktop uses it: its own process on the test's X server, driven
// only by the pointer and the keyboard through the X server (xdotool). Where to point is read
// from the map of windows the program writes on request (CORVANE_MAPPA_FINESTRE); what a click
// did is read back from the map, from the X server (xdotool search) and from the archives.
#include <gtest/gtest.h>
#include <QJsonArray>
#include <QList>
#include <QProcess>
#include <QRect>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace schermo {

struct Voce {
    QString tipo, classe, nome, testo, genere;
    QRect rettangolo, visibile;
    bool scorrevole = false;
    bool abilitato = true;
    int spuntato = -1;
    bool fuoco = false;  // the widget that takes the keys
    int padre = -1;
    // Asked for (Mappa's punti): the index of the item the pointer reaches at the centre, -1 when
    // it is nothing of this window (colpitoFuori says what), -2 when not asked; libero, for a
    // page element a person clicks: the page's element at its centre is it (1) or another (0).
    int colpito = -2;
    QString colpitoFuori;
    int libero = -1;
    // The texts of a list row's cells in view, or of a field, that a person cannot read whole:
    // each the whole text and what is seen of it (MappaFinestre's tagli).
    QList<std::pair<QString, QString>> tagli;
    // The caption as the user reads it: "&" marks dropped, "&&" kept as one "&".
    QString Letto() const;
    QPoint Centro() const { return visibile.center(); }
};

struct Finestra {
    QString classe, nome, titolo;
    QRect rettangolo;
    quint64 id = 0;
    bool attiva = false, modale = false, abilitata = true;
    // The program's waits for its pages' answers so far: begun, begun inside another wait,
    // scripts whose answer did not come within their bound or came late (web::Navigatore::Attese).
    int attese = 0, annidate = 0, scadute = 0, lente = 0;
    QList<Voce> voci;  // the window's controls, page elements included
    // The first visible item of the kind whose read caption is the text (or whose name is, for
    // a text starting with "#"); nullopt when there is none.
    std::optional<Voce> Cerca(const QString& tipo, const QString& testo) const;
    std::optional<Voce> Cerca(const std::function<bool(const Voce&)>& condizione) const;
};

// Runs xdotool with the arguments; false when it fails.
bool Xdotool(const QStringList& argomenti, QString* uscita = nullptr);
// The visible X windows whose title matches the pattern (xdotool search --onlyvisible --name).
QList<quint64> FinestreX(const QString& modello);

// Asks the condition every passo ms until it holds; false once ms have gone by without it.
bool AttendiChe(const std::function<bool()>& condizione, int ms, int passo = 100);

class ProgrammaSuSchermo {
  public:
    // The program with the test's environment and its map switch in the folder.
    ProgrammaSuSchermo(const QString& programma, const QString& cartellaMappa);
    // A program that has ended (Esci, or a crash) and whose end the test did not read
    // (AttendiFine) fails the test unless it ended by itself with code 0; one still running is
    // killed, and fails the test unless that kill ended it.
    ~ProgrammaSuSchermo();
    // Starts the program (again: the end of the one before is judged as by the destructor).
    bool Avvia(const QStringList& argomenti = {});
    // Waits for the program to end: success when it ended by itself with code 0, else how it
    // ended (or that it still runs).
    testing::AssertionResult AttendiFine(int ms);
    // A failure of the test when the program has ended other than by itself with code 0, said
    // once; nothing while it runs or once its end was read.
    void ControllaFine();
    bool InEsecuzione() const;
    QString Uscita() const;  // what the program wrote on stderr and stdout
    // Where the program's main thread stands (gdb's backtrace), for the reader of a step that
    // found it not answering; empty without gdb.
    QString Pila() const;

    // The visible windows now (empty when the program does not answer within ms); without
    // pagine, the widgets alone (the pages' elements left out, no wait for them); with punti,
    // what the pointer reaches at the centre of each item a person points at (Voce::colpito).
    QList<Finestra> Mappa(int ms = 8000, bool pagine = true, bool punti = false);
    // Waits until a visible window's title matches (a regular expression), its X window mapped
    // as the X server sees it and, when given, the condition holds on it.
    std::optional<Finestra> Attendi(const QString& titolo, int ms = 20000,
                                    const std::function<bool(const Finestra&)>& condizione = {});
    // Waits until no visible window's title matches.
    bool AttendiChiusura(const QString& titolo, int ms = 20000);

    // The pointer and the keys, through the X server.
    static bool Clic(const QPoint& punto);
    static bool DoppioClic(const QPoint& punto);
    static bool Tasti(const QString& tasti);   // xdotool key names, e.g. "ctrl+s Return"
    static bool Scrivi(const QString& testo);  // as schermo::Scrivi types it

    // Waits until the window holds the item, then clicks its centre. False (with the reason
    // in Errore()) when it never shows or is disabled.
    bool ClicSu(const QString& titolo, const QString& tipo, const QString& testo, int ms = 20000);
    QString Errore() const { return errore_; }

    // Opens the menu path by the pointer (the group of the bar, then an entry of each menu the
    // previous one opened, by their names); true once the last entry is clicked.
    bool ApriMenu(const QStringList& voci);
    // What the program's balloon says now, title and text (empty when none shows).
    QString Fumetto();
    // The text of a page element or a control of the window, found by its name (or, with inizio,
    // by the start of its name); empty when the window or the item is not shown within 2 s.
    QString Testo(const QString& titolo, const QString& nome, bool inizio = false);
    // The control that takes the keys in the window ("" when none of its own).
    QString ConFuoco(const QString& titolo);
    // The list row selected now in the window (nullopt when none).
    std::optional<Voce> RigaScelta(const QString& titolo);
    // Whether, within ms, the selected row holds the text as one of its cells.
    bool RigaSceltaCon(const QString& titolo, const QString& cella, int ms = 5000);
    // The entry of an open menu by its name (nullopt when no menu shows it).
    std::optional<Voce> VoceDiMenu(const QString& nome);

    // The X windows of the visible windows now.
    QList<quint64> IdFinestre();
    // Waits for a window not among prima to be usable: shown and enabled, a data window's card
    // set up (its title shown) and a bottom button enabled (not all of them: a window may keep its
    // confirmation off until the user acts, as TeleAssistenza's "Connetti" until its check box
    // is ticked). Menus and the wait window do not
    // count.
    std::optional<Finestra> AttendiNuova(const QList<quint64>& prima, int ms = 20000, bool pagine = true);
    // Closes the window as its title bar's X does (Alt+F4 through the window manager),
    // answering "No" (else "OK") to what it asks; true once it is gone.
    bool Chiudi(const Finestra& finestra, int ms = 15000);
    // Closes, as Chiudi does, every window not among prima (menus aside) and what their closing
    // brings up, for five rounds at most; pagine as for Mappa.
    void ChiudiNuove(const QList<quint64>& prima, bool pagine = true);
    // The about box the program shows as a splash at its start, when it shows within ms, clicked
    // away on its background (up to three clicks); true when none is left.
    bool ChiudiInformazioni(int ms = 3000);

  private:
    QString programma_;
    QString mappa_;
    std::unique_ptr<QProcess> processo_;
    bool fineLetta_ = false;  // the end of processo_ judged, by the test or by ControllaFine
    QString errore_;
    int richiesta_ = 0;
};

// How a road step reports a click or a menu that failed: the text put before the failure (the
// step's name, or nothing) and what the windows show, for its reader.
struct Resoconto {
    std::string prefisso;
    std::function<std::string(const QList<Finestra>&)> descrivi;
};

// Clicks the item of the window (by read caption, or "#" and its name) once it shows enabled
// within 30 s; the effect must follow within ms. When it does not and altraVia is given, altraVia
// may work the item another way (true when it did) and the effect gets ms again. A failure is
// reported as the Resoconto says.
bool Premi(ProgrammaSuSchermo& p, const QString& titolo, const QString& testo,
           const std::function<bool()>& effetto, int ms, const Resoconto& resoconto,
           const std::function<bool(const Voce&)>& altraVia = {});
// A menu of the main window's bar by pointer: the group clicked by premi (on the main window, by
// "#" and its name, its effect the first entry shown), then its entries by their names, each in
// the menu the previous one opened; the effect must follow the last within 15 s.
bool Menu(ProgrammaSuSchermo& p, const QStringList& voci, const std::function<bool()>& effetto,
          const std::function<bool(const QString&, const std::function<bool()>&)>& premi,
          const Resoconto& resoconto);

// Clicks an item of a window (by read caption, or "#" and its name) as the road step's own Premi
// does; the effect must follow.
using PremiIn =
    std::function<bool(const QString& titolo, const QString& testo, const std::function<bool()>& effetto)>;

// Whether a window whose title matches (a regular expression) shows within ms.
bool Aperta(ProgrammaSuSchermo& p, const QString& titolo, int ms = 1000);
// The message box on the screen now, if any (among the widgets' windows: no wait for the pages).
std::optional<Finestra> Messaggio(ProgrammaSuSchermo& p);
// The message box of the title that says the text, once it shows within 30 s: answered by its
// button, clicked or (with perTasto) by the Alt key of its caption; true once the box has gone
// within 10 s. A failure is reported as the Resoconto says.
bool Rispondi(ProgrammaSuSchermo& p, const QString& titolo, const QString& testo, const QString& pulsante,
              const Resoconto& resoconto, bool perTasto = false);
// The first start on this computer: the program started, the data-folder dialog confirmed and the
// new path confirmed with "Sì" by premi (both windows gone), the main window enabled with DEMO in
// line within 120 s, the about box clicked away. A failure is reported as the Resoconto says.
bool PrimoAvvio(ProgrammaSuSchermo& p, const PremiIn& premi, const Resoconto& resoconto);
// Types into the search box of a list window's side menu as a person does: a click in the box by
// premi, then the text; true once the box reads it within 5 s.
bool Cerca(ProgrammaSuSchermo& p, const QString& titolo, const QString& testo, const PremiIn& premi,
           const Resoconto& resoconto);

}  // namespace schermo
