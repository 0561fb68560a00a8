// Figures as wide as the balance makes them and headings as long as the company's fields allow,
// in every printout with amount columns, read back as the PDF a user gets (pdftotext -bbox):
// the balance sheet in both formats, the deductible interest, the three reclassified statements
// with their account details and the four ratio groups; the notes' schedules and the registers'
// schedules turned into PDF by the office suite. No two figures of a line may stand closer than
// a blank, no figure may run into another or be split over two lines of its cell, no word may
// lie beyond the page's margins. The widths come from the figures themselves and the published
// advances of the faces (Liberation Sans and Serif, metric twins of Arial and Times New Roman).
#include "StampeAnno.h"
#include "analysis/CalcoloIndici.h"
#include "balance/InteressiDeducibili.h"
#include "balance/SalvataggioBilancio.h"
#include "company/ProspettiRegistri.h"
#include "notes/RtfProspetto.h"
#include "notes/mMacro.h"
#include "notes/qdRichText.h"
#include "support/ConversioneRtf.h"
#include "tests/notes/EsercizioProva.h"

#include <QRegularExpression>
#include <cmath>
#include <functional>

namespace {

using prova::ParolaPdf;
using prova::RigaPdf;

constexpr double kPuntiPerMm = 72 / 25.4;
// The virtual A4 prints from 4 mm inside each edge, and the PDF draws that printable area from
// the page's corner: a margin of m mm from the paper's edge stands at m - 4 mm from the PDF
// page's left edge, and the right one at 210 - m - 4 mm.
constexpr double kNonStampabile = 4;

// A figure as the printouts write it: digits grouped by three with dots, two decimals or more
// (cents, percentages, ratios) after a comma, a negative in parentheses or after a minus.
bool Cifra(const QString& t) {
    static const QRegularExpression e(QStringLiteral(
        "^(\\([0-9]{1,3}(\\.[0-9]{3})*(,[0-9]{2,})?\\)|-?[0-9]{1,3}(\\.[0-9]{3})*(,[0-9]{2,})?)$"));
    return e.match(t).hasMatch();
}

// A word made of the characters of figures, with a separator: a figure, or figures run together
// or cut (a plain run of digits is a code, a postcode, a year).
bool DiCifre(const QString& t) {
    static const QRegularExpression e(QStringLiteral("^[-(]?[0-9][0-9.,()-]*$"));
    return e.match(t).hasMatch() && (t.contains(u'.') || t.contains(u','));
}

// The advance of a figure's character in thousandths of the em: the same in Arial and Times
// New Roman for the digits' share of the width up to the separators, which differ.
double Avanzamento(QChar c, bool serif) {
    if (c.isDigit()) return serif ? 500 : 556;
    if (c == u'.' || c == u',') return serif ? 250 : 278;
    return 333;  // "(", ")", "-"
}

// The em of a figure's word, from its width and its characters; a blank is 0.278 em in Arial.
double Em(const ParolaPdf& p) {
    double somma = 0;
    for (QChar c : p.testo) somma += Avanzamento(c, false);
    return (p.xMax - p.xMin) * 1000 / somma;
}

QString Descrivi(const ParolaPdf& p) {
    return QStringLiteral("\"%1\" p.%2 (%3,%4)-(%5,%6)")
        .arg(p.testo)
        .arg(p.pagina)
        .arg(p.xMin, 0, 'f', 1)
        .arg(p.yMin, 0, 'f', 1)
        .arg(p.xMax, 0, 'f', 1)
        .arg(p.yMax, 0, 'f', 1);
}

// What a PDF of a printout shows wrong: a word beyond the margins (mm from the paper's edges;
// within the page for a printout without margins),
// figures run together or cut, two figures of a line closer than a blank. The widest figures
// are counted: the digits of the widest, and how many lines carry two figures of ten digits.
struct Esito {
    QStringList difetti;
    int cifreMassime = 0;
    int coppieDieciCifre = 0;
};

Esito Esamina(const QString& nome, const QString& pdf, double margine) {
    Esito e;
    const QList<RigaPdf> righe = prova::RighePdf(pdf);
    if (righe.isEmpty()) e.difetti << nome + ": nessuna parola";
    const auto cifre = [](const QString& t) {
        return int(QString(t).remove(QRegularExpression("[^0-9]")).size());
    };
    for (const RigaPdf& r : righe) {
        const ParolaPdf* prima = nullptr;
        int dieci = 0;
        for (const ParolaPdf& p : r.parole) {
            const double sinistra = std::max(0.0, (margine - kNonStampabile) * kPuntiPerMm);
            const double destra =
                std::min(p.larghezzaPagina, p.larghezzaPagina - (margine + kNonStampabile) * kPuntiPerMm);
            if (p.xMin < sinistra - 0.2 || p.xMax > destra + 0.2)
                e.difetti << nome + ": fuori dai margini " + Descrivi(p) + " nella riga \"" + r.testo + "\"";
            if (!DiCifre(p.testo)) {
                if (!p.testo.isEmpty()) prima = nullptr;
                continue;
            }
            if (!Cifra(p.testo)) {
                e.difetti << nome + ": cifre unite o spezzate " + Descrivi(p) + " nella riga \"" + r.testo +
                                 "\"";
                prima = nullptr;
                continue;
            }
            e.cifreMassime = std::max(e.cifreMassime, cifre(p.testo));
            if (cifre(p.testo) >= 10) ++dieci;
            if (prima) {
                const double bianco = 0.278 * Em(*prima);
                if (p.xMin - prima->xMax < bianco - 0.25)
                    e.difetti
                        << nome + QStringLiteral(": meno di un bianco (%1 pt) tra ").arg(bianco, 0, 'f', 1) +
                               Descrivi(*prima) + " e " + Descrivi(p);
            }
            prima = &p;
        }
        if (dieci >= 2) ++e.coppieDieciCifre;
    }
    return e;
}

// Every figure of an RTF table's PDF whole in its cell: no word of figures cut, and the figures
// the test expects each found as one word.
QStringList EsaminaTabella(const QString& nome, const QString& pdf, const QStringList& attese) {
    QStringList difetti;
    QStringList parole;
    for (const ParolaPdf& p : prova::ParolePdf(pdf)) {
        parole << p.testo;
        if (DiCifre(p.testo) && !Cifra(p.testo)) difetti << nome + ": importo spezzato " + Descrivi(p);
    }
    if (parole.isEmpty()) difetti << nome + ": nessuna parola";
    for (const QString& a : attese)
        if (!parole.contains(a)) difetti << nome + ": manca \"" + a + "\" intero";
    return difetti;
}

// A company whose every leaf item carries the same amounts, so that the totals reach ten and
// eleven digits, with the longest names and address the fields allow.
struct Caso {
    const char* nome;
    qint64 attuale, precedente;  // of every leaf item of the full chart
};

struct Intestazione {
    const char* nome;
    const char* ragioneSociale;  // 60 characters at most
    const char* indirizzo;       // 35
    const char* cap;             // 5
    const char* comune;          // 40
    const char* provincia;       // 2
    const char* registro;        // 30
};

const Intestazione kIntestazioni[] = {
    {"sede del caso segnalato", "SOCIETA' PER LE COSTRUZIONI ABRUZZESI DEL VASTESE S.R.L.",
     "VIA MONTE GRAPPA E MONTE PASUBIO 12", "67020", "SAN VALENTINO IN ABRUZZO CITERIORE", "PE", "CHIETI"},
    {"lettere larghe in ogni campo", "MMMMMMMMMMMMMMMMMMM WWWWWWWWWWWWWWWWWWWW MMMMMMMMMMMMMMMMMMM",
     "WWWWWWWWWWWWWWWW MMMMMMMMMMMMMMMMMM", "99999", "WWWWWWWWWWWWWWWWWWW MMMMMMMMMMMMMMMMMMMM", "MW",
     "WWWWWWWWWWWWWW MMMMMMMMMMMMMMM"},
};

class CifreLarghe : public StampeAnno {
  protected:
    void Azienda(prova::EsercizioProva& anno, const Caso& caso, const Intestazione& i) {
        db::Connessione& c = anno.c();
        c.Execute(
            "UPDATE DatiDitta SET RagioneSociale = ?, CodiceFiscale = 'RSSMRA80A01H501U', PartitaIva = "
            "'01234567890'",
            {QString::fromUtf8(i.ragioneSociale)});
        // The R.E.A. number as the legal data card stores an empty field: 0.
        c.Execute(
            "INSERT INTO DatiDittaCee (CapitaleSociale, CapitaleVersato, Rea, ReaNumero, RegistroImprese, "
            "BilancioAbbreviato) VALUES (9999999999.99, 9999999999.99, 'ROMA', 0, ?, 0)",
            {QString::fromUtf8(i.registro)});
        c.Execute(
            "INSERT INTO DatiDittaSedi (TipoSede, Indirizzo, CAP, Comune, Provincia) VALUES (1, ?, ?, ?, ?)",
            {QString::fromUtf8(i.indirizzo), QString::fromUtf8(i.cap), QString::fromUtf8(i.comune),
             QString::fromUtf8(i.provincia)});
        db::Recordset voci;
        voci.Open("SELECT CodiceCee FROM PianoContiCee WHERE Completo <> 0 AND (Tipo IS NULL OR Tipo <> 'M')",
                  prova::g::Connessione("dbEsercizio"));
        QStringList codici;
        for (; !voci.Eof(); voci.MoveNext()) codici << voci.Value(0).testo();
        voci.Close();
        ASSERT_GT(codici.size(), 100);
        for (const QString& codice : codici)
            anno.Importi(codice, QString::number(caso.attuale), QString::number(caso.precedente));
        const auto errore = SalvataggioBilancio::SalvaEsercizioConProspetti();
        ASSERT_FALSE(errore.has_value()) << errore->Description().toStdString();
    }

    void controlla(const QString& nome, double margine, bool dieciCifre) {
        const QString pdf = ultimoPdf();
        if (pdf.isEmpty()) return;
        const Esito e = Esamina(nome, pdf, margine);
        difetti += e.difetti;
        // The case must put ten-digit figures side by side where the printout has two columns of
        // amounts, or it proves nothing.
        if (dieciCifre && e.coppieDieciCifre == 0)
            difetti << nome + QStringLiteral(": nessuna riga con due cifre di dieci cifre (massimo %1 cifre)")
                                  .arg(e.cifreMassime);
        ++stampati;
    }

    QStringList difetti;
    int stampati = 0;
};

// The balance (margins of 5 mm), the deductible interest, the statements and the ratio groups
// (margins of 0: the page's edges).
TEST_F(CifreLarghe, DueImportiDiUnaRigaAlmenoUnBiancoDiscosti) {
    const Caso casi[] = {
        {"precedente negativo", 999999999, -999999999},
        {"attuale negativo", -999999999, 999999999},
        {"entrambi negativi", -987654321, -876543219},
    };
    for (const Caso& caso : casi) {
        for (const Intestazione& i : kIntestazioni) {
            SCOPED_TRACE(std::string(caso.nome) + ", " + i.nome);
            prova::EsercizioProva anno;
            Azienda(anno, caso, i);
            const QString ditta = QString::fromUtf8(caso.nome) + ", " + QString::fromUtf8(i.nome);
            StampaBilanci(ditta, [&](const QString& nome) { controlla(nome, 5, true); });
            QList<InteressiDeducibili::CelleRiga> interessi;
            for (const auto& r : InteressiDeducibili::CalcolaInteressiDeducibili().righe)
                interessi << InteressiDeducibili::CelleRiga{r.conto, r.descrizione, r.importo, r.totale};
            InteressiDeducibili::StampaInteressiDeducibili(interessi, &finestra);
            controlla(ditta + " interessi deducibili", 0, false);
            StampaProspetti(ditta, true, [&](const QString& nome) { controlla(nome, 0, true); });
            for (int gruppo = 1; gruppo <= 4; ++gruppo) {
                qdGriglia::ModelloGriglia g;
                ASSERT_TRUE(CalcoloIndici::CalcolaIndici(g, gruppo)) << gruppo;
                ASSERT_TRUE(StampeAnalisi::StampaIndici(g, &finestra, "Indici", fine(), precedente()));
                controlla(ditta + QStringLiteral(" indici gruppo %1").arg(gruppo), 0, false);
            }
        }
    }
    EXPECT_EQ(stampati, 3 * 2 * 10);
    EXPECT_TRUE(difetti.isEmpty()) << difetti.join('\n').toStdString();
}

// The right ends of a printout's columns of figures (points from the page's left edge), from
// the right, with the widest text of each (mm): a column is where at least three figures end
// within a point of one another; its texts are those ending there (their words joined across a
// blank: "-€ 1.234") but the rules of underscores under a heading.
struct ColonnaPdf {
    double fine = 0;
    double cifraPiuLarga = 0;  // the widest text that ends in a figure
    double testoPiuLargo = 0;  // the widest text, figure or not
};

// Where the text that ends with the word begins: the words before it on its line join it while
// less than 1.5 mm stand between them.
double InizioTesto(const QList<ParolaPdf>& parole, const ParolaPdf& ultima) {
    double inizio = ultima.xMin;
    for (bool unita = true; unita;) {
        unita = false;
        for (const ParolaPdf& p : parole)
            if (p.pagina == ultima.pagina && std::abs(p.yMin - ultima.yMin) < 1 && p.xMax < inizio &&
                inizio - p.xMax < 1.5 * kPuntiPerMm) {
                inizio = p.xMin;
                unita = true;
            }
    }
    return inizio;
}

QList<ColonnaPdf> ColonneDiCifre(const QString& pdf) {
    const QList<ParolaPdf> parole = prova::ParolePdf(pdf);
    QList<double> fini;
    for (const ParolaPdf& p : parole)
        if (Cifra(p.testo)) fini << p.xMax;
    std::sort(fini.begin(), fini.end());
    QList<QList<double>> gruppi;
    for (double x : fini) {
        if (gruppi.isEmpty() || x - gruppi.last().last() >= 0.8) gruppi.append(QList<double>());
        gruppi.last() << x;
    }
    QList<ColonnaPdf> colonne;
    for (const QList<double>& g : gruppi) {
        if (g.size() < 3) continue;
        ColonnaPdf c;
        c.fine = g[g.size() / 2];
        for (const ParolaPdf& p : parole) {
            if (std::abs(p.xMax - c.fine) >= 0.8 || p.testo.count(u'_') == p.testo.size()) continue;
            const double larghezza = (p.xMax - InizioTesto(parole, p)) / kPuntiPerMm;
            c.testoPiuLargo = std::max(c.testoPiuLargo, larghezza);
            if (Cifra(p.testo)) c.cifraPiuLarga = std::max(c.cifraPiuLarga, larghezza);
        }
        colonne.prepend(c);
    }
    return colonne;
}

// Each printout's columns of figures stand as far apart as its widest figure needs, that figure
// measured in the font of its own row (the balance's rows print in sizes by level, the
// statements' by level and total, the ratio groups' headings larger): the distance between two
// columns' right ends is the printout's least, or the widest text of the column that sets it
// and the space after it. The widths are those the PDF draws; the layout measures on its own
// device, whose rounding to its pixels makes a text up to 3% wider or narrower.
TEST_F(CifreLarghe, ColonneDiscosteQuantoIlTestoPiuLargoNelCorpoDellaSuaRiga) {
    prova::EsercizioProva anno;
    Azienda(anno, {"precedente negativo", 999999999, -999999999}, kIntestazioni[0]);
    // The distance (mm) between the right ends of columns i and i + 1 (from the right), for the
    // width w of the text that sets it: as the printout places them, with the space after.
    struct Distanza {
        int colonna;
        double minima;
        std::function<double(const QList<ColonnaPdf>&)> testo;  // the widest text that sets it
        std::function<double(double w)> regola;
    };
    const auto spazio = [](double minima) { return [minima](double w) { return std::max(minima, w + 2); }; };
    const auto cifre = [](const QList<int>& colonne) {
        return [colonne](const QList<ColonnaPdf>& c) {
            double w = 0;
            for (int i : colonne) w = std::max(w, i < c.size() ? c[i].cifraPiuLarga : 0);
            return w;
        };
    };
    const QList<Distanza> bilancio{
        {0, 30, [](const QList<ColonnaPdf>& c) { return c[0].testoPiuLargo; }, spazio(30)}};
    const QList<Distanza> prospetto{{0, 15, cifre({0, 2}), spazio(15)},
                                    {1, 25, cifre({1, 3}), spazio(25)},
                                    {2, 15, cifre({0, 2}), spazio(15)}};
    const QList<Distanza> interessi{
        {0, 29, cifre({0, 1}), [](double w) { return std::max(27.0, std::ceil(w + 1)) + 2; }}};
    const QList<Distanza> indici{{0, 20, cifre({0, 1}), spazio(20)}};
    int controllate = 0, allargate = 0;
    const auto esamina = [&](const QString& nome, const QList<Distanza>& distanze) {
        const QString pdf = ultimoPdf();
        ASSERT_FALSE(pdf.isEmpty()) << nome.toStdString();
        const QList<ColonnaPdf> c = ColonneDiCifre(pdf);
        for (const Distanza& d : distanze) {
            ASSERT_GT(c.size(), d.colonna + 1) << nome.toStdString();
            const double w = d.testo(c);
            const double distanza = (c[d.colonna].fine - c[d.colonna + 1].fine) / kPuntiPerMm;
            const double da = d.regola(w * 0.97) - 0.3, a = d.regola(w * 1.03) + 0.3;
            EXPECT_TRUE(distanza >= da && distanza <= a)
                << nome.toStdString() << ", colonne " << d.colonna << " e " << d.colonna + 1 << ": "
                << distanza << " mm, attesi da " << da << " a " << a << " (testo più largo " << w << " mm)";
            ++controllate;
            if (da > d.minima) ++allargate;
        }
    };
    StampaBilanci("", [&](const QString& nome) { esamina(nome, bilancio); });
    QList<InteressiDeducibili::CelleRiga> righe;
    for (const auto& r : InteressiDeducibili::CalcolaInteressiDeducibili().righe)
        righe << InteressiDeducibili::CelleRiga{r.conto, r.descrizione, r.importo, r.totale};
    InteressiDeducibili::StampaInteressiDeducibili(righe, &finestra);
    esamina("interessi deducibili", interessi);
    StampaProspetti("", true, [&](const QString& nome) { esamina(nome, prospetto); });
    for (int gruppo = 1; gruppo <= 4; ++gruppo) {
        qdGriglia::ModelloGriglia g;
        ASSERT_TRUE(CalcoloIndici::CalcolaIndici(g, gruppo)) << gruppo;
        ASSERT_TRUE(StampeAnalisi::StampaIndici(g, &finestra, "Indici", fine(), precedente()));
        esamina(QStringLiteral("indici gruppo %1").arg(gruppo), indici);
    }
    EXPECT_EQ(controllate, 2 + 1 + 3 * 3 + 4);
    // The figures of the case are wide enough to move the columns of the balance and of the
    // statements' amounts, or the case proves nothing.
    EXPECT_GE(allargate, 2 + 3);
}

// The schedules the notes insert, as the office suite lays them out: those generated from the
// balance (their cells of 25 and 30 mm), the balance's own table, and the registers' schedules
// with amounts at the limits of their fields.
TEST_F(CifreLarghe, ImportiInteriNelleCelleDeiProspetti) {
    if (!SuiteUfficioDisponibile()) GTEST_SKIP() << "soffice non installato";
    struct CasoProspetti {
        Caso caso;
        QStringList attese;  // figures of the leaf items and of their variation
    };
    const CasoProspetti casi[] = {
        {{"precedente negativo", 999999999, -999999999},
         {"999.999.999,00", "(999.999.999,00)", "1.999.999.998,00"}},
        {{"attuale negativo", -999999999, 999999999},
         {"(999.999.999,00)", "999.999.999,00", "(1.999.999.998,00)"}},
    };
    for (const CasoProspetti& c : casi) {
        SCOPED_TRACE(c.caso.nome);
        prova::EsercizioProva anno;
        Azienda(anno, c.caso, kIntestazioni[0]);
        const auto importo = [](const char* t) {
            return vb::Variante(*vb::Valuta::daTesto(QString::fromUtf8(t)));
        };
        anno.c().Execute(
            "INSERT INTO Partecipazioni (RagioneSociale, Sede, CapitaleSociale, PatrimonioNetto, "
            "UtilePerditaEsercizio, ValoreDiBilancio, QuoteAzioniPossedute, Percentuale) VALUES ('BETA "
            "S.P.A.', "
            "'ROMA', ?, ?, ?, ?, ?, 100)",
            {importo("999999999999,99"), importo("-999999999999,99"), importo("-999999999999,99"),
             importo("999999999999,99"), importo("999999999999,99")});
        anno.c().Execute(
            "INSERT INTO Soci (NumeroOrdine, CodiceFiscale, RagioneSociale, Quota) VALUES (1, "
            "'RSSMRA80A01H501U', 'GAMMA S.R.L.', ?)",
            {importo("999999999999,99")});
        anno.c().Execute(
            "INSERT INTO Leasing (NumeroOrdine, Descrizione, NumeroContratto, DurataContratto, ValoreCanoni, "
            "OnereFinanziario, Ammortamenti, ValoreCosto, FondoAmmortamento, PercentualeInteresse, "
            "ValoreBilancio) VALUES (1, 'PRESSA', 123456, 60, ?, ?, ?, ?, ?, 99.99, ?)",
            {importo("-999999999999,99"), importo("999999999999,99"), importo("-999999999999,99"),
             importo("999999999999,99"), importo("-999999999999,99"), importo("999999999999,99")});
        QStringList nomi{"Partecipazioni", "Soci", "BeniInLeasing"};
        QList<QByteArray> frammenti{ProspettiRegistri::GeneraRtfPartecipazioni(),
                                    ProspettiRegistri::GeneraRtfSoci(),
                                    ProspettiRegistri::GeneraRtfLeasing()};
        QList<QStringList> attese{{"999.999.999.999,99", "-999.999.999.999,99"},
                                  {"999.999.999.999,99"},
                                  {"999.999.999.999,99", "(999.999.999.999,99)"}};
        // A fixed-asset card of eleven digits with cents (its cells are 30 mm wide).
        const long immobilizzazioni = anno.IdProspetto("AT.B.I");
        ASSERT_GT(immobilizzazioni, 0);
        anno.c().Execute(
            "INSERT INTO MacroDettagli (IDMacro, Sequenza, Descrizione, Colonna1, Colonna2, Livello, Tipo) "
            "VALUES (?, 200, 'IMPIANTO', ?, ?, 5, '')",
            {qint64(immobilizzazioni), importo("9999999999,99"), importo("9999999999,99")});
        nomi << "scheda AT.B.I";
        frammenti << RtfProspetto::CreaRtfProspetto(immobilizzazioni);
        attese << QStringList{"9.999.999.999,99", "19.999.999.999,98"};
        // The notes' comparison tables of an item of twelve digits, which only the import brings.
        anno.Importi("AT.C.IV.03", "999999999999,99", "-999999999999,99");
        for (const char* macro : {"[@CEE_/2AT.C.IV.03]", "[@CEE_/3AT.C.IV.03]"}) {
            nomi << macro;
            frammenti << mMacro::EspandiMacro(macro);
            attese << QStringList{"999.999.999.999,99", "(999.999.999.999,99)"};
        }
        attese.last() << "1.999.999.999.999,98";
        db::Recordset rs;
        rs.Open("SELECT CodiceMacro, ProspettoRtf FROM Macro WHERE ProspettoRtf <> '' ORDER BY CodiceMacro",
                prova::g::Connessione("dbEsercizio"));
        for (; !rs.Eof(); rs.MoveNext()) {
            nomi << rs.Value(0).testo();
            frammenti << rs.Value(1).testo().toLatin1();
            attese << QStringList();
        }
        rs.Close();
        ASSERT_GE(nomi.size(), 14);
        QList<QByteArray> documenti;
        for (const QByteArray& f : frammenti)
            documenti << qdRichText::InizioDocumentoRtf(QString(), false) + f +
                             qdRichText::FineDocumentoRtf();
        const auto pdf = ConvertiDocumenti(documenti, "pdf");
        ASSERT_TRUE(pdf.has_value());
        QStringList viste;
        for (qsizetype i = 0; i < nomi.size(); ++i) {
            const QString file = stampa.cartella.file(QStringLiteral("prospetto%1.pdf").arg(++numero));
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(pdf->at(i));
            f.close();
            difetti += EsaminaTabella(QString::fromUtf8(c.caso.nome) + " " + nomi[i], file, attese[i]);
            for (const ParolaPdf& p : prova::ParolePdf(file)) viste << p.testo;
        }
        // The schedules of two years show the leaf items' figures and their variation whole.
        for (const QString& a : c.attese)
            if (!viste.contains(a))
                difetti << QString::fromUtf8(c.caso.nome) + ": nessun prospetto mostra \"" + a + "\"";
    }
    EXPECT_TRUE(difetti.isEmpty()) << difetti.join('\n').toStdString();
}

// An R.E.A. number that the legal data card left empty (stored as 0), or that is missing, has
// no label in the page header, in the company heading or in the statements' company line.
TEST_F(CifreLarghe, NumeroReaVuotoSenzaEtichetta) {
    struct CasoRea {
        const char* numero;  // SQL
        QStringList righe;   // lines that must be printed; none holds "R.E.A." otherwise
    };
    const CasoRea casi[] = {
        {"0", {}},
        {"NULL", {}},
        {"654321", {"RSSMRA80A01H501U - ALFA S.R.L. - R.E.A. 654321", "R.E.A. ROMA n. 654321"}},
    };
    for (const CasoRea& c : casi) {
        SCOPED_TRACE(c.numero);
        prova::EsercizioProva anno;
        anno.c().Execute("UPDATE DatiDitta SET CodiceFiscale = 'RSSMRA80A01H501U'");
        anno.c().Execute(
            QStringLiteral("INSERT INTO DatiDittaCee (CapitaleSociale, CapitaleVersato, Rea, ReaNumero, "
                           "RegistroImprese) VALUES (10000, 10000, 'ROMA', %1, 'ROMA')")
                .arg(QString::fromLatin1(c.numero)));
        StampaBilancio::Stampa({false, false, fine(), precedente()}, &finestra);
        QStringList stampate;
        for (const RigaPdf& r : prova::RighePdf(ultimoPdf())) stampate << r.testo;
        qdGriglia::ModelloGriglia celle;
        ProspettoRiclassificato p(ImpostazioniProspetto::Finanziario(), celle);
        p.ImpostaEtichette(mDittaInLinea::InizioEsercizioInLinea, mDittaInLinea::FineEsercizioInLinea);
        ASSERT_TRUE(p.CaricaAnalisi());
        ASSERT_TRUE(StampeAnalisi::StampaAnalisi(p, &finestra, false, false));
        for (const RigaPdf& r : prova::RighePdf(ultimoPdf())) stampate << r.testo;
        for (const QString& attesa : c.righe) EXPECT_TRUE(stampate.contains(attesa)) << attesa.toStdString();
        for (const QString& riga : stampate.filter(QStringLiteral("R.E.A.")))
            EXPECT_TRUE(c.righe.contains(riga)) << riga.toStdString();
    }
}

// A caption wraps at its blanks while its words fit: the formula of the result before taxes
// stays whole beside eleven- and twelve-digit figures, in both printouts.
TEST_F(CifreLarghe, FormulaDelRisultatoPrimaDelleImposteIntera) {
    for (const char* importo : {"99999999999", "999999999999"}) {
        SCOPED_TRACE(importo);
        prova::EsercizioProva anno;
        anno.Importi("EC.A.01", importo, importo);
        const auto errore = SalvataggioBilancio::SalvaEsercizioConProspetti();
        ASSERT_FALSE(errore.has_value()) << errore->Description().toStdString();
        for (const bool abbreviato : {false, true}) {
            StampaBilancio::Stampa({abbreviato, false, fine(), precedente()}, &finestra);
            QStringList stampate;
            for (const RigaPdf& r : prova::RighePdf(ultimoPdf())) stampate << r.testo;
            EXPECT_EQ(stampate.filter(QStringLiteral("(A-B+-C+-D+-E)")).size(), 1)
                << abbreviato << "\n"
                << stampate.filter(QStringLiteral("IMPOSTE")).join('\n').toStdString();
        }
    }
}

}  // namespace
