#pragma once
// The program's services as the other floors see them: the shell (dispatcher, main window,
// status panel, recently used companies), the start-up's windows and the single instance.
// main() makes one and registers it before the start.
#include "archive/ServiziEsterni.h"
#include "shell/EseguiComando.h"
#include "shell/MainModulo.h"

#include <QPointer>
#include <functional>
#include <memory>

class frmMain;
namespace os {
class IstanzaUnica;
}

class Programma : public servizi::Shell, public mComandi::Principale, public MainModulo::AmbienteAvvio {
  public:
    Programma();
    ~Programma() override;
    // Registers this object with the shell's users and the program's windows with the
    // dispatcher.
    void Registra();
    // Qt's own texts (file chooser, context menus, standard buttons) in Italian, whatever the
    // system's language; false when Qt's Italian catalogue is not installed.
    static bool CaricaTraduzioniQt();

    frmMain* Principale() const { return principale_; }

    // servizi::Shell
    void EseguiComando(const QString& chiave, int opzione) override;
    QWidget* FinestraPrincipale() override;
    void AttivaOpzione(long opzione, bool abilita) override;
    void AggiungiRecente(const QString& voce) override;
    void TogliRecenti(const QString& codice, const QString& esercizio) override;
    void ImpostaPannello(const QString& chiave, const QString& testo) override;
    void ImpostaSpazioInfo(const QString& didascalia, const QString& suggerimento) override;

    // mComandi::Principale
    QString VoceRecente(int n) override;
    void TogliRecente(int n) override;
    QWidget* Finestra() override;

    // MainModulo::AmbienteAvvio
    bool IstanzaUnica() override;
    void PreparaGuida(const QString& fileGuida) override;
    void CaricaFinestraPrincipale() override;
    void ElaboraEventi() override;
    void PreparaAttesa() override;
    MainModulo::EsitoDialogoArchivi MostraDialogoArchivi(const QString& percorsoPrecedente) override;
    bool VerificaAggiornamento() override;
    void MostraNovita(const QString& pagina) override;
    void MostraInformazioni() override;
    bool AvvioDaLirana(const MainModulo::RigaComando& riga) override;

    // The start from the accounting product belongs to company management, which registers
    // it; until then such a start goes on as without a command line.
    using AvvioLirana = std::function<bool(const MainModulo::RigaComando&)>;
    static void RegistraAvvioDaLirana(AvvioLirana avvio);
    void AbilitaFinestraPrincipale() override;
    void EseguiComando(const QString& chiave) override;
    void ScaricaFinestre() override;
    void MostraAttesa(const QString& messaggio) override;
    void ChiudiAttesa() override;

  private:
    QPointer<frmMain> principale_;
    std::unique_ptr<os::IstanzaUnica> istanza_;
};
