// Reading and loading an XBRL instance: the demonstration company's instance loaded into a
// copy of its year gives back every amount (read by the sqlcipher shell) but the combinations
// the instance files as one fact; files that are not sound instances are refused with a clear
// message before anything changes; the scanning rules of other programs' instances.
#include "exchange/CaricamentoXbrl.h"
#include "exchange/IstanzaXbrl.h"
#include "exchange/LetturaXbrl.h"
#include "notes/EsercizioProva.h"
#include "platform/os/Impostazioni.h"
#include "platform/os/PermessiDati.h"
#include "support/ShellSqlcipher.h"

#include <gtest/gtest.h>
#include <QHash>
#include <QXmlStreamReader>

namespace {

using namespace LetturaXbrl;
using vb::Valuta;

QHash<QString, QString> Importi(const QString& archivio) {
    QHash<QString, QString> r;
    for (const QString& riga :
         RigheSqlcipher(archivio, os::PasswordArchivi(),
                        "SELECT codPianoContiCee, ImportoAnnoAttuale, ImportoAnnoPrecedente "
                        "FROM BilancioUfficiale;")) {
        const QStringList c = riga.split(u'|');
        if (c.size() == 3)
            r[c[0]] = QString::number(c[1].toLongLong()) + u'/' + QString::number(c[2].toLongLong());
    }
    return r;
}

class Caricamento : public ::testing::Test {
  protected:
    prova::EsercizioProva anno{true};
};

TEST_F(Caricamento, AndataERitornoDellaDittaDimostrativa) {
    QString istanza;
    IstanzaXbrl::GeneraIstanzaXbrl(istanza, false);
    ASSERT_EQ(ControllaXml(istanza), QString());
    ASSERT_EQ(ControllaIstanza(istanza), QString());
    const CaricamentoXbrl::Riepilogo r = CaricamentoXbrl::LeggiRiepilogo(istanza);
    EXPECT_EQ(r.tipo, "Esteso");
    EXPECT_EQ(r.anno, anno.anno);
    EXPECT_EQ(r.inizio, "01/01/" + anno.anno);
    EXPECT_EQ(r.finePrecedente, "31/12/" + QString::number(anno.anno.toInt() - 1));

    const QString originale = anno.cartelle.ditta("DEMO") + "Esercizio" + anno.anno + ".mdb";
    const QString copia = anno.cartelle.ditta("DEMO") + "Copia.mdb";
    db::CopiaArchivio(originale, copia, os::PasswordArchivi());
    {
        db::ConnessionePtr c = db::Connessione::Apri(copia, os::PasswordArchivi());
        c->Execute("UPDATE BilancioUfficiale SET ImportoAnnoAttuale=0, ImportoAnnoPrecedente=0");
        c->BeginTrans();
        CaricamentoXbrl::Carica(*c, istanza);
        c->CommitTrans();
        c->Close();
    }
    const QHash<QString, QString> prima = Importi(originale), dopo = Importi(copia);
    ASSERT_GT(prima.size(), 200);
    // The instance files EC.C.17 d..g and EC.A.05 a+c as one fact each, loaded into one row;
    // the rows below have no element of their own (or are the abridged format's own rows).
    auto somma = [&](std::initializer_list<const char*> codici) {
        long long a = 0, p = 0;
        for (const char* c : codici) {
            const QStringList v = prima.value(QLatin1String(c)).split(u'/');
            a += v.value(0).toLongLong(), p += v.value(1).toLongLong();
        }
        return QString::number(a) + u'/' + QString::number(p);
    };
    QHash<QString, QString> attesi = prima;
    attesi["EC.C.17.f"] = somma({"EC.C.17.d", "EC.C.17.e", "EC.C.17.f", "EC.C.17.g"});
    attesi["EC.A.05.a"] = somma({"EC.A.05.a", "EC.A.05.c"});
    for (const char* c : {"EC.C.17.d", "EC.C.17.e", "EC.C.17.g", "EC.A.05.c"}) attesi[c] = "0/0";
    QStringList senzaElemento;
    for (auto i = attesi.cbegin(); i != attesi.cend(); ++i)
        if (dopo.value(i.key()) != i.value()) senzaElemento << i.key();
    senzaElemento.sort();
    // What differs names an item the instance cannot carry: no element of its own, or a row of
    // the abridged format's derivation.
    QHash<QString, QString> voci;  // code -> "Xbrl|Completo"
    for (const QString& riga :
         RigheSqlcipher(copia, os::PasswordArchivi(),
                        "SELECT CodiceCee, COALESCE(Xbrl,''), Completo FROM PianoContiCee;"))
        voci[riga.section(u'|', 0, 0)] = riga.section(u'|', 1);
    for (const QString& c : senzaElemento) {
        ASSERT_TRUE(voci.contains(c)) << c.toStdString();
        EXPECT_TRUE(voci[c].startsWith(u'|') || voci[c].endsWith(u"|0"))
            << c.toStdString() << ": " << prima.value(c).toStdString() << " -> "
            << dopo.value(c).toStdString() << " [" << voci[c].toStdString() << "]";
    }
}

// The loading takes the text it is given: a text changed after its check (another amount in
// it) loads the changed amount, not what the check read.
TEST_F(Caricamento, UnTestoCambiatoDopoIlControlloSiCaricaComE) {
    QString istanza;
    IstanzaXbrl::GeneraIstanzaXbrl(istanza, false);
    const QString file = anno.documenti() + "DEMO.xbrl";
    ASSERT_EQ(os::ScriviFileDati(file, istanza.toUtf8()), 0);
    QString letta;
    ASSERT_EQ(CaricamentoXbrl::LeggiIstanza(file, &letta), QString());
    // The first current-year amount of the instance, written anew in the text read.
    const QString apre = "contextRef=\"d_Attuale\" unitRef=";
    const qsizetype fatto = letta.indexOf(apre);
    ASSERT_GE(fatto, 0);
    const qsizetype inizio = letta.indexOf(u'>', fatto) + 1;
    const qsizetype fine = letta.indexOf(u'<', inizio);
    const qsizetype nome = letta.lastIndexOf(u'<', fatto) + 1;
    const QString elemento = letta.mid(nome, letta.indexOf(u' ', nome) - nome);
    letta.replace(inizio, fine - inizio, "98765");
    const QStringList codici =
        RigheSqlcipher(anno.cartelle.ditta("DEMO") + "Esercizio" + anno.anno + ".mdb", os::PasswordArchivi(),
                       "SELECT CodiceCEE FROM PianoContiCee WHERE Xbrl = '" + elemento + "' COLLATE BINARY");
    ASSERT_FALSE(codici.isEmpty()) << elemento.toStdString();
    anno.c().BeginTrans();
    CaricamentoXbrl::Carica(anno.c(), letta);
    anno.c().CommitTrans();
    anno.c().Close();
    const QHash<QString, QString> dopo =
        Importi(anno.cartelle.ditta("DEMO") + "Esercizio" + anno.anno + ".mdb");
    EXPECT_EQ(dopo.value(codici.first()).section(u'/', 0, 0), "98765")
        << elemento.toStdString() << " " << codici.first().toStdString();
}

TEST(LetturaXbrlRifiuti, FileCheNonSonoIstanzeSaneRifiutateConUnMessaggio) {
    fixtures::CartelleArchivi cartelle;
    const QString ns = "xmlns:itcc-ci-ese=\"http://www.infocamere.it/itnn/fr/itcc/ci/ese/2011-01-04\"";
    auto istanza = [&](const QString& fatti, const QString& periodi = {}) {
        const QString p =
            periodi.isEmpty()
                ? QStringLiteral(
                      "<context id=\"a\"><period><startDate>2010-01-01</startDate>"
                      "<endDate>2010-12-31</endDate></period></context>"
                      "<context id=\"b\"><period><startDate>2011-01-01</startDate>"
                      "<endDate>2011-12-31</endDate></period></context>"
                      "<context id=\"c\"><period><instant>2010-12-31</instant></period></context>"
                      "<context id=\"d\"><period><instant>2011-12-31</instant></period></context>")
                : periodi;
        return QStringLiteral("<?xml version=\"1.0\"?>\n<xbrl ") + ns + " xmlns:itcc-ci=\"x\">" + p + fatti +
               "</xbrl>";
    };
    // Facts enough for the text to reach the reader in several pieces, one a line from line 2.
    QString molti;
    for (int i = 0; i < 3000; ++i) molti += "<itcc-ci:B contextRef=\"d\" unitRef=\"eur\">1</itcc-ci:B>\n";
    struct Caso {
        const char* nome;
        QByteArray byte;
        const char* messaggio;  // beginning of the message; empty: accepted
    } casi[] = {
        {"lunga e sana", istanza(molti).toUtf8(), ""},
        {"lunga, troncata alla fine", istanza(molti).toUtf8().chopped(3),
         "Il file selezionato non è un file XML valido: riga 3002"},
        {"lunga, un tag chiuso male dopo 3000 righe", istanza(molti + "<itcc-ci:C>x</itcc-ci:D>").toUtf8(),
         "Il file selezionato non è un file XML valido: riga 3002"},
        {"lunga, un importo di 30 cifre dopo 3000 righe",
         istanza(molti +
                 "<itcc-ci:A contextRef=\"d\" unitRef=\"eur\">123456789012345678901234567890</itcc-ci:A>")
             .toUtf8(),
         "L'importo di itcc-ci:A alla riga 3002 è troppo grande: \"123456789012345678901234567890\". "
         "Nessun dato è stato modificato."},
        {"sana", istanza("<itcc-ci:A contextRef=\"d\" unitRef=\"eur\">12</itcc-ci:A>").toUtf8(), ""},
        {"troncata", istanza("").toUtf8().left(120), "Il file selezionato non è un file XML valido: riga"},
        {"risate",
         "<?xml version=\"1.0\"?><!DOCTYPE x [<!ENTITY a \"aaaa\"><!ENTITY b \"&a;&a;&a;&a;\">]><x>&b;</x>",
         "Il file selezionato non è un file XML valido: riga 1 (dichiarazione"},
        {"entità esterna",
         "<?xml version=\"1.0\"?><!DOCTYPE x [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><x>&e;</x>",
         "Il file selezionato non è un file XML valido: riga 1 (dichiarazione"},
        {"UTF-16", QByteArray("\xff\xfe<\0x\0/\0>\0", 10), "Il file selezionato non è un file XML valido"},
        {"byte non validi", istanza("<itcc-ci:A>\x01\x02</itcc-ci:A>").toUtf8(),
         "Il file selezionato non è un file XML valido"},
        {"importo di 30 cifre",
         istanza("<itcc-ci:A contextRef=\"d\" unitRef=\"eur\">123456789012345678901234567890</itcc-ci:A>")
             .toUtf8(),
         "L'importo di itcc-ci:A alla riga 2 è troppo grande: \"123456789012345678901234567890\". Nessun "
         "dato è stato modificato."},
        {"periodi mancanti",
         istanza("", "<context id=\"a\"><period><instant>2010-12-31</instant></period></context>").toUtf8(),
         "Il file selezionato non contiene i periodi"},
        {"periodi con prefisso",
         istanza(
             "",
             "<context id=\"a\" xmlns:xbrli=\"y\"><xbrli:period><xbrli:startDate>2010-01-01</xbrli:startDate>"
             "</xbrli:period></context>")
             .toUtf8(),
         "Il file selezionato non contiene i periodi"},
        {"altro namespace", "<?xml version=\"1.0\"?><x xmlns=\"http://esempio.it/ese/2011-01-04\"/>",
         "Il file selezionato non è di tipo Bilancio Xbrl esteso o abbreviato!"},
    };
    for (const Caso& c : casi) {
        const QString testo = DecodificaByte(c.byte);
        QString errore = ControllaXml(testo);
        if (errore.isEmpty()) errore = ControllaIstanza(testo);
        EXPECT_TRUE(*c.messaggio ? errore.startsWith(QString::fromUtf8(c.messaggio)) : errore.isEmpty())
            << c.nome << ": " << errore.toStdString();
    }
}

// A fact's text is an amount only when it is a decimal number as XML Schema writes one; any
// other text is refused by the instance's check with the element, its line and its text, and,
// in a fact without a unit that the check does not look at, by the reading of the amount itself;
// the external export's reading refuses the same texts.
TEST(LetturaXbrlRifiuti, UnFattoCheNonEUnNumeroDecimaleNonDiventaUnImporto) {
    fixtures::CartelleArchivi cartelle;
    const QString ns = "xmlns:itcc-ci-ese=\"http://www.infocamere.it/itnn/fr/itcc/ci/ese/2011-01-04\"";
    const QString periodi =
        "<context id=\"a\"><period><startDate>2010-01-01</startDate><endDate>2010-12-31</endDate></period>"
        "</context><context id=\"b\"><period><startDate>2011-01-01</startDate><endDate>2011-12-31</endDate>"
        "</period></context><context id=\"c\"><period><instant>2010-12-31</instant></period></context>"
        "<context id=\"d\"><period><instant>2011-12-31</instant></period></context>";
    const struct {
        const char* testo;
        const char* decimali;
        long long importo;    // when accepted
        const char* rifiuto;  // the end of the refusal; empty: accepted
    } casi[] = {
        {"abc", "0", 0, "non è un numero decimale: \"abc\""},
        {"NaN", "0", 0, "non è un numero decimale: \"NaN\""},
        {"INF", "0", 0, "non è un numero decimale: \"INF\""},
        {"-INF", "0", 0, "non è un numero decimale: \"-INF\""},
        {"1e3", "0", 0, "non è un numero decimale: \"1e3\""},
        {"100,5", "0", 0, "non è un numero decimale: \"100,5\""},
        {"1.000.000", "0", 0, "non è un numero decimale: \"1.000.000\""},
        {"12abc", "0", 0, "non è un numero decimale: \"12abc\""},
        {"-", "0", 0, "non è un numero decimale: \"-\""},
        {"", "0", 0, "non è un numero decimale: \"\""},
        {"  \n ", "0", 0, "non è un numero decimale: \"\""},
        {"-0", "0", 0, ""},
        {"1.5", "1", 2, ""},
        {"-1.5", "1", -2, ""},
        {" +1234.49 ", "2", 1234, ""},
        {".5", "1", 1, ""},
        {"7.", "0", 7, ""},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.testo);
        const QString fatto =
            QString("\n<itcc-ci:A contextRef=\"b\" unitRef=\"eur\" decimals=\"%1\">%2</itcc-ci:A>")
                .arg(c.decimali, c.testo);
        const QString conUnita =
            "<?xml version=\"1.0\"?>\n<xbrl " + ns + " xmlns:itcc-ci=\"x\">" + periodi + fatto + "</xbrl>";
        QString senzaUnita = conUnita;
        senzaUnita.replace(" unitRef=\"eur\"", "");
        ASSERT_EQ(ControllaXml(conUnita), QString());
        const QString errore = ControllaIstanza(conUnita);
        if (*c.rifiuto) {
            EXPECT_EQ(errore, "L'importo di itcc-ci:A alla riga 3 " + QString::fromUtf8(c.rifiuto) +
                                  ". Nessun dato è stato modificato.");
            EXPECT_EQ(ControllaIstanza(senzaUnita), QString()) << "a fact without a unit is not checked here";
            try {
                LeggiImportoXbrl(senzaUnita, "itcc-ci:A", "\"b\"", "\"d\"");
                ADD_FAILURE() << "read as an amount";
            } catch (const vb::Errore& e) {
                EXPECT_EQ(e.Number(), 13);
                EXPECT_EQ(e.Description(), "L'importo di itcc-ci:A " + QString::fromUtf8(c.rifiuto));
            }
        } else {
            EXPECT_EQ(errore, QString());
            EXPECT_EQ(LeggiImportoXbrl(conUnita, "itcc-ci:A", "\"b\"", "\"d\""), Valuta::daIntero(c.importo));
            EXPECT_EQ(LeggiImportoXbrl(senzaUnita, "itcc-ci:A", "\"b\"", "\"d\""),
                      Valuta::daIntero(c.importo));
        }
        // The external export's element of the same text.
        const QString esportazione = QString("<EC.A anno=\"Attuale\">%1</EC.A>").arg(c.testo);
        QString letto;
        const std::optional<Valuta> v = Indice(esportazione).ImportoAnno("EC.A", "attuale", &letto);
        if (*c.rifiuto) {
            EXPECT_FALSE(v.has_value());
            EXPECT_EQ(ErroreImporto("EC.A", letto), "L'importo di EC.A " + QString::fromUtf8(c.rifiuto));
        } else {
            EXPECT_EQ(v, std::optional<Valuta>(Valuta::daIntero(c.importo)));
        }
    }
}

// A fact is what the XML reader reads: a fact written inside a comment is none, a nil fact has
// no value and takes no place among the two occurrences of its name, a fact left empty is no
// amount.
TEST(LetturaXbrlRifiuti, FattiCommentatiNilEVuoti) {
    fixtures::CartelleArchivi cartelle;
    const auto istanza = [](const QString& fatti) {
        return "<?xml version=\"1.0\"?>\n<xbrl "
               "xmlns:itcc-ci-ese=\"http://www.infocamere.it/itnn/fr/itcc/ci/ese/"
               "2011-01-04\" xmlns:itcc-ci=\"x\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">"
               "<context id=\"a\"><period><startDate>2010-01-01</startDate><endDate>2010-12-31</endDate>"
               "</period></context><context id=\"b\"><period><startDate>2011-01-01</startDate>"
               "<endDate>2011-12-31</endDate></period></context><context id=\"c\"><period><instant>2010-12-31"
               "</instant></period></context><context id=\"d\"><period><instant>2011-12-31</instant></period>"
               "</context>\n" +
               fatti + "</xbrl>";
    };
    const QString t = istanza(
        "<!-- <itcc-ci:A contextRef=\"b\" unitRef=\"eur\">999</itcc-ci:A> -->\n"
        "<itcc-ci:A contextRef=\"a\" unitRef=\"eur\" xsi:nil=\"true\"/>\n"
        "<itcc-ci:A contextRef=\"b\" unitRef=\"eur\" decimals=\"0\">5</itcc-ci:A>\n"
        "<itcc-ci:A contextRef=\"a\" unitRef=\"eur\" decimals=\"0\">7</itcc-ci:A>\n");
    std::optional<Indice> indice;
    ASSERT_EQ(ControllaIstanza(t, {}, &indice), QString());
    EXPECT_EQ(indice->Importo("itcc-ci:A", "\"b\"", "\"d\""), Valuta::daIntero(5));
    EXPECT_EQ(indice->Importo("itcc-ci:A", "\"a\"", "\"c\""), Valuta::daIntero(7));
    EXPECT_EQ(LeggiImportoXbrl(t, "itcc-ci:A", "\"b\"", "\"d\""), Valuta::daIntero(5));
    EXPECT_EQ(ImportoElementoXbrl(t, "itcc-ci:A"), Valuta::daIntero(5));
    EXPECT_EQ(ControllaIstanza(istanza("<itcc-ci:A contextRef=\"b\" unitRef=\"eur\" decimals=\"0\"/>")),
              "L'importo di itcc-ci:A alla riga 3 non è un numero decimale: \"\". Nessun dato è stato "
              "modificato.");
}

// One start tag of 60,000 attributes (a file of about 700 KB) is refused by a pass over the text
// before the XML parser, whose check of repeated attributes would take seconds on it; a tag of
// as many attributes as an instance may declare is parsed.
TEST(LetturaXbrlRifiuti, UnTagDiTroppiAttributiERifiutatoPrimaDelParser) {
    fixtures::CartelleArchivi cartelle;
    const auto conAttributi = [](int n, const QString& davanti = {}) {
        QString t = "<?xml version=\"1.0\"?>\n" + davanti + "<xbrl";
        for (int i = 0; i < n; ++i) t += QString(" a%1=\"vv\"").arg(i);
        return t + ">x</xbrl>";
    };
    QString grande = conAttributi(60000);
    EXPECT_GT(grande.toUtf8().size(), 690 * 1000);
    EXPECT_LT(grande.toUtf8().size(), 720 * 1000);
    const QString rifiuto =
        "Il file selezionato non è un file XML valido: riga 2 (un elemento ha più di 256 attributi)";
    EXPECT_EQ(ControllaXml(grande), rifiuto);
    EXPECT_EQ(ControllaXml(grande, true), rifiuto);
    EXPECT_EQ(ControllaIstanza(grande.replace(
                  "<xbrl", "<xbrl xmlns=\"http://www.infocamere.it/itnn/fr/itcc/ci/ese/2011-01-04\"")),
              rifiuto);
    // The bound counts attributes as the parser reads them: "=", ">" and the other kind of quote
    // within a value, and comments, character data, processing instructions and text, are none.
    const QString molti = QString(" a=").repeated(300);
    const QString davanti = "<!--" + molti + "-->\n<?pi" + molti + "?>\n";
    QString strani = conAttributi(254, davanti);
    strani.replace(" a0=\"vv\"", " a0=\"x=y>z'=\" b0='\"=\"' c0=\"1=2\"");
    strani.replace(">x</xbrl>", "><![CDATA[" + molti + "]]>" + molti + "</xbrl>");
    EXPECT_EQ(ControllaXml(strani), QString()) << "256 attributes";
    EXPECT_EQ(ControllaXml(strani.replace(" b0=", " d0=\"\" b0=")),
              "Il file selezionato non è un file XML valido: riga 4 (un elemento ha più di 256 attributi)");
}

// A tag of too many attributes far into a long text (the reader has long been at work on what
// comes before it) is refused with its line, also when the text before it is no XML.
TEST(LetturaXbrlRifiuti, UnTagDiTroppiAttributiInFondoAUnTestoLungo) {
    QString troppi = "<f";
    for (int i = 0; i < 60000; ++i) troppi += QString(" a%1=\"vv\"").arg(i);
    troppi += "/>\n";
    const QString righe = QString("<v>valore</v>\n").repeated(20000);  // 20,000 lines, 300 KB
    struct Caso {
        const char* nome;
        QString testo;
    };
    const Caso casi[] = {
        {"dopo XML buono", "<?xml version=\"1.0\"?>\n<xbrl>\n" + righe + troppi + "</xbrl>"},
        {"dopo un errore", "<?xml version=\"1.0\"?>\n<xbrl>\n</y>\n" + righe + troppi + "</xbrl>"},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        const QString riga = QString::number(c.testo.left(c.testo.indexOf("<f ")).count(u'\n') + 1);
        EXPECT_EQ(ControllaXml(c.testo), "Il file selezionato non è un file XML valido: riga " + riga +
                                             " (un elemento ha più di 256 attributi)");
    }
}

// A long text reaches the XML reader in pieces: every character comes through as it is, a
// character outside the basic plane on any boundary included, and the reader's lines are those
// of the whole text.
TEST(LetturaXbrlRifiuti, UnTestoLungoArrivaAlLettoreIntero) {
    QString corpo;
    for (int i = 0; i < 12000; ++i)
        corpo += (i % 3 ? QStringLiteral("è") : QStringLiteral("a")) + QString::fromUtf8("\xF0\x9F\x98\x80");
    const QString testo = "<?xml version=\"1.0\"?>\n<x>\n<t>" + corpo + "</t>\n<u>fine</u>\n</x>";
    QString letto;
    qint64 rigaFine = 0;
    const QString errore = ControllaXml(testo, false, {}, [&](const QXmlStreamReader& x) {
        if (x.isCharacters() && !x.isWhitespace()) letto += x.text();
        if (x.isStartElement() && x.name() == u"u") rigaFine = x.lineNumber();
    });
    EXPECT_EQ(errore, QString());
    EXPECT_EQ(letto, corpo + "fine");
    EXPECT_EQ(rigaFine, 4);
}

// The text is read as it is held, whatever encoding its declaration names (it was decoded when
// read), and the declaration is checked as XML; lines count from the text's start across it,
// for an instance and for an export (a fragment) alike.
TEST(LetturaXbrlRifiuti, LaDichiarazioneXmlNonCambiaLaLettura) {
    const struct {
        const char* nome;
        QString testo;
        const char* rifiuto;  // the end of the refusal; empty: accepted
    } casi[] = {
        {"ISO-8859-1 dichiarato", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<x>é€</x>", ""},
        {"UTF-16 dichiarato", "<?xml version=\"1.0\" encoding=\"UTF-16\"?><x>é€</x>", ""},
        {"codifica sconosciuta", "<?xml version='1.0' encoding='sconosciuta'?><x>é€</x>", ""},
        {"marca e UTF-16 dichiarato",
         QChar(0xFEFF) + QString("<?xml version=\"1.0\" encoding=\"UTF-16\"?><x>é€</x>"), ""},
        {"versione 2.0", "<?xml version=\"2.0\"?><x>é€</x>", "riga 1 (Unsupported XML version.)"},
        {"?> tra virgolette", "<?xml version=\"1.0\" encoding=\"UTF-8?>\"?><x>é€</x>",
         "riga 1 (UTF-8?> is an invalid encoding name.)"},
        {"dichiarazione su due righe", "<?xml version=\"1.0\"\r\n encoding=\"UTF-16\"?>\n<x>é€\n</y>",
         "riga 4 (Opening and ending tag mismatch.)"},
        {"dichiarazione non all'inizio", "\n<?xml version=\"1.0\" encoding=\"UTF-16\"?><x>é€</x>",
         "riga 2 (XML declaration not at start of document.)"},
    };
    for (const auto& c : casi)
        for (const bool frammento : {false, true}) {
            SCOPED_TRACE(std::string(c.nome) + (frammento ? ", frammento" : ""));
            QString letto;
            const QString errore = ControllaXml(c.testo, frammento, {}, [&](const QXmlStreamReader& x) {
                if (x.isCharacters()) letto += x.text();
            });
            if (*c.rifiuto) {
                EXPECT_EQ(errore,
                          "Il file selezionato non è un file XML valido: " + QString::fromUtf8(c.rifiuto));
            } else {
                EXPECT_EQ(errore, QString());
                EXPECT_EQ(letto.trimmed(), "é€");
            }
        }
    // A text that begins with a null character is refused as the reader refuses it anywhere (its
    // first characters are not taken for the mark of another encoding).
    EXPECT_EQ(ControllaXml(QString(QChar(0)) + QChar(4)),
              "Il file selezionato non è un file XML valido: riga 1 (Start tag expected.)");
}

// The two occurrences of a name are the first two of its elements to end, so with elements of
// one name nested the inner ones come first, however deep: an outer element whose inner ones
// took both places is none, and a start tag of the name alone is one without the year's word.
TEST(LetturaXbrlScansione, ElementiAnnidatiDelloStessoNome) {
    const QString profondi =
        QString("<E>").repeated(3000) + "<E a=\"Precedente\">5</E>" + QString("</E>").repeated(3000);
    const struct {
        const char* nome;
        QString testo;
        long long attuale, precedente;
    } casi[] = {
        {"dentro per primo", "<E a=\"Attuale\"><E a=\"x\"><E a=\"Precedente\">3</E>4</E>5</E>", 0, 3},
        {"fratelli dentro", "<E a=\"Attuale\"><E a=\"Precedente\">3</E><E a=\"x\">7</E>9</E>", 0, 3},
        {"dentro senza attributi", "<E a=\"Attuale\"><E>2</E>8</E>", 8, 0},
        {"un posto rimasto", "<E a=\"Attuale\"><E a=\"Precedente\">1</E><E a=\"x\"><E>2</E></E>3</E>", 0, 1},
        {"posto preso dopo", "<E a=\"x\"><E a=\"Precedente\">1</E></E><E a=\"Attuale\"><E>2</E>6</E>", 0, 1},
        {"dopo il primo", "<E>1</E><E a=\"Attuale\"><E a=\"x\">4</E>6</E><E a=\"Precedente\">2</E>", 0, 0},
        {"fuori dopo il primo", "<E a=\"Precedente\"><E>1</E>2</E><E a=\"Attuale\">3</E>", 0, 2},
        {"3000 livelli", "<E a=\"Attuale\">" + profondi + "9</E>", 0, 5},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.nome);
        const Indice indice(c.testo);
        EXPECT_EQ(indice.ImportoAnno("E", "attuale"), std::optional<Valuta>(Valuta::daIntero(c.attuale)));
        EXPECT_EQ(indice.ImportoAnno("E", "precedente"),
                  std::optional<Valuta>(Valuta::daIntero(c.precedente)));
    }
}

TEST(LetturaXbrlScansione, RegoleDelleIstanzeDiAltriProgrammi) {
    fixtures::CartelleArchivi cartelle;
    // Contexts in any order, identifiers with their quotes, c1 never taken for c10.
    const QString t =
        "<xbrl xmlns:a=\"http://www.infocamere.it/itnn/fr/itcc/ci/abb/2009-02-16\" xmlns:itcc-ci=\"x\">"
        "<context "
        "id=\"c10\"><period><startDate>2011-07-01</startDate><endDate>2012-06-30</endDate></period></context>"
        "<context "
        "id=\"c1\"><period><startDate>2010-07-01</startDate><endDate>2011-06-30</endDate></period></context>"
        "<context id=\"i10\"><period><instant>2012-06-30</instant></period></context>"
        "<context id=\"i1\"><period><instant>2011-06-30</instant></period></context>"
        "<itcc-ci:X contextRef=\"c10\" unitRef=\"e\">1234.5</itcc-ci:X>\n"
        "<itcc-ci:X contextRef=\"c1\" decimals=\"0\" unitRef=\"e\">-1234.5</itcc-ci:X>"
        "<itcc-ci:Y contextRef=\"i1\" unitRef=\"e\">1.234</itcc-ci:Y>"
        "<itcc-ci:Nome contextRef=\"i10\">L&apos;ALBERO Euro Citta' A' &amp;lt;</itcc-ci:Nome></xbrl>";
    EXPECT_EQ(TipoBilancioXbrl(t), "Abbreviato");
    EXPECT_TRUE(TassonomiaAbbreviata2009(t));
    EXPECT_EQ(IdContestoDurata(t, true), "\"c10\"");
    EXPECT_EQ(IdContestoDurata(t, false), "\"c1\"");
    EXPECT_EQ(IdContestoIstante(t, true), "\"i10\"");
    EXPECT_EQ(DataFineXbrl(t, true), "30/06/2012");
    EXPECT_EQ(DataInizioXbrl(t, false), "01/07/2010");
    EXPECT_EQ(LeggiImportoXbrl(t, "itcc-ci:X", "\"c10\"", "\"i10\""), Valuta::daIntero(1235));
    EXPECT_EQ(LeggiImportoXbrl(t, "itcc-ci:X", "\"c1\"", "\"i1\""), Valuta::daIntero(-1235));
    EXPECT_EQ(LeggiImportoXbrl(t, "itcc-ci:Y", "\"c1\"", "\"i1\""), Valuta::daIntero(1));
    EXPECT_EQ(LeggiImportoXbrl(t, "itcc-ci:Y", "\"c10\"", "\"i10\""), Valuta());
    EXPECT_EQ(DecodificaTestoXbrl(ValoreElementoXbrl(t, "</itcc-ci:Nome>")), "L'ALBERO € Città A' &lt;");
    EXPECT_EQ(NumeroInUnita(" 12abc"), Valuta::daIntero(12));
    EXPECT_EQ(NumeroInUnita(""), Valuta());
    EXPECT_EQ(NumeroInUnita("-0.5"), Valuta::daIntero(-1));

    struct CasoCf {
        const char *memorizzato, *istanza;
        bool ok;
    } cf[] = {{"", "QUALSIASI", true}, {"ABC123 ", " ABC123", true}, {"abc123", "ABC123", false}};
    for (const CasoCf& c : cf)
        EXPECT_EQ(CaricamentoXbrl::CodiceFiscaleCorrisponde(c.memorizzato, c.istanza), c.ok) << c.memorizzato;
}

TEST(LetturaXbrlScansione, TagDiChiusuraInTestaNonPrendeNullaDaCioCheSegue) {
    // A closing tag at the text's start (or with no room before it for what the scan looks
    // for) gives what stands before it, never a value, element or context found after it.
    EXPECT_EQ(ValoreElementoXbrl("</CodiceFiscaleDitta><a>ABC", "</CodiceFiscaleDitta>"), "");
    EXPECT_EQ(ValoreElementoXbrl("x</CodiceFiscaleDitta><a>ABC", "</CodiceFiscaleDitta>"), "x");
    const QString esportazione = "AT</AT><AT a=\"Attuale\">5</AT>";
    EXPECT_EQ(ElementoXbrl(esportazione, "AT"), "AT");
    EXPECT_EQ(ElementoXbrl("</AT><AT>5</AT>", "AT"), "");
    EXPECT_EQ(
        IdContestoDurata("<e>2011-12-31</endDate><context id=\"x\"><endDate>2010-12-31</endDate>", true), "");
}

}  // namespace
