#include "analysis/StampeAnalisi.h"

#include "analysis/CalcoloIndici.h"
#include "analysis/DettagliConti.h"
#include "analysis/ProspettoRiclassificato.h"
#include "archive/mDittaInLinea.h"
#include "archive/qdGestioneStringhe.h"
#include "archive/qdGestioneTabelle.h"
#include "formframe/GrigliaDati.h"
#include "platform/com/Fabbrica.h"
#include "platform/db/Database.h"
#include "platform/vb/Formato.h"
#include "platform/vb/IgnoraErrori.h"
#include "platform/vb/MsgBox.h"
#include "printengine/QDPrinterEngine.h"

#include <QDate>
#include <QPointer>
#include <QScopeGuard>
#include <QWidget>
#include <algorithm>
#include <memory>

namespace StampeAnalisi {

namespace {

using namespace printengine;

// The first value of a field of the year archive's table, or an empty text.
QString campo(const QString& tabella, const QString& nome) {
    QString valore;
    vb::IgnoraErrori("the company line is printed with empty parts when the year cannot be read", [&] {
        db::Recordset rs;
        rs.Open(QStringLiteral("SELECT * FROM %1").arg(tabella),
                qdGestioneTabelle::Connessione(QStringLiteral("dbEsercizio")));
        if (!rs.Eof()) valore = rs.Value(nome).testo();
    });
    return valore;
}

// The job for the window: portrait, with its CSV copy named from the caption and the company.
std::unique_ptr<QDPrinterEngine> creaLavoro(QWidget* finestra, const QString& didascalia) {
    QString errore;
    auto prn = com::Fabbrica::Crea<QDPrinterEngine>(&errore);
    if (!prn) {
        vb::MsgBox(QStringLiteral("Impossibile avviare la stampa: %1").arg(errore), vb::vbCritical);
        return nullptr;
    }
    prn->FormParent(finestra);
    prn->Orientamento(peVERTICALE);
    prn->GeneraCSV(true);
    prn->NomeFile(
        qdGestioneStringhe::FiltraAlfanumerico(didascalia + mDittaInLinea::CodiceDittaInLinea, true));
    prn->MemorizzaFont();
    return prn;
}

// The top of the page header the two printouts share: the company line, the date and the title.
void testata(QDPrinterEngine& prn, const QString& titolo) {
    prn.Font().Name = QStringLiteral("Arial");
    prn.RigaSuccessiva();
    prn.Font().Bold = false;
    prn.Font().Size = 8;
    prn.StampaTesto(RigaDitta(), peCENTRATOPAGINA, 0, 0, true);
    prn.RigaSuccessiva();
    prn.Font().Size = 7;
    prn.StampaTesto(QStringLiteral("Data ") + vb::Format(QDate::currentDate(), QStringLiteral("dd/mm/yyyy")),
                    peDESTRA, 7, 190, true);
    prn.StampaTesto(QStringLiteral(" "), peDEFAULT, 0, 0, true);
    prn.Font().Size = 14;
    prn.StampaTesto(titolo, peCENTRATOPAGINA, 0, 0, true);
    prn.StampaTesto(QStringLiteral(" "), peDEFAULT, 0, 0, true);
}

// The rule under a heading, from the column to the right edge of the body (200 mm), as long as
// the current font allows: it never runs past the page.
QString regola(QDPrinterEngine& prn, double colonna) {
    return prn.Tratteggio(colonna, 200, 130);
}

// The window is enabled again once the job is gone, whatever happened to the job.
auto riabilita(QWidget* finestra) {
    return qScopeGuard([f = QPointer<QWidget>(finestra)] {
        if (f) f->setEnabled(true);
    });
}

}  // namespace

QString RigaDitta() {
    // A part without its value is left out with its separator.
    const QString rea = campo(QStringLiteral("DatiDittaCee"), QStringLiteral("ReaNumero"));
    QStringList parti;
    for (const QString& parte : {campo(QStringLiteral("DatiDitta"), QStringLiteral("CodiceFiscale")),
                                 campo(QStringLiteral("DatiDitta"), QStringLiteral("RagioneSociale")),
                                 rea.trimmed().isEmpty() ? QString() : QStringLiteral("R.E.A. ") + rea})
        if (!parte.trimmed().isEmpty()) parti << parte;
    return parti.join(QStringLiteral(" - "));
}

bool StampaAnalisi(const ProspettoRiclassificato& p, QWidget* finestra, bool dettaglio, bool zeri) {
    using P = ProspettoRiclassificato;
    const auto abilita = riabilita(finestra);
    const ImpostazioniProspetto& imp = p.Impostazioni();
    auto prn = creaLavoro(finestra, imp.didascalia);
    if (!prn) return false;
    prn->InizioTestata();
    testata(*prn, imp.titoloStampa);
    prn->Font().Size = 8;
    prn->Font().Bold = true;
    prn->StampaTesto(QStringLiteral("Descrizione"), peSINISTRA, 0, 10, false);
    prn->StampaTesto(p.EtichettaAttuale(), peDESTRA, 0, 145, false);
    prn->StampaTesto(QStringLiteral("%"), peDESTRA, 0, 160, false);
    prn->StampaTesto(p.EtichettaPrecedente(), peDESTRA, 0, 185, false);
    prn->StampaTesto(QStringLiteral("%"), peDESTRA, 0, 200, false);
    prn->Font().Bold = false;
    prn->StampaTesto(regola(*prn, 10), peSINISTRA, 0, 10, true);
    prn->StampaTesto(QStringLiteral(" "), peDEFAULT, 0, 0, true);
    prn->FineTestata();
    prn->InizioPiedePagina();
    prn->FinePiedePagina();
    prn->ImpostaColonnaCSV(1, false, 0, peTESTO);
    prn->ImpostaColonnaCSV(2, false, 0, peTESTO);
    for (int c = 3; c <= 6; ++c) prn->ImpostaColonnaCSV(c, true, 0, peVALUTA);
    prn->ImpostaColonna(1, 30, 95, peSINISTRA);
    const long righe = p.Righe();
    if (!prn->IniziaStampa(imp.titoloStampa, 10, 15, 0, 0, righe)) return false;
    const auto formato = [](const QString& testo) {
        return vb::Format(vb::Variante(testo), QStringLiteral("#,##0"));
    };
    // A line without amounts is a heading: it shares its page with the line after it. The
    // height of a line, with the empty line after a line of level 1, in its font.
    const auto intestazione = [&](long r) {
        return formato(p.Testo(r, P::kAnnoAttuale)).isEmpty() &&
               formato(p.Testo(r, P::kAnnoPrecedente)).isEmpty();
    };
    const auto altezza = [&](long r) {
        const long livello = p.Valore(r, P::kLivello).parteIntera();
        prn->Font().Size = imp.DimensioneStampa(livello);
        prn->Font().Bold = p.RigaTotale(r);
        return prn->AltezzaRiga() * (livello == 1 ? 2 : 1);
    };
    for (long r = 1; r <= righe; ++r) {
        prn->Contatore(r);
        if (intestazione(r) && r < righe) {
            double insieme = altezza(r);
            for (long s = r + 1; s <= righe; ++s) {
                insieme += altezza(s);
                if (!intestazione(s)) break;
            }
            prn->TieniInsieme(insieme);
        }
        const long livello = p.Valore(r, P::kLivello).parteIntera();
        prn->Font().Size = imp.DimensioneStampa(livello);
        prn->Font().Bold = p.RigaTotale(r);
        prn->StampaColonna(1, QString(), false);
        prn->StampaTesto(p.Testo(r, P::kDescrizione), peSINISTRA, 0, 10 + 5 * double(livello), false);
        prn->StampaTesto(formato(p.Testo(r, P::kAnnoAttuale)), peDESTRA, 0, 145, false);
        prn->StampaTesto(
            p.Valore(r, P::kPercentualeAttuale).zero() ? QString() : p.Testo(r, P::kPercentualeAttuale),
            peDESTRA, 0, 160, false);
        prn->StampaTesto(formato(p.Testo(r, P::kAnnoPrecedente)), peDESTRA, 0, 185, false);
        prn->StampaTesto(
            p.Valore(r, P::kPercentualePrecedente).zero() ? QString() : p.Testo(r, P::kPercentualePrecedente),
            peDESTRA, 0, 200, true);
        if (livello == 1) prn->StampaTesto(QStringLiteral(" "), peDEFAULT, 0, 0, true);
        if (r == 1) {
            const QStringList intestazione{QStringLiteral("Descrizione"),
                                           QStringLiteral("Dettaglio conti"),
                                           QStringLiteral("Bilancio al ") + p.EtichettaAttuale(),
                                           QStringLiteral("Percentuale (%)"),
                                           QStringLiteral("Bilancio al ") + p.EtichettaPrecedente(),
                                           QStringLiteral("Percentuale (%)")};
            for (int c = 0; c < intestazione.size(); ++c) prn->StampaColonnaCSV(c + 1, intestazione[c]);
            prn->RigaSuccessivaCSV();
        }
        const QStringList csv{p.Testo(r, P::kDescrizione),    QString(),
                              p.Testo(r, P::kAnnoAttuale),    p.Testo(r, P::kPercentualeAttuale),
                              p.Testo(r, P::kAnnoPrecedente), p.Testo(r, P::kPercentualePrecedente)};
        for (int c = 0; c < csv.size(); ++c) prn->StampaColonnaCSV(c + 1, csv[c]);
        prn->RigaSuccessivaCSV();
        if (dettaglio) {
            std::vector<DettagliConti::Voce> voci;
            vb::IgnoraErrori("a line whose items cannot be read prints without them", [&] {
                voci = DettagliConti::Leggi(imp.colonnaSigla, p.Testo(r, P::kCodice).trimmed(), !zeri);
            });
            for (const DettagliConti::Voce& v : voci) {
                const QString attuale = vb::Format(v.attuale, QStringLiteral("#,##0"));
                const QString precedente = vb::Format(v.precedente, QStringLiteral("#,##0"));
                prn->StampaColonna(1, v.codice + QStringLiteral(" ") + v.denominazione, false);
                prn->StampaTesto(attuale, peDESTRA, 0, 145, false);
                prn->StampaTesto(precedente, peDESTRA, 0, 185, false);
                prn->RigaSuccessiva();
                const QStringList riga{QString(),  v.codice + QStringLiteral(" - ") + v.denominazione,
                                       attuale,    QString(),
                                       precedente, QString()};
                for (int c = 0; c < riga.size(); ++c) prn->StampaColonnaCSV(c + 1, riga[c]);
                prn->RigaSuccessivaCSV();
            }
        }
        if (prn->StampaInterrotta()) break;
    }
    prn->ChiudiStampa();
    return true;
}

bool StampaIndici(const qdGriglia::ModelloGriglia& g, QWidget* finestra, const QString& didascalia,
                  const QString& etichettaAttuale, const QString& etichettaPrecedente) {
    using namespace CalcoloIndici;
    const auto abilita = riabilita(finestra);
    auto prn = creaLavoro(finestra, didascalia);
    if (!prn) return false;
    prn->InizioTestata();
    testata(*prn, didascalia);
    prn->Font().Size = 8;
    prn->Font().Bold = true;
    prn->StampaTesto(QStringLiteral("Indice"), peSINISTRA, 0, 10, false);
    prn->StampaTesto(QStringLiteral("Formula di calcolo"), peSINISTRA, 0, 80, false);
    prn->StampaTesto(etichettaAttuale, peDESTRA, 0, 180, false);
    prn->StampaTesto(etichettaPrecedente, peDESTRA, 0, 200, false);
    prn->Font().Bold = false;
    prn->StampaTesto(regola(*prn, 10), peSINISTRA, 0, 10, true);
    prn->StampaTesto(QStringLiteral(" "), peDEFAULT, 0, 0, true);
    prn->FineTestata();
    prn->InizioPiedePagina();
    prn->FinePiedePagina();
    const long righe = g.rowCount();
    prn->ImpostaColonnaCSV(1, false, 0, peTESTO);
    prn->ImpostaColonnaCSV(2, false, 0, peTESTO);
    prn->ImpostaColonnaCSV(3, true, 0, peVALUTA);
    prn->ImpostaColonnaCSV(4, true, 0, peVALUTA);
    prn->ImpostaColonna(1, 10, 70, peSINISTRA);
    prn->ImpostaColonna(2, 80, 75, peSINISTRA);
    if (!prn->IniziaStampa(didascalia, 10, 15, 0, 0, righe)) return false;
    const auto testo = [&g](long r, int c) { return g.Testo(int(r - 1), c - 1); };
    // A group's heading (level 1: an empty line, its name) shares its page with the first ratio
    // of the group; each row measured in its own font.
    const auto gruppo = [&g](long r) { return g.Valore(int(r - 1), kLivello - 1).parteIntera() == 1; };
    const auto altezza = [&](long r) {
        prn->Font().Size = gruppo(r) ? 10 : 8;
        prn->Font().Bold = gruppo(r);
        const long linee = std::max(prn->RigheColonna(1, testo(r, kDescrizione)),
                                    prn->RigheColonna(2, testo(r, kDescrizioneFormula)));
        return prn->AltezzaRiga() * double(linee + (gruppo(r) ? 1 : 0));
    };
    for (long r = 1; r <= righe; ++r) {
        prn->Contatore(r);
        if (gruppo(r) && r < righe) prn->TieniInsieme(altezza(r) + altezza(r + 1));
        if (g.Valore(int(r - 1), kLivello - 1).parteIntera() == 1) {
            prn->Font().Size = 10;
            prn->Font().Bold = true;
            prn->StampaTesto(QStringLiteral(" "), peDEFAULT, 0, 0, true);
        } else {
            prn->Font().Size = 8;
            prn->Font().Bold = false;
        }
        prn->StampaColonna(1, testo(r, kDescrizione), false);
        prn->StampaColonna(2, testo(r, kDescrizioneFormula), false);
        prn->StampaTesto(testo(r, kIndiceAttuale), peDESTRA, 0, 180, false);
        prn->StampaTesto(testo(r, kIndicePrecedente), peDESTRA, 0, 200, false);
        prn->RigaSuccessiva();
        if (r == 1) {
            prn->StampaColonnaCSV(1, QStringLiteral("Indice"));
            prn->StampaColonnaCSV(2, QStringLiteral("Formula di calcolo"));
            prn->StampaColonnaCSV(3, QStringLiteral("Bilancio al ") + etichettaAttuale);
            prn->StampaColonnaCSV(4, QStringLiteral("Bilancio al ") + etichettaPrecedente);
            prn->RigaSuccessivaCSV();
        }
        prn->StampaColonnaCSV(1, testo(r, kDescrizione));
        prn->StampaColonnaCSV(2, testo(r, kDescrizioneFormula));
        prn->StampaColonnaCSV(3, testo(r, kIndiceAttuale));
        prn->StampaColonnaCSV(4, testo(r, kIndicePrecedente));
        prn->RigaSuccessivaCSV();
        if (prn->StampaInterrotta()) break;
    }
    prn->ChiudiStampa();
    return true;
}

}  // namespace StampeAnalisi
