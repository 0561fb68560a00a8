#pragma once
// The word processor that opens the RTF documents of the program: the setting
// "ElaboratoreTesti" (a program followed by its arguments, written as on a command line; the
// document's path is added as the last argument and no shell ever reads the line), by
// default LibreOffice Writer when "soffice" is on PATH and can show windows, else the desktop's program for
// the type. Only documents that lie inside the folder they belong to are opened.
#include <QString>
#include <QStringList>

namespace ElaboratoreTesti {

// The command that opens a document: the program (empty: the desktop's program for the
// type) and its arguments, the document's path last.
struct Comando {
    QString programma;
    QStringList argomenti;
};
Comando ComandoPer(const QString& documento);

// The lock file that the office suite keeps beside a document open in it.
QString FileBlocco(const QString& documento);

// Opens the document of the folder and returns at once. False, with an Italian message in
// errore, when the document is missing, lies outside the folder or no program starts.
bool Apri(const QString& documento, const QString& cartella, QString* errore = nullptr);

// One editing of a document: the program started for it, and what tells that it is open.
class Modifica {
  public:
    // Starts the program on the document; false with an Italian message when it cannot.
    bool Avvia(const QString& documento, const QString& cartella, QString* errore = nullptr);
    // A process was started for the document (none when the desktop opened it).
    bool ProcessoAvviato() const { return processo_ > 0; }
    // The process started for the document still runs (never, when the desktop opened it); one
    // that has ended and waits to be reaped does not.
    bool ProcessoAttivo() const;
    // The office suite's lock file of the document exists.
    bool Bloccato() const;

  private:
    QString documento_;
    qint64 processo_ = 0;
};

}  // namespace ElaboratoreTesti
