#include "balance/StampaBilancio.h"

#include "balance/GuardiaStampa.h"
#include "balance/IntestazioneStampa.h"
#include "balance/PianoStampa.h"
#include "platform/vb/Errore.h"
#include "platform/vb/Formato.h"
#include "platform/vb/MsgBox.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

using namespace printengine;

namespace StampaBilancio {

namespace {

const QString kRigaTotale = QStringLiteral("---------------");
constexpr double kColonnaAttuale = 160;
constexpr double kColonnaPrecedente = 190;
// The right edge of the body, from the left margin (A4 less the two margins of 5 mm).
constexpr double kFineRiga = 200;
// The least space between a caption and the amount that follows it on its line, and between
// the two amounts of a line, mm.
constexpr double kSpazio = 3;
constexpr int kTrattiSezione = 89;

// The right ends of the two amount columns, mm from the left margin.
struct Colonne {
    double attuale = kColonnaAttuale;
    double precedente = kColonnaPrecedente;
};

// Font size by level; nothing for a level that keeps the size in use.
std::optional<float> dimensione(int livello) {
    switch (livello) {
        case 0:
            return 13;
        case 1:
            return 12;
        case 2:
            return 11;
        case 3:
            return 10;
        case 4:
        case 5:
            return 9;
        default:
            return std::nullopt;
    }
}

// A line of the headings, wrapped within the margins.
void centrata(QDPrinterEngine& p, const QString& testo) {
    IntestazioneStampa::Centrata(p, testo, kFineRiga);
}

void testata(QDPrinterEngine& p, const std::optional<IntestazioneStampa::Ditta>& ditta,
             const std::optional<IntestazioneStampa::DatiCee>& cee) {
    p.InizioTestata();
    p.Font().Name = QStringLiteral("ARIAL");
    p.Font().Size = 8;
    p.Font().Bold = true;
    centrata(p, IntestazioneStampa::RigaTestata(ditta, cee));
    p.Font().Size = 10;
    p.Font().Bold = false;
    p.StampaTesto(QStringLiteral(" "), peDEFAULT, 0, 0, true);
    p.Font().Size = 10;
    p.RigaSuccessiva();
    p.StampaTesto(QStringLiteral(" "), peDEFAULT, 0, 0, true);
    p.StampaTesto(QStringLiteral(" "), peDEFAULT, 0, 0, true);
    p.FineTestata();
}

void piede(QDPrinterEngine& p) {
    p.InizioPiedePagina();
    p.Font().Bold = false;
    p.Font().Size = 8;
    p.StampaTesto(QStringLiteral("Pag. [.PAGINA.]"), peCENTRATOPAGINA, 0, 0, false);
    p.StampaTesto(QStringLiteral(" "), peDEFAULT, 0, 0, true);
    p.FinePiedePagina();
    p.Font().Size = 10;
}

void intestazioneDitta(QDPrinterEngine& p, const Opzioni& o,
                       const std::optional<IntestazioneStampa::Ditta>& ditta,
                       const std::optional<IntestazioneStampa::DatiCee>& cee) {
    const auto sede = IntestazioneStampa::LeggiSede();
    const QString testoSede = sede ? QStringLiteral("Sede in ") + sede->Riga() : QString();
    const QString nome = ditta ? ditta->RagioneSociale : QString();
    const QString codiceFiscale = ditta ? ditta->CodiceFiscale : QString();
    p.Font().Size = 14;
    centrata(p, nome);
    p.StampaTesto(QStringLiteral(" "), peDEFAULT, 0, 0, true);
    p.Font().Size = 12;
    centrata(p, testoSede);
    // A label whose value is missing is left out, a line without any value with it.
    const auto etichetta = [](const QString& nome, const QString& valore) {
        return valore.trimmed().isEmpty() ? QString() : nome + valore;
    };
    const QString fiscale = IntestazioneStampa::Unisci(
        {etichetta(QStringLiteral("P.Iva "), ditta ? ditta->PartitaIva : QString()),
         etichetta(QStringLiteral("C.F. "), codiceFiscale)});
    if (!fiscale.isEmpty()) centrata(p, fiscale);
    if (cee) {
        const QString capitale = QStringLiteral("#,##0.00");
        const auto importo = [&](const vb::Variante& v) {
            return v.IsNull() || v.IsEmpty() ? QString() : vb::Format(v, capitale);
        };
        const QString capitali = IntestazioneStampa::Unisci(
            {etichetta(QStringLiteral("Capitale sociale E. "), importo(cee->CapitaleSociale)),
             etichetta(QStringLiteral("versato E. "), importo(cee->CapitaleVersato))});
        if (!capitali.isEmpty()) centrata(p, capitali);
        const QString registro =
            cee->RegistroImprese.trimmed().isEmpty()
                ? QStringLiteral("Registro imprese: ")
                : QStringLiteral("Registro imprese di ") + cee->RegistroImprese + QStringLiteral(": ");
        if (!codiceFiscale.trimmed().isEmpty()) centrata(p, registro + codiceFiscale);
        if (!cee->ReaNumero.isEmpty())
            centrata(p, IntestazioneStampa::Unisci(
                            {QStringLiteral("R.E.A."), cee->Rea, QStringLiteral("n. ") + cee->ReaNumero},
                            QStringLiteral(" ")));
    }
    p.StampaTesto(QStringLiteral(" "), peDEFAULT, 0, 0, true);
    p.Font().Size = 14;
    centrata(p, QStringLiteral("Bilancio ") +
                    (o.abbreviato ? QStringLiteral("abbreviato") : QStringLiteral("esteso")) +
                    QStringLiteral(" al ") + o.dataAttuale);
    p.StampaTesto(QStringLiteral(" "), peDEFAULT, 0, 0, true);
    p.StampaTesto(QStringLiteral(" "), peDEFAULT, 0, 0, true);
    p.Font().Size = 10;
}

// The texts that end a row's caption line: the row's amounts, the dates of a section, or the
// amounts of the merged total line that follows (same level and bold, so the same font).
std::pair<QString, QString> fineRigaDidascalia(const Opzioni& o, const RigaStampa& r,
                                               const RigaStampa* seguente) {
    if (r.ConImporti) return {r.TestoAttuale(), r.TestoPrecedente()};
    if (r.Sezione) return {o.dataAttuale, o.dataPrecedente};
    if (seguente && seguente->Unita && seguente->ConImporti)
        return {seguente->TestoAttuale(), seguente->TestoPrecedente()};
    return {};
}

// The lines of a row's caption at its column in the current font, wrapped so that it ends
// before the amounts of its line, which stand on its last line. Nine captions are split at a
// fixed point; a part that still does not fit wraps as well.
QStringList righeDidascalia(QDPrinterEngine& p, const Colonne& c, const RigaStampa& r, const QString& attuale,
                            const QString& precedente) {
    const double colonna = 14 + 4 * r.Livello;
    double fine = kFineRiga;
    if (!precedente.isEmpty()) fine = c.precedente - p.LarghezzaTesto(precedente) - kSpazio;
    if (!attuale.isEmpty()) fine = c.attuale - p.LarghezzaTesto(attuale) - kSpazio;
    const long larghezza = std::max(20L, long(std::floor(fine - colonna)));
    DueRighe due;
    const QStringList parti = DidascaliaSuDueRighe(r.Didascalia, r.SubCodice, r.Denominazione, &due)
                                  ? QStringList{due.prima, due.seconda}
                                  : QStringList{r.Didascalia};
    // A first part of a split caption has its line to itself: it only has to end in the page.
    QStringList righe;
    for (qsizetype i = 0; i < parti.size(); ++i) {
        const QString& parte = parti[i];
        const long spazio = i + 1 < parti.size() ? long(std::floor(kFineRiga - colonna)) : larghezza;
        if (p.LarghezzaTesto(parte) <= spazio) {
            righe << parte;
            continue;
        }
        // Broken at its blanks while every word fits the space (a formula such as
        // "(A-B+-C+-D+-E)" stays whole); a word wider than the space wraps as the column wraps.
        const QStringList parole = parte.split(u' ', Qt::SkipEmptyParts);
        const bool interi = std::all_of(parole.cbegin(), parole.cend(),
                                        [&](const QString& w) { return p.LarghezzaTesto(w) <= spazio; });
        for (const QString& linea : interi ? p.RigheAParole(parte, spazio) : p.RigheTesto(parte, spazio))
            righe << linea.trimmed();
    }
    return righe;
}

void didascalia(QDPrinterEngine& p, const RigaStampa& r, const QStringList& righe) {
    const double colonna = 14 + 4 * r.Livello;
    for (qsizetype i = 0; i < righe.size(); ++i) {
        if (i > 0) p.RigaSuccessiva();
        p.StampaTesto(righe[i], peSINISTRA, 0, colonna, false);
    }
}

const RigaStampa* dopo(const std::vector<RigaStampa>& righe, size_t i) {
    return i + 1 < righe.size() ? &righe[i + 1] : nullptr;
}

// Keeping items whole. The font of a row, as riga() sets it.
void fontRiga(FontStampante& f, const RigaStampa& r) {
    if (const auto d = dimensione(r.Livello)) f.Size = *d;
    f.Bold = r.Grassetto;
}

// The height (mm) that a row's own lines take, the empty line before it apart: the rule above
// a total, the caption's lines, the blank line under a section's rule, the two lines of the
// difference between value and costs of production. A merged total line takes none: its
// amounts stand on its heading's line.
double altezzaRiga(QDPrinterEngine& p, const Opzioni& o, const Colonne& c,
                   const std::vector<RigaStampa>& righe, size_t i) {
    const RigaStampa& r = righe[i];
    fontRiga(p.Font(), r);
    qsizetype linee = (r.RigaSopra ? 1 : 0) + (r.Sezione ? 1 : 0) + (r.Differenza ? 2 : 0);
    if (!r.Unita) {
        const auto [attuale, precedente] = fineRigaDidascalia(o, r, dopo(righe, i));
        linee += righeDidascalia(p, c, r, attuale, precedente).size();
    }
    return double(linee) * p.AltezzaRiga();
}

// A row whose line carries no amount (a heading, a section's title with its dates) is never a
// page's last line: it shares its page with the row after it.
bool conLaSeguente(const std::vector<RigaStampa>& righe, size_t i) {
    const RigaStampa* s = dopo(righe, i);
    return !righe[i].ConImporti && s && !(s->Unita && s->ConImporti);
}

// The height of a row with the rows it keeps on its page: itself and, while a row carries no
// amount, the next one with its empty line. Measured in each row's font; the font in use is
// put back.
double altezzaDaTenereInsieme(QDPrinterEngine& p, const Opzioni& o, const Colonne& c,
                              const std::vector<RigaStampa>& righe, size_t i) {
    const float dimensioneInUso = p.Font().Size;
    const bool grassettoInUso = p.Font().Bold;
    double altezza = altezzaRiga(p, o, c, righe, i);
    for (size_t j = i; conLaSeguente(righe, j); ++j) {
        fontRiga(p.Font(), righe[j + 1]);
        if (righe[j + 1].RigaVuotaPrima) altezza += p.AltezzaRiga();
        altezza += altezzaRiga(p, o, c, righe, j + 1);
    }
    p.Font().Size = dimensioneInUso;
    p.Font().Bold = grassettoInUso;
    return altezza;
}

// The amount columns of the printout: the previous year's ends at 190 mm and the current
// year's 30 mm before it, or further to the left where the widest text of the previous year's
// column (an amount, a date, a rule; each in its row's font) needs it, so that it stands at
// least kSpazio from the current year's. The same columns on every page.
Colonne colonne(QDPrinterEngine& p, const Opzioni& o, const std::vector<RigaStampa>& righe) {
    QList<TestiNelFont> testi;
    FontStampante font = p.Font();
    for (const RigaStampa& r : righe) {
        fontRiga(font, r);
        TestiNelFont& riga = testi.emplace_back(TestiNelFont{font, {}});
        if (r.ConImporti) riga.testi << r.TestoPrecedente();
        if (r.Sezione) riga.testi << o.dataPrecedente;
        if (r.RigaSopra || r.Differenza) riga.testi << kRigaTotale;
        if (r.Differenza) riga.testi << r.TestoDifferenza(1);
    }
    const double larghezza = p.LarghezzaMassima(testi);
    Colonne c;
    c.attuale = c.precedente - std::max(c.precedente - c.attuale, larghezza + kSpazio);
    return c;
}

// A row of the print chart (and, for a heading, the page break that keeps it with its items).
void riga(QDPrinterEngine& p, const Opzioni& o, const Colonne& c, const std::vector<RigaStampa>& righe,
          size_t i) {
    const RigaStampa& r = righe[i];
    if (const auto d = dimensione(r.Livello)) p.Font().Size = *d;
    if (r.RigaVuotaPrima) {
        p.StampaTesto(QStringLiteral(" "), peDEFAULT, 0, 0, true);
        p.StampaTesto(QStringLiteral(" "), peDEFAULT, 0, 0, false);
    }
    p.TieniInsieme(altezzaDaTenereInsieme(p, o, c, righe, i));
    p.Font().Bold = r.Grassetto;
    if (r.RigaSopra) {
        p.RigaSuccessiva();
        p.StampaTesto(kRigaTotale, peDESTRA, 0, c.attuale, false);
        p.StampaTesto(kRigaTotale, peDESTRA, 0, c.precedente, false);
    }
    if (!r.Unita) {
        p.RigaSuccessiva();
        const auto [attuale, precedente] = fineRigaDidascalia(o, r, dopo(righe, i));
        didascalia(p, r, righeDidascalia(p, c, r, attuale, precedente));
    }
    if (r.ConImporti) {
        p.StampaTesto(r.TestoAttuale(), peDESTRA, 0, c.attuale, false);
        p.StampaTesto(r.TestoPrecedente(), peDESTRA, 0, c.precedente, false);
    }
    if (r.Sezione) {
        p.StampaTesto(o.dataAttuale, peDESTRA, 0, c.attuale, false);
        p.StampaTesto(o.dataPrecedente, peDESTRA, 0, c.precedente, false);
        // The rule under the dates ends with the amount columns, whatever the font.
        p.StampaTesto(p.Tratteggio(14, c.precedente, kTrattiSezione), peSINISTRA, 0, 14, true);
        p.StampaTesto(QStringLiteral(" "), peDEFAULT, 0, 0, false);
    }
    if (r.Differenza) {
        p.RigaSuccessiva();
        p.StampaTesto(kRigaTotale, peDESTRA, 0, c.attuale, false);
        p.StampaTesto(kRigaTotale, peDESTRA, 0, c.precedente, true);
        p.StampaTesto(QStringLiteral("DIFFER. TRA VALORE E COSTI DI PRODUZIONE"), peSINISTRA, 0, 18, false);
        p.StampaTesto(r.TestoDifferenza(0), peDESTRA, 0, c.attuale, false);
        p.StampaTesto(r.TestoDifferenza(1), peDESTRA, 0, c.precedente, false);
    }
}

}  // namespace

bool DidascaliaSuDueRighe(const QString& didascalia, const QString& sub, const QString& nome,
                          DueRighe* righe) {
    struct Caso {
        const char* didascalia;  // the whole caption, or
        const char* sub;         // the sub-code and
        const char* nome;        // the name (a null sub-code: the name alone)
        const char* prima;
        const char* seconda;
    };
    static const Caso casi[] = {
        {"TOTALE TRATTAMENTO DI FINE RAPPORTO DI LAVORO SUBORDINATO", nullptr, nullptr,
         "TOTALE TRATTAMENTO DI FINE RAPPORTO DI LAVORO", "SUBORDINATO"},
        {nullptr, "C", "TRATTAMENTO DI FINE RAPPORTO DI LAVORO SUBORDINATO",
         "C) TRATTAMENTO DI FINE RAPPORTO DI LAVORO", "SUBORDINATO"},
        {"TOTALE ATTIVITA' FINANZIARIE CHE NON COSTITUISCONO IMMOBILIZZAZIONI", nullptr, nullptr,
         "TOTALE ATTIVITA' FINANZIARIE CHE NON COSTITUISCONO", "IMMOBILIZZAZIONI"},
        {nullptr, "III", "ATTIVITA' FINANZIARIE CHE NON COSTITUISCONO IMMOBILIZZAZIONI",
         "III) ATTIVITA' FINANZIARIE CHE NON COSTITUISCONO", "IMMOBILIZZAZIONI"},
        {"TOTALE Debiti verso Istituti di previdenza e di sicurezza sociale", nullptr, nullptr,
         "TOTALE Debiti verso Istituti di previdenza e di sicurezza", "sociale"},
        {"TOTALE Conti d'ordine del sistema improprio beni altrui presso di noi", nullptr, nullptr,
         "TOTALE Conti d'ordine del sistema improprio beni altrui", "presso di noi"},
        {nullptr, "1", "Conti d'ordine del sistema improprio beni altrui presso di noi",
         "1) Conti d'ordine del sistema improprio beni altrui", "presso di noi"},
        {nullptr, nullptr, "Variazioni rimanenze prodotti in lavorazione, semilavorazione e finiti",
         "2) Variazioni rimanenze prodotti in lavorazione, semilavorazione", "e finiti"},
        {nullptr, nullptr, "Variazioni rimanenze materie prime, sussidiarie,di consumo e merci",
         "11) Variazioni rimanenze materie prime, sussidiarie,", "di consumo e merci"},
    };
    for (const Caso& c : casi) {
        const bool vale = c.didascalia
                              ? didascalia == QLatin1String(c.didascalia)
                              : (!c.sub || sub == QLatin1String(c.sub)) && nome == QLatin1String(c.nome);
        if (!vale) continue;
        if (righe) *righe = DueRighe{QString::fromLatin1(c.prima), QString::fromLatin1(c.seconda)};
        return true;
    }
    return false;
}

void Stampa(const Opzioni& o, QWidget* finestra) {
    try {
        std::unique_ptr<PianoStampa> piano = std::make_unique<PianoStampa>(o.abbreviato, o.conContiZero);
        const auto ditta = IntestazioneStampa::LeggiDitta();
        const auto cee = IntestazioneStampa::LeggiDatiCee();
        GuardiaStampa prn;
        prn->FormParent(finestra);
        prn->Orientamento(peVERTICALE);
        prn->MemorizzaFont();
        prn->NomeFile(GuardiaStampa::NomeFile(o.abbreviato ? QStringLiteral("bilancio-abbreviato")
                                                           : QStringLiteral("bilancio-esteso")));
        testata(*prn, ditta, cee);
        piede(*prn);
        if (!prn->IniziaStampa(QStringLiteral("Bilancio ufficiale"), 10, 10, 5, 5, 0)) return;
        prn->PiedePaginaFisso(true);
        intestazioneDitta(*prn, o, ditta, cee);
        // The rows are read first: a heading's line carries the amounts of a merged total
        // line that follows it, and its caption makes room for them.
        std::vector<RigaStampa> righe;
        for (RigaStampa r; piano->Successiva(r);) righe.push_back(r);
        const Colonne c = colonne(*prn, o, righe);
        for (size_t i = 0; i < righe.size() && !prn->StampaInterrotta(); ++i) riga(*prn, o, c, righe, i);
        prn.Chiudi();
    } catch (const vb::Errore& e) {
        vb::MsgBox(QStringLiteral("Errore %1 durante la stampa del bilancio:\n%2\n\nStampa interrotta.")
                       .arg(e.Number())
                       .arg(e.Description()),
                   vb::vbCritical, QString(), finestra);
    }
}

}  // namespace StampaBilancio
