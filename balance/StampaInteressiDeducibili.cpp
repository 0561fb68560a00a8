// The printout of the deductible-interest list (InteressiDeducibili.h).
#include "balance/GuardiaStampa.h"
#include "balance/InteressiDeducibili.h"
#include "balance/IntestazioneStampa.h"
#include "platform/vb/Errore.h"
#include "platform/vb/Formato.h"
#include "platform/vb/IgnoraErrori.h"
#include "platform/vb/MsgBox.h"

#include <QDate>
#include <algorithm>
#include <cmath>

using namespace printengine;

namespace InteressiDeducibili {

namespace {

const QString kTitolo = QStringLiteral("Calcolo Interessi Deducibili");
// The lines of the heading wrap within the width of the list, from the account column at 15 mm
// to the totals' at 194 mm, centred on the page.
constexpr double kLarghezzaTestata = 180;

void centrata(QDPrinterEngine& p, const QString& testo) {
    IntestazioneStampa::Centrata(p, testo, kLarghezzaTestata);
}

// The print columns of the list, mm from the paper's left edge: account, description, amount
// and total. The total's column ends at 194 mm and the amount's 2 mm before it starts, each 27
// mm wide, or as wide as the widest amount of the list in bold needs; the description ends
// 3 mm before the amount's column.
struct Colonne {
    long importo = 138;
    long totale = 167;
    long larghezza = 27;
    long descrizione = 90;
};

Colonne colonne(QDPrinterEngine& p, const QList<CelleRiga>& righe) {
    TestiNelFont importi{p.Font(), {}};
    importi.font.Name = QStringLiteral("Arial");
    importi.font.Size = 10;
    importi.font.Bold = true;
    for (const CelleRiga& r : righe) importi.testi << r[2].trimmed() << r[3].trimmed();
    const double larghezza = p.LarghezzaMassima({importi});
    Colonne c;
    // A millimetre more than measured: the column wraps its text as the page lays it out.
    c.larghezza = std::max(c.larghezza, long(std::ceil(larghezza + 1)));
    c.totale = 194 - c.larghezza;
    c.importo = c.totale - 2 - c.larghezza;
    c.descrizione = std::min(c.descrizione, c.importo - 3 - 45);
    return c;
}

void testata(QDPrinterEngine& p, const Colonne& c) {
    p.InizioTestata();
    p.Font().Name = QStringLiteral("Arial");
    p.RigaSuccessiva();
    p.Font().Bold = false;
    p.Font().Size = 8;
    p.RigaSuccessiva();
    p.Font().Size = 7;
    p.StampaTesto(QStringLiteral("Data ") + vb::Format(QDate::currentDate(), QStringLiteral("dd/mm/yyyy")),
                  peDESTRA, 7, 190, true);
    p.Font().Size = 8;
    // A company row or a site that cannot be read leaves its line out; the printout goes on.
    std::optional<IntestazioneStampa::Ditta> ditta;
    std::optional<IntestazioneStampa::Sede> sede;
    vb::IgnoraErrori("without the company row the heading has no company line",
                     [&] { ditta = IntestazioneStampa::LeggiDitta(); });
    vb::IgnoraErrori("without a site the heading has no address line",
                     [&] { sede = IntestazioneStampa::LeggiSede(); });
    if (ditta) centrata(p, RigaDitta(ditta->RagioneSociale, ditta->PartitaIva, ditta->CodiceFiscale));
    if (sede) centrata(p, sede->Riga());
    p.Font().Size = 10;
    p.Font().Bold = true;
    centrata(p, kTitolo);
    p.Font().Bold = false;
    p.Font().Size = 10;
    centrata(p, QStringLiteral("  "));
    p.Font().Bold = true;
    p.StampaTesto(QStringLiteral("Conto"), peSINISTRA, 0, 15, false);
    p.StampaTesto(QStringLiteral("Descrizione"), peSINISTRA, 0, 45, false);
    p.StampaTesto(QStringLiteral("Importo"), peDESTRA, 0, double(c.importo + c.larghezza), false);
    p.StampaTesto(QStringLiteral("Totale"), peDESTRA, 0, double(c.totale + c.larghezza - 1), false);
    p.Font().Bold = false;
    // The rule ends with the column of the totals, whatever the font.
    p.StampaTesto(p.Tratteggio(15, 193, 91), peSINISTRA, 0, 15, false);
    p.FineTestata();
    p.InizioPiedePagina();
    p.FinePiedePagina();
}

}  // namespace

QString RigaDitta(const QString& ragioneSociale, const QString& partitaIva, const QString& codiceFiscale) {
    if (!partitaIva.isEmpty()) return ragioneSociale + QStringLiteral(" -  P.I. ") + partitaIva;
    if (!codiceFiscale.isEmpty()) return ragioneSociale + QStringLiteral(" - C.F. ") + codiceFiscale;
    return ragioneSociale;
}

void StampaInteressiDeducibili(const QList<CelleRiga>& righe, QWidget* finestra) {
    try {
        GuardiaStampa prn;
        prn->FormParent(finestra);
        prn->Orientamento(peVERTICALE);
        prn->MemorizzaFont();
        prn->NomeFile(GuardiaStampa::NomeFile(QStringLiteral("interessi-deducibili")));
        const Colonne c = colonne(*prn, righe);
        testata(*prn, c);
        prn->ImpostaColonna(1, 15, 20, peSINISTRA);
        prn->ImpostaColonna(2, 45, c.descrizione, peSINISTRA);
        prn->ImpostaColonna(3, c.importo, c.larghezza, peDESTRA);
        prn->ImpostaColonna(4, c.totale, c.larghezza, peDESTRA);
        if (!prn->IniziaStampa(kTitolo, -999, 15, 0, 0, 0)) return;
        // A row with a text and no amount is a heading: it shares its page with the rows after
        // it down to the first with an amount. The height of a row: its tallest cell, in the
        // row's font.
        const auto vuota = [](const QString& t) { return t.trimmed().isEmpty(); };
        const auto senzaImporti = [&](const CelleRiga& r) { return vuota(r[2]) && vuota(r[3]); };
        const auto altezza = [&](const CelleRiga& r) {
            prn->Font().Bold = r[3] != QLatin1String(" ");
            long linee = 1;
            for (int c = 0; c < 4; ++c) linee = std::max(linee, prn->RigheColonna(c + 1, r[size_t(c)]));
            return prn->AltezzaRiga() * double(linee);
        };
        for (qsizetype i = 0; i < righe.size(); ++i) {
            const CelleRiga& r = righe[i];
            if (senzaImporti(r) && !(vuota(r[0]) && vuota(r[1]))) {
                double insieme = altezza(r);
                for (qsizetype j = i + 1; j < righe.size(); ++j) {
                    insieme += altezza(righe[j]);
                    if (!senzaImporti(righe[j])) break;
                }
                prn->TieniInsieme(insieme);
            }
            prn->Font().Bold = r[3] != QLatin1String(" ");
            for (int c = 0; c < 4; ++c) prn->StampaColonna(c + 1, r[size_t(c)], false);
            prn->RigaSuccessiva();
            // Interrupted: the job is closed at once, without the rest and the note.
            if (prn->StampaInterrotta()) return;
        }
        prn->Font().Bold = false;
        prn->Font().Size = 8;
        prn->StampaTesto(QStringLiteral(" "), peDEFAULT, 0, 0, true);
        prn->StampaTesto(QStringLiteral(" "), peDEFAULT, 0, 0, true);
        prn->StampaTesto(
            QStringLiteral("N.B.: la regola non si applica per interessi su mutui per beni strumentali"),
            peSINISTRA, 0, 15, true);
        prn.Chiudi();
    } catch (const vb::Errore& e) {
        vb::MsgBox(
            QStringLiteral("Errore %1 durante la stampa del calcolo degli interessi deducibili:\n%2\n\n"
                           "Stampa interrotta.")
                .arg(e.Number())
                .arg(e.Description()),
            vb::vbCritical, QString(), finestra);
    }
}

}  // namespace InteressiDeducibili
