#pragma once
// The structure documentation of the archives, written by the table builders when they
// run in documentation mode: one HTML page per table and one row per archive, table and
// field in the table StrutturaTabelle of the project archive "ProgettoCorvane.mdb" of the
// program folder.
#include <QString>

namespace qdNoteTecniche {

// Opens the project archive with the archive password and creates StrutturaTabelle anew.
// Raises (vb::Errore) when the project archive is missing or cannot be opened.
void CreaTabellaStrutture();
// Closes the project archive (harmless when it is not open).
void ChiudiNoteTecniche();
// Structure rows: each records the current archive or table and adds its row.
void RigaStrutturaArchivio(const QString& archivio);
void RigaStrutturaTabella(const QString& tabella);
void RigaStrutturaCampo(const QString& campo, const QString& descrizione, const QString& formato,
                        const QString& exNome, const QString& nota);

// The project archive of the program folder.
QString PercorsoProgetto();

// ---- The documentation run (mStruttureMDB::DocumentaStrutture) ----
// Starts a run into cartella (a final '/' added): deletes its old pages "__*.htm" and creates
// StrutturaTabelle anew (CreaTabellaStrutture, which raises as said there).
void IniziaDocumentazione(const QString& cartella);
// What the definition steps do in documentation mode: the archive's row (CreaDatabase), the
// table's row and the start of its page (IniziaTabella), the field's row and the row of its
// page (CreaCampo), the page written (ChiudiTabella; one that cannot be written is noted).
void DocumentaArchivio(const QString& archivio);
void DocumentaTabella(const QString& tabella, const QString& suffisso);
void DocumentaCampo(const QString& campo, const QString& descrizione, const QString& formato,
                    const QString& exNome, const QString& nota);
void ChiudiPagina();
// Ends the run: closes the project archive, then raises (75) naming the pages that could not
// be written, when there are any: the others are written, none is passed over.
void FineDocumentazione();

// The page of one table, built field by field and written when the table closes.
class PaginaTabella {
  public:
    // Starts the page of the table of that archive (the suffix joins the page name).
    void Inizia(const QString& tabella, const QString& suffisso, const QString& archivio);
    // Appends the row of a field; empty texts are shown as "…".
    void AggiungiCampo(const QString& campo, const QString& descrizione, const QString& formato,
                       const QString& exNome, const QString& nota);
    // Ends the page and writes it as cartella + "__" + name + ".HTM" (UTF-8, CRLF), creating
    // the folder; the page is emptied in every case. False when the file cannot be written.
    bool Scrivi(const QString& cartella);
    bool Iniziata() const { return !nome_.isEmpty(); }
    // The file name the page is written under ("__" + name + ".HTM").
    QString NomeFile() const { return QStringLiteral("__") + nome_ + QStringLiteral(".HTM"); }
    // The page text so far.
    const QString& Testo() const { return testo_; }

  private:
    QString nome_;
    QString testo_;
};

// An empty text becomes "…", as every empty cell and structure row shows it.
QString TestoOPuntini(const QString& testo);

}  // namespace qdNoteTecniche
