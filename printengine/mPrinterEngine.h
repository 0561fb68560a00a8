#pragma once
// The module routines of the print engine library, as its windows and the job call them. The
// first three go through the services in force (Servizi.h).
#include <QString>

namespace printengine {

class QDPrinterEngine;

bool VerificaStampante();
// The printer made ready for a job and tested: its copies set first (1 for collated copies,
// which are printed as passes, else the job's NumeroCopie), since a printer takes its copies as
// its document begins, then VerificaStampante.
bool PreparaStampante(const QDPrinterEngine& prn);
QString PreparaFileOutput(long tipo, QString& nomeFile);
bool FoglioElettronicoODS();
// False on this platform: no spreadsheet program needs decimal points in place of commas.
bool VerificaExcelObsoleto();

// The private temporary folder (ending with "/") where the spool, its pictures and the output
// files lie; empty when the user has none.
QString CartellaTemp();

// A new name for a picture saved for the spool, "SpoolImage" + process id + "_" + counter +
// ".QD": names never repeat within the process.
QString NomeImmagineSpool();
// Deletes the pictures saved for the spool by this process's jobs ("SpoolImage<pid>_*.QD" in
// the temporary folder); files that cannot be deleted are left.
void EliminaImmaginiSpool();

}  // namespace printengine
