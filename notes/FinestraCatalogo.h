#pragma once
// What the two document catalogues (frmDocumentiStandard, frmElaborazioneDocumenti) share:
// a record card over CatalogoDocumenti with the fields order number, title and note, the
// link "Apri documento" and the waiting label, the checks of the order number and of the
// title, the loading, saving and deletion of a document with its file. A save or deletion
// that fails shows the error and keeps the card, the row and the file as they were; a save
// after another workstation's of the same document asks first (ModificheAltrove).
#include "formframe/qdExplorerBar.h"
#include "notes/CatalogoDocumenti.h"

#include <QWidget>
#include <memory>

class QFrame;
class QLabel;
class QLineEdit;
class QTableView;

class FinestraCatalogo : public QWidget, public qdExplorerBarEventi {
    Q_OBJECT
  public:
    ~FinestraCatalogo() override;

    qdExplorerBar* qdExplorerBar1 = nullptr;
    QTableView* dbgElenco = nullptr;
    QFrame* corInput0 = nullptr;
    QLineEdit* txtNumero = nullptr;
    QLineEdit* txtTitolo = nullptr;  // objectName as the window names it
    QLineEdit* txtNote = nullptr;
    QLabel* etcLabel[6] = {};

    // The catalogue the window works on (after the frame's set-up).
    CatalogoDocumenti* Catalogo() const { return catalogo_.get(); }

    void InizializzaInput(ArrayCampi& aDati) override;
    void SchedaCarica(ArrayCampi& aDati, long& IDRecord, QString& cIntestazione, int& nScheda) override;
    void SchedaValidate(ArrayCampi& aDati, bool& Annulla, int nControllo) override;
    void SchedaElimina(ArrayCampi& aDati, long IDRecord, bool& Annulla) override;

  protected:
    FinestraCatalogo(const QString& nome, const QString& titolo, const QString& nomeCampoTitolo,
                     QWidget* genitore);
    // Starts the frame: called last by the window's constructor.
    void AvviaCornice();
    void ImpostaCatalogo(const QString& connessione, const QString& cartella);

    // The first words of the deletion question ("Confermi l'eliminazione del documento...").
    virtual QString DomandaEliminazione() const = 0;
    // A click on "Apri documento".
    virtual void ApriDocumento() = 0;

    // Saves the card's document (id 0: a new one) with the file content of a new document;
    // false when it failed (the error has been shown).
    bool SalvaDocumento(long& id, const std::optional<QByteArray>& contenutoNuovo);
    // The card's title and the file name it gives.
    QString Titolo() const;
    // Saves the card through the frame; true when it was saved.
    bool ConfermaScheda();

    std::unique_ptr<CatalogoDocumenti> catalogo_;
    ArrayCampi campi_;
    bool lNuovoDocumento = false;
    QString cNomeFileCaricato;
    int nNumeroOrdineCaricato = 0;
    long idCaricato_ = 0;
    // The row as read and its fingerprint, for the check against another workstation's save.
    std::optional<CatalogoDocumenti::Documento> letto_;
    std::optional<QByteArray> impronta_;

  private:
    bool verificaNumero(ArrayCampi& aDati);
    bool verificaTitolo(ArrayCampi& aDati);
};
