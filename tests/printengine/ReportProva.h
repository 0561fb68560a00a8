#pragma once
// A report the size of the balance printout, as the reports of the program print: a header
// with the company and a rule, a fixed footer with the page number, one row per item (caption
// and two right-aligned amounts) and the same items as separated values.
#include "printengine/QDPrinterEngine.h"

#include "platform/vb/Valuta.h"
#include "platform/vb/Variante.h"

#include <QString>

namespace prova {

inline constexpr int kRighePerPagina = 64;

// The report's rows; IniziaStampa with the title. False when the job did not open.
inline bool ReportBilancio(printengine::QDPrinterEngine& prn, int pagine, const QString& titolo,
                           QWidget* finestra = nullptr, bool separati = false) {
    using namespace printengine;
    prn.FormParent(finestra);
    prn.Orientamento(peVERTICALE);
    if (separati) {
        prn.GeneraCSV(true);
        prn.GeneraTXT(true);
    }
    prn.NomeFile(QStringLiteral("Bilancio"));
    prn.MemorizzaFont();
    prn.InizioTestata();
    prn.Font().Size = 10;
    prn.Font().Bold = true;
    prn.StampaTesto(QStringLiteral("01234567890 - DITTA DIMOSTRATIVA S.R.L. - R.E.A. 123456"), peDEFAULT, 0,
                    0, true);
    prn.Font().Bold = false;
    prn.StampaTesto(QStringLiteral("(.TITOLO.)"), peDEFAULT, 0, 0, true);
    prn.StampaLinea(0, 12, 190, 12);
    prn.FineTestata();
    prn.InizioPiedePagina();
    prn.Font().Size = 8;
    prn.StampaTesto(QStringLiteral("Pag. [.PAGINA.]"), peCENTRATOPAGINA);
    prn.StampaTesto(QStringLiteral(" "), peDEFAULT, 0, 0, true);
    prn.FinePiedePagina();
    prn.Font().Size = 10;
    prn.PiedePaginaFisso(true);
    prn.AggiornaCampo(QStringLiteral("(.TITOLO.)"), QStringLiteral("Bilancio al 31/12/2023"));
    if (separati) {
        prn.ImpostaColonnaCSV(1, false, 60);
        prn.ImpostaColonnaCSV(2, true, 15, peVALUTA);
        prn.ImpostaColonnaCSV(3, true, 15, peVALUTA);
    }
    const int righe = pagine * kRighePerPagina;
    if (!prn.IniziaStampa(titolo, 10, 10, 10, 10, righe)) return false;
    for (int i = 0; i < righe && !prn.StampaInterrotta(); ++i) {
        prn.Contatore(i);
        prn.RigaSuccessiva();
        prn.StampaTesto(QStringLiteral("B) Immobilizzazioni materiali, voce %1").arg(i), peSINISTRA, 0,
                        14 + 4 * (i % 3));
        prn.StampaTesto(QStringLiteral("%L1").arg(1234567 + i), peDESTRA, 0, 160);
        prn.StampaTesto(QStringLiteral("(%L1)").arg(7654321 - i), peDESTRA, 0, 190);
        if (separati) {
            prn.StampaColonnaCSV(
                1, vb::Variante(QStringLiteral("B) Immobilizzazioni materiali, voce %1").arg(i)));
            prn.StampaColonnaCSV(2, vb::Variante(vb::Valuta::daGrezzo(12345675000 + i)));
            prn.StampaColonnaCSV(3, vb::Variante(vb::Valuta::daIntero(-i)));
            prn.RigaSuccessivaCSV();
        }
    }
    prn.ChiudiStampa();
    return true;
}

}  // namespace prova
