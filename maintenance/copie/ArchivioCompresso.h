#pragma once
// ArchivioCompresso: packs groups of files (items) into one package and unpacks it. The
// package is a plain zip: every file is an entry at the root under its own name, and the
// description (application, its description, title, data version, note, and for each item
// its description, the prefix its entry names share, the company code and the number of
// entries) is INI text in the zip comment, so that nothing but the files themselves is ever
// unpacked, and zip tools list and test the package.
//
// A description longer than a zip comment holds (a studio of several hundred companies) is
// the entry "{DESCRIZIONE}" instead, which the comment names; a package with the description
// in its comment is read as before. What does not shrink (the archives, PDFs, pictures) is
// stored, the rest deflated.
//
// Writing (CreaArchivio) goes to a temporary name in CartellaLavoro, which becomes
// Applicazione + ".QDB" only when the whole package is written, read back and on disk: a
// failure leaves the previous package as it was. Unpacking (EstraiArchivio) lets the user
// choose a package and the items to restore, checks the package first (names that are one
// plain file name each, each in its item, the description), then unpacks the chosen items
// checking every byte against its CRC, and leaves nothing unpacked when any check fails or the
// user cancels; entries keep their modification times and are not synced to disk (the caller
// syncs what it keeps).
//
// The class shows no message of its own: a failure is its result and the Italian text of
// Errore(), which names the file.
#include "platform/zip/Zip.h"

#include <QFileInfo>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

class ArchivioCompresso {
  public:
    // One group of entries, as AggiungiFile made it.
    struct Elemento {
        QString Descrizione;
        QString Prefisso;  // what the names of its entries begin with ("{DITTA}{0001}")
        QString Modello;   // the name pattern its files matched ("{DITTA}{0001}*.*")
        QString Codice;    // the company code of a company's item ("A-1"), else empty
        QStringList Voci;  // the entry names
        // While packing: where the bytes of each entry come from, in the order of Voci.
        QList<zipx::NuovaVoce> Sorgenti;
        bool Presente = false;  // while unpacking: a marker names it (setPresenti, CartellaLavoro)
        bool Scelto = true;     // while unpacking: the user chose to restore it
    };
    // What the package says of itself (the zip comment).
    struct Descrizione {
        QString Applicazione, DescrizioneApplicazione, TitoloArchivio, VersioneDati, NoteArchivio;
        QList<Elemento> Elementi;
    };
    enum class Esito { Nessuno, Scritto, Estratto, Annullato, Rifiutato, Fallito };

    void Prepara(long valore);
    QString VersioneDati() const { return descrizione_.VersioneDati; }
    void setVersioneDati(const QString& v) { descrizione_.VersioneDati = v; }
    QString CartellaLavoro() const { return cartellaLavoro_; }
    void setCartellaLavoro(const QString& v) { cartellaLavoro_ = v; }
    QString TitoloArchivio() const { return descrizione_.TitoloArchivio; }
    void setTitoloArchivio(const QString& v) { descrizione_.TitoloArchivio = v; }
    QString Applicazione() const { return descrizione_.Applicazione; }
    void setApplicazione(const QString& v) { descrizione_.Applicazione = v; }
    QString DescrizioneApplicazione() const { return descrizione_.DescrizioneApplicazione; }
    void setDescrizioneApplicazione(const QString& v) { descrizione_.DescrizioneApplicazione = v; }
    QString NoteArchivio() const { return descrizione_.NoteArchivio; }
    void setNoteArchivio(const QString& v) { descrizione_.NoteArchivio = v; }
    QWidget* FinestraPadre() const { return finestraPadre_; }
    void setFinestraPadre(QWidget* v) { finestraPadre_ = v; }
    // Told the path of each entry EstraiArchivio has unpacked, as the unpacking goes on.
    void setAllaVoceEstratta(std::function<void(const QString& percorso)> f) {
        allaVoceEstratta_ = std::move(f);
    }
    // The names of the items the data folder already holds, as the markers name them
    // ("{DITTA}{0001}", "{DOCUMENTI}"): given here, without an empty file for each in
    // CartellaLavoro (which is still looked at for such files).
    void setPresenti(QStringList nomi) { presenti_ = std::move(nomi); }
    // Told how much of the package CreaArchivio has written (0 to 100) as it writes it; false
    // stops the writing (Esito::Annullato), and no package is left of it.
    void setAvanzamento(std::function<bool(int percento)> f) { avanzamento_ = std::move(f); }

    // Adds as one item every plain file matching the pattern (a folder and a name with * and
    // ?, matched without regard to case); entries keep the files' names. The item's prefix
    // is the name's part before its first wildcard; codice names the company of the item.
    // False (with Errore) when the pattern names no folder; an item may be empty.
    bool AggiungiFile(const QString& modello, const QString& descrizione, const QString& codice = QString());
    // Adds as one item the entries given, each under its own name and read, when the package is
    // written, from its file where it is, from its source or from its bytes; modello is the name
    // pattern (no folder) every name matches, as AggiungiFile's. False (with Errore) when a name
    // does not match it.
    bool AggiungiVoci(const QString& modello, const QString& descrizione, const QString& codice,
                      const QList<zipx::NuovaVoce>& voci);

    // Writes CartellaLavoro + "/" + Applicazione + ".QDB", its entries with the modes the data
    // folder gives its files. True when the package is there, complete; false with Errore, the
    // previous package being left as it was (also when the writing was stopped).
    bool CreaArchivio();

    // Asks for a package (the file chooser), then for the items to restore, and writes their
    // entries into CartellaLavoro. True when entries were written. What the package declares
    // bounds the unpacking: the chosen entries must fit the free space of CartellaLavoro's disk,
    // and none may give more bytes than it declares (whatever its size or how far it shrank).
    bool EstraiArchivio();
    // The same for a package already chosen; scelta confirms the items (false: cancelled).
    Esito EstraiDa(const QString& pacchetto, const std::function<bool(QList<Elemento>& elementi)>& scelta);

    // After CreaArchivio or EstraiArchivio.
    Esito UltimoEsito() const { return esito_; }
    const QString& Errore() const { return errore_; }
    // The items of the package: those added, or those read (with Scelto as the user left it).
    const QList<Elemento>& Elementi() const { return descrizione_.Elementi; }
    // The package chosen by EstraiArchivio.
    const QString& Pacchetto() const { return pacchetto_; }
    // The path CreaArchivio writes.
    QString PercorsoPacchetto() const;

    // Checks a package whole without writing anything: it must open as a zip, every entry
    // must read with a good CRC, every name must be a plain file name given once, and its
    // description must come from this application. False with the reason in errore. (The
    // unpacking checks the CRC of the entries it unpacks only.)
    static bool Verifica(const QString& pacchetto, const QString& applicazione, Descrizione* descrizione,
                         QString* errore);
    // The name of an entry the class accepts, and of any file or folder made from one: one
    // plain name that stays inside its folder (not empty, not "." or "..", no "/", "\" or
    // control character: NUL, line feed, ESC...).
    static bool NomeVoceValido(const QString& nome);
    // True when the name holds a control character (C0, DEL or C1).
    static bool ConCaratteriDiControllo(const QString& nome);
    // What a backup stopped by a kill left beside its package (its package under a temporary
    // name, its staging folder) may go once the backup that made it is gone: the mark of that
    // backup's work beside the package names it (os::Lavoro, os::Lasciati); one no mark names
    // goes once seen unchanged for the age rule. Before, another workstation may be writing it.
    static bool LasciatoDaRimuovere(const QFileInfo& lasciato);

    // Tests: the file chooser (given the owner and the starting folder, the chosen package or
    // empty) and the choice of the items (false: cancel); empty functions restore the
    // dialogs.
    using SceltaPacchetto = std::function<QString(QWidget* padre, const QString& cartellaIniziale)>;
    static void ImpostaSceltaPacchetto(SceltaPacchetto scelta);
    using SceltaElementi =
        std::function<bool(QWidget* padre, const Descrizione& descrizione, QList<Elemento>& elementi)>;
    static void ImpostaSceltaElementi(SceltaElementi scelta);

  private:
    bool fallisci(Esito esito, const QString& testo);
    // fallisci, the package's temporary file removed first.
    bool scarta(const QString& provvisorio, Esito esito, const QString& testo);
    // Writes the package of the files under provvisorio and reads it back (every file an entry,
    // the comment as written); on failure or stop, the file is gone and the outcome set.
    bool scriviEdRileggi(const QString& provvisorio, const QString& finale,
                         const QList<zipx::NuovaVoce>& voci, const QByteArray& commento);
    QString cartella() const;

    Descrizione descrizione_;
    QString cartellaLavoro_;
    QWidget* finestraPadre_ = nullptr;
    std::function<void(const QString& percorso)> allaVoceEstratta_;
    std::function<bool(int percento)> avanzamento_;
    QStringList presenti_;
    QString pacchetto_;
    QString errore_;
    Esito esito_ = Esito::Nessuno;
};
