#pragma once
// "Gestione Documenti Standard": the catalogue of the standard documents, the model texts
// of the documents of every company, in the standard-documents folder with their catalogue
// archive "Catalogo" (connection "dbDocumenti"). A new document gets the skeleton of a
// standard document (or, with the note "~~~", the macro test document) and may be opened at
// once in the word processor beside the macro picker.
#include "notes/FinestraCatalogo.h"

class QCheckBox;

class frmDocumentiStandard : public FinestraCatalogo {
    Q_OBJECT
  public:
    explicit frmDocumentiStandard(QWidget* genitore = nullptr);
    ~frmDocumentiStandard() override;

    QCheckBox* chkApri = nullptr;

    void InizializzaForm(QString& cDatabase, int& nInput) override;
    void InizializzaInput(ArrayCampi& aDati) override;
    void SchedaAzzera(ArrayCampi& aDati, QString& cIntestazione) override;
    void SchedaCarica(ArrayCampi& aDati, long& IDRecord, QString& cIntestazione, int& nScheda) override;
    void SchedaConferma(ArrayCampi& aDati, long& IDRecord, bool& Annulla) override;
    void SchedaVisualizza(ArrayCampi& aDati, long nTipo, int& nScheda) override;

  protected:
    QString DomandaEliminazione() const override;
    void ApriDocumento() override;

  private:
    void modifica(const QString& nomeFile);
    QString cCartellaDocumenti;
};
