#pragma once
// The program as a person at a desktop uses it: its own process on the test's X server, driven
// only by the pointer and the keyboard through the X server (xdotool). Where to point is read
// from the map of windows the program writes on request (CORVANE_MAPPA_FINESTRE); what a click
// did is read back from the map, from the X server (xdotool search) and from the archives.
#include <QJsonArray>
#include <QList>
#include <QProcess>
#include <QRect>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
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

class ProgrammaSuSchermo {
  public:
    // The program with the test's environment and its map switch in the folder.
    ProgrammaSuSchermo(const QString& programma, const QString& cartellaMappa);
    ~ProgrammaSuSchermo();
    bool Avvia(const QStringList& argomenti = {});
    // Waits for the program to end (true when it ended by itself with code 0).
    bool AttendiFine(int ms);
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
    QString errore_;
    int richiesta_ = 0;
};

}  // namespace schermo
