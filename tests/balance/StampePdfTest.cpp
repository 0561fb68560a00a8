// Every printout of the program as the PDF a user gets, read back by pdftotext -bbox: the
// balance sheet in both formats, the deductible interest, the three reclassified statements
// and the four ratio groups, and the schedules of the notes (their RTF turned into PDF by the
// office suite). No word may overlap another word, none may lie outside its page: on the
// demonstration company as shipped and on companies with long names and nine-digit amounts.
#include "StampeAnno.h"
#include "analysis/CalcoloIndici.h"
#include "analysis/ImpostazioniProspetto.h"
#include "analysis/ProspettoRiclassificato.h"
#include "analysis/StampeAnalisi.h"
#include "balance/InteressiDeducibili.h"
#include "balance/SalvataggioBilancio.h"
#include "balance/StampaBilancio.h"
#include "formframe/GrigliaDati.h"
#include "notes/qdRichText.h"
#include "platform/vb/Formato.h"
#include "printengine/mPrinterEngine.h"
#include "support/ConversioneRtf.h"
#include "tests/notes/EsercizioProva.h"
#include "tests/printengine/AmbienteStampa.h"

#include <QDir>
#include <QRandomGenerator>
#include <QWidget>

namespace {

using prova::ParolaPdf;

// A word made of underscores is a rule drawn under a heading's texts, not a text of its own.
bool riga(const ParolaPdf& p) {
    return !p.testo.isEmpty() && p.testo.count(u'_') == p.testo.size();
}

// The faults of a PDF: words beyond their page, words overlapping another (boxes sharing more
// than a sliver: two lines one above the other may touch).
QStringList difetti(const QString& nome, const QString& pdf) {
    QStringList r;
    const QList<ParolaPdf> parole = prova::ParolePdf(pdf);
    if (parole.isEmpty()) return {nome + ": nessuna parola in " + pdf};
    const auto descrivi = [](const ParolaPdf& p) {
        return QStringLiteral("\"%1\" p.%2 (%3,%4)-(%5,%6)")
            .arg(p.testo)
            .arg(p.pagina)
            .arg(p.xMin, 0, 'f', 1)
            .arg(p.yMin, 0, 'f', 1)
            .arg(p.xMax, 0, 'f', 1)
            .arg(p.yMax, 0, 'f', 1);
    };
    for (qsizetype i = 0; i < parole.size(); ++i) {
        const ParolaPdf& a = parole[i];
        if (a.xMin < 0 || a.yMin < 0 || a.xMax > a.larghezzaPagina || a.yMax > a.altezzaPagina)
            r << nome + ": fuori pagina " + descrivi(a);
        if (riga(a)) {
            // A rule under a heading ends with the heading's last column: the right end of the
            // rightmost text of its line.
            double fine = -1;
            for (const ParolaPdf& b : parole)
                if (b.pagina == a.pagina && !riga(b) && std::abs(b.yMin - a.yMin) < 1)
                    fine = std::max(fine, b.xMax);
            if (fine > 0 && a.xMax > fine + 0.2) r << nome + ": regola oltre la colonna " + descrivi(a);
            continue;
        }
        for (qsizetype j = i + 1; j < parole.size(); ++j) {
            const ParolaPdf& b = parole[j];
            if (b.pagina != a.pagina || riga(b)) continue;
            const double larghezza = std::min(a.xMax, b.xMax) - std::max(a.xMin, b.xMin);
            const double altezza = std::min(a.yMax, b.yMax) - std::max(a.yMin, b.yMin);
            const double minore = std::min(a.yMax - a.yMin, b.yMax - b.yMin);
            if (larghezza > 0.5 && altezza > minore / 3)
                r << nome + ": " + descrivi(a) + " sopra " + descrivi(b);
        }
    }
    return r;
}

class StampePdf : public StampeAnno {
  protected:
    void controlla(const QString& nome) {
        const QString pdf = ultimoPdf();
        if (pdf.isEmpty()) return;
        ++stampati;
        guasti += difetti(nome, pdf);
    }

    // Every printout of the year in line, then the schedules it stores.
    void StampaTutto(const QString& ditta) {
        const auto esamina = [&](const QString& nome) { controlla(nome); };
        StampaBilanci(ditta, esamina);
        QList<InteressiDeducibili::CelleRiga> interessi;
        for (const auto& r : InteressiDeducibili::CalcolaInteressiDeducibili().righe)
            interessi << InteressiDeducibili::CelleRiga{r.conto, r.descrizione, r.importo, r.totale};
        InteressiDeducibili::StampaInteressiDeducibili(interessi, &finestra);
        controlla(ditta + " interessi deducibili");
        StampaProspetti(ditta, true, esamina);
        for (int gruppo = 1; gruppo <= 4; ++gruppo) {
            qdGriglia::ModelloGriglia g;
            ASSERT_TRUE(CalcoloIndici::CalcolaIndici(g, gruppo)) << gruppo;
            ASSERT_TRUE(StampeAnalisi::StampaIndici(g, &finestra, "Indici", fine(), precedente()));
            controlla(ditta + QStringLiteral(" indici gruppo %1").arg(gruppo));
        }
        EXPECT_TRUE(stampa.registro.messaggi.isEmpty()) << stampa.registro.messaggi.join('\n').toStdString();

        if (!SuiteUfficioDisponibile()) {
            senzaSuite = true;
            return;
        }
        db::Recordset rs;
        rs.Open("SELECT CodiceMacro, ProspettoRtf FROM Macro WHERE ProspettoRtf <> '' ORDER BY CodiceMacro",
                prova::g::Connessione("dbEsercizio"));
        QStringList codici;
        QList<QByteArray> documenti;
        for (; !rs.Eof(); rs.MoveNext()) {
            codici << rs.Value(0).testo();
            documenti << qdRichText::InizioDocumentoRtf(QString(), false) + rs.Value(1).testo().toLatin1() +
                             qdRichText::FineDocumentoRtf();
        }
        ASSERT_GE(codici.size(), 10) << ditta.toStdString();
        const auto pdf = ConvertiDocumenti(documenti, "pdf");
        ASSERT_TRUE(pdf.has_value());
        for (qsizetype i = 0; i < codici.size(); ++i) {
            const QString file = stampa.cartella.file("prospetto" + QString::number(i) + ".pdf");
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(pdf->at(i));
            f.close();
            ++stampati;
            guasti += difetti(ditta + " prospetto " + codici[i], file);
        }
    }

    int stampati = 0;
    QStringList guasti;
    bool senzaSuite = false;  // the schedules were not printed through the office suite
};

// Said at the end of a case, after its other checks: the schedules' printouts were not checked.
#define SALTA_SENZA_SUITE() \
    if (senzaSuite) GTEST_SKIP() << "soffice non installato: i prospetti in PDF non sono stati controllati"

TEST_F(StampePdf, AziendaDimostrativa) {
    prova::EsercizioProva anno(true);
    // As the data folder's set-up ships it: the balance saved, the schedules generated.
    ASSERT_FALSE(SalvataggioBilancio::SalvaEsercizioConProspetti().has_value());
    StampaTutto("DEMO");
    EXPECT_GE(stampati, 12);
    EXPECT_TRUE(guasti.isEmpty()) << guasti.join('\n').toStdString();
    SALTA_SENZA_SUITE();
}

TEST_F(StampePdf, NomiLunghiEImportiDiNoveCifre) {
    for (quint32 seme : {7u, 2026u}) {
        SCOPED_TRACE(seme);
        prova::EsercizioProva anno;
        QRandomGenerator caso(seme);
        anno.c().Execute(
            "UPDATE DatiDitta SET RagioneSociale = ?, CodiceFiscale = 'RSSMRA80A01H501U', PartitaIva = "
            "'01234567890'",
            {QString("SOCIETA' DI PROVA PER NOMI MOLTO LUNGHI E IMPORTI GRANDI S.R.L.").left(60)});
        anno.c().Execute(
            "INSERT INTO DatiDittaCee (CapitaleSociale, CapitaleVersato, Rea, ReaNumero, RegistroImprese, "
            "DescrizioneAttivita, BilancioAbbreviato) VALUES (999999999.99, 999999999.99, "
            "'REGGIO NELL''EMILIA', 123456789, 'REGGIO NELL''EMILIA', 'Attività', 0)");
        anno.c().Execute(
            "INSERT INTO DatiDittaSedi (TipoSede, Indirizzo, CAP, Comune, Provincia) VALUES (1, ?, '42121', "
            "'REGGIO NELL''EMILIA', 'RE')",
            {QString("VIA DEI MILLE ARTIGIANI DEL FERRO BATTUTO, 1234").left(35)});
        // Every item of the chart an amount of up to six digits, some negative, some zero; the
        // banks, the revenue and the services nine digits; the totals are the balance's own.
        db::Recordset voci;
        voci.Open("SELECT CodiceCee FROM PianoContiCee WHERE Completo <> 0 AND (Tipo IS NULL OR Tipo <> 'M')",
                  prova::g::Connessione("dbEsercizio"));
        QStringList codici;
        for (; !voci.Eof(); voci.MoveNext()) codici << voci.Value(0).testo();
        voci.Close();
        ASSERT_GT(codici.size(), 100);
        const QStringList grandi{"AT.C.IV.01", "PA.D.04.a", "EC.A.01", "EC.B.07"};
        for (const QString& g : grandi) ASSERT_TRUE(codici.contains(g)) << g.toStdString();
        for (const QString& codice : codici) {
            QString importi[2];
            for (QString& importo : importi) {
                const quint32 tipo = caso.bounded(10u);
                qint64 v = tipo == 0 ? 0 : qint64(caso.bounded(999999u));
                if (tipo == 1) v = -v;
                if (grandi.contains(codice)) v = 100000000 + qint64(caso.bounded(300000000u));
                importo = QString::number(v);
            }
            anno.Importi(codice, importi[0], importi[1]);
        }
        const auto errore = SalvataggioBilancio::SalvaEsercizioConProspetti();
        ASSERT_FALSE(errore.has_value()) << errore->Description().toStdString();
        db::Recordset massimo;
        massimo.Open(
            "SELECT max(abs(ImportoAnnoAttuale)), max(abs(ImportoAnnoPrecedente)) FROM BilancioUfficiale",
            prova::g::Connessione("dbEsercizio"));
        const vb::Valuta nove = vb::Valuta::daIntero(999999999);
        const vb::Valuta otto = vb::Valuta::daIntero(100000000);
        ASSERT_LE(massimo.Value(0).CCur(), nove) << "the generator stays within nine digits";
        ASSERT_GE(massimo.Value(0).CCur(), otto);
        massimo.Close();
        StampaTutto(QStringLiteral("seme %1").arg(seme));
    }
    EXPECT_GE(stampati, 24);
    EXPECT_TRUE(guasti.isEmpty()) << guasti.join('\n').toStdString();
    SALTA_SENZA_SUITE();
}

}  // namespace
