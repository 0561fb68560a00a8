#pragma once
// The chart items behind a line of a reclassified statement: every item of PianoContiCee
// whose code column (trimmed) carries the line's code, with its two amounts (0 where it has
// none), in the order of Classe joined with CodiceCee. Read by the account-detail windows,
// by the statement printout and by the development of a ratio component.
#include "platform/vb/Valuta.h"

#include <QString>
#include <vector>

namespace DettagliConti {

struct Voce {
    QString codice;         // CodiceCee
    QString denominazione;  // DenominazioneAnalisi
    vb::Valuta attuale;
    vb::Valuta precedente;
};

// The query, with the code as its one bound parameter; escludiZeri leaves out the items
// whose two amounts are 0 (or missing). The column must be one of the chart's four code
// columns (error 5 otherwise).
QString Query(const QString& colonna, bool escludiZeri);
// The items of the code, from the year archive "dbEsercizio"; raises the engine's error when
// the archive cannot be read.
std::vector<Voce> Leggi(const QString& colonna, const QString& codice, bool escludiZeri = false);

}  // namespace DettagliConti
