// Page breaks of the printouts as the PDF a user gets, read back page by page by pdftotext
// -bbox: the balance sheet in both formats and the reclassified statements with their account
// details, for the demonstration company and for companies whose filled items are drawn at
// random, so that wrapped captions, headings and rows of several lines fall at every place of a
// page. No item may have its lines on two pages (a caption's lines, a rule and the total under
// it, a detail and the rest of its text), and no heading may be a page's last body line.
#include "StampeAnno.h"
#include "analysis/CalcoloIndici.h"
#include "analysis/ImpostazioniProspetto.h"
#include "analysis/ProspettoRiclassificato.h"
#include "analysis/StampeAnalisi.h"
#include "balance/InteressiDeducibili.h"
#include "balance/SalvataggioBilancio.h"
#include "balance/StampaBilancio.h"
#include "formframe/GrigliaDati.h"
#include "platform/vb/Formato.h"
#include "tests/notes/EsercizioProva.h"
#include "tests/printengine/AmbienteStampa.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QWidget>
#include <functional>
#include <iostream>

namespace {

using prova::RigaPdf;

// How a printout places an item's lines: the balance puts the amounts on a caption's last line
// (its other lines come before it), the column printouts on a row's first line (the rest of a
// wrapped cell comes after it).
enum class Importi { InFondo, InCima };

struct Interruzioni {
    int pagine = 0;
    int tagliate = 0;  // items whose lines stand on two pages
    int isolati = 0;   // headings left as a page's last body line
    QStringList casi;
};

bool valore(const RigaPdf& r) {
    static const QRegularExpression numero(QStringLiteral("^\\(?-?[0-9.]+(,[0-9]+)?\\)?$"));
    const prova::ParolaPdf& ultima = r.parole.last();
    return numero.match(ultima.testo).hasMatch() && ultima.xMax > 0.6 * ultima.larghezzaPagina;
}

bool regola(const RigaPdf& r) {
    for (const prova::ParolaPdf& p : r.parole)
        if (p.testo.count(u'-') + p.testo.count(u'_') != p.testo.size()) return false;
    return true;
}

// The body lines of each page: the lines of the page header and footer are those that stand at
// the same height with the same text (digits apart: the page number) on every page.
QList<QList<RigaPdf>> corpi(const QString& pdf) {
    QList<QList<RigaPdf>> pagine;
    for (const RigaPdf& r : prova::RighePdf(pdf)) {
        while (pagine.size() < r.pagina) pagine << QList<RigaPdf>();
        pagine[r.pagina - 1] << r;
    }
    const auto chiave = [](const RigaPdf& r) {
        return QString::number(qRound(r.yMin)) + u'|' + QString(r.testo).remove(QRegularExpression("[0-9]"));
    };
    QHash<QString, int> volte;
    for (const QList<RigaPdf>& p : pagine) {
        QSet<QString> viste;
        for (const RigaPdf& r : p) viste.insert(chiave(r));
        for (const QString& k : viste) ++volte[k];
    }
    for (QList<RigaPdf>& p : pagine)
        p.removeIf(
            [&](const RigaPdf& r) { return pagine.size() > 1 && volte.value(chiave(r)) == pagine.size(); });
    return pagine;
}

// titolo tells a heading row where the page alone cannot (a heading of the same font and column
// as the rest of a cell).
Interruzioni Analizza(const QString& nome, const QString& pdf, Importi importi,
                      const std::function<bool(const RigaPdf&)>& titolo = {}) {
    Interruzioni e;
    const QList<QList<RigaPdf>> pagine = corpi(pdf);
    e.pagine = int(pagine.size());
    const auto altezza = [](const RigaPdf& r) { return r.yMax - r.yMin; };
    for (qsizetype k = 0; k + 1 < pagine.size(); ++k) {
        if (pagine[k].isEmpty() || pagine[k + 1].isEmpty()) continue;
        const RigaPdf& ultima = pagine[k].last();
        const RigaPdf& prima = pagine[k + 1].first();
        const QString dove =
            QStringLiteral("%1 p.%2: \"%3\" | \"%4\"").arg(nome).arg(k + 1).arg(ultima.testo, prima.testo);
        const bool stessoCarattere = std::abs(altezza(prima) - altezza(ultima)) < 0.6;
        if (regola(ultima)) {
            ++e.tagliate;  // a rule belongs to the total under it
            e.casi << QStringLiteral("regola staccata dal totale, ") + dove;
        } else if (!valore(ultima)) {
            // The rest of a wrapped cell ends its row (going up its lines, in one font, meets
            // the row's amounts); a caption line without its amounts goes on on the next page,
            // or is a heading left alone.
            if (importi == Importi::InCima && !(titolo && titolo(ultima))) {
                qsizetype j = pagine[k].size() - 1;
                while (j > 0 && !valore(pagine[k][j]) && !regola(pagine[k][j - 1]) &&
                       pagine[k][j].xMin > pagine[k][j - 1].xMin - 0.5 &&
                       std::abs(altezza(pagine[k][j - 1]) - altezza(pagine[k][j])) < 0.6)
                    --j;
                if (valore(pagine[k][j])) continue;
            }
            if (importi == Importi::InFondo && std::abs(prima.xMin - ultima.xMin) < 1 && stessoCarattere) {
                ++e.tagliate;
                e.casi << QStringLiteral("voce divisa, ") + dove;
            } else {
                ++e.isolati;
                e.casi << QStringLiteral("intestazione in fondo alla pagina, ") + dove;
            }
        } else if (importi == Importi::InCima && !valore(prima) && !regola(prima) &&
                   prima.xMin > ultima.xMin - 0.5 && stessoCarattere && !(titolo && titolo(prima))) {
            ++e.tagliate;  // the rest of a wrapped cell, away from its row
            e.casi << QStringLiteral("riga divisa, ") + dove;
        }
    }
    return e;
}

class PaginazioneStampe : public StampeAnno {
  protected:
    void controlla(const QString& nome, Importi importi,
                   const std::function<bool(const RigaPdf&)>& titolo = {}) {
        const QString pdf = ultimoPdf();
        if (pdf.isEmpty()) return;
        const Interruzioni e = Analizza(nome, pdf, importi, titolo);
        std::cout << nome.toStdString() << ": " << e.pagine << " pagine, voci tagliate " << e.tagliate
                  << ", intestazioni isolate " << e.isolati << std::endl;
        pagine += e.pagine;
        ++stampati;
        casi += e.casi;
    }

    // The balance in both formats and the three statements with their non-zero details.
    void StampaTutto(const QString& ditta) {
        StampaBilanci(ditta, [&](const QString& nome) { controlla(nome, Importi::InFondo); });
        StampaProspetti(ditta, false, [&](const QString& nome) { controlla(nome, Importi::InCima); });
    }

    int stampati = 0;
    int pagine = 0;
    QStringList casi;
};

TEST_F(PaginazioneStampe, AziendaDimostrativa) {
    prova::EsercizioProva anno(true);
    ASSERT_FALSE(SalvataggioBilancio::SalvaEsercizioConProspetti().has_value());
    StampaTutto("DEMO");
    EXPECT_EQ(stampati, 5);
    EXPECT_TRUE(casi.isEmpty()) << casi.join('\n').toStdString();
}

// Sixteen companies, each with a random half of the chart's items filled (whole euros up to
// seven digits, some negative): the printed lines before each break change from one company to
// the next, so every wrapped caption and heading meets the foot of a page in some of them.
TEST_F(PaginazioneStampe, AziendeConVociCasuali) {
    for (quint32 seme = 1; seme <= 16; ++seme) {
        SCOPED_TRACE(seme);
        prova::EsercizioProva anno;
        QRandomGenerator caso(seme);
        db::Recordset voci;
        voci.Open("SELECT CodiceCee FROM PianoContiCee WHERE Tipo IS NULL OR Tipo <> 'M'",
                  prova::g::Connessione("dbEsercizio"));
        QStringList codici;
        for (; !voci.Eof(); voci.MoveNext()) codici << voci.Value(0).testo();
        voci.Close();
        ASSERT_GT(codici.size(), 150);
        for (const QString& codice : codici) {
            if (caso.bounded(2u) == 0) continue;
            QString importi[2];
            for (QString& importo : importi) {
                qint64 v = 1 + qint64(caso.bounded(9999999u));
                if (caso.bounded(8u) == 0) v = -v;
                importo = QString::number(v);
            }
            anno.Importi(codice, importi[0], importi[1]);
        }
        const auto errore = SalvataggioBilancio::SalvaEsercizioConProspetti();
        ASSERT_FALSE(errore.has_value()) << errore->Description().toStdString();
        StampaTutto(QStringLiteral("azienda %1").arg(seme));
    }
    std::cout << "stampe " << stampati << ", pagine " << pagine << ", interruzioni errate " << casi.size()
              << std::endl;
    EXPECT_EQ(stampati, 16 * 5);
    EXPECT_TRUE(casi.isEmpty()) << casi.join('\n').toStdString();
}

// The ratio groups and the deductible interest with many more rows than a year gives, their
// headings, formulas and descriptions of several lines: on sixteen layouts no group heading is
// left at a page's foot and no row is cut.
TEST_F(PaginazioneStampe, IndiciEInteressiDiMolteRighe) {
    prova::EsercizioProva anno(true);
    const QString parole[] = {"Passivita'", "consolidate", "correnti", "Capitale", "di", "finanziamento",
                              "Mezzi",      "propri",      "Attivo",   "fisso",    "+",  "/"};
    for (quint32 seme = 1; seme <= 16; ++seme) {
        SCOPED_TRACE(seme);
        QRandomGenerator caso(seme);
        const auto frase = [&](int minimo, int massimo) {
            QStringList t;
            for (int i = minimo + int(caso.bounded(quint32(massimo - minimo + 1))); i > 0; --i)
                t << parole[caso.bounded(quint32(std::size(parole)))];
            return t.join(u' ');
        };
        std::vector<std::vector<qdGriglia::Cella>> righe;
        for (int gruppo = 0; gruppo < 8; ++gruppo) {
            for (int i = 0, n = 3 + int(caso.bounded(6u)); i <= n; ++i) {
                std::vector<qdGriglia::Cella> r(CalcoloIndici::kColonne);
                const bool titolo = i == 0;
                r[CalcoloIndici::kDescrizione - 1].testo = titolo ? frase(2, 7).toUpper() : frase(2, 6);
                r[CalcoloIndici::kDescrizioneFormula - 1].testo = titolo ? QString() : frase(2, 14);
                r[CalcoloIndici::kIndiceAttuale - 1].testo = titolo ? QString() : QStringLiteral("0,437");
                r[CalcoloIndici::kIndicePrecedente - 1].testo = titolo ? QString() : QStringLiteral("1,465");
                r[CalcoloIndici::kLivello - 1].valore = vb::Valuta::daIntero(titolo ? 1 : 2);
                r[CalcoloIndici::kLivello - 1].conValore = true;
                righe.push_back(std::move(r));
            }
        }
        qdGriglia::ModelloGriglia g;
        g.ImpostaColonne(CalcoloIndici::kColonne);
        g.Carica(std::move(righe));
        ASSERT_TRUE(StampeAnalisi::StampaIndici(g, &finestra, "Indici", "31/12/2010", "31/12/2009"));
        controlla(QStringLiteral("indici %1").arg(seme), Importi::InCima);

        QList<InteressiDeducibili::CelleRiga> interessi;
        for (int i = 0; i < 70; ++i) {
            const bool titolo = caso.bounded(4u) == 0;
            interessi << InteressiDeducibili::CelleRiga{
                titolo ? QStringLiteral(" ") : QStringLiteral("EC.C.%1").arg(i),
                titolo ? frase(1, 4).toUpper() : frase(1, 16),
                titolo ? QStringLiteral(" ") : QStringLiteral("%1").arg(1000 + i),
                titolo || caso.bounded(2u) ? QStringLiteral(" ") : QStringLiteral("12.345")};
        }
        InteressiDeducibili::StampaInteressiDeducibili(interessi, &finestra);
        // The headings of these rows are in capitals, their descriptions are not.
        controlla(QStringLiteral("interessi %1").arg(seme), Importi::InCima,
                  [](const RigaPdf& r) { return r.testo == r.testo.toUpper(); });
    }
    EXPECT_EQ(stampati, 32);
    EXPECT_TRUE(casi.isEmpty()) << casi.join('\n').toStdString();
}

}  // namespace
