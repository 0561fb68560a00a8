#pragma once
// The record card frame of every data window (qdExplorerBar1): side menu with the
// window's configuration page, title strip with close and minimise glyphs, the list of
// records in the window's dbgElenco, the window's input, detail and print cards, the
// confirm, close and help buttons, the keyboard, the window chain and the commands the
// page sends through its title. The window answers the frame's events (qdExplorerBarEventi)
// and calls its public members; the frame decides when a record is loaded, checked,
// saved, deleted or left.
#include "formframe/CampoScheda.h"
#include "formframe/ColonneElenco.h"
#include "formframe/ComandoTitolo.h"
#include "formframe/ConfigurazionePagina.h"
#include "formframe/PaginaMenu.h"
#include "formframe/QDInternalButton.h"
#include "formframe/RicercaNellElenco.h"
#include "formframe/SorgenteElenco.h"
#include "formframe/StatoScheda.h"
#include "formframe/qdExplorerBarEventi.h"

#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>

class QAbstractItemView;
class QDTooltip;
class QFrame;
class QLabel;
class QPushButton;

namespace qdScheda {
class ModelloElenco;
}

class qdExplorerBar : public QWidget, private qdScheda::AmbienteRicerca {
    Q_OBJECT
  public:
    // Creates the frame on its data window and starts it (the page begins to load).
    explicit qdExplorerBar(QWidget* finestra, qdExplorerBarEventi* gestore = nullptr);
    ~qdExplorerBar() override;

    // The question a card with changes asks before it is left ("Alcuni dati sono stati
    // modificati. Salvare le modifiche prima di chiudere?", Yes, No and Cancel), for the windows
    // that keep typed data outside a card and ask the same.
    static QString DomandaSalvataggio();

    // --- services the program registers -------------------------------------------------
    using CreaPagina = std::function<qdScheda::PaginaMenu*(QWidget* pannello)>;
    static void RegistraCreaPagina(CreaPagina crea);
    using CreaSorgente = std::function<std::unique_ptr<qdScheda::SorgenteElenco>()>;
    static void RegistraCreaSorgente(CreaSorgente crea);
    // Extracts the window's page and the shared files from the page package into a folder;
    // returns false when it cannot.
    using EstraiPagine =
        std::function<bool(const QString& pacchetto, const QString& nomePagina, const QString& cartella)>;
    static void RegistraEstraiPagine(EstraiPagine estrai);
    // The help viewer of the program: shows a topic of the help file.
    using MostraGuida = std::function<void(const QString& argomento)>;
    static void RegistraMostraGuida(MostraGuida mostra);
    // Opens a web address (http, https and mailto only reach it).
    using ApriIndirizzo = std::function<void(const QString& indirizzo)>;
    static void RegistraApriIndirizzo(ApriIndirizzo apri);
    // The device name of the default printer, empty when no printer is installed (by
    // default the system's; null restores it). A print card prints only with a printer.
    using StampantePredefinita = std::function<QString()>;
    static void RegistraStampantePredefinita(StampantePredefinita stampante);
    // The program folder (writable data folder of the program; ends with "/").
    static QString CartellaProgramma();
    // The longest wait for the configuration page to load (milliseconds; 0 restores the
    // default of 30 seconds). A page that has not loaded by then closes the window.
    static void ImpostaAttesaPagina(int millisecondi);
    static int AttesaPagina();

    void ImpostaGestore(qdExplorerBarEventi* gestore) { gestore_ = gestore; }

    // --- public switches ----------------------------------------------------------------
    bool DisabilitaTastoESC = false;
    bool DisabilitaAutoIns = false;
    bool ContinuaSuConferma = false;

    // --- properties ---------------------------------------------------------------------
    int SchedaInput() const { return stato_.schedaInput; }
    void SchedaInput(int nScheda);
    long Visualizza() const { return stato_.vista; }
    void Visualizza(long nTipo);
    int SchedaStampa() const { return stato_.schedaStampa; }
    void SchedaStampa(int nScheda);
    QDInternalButton* ButtonSchedaInterna() const { return cmdGrid_; }
    QPushButton* ButtonOK() const { return cmdButton_[0]; }
    QPushButton* ButtonANNULLA() const { return cmdButton_[1]; }
    long IDRecord() const;
    bool Enabled() const;
    void Enabled(bool abilitato);
    qdScheda::PaginaMenu* HTMLMenu() const { return pagina_; }
    bool MostraTitoliScheda() const { return mostraTitoli_; }
    void MostraTitoliScheda(bool mostra);
    qdScheda::ArrayCampi aDatis() const { return campi_; }

    // --- methods ------------------------------------------------------------------------
    void cmdGrid_Click(int nButton);
    QString Intestazione(const QString& cIntestazione = QString());
    void ModificaScheda(long nID, long nChiusura = 1, bool lSingoloInput = false, int nScheda = 0);
    void AggiungiScheda(bool lSingoloInput = false, long nChiusura = 1);
    void Conferma();
    void RisolviMacro();
    bool DatiValidate(bool& Cancel, int nControllo = 255, bool lAncheSeDisabilitato = false);
    std::shared_ptr<qdScheda::CampoScheda> aDati(int nDato);
    long Ricerca(long Ordine, QWidget* Chiave, QLabel* Descrizione = nullptr, bool SetFocus = true,
                 int nValoreRitorno = 1, const QString& cValoreDaCercare = QString());
    void RileggeDatabase();
    void NascondiSchedaInput(int nScheda);
    void ModificaSchedaInterna();
    bool PosizionaRecord(long nIDRecord);
    void ApriSezione(const QString& cSezione);
    void ChiudiSezione(const QString& cSezione);
    void cmdButton_Click(int Index);
    // Puts the frame back into a view as a minimised window left it: the list on the record
    // (with the search option from 1), an input card with the record, or a print card.
    void Ripristina(long vista, long posizione, long record);

    // Unloads the window by code (no save question).
    void ScaricaFinestra();

    // --- read by tests and by the program -------------------------------------------------
    int NumeroSchedeInput() const { return stato_.numeroInput; }
    int NumeroSchedeStampa() const { return stato_.numeroStampa; }
    bool HaElenco() const { return stato_.haElenco; }
    bool ModalitaRicerca() const { return stato_.ricerca; }
    long SchedaInternaAperta() const { return stato_.dettaglioAperto; }
    const QStringList& Macro() const { return macro_; }
    const QStringList& Variabili() const { return variabili_; }
    const QStringList& ChiaviRicerca() const { return chiavi_; }
    const QString& OrdineCorrente() const { return ricerca_.Ordine(); }
    // What the last search of the list said it found nothing for (empty when it found).
    const QString& AvvisoRicerca() const { return ricerca_.AvvisoAttuale(); }
    qdScheda::TestoSql SqlElenco() const;
    qdScheda::SorgenteElenco* DatElenco() const { return datElenco_.get(); }
    const QString& PercorsoPagina() const { return percorsoPagina_; }
    const QString& ComandoMenuSospeso() const { return stato_.menuSospeso; }
    const qdScheda::StatoScheda& Stato() const { return stato_; }
    const QString& ArgomentoGuida() const { return argomentoGuida_; }
    long IdHelp() const { return idHelp_; }
    const std::vector<qdScheda::ImpostazioneScheda>& ImpostazioniSchede() const { return impostazioni_; }
    QLabel* TitoloFinestra() const { return barTitle_; }
    QLabel* TitoloScheda() const { return etcTitolo_; }
    QLabel* GlifoChiudi() const { return imgChiudi_; }
    QLabel* GlifoMinimizza() const { return imgMinimizza_; }
    QWidget* PannelloMenu() const { return picHelp_; }
    // The layout (DisponiControlli) runs on resizing; callable directly.
    void DisponiControlli();

  signals:
    // The setup from the page has run: the window shows its first view.
    void Configurata();

  protected:
    bool eventFilter(QObject* oggetto, QEvent* evento) override;
    void resizeEvent(QResizeEvent* evento) override;

  private:
    // Lifecycle and hooks.
    void Avvia();
    void PaginaCaricata();
    void TitoloCambiato(const QString& titolo);
    void FormLoad();
    void adattaFinestra();
    bool FormQueryUnload(int unloadMode);
    void FormUnload();
    bool TastoPremuto(QKeyEvent* tasto, QWidget* ricevente);
    // Setup.
    void LeggiConfigurazione();
    void ApplicaConfigurazione(const qdScheda::ConfigurazionePagina& c);
    void GuastoPagina(const QString& messaggio);
    void PaginaNonCaricata(const QString& motivo);
    void ImpostaColonneElenco();
    // Page bridge.
    void InviaMessaggioPagina(const QString& cMessaggio);
    void AllineaMenuLaterale();
    void AggiornaMacroVariabili();
    // Card display.
    void MostraElenco(QString cTitolo = QString());
    void MostraSchedaInput(int nScheda, QString cTitolo = QString());
    void MostraSchedaStampa(long nOperazione);
    void PosizionaPulsantiGriglia();
    void ImpostaFuoco();
    void StatoSchedaInterna(long nOperazione);
    // Save, new record, clearing.
    bool SalvaModifiche(int nModo, bool lSoloSeModificato);
    void NuovaScheda();
    void AzzeraScheda(QString& cIntestazione);
    // Records.
    int CaricaScheda(int k);
    void ModificaCorrente(int k);
    void RecordPrecedente();
    void RecordSuccessivo();
    void SpostaRecord(bool avanti);
    void EliminaCorrente();
    bool ControllaSelezione(long operazione);
    bool InserimentoAutomatico() const;
    void EseguiStampa();
    bool RitornoElenco() const;
    void RiduciAIcona();
    // The field rule of field nDato on a working copy of the rule: 0 passes, 1 fails,
    // 2 fails and the card went to an existing record. Raises the rule's errors.
    int ApplicaRegolaCampo(QVariantList regola, int nDato);
    // The same, where the rule only fills the description label: errors are ignored.
    void ApplicaRegolaIgnorandoErrori(const QVariantList& regola, int nDato);
    // List query.
    void OrdinaElenco(int n);
    bool ApplicaQuery(const qdScheda::TestoSql& query);
    // Typed search (RicercaNellElenco): what it needs of the window, and the keys typed in the
    // side menu's search box.
    QString TestoCasella() override;
    bool FiltroSpuntato() override;
    void ScriviCasella(const QString& testo) override;
    bool EseguiQuery(const qdScheda::TestoSql& query) override { return ApplicaQuery(query); }
    void MostraRiga() override { SincronizzaGriglia(); }
    void Avviso(const QString& testo) override;
    bool FuocoDopoRicerca(bool filtro) override;
    void Scegli() override;
    void EscDellaFinestra() override;
    // Escape as the card and the list take it (not an open cell's nor the search box's): true
    // when it was used.
    bool EscDellaScheda();
    bool PaginaConFuoco() const;
    void NascondiAvvisoRicerca();
    bool TastoNellaRicerca(QKeyEvent* tasto, QWidget* ricevente);
    long IdCorrente() const;
    void SincronizzaGriglia();
    void GrigliaCliccata();
    // Title commands: the dispatcher, a step per type of command and one per word of the frame.
    void EseguiComandoTitolo(const QString& titolo);
    bool EseguiComando(const qdScheda::ComandoTitolo& comando);
    bool EseguiMenu(const QString& cComando);
    void EseguiGuida(const QString& cArgomento);
    void EseguiWeb(const QString& cIndirizzo);
    bool EseguiParola(qdScheda::Parola parola, int n);
    void ComandoScheda(int n);
    void ComandoPrecedente();
    void ComandoSuccessivo();
    bool ComandoStampa(int n);
    void ComandoOrdine(int n);
    void ComandoSchedaInterna(long nOperazione);
    void ComandoEliminaScheda();
    void ComandoRicercaFocus();
    void ComandoRicercaBlur();
    // Controls of the parent window.
    QWidget* Controllo(const QString& nome) const;
    QWidget* Scheda(const char* prefisso, int n) const;
    void ImpostaBloccoPulsanti(bool bloccato);
    void AggiornaGlifi(bool abilitati);
    void ImpostaPuntatore(Qt::CursorShape forma, bool predefinito);

    qdExplorerBarEventi* gestore_ = nullptr;
    qdExplorerBarEventi gestoreVuoto_;
    qdExplorerBarEventi& ev() { return gestore_ ? *gestore_ : gestoreVuoto_; }

    QPointer<QWidget> objForm_;
    QPointer<QAbstractItemView> objGrid_;
    QPointer<QDInternalButton> cmdGrid_;
    qdScheda::PaginaMenu* pagina_ = nullptr;
    std::unique_ptr<qdScheda::SorgenteElenco> datElenco_;
    qdScheda::ModelloElenco* modello_ = nullptr;
    qdScheda::StatoScheda stato_;

    QWidget* picHelp_ = nullptr;
    QLabel* barButton_ = nullptr;
    QLabel* barTitle_ = nullptr;
    QLabel* etcTitolo_ = nullptr;
    QLabel* imgChiudi_ = nullptr;
    QLabel* imgMinimizza_ = nullptr;
    QPushButton* cmdButton_[3] = {nullptr, nullptr, nullptr};
    QPushButton* cmdRicerca_ = nullptr;
    QFrame* lineButton_ = nullptr;

    long ricercaOrdine_ = 0;
    QString ricercaTesto_;
    qdScheda::ArrayCampi campi_;
    std::vector<qdScheda::ImpostazioneScheda> impostazioni_;
    QString ultimoTitolo_;
    QString percorsoPagina_;
    bool paginaEstratta_ = false;
    QString nomePagina_;
    QString argomentoGuida_;
    long idHelp_ = 0;
    int riservaTitolo_ = 0;
    bool occupato_ = false;
    bool campoRicercaFuoco_ = false;
    bool mostraTitoli_ = true;
    bool layoutInCorso_ = false;
    bool caricata_ = false;
    bool scaricata_ = false;
    bool scaricoDaCodice_ = false;
    bool guasto_ = false;
    bool macroGuaste_ = false;
    QPointer<QWidget> proprietarioSalvato_;
    QStringList macro_;
    QStringList variabili_;
    QStringList chiavi_;
    // The list's query and order, and the typed search.
    qdScheda::RicercaNellElenco ricerca_{static_cast<qdScheda::AmbienteRicerca&>(*this)};
    std::unique_ptr<QDTooltip> fumettoRicerca_;
    QTimer tempoAvviso_;
    std::optional<QStringList> campiIntestazione_;
    QString cDatabase_;
    const QEvent* ultimoTasto_ = nullptr;
    bool tastoAllaGriglia_ = false;
    QPointer<QWidget> ricevente_;
};
