#pragma once
// System routines shared by the whole program: the special folders, the file and folder
// tests, the single-instance guard of the start, the placing of a window and the fitting
// of list columns. They work over platform/os; none keeps state between calls, except the
// guard of the single instance, held for the life of the process.
#include <QString>

class QWidget;
class QHeaderView;
class QTreeView;
class QTableView;

namespace qdSistema {

// Moves the window to the top-left corner of the screen (0, 0), keeping its size, and
// raises it; sopraTutte keeps it above the other windows (the "topmost" placing).
void PosizionaFinestra(QWidget* finestra, bool sopraTutte = false);

// The private temporary folder, ending with "/" (empty when none can be had).
QString CartellaTemporanea();
// The folder of the logs, ending with "/".
QString CartellaWindows();
// The system folder has no counterpart: empty.
QString CartellaSistema();

// The text before its first NUL character, or the whole text.
QString TagliaNul(const QString& testo);
// Right-trims the path and appends "/" unless it already ends with "/" or "\".
void AggiungiBarra(QString& percorso);

// The single-instance guard, called first at start with the main window's title. True when
// this start goes on (it now holds the lock for the life of the process). False when another
// instance runs: that instance has been asked to show its main window maximised and in
// front, and the caller ends this start at once, silently. False also when no private
// temporary folder can be had; the reason is then shown in a message.
bool IstanzaUnica(const QString& titoloFinestra);
// What the running instance does when another start calls: the top-level window with that
// title, else the shell's main window, is shown maximised, raised and activated.
void AttivaIstanza(const QString& titoloFinestra);

// Sizes every column to fit its contents and its header.
void AdattaColonne(QHeaderView* intestazione);
void AdattaColonne(QTreeView* elenco);
void AdattaColonne(QTableView* tabella);

// The find-first-file test, without regard to case: true when a file or folder matches the
// path, whose last component may hold * and ?; a path ending with a separator is false.
bool EsisteFile(const QString& percorso);
// The first name (without folder) the directory search finds for the pattern: attributi 0
// normal files, 16 folders too. An empty text when there is none.
QString CercaFile(const QString& modello, int attributi = 0);

// The folder the user picks in the folder-browse dialog (SfogliaCartelle, made by its class
// identifier, its three switches on) over the owner, starting at iniziale, with the title:
// "/" separated and ending with "/", or empty when the user picks none. A class that cannot be
// made is reported in a message (error 429) and gives empty.
QString SfogliaCartella(QWidget* proprietario, const QString& iniziale, const QString& titolo);

}  // namespace qdSistema
