#pragma once
// What the schedules window shows of one schedule, without the window: the flags of its type,
// the captions, formats and visibility of the grid's columns, the layout of the row card
// (which labels and amount fields it shows, their captions, decimals, lengths and limits),
// the texts and values of a grid row as the archive gives it or as the row card confirms it,
// the values the row card reads back from a grid row, the archive values of a grid row, and
// the values the row card computes (difference, total, closing value, the fixed-asset values,
// the balancing hint). The window binds its widgets to this state; every amount is a Valuta.
//
// Grid columns are counted from 1: 1 "Riga", 2 "Descrizione", 3 to 6 "Colonna1" to
// "Colonna4", 7 "ID", 8 "Livello", 9 "Tipo", 10 to 15 "Colonna5" to "Colonna10". Row card
// fields by index: 0 sequence, 1 description, 2 to 5 the generic amounts, 6 to 15 the
// fixed-asset amounts (cost ... write-downs of the year).
#include "platform/vb/Valuta.h"

#include <QDate>
#include <QString>
#include <array>
#include <optional>
#include <vector>

class ModelloProspetto {
  public:
    static constexpr int kColonne = 15;
    static constexpr int kCampi = 16;
    static constexpr int kEtichette = 29;
    enum Colonna : int {
        kRiga = 1,
        kDescrizione = 2,
        kColonna1 = 3,
        kColonna2 = 4,
        kColonna3 = 5,
        kColonna4 = 6,
        kId = 7,
        kLivello = 8,
        kTipo = 9,
        kColonna5 = 10,
    };
    enum Campo : int {
        kSequenza = 0,
        kCampoDescrizione = 1,
        kImporto1 = 2,
        kImporto4 = 5,
        kCosto = 6,
        kSvalutazioni2 = 15,
    };
    // Cell styles (text-drawing flags) of the grid.
    static constexpr int kStileCentrato = 1, kStileDestra = 2, kStileDescrizione = 0x18010,
                         kStileNascosta = 0x40020;
    static constexpr int kLarghezzaRiga = 30, kLarghezzaImporto = 80;  // pixels

    struct ColonnaGriglia {
        QString chiave;
        QString intestazione;
        int allineamentoIntestazione = 0;  // 0 left, 1 right, 2 centred
        int larghezza = -1;                // pixels when created; -1 the grid's default
        bool visibile = false;
        QString formato;  // display format of a numeric text; empty: none of its own
    };
    struct Cella {
        QString testo;
        std::optional<vb::Valuta> valore;  // numeric columns only
        int stile = -1;
    };
    // One grid row, cells 1 to 15 (entry 0 unused).
    using RigaGriglia = std::array<Cella, kColonne + 1>;
    // One MacroDettagli row.
    struct RigaArchivio {
        long id = 0;
        vb::Valuta sequenza;
        QString descrizione;
        std::array<vb::Valuta, 11> colonne{};  // Colonna1 to Colonna10 (entry 0 unused)
        vb::Valuta livello;
        QString tipo;
    };
    // What the row card holds: the fields by index (amounts for 0 and 2 to 15) and the row's
    // key, level and kind.
    struct ValoriScheda {
        std::array<vb::Valuta, kCampi> importi{};  // 0 the sequence, 2 to 15 the amounts
        QString descrizione;
        long id = 0;
        vb::Valuta livello;
        QString tipo = QStringLiteral(" ");
    };
    struct Etichetta {
        QString didascalia;
        bool visibile = true;
    };
    // The field object's properties that the layout changes.
    struct ProprietaCampo {
        QString descrizione;
        int decimali = 2;
        long lunghezza = 14;
        vb::Valuta minimo, massimo;
        bool testo = false;  // free text (the description): no decimals and no limits
        bool visibile = true;
    };
    // The label "etcRigenera" for the schedule loaded.
    struct Rigenerazione {
        QString didascalia;
        bool attiva = false;  // underlined, with the hand pointer, and a click regenerates
    };
    // Heights and tops in twips by type: the grid (top 60) and the row card.
    struct Geometria {
        int altezzaGriglia = 0;
        int altezzaScheda = 0;
        int sopraScheda = 0;
    };
    // Where the hint label goes: under the left edge of a field, plus an offset in twips.
    struct Suggerimento {
        int campo = kImporto1;
        int scostamento = 0;
        QString didascalia;
    };
    // A schedule as loaded (its Macro row).
    struct DatiProspetto {
        long id = 0;
        QString codice;
        int tipo = 0;
        int numeroColonne = 0;
        bool genera = false;
        bool presenzaRighe = false;
    };

    // The window set up for the fiscal year: the two dates and the grid's fifteen columns.
    ModelloProspetto(const QDate& inizioEsercizio, const QDate& fineEsercizio);

    // --- the schedule loaded -------------------------------------------------------------
    // The type flags, the two row card layouts, the closing-value labels of type 52, the
    // label etcRigenera (progetto: the program folder holds the project file) and the
    // modified flag.
    void CaricaProspetto(const DatiProspetto& prospetto, bool progetto = false);
    const DatiProspetto& Prospetto() const { return prospetto_; }
    int Tipo() const { return prospetto_.tipo; }
    bool Immobilizzazioni() const { return prospetto_.tipo == 51; }
    bool Variazione() const { return prospetto_.tipo == 31 || prospetto_.tipo == 32; }
    bool SenzaDecimali() const { return prospetto_.tipo == 32; }
    bool Disinquinamento() const { return prospetto_.tipo == 52; }
    bool Movimenti() const { return prospetto_.tipo == 33; }
    bool GeneraProspetto() const { return prospetto_.genera; }
    const Rigenerazione& EtichettaRigenera() const { return rigenera_; }
    Geometria GeometriaTipo() const;
    const QString& DataFine() const { return dataFine_; }
    const QString& DataFinePrecedente() const { return dataFinePrecedente_; }
    const QString& DataInizio() const { return dataInizio_; }

    bool PresenzaRighe() const { return presenzaRighe_; }
    void PresenzaRighe(bool presenza) { presenzaRighe_ = presenza; }
    // "True" or "False".
    QString TestoPresenzaRighe() const;
    // A movement schedule (type 33) has rows only when one of them has a non-zero sum of its
    // first three columns; for the other types the flag is left as it is.
    void VerificaRigheMovimenti(const std::vector<RigaArchivio>& righe);
    bool ProspettoModificato() const { return modificato_; }
    void ProspettoModificato(bool modificato) { modificato_ = modificato; }

    // --- the grid --------------------------------------------------------------------------
    const ColonnaGriglia& Colonna(int n) const { return colonne_.at(size_t(n)); }
    // The columns of the amounts shown by the schedule's number of columns.
    void ImpostaColonneVisibili(int numeroColonne);
    // The captions and formats of the amount columns by type.
    void ImpostaIntestazioniGriglia();
    // A row of the archive as the grid shows it (the fill also sets the display formats).
    RigaGriglia RigaDaArchivio(const RigaArchivio& riga);
    // The row card's values as the confirmed grid row shows and holds them.
    RigaGriglia RigaDaScheda(const ValoriScheda& valori);
    // The archive row of a grid row (the values for the numeric columns, the texts for the
    // description and the kind).
    static RigaArchivio ArchivioDaRiga(const RigaGriglia& riga);
    // The width of the description column for the grid's usable width (never below 0).
    int LarghezzaDescrizione(int larghezzaUtile) const;

    // --- the row card ----------------------------------------------------------------------
    const Etichetta& EtichettaScheda(int n) const { return etichette_.at(size_t(n)); }
    const ProprietaCampo& ProprietaCampoScheda(int n) const { return campi_.at(size_t(n)); }
    bool LineeVisibili() const { return linee_; }
    void MostraSchedaImmobilizzazioni(bool mostra);
    void MostraCampiImporto(bool mostra);
    // The generic row card by type (called before each opening of the row card).
    void ImpostaSchedaRiga();
    // The captions of the fixed-asset card when the input card is shown.
    void ImpostaDidascalieImmobilizzazioni();
    // A new row: the proposed sequence follows the highest of the schedule (1 when none).
    ValoriScheda NuovaRiga(std::optional<vb::Valuta> sequenzaMassima);
    // The row card filled from a grid row; the computed values follow the row.
    ValoriScheda RigaInScheda(const RigaGriglia& riga);

    // --- computed values (the amounts by field index) -------------------------------------
    using Importi = std::array<vb::Valuta, kCampi>;
    void CalcolaDifferenza(const Importi& i);
    void CalcolaTotale(const Importi& i);
    void CalcolaChiusura(const Importi& i);
    void CalcolaImmobilizzazioni(const Importi& i);
    // The computed values shown again in their labels, without recomputing them.
    void MostraValoriCalcolati(const Importi& i);
    // What a field's validation computes afterwards, and the frame's validation of field k.
    void CalcoliDopoConvalida(int campo, const Importi& i);
    void CalcoliSchedaValidate(int campo, const Importi& i);
    // The hint for the field that has the focus (sequence, description, amounts 1 to 4).
    Suggerimento SuggerimentoPer(int campo, const Importi& i);
    vb::Valuta Differenza() const { return differenza_; }
    vb::Valuta Totale() const { return totale_; }
    vb::Valuta Chiusura() const { return chiusura_; }
    vb::Valuta ValoreIniziale() const { return valoreIniziale_; }
    vb::Valuta ValoreFinale() const { return valoreFinale_; }

  private:
    QString formato(int colonna) const;
    void imposta(Cella& c, const vb::Valuta& valore, const QString& formato, int stile) const;
    void prendeColonna(int etichetta, int colonna);
    void didascaliaValore(int etichetta, const vb::Valuta& valore, bool intero = false);

    QString dataFine_, dataFinePrecedente_, dataInizio_;
    int annoFine_ = 0;
    std::array<ColonnaGriglia, kColonne + 1> colonne_;
    std::array<Etichetta, kEtichette> etichette_;
    std::array<ProprietaCampo, kCampi> campi_;
    bool linee_ = true;
    DatiProspetto prospetto_;
    Rigenerazione rigenera_;
    bool presenzaRighe_ = false;
    bool modificato_ = false;
    vb::Valuta differenza_, totale_, chiusura_, valoreIniziale_, valoreFinale_;
};
