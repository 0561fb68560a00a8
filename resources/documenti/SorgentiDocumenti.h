#pragma once
// The readable sources of the documents package "Corvane.ovl": the notes' base texts (NI/,
// one per macro with FlagTestoBase, named by its code's letters and digits) and the standard
// documents (standard/, listed in the catalogue archive "Catalogo.mdb"). A source is UTF-8:
// heading lines "Name: value" ("Intestazione", and for a standard document "Titolo",
// "Numero", "Note"), a line "---", then the text: paragraphs separated by blank lines, a
// paragraph beginning with "* " in bold, a paragraph that is a table reference alone
// ("[@TAB_" ... or "[@CEE_/2" ... , "[@CEE_/3" ...) inserted as it is. The text becomes RTF
// in the form of a new standard document (qdRichText::TestoStandard), the macro references
// kept for the expansion.
#include <QByteArray>
#include <QList>
#include <QString>

namespace SorgentiDocumenti {

struct Documento {
    QString nomeFile;      // without folder and extension
    QString titolo;        // standard documents: the catalogue's title
    int numero = 0;        // standard documents: the catalogue's order number
    QString note;          // standard documents: the catalogue's note
    QString intestazione;  // the page header
    QByteArray rtf;
};

// Reads one source; false with the file and the reason in errore.
bool Leggi(const QString& file, Documento* documento, QString* errore);

// The RTF of a text with its page header.
QByteArray Rtf(const QString& intestazione, const QString& testo);

// Writes the package: entries "AREACONTABILE/" + each standard document's file,
// "AREACONTABILE/NI/" + each base text's file, and "AREACONTABILE/Catalogo.mdb" listing the
// standard documents, keyed with the archive password of the program's default settings
// (the folder of default-settings.conf). Nothing is left at the destination on failure.
bool GeneraPacchetto(const QString& sorgenti, const QString& cartellaImpostazioni, const QString& pacchetto,
                     QString* errore);

}  // namespace SorgentiDocumenti
