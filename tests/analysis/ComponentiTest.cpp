// The ratio components: their sums by line code, their values and their developments, on small
// fixtures and on the demonstration company, where the sums read once per code column equal
// the sums read one by one.
#include "AnnoAnalisi.h"
#include "analysis/ComponentiIndici.h"

#include <gtest/gtest.h>
#include <QSet>

namespace {

namespace ci = ComponentiIndici;

vb::Valuta v(const char* testo) {
    return *vb::Valuta::daTesto(QString::fromLatin1(testo));
}

class Componenti : public ::testing::Test {
  protected:
    explicit Componenti(bool demo = false) : anno(demo) {}
    prova::AnnoAnalisi anno;
};

class ComponentiDemo : public Componenti {
  protected:
    ComponentiDemo() : Componenti(true) {}
};

}  // namespace

TEST_F(Componenti, SommePerSiglaEValori) {
    anno.Svuota();
    anno.VoceAnalisi("AT.B.I", "SiglaFin", "I-IMM");
    anno.VoceAnalisi("AT.B.II.a", "SiglaFin", "I-MAT-NE");
    anno.VoceAnalisi("AT.B.II.b", "SiglaFin", "I-MAT-FA");
    anno.VoceAnalisi("AT.B.III", "SiglaFin", "I-FIN");
    anno.Importi("AT.B.I", "1000", "800");
    anno.c().Execute(
        "INSERT INTO BilancioUfficiale (codPianoContiCee, ImportoAnnoAttuale, ImportoAnnoPrecedente) "
        "VALUES ('AT.B.II.a', 2000, NULL)");
    anno.Importi("AT.B.II.b", "300", "300");
    anno.Importi("AT.B.III", "500", "500");
    anno.Importi("ZZ.X", "999", "999");  // an amount whose item is not in the chart
    // "MP" is summed in SiglaFunz, also inside "CF": an item carrying it in SiglaFin is left out.
    anno.VoceAnalisi("PA.A", "SiglaFin", "MP");
    anno.Importi("PA.A", "77", "77");

    ci::SommeDirette dirette;
    ci::SommeRaggruppate raggruppate;
    for (ci::Somme* s : {static_cast<ci::Somme*>(&dirette), static_cast<ci::Somme*>(&raggruppate)}) {
        EXPECT_EQ(ci::Valore("I-MAT-CS", true, *s), v("2300"));
        EXPECT_EQ(ci::Valore("I-MAT-CS", false, *s), v("300"));
        EXPECT_EQ(ci::Valore("AF", true, *s), v("3500"));
        EXPECT_EQ(ci::Valore("AF", false, *s), v("1300"));
        EXPECT_EQ(ci::Valore("CI", true, *s), v("3500"));
        EXPECT_EQ(ci::Valore("CF", true, *s), vb::Valuta());
        EXPECT_EQ(ci::Valore("NESSUNO", true, *s), vb::Valuta());
    }
    EXPECT_EQ(ci::SommaPerSigla("SiglaFin", "I-MAT-NE", false), vb::Valuta());  // Null amounts add nothing
    EXPECT_EQ(ci::SommaPerSigla("SiglaFin", "i-imm", true), v("1000"));  // compared as the archive does
    EXPECT_EQ(raggruppate.Somma("SiglaFin", "i-imm", true), v("1000"));
    EXPECT_THROW(ci::SommaPerSigla("Sigla'; DROP TABLE PianoContiCee; --", "X", true), vb::Errore);
    // Nothing stays open after a call.
    EXPECT_EQ(prova::g::RecordsetAperti().Count(), 0);

    // An empty year: every component is 0 for both years.
    anno.Svuota();
    ci::SommeRaggruppate vuote;
    for (const ci::Componente& c : ci::Tabella())
        for (bool a : {true, false}) {
            EXPECT_EQ(ci::Valore(c.codice, a, vuote), vb::Valuta()) << c.codice.toStdString();
            EXPECT_EQ(ci::Valore(c.codice, a, dirette), vb::Valuta()) << c.codice.toStdString();
        }
    EXPECT_EQ(ci::Tabella().size(), 34u);
    // The columns a set of components reads, through the components it is made of.
    EXPECT_EQ(ci::ColonneDi({"CF"}), (QStringList{"SiglaFin", "SiglaFunz"}));
    EXPECT_EQ(ci::ColonneDi({"RN", "OP"}), (QStringList{"SiglaEco", "SiglaVarie"}));
    EXPECT_EQ(ci::ColonneDi({"CI", "NESSUNO"}), (QStringList{"SiglaFin"}));
}

TEST_F(Componenti, RigaSviluppoComeScritta) {
    EXPECT_EQ(ci::RigaSviluppo("Attivo fisso", v("3500"), v("3200")),
              "<div align=\"center\">  <center>  <table border=\"0\" cellspacing=\"0\" cellpadding=\"0\" "
              "width=\"90%\">    <tr>      <td width=\"70%\" class=\"TestoTitolo\">        <p "
              "align=\"left\">Attivo "
              "fisso</p>      </td>      <td width=\"15%\" class=\"TestoNormale\">        <p "
              "align=\"right\">3.500</p>      </td>      <td width=\"15%\" class=\"TestoNormale\">        <p "
              "align=\"right\">3.200</p>      </td>    </tr>  </table></div>");
    const QString riga = ci::RigaSviluppo("Crediti <b>verso</b> soci & altri", v("1234,56"), v("-200"));
    EXPECT_TRUE(riga.contains("Crediti &lt;b&gt;verso&lt;/b&gt; soci &amp; altri</p>")) << riga.toStdString();
    EXPECT_TRUE(riga.contains(">1.235</p>"));
    EXPECT_TRUE(riga.contains(">-200</p>"));
}

TEST_F(Componenti, Sviluppi) {
    anno.Svuota();
    anno.Linea("SiglaEco", "RV", "1000", "1000");
    anno.Linea("SiglaEco", "CM", "500", "400");
    anno.Linea("SiglaEco", "COE", "700", "300");
    anno.Linea("SiglaFin", "LD", "40", "30");
    anno.VoceAnalisi("AT.C.99", "SiglaVarie", "OPX");  // another code: not in the list of "OP"
    ci::SommeDirette s;
    EXPECT_EQ(ci::Valore("VP", true, s), v("1000"));
    EXPECT_EQ(ci::Valore("ECO1", true, s), v("1200"));
    EXPECT_EQ(ci::Valore("ECO1", false, s), v("700"));
    EXPECT_EQ(ci::Valore("VA", true, s), v("-200"));
    EXPECT_EQ(ci::Valore("VA", false, s), v("300"));
    const auto riga = [](const char* codice, const char* attuale, const char* precedente) {
        return ci::RigaSviluppo(ci::DescrizioneSigla(codice), v(attuale), v(precedente));
    };
    EXPECT_EQ(ci::Sviluppo("MOL", s),
              ci::DescrizioneSigla("MOL") + "<BR>" + riga("VA", "-200", "300") + riga("CP", "0", "0"));
    EXPECT_EQ(ci::Sviluppo("CI", s),
              ci::DescrizioneSigla("CI") + "<BR>" + riga("AF", "0", "0") + riga("AC", "40", "30"));
    EXPECT_EQ(ci::Sviluppo("LIQ", s), "Liquidità<BR>" + riga("LD", "40", "30") + riga("LI", "0", "0"));
    EXPECT_TRUE(ci::Sviluppo("PCONSF", s).startsWith(ci::DescrizioneSigla("PCONS") + "<BR>"));
    EXPECT_FALSE(ci::DescrizioneSigla("PCONS").isEmpty());
    EXPECT_EQ(ci::Sviluppo("RS", s),
              ci::DescrizioneSigla("RS") + "<BR>" + riga("PS", "0", "0") + riga("OS", "0", "0"));
    // "OP" without items carrying it ends with its own row; an item without amounts is listed
    // with 0 and 0.
    EXPECT_EQ(ci::Sviluppo("OP", s), "<BR>" + riga("OP", "0", "0"));
    EXPECT_EQ(ci::ElencoContiSigla("SiglaVarie", "OP"), "");
    anno.VoceAnalisi("AT.B.I.01", "SiglaVarie", "OP", "Costi di impianto");
    EXPECT_EQ(ci::ElencoContiSigla("SiglaVarie", "OP"),
              ci::RigaSviluppo("AT.B.I.01 - Costi di impianto", vb::Valuta(), vb::Valuta()));
    EXPECT_TRUE(ci::Sviluppo("OP", s).endsWith(ci::ElencoContiSigla("SiglaVarie", "OP")));
    EXPECT_EQ(prova::g::RecordsetAperti().Count(), 0);
}

TEST_F(ComponentiDemo, SommeLetteUnaVoltaUgualiASommaPerSigla) {
    // Every code of the analysis lines and of the components' leaves, in every code column.
    QSet<QString> codici;
    db::Recordset rs;
    rs.Open("SELECT Sigla FROM DescrizioniAnalisi", prova::g::Connessione("dbEsercizio"));
    for (; !rs.Eof(); rs.MoveNext()) codici << rs.Value(0).testo();
    for (const ci::Componente& c : ci::Tabella())
        for (const ci::Operando& o : c.valore) codici << o.codice;
    ci::SommeRaggruppate raggruppate;
    ci::SommeDirette dirette;
    int diverseDaZero = 0;
    for (const QString& colonna : ci::ColonneSigla())
        for (const QString& codice : codici)
            for (bool a : {true, false}) {
                const vb::Valuta attesa = ci::SommaPerSigla(colonna, codice, a);
                EXPECT_EQ(raggruppate.Somma(colonna, codice, a), attesa)
                    << colonna.toStdString() << " " << codice.toStdString();
                diverseDaZero += attesa.zero() ? 0 : 1;
            }
    EXPECT_GT(diverseDaZero, 50);
    for (const ci::Componente& c : ci::Tabella())
        for (bool a : {true, false})
            EXPECT_EQ(ci::Valore(c.codice, a, raggruppate), ci::Valore(c.codice, a, dirette))
                << c.codice.toStdString();
    // A few components of the demonstration year, from the formulas.
    EXPECT_EQ(ci::Valore("CI", true, raggruppate), v("1443180"));
    EXPECT_EQ(ci::Valore("CIN", true, raggruppate), v("813060"));
    EXPECT_EQ(ci::Valore("RN", false, raggruppate), v("184480"));
}
