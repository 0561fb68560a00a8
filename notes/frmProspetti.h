#pragma once
// "Gestione Prospetti Contabili": the accounting schedules of the notes of the fiscal year in
// line. The frame lists the schedules; the input card shows the selected one in the grid
// grdInput0, one row per schedule row; the row card corScheda0 adds or changes one row (the
// generic card, or the fixed-asset card of type 51). Every row saved or deleted is written
// with the schedule's rows-present flag and its RTF table in one transaction, and only then
// shown in the grid; a failure shows the archive's error and leaves the row card, the grid
// and the archive as they were. The page commands "Rigenera" (every generated schedule
// rebuilt from the balance) and "AnteprimaRtf" (the schedule as the notes show it), and the
// label etcRigenera (the schedule on screen regenerated), each run in one transaction too.
//
// What the window shows is kept by ModelloProspetto; the archive is reached through
// ArchivioProspetti.
#include "archive/ModificheAltrove.h"
#include "formframe/GrigliaDati.h"
#include "formframe/qdExplorerBar.h"
#include "notes/ArchivioProspetti.h"
#include "notes/ModelloProspetto.h"

#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QFrame;
class QLabel;
class QLineEdit;
class QTableView;
class QDControls;
class cDataGrid;

class frmProspetti : public QWidget, public qdExplorerBarEventi {
    Q_OBJECT
  public:
    explicit frmProspetti(QWidget* genitore = nullptr);
    ~frmProspetti() override;

    // The program's one instance, created (not shown) on first use.
    static frmProspetti* Istanza();
    // The command "Prospetti": the generated schedules made when the archive has none (after
    // asking), the movement schedules given their rows, then the window shown. An archive
    // error is shown and the window does not open.
    static void Apri();

    qdExplorerBar* qdExplorerBar1 = nullptr;
    QTableView* dbgElenco = nullptr;
    QFrame* corInput0 = nullptr;
    qdGriglia::GrigliaDati* grdInput0 = nullptr;
    QFrame* corScheda0 = nullptr;
    // The row card's fields by index (0 txtSequenza ... 15 txtSvalutazioni2).
    QLineEdit* campi[ModelloProspetto::kCampi] = {};
    QLabel* etcLabel[ModelloProspetto::kEtichette] = {};
    QFrame* Line1 = nullptr;
    QFrame* Line2 = nullptr;
    QLabel* etcRigenera = nullptr;
    cDataGrid* objGridProspetto = nullptr;

    // Set up once the frame has created the field objects.
    ModelloProspetto* Modello() const { return modello_.get(); }
    long RigaCorrente() const { return nRigaCorrente; }

    // --- events of the frame ----------------------------------------------------------------
    void InizializzaForm(QString& cDatabase, int& nInput) override;
    void InizializzaInput(ArrayCampi& aDati) override;
    void MenuComando(long& nTipo, QString& cComando, int& nScheda, bool& AnnullaComando) override;
    void SchedaCarica(ArrayCampi& aDati, long& IDRecord, QString& cIntestazione, int& nScheda) override;
    void SchedaVisualizza(ArrayCampi& aDati, long nTipo, int& nScheda) override;
    void SchedaModificata(ArrayCampi& aDati, bool& lModificata) override;
    void SchedaConferma(ArrayCampi& aDati, long& IDRecord, bool& Annulla) override;
    void SchedaValidate(ArrayCampi& aDati, bool& Annulla, int nControllo) override;
    void SchedaInternaVisualizza(ArrayCampi& aDati, int& nScheda, long nOperazione) override;
    void SchedaInternaConferma(ArrayCampi& aDati, int& nScheda, long& nOperazione, bool& Annulla) override;
    void SchedaInternaElimina(ArrayCampi& aDati, int& nScheda, bool& Annulla) override;

    // --- procedures of the window ---------------------------------------------------------
    void CaricaGrigliaProspetto();
    void DimensionaGriglia();
    void MostraAnteprimaRtf();
    void Rigenera();
    void RigeneraProspetto();
    void OrdinaGriglia();

  protected:
    bool eventFilter(QObject* oggetto, QEvent* evento) override;

  private:
    void creaScheda();
    QLabel* etichetta(int n, QWidget* genitore, const QRect& twip, bool valore = false);
    QLineEdit* campo(int n, const char* nome, const QRect& twip);
    QDControls* Campo(int n) const;
    ModelloProspetto::Importi Importi() const;
    void ImpostaValore(int n, const vb::Valuta& valore);
    void Convalida(int n);
    void FuocoCambiato(QWidget* ora);
    void AllineaScheda();
    void AllineaEtichette();
    void AllineaColonne();
    void DisponiCarta();
    void ScriviRiga(long r, const ModelloProspetto::RigaGriglia& riga);
    ModelloProspetto::RigaGriglia LeggiRiga(long r) const;
    bool VerificaCampi();
    void ErroreArchivio(const vb::Errore& e, bool salvataggio = true);
    // The grid's row showing the archive's row with this ID; 0 when none does.
    long RigaConId(long id) const;
    // The rows the grid shows, as the archive holds them.
    std::vector<ModelloProspetto::RigaArchivio> RigheMostrate() const;
    // The change of a row checked against another workstation's (ModificheAltrove::Salva).
    ModificheAltrove::Esito CambiaRiga(
        const std::function<void(const ArchivioProspetti::Verifica& verifica)>& cambia);

    std::unique_ptr<ModelloProspetto> modello_;
    ArrayCampi aDati_;
    long nRigaCorrente = 0;
    bool lRigaNuova = false;
    long nIDRiga = 0;
    vb::Valuta nLivelloRiga;
    QString cTipoRiga = QStringLiteral(" ");
    std::optional<QByteArray> impronta_;  // the schedule's rows' fingerprint read with the grid
};
