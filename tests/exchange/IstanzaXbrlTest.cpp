// The XBRL instance of the demonstration company read by xmllint and checked as a filer would:
// four dated contexts, the euro unit, every reference declared, whole amounts, no fact twice in
// a context, totals equal to the signed sums of their details; and the writer's rules on small
// years (dates, escaping, the computed facts, the abridged combination, a failed run).
#include "exchange/IstanzaXbrl.h"
#include "notes/EsercizioProva.h"
#include "platform/db/Database.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QHash>
#include <QMap>
#include <QProcess>
#include <QSet>
#include <QXmlStreamReader>

namespace {

using vb::Valuta;

// Standard output and standard error come back joined and trimmed, so with --noout an empty result
// means xmllint printed neither an error nor a warning. The exit code is handed over just to
// callers that pass a pointer.
QString Xmllint(const QStringList& argomenti, int* codice = nullptr) {
    QProcess p;
    p.start(QStringLiteral("xmllint"), argomenti);
    p.waitForFinished(60000);
    if (codice) *codice = p.exitCode();
    return QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError()).trimmed();
}

// Gives the path back so that a call can stand inside the argument list of Xmllint; the QFile is
// closed on return, before xmllint opens the file. The bytes are Latin-1 while the instance
// declares UTF-8, and the two agree just for ASCII text. The line end is added here because the
// instance stops at its closing tag.
QString Scrivi(const QString& percorso, const QString& istanza) {
    QFile f(percorso);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(istanza.toLatin1() + "\r\n");
    return percorso;
}

// The attributes and text of one fact as they stand in the instance. A missing attribute gives an
// empty string, which is how Valori tells a text fact from an amount.
struct Fatto {
    QString elemento, contesto, unita, decimali, valore;
};

// Walks the instance once, keeping the current depth in profondita: 1 in the root, 2 in its direct
// children.
QList<Fatto> Fatti(const QString& istanza) {
    QList<Fatto> fatti;
    QXmlStreamReader x(istanza);
    int profondita = 0;
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement()) {
            ++profondita;
            // Contexts, units and the schema reference are also children of the root, but lie in
            // other namespaces. name() is the local name, so the prefix is put back by hand and
            // the keys match those of the calculation file whatever prefix the instance declares.
            if (profondita == 2 && x.namespaceUri().toString().contains(u"itcc/ci/2011-01-04")) {
                Fatto f;
                f.elemento = QStringLiteral("itcc-ci:") + x.name().toString();
                f.contesto = x.attributes().value(QStringLiteral("contextRef")).toString();
                f.unita = x.attributes().value(QStringLiteral("unitRef")).toString();
                f.decimali = x.attributes().value(QStringLiteral("decimals")).toString();
                // readElementText consumes the end tag of the fact, so the branch for end elements
                // does not see it and the depth has to be lowered here. Without that the next fact
                // would be counted at depth 3 and skipped.
                f.valore = x.readElementText();
                --profondita;
                fatti << f;
            }
        } else if (x.isEndElement()) {
            --profondita;
        }
    }
    // Malformed XML ends the loop early, as does a child element inside a fact, which
    // readElementText reports as an error. This check keeps a shortened list from passing for a
    // whole one.
    EXPECT_FALSE(x.hasError()) << x.errorString().toStdString();
    return fatti;
}

// The calculation arcs of itcc-ci 2011-01-04 as the taxonomy's public rendering lists them
// (role;total;part;weight).
struct Arco {
    QString ruolo, totale, voce;
    int peso = 1;
};
// The file is read on the first call and kept for the rest of the run. The list does not change
// afterwards, so RelazioniVerificate can hold pointers to its elements.
const QList<Arco>& Archi() {
    static const QList<Arco> archi = [] {
        QList<Arco> r;
        QFile f(QStringLiteral(CORVANE_SOURCE_DIR "/resources/reference/itcc-ci-2011-01-04-calcolo.csv"));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        const QList<QByteArray> righe = f.readAll().split('\n');
        // Row 0 holds the column headings. Trimming takes off a carriage return before the weight
        // is converted, and a row without exactly four fields, such as the blank one after the
        // last line end, is passed over.
        for (qsizetype i = 1; i < righe.size(); ++i) {
            const QStringList c = QString::fromUtf8(righe[i]).trimmed().split(u';');
            if (c.size() == 4) r << Arco{c[0], c[1], c[2], c[3].toInt()};
        }
        return r;
    }();
    return archi;
}

// The relations of the roles checked on the facts ("element|context" -> amount); a failure for
// each that does not hold. Returns how many were bound and checked.
int RelazioniVerificate(const QHash<QString, Valuta>& fatti, const QStringList& ruoli) {
    // Grouped by role as well as total: a total that appears in two roles is checked against the
    // parts of each role separately, not against both sets added together.
    QMap<QString, QList<const Arco*>> totali;
    for (const Arco& a : Archi())
        if (ruoli.contains(a.ruolo)) totali[a.ruolo + u'|' + a.totale] << &a;
    int verificate = 0;
    // All four contexts are tried for every total. A balance sheet item has no fact in a "d_"
    // context, nor an income item in an "i_" one, so those pairs drop out at the lookup below.
    for (const QString ctx : {"i_Attuale", "d_Attuale", "i_Precedente", "d_Precedente"}) {
        for (auto t = totali.cbegin(); t != totali.cend(); ++t) {
            const QString totale = t.value().first()->totale + u'|' + ctx;
            if (!fatti.contains(totale)) continue;
            Valuta somma;
            bool legata = false;
            // A part that was not filed counts as zero, but legata records whether at least one
            // was found. A total filed alone would otherwise be compared with 0 and fail.
            for (const Arco* a : t.value()) {
                const auto parte = fatti.constFind(a->voce + u'|' + ctx);
                if (parte == fatti.cend()) continue;
                legata = true;
                // The weight carries the sign. For the current year's taxes of the demonstration
                // company the parts are 76200, -400 and -700 with weights 1, 1 and -1: 76200 - 400
                // + 700 = 76500, the total filed.
                somma += *parte * a->peso;
            }
            if (!legata) continue;
            ++verificate;
            EXPECT_EQ(fatti.value(totale).testoSql(), somma.testoSql())
                << t.key().toStdString() << " " << ctx.toStdString();
        }
    }
    // Callers require a minimum here, because a run in which no total was bound would raise no
    // failure at all.
    return verificate;
}

// A fact of the demonstration company, its figure written by hand.
struct Cifra {
    const char* elemento;
    const char* contesto;
    const char* valore;
    // A missing fact gives a marker instead of an empty amount, so it cannot be mistaken for a
    // zero, and a table can demand absence by expecting "<assente>".
    static QString Di(const QHash<QString, Valuta>& fatti, const char* elemento, const char* contesto) {
        const QString chiave =
            QStringLiteral("itcc-ci:%1|%2").arg(QLatin1String(elemento), QLatin1String(contesto));
        return fatti.contains(chiave) ? fatti.value(chiave).testoSql() : QStringLiteral("<assente>");
    }
};
// Some figures are tied to each other: assets equal liabilities in both years, and the result of
// 207770 stands both in equity at the closing date and in the income statement for the period.
const Cifra kCifreDemo[] = {
    {"TotaleAttivo", "i_Attuale", "1443180"},
    {"TotaleAttivo", "i_Precedente", "1348380"},
    {"TotalePassivo", "i_Attuale", "1443180"},
    {"TotalePassivo", "i_Precedente", "1348380"},
    {"PatrimonioNettoUtilePerditaEsercizioUtilePerditaEsercizio", "i_Attuale", "207770"},
    {"UtilePerditaEsercizio", "d_Attuale", "207770"},
    {"UtilePerditaEsercizio", "d_Precedente", "184480"},
    {"DifferenzaValoreCostiProduzione", "d_Attuale", "300900"},
    {"DifferenzaValoreCostiProduzione", "d_Precedente", "265900"},
    {"ImposteRedditoEsercizioCorrentiDifferiteAnticipateImposteCorrenti", "d_Attuale", "76200"},
    {"ImposteRedditoEsercizioCorrentiDifferiteAnticipateImposteDifferite", "d_Attuale", "-400"},
    {"ImposteRedditoEsercizioCorrentiDifferiteAnticipateImposteAnticipate", "d_Attuale", "-700"},
    {"ImposteRedditoEsercizioCorrentiDifferiteAnticipateImposteAnticipate", "d_Precedente", "500"},
    {"ImposteRedditoEsercizioCorrentiDifferiteAnticipateTotaleImposteRedditoEsercizioCorrentiDifferiteAnticip"
     "ate",
     "d_Attuale", "76500"},
};

// The facts by "element|context": no element twice in a context, amounts whole numbers (a
// fact without a unit counts 0).
QHash<QString, Valuta> Valori(const QString& istanza) {
    QHash<QString, Valuta> valori;
    for (const Fatto& f : Fatti(istanza)) {
        const QString chiave = f.elemento + u'|' + f.contesto;
        // Has to come before the assignment below, which would overwrite the first fact and hide
        // the duplicate.
        EXPECT_FALSE(valori.contains(chiave)) << chiave.toStdString();
        // A text fact, such as the company's name, is stored as zero so that its key still takes
        // part in the duplicate check. An amount must parse and, by the next check, have no
        // decimal point: "10.00" would fail although it is a whole number.
        const auto v = f.unita.isEmpty() ? std::optional<Valuta>(Valuta()) : Valuta::daTestoSql(f.valore);
        EXPECT_TRUE(v && (f.unita.isEmpty() || !f.valore.contains(u'.')))
            << chiave.toStdString() << " " << f.valore.toStdString();
        valori[chiave] = v.value_or(Valuta());
    }
    return valori;
}

class Istanza : public ::testing::Test {
  protected:
    // Built with true, the year holds the demonstration company's data; IstanzaPiccola builds it
    // without. GoogleTest makes a new fixture object for each test, so the year is prepared
    // afresh.
    prova::EsercizioProva anno{true};
};

TEST_F(Istanza, DemoLettaDaXmllintComeUnDepositoCorretto) {
    QString istanza;
    IstanzaXbrl::GeneraIstanzaXbrl(istanza, false);
    ASSERT_TRUE(istanza.endsWith(u"</xbrl>"));
    // Scrivi writes Latin-1 under a UTF-8 declaration, so one character above 127 would make the
    // file differ from what it declares. Checking the text first names that cause directly instead
    // of leaving it to a parser error.
    for (QChar ch : istanza) ASSERT_LT(ch.unicode(), 128) << "carattere non ASCII";
    const QString file = Scrivi(anno.documenti() + "DEMO.xbrl", istanza);
    // Starts at -1 so that a code left unset cannot be taken for success.
    int codice = -1;
    EXPECT_EQ(Xmllint({"--noout", file}, &codice), QString());
    EXPECT_EQ(codice, 0);

    // The instance has a default namespace, and an unprefixed name in XPath 1.0 matches just
    // elements in no namespace; comparing local-name() avoids binding a prefix on the command
    // line.
    const QString pre = QStringLiteral("/*[local-name()='xbrl']/*[local-name()='%1']");
    // Two kinds of query. Some read a value, such as a date or the euro measure; the last three
    // count offenders and expect 0. In those, comparing an attribute with a set of ids is true if
    // any id matches, so not(...) picks the references that match none. The first two counts are
    // both 4, which means no context is without a date.
    struct Caso {
        QString xpath, atteso;
    } casi[] = {
        {"count(" + pre.arg("context") + ")", "4"},
        {"count(" + pre.arg("context") + "[.//*[local-name()='instant' or local-name()='startDate']])", "4"},
        {"string(" + pre.arg("context") + "[@id='d_Precedente']//*[local-name()='startDate'])",
         QString::number(anno.anno.toInt() - 1) + "-01-01"},
        {"string(" + pre.arg("context") + "[@id='i_Precedente']//*[local-name()='instant'])",
         QString::number(anno.anno.toInt() - 1) + "-12-31"},
        {"string(" + pre.arg("unit") + "[@id='eur']/*[local-name()='measure'])", "iso4217:EUR"},
        {"count(/*/*[@unitRef and @decimals!='0'])", "0"},
        {"count(/*/*[@contextRef and not(@contextRef=/*/*[local-name()='context']/@id)])", "0"},
        {"count(/*/*[@unitRef and not(@unitRef=/*/*[local-name()='unit']/@id)])", "0"},
    };
    for (const Caso& c : casi)
        EXPECT_EQ(Xmllint({"--xpath", c.xpath, file}), c.atteso) << c.xpath.toStdString();

    const QHash<QString, Valuta> valori = Valori(istanza);
    // A floor on the number of facts, so that the checks below do not run on an almost empty
    // instance.
    ASSERT_GT(valori.size(), 60);

    // Every calculation of the taxonomy holds, with the weights of its own arcs (not the
    // chart's signs nor the writer's): in each context, a total filed equals the weighted sum
    // of the parts filed; a total none of whose parts is filed is not bound.
    EXPECT_GT(RelazioniVerificate(valori, {"SpCodCivile", "CEValProduzioneCodCivile", "ContiOrdine"}), 80);

    // Figures written by hand from the demonstration amounts, where the sign is the taxonomy's:
    // item 22 is current + deferred - prepaid taxes, so the prepaid taxes the chart adds (700,
    // -500) are filed -700 and 500.
    for (const Cifra& c : kCifreDemo)
        EXPECT_EQ(Cifra::Di(valori, c.elemento, c.contesto), c.valore) << c.elemento << " " << c.contesto;

    // The viewing copy differs only by the stylesheet line.
    QString copia;
    IstanzaXbrl::GeneraIstanzaXbrl(copia, true);
    // takeAt returns the second line, the one after the XML declaration, and also removes it. What
    // remains, joined with the same line ends, must then equal the filed instance character for
    // character.
    QStringList righe = copia.split(QStringLiteral("\r\n"));
    EXPECT_EQ(righe.takeAt(1), "<?xml-stylesheet type=\"text/xsl\" href=\"itcc-ci-ese-2011-01-04.xsl\" ?>");
    EXPECT_EQ(righe.join(QStringLiteral("\r\n")), istanza);
}

// The abridged instance of the demonstration company: the abridged roles' calculations hold
// with the taxonomy's weights, the details the abridged taxonomy groups are filed as their
// groups (figures summed by hand) and never alone.
TEST_F(Istanza, DemoAbbreviataConIRaggruppamentiDellaTassonomia) {
    // GeneraIstanzaXbrl has no parameter for the abridged form; it follows this flag of the
    // company in line, which therefore has to be set before the call.
    mDittaInLinea::BilancioAbbreviatoInLinea = true;
    QString istanza;
    IstanzaXbrl::GeneraIstanzaXbrl(istanza, false);
    int codice = -1;
    EXPECT_EQ(Xmllint({"--noout", Scrivi(anno.documenti() + "DEMO-abb.xbrl", istanza)}, &codice), QString());
    EXPECT_EQ(codice, 0);
    const QHash<QString, Valuta> valori = Valori(istanza);
    // The same check as for the full instance with the abridged roles. Items and groupings differ,
    // so fewer totals can be bound and the floor is lower.
    EXPECT_GT(RelazioniVerificate(valori, {"SPAbbreviata", "CEAbbreviata", "ContiOrdine"}), 40);
    // The last three rows expect "<assente>": these details are already inside the groups above,
    // and filing them as well would state the same amount twice.
    const Cifra cifre[] = {
        {"TotaleAttivo", "i_Attuale", "1443180"},
        {"TotalePassivo", "i_Precedente", "1348380"},
        {"UtilePerditaEsercizio", "d_Attuale", "207770"},
        // B.9 c + d + e; B.10 a + b + c; A.2 + A.3.
        {"CostiProduzionePersonaleTrattamentoFineRapportoTrattamentoQuiescenzaAltriCostiPersonale",
         "d_Attuale", "26100"},
        {"CostiProduzioneAmmortamentiSvalutazioniAmmortamentoImmobilizzazioniImmaterialiMaterialiAltreSvaluta"
         "zioni"
         "Immobilizzazioni",
         "d_Attuale", "53600"},
        {"CostiProduzioneAmmortamentiSvalutazioniAmmortamentoImmobilizzazioniImmaterialiMaterialiAltreSvaluta"
         "zioni"
         "Immobilizzazioni",
         "d_Precedente", "52100"},
        {"ValoreProduzioneVariazioniRimanenzeProdottiCorsoLavorazioneSemilavoratiFinitiLavoriCorsoOrdinazion"
         "e",
         "d_Attuale", "3500"},
        {"ImposteRedditoEsercizioCorrentiDifferiteAnticipateImposteAnticipate", "d_Attuale", "-700"},
        {"CostiProduzionePersonaleTrattamentoFineRapporto", "d_Attuale", "<assente>"},
        {"CostiProduzioneAmmortamentiSvalutazioniAmmortamentoImmobilizzazioniMateriali", "d_Attuale",
         "<assente>"},
        {"ValoreProduzioneVariazioniRimanenzeProdottiCorsoLavorazioneSemilavoratiFiniti", "d_Attuale",
         "<assente>"},
    };
    for (const Cifra& c : cifre)
        EXPECT_EQ(Cifra::Di(valori, c.elemento, c.contesto), c.valore) << c.elemento << " " << c.contesto;
}

// A year starting on 29 February and an abridged company with the copied coverage of the loss.
TEST(IstanzaXbrlDate, ContestiDegliAnni) {
    // The expected strings are, in order, the end and start of the year, then the end and start of
    // the previous one. The previous year ends the day before this one starts and begins a year
    // before it. For 2012-02-29 that gives 2012-02-28 and, as 2011 has no 29 February, 2011-02-28.
    // Taking a year from the closing date 2013-02-27 would give 2012-02-27 instead and leave a day
    // in neither year.
    struct Caso {
        QDate inizio, fine;
        const char *e, *s, *ep, *sp;
    } casi[] = {
        {{2011, 7, 1}, {2012, 6, 30}, "2012-06-30", "2011-07-01", "2011-06-30", "2010-07-01"},
        {{2012, 2, 29}, {2013, 2, 27}, "2013-02-27", "2012-02-29", "2012-02-28", "2011-02-28"},
        {{2011, 1, 1}, {2011, 12, 31}, "2011-12-31", "2011-01-01", "2010-12-31", "2010-01-01"},
    };
    for (const Caso& c : casi) {
        const IstanzaXbrl::DateContesti d = IstanzaXbrl::Date(c.inizio, c.fine);
        EXPECT_EQ(d.fine, c.e);
        EXPECT_EQ(d.inizio, c.s);
        EXPECT_EQ(d.finePrecedente, c.ep);
        EXPECT_EQ(d.inizioPrecedente, c.sp) << c.s;
    }
}

class IstanzaPiccola : public ::testing::Test {
  protected:
    QString genera() {
        // The variable starts with old text, so tests using this helper also notice a writer that
        // appends to its argument instead of replacing it.
        QString istanza = QStringLiteral("testo di prima");
        IstanzaXbrl::GeneraIstanzaXbrl(istanza, false);
        return istanza;
    }
    prova::EsercizioProva anno;
};

TEST_F(IstanzaPiccola, AnnoVuotoSoloContestiEDatiAnagrafici) {
    const QString istanza = genera();
    // The declaration must be the very first characters, which also shows that the earlier text is
    // gone.
    EXPECT_TRUE(istanza.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<xbrl "));
    EXPECT_FALSE(istanza.contains(u"unitRef=\"eur\" decimals=\"0\">")) << "nessun importo";
    EXPECT_TRUE(
        istanza.contains("<itcc-ci:DatiAnagraficiDenominazione contextRef=\"i_Attuale\">ALFA S.R.L."
                         "</itcc-ci:DatiAnagraficiDenominazione>\r\n"));
    // The last line has no line end, so there is one line more than there are line ends: 44 of
    // them make 45 lines.
    EXPECT_EQ(istanza.count(QStringLiteral("\r\n")) + 1, 42 + 3) << "41 righe fisse, 3 fatti, </xbrl>";
}

TEST_F(IstanzaPiccola, TestiEscapatiCodiciCompresiEFattiCalcolati) {
    // Covers both steps on a text: "à" first becomes "a'" and the apostrophe is then escaped,
    // giving "a&apos;", while the euro sign is spelled out as a word.
    anno.c().Execute("UPDATE DatiDitta SET RagioneSociale = ?", {QStringLiteral("Città & Co. “€”")});
    anno.c().Execute("DELETE * FROM DatiDittaCee");
    // A capital of 10000,50 is filed as 10001, and 10001 paid counts as fully paid. The null
    // number still yields a fact, with empty text, and the liquidation flag left out of the insert
    // is filed as false.
    anno.c().Execute(
        "INSERT INTO DatiDittaCee (CapitaleSociale, CapitaleVersato, Rea, ReaNumero, Ateco2007, "
        "SocietaSocioUnico) "
        "VALUES (?, ?, ?, ?, ?, ?)",
        {*Valuta::daTesto(u"10000,50"), *Valuta::daTesto(u"10001"), QStringLiteral("RM<1>&"),
         vb::Variante::Null(), QStringLiteral("62.01"), true});
    anno.c().Execute("DELETE * FROM DatiDittaSedi");
    // The seat of type 1 is inserted first, so a writer taking the first row would file Milano.
    // The row of type 0 is expected, and its empty address must leave no blank before "Roma".
    anno.c().Execute("INSERT INTO DatiDittaSedi (TipoSede, Indirizzo, Comune) VALUES (1, 'Via B', 'Milano')");
    anno.c().Execute("INSERT INTO DatiDittaSedi (TipoSede, Indirizzo, Comune) VALUES (0, '', 'Roma')");
    // Arguments are the item, the current year and the previous one. The difference is 1000 - 1200
    // = -200; the two interest items add up to 10,50 - 0,5 = 10 now and 3 before; other revenues
    // give 7 now and 1 - 1 = 0 before. For cash, halves round away from zero: 1234,5 becomes 1235
    // and -1234,5 becomes -1235.
    anno.Importi("EC.A", "1000", "0");
    anno.Importi("EC.B", "1200", "0");
    anno.Importi("EC.C.17.d", "10,50", "3");
    anno.Importi("EC.C.17.g", "-0,5", "0");
    anno.Importi("EC.A.05.a", "7", "1");
    anno.Importi("EC.A.05.c", "0", "-1");
    anno.Importi("AT.C.IV.03", "1234,5", "-1234,5");
    const QString istanza = genera();
    // Builds the whole line from the opening bracket to the line end, so a match settles the
    // attributes, their order and the full value together. Text facts pass false and carry neither
    // unit nor decimals.
    auto riga = [](const char* elemento, const char* ctx, const QString& valore, bool importo = true) {
        const QString e = QStringLiteral("itcc-ci:") + elemento;
        return u'<' + e + " contextRef=\"" + ctx + '"' + (importo ? " unitRef=\"eur\" decimals=\"0\"" : "") +
               '>' + valore + "</" + e + ">\r\n";
    };
    for (const QString& attesa :
         {riga("DatiAnagraficiDenominazione", "i_Attuale", "Citta&apos; &amp; Co. &quot;Euro&quot;", false),
          riga("DatiAnagraficiSede", "i_Attuale", "Roma", false),
          riga("DatiAnagraficiCapitaleSociale", "i_Attuale", "10001"),
          riga("DatiAnagraficiCapitaleSocialeInteramenteVersato", "i_Attuale", "true", false),
          riga("DatiAnagraficiCodiceCciaa", "i_Attuale", "RM&lt;1&gt;&amp;", false),
          riga("DatiAnagraficiNumeroRea", "i_Attuale", "", false),
          riga("DatiAnagraficiSocietaConSocioUnico", "i_Attuale", "true", false),
          riga("DatiAnagraficiSocietaLiquidazione", "i_Attuale", "false", false),
          riga("DifferenzaValoreCostiProduzione", "d_Attuale", "-200"),
          riga("ProventiOneriFinanziariInteressiAltriOneriFinanziariAltri", "d_Attuale", "10"),
          riga("ProventiOneriFinanziariInteressiAltriOneriFinanziariAltri", "d_Precedente", "3"),
          riga("ValoreProduzioneAltriRicaviProventiAltri", "d_Attuale", "7"),
          riga("DisponibilitaLiquideDanaroValoriCassa", "i_Attuale", "1235"),
          riga("DisponibilitaLiquideDanaroValoriCassa", "i_Precedente", "-1235")})
        EXPECT_TRUE(istanza.contains(attesa)) << attesa.toStdString();
    // Both of these come to zero for the previous year, and a computed fact of zero is left out.
    // The search stops at the context, so a fact with any value would be found.
    EXPECT_FALSE(istanza.contains("ValoreProduzioneAltriRicaviProventiAltri contextRef=\"d_Precedente\""));
    EXPECT_FALSE(istanza.contains("DifferenzaValoreCostiProduzione contextRef=\"d_Precedente\""));
    // Current-year facts, then the computed ones, then the previous year's.
    EXPECT_LT(istanza.indexOf("DanaroValoriCassa contextRef=\"i_Attuale\""),
              istanza.indexOf("DifferenzaValoreCostiProduzione contextRef"));
    EXPECT_LT(istanza.indexOf("DifferenzaValoreCostiProduzione contextRef"),
              istanza.indexOf("DanaroValoriCassa contextRef=\"i_Precedente\""));
}

// Names with upper-case accented vowels, other accented letters, typographic dashes and quotes
// and "&", read back by xmllint: the filed text spells every letter with a letter (the texts
// expected are written by hand), and no word of the stored text is split by a blank.
TEST_F(IstanzaPiccola, NomiDepositatiConOgniLettera) {
    // One stored text and the text expected in the filed element. In these rows the grave vowels
    // and "É" take an apostrophe, other marked letters lose their mark ("Ö" to "O", "ó" to "o"),
    // "ß" and "Œ" become two letters, and typographic dashes and quotes become plain ones.
    struct Campo {
        const char* tabella;
        const char* campo;
        const char* elemento;
        QString memorizzato;
        QString depositato;
    } campi[] = {
        {"DatiDitta", "RagioneSociale", "DatiAnagraficiDenominazione",
         "CITTÀ & FIGLI – Società <Ùnica> “Ö” S.R.L.", "CITTA' & FIGLI - Societa' <U'nica> \"O\" S.R.L."},
        {"DatiDittaCee", "FormaGiuridica", "DatiAnagraficiFormaGiuridica", "SOCIETÀ PER AZIONI",
         "SOCIETA' PER AZIONI"},
        {"DatiDittaCee", "SocietaCapogruppo", "DatiAnagraficiDenominazioneSocietaCapogruppo",
         "Müller & Söhne GmbH", "Muller & Sohne GmbH"},
        {"DatiDittaCee", "PaeseCapogruppo", "DatiAnagraficiPaeseCapogruppo", "Österreich — Çelik ‘Ñandú’",
         "Osterreich - Celik 'Nandu'"},
        {"DatiDittaCee", "DenominazioneSocietaEnte",
         "DatiAnagraficiDenominazioneSocietaEnteEsercitaAttivitaDirezioneCoordinamento",
         "Straße Œuvre ÈÉÌÒ Łódź", "Strasse OEuvre E'E'I'O' Lodz"},
        {"DatiDittaSedi", "Indirizzo", "DatiAnagraficiSede", "Via Dell'Università, 3 –",
         "Via Dell'Universita', 3 - Forli'"},
    };
    // The loop below uses UPDATE, which changes nothing in a table without rows, so a row is
    // inserted first in these two tables. The town is given here because the seat is filed as
    // address and town together.
    anno.c().Execute("INSERT INTO DatiDittaCee (CapitaleSociale) VALUES (10000)");
    anno.c().Execute("INSERT INTO DatiDittaSedi (TipoSede, Comune) VALUES (0, 'Forlì')");
    // Table and column names cannot be bound as parameters, so they are placed in the statement;
    // the text itself is bound, and its quotes need no escaping.
    for (const Campo& c : campi)
        anno.c().Execute(QStringLiteral("UPDATE %1 SET %2 = ?").arg(c.tabella, c.campo), {c.memorizzato});
    const QString file = Scrivi(anno.documenti() + "NOMI.xbrl", genera());
    int codice = -1;
    EXPECT_EQ(Xmllint({"--noout", file}, &codice), QString());
    EXPECT_EQ(codice, 0);
    const auto parole = [](const QString& t) { return t.split(u' ', Qt::SkipEmptyParts).size(); };
    for (const Campo& c : campi) {
        // string() returns the text with its entities resolved, so the expected values are written
        // with plain "&", "<" and quotes.
        const QString letto =
            Xmllint({"--xpath", QStringLiteral("string(/*/*[local-name()='%1'])").arg(c.elemento), file});
        EXPECT_EQ(letto, c.depositato) << c.elemento;
        // The filed seat also holds the town, which is added before counting. "Via
        // Dell'Università, 3 –" has four words and the town makes five, as many as "Via
        // Dell'Universita', 3 - Forli'".
        const QString intero =
            c.memorizzato + (QLatin1String(c.campo) == u"Indirizzo" ? QStringLiteral(" Forlì") : QString());
        EXPECT_EQ(parole(letto), parole(intero)) << c.elemento << ": " << letto.toStdString();
    }
}

TEST_F(IstanzaPiccola, AbbreviatoCoperturaParzialeSommataEdEstesoVoceAVoce) {
    // The abridged form files the sum of the two items as one: 100 - 100 = 0 for the current year,
    // so no fact, and 40 + 10 = 50 for the previous one. The full form keeps them apart: the
    // second gives the coverage, -100, and the first gives the dividend advances with its sign
    // turned, 40 filed as -40.
    anno.Importi("PA.A.XX1", "100", "40");
    anno.Importi("PA.A.XX2", "-100", "10");
    const QString e =
        QStringLiteral("itcc-ci:PatrimonioNettoUtilePerditaEsercizioCoperturaParzialePerditaEsercizio");
    mDittaInLinea::BilancioAbbreviatoInLinea = true;
    const QString abb = genera();
    EXPECT_TRUE(
        abb.contains("xmlns:itcc-ci-abb=\"http://www.infocamere.it/itnn/fr/itcc/ci/abb/2011-01-04\""));
    EXPECT_FALSE(abb.contains(e + " contextRef=\"i_Attuale\""));
    EXPECT_TRUE(
        abb.contains(u'<' + e + " contextRef=\"i_Precedente\" unitRef=\"eur\" decimals=\"0\">50</" + e));
    EXPECT_FALSE(abb.contains("AccontiDividendi"));
    // The same amounts are generated again in the full form, so the differences from the first
    // text come from the flag alone.
    mDittaInLinea::BilancioAbbreviatoInLinea = false;
    const QString ese = genera();
    EXPECT_TRUE(
        ese.contains(u'<' + e + " contextRef=\"i_Attuale\" unitRef=\"eur\" decimals=\"0\">-100</" + e));
    EXPECT_TRUE(
        ese.contains("AccontiDividendi contextRef=\"i_Precedente\" unitRef=\"eur\" decimals=\"0\">-40<"));
}

// A run that fails leaves the text as it was, and the next run reads fresh rows.
TEST_F(IstanzaPiccola, UnaGenerazioneFallitaNonLasciaNullaAllaSuccessiva) {
    anno.Importi("AT.C.IV.03", "5", "0");
    // With the table of the seats renamed, the writer's query fails and the run ends with an
    // exception instead of a text.
    anno.c().Execute("ALTER TABLE DatiDittaSedi RENAME TO Altrove");
    QString istanza = QStringLiteral("testo di prima");
    EXPECT_THROW(IstanzaXbrl::GeneraIstanzaXbrl(istanza, false), vb::Errore);
    EXPECT_EQ(istanza, "testo di prima");
    // The table must have its name back before the second run. That run has to find the cash
    // amount as 5 again: rows left over from the failed run and added to it would give another
    // figure.
    anno.c().Execute("ALTER TABLE Altrove RENAME TO DatiDittaSedi");
    EXPECT_TRUE(
        genera().contains("DanaroValoriCassa contextRef=\"i_Attuale\" unitRef=\"eur\" decimals=\"0\">5<"));
}

}  // namespace
