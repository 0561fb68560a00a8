#pragma once
// A catalogue of RTF documents and their files: the table CatalogoDocumenti of an archive
// (the standard documents of "Catalogo" as "dbDocumenti", or the documents of the year in
// line on "dbEsercizio") and the files of its folder. A document's file is named by its
// title: the letters A-Z and digits of the title in upper case, and ".rtf"; names shorter
// than two characters and the working names "ELABORATO" and "TEMPORANEO" are refused.
// Files are found in any case.
//
// A change is written to the row and committed first, and the file is renamed, written or
// deleted after; when the file cannot follow, the row is put back as it was in a second
// transaction and the error (vb::Errore, an Italian description) reaches the caller: row
// and file stay as they were.
#include "archive/ModificheAltrove.h"

#include <QByteArray>
#include <QString>
#include <optional>

class CatalogoDocumenti {
  public:
    CatalogoDocumenti(QString connessione, QString cartella);

    const QString& Connessione() const { return connessione_; }
    const QString& Cartella() const { return cartella_; }

    // The file name of a title, without folder and extension.
    static QString NomeFile(const QString& titolo);
    // The file of a name: as it is on disk when it exists, else the folder + name + ".rtf".
    QString PercorsoFile(const QString& nomeFile) const;
    bool EsisteFile(const QString& nomeFile) const;

    // The check of a title: what is wrong with it, or nothing.
    enum class EsitoTitolo { Valido, FileEsistente, TroppoCorto, Riservato };
    EsitoTitolo VerificaTitolo(const QString& titolo, const QString& nomeFileCaricato) const;
    static QString MessaggioTitolo(EsitoTitolo esito);

    // The order number a new document is offered: the highest + 1, or 1.
    int ProssimoNumero() const;
    // The ID of another row with that order number, 0 when none.
    long IdConNumero(int numero, long idEscluso) const;

    struct Documento {
        long id = 0;
        int numero = 0;
        QString titolo;
        QString note;
    };
    std::optional<Documento> Leggi(long id) const;
    // The fingerprint of a document's row, which its save checks (ModificheAltrove): read it
    // before the row.
    QByteArray Impronta(long id) const;

    // The check of a save against another workstation's: the fingerprint read with the row
    // (none: nothing is compared) and the row as read; scritta receives the fingerprint of what
    // the save wrote, read before its commit.
    struct Verifica {
        std::optional<QByteArray> letta;
        std::optional<Documento> letto;
        QByteArray* scritta = nullptr;
    };

    // Saves the row (ID 0: a new row) and then its file: a document retitled has its file
    // renamed when no file of the new name exists; contenutoNuovo, when given, is written as the
    // file of a new document that has none. Returns the document as saved, with its ID. When
    // the row changed since it was read (verifica), nothing is saved and the error is
    // ModificheAltrove::kModificatoAltrove, naming the fields that differ; with the row as read
    // and no fingerprint (saved over the other workstation's), only the fields that differ from
    // the row as read are written, over what the row holds now.
    Documento Salva(const Documento& documento, const QString& nomeFileCaricato,
                    const std::optional<QByteArray>& contenutoNuovo, const Verifica& verifica);
    Documento Salva(const Documento& documento, const QString& nomeFileCaricato,
                    const std::optional<QByteArray>& contenutoNuovo = std::nullopt) {
        return Salva(documento, nomeFileCaricato, contenutoNuovo, Verifica());
    }
    // Deletes the row and then its file, when there is one.
    void Elimina(long id);

  private:
    // What a save of the row checks.
    static ModificheAltrove::Controllo controllo(long id);
    void scriviRiga(const Documento& d, bool nuova) const;
    long aggiungiRiga(const Documento& d) const;

    QString connessione_;
    QString cartella_;
};
