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

using namespace printengine;

namespace InteressiDeducibili {

namespace {

const QString kTitolo = QStringLiteral("Calcolo Interessi Deducibili");

void centrata(QDPrinterEngine& p, const QString& testo) {
    p.StampaTesto(testo, peCENTRATOPAGINA, 0, 0, true);
}

void testata(QDPrinterEngine& p) {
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
    p.StampaTesto(QStringLiteral("Importo"), peDESTRA, 0, 165, false);
    p.StampaTesto(QStringLiteral("Totale"), peDESTRA, 0, 193, false);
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
        testata(*prn);
        prn->ImpostaColonna(1, 15, 20, peSINISTRA);
        prn->ImpostaColonna(2, 45, 90, peSINISTRA);
        prn->ImpostaColonna(3, 138, 27, peDESTRA);
        prn->ImpostaColonna(4, 167, 27, peDESTRA);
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
