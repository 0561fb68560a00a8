#pragma once
// The spool of a print job: "SPOOL.MDB" in the private temporary folder, a plain SQLite file
// (no key: the folder is private to the user) made through the archive engine, with the
// tables Spool (Dato TEXT(150), Font TEXT(50), Pagina LONG) and CSV (ID counter, Pagina LONG,
// then L<n> or R<n> per separated-values column: a text of the column's width when it is 1 to
// 255, else a memo). Text sizes are checked by the engine as Jet does (error 3163).
//
// The job writes through Spool, page by page in one transaction that each page end commits,
// so that the preview, which reads through its own LettoreSpool, sees every completed page.
#include "printengine/RigaSpool.h"

#include "platform/db/Database.h"
#include "platform/vb/Errore.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <utility>

namespace printengine {

// A field of table CSV: right-aligned (named "R" + number, else "L" + number) and its width.
struct CampoCSV {
    bool destra = false;
    long larghezza = 0;
};

class Spool {
  public:
    // "SPOOL.MDB".
    static QString NomeFile();
    // The spool of this process: the private temporary folder + "SPOOL.MDB"; empty when there
    // is no private temporary folder.
    static QString Percorso();

    Spool() = default;
    ~Spool();
    Spool(const Spool&) = delete;
    Spool& operator=(const Spool&) = delete;

    // Deletes the file when it exists and creates it afresh with its two tables; false and
    // the error when it cannot be made.
    bool Crea(const QString& percorso, const QList<CampoCSV>& colonne, vb::Errore* errore = nullptr);
    bool Aperto() const;
    // Appends a row to table Spool; raises on failure (3163 for a text too long, 91 when closed).
    void ScriviRiga(const QString& font, const QString& dato, long pagina);
    // Appends a row to table CSV, the values in column order; raises 3265 when there are more
    // values than column fields.
    void ScriviRigaCSV(long pagina, const QStringList& valori);
    // Commits the rows written so far.
    void Conferma();
    // Commits and closes.
    void Chiudi();

  private:
    void avvia();
    db::ConnessionePtr db_;
    QString inserisciCSV_;
    int colonneCSV_ = 0;
};

class LettoreSpool {
  public:
    LettoreSpool() = default;
    // Opens the spool for reading only; false and the error when it cannot be opened.
    bool Apri(const QString& percorso, vb::Errore* errore = nullptr);
    bool Aperto() const;
    void Chiudi();

    // The rows of a page that can be drawn (a row with a malformed number is left out):
    // ordered by Font as the preview draws them ("SELECT * FROM Spool WHERE Pagina = n ORDER BY
    // Font": images, texts, boxes, lines) or in the order written; texts without their
    // surrounding blanks when togliSpazi. Raises when the spool cannot be read.
    QList<RigaSpool> Pagina(long pagina, bool ordinePerFont, bool togliSpazi) const;
    // The same rows in the order written, blanks kept, each with its Font text as stored.
    QList<std::pair<QString, RigaSpool>> PaginaConFont(long pagina) const;
    // The distinct Font texts of the text rows of a range of pages (rows without a colon in
    // Font), and the distinct picture paths (rows whose Font begins with " IMG:").
    QStringList FontTesti(long primaPagina, long ultimaPagina) const;
    QStringList Immagini(long primaPagina, long ultimaPagina) const;
    // The values of the rows of table CSV of a page, in the order written (fields after ID
    // and Pagina). Raises when the spool cannot be read.
    QList<QStringList> RigheCSV(long pagina) const;
    // The names of the column fields of table CSV ("L1", "R2"...).
    QStringList CampiCSV() const;
    // The width in characters of each column field, in the order of CampiCSV: the declared
    // size of a text field; for a memo the length of its longest value in the whole table
    // (0 without rows).
    QList<int> LarghezzeCSV() const;

  private:
    db::ConnessionePtr db_;
};

}  // namespace printengine
