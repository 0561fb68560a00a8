#pragma once
// "Anagrafica azienda": the registry of the company in line for the year in line, a record
// card with no list and four pages: the general data, the sites, the persons with a role in
// the company and the attached documents ("Archivio digitale"). The three grids are display
// only: their rows come from the load and from the inner cards. Sites and persons reach the
// year archive when the card is saved (mAnagraficaAzienda); an attachment is written to the
// archive and to the attachments folder at once, when its inner card is confirmed or its row
// deleted (mAllegatiAzienda).
#include "company/mAnagraficaAzienda.h"
#include "formframe/GrigliaDati.h"
#include "formframe/cDataGrid.h"
#include "formframe/qdExplorerBar.h"

#include <QMap>
#include <QWidget>
#include <optional>

class QCheckBox;
class QFileDialog;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

class frmAziendaDatiAnagrafici : public QWidget, public qdExplorerBarEventi {
    Q_OBJECT
  public:
    explicit frmAziendaDatiAnagrafici(QWidget* genitore = nullptr);
    ~frmAziendaDatiAnagrafici() override;

    qdExplorerBar* qdExplorerBar1 = nullptr;
    QFrame* corInput[4] = {};
    QFrame* corScheda[4] = {};  // 1 sites, 2 persons, 3 attachments
    QMap<int, QLabel*> etcLabel;
    // Page 0: the general data (fields 0-3).
    QLineEdit* txtDenominazione = nullptr;
    QLineEdit* txtCodiceFiscale = nullptr;
    QLineEdit* txtPartitaIva = nullptr;
    QLineEdit* txtAnnotazioni = nullptr;
    // Page 1: the sites and their inner card (fields 4-11).
    qdGriglia::GrigliaDati* grdInput1 = nullptr;
    QLineEdit* txtTipoSede = nullptr;
    QLineEdit* txtIndirizzo = nullptr;
    QLineEdit* txtCap = nullptr;
    QLineEdit* txtComune = nullptr;
    QLineEdit* txtProvincia = nullptr;
    QLineEdit* txtTelefono = nullptr;
    QLineEdit* txtFax = nullptr;
    QCheckBox* chkRecapito = nullptr;
    // Page 2: the persons and their inner card (fields 12-21).
    qdGriglia::GrigliaDati* grdInput2 = nullptr;
    QLineEdit* txtMansione = nullptr;
    QLineEdit* txtCognome = nullptr;
    QLineEdit* txtNome = nullptr;
    QLineEdit* txtDataNascita = nullptr;
    QLineEdit* txtSesso = nullptr;
    QLineEdit* txtComuneNascita = nullptr;
    QLineEdit* txtProvinciaNascita = nullptr;
    QLineEdit* txtRecapiti = nullptr;
    QLineEdit* txtCodFiscale = nullptr;
    QLineEdit* txtEmail = nullptr;
    // Page 3: the attachments and their inner card (fields 22-24).
    qdGriglia::GrigliaDati* grdInput3 = nullptr;
    QLineEdit* txtNomeFile = nullptr;
    QLineEdit* txtNote = nullptr;
    QCheckBox* chkApri = nullptr;
    QPushButton* cmdSfoglia = nullptr;
    QFileDialog* dlgCommon = nullptr;

    // The editable-grid objects of the three grids (no row typed in place).
    cDataGrid* objGridSedi = nullptr;
    cDataGrid* objGridPersone = nullptr;
    cDataGrid* objGridAllegati = nullptr;

    // State shared by the inner cards.
    long nRigaSede = 0, nRigaPersona = 0, nRigaAllegato = 0;
    bool lNuovaRiga = false;
    long long nIdAllegato = 0;
    QString cFileOrigine;     // the file last chosen with "Sfoglia"
    QString cEstensioneFile;  // its extension, with the dot

    // Frame events.
    void InizializzaForm(QString& cDatabase, int& nInput) override;
    void InizializzaInput(ArrayCampi& aDati) override;
    void SchedaCarica(ArrayCampi& aDati, long& IDRecord, QString& cIntestazione, int& nScheda) override;
    void SchedaConferma(ArrayCampi& aDati, long& IDRecord, bool& Annulla) override;
    void SchedaModificata(ArrayCampi& aDati, bool& lModificata) override;
    void SchedaValidate(ArrayCampi& aDati, bool& Annulla, int nControllo) override;
    void SchedaVisualizza(ArrayCampi& aDati, long nTipo, int& nScheda) override;
    void SchedaInternaVisualizza(ArrayCampi& aDati, int& nScheda, long nOperazione) override;
    void SchedaInternaConferma(ArrayCampi& aDati, int& nScheda, long& nOperazione, bool& Annulla) override;
    void SchedaInternaElimina(ArrayCampi& aDati, int& nScheda, bool& Annulla) override;

    // Controls' commands.
    void cmdSfoglia_Click();
    void etcLabel_Click(int indice);

    // The rows of the grids as the save stores them.
    QList<mAnagraficaAzienda::Sede> Sedi() const;
    QList<mAnagraficaAzienda::Persona> Persone() const;

    // The widths of the grids' columns are given in the grid's units: 1.25 pixels each at 96
    // DPI, so that every heading fits its column.
    static constexpr int Pixel(int unita) { return unita * 5 / 4; }

  protected:
    bool eventFilter(QObject* oggetto, QEvent* evento) override;

  private:
    // Building the window.
    void CreaPaginaGenerale();
    void CreaPaginaSedi();
    void CreaPaginaPersone();
    void CreaPaginaAllegati();
    void ImpostaGriglia(qdGriglia::GrigliaDati* griglia, const QStringList& intestazioni,
                        const QList<int>& larghezze);
    QLabel* Etichetta(QWidget* scheda, int indice, const QString& testo, int x, int y, int larghezza,
                      int altezza = 20);
    QLineEdit* Casella(QWidget* scheda, const char* nome, int x, int y, int larghezza);
    // Writing the grids.
    void ScriviSede(long riga, const mAnagraficaAzienda::Sede& s, mAnagraficaAzienda::OrigineSede origine);
    void ScriviPersona(long riga, const mAnagraficaAzienda::Persona& p);
    // The key of a grid row's site or person in the archive (0: added in the card), kept with its
    // first cell; a row written again keeps it.
    static void ImpostaChiave(qdGriglia::GrigliaDati* griglia, long riga, qint64 chiave);
    static qint64 Chiave(const qdGriglia::GrigliaDati* griglia, long riga);
    void ScriviAllegato(long riga, long long id, const QString& nome, const QString& estensione,
                        const QString& note);
    void CaricaGriglie();
    void AdattaColonneSedi();
    void AdattaColonnePersone();
    void AdattaColonneAllegati();
    void AdattaColonne(qdGriglia::GrigliaDati* griglia, const QMap<int, int>& fisse, int flessibile);
    // The inner cards.
    void VisualizzaSede(long nOperazione);
    void VisualizzaPersona(long nOperazione);
    void VisualizzaAllegato(long nOperazione);
    void DescrizioneTipo(int campo, const QString& tabella, QLabel* etichetta);
    bool TipoEsistente(int campo, const QString& tabella);
    void ConfermaSede(bool& Annulla);
    void ConfermaPersona(bool& Annulla);
    void ConfermaAllegato(bool& Annulla);
    void EliminaRiga(qdGriglia::GrigliaDati* griglia, const QString& domanda);
    void EliminaAllegato();
    void RecapitoSulPrimo();
    bool NomeAllegatoDoppio();
    void MostraApriDocumento();
    void ApriAllegato(const QString& nome, const QString& estensione, QLabel* attesa);
    void RicercaModifica(qdGriglia::GrigliaDati* griglia, int nScheda);
    QString Campo(int indice) const;
    // The general data as the card's fields hold them.
    static mAnagraficaAzienda::DatiGenerali DatiDallaScheda(ArrayCampi& aDati);

    ArrayCampi campi_;
    // The company's name when the card was loaded (the catalogue follows a change of it).
    QString nomeCaricato_;
    bool griglieModificate_ = false;
    // The fingerprint of the rows the save overwrites, read with the card.
    std::optional<QByteArray> impronta_;
    // The card as read, against which "Sì" over another workstation's save writes only what the
    // window changed.
    std::optional<mAnagraficaAzienda::Scheda> caricata_;
};
