#pragma once
// "Carica File Xbrl Esterno": loads another program's XBRL instance into the company in line
// (CaricamentoXbrl): the browse shows the instance's summary; the confirmation reads the named
// file once, checks it whole, then overwrites the archive of its year or makes a new year, all
// or nothing.
#include "exchange/FinestraCaricaFile.h"

class frmCaricaBilancioXbrlEsterno : public FinestraCaricaFile {
    Q_OBJECT
  public:
    explicit frmCaricaBilancioXbrlEsterno(QWidget* genitore = nullptr);

    QLabel* etcXml = nullptr;

  protected:
    bool CaricaTesto(const QString& testo) override;
    void MostraLetto(const QString* testo) override;
};
