#pragma once
// The model of a reclassified statement, without a window: the lines of DescrizioniAnalisi
// with the sums of their chart items for the two years, in the twelve cells of a grid model
// (each cell a text and an exact amount, with its colours and font as further roles), the
// total lines, the percentage passes, the year whose amounts take input and the colours of
// an overtyped amount. The statement window shows the same model in its grid.
//
// Nothing is written to an archive; the lines are read anew at every load.
#include "analysis/ImpostazioniProspetto.h"
#include "platform/vb/Errore.h"
#include "platform/vb/Valuta.h"

#include <QColor>
#include <QDate>
#include <QHash>
#include <QString>

namespace qdGriglia {
class ModelloGriglia;
}

class ProspettoRiclassificato {
  public:
    // The columns, from 1.
    enum Colonna {
        kCodice = 1,
        kDescrizione,
        kAnnoAttuale,
        kPercentualeAttuale,
        kAnnoPrecedente,
        kPercentualePrecedente,
        kTipo,
        kLivello,
        kSegno,
        kIcona,
        kAnnoAttualeIniziale,
        kAnnoPrecedenteIniziale,
        kColonne = kAnnoPrecedenteIniziale
    };
    // The colours of the cells.
    static const QColor kGrigio, kBianco, kBlu, kRosso, kNero;
    // A cell that shows the detail icon carries true in this role (the icon is its
    // decoration).
    static constexpr int kRuoloIcona = Qt::UserRole + 20;

    // The model's cells are those of the grid model given (twelve columns are set).
    ProspettoRiclassificato(const ImpostazioniProspetto& impostazioni, qdGriglia::ModelloGriglia& celle);

    const ImpostazioniProspetto& Impostazioni() const { return imp_; }
    qdGriglia::ModelloGriglia& Celle() const { return celle_; }

    // The two year labels ("dd/mm/yyyy") from the dates of the year in line, and the column
    // headers that show them.
    void ImpostaEtichette(const QDate& inizioEsercizio, const QDate& fineEsercizio);
    const QString& EtichettaAttuale() const { return etichettaAttuale_; }
    const QString& EtichettaPrecedente() const { return etichettaPrecedente_; }

    // CaricaAnalisi: reads the lines from the year archive ("dbEsercizio") and computes the
    // totals. When the query cannot be run, the rows stay as they were (totals computed on
    // them) and the answer is false; causa, when given, then holds the query's error.
    bool CaricaAnalisi(vb::Errore* causa = nullptr);
    void CalcolaTotali();
    // The first pass (primo) or the second, for one year.
    void CalcolaPercentuali(bool primo, bool lAnnoAttuale);

    // The amount of the first row carrying exactly the code (0 when none) and its writing.
    vb::Valuta ValoreSigla(const QString& cSigla, bool lAnnoAttuale) const;
    void ImpostaValoreSigla(const QString& cSigla, const vb::Valuta& nValore, bool lAnnoAttuale);

    // The input year: the current-year column (3) or the previous-year column (5).
    bool InputAnnoAttuale() const { return inputAttuale_; }
    // A click on a column header: 3 or 5 switch the input year, any other does nothing.
    // True when the input year was switched.
    bool CambiaAnnoInput(int colonna);
    // A total line: its amounts cannot be typed.
    bool RigaTotale(long riga) const;
    // An amount typed into the cell (column 3 or 5) and confirmed: the cell's text, value and
    // colours (red when it differs from the amount loaded). Returns the text written.
    QString ConfermaImporto(long riga, int colonna, const vb::Valuta& valore);
    // The row shows the detail icon.
    bool HaIcona(long riga) const;

    long Righe() const;
    long NumeroRighe() const { return numeroRighe_; }
    int RigaRicordata() const { return rigaRicordata_; }
    QString Testo(long riga, int colonna) const;
    vb::Valuta Valore(long riga, int colonna) const;
    // The cell's colours and the bold of its font, as the grid shows them.
    QColor Sfondo(long riga, int colonna) const;
    QColor ColoreTesto(long riga, int colonna) const;
    bool Grassetto(long riga, int colonna) const;

    // The base name of the printout's files: the caption and the company code, upper case,
    // letters A-Z and digits only.
    QString NomeFile(const QString& codiceDitta) const;

  private:
    struct Stile;
    void Scrivi(int r0, int c0, const QString& testo, const vb::Valuta& valore, const Stile& stile);
    long RigaSigla(const QString& cSigla) const;

    const ImpostazioniProspetto& imp_;
    qdGriglia::ModelloGriglia& celle_;
    QString etichettaAttuale_, etichettaPrecedente_;
    bool inputAttuale_ = true;
    qint16 rigaRicordata_ = 0;
    long numeroRighe_ = 0;
    QHash<QString, long> righeSigla_;  // code -> its first row (from 1)
};
