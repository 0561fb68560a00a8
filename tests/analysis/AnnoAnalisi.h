#pragma once
// A fiscal year in line for the analysis tests (the notes' test year: the program's builders
// over the shipped reference archive), with helpers for small fixtures: the chart, the amounts
// and the analysis lines emptied and written by the test.
#include "archive/mDatabase.h"
#include "notes/EsercizioProva.h"

namespace prova {

class AnnoAnalisi : public EsercizioProva {
  public:
    // The ratio lines reach a year through the refresh of its reference tables, as after the
    // program's first start.
    explicit AnnoAnalisi(bool demo = false) : EsercizioProva(demo) {
        mDatabase::AggiornaTabelleRiferimento(QStringLiteral("dbEsercizio"));
    }

    // No chart item, no amount; with linee, no analysis line and no ratio line either.
    void Svuota(bool linee = false) {
        c().Execute("DELETE * FROM PianoContiCee");
        c().Execute("DELETE * FROM BilancioUfficiale");
        if (linee) {
            c().Execute("DELETE * FROM DescrizioniAnalisi");
            c().Execute("DELETE * FROM IndiciBilancio");
        }
    }
    // A chart item carrying a line code in one code column.
    void VoceAnalisi(const QString& codice, const QString& colonna, const QString& sigla,
                     const QString& denominazione = {}, const QString& classe = "0") {
        c().Execute(QStringLiteral("INSERT INTO PianoContiCee (CodiceCee, Classe, DenominazioneAnalisi, %1) "
                                   "VALUES (?, ?, ?, ?)")
                        .arg(colonna),
                    {codice, classe, denominazione.isEmpty() ? "Voce " + codice : denominazione, sigla});
    }
    // An item carrying the code with its amounts (current, previous).
    void Linea(const QString& colonna, const QString& sigla, const QString& attuale,
               const QString& precedente) {
        const QString codice = QStringLiteral("X.%1.%2").arg(colonna, sigla);
        VoceAnalisi(codice, colonna, sigla);
        Importi(codice, attuale, precedente);
    }
    // A reference line of a statement.
    void LineaAnalisi(const QString& analisi, const QString& sigla, int livello, const QString& tipo,
                      const QString& descrizione, long sequenza) {
        c().Execute(
            "INSERT INTO DescrizioniAnalisi (Analisi, Sigla, Livello, Tipo, Descrizione, Sequenza) "
            "VALUES (?, ?, ?, ?, ?, ?)",
            {analisi, sigla, livello, tipo.isEmpty() ? vb::Variante::Null() : vb::Variante(tipo), descrizione,
             qint64(sequenza)});
    }
    // A ratio line of a group.
    void LineaIndice(const QString& sigla, int tipo, int livello, long sequenza, const QString& descrizione,
                     const QString& commento = {}) {
        c().Execute(
            "INSERT INTO IndiciBilancio (Sigla, Descrizione, DescrizioneFormula, Tipo, Livello, Sequenza, "
            "Commento, Numeratore, Denominatore) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
            {sigla, descrizione, "Formula di " + sigla, tipo, livello, qint64(sequenza), commento,
             "Numeratore di " + sigla, "Denominatore di " + sigla});
    }
};

}  // namespace prova
