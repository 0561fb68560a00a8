#pragma once
// "Elaborazione / Gestione Documenti": the catalogue of the documents of the fiscal year in
// line, in the documents folder of the year, listed in the year archive. New documents come
// from the new-document wizard; a document is renumbered, retitled (its file renamed),
// annotated, deleted with its file, or opened in the word processor.
#include "notes/FinestraCatalogo.h"

#include <functional>

class frmElaborazioneDocumenti : public FinestraCatalogo {
    Q_OBJECT
  public:
    explicit frmElaborazioneDocumenti(QWidget* genitore = nullptr);

    // The new-document wizard, shown modal over its owner; registered by the program. Without
    // one the window tells that the function is not available yet.
    using Procedura = std::function<void(QWidget* proprietario)>;
    static void RegistraProceduraGuidata(Procedura procedura);

    void InizializzaForm(QString& cDatabase, int& nInput) override;
    void SchedaAggiungi(bool& Annulla) override;
    void SchedaCarica(ArrayCampi& aDati, long& IDRecord, QString& cIntestazione, int& nScheda) override;
    void SchedaConferma(ArrayCampi& aDati, long& IDRecord, bool& Annulla) override;
    void SchedaVisualizza(ArrayCampi& aDati, long nTipo, int& nScheda) override;

  protected:
    QString DomandaEliminazione() const override;
    void ApriDocumento() override;

  private:
    void ApriCreazioneDocumento();
    bool lApriCreazione = false;
};
