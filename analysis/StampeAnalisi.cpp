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
#include <cmath>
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

// The width of the printouts' columns, from 10 mm to 200 mm from the paper's left edge.
constexpr long kLarghezzaCorpo = 190;
// The least space between two figures of a line, mm.
constexpr double kSpazio = 2;

// The top of the page header the two printouts share: the company line, the date and the title.
void testata(QDPrinterEngine& prn, const QString& titolo) {
    prn.Font().Name = QStringLiteral("Arial");
    prn.RigaSuccessiva();
    prn.Font().Bold = false;
    prn.Font().Size = 8;
    // The company line wraps within the columns, from 10 mm to 200 mm, centred on the page, a
    // millimetre inside them: the page draws a long text up to a point and a half wider than
    // the layout measures it.
    for (const QString& riga : prn.RigheAParole(RigaDitta(), kLarghezzaCorpo - 1))
        prn.StampaTesto(riga, peCENTRATOPAGINA, 0, 0, true);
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
    // The legal data card stores an empty R.E.A. number as 0, which the instance files empty.
    const QString rea = campo(QStringLiteral("DatiDittaCee"), QStringLiteral("ReaNumero"));
    const vb::Variante numero(rea.trimmed());
    const bool senzaRea = rea.trimmed().isEmpty() || (numero.IsNumeric() && numero.CCur().zero());
    QStringList parti;
    for (const QString& parte : {campo(QStringLiteral("DatiDitta"), QStringLiteral("CodiceFiscale")),
                                 campo(QStringLiteral("DatiDitta"), QStringLiteral("RagioneSociale")),
                                 senzaRea ? QString() : QStringLiteral("R.E.A. ") + rea})
        if (!parte.trimmed().isEmpty()) parti << parte;
    return parti.join(QStringLiteral(" - "));
}

namespace {

// The printout of a reclassified statement, line by line, with its chart items under each line.
class StampaProspetto {
  public:
    using P = ProspettoRiclassificato;

    StampaProspetto(const P& p, QDPrinterEngine& prn, bool dettaglio, bool zeri)
        : p_(p), imp_(p.Impostazioni()), prn_(prn), righe_(p.Righe()), voci_(size_t(righe_) + 1) {
        // The chart items of each line, read once: their amounts place the columns too.
        if (dettaglio)
            for (long r = 1; r <= righe_; ++r)
                vb::IgnoraErrori("a line whose items cannot be read prints without them", [&] {
                    voci_[size_t(r)] =
                        DettagliConti::Leggi(imp_.colonnaSigla, p_.Testo(r, P::kCodice).trimmed(), !zeri);
                });
        colonne();
    }

    bool Stampa() {
        testataPagina();
        if (!prn_.IniziaStampa(imp_.titoloStampa, 10, 15, 0, 0, righe_)) return false;
        for (long r = 1; r <= righe_; ++r) {
            prn_.Contatore(r);
            tieniInsieme(r);
            stampaRiga(r);
            if (r == 1) intestazioneCSV();
            rigaCSV(r);
            stampaVoci(r);
            if (prn_.StampaInterrotta()) break;
        }
        prn_.ChiudiStampa();
        return true;
    }

  private:
    static QString formato(const QString& testo) {
        return vb::Format(vb::Variante(testo), QStringLiteral("#,##0"));
    }
    QString percentuale(long r, int colonna) const {
        return p_.Valore(r, colonna).zero() ? QString() : p_.Testo(r, colonna);
    }
    long livello(long r) const { return p_.Valore(r, P::kLivello).parteIntera(); }
    // The font of a line: its level's size, bold for a total.
    FontStampante font(long r) {
        FontStampante f = prn_.Font();
        f.Name = QStringLiteral("Arial");
        f.Size = imp_.DimensioneStampa(livello(r));
        f.Bold = p_.RigaTotale(r);
        return f;
    }
    void fontRiga(long r) {
        prn_.Font().Size = imp_.DimensioneStampa(livello(r));
        prn_.Font().Bold = p_.RigaTotale(r);
    }

    // The columns' right ends, mm from the paper's left edge: the previous year's percentage
    // at 200, its amount 15 mm before, the current year's percentage 25 mm before that and its
    // amount 15 mm further; wider where the widest figure of a column, each in its line's font,
    // needs it to stand kSpazio from the figure before. The items' column ends before the
    // widest of their amounts.
    void colonne() {
        QList<TestiNelFont> importi, percentuali, importiVoci;
        for (long r = 1; r <= righe_; ++r) {
            importi.append(
                {font(r), {formato(p_.Testo(r, P::kAnnoAttuale)), formato(p_.Testo(r, P::kAnnoPrecedente))}});
            percentuali.append(
                {font(r),
                 {percentuale(r, P::kPercentualeAttuale), percentuale(r, P::kPercentualePrecedente)}});
            TestiNelFont& dettaglio = importiVoci.emplace_back(TestiNelFont{font(r), {}});
            for (const DettagliConti::Voce& v : voci_[size_t(r)])
                dettaglio.testi << vb::Format(v.attuale, QStringLiteral("#,##0"))
                                << vb::Format(v.precedente, QStringLiteral("#,##0"));
        }
        const double importoVoce = prn_.LarghezzaMassima(importiVoci);
        const double cifraPercentuale = prn_.LarghezzaMassima(percentuali);
        const double importo = std::max(prn_.LarghezzaMassima(importi), importoVoce);
        percentualePrecedente_ = 200;
        precedente_ = percentualePrecedente_ - std::max(15.0, cifraPercentuale + kSpazio);
        percentualeAttuale_ = precedente_ - std::max(25.0, importo + kSpazio);
        attuale_ = percentualeAttuale_ - std::max(15.0, cifraPercentuale + kSpazio);
        larghezzaVoce_ = std::min(95L, long(std::floor(attuale_ - importoVoce - kSpazio - 30)));
    }

    // The page header, the footer and the columns of the CSV copy and of the items.
    void testataPagina() {
        prn_.InizioTestata();
        testata(prn_, imp_.titoloStampa);
        prn_.Font().Size = 8;
        prn_.Font().Bold = true;
        prn_.StampaTesto(QStringLiteral("Descrizione"), peSINISTRA, 0, 10, false);
        prn_.StampaTesto(p_.EtichettaAttuale(), peDESTRA, 0, attuale_, false);
        prn_.StampaTesto(QStringLiteral("%"), peDESTRA, 0, percentualeAttuale_, false);
        prn_.StampaTesto(p_.EtichettaPrecedente(), peDESTRA, 0, precedente_, false);
        prn_.StampaTesto(QStringLiteral("%"), peDESTRA, 0, percentualePrecedente_, false);
        prn_.Font().Bold = false;
        prn_.StampaTesto(regola(prn_, 10), peSINISTRA, 0, 10, true);
        prn_.StampaTesto(QStringLiteral(" "), peDEFAULT, 0, 0, true);
        prn_.FineTestata();
        prn_.InizioPiedePagina();
        prn_.FinePiedePagina();
        prn_.ImpostaColonnaCSV(1, false, 0, peTESTO);
        prn_.ImpostaColonnaCSV(2, false, 0, peTESTO);
        for (int c = 3; c <= 6; ++c) prn_.ImpostaColonnaCSV(c, true, 0, peVALUTA);
        prn_.ImpostaColonna(1, 30, larghezzaVoce_, peSINISTRA);
    }

    // A line without amounts is a heading: it shares its page with the line after it. The
    // height of a line, with the empty line after a line of level 1, in its font.
    bool intestazione(long r) const {
        return formato(p_.Testo(r, P::kAnnoAttuale)).isEmpty() &&
               formato(p_.Testo(r, P::kAnnoPrecedente)).isEmpty();
    }
    double altezza(long r) {
        fontRiga(r);
        return prn_.AltezzaRiga() * (livello(r) == 1 ? 2 : 1);
    }
    void tieniInsieme(long r) {
        if (!intestazione(r) || r >= righe_) return;
        double insieme = altezza(r);
        for (long s = r + 1; s <= righe_; ++s) {
            insieme += altezza(s);
            if (!intestazione(s)) break;
        }
        prn_.TieniInsieme(insieme);
    }

    void stampaRiga(long r) {
        fontRiga(r);
        prn_.StampaColonna(1, QString(), false);
        prn_.StampaTesto(p_.Testo(r, P::kDescrizione), peSINISTRA, 0, 10 + 5 * double(livello(r)), false);
        prn_.StampaTesto(formato(p_.Testo(r, P::kAnnoAttuale)), peDESTRA, 0, attuale_, false);
        prn_.StampaTesto(percentuale(r, P::kPercentualeAttuale), peDESTRA, 0, percentualeAttuale_, false);
        prn_.StampaTesto(formato(p_.Testo(r, P::kAnnoPrecedente)), peDESTRA, 0, precedente_, false);
        prn_.StampaTesto(percentuale(r, P::kPercentualePrecedente), peDESTRA, 0, percentualePrecedente_,
                         true);
        if (livello(r) == 1) prn_.StampaTesto(QStringLiteral(" "), peDEFAULT, 0, 0, true);
    }

    void rigaCSVDi(const QStringList& celle) {
        for (int c = 0; c < celle.size(); ++c) prn_.StampaColonnaCSV(c + 1, celle[c]);
        prn_.RigaSuccessivaCSV();
    }
    void intestazioneCSV() {
        rigaCSVDi({QStringLiteral("Descrizione"), QStringLiteral("Dettaglio conti"),
                   QStringLiteral("Bilancio al ") + p_.EtichettaAttuale(), QStringLiteral("Percentuale (%)"),
                   QStringLiteral("Bilancio al ") + p_.EtichettaPrecedente(),
                   QStringLiteral("Percentuale (%)")});
    }
    void rigaCSV(long r) {
        rigaCSVDi({p_.Testo(r, P::kDescrizione), QString(), p_.Testo(r, P::kAnnoAttuale),
                   p_.Testo(r, P::kPercentualeAttuale), p_.Testo(r, P::kAnnoPrecedente),
                   p_.Testo(r, P::kPercentualePrecedente)});
    }

    // The line's chart items, on the page and in the CSV copy.
    void stampaVoci(long r) {
        for (const DettagliConti::Voce& v : voci_[size_t(r)]) {
            const QString attualeVoce = vb::Format(v.attuale, QStringLiteral("#,##0"));
            const QString precedenteVoce = vb::Format(v.precedente, QStringLiteral("#,##0"));
            prn_.StampaColonna(1, v.codice + QStringLiteral(" ") + v.denominazione, false);
            prn_.StampaTesto(attualeVoce, peDESTRA, 0, attuale_, false);
            prn_.StampaTesto(precedenteVoce, peDESTRA, 0, precedente_, false);
            prn_.RigaSuccessiva();
            rigaCSVDi({QString(), v.codice + QStringLiteral(" - ") + v.denominazione, attualeVoce, QString(),
                       precedenteVoce, QString()});
        }
    }

    const P& p_;
    const ImpostazioniProspetto& imp_;
    QDPrinterEngine& prn_;
    const long righe_;
    std::vector<std::vector<DettagliConti::Voce>> voci_;
    double attuale_ = 0, percentualeAttuale_ = 0, precedente_ = 0, percentualePrecedente_ = 0;
    long larghezzaVoce_ = 0;
};

}  // namespace

bool StampaAnalisi(const ProspettoRiclassificato& p, QWidget* finestra, bool dettaglio, bool zeri) {
    const auto abilita = riabilita(finestra);
    auto prn = creaLavoro(finestra, p.Impostazioni().didascalia);
    if (!prn) return false;
    return StampaProspetto(p, *prn, dettaglio, zeri).Stampa();
}

bool StampaIndici(const qdGriglia::ModelloGriglia& g, QWidget* finestra, const QString& didascalia,
                  const QString& etichettaAttuale, const QString& etichettaPrecedente) {
    using namespace CalcoloIndici;
    const auto abilita = riabilita(finestra);
    auto prn = creaLavoro(finestra, didascalia);
    if (!prn) return false;
    const long righe = g.rowCount();
    const auto testo = [&g](long r, int c) { return g.Testo(int(r - 1), c - 1); };
    const auto gruppo = [&g](long r) { return g.Valore(int(r - 1), kLivello - 1).parteIntera() == 1; };
    // The values' right ends: the previous year's at 200 mm, the current year's 20 mm before
    // it, or further where the widest value, in its row's font, needs it to stand kSpazio from
    // the other; the formulas' column ends before the widest.
    QList<TestiNelFont> valori;
    for (long r = 1; r <= righe; ++r) {
        TestiNelFont& riga = valori.emplace_back(TestiNelFont{prn->Font(), {}});
        riga.font.Name = QStringLiteral("Arial");
        riga.font.Size = gruppo(r) ? 10 : 8;
        riga.font.Bold = gruppo(r);
        riga.testi << testo(r, kIndiceAttuale) << testo(r, kIndicePrecedente);
    }
    const double valore = prn->LarghezzaMassima(valori);
    const double precedente = 200;
    const double attuale = precedente - std::max(20.0, valore + kSpazio);
    const long larghezzaFormula = std::min(75L, long(std::floor(attuale - valore - kSpazio - 80)));
    prn->InizioTestata();
    testata(*prn, didascalia);
    prn->Font().Size = 8;
    prn->Font().Bold = true;
    prn->StampaTesto(QStringLiteral("Indice"), peSINISTRA, 0, 10, false);
    prn->StampaTesto(QStringLiteral("Formula di calcolo"), peSINISTRA, 0, 80, false);
    prn->StampaTesto(etichettaAttuale, peDESTRA, 0, attuale, false);
    prn->StampaTesto(etichettaPrecedente, peDESTRA, 0, precedente, false);
    prn->Font().Bold = false;
    prn->StampaTesto(regola(*prn, 10), peSINISTRA, 0, 10, true);
    prn->StampaTesto(QStringLiteral(" "), peDEFAULT, 0, 0, true);
    prn->FineTestata();
    prn->InizioPiedePagina();
    prn->FinePiedePagina();
    prn->ImpostaColonnaCSV(1, false, 0, peTESTO);
    prn->ImpostaColonnaCSV(2, false, 0, peTESTO);
    prn->ImpostaColonnaCSV(3, true, 0, peVALUTA);
    prn->ImpostaColonnaCSV(4, true, 0, peVALUTA);
    prn->ImpostaColonna(1, 10, 70, peSINISTRA);
    prn->ImpostaColonna(2, 80, larghezzaFormula, peSINISTRA);
    if (!prn->IniziaStampa(didascalia, 10, 15, 0, 0, righe)) return false;
    // A group's heading (level 1: an empty line, its name) shares its page with the first ratio
    // of the group; each row measured in its own font.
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
        prn->StampaTesto(testo(r, kIndiceAttuale), peDESTRA, 0, attuale, false);
        prn->StampaTesto(testo(r, kIndicePrecedente), peDESTRA, 0, precedente, false);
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
