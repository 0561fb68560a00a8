#pragma once
// The events of the record card frame, answered by the data window that carries it.
// Arguments are by reference where the frame reads back what the handler leaves.
#include "formframe/CampoScheda.h"

#include <QString>
#include <QStringList>
#include <QVariant>

class qdExplorerBarEventi {
  public:
    using ArrayCampi = qdScheda::ArrayCampi;
    virtual ~qdExplorerBarEventi() = default;

    virtual void CampoRicercaFocus() {}
    virtual void CampoRicercaLostFocus() {}
    virtual void ElencoSeleziona(bool& lCancelUnload, QString& cEsegueMenu) {
        (void)lCancelUnload, (void)cEsegueMenu;
    }
    // cDatabase: the archive of the list (a path without extension); nInput: field objects.
    virtual void InizializzaForm(QString& cDatabase, int& nInput) { (void)cDatabase, (void)nInput; }
    virtual void InizializzaInput(ArrayCampi& aDati) { (void)aDati; }
    virtual void MenuComando(long& nTipo, QString& cComando, int& nScheda, bool& AnnullaComando) {
        (void)nTipo, (void)cComando, (void)nScheda, (void)AnnullaComando;
    }
    virtual void SchedaAggiungi(bool& Annulla) { (void)Annulla; }
    virtual void SchedaAzzera(ArrayCampi& aDati, QString& cIntestazione) { (void)aDati, (void)cIntestazione; }
    // nScheda is 1-based.
    virtual void SchedaCarica(ArrayCampi& aDati, long& IDRecord, QString& cIntestazione, int& nScheda) {
        (void)aDati, (void)IDRecord, (void)cIntestazione, (void)nScheda;
    }
    virtual void SchedaElimina(ArrayCampi& aDati, long IDRecord, bool& Annulla) {
        (void)aDati, (void)IDRecord, (void)Annulla;
    }
    virtual void SchedaModificata(ArrayCampi& aDati, bool& lModificata) { (void)aDati, (void)lModificata; }
    // Saves the card. A handler whose save fails (it has shown its message) sets Annulla:
    // the card stays open with the user's data and the list is not requeried.
    virtual void SchedaConferma(ArrayCampi& aDati, long& IDRecord, bool& Annulla) {
        (void)aDati, (void)IDRecord, (void)Annulla;
    }
    virtual void SchedaVisualizza(ArrayCampi& aDati, long nTipo, int& nScheda) {
        (void)aDati, (void)nTipo, (void)nScheda;
    }
    virtual void SchedaValidate(ArrayCampi& aDati, bool& Annulla, int nControllo) {
        (void)aDati, (void)Annulla, (void)nControllo;
    }
    virtual void StampaValidate(ArrayCampi& aDati, bool& Annulla, int nControllo) {
        (void)aDati, (void)Annulla, (void)nControllo;
    }
    virtual void Stampa(int& nScheda) { (void)nScheda; }
    virtual void SelezioneValidate(long IDRecord, bool& Annulla, long Operazione) {
        (void)IDRecord, (void)Annulla, (void)Operazione;
    }
    virtual void F2Conferma(QString& cReturn, bool& lTabKey) { (void)cReturn, (void)lTabKey; }
    // nScheda is the 0-based current input card.
    virtual void SchedaInternaVisualizza(ArrayCampi& aDati, int& nScheda, long nOperazione) {
        (void)aDati, (void)nScheda, (void)nOperazione;
    }
    // A handler whose row cannot be saved sets Annulla: the detail card stays open.
    virtual void SchedaInternaConferma(ArrayCampi& aDati, int& nScheda, long& nOperazione, bool& Annulla) {
        (void)aDati, (void)nScheda, (void)nOperazione, (void)Annulla;
    }
    virtual void SchedaInternaElimina(ArrayCampi& aDati, int& nScheda, bool& Annulla) {
        (void)aDati, (void)nScheda, (void)Annulla;
    }
    // The window is being minimised to an icon: it may add the names of the global variables
    // to keep with it, and change the icon's title.
    virtual void FormRiduciAIcona(QStringList& aDatiGlobali, QString& cTitolo) {
        (void)aDatiGlobali, (void)cTitolo;
    }
};
