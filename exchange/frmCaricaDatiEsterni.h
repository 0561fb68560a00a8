#pragma once
// "Carica dati esterni": replaces the official amounts of the year in line with those of an
// external XML export (CaricamentoDatiEsterni): the confirmation reads the named file once,
// checks it whole, asks, and loads it in one transaction.
#include "exchange/FinestraCaricaFile.h"

class frmCaricaDatiEsterni : public FinestraCaricaFile {
    Q_OBJECT
  public:
    explicit frmCaricaDatiEsterni(QWidget* genitore = nullptr);

  protected:
    bool CaricaTesto(const QString& testo) override;
};
