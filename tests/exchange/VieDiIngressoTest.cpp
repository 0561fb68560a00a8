// One small balance that squares, brought in by every way a company comes in, each carrying its
// figures at another level of detail: the older program's rows of the full items, its rows of the
// abridged items (gross values, receivables and payables within and beyond the year), the
// accounting product's rows of the abridged items, the program's own abridged and full instances
// loaded back, and an external XML of the full items only. Each left as it comes, confirmed in
// the abridged view or in the full view; then the full and abridged grids, the archive (read by
// the sqlcipher shell), both printouts (pdftotext), both instances (xmllint) and the financial
// statement give the figures written by hand below, the same for every way in. Then amounts
// whose totals the balance cannot hold, refused by every load with the element named.
#include "analysis/ImpostazioniProspetto.h"
#include "analysis/ProspettoRiclassificato.h"
#include "archive/mDittaInLinea.h"
#include "archive/qdGestioneTabelle.h"
#include "balance/BalanceGrid.h"
#include "balance/SalvataggioBilancio.h"
#include "balance/StampaBilancio.h"
#include "company/AmbienteAziende.h"
#include "company/mLirana.h"
#include "exchange/CaricamentoDatiEsterni.h"
#include "exchange/CaricamentoXbrl.h"
#include "exchange/GenerazioneXbrl.h"
#include "exchange/ImportazioneDbase.h"
#include "exchange/IstanzaXbrl.h"
#include "formframe/GrigliaDati.h"
#include "platform/os/Registro.h"
#include "platform/vb/Formato.h"
#include "platform/vb/MsgBox.h"
#include "tests/printengine/AmbienteStampa.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QWidget>
#include <iostream>

namespace {

using namespace provaaziende;

// The figures of every way in, current|previous, as the printout writes them.
const QMap<QString, QString> kAttesi = {
    {"AT", "104.346|52.173"},
    {"AT.B", "80.000|40.000"},
    {"AT.B.I", "30.000|15.000"},
    {"AT.B.II", "50.000|25.000"},
    {"AT.C", "24.346|12.173"},
    {"AT.C.I", "8.000|4.000"},
    {"AT.C.II", "14.346|7.173"},
    {"AT.C.IV", "2.000|1.000"},
    {"PA", "104.346|52.173"},
    {"PA.A", "90.346|45.173"},
    {"PA.D", "14.000|7.000"},
    {"EC.A", "100.692|50.346"},
    {"EC2", "40.692|20.346"},
    {"E.22", "346|173"},
    {"E.23", "40.346|20.173"},
    {"AT.B.I.97", "30.000|15.000"},
    {"AT.B.II.97", "50.000|25.000"},
    {"AT.C.II.a", "12.346|6.173"},
    {"AT.C.II.b", "2.000|1.000"},
    {"PA.D.a", "9.000|4.500"},
    {"PA.D.b", "5.000|2.500"},
    // The financial statement: fixed assets (receivables beyond the year among them), current
    // assets, the capital invested.
    {"I-IMM", "30.000|15.000"},
    {"I-MAT", "50.000|25.000"},
    {"I-FIN", "2.000|1.000"},
    {"AF", "82.000|41.000"},
    {"M", "8.000|4.000"},
    {"LD", "12.346|6.173"},
    {"LI", "2.000|1.000"},
    {"AC", "22.346|11.173"},
    {"CI", "104.346|52.173"},
};

// A row of an input: its code in this program, the older program's five levels, the amounts.
struct Riga {
    // The two amounts are decimal text with a point, because the same text goes into the JSON,
    // into the XML and through vb::Valuta::daTestoSql. An empty string stands for a level the item
    // does not have, as "PA.A.I" has only classe and gruppo.
    const char* codice;
    const char *classe, *gruppo, *sgrupp, *voce, *svoce;
    const char *attuale, *precedente;
};
// The rows every input shares: inventories and cash (leaves of both views), equity, the income
// statement, the taxes (the older program's Classe 3, Gruppo 22).
const Riga kComuni[] = {
    {"AT.C.I.04", "0", "C", "I", "4", "", "8000", "4000"},
    {"AT.C.IV.01", "0", "C", "IV", "1", "", "2000", "1000"},
    {"PA.A.I", "1", "A", "I", "", "", "50000", "25000"},
    {"PA.A.XX", "1", "A", "XX", "", "", "40346", "20173"},
    {"EC.A.01", "3", "A", "1", "", "", "100692", "50346"},
    {"EC.B.07", "3", "B", "7", "", "", "60000", "30000"},
    {"E.22.a", "3", "22", "a", "", "", "346", "173"},
};
// The full items.
const Riga kEsteso[] = {
    {"AT.B.I.01", "0", "B", "I", "1", "", "30000", "15000"},
    {"AT.B.II.01", "0", "B", "II", "1", "", "50000", "25000"},
    {"AT.C.II.01.a", "0", "C", "II", "1", "a", "12345.67", "6172.83"},
    {"AT.C.II.01.b", "0", "C", "II", "1", "b", "2000", "1000"},
    {"PA.D.04.a", "1", "D", "4", "a", "", "9000", "4500"},
    {"PA.D.04.b", "1", "D", "4", "b", "", "5000", "2500"},
};
// The abridged items of the same figures.
const Riga kAbbreviato[] = {
    {"AT.B.I.97", "0", "B", "I", "97", "", "30000", "15000"},
    {"AT.B.II.97", "0", "B", "II", "97", "", "50000", "25000"},
    {"AT.C.II.a", "0", "C", "II", "a", "", "12345.67", "6172.83"},
    {"AT.C.II.b", "0", "C", "II", "b", "", "2000", "1000"},
    {"PA.D.a", "1", "D", "a", "", "", "9000", "4500"},
    {"PA.D.b", "1", "D", "b", "", "", "5000", "2500"},
};

// Both choices give the same balance, so one table of expected figures serves every way in. The
// assets of the current year add to 8000 + 2000 + 30000 + 50000 + 12345.67 + 2000 = 104345.67,
// shown as 104.346, and the equity and debts to 50000 + 40346 + 9000 + 5000 = 104346. An amount
// changed in kEsteso must change in kAbbreviato and in kAttesi too.
QList<Riga> Righe(bool abbreviato) {
    QList<Riga> r(std::begin(kComuni), std::end(kComuni));
    if (abbreviato)
        r.append(QList<Riga>(std::begin(kAbbreviato), std::end(kAbbreviato)));
    else
        r.append(QList<Riga>(std::begin(kEsteso), std::end(kEsteso)));
    return r;
}

// A new way in needs its label in Nome, its case in Porta and its place in the list the first test
// loops over, since that list is written out by hand.
enum class Via {
    DbaseEsteso,
    DbaseAbbreviato,
    LiranaAbbreviato,
    IstanzaAbbreviata,
    IstanzaEstesa,
    XmlFoglie
};
const char* Nome(Via v) {
    // The switch has no default, so a compiler that warns about unhandled enumerators can point at
    // a value without a label; the return after it only serves a value outside the enumeration.
    switch (v) {
        case Via::DbaseEsteso:
            return "dBase, voci estese";
        case Via::DbaseAbbreviato:
            return "dBase, voci abbreviate";
        case Via::LiranaAbbreviato:
            return "Lirana, voci abbreviate";
        case Via::IstanzaAbbreviata:
            return "istanza abbreviata ricaricata";
        case Via::IstanzaEstesa:
            return "istanza estesa ricaricata";
        case Via::XmlFoglie:
            return "XML di sole voci";
    }
    return "";
}
// Nessuna leaves the balance as the load stored it: the test then skips Conferma, so the outputs
// are read without the window's save having completed anything.
enum class Vista { Nessuna, Abbreviato, Esteso };
const char* Nome(Vista v) {
    return v == Vista::Nessuna ? "nessuna conferma" : v == Vista::Esteso ? "OK esteso" : "OK abbreviato";
}

using Letture = QMap<QString, QString>;

// The pattern has no decimals, so figures are compared in whole units with thousands marked by a
// point, in the form used by kAttesi: 104346 gives "104.346".
QString Cifre(const vb::Valuta& v) {
    return vb::Format(v, QStringLiteral("#,##0"));
}

class VieDiIngresso : public ::testing::Test {
  protected:
    void SetUp() override {
        // Only the path is set here; the folder is emptied and filled again by each call of Dbase.
        radice = a.cartelle.cartella.file("zub/");
        // As the program registers it at its start: the balance completes the amounts taken over.
        mLirana::RegistraCompletamentoImporti([](db::Connessione& c) {
            // CompletaImporti takes a shared pointer while the hook receives a reference. The
            // connection must therefore already be owned by a shared_ptr, otherwise
            // shared_from_this throws.
            return SalvataggioBilancio::DescrizioneSostituite(SalvataggioBilancio::CompletaImporti(
                c.shared_from_this(), SalvataggioBilancio::kEntrambiGliAnni));
        });
    }
    void TearDown() override {
        // Both hooks outlive the fixture if left in place, and the message handler holds its this
        // pointer: without the reset a message in a later test would write into a destroyed
        // object.
        vb::ImpostaIntercettaMsgBox(nullptr);
        mLirana::RegistraCompletamentoImporti(nullptr);
    }

    // Each message is kept as title and text, and each question is answered Yes so that nothing
    // waits for a user. The list is not emptied here: it grows over successive calls and serves as
    // failure text, so a test that checks the last message clears it first.
    void Intercetta() {
        vb::ImpostaIntercettaMsgBox([this](const QString& testo, int, const QString& titolo) {
            messaggi << titolo + ": " + testo;
            return int(vb::vbYes);
        });
    }

    // The older program's company of the code (abridged, TIPBIL 0) with the rows given.
    void Dbase(const QString& codice, const QList<Riga>& righe) {
        // A row becomes eight texts in the order of Riga without its codice: the five levels, the
        // current amount, the previous one and a closing "1". An empty list is allowed and gives a
        // company without amounts, which the XML way uses.
        QJsonArray r;
        for (const Riga& x : righe)
            r << QJsonArray{x.classe, x.gruppo, x.sgrupp, x.voce, x.svoce, x.attuale, x.precedente, "1"};
        // The same file is written again at each call; opening it WriteOnly truncates what the
        // previous company left.
        const QString json = a.cartelle.cartella.file("aziende.json");
        QFile f(json);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(
            QJsonDocument(
                QJsonArray{QJsonObject{
                    {"codice", codice}, {"denominazione", "Azienda " + codice}, {"tipbil", 0}, {"righe", r}}})
                .toJson());
        // The file must be closed before the script starts, so that the buffered text is on disk
        // when another process reads it.
        f.close();
        // Several companies pass through the same folder within one test; removing it keeps the
        // tables of the previous one out of the next import.
        QDir(radice).removeRecursively();
        QProcess p;
        p.start("/usr/bin/python3", {QStringLiteral(CORVANE_SOURCE_DIR "/tests/exchange/dbase/genera_zub.py"),
                                     radice, "--json", json});
        ASSERT_TRUE(p.waitForFinished(30000));
        // A script that ends with an error is reported with its own error output, before the
        // import can fail for a less clear reason.
        ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        Intercetta();
        ASSERT_TRUE(ImportazioneDbase::ImportaDittaDbase(codice, radice, "Azienda " + codice))
            << messaggi.join("\n").toStdString();
        // A successful import must also leave the year 2005 open in line, because what follows
        // works on the company in line and takes no code.
        ASSERT_EQ(a.InLinea(), codice + "/2005 aperta");
    }

    // The accounting product's year archive of the company, with the rows given, and the start
    // from it.
    void Lirana(const QString& codice, const QList<Riga>& righe) {
        os::Registro reg;
        const QString chiave = "HKEY_CURRENT_USER\\Software\\Veltrano\\Lirana";
        // The folder and password written to the registry are the ones the archive below is
        // created with, so each pair must change together.
        reg.ScriviValore(chiave, "ArchiviPath",
                         os::ValoreRegistro::Stringa(a.cartelle.cartella.file("Lirana/")));
        reg.ScriviValore(chiave, "PasswordArchivi", os::ValoreRegistro::Stringa("chiave di Lirana"));
        const QString cartella = a.cartelle.cartella.file("Lirana/DIT/" + codice + "/");
        QDir().mkpath(cartella);
        const QString archivio = cartella + "Esercizio2005.mdb";
        // The folder carries the company's code, and Porta gives a new code at each call, so the
        // archive is created where no earlier one stands.
        ASSERT_TRUE(db::Connessione::CreaArchivio(archivio, "chiave di Lirana"));
        auto c = db::Connessione::Apri(archivio, "chiave di Lirana");
        c->EseguiNativo(
            "CREATE TABLE DatiDitta (RagioneSociale TEXT(60), CodiceFiscale TEXT(16), PartitaIva TEXT(11), "
            "Note LONGTEXT, InizioEsercizio DATETIME, FineEsercizio DATETIME)");
        // The two tables of offices and persons stay empty: the company comes in with its name,
        // tax codes and year limits only.
        c->EseguiNativo("CREATE TABLE DatiDittaSedi (TipoSede BYTE, Indirizzo TEXT(35))");
        c->EseguiNativo("CREATE TABLE DatiDittaPersone (Tipo BYTE, Cognome TEXT(24))");
        c->EseguiNativo(
            "CREATE TABLE BilancioUfficiale (codPianoContiCee TEXT(20), ImportoAnnoPrecedente CURRENCY, "
            "ImportoAnnoAttuale CURRENCY)");
        // The year limits agree with the name of the archive and with the "2005" given to
        // AvvioDaLirana; another year would have to change in all three.
        c->EseguiNativo(
            "INSERT INTO DatiDitta VALUES ('Azienda " + codice + "', '12345678903', '12345678903', '', ?, ?)",
            {QDate(2005, 1, 1), QDate(2005, 12, 31)});
        // The table holds the previous year before the current one, the opposite of Riga, and the
        // insert names no columns. The values are therefore bound as code, previous, current;
        // swapping them would exchange the two years without any SQL error.
        for (const Riga& r : righe)
            c->EseguiNativo(
                "INSERT INTO BilancioUfficiale VALUES (?, ?, ?)",
                {QString::fromLatin1(r.codice), *vb::Valuta::daTestoSql(QString::fromLatin1(r.precedente)),
                 *vb::Valuta::daTestoSql(QString::fromLatin1(r.attuale))});
        // The connection is closed before AvvioDaLirana so that the start finds a finished archive
        // that nobody else holds open.
        c->Close();
        Intercetta();
        ASSERT_TRUE(mLirana::AvvioDaLirana(codice, "2005")) << messaggi.join("\n").toStdString();
        ASSERT_TRUE(a.MettiInLinea(codice, "2005"));
    }

    // The company brought in by the way given, in line.
    void Porta(Via via) {
        // Dbase and Lirana use ASSERT macros, which return only from the function they stand in. A
        // caller has to look at HasFatalFailure before it relies on the company being in line.
        switch (via) {
            case Via::DbaseEsteso:
                return Dbase("EST", Righe(false));
            case Via::DbaseAbbreviato:
                return Dbase("ABB", Righe(true));
            case Via::LiranaAbbreviato:
                // The counter gives LIR1, LIR2 and LIR3 for the three views, so each start meets a
                // company and a year archive of its own.
                return Lirana(QStringLiteral("LIR%1").arg(++lirane), Righe(true));
            case Via::IstanzaAbbreviata:
            case Via::IstanzaEstesa: {
                // Both instance ways start from the full items. The program writes its own
                // instance from them and loads it back over the same company, so the figures pass
                // through both the writer and the reader of XBRL.
                Dbase("IST", Righe(false));
                if (HasFatalFailure()) return;
                QString istanza;
                // This shared flag decides the format GeneraIstanzaXbrl writes, so it must be set
                // after Dbase has put the company in line and before the generation. It keeps its
                // value during the load.
                mDittaInLinea::BilancioAbbreviatoInLinea = via == Via::IstanzaAbbreviata;
                IstanzaXbrl::GeneraIstanzaXbrl(istanza, false);
                Intercetta();
                ASSERT_EQ(CaricamentoXbrl::CaricaInLinea(istanza, "t", [](const QString&) { return true; }),
                          CaricamentoXbrl::Esito::Caricato)
                    << messaggi.join("\n").toStdString();
                return;
            }
            case Via::XmlFoglie: {
                // The company is imported without rows, so the figures found later can come only
                // from the XML.
                Dbase("XML", {});
                if (HasFatalFailure()) return;
                QString xml =
                    "<?xml version=\"1.0\"?>\n<!-- Xml-Veltra-Corvane -->\n<CodiceFiscaleDitta>"
                    "12345678903</CodiceFiscaleDitta>\n";
                // Each row gives two elements, one for each year, named after the item's code. The
                // arg call with three arguments fills the text in a single pass, and %1 appears
                // twice because the code both opens and closes the element.
                for (const Riga& r : Righe(false))
                    for (const auto& [anno, importo] :
                         {std::pair{"Attuale", r.attuale}, std::pair{"Precedente", r.precedente}})
                        xml += QStringLiteral("<%1 anno=\"%2\">%3</%1>\n")
                                   .arg(QLatin1String(r.codice), QLatin1String(anno), QLatin1String(importo));
                Intercetta();
                ASSERT_TRUE(CaricamentoDatiEsterni::CaricaInLinea(xml, "t", [] { return true; }))
                    << messaggi.join("\n").toStdString();
                return;
            }
        }
    }

    // The balance window's OK on the view: the grid as it opens, with its totals, saved.
    static void Conferma(bool abbreviata) {
        // The grid is saved untouched, so any figure that changes comes from loading and saving
        // alone. The view and the company's own format are separate arguments: a company of one
        // format can be confirmed in the view of the other.
        std::optional<BalanceGrid> g = BalanceGrid::CaricaBilancio(abbreviata);
        ASSERT_TRUE(g);
        const auto errore = SalvataggioBilancio::Salva(
            *g,
            {abbreviata, mDittaInLinea::BilancioAbbreviatoInLinea, "31/12/2005", "31/12/2004", std::nullopt});
        // Salva gives back a value only on failure, hence the check that it is empty.
        ASSERT_FALSE(errore) << errore->Description().toStdString();
    }

    AmbienteAziende a;
    QString radice;
    QStringList messaggi;
    // GoogleTest builds a new fixture for each test, so the count starts again from zero together
    // with the folders.
    int lirane = 0;
};

Letture Griglia(bool abbreviata, const QStringList& codici) {
    Letture r;
    // A grid that does not load and a row that is not in it both end as the marker "manca", which
    // matches no expected figure: each code then fails under its own name instead of a null
    // pointer being read.
    const std::optional<BalanceGrid> g = BalanceGrid::CaricaBilancio(abbreviata);
    for (const QString& c : codici) {
        const RigaBilancio* riga = g ? g->Riga(c) : nullptr;
        r[c] =
            riga ? Cifre(riga->AnnoAttuale) + u'|' + Cifre(riga->AnnoPrecedente) : QStringLiteral("<manca>");
    }
    return r;
}

Letture Archivio(const QString& archivio, const QStringList& codici) {
    Letture r;
    for (const QString& c : codici) {
        // The concatenation makes the left side an expression, so SQLite does not apply a
        // collation of the column to the comparison. With no row found, value(0) is an empty
        // string, its split has one part and the result is the missing marker.
        const QStringList v = Sqlcipher(archivio,
                                        "SELECT ImportoAnnoAttuale, ImportoAnnoPrecedente FROM "
                                        "BilancioUfficiale WHERE codPianoContiCee || '' = '" +
                                            c + "'")
                                  .value(0)
                                  .split(u'|');
        // toLongLong gives 0 for text with decimals, so this reading accepts only whole amounts:
        // 12345.67 must already be stored as 12346 to come out as the expected "12.346".
        r[c] = v.size() == 2 ? Cifre(vb::Valuta::daIntero(v[0].toLongLong())) + u'|' +
                                   Cifre(vb::Valuta::daIntero(v[1].toLongLong()))
                             : QStringLiteral("<manca>");
    }
    return r;
}

// The printed lines: the caption's n-th occurrence with two amounts after it; a group whose
// details are not printed shows its amounts on its heading (alternativa) in place of its total.
struct Stampata {
    const char* codice;
    const char* didascalia;
    // Counted from zero, among the lines that carry the caption and two amounts; lines with the
    // caption alone do not count.
    int occorrenza;
    const char* alternativa = nullptr;
};
const Stampata kStampateEsteso[] = {
    {"AT.B.I", "TOTALE IMMOBILIZZAZIONI IMMATERIALI", 0, "I) IMMOBILIZZAZIONI IMMATERIALI"},
    {"AT.B", "TOTALE IMMOBILIZZAZIONI", 0},
    {"AT.C.I", "TOTALE RIMANENZE", 0, "I) RIMANENZE"},
    {"AT.C.II", "TOTALE CREDITI", 0, "II) CREDITI"},
    {"AT", "TOTALE STATO PATRIMONIALE ATTIVO", 0},
    {"PA.D", "TOTALE DEBITI", 0},
    {"PA", "TOTALE STATO PATRIMONIALE PASSIVO", 0},
};
// Captions that repeat are told apart by their order on the page: "Valore lordo" comes first for
// AT.B.I and then for AT.B.II, and the lines within and beyond the year first for the receivables
// and then for the debts. A further printed line with one of these captions would shift the
// numbers.
const Stampata kStampateAbbreviato[] = {
    {"AT.B.I.97", "Valore lordo", 0},
    {"AT.B.II.97", "Valore lordo", 1},
    {"AT.B.I", "TOTALE IMMOBILIZZAZIONI IMMATERIALI", 0, "I) IMMOBILIZZAZIONI IMMATERIALI"},
    {"AT.B", "TOTALE IMMOBILIZZAZIONI", 0},
    {"AT.C.I", "TOTALE RIMANENZE", 0, "I) RIMANENZE"},
    {"AT.C.II.a", "esigibili entro l'esercizio successivo", 0},
    {"AT.C.II.b", "esigibili oltre l'esercizio successivo", 0},
    {"AT.C.II", "TOTALE CREDITI", 0},
    {"AT", "TOTALE STATO PATRIMONIALE ATTIVO", 0},
    {"PA.D.a", "esigibili entro l'esercizio successivo", 1},
    {"PA.D.b", "esigibili oltre l'esercizio successivo", 1},
    {"PA.D", "TOTALE DEBITI", 0},
    {"PA", "TOTALE STATO PATRIMONIALE PASSIVO", 0},
};

template <size_t N>
Letture Stampa(bool abbreviato, const Stampata (&righe)[N]) {
    Letture r;
    prova::Ambiente stampa;
    stampa.servizi->usciteVere = true;
    stampa.servizi->file = true;
    prova::AperturaIntercettata apertura;
    QWidget finestra;
    StampaBilancio::Stampa({abbreviato, false, "31/12/2005", "31/12/2004"}, &finestra);
    // Without a PDF the list of lines stays empty and every code comes out as missing, so a failed
    // printout shows up in the comparison.
    const QStringList pdf = apertura.aperti.filter(QStringLiteral(".pdf"));
    const QList<prova::RigaPdf> linee = pdf.isEmpty() ? QList<prova::RigaPdf>() : prova::RighePdf(pdf.last());
    const auto cerca = [&](const QString& didascalia, int occorrenza) {
        int n = 0;
        for (const prova::RigaPdf& l : linee) {
            const QString resto =
                l.testo.startsWith(didascalia + u' ') ? l.testo.mid(didascalia.size() + 1) : QString();
            // What follows the caption must be exactly two words. Searching "TOTALE
            // IMMOBILIZZAZIONI", the line "TOTALE IMMOBILIZZAZIONI IMMATERIALI 30.000 15.000"
            // leaves three words and is passed over, while "TOTALE IMMOBILIZZAZIONI 80.000 40.000"
            // leaves two and gives "80.000|40.000".
            if (resto.isEmpty() || resto.count(u' ') != 1) continue;
            if (n++ == occorrenza) return QString(resto).replace(u' ', u'|');
        }
        return QStringLiteral("<manca>");
    };
    for (const Stampata& s : righe) {
        QString trovata = cerca(QString::fromUtf8(s.didascalia), s.occorrenza);
        // The heading is tried only when the total is not found, so a printed total takes
        // precedence; its first occurrence with two amounts is the one used.
        if (trovata == QStringLiteral("<manca>") && s.alternativa)
            trovata = cerca(QString::fromUtf8(s.alternativa), 0);
        r[QLatin1String(s.codice)] = trovata;
        // Setting VIE_RIGHE_PDF prints all the lines read from the PDF for each missing caption,
        // to see how the text really came out.
        if (trovata == QStringLiteral("<manca>") && qEnvironmentVariableIsSet("VIE_RIGHE_PDF"))
            for (const prova::RigaPdf& l : linee)
                std::cout << "  pdf: " << l.testo.toStdString() << std::endl;
    }
    return r;
}

// The facts of the instance of the format given, by element.
Letture Istanza(bool abbreviato, const QList<std::pair<const char*, const char*>>& elementi) {
    Letture r;
    // The flag belongs to the company in line and the later steps read it too, so it is switched
    // only around the generation and then put back.
    const bool formato = mDittaInLinea::BilancioAbbreviatoInLinea;
    mDittaInLinea::BilancioAbbreviatoInLinea = abbreviato;
    QString percorso, errore;
    const bool scritto = GenerazioneXbrl::Genera(QStringLiteral("ISTANZA"), &percorso, &errore,
                                                 [](const QString&) { return true; });
    mDittaInLinea::BilancioAbbreviatoInLinea = formato;
    for (const auto& [codice, elemento] : elementi) {
        QStringList anni;
        // The XPath matches on local-name, so no namespace prefix has to be declared to xmllint.
        // string() of a fact that is not there is empty and is read as 0, which differs from the
        // expected figures, none of them zero.
        for (const char* contesto : {"i_Attuale", "i_Precedente"}) {
            const QString v =
                scritto ? prova::Esegui(QStringLiteral("xmllint"),
                                        {QStringLiteral("--xpath"),
                                         QStringLiteral("string(/*/*[local-name()='%1'][@contextRef='%2'])")
                                             .arg(QLatin1String(elemento), QLatin1String(contesto)),
                                         percorso})
                              .trimmed()
                        : QStringLiteral("<non scritta: ") + errore + u'>';
            anni << (v.isEmpty() ? QStringLiteral("0") : Cifre(vb::Valuta::daIntero(v.toLongLong())));
        }
        r[QLatin1String(codice)] = anni.join(u'|');
    }
    return r;
}

const QList<std::pair<const char*, const char*>> kElementiEsteso = {
    {"AT", "TotaleAttivo"},
    {"AT.B", "TotaleImmobilizzazioni"},
    {"AT.B.I", "TotaleImmobilizzazioniImmateriali"},
    {"AT.C.I", "TotaleRimanenze"},
    {"AT.C.II", "TotaleCrediti"},
    {"PA.D", "TotaleDebiti"},
    {"PA", "TotalePassivo"},
};
// Built from kElementiEsteso, so it must stay below it in this source: objects of one translation
// unit are initialised in the order of their definition.
const QList<std::pair<const char*, const char*>> kElementiAbbreviato =
    kElementiEsteso + QList<std::pair<const char*, const char*>>{
                          {"AT.B.I.97", "ImmobilizzazioniImmaterialiValoreLordo"},
                          {"AT.B.II.97", "ImmobilizzazioniMaterialiValoreLordo"},
                          {"AT.C.II.a", "CreditiEsigibiliEntroEsercizioSuccessivo"},
                          {"AT.C.II.b", "CreditiEsigibiliOltreEsercizioSuccessivo"},
                          {"PA.D.a", "DebitiEsigibiliEntroEsercizioSuccessivo"},
                          {"PA.D.b", "DebitiEsigibiliOltreEsercizioSuccessivo"},
                      };

// The lines of the financial statement, as its window computes them.
Letture Finanziario(const QStringList& sigle) {
    Letture r;
    qdGriglia::ModelloGriglia celle;
    ProspettoRiclassificato p(ImpostazioniProspetto::Finanziario(), celle);
    if (!p.CaricaAnalisi()) return r;
    // The totals are computed from the loaded analysis, so this call stands between CaricaAnalisi
    // and the reading of the values.
    p.CalcolaTotali();
    // The second argument picks the year, true for the current one. For AF the lines give 30.000 +
    // 50.000 + 2.000 = 82.000, and for AC 8.000 + 12.346 + 2.000 = 22.346, which together make the
    // 104.346 of CI.
    for (const QString& s : sigle)
        r[s] = Cifre(p.ValoreSigla(s, true)) + u'|' + Cifre(p.ValoreSigla(s, false));
    return r;
}

TEST_F(VieDiIngresso, OgniViaDaGliStessiImportiInOgniVistaEUscita) {
    const QStringList esteso{"AT", "AT.B", "AT.B.I", "AT.B.II", "AT.C", "AT.C.I", "AT.C.II", "AT.C.IV",
                             "PA", "PA.A", "PA.D",   "EC.A",    "EC2",  "E.22",   "E.23"};
    // The six added codes exist as items of the abridged view, so the full grid is not asked for
    // them.
    const QStringList abbreviato =
        esteso + QStringList{"AT.B.I.97", "AT.B.II.97", "AT.C.II.a", "AT.C.II.b", "PA.D.a", "PA.D.b"};
    std::cout << "via | conferma | uscita | voce | atteso | trovato" << std::endl;
    int diversi = 0, confrontati = 0;
    // The checks are EXPECT, so one wrong figure does not hide the others, and every comparison is
    // printed as a table row. A code forgotten in kAttesi gets a marker as its expected value and
    // counts as different.
    const auto confronta = [&](const QString& nome, const Letture& letture) {
        for (auto l = letture.cbegin(); l != letture.cend(); ++l) {
            const QString atteso = kAttesi.value(l.key(), QStringLiteral("<senza atteso>"));
            ++confrontati;
            if (l.value() != atteso) ++diversi;
            std::cout << nome.toStdString() << " | " << l.key().toStdString() << " | " << atteso.toStdString()
                      << " | " << l.value().toStdString() << std::endl;
            EXPECT_EQ(l.value(), atteso) << nome.toStdString() << " " << l.key().toStdString();
        }
    };
    for (const Via via : {Via::DbaseEsteso, Via::DbaseAbbreviato, Via::LiranaAbbreviato,
                          Via::IstanzaAbbreviata, Via::IstanzaEstesa, Via::XmlFoglie})
        for (const Vista vista : {Vista::Nessuna, Vista::Abbreviato, Vista::Esteso}) {
            const QString nome =
                QStringLiteral("%1 | %2").arg(QLatin1String(Nome(via)), QLatin1String(Nome(vista)));
            SCOPED_TRACE(nome.toStdString());
            // The company is brought in again for each view, so what a confirmation saved in one
            // round does not reach the next.
            Porta(via);
            if (HasFatalFailure()) return;
            vb::ImpostaIntercettaMsgBox(nullptr);
            if (vista != Vista::Nessuna) Conferma(vista == Vista::Abbreviato);
            confronta(nome + " | griglia estesa", Griglia(false, esteso));
            confronta(nome + " | griglia abbreviata", Griglia(true, abbreviato));
            // The archive is asked for the abridged codes whatever the way in, also when only full
            // items came and nothing was confirmed: this is where the completion registered in
            // SetUp is put to the proof.
            confronta(nome + " | archivio",
                      Archivio(a.ditta(mDittaInLinea::CodiceDittaInLinea) + "Esercizio2005.mdb", abbreviato));
            confronta(nome + " | stampa estesa", Stampa(false, kStampateEsteso));
            confronta(nome + " | stampa abbreviata", Stampa(true, kStampateAbbreviato));
            confronta(nome + " | istanza estesa", Istanza(false, kElementiEsteso));
            confronta(nome + " | istanza abbreviata", Istanza(true, kElementiAbbreviato));
            confronta(nome + " | stato patrimoniale finanziario",
                      Finanziario({"I-IMM", "I-MAT", "I-FIN", "AF", "M", "LD", "LI", "AC", "CI"}));
        }
    // With every output read, a round compares 15 + 21 + 21 + 7 + 13 + 7 + 13 + 9 = 106 figures,
    // and the 18 rounds 1908.
    std::cout << "cifre confrontate: " << confrontati << ", diverse: " << diversi << std::endl;
}

// Amounts each within the range of amounts whose sum no total can hold: every load refuses the
// file naming the element, and nothing of the data folder changes.
TEST_F(VieDiIngresso, ImportiCheNessunTotalePuoSommareSonoRifiutatiConIlLoroElemento) {
    Dbase("OLTRE", Righe(false));
    ASSERT_FALSE(HasFatalFailure());
    // Taken after the import, so the comparisons below show only what the refused loads would have
    // changed.
    const auto prima = Albero(a.dati());
    QString xml =
        "<?xml version=\"1.0\"?>\n<!-- Xml-Veltra-Corvane -->\n<CodiceFiscaleDitta>12345678903"
        "</CodiceFiscaleDitta>\n<AT.C.IV.01 anno=\"Attuale\">900000000000000</AT.C.IV.01>\n"
        "<AT.C.IV.02 anno=\"Attuale\">900000000000000</AT.C.IV.02>\n";
    Intercetta();
    // The import may have left messages of its own; they are dropped so that the last one belongs
    // to this load.
    messaggi.clear();
    EXPECT_FALSE(CaricamentoDatiEsterni::CaricaInLinea(xml, "t", [] { return true; }));
    ASSERT_FALSE(messaggi.isEmpty());
    EXPECT_TRUE(messaggi.last().contains("L'importo di AT.C.IV.02 porta il totale AT oltre il massimo"))
        << messaggi.last().toStdString();
    EXPECT_EQ(Differenze(prima, Albero(a.dati())), "");

    // The program's own full instance with two fixed assets of 900.000.000.000.000 each.
    QString istanza;
    mDittaInLinea::BilancioAbbreviatoInLinea = false;
    IstanzaXbrl::GeneraIstanzaXbrl(istanza, false);
    // The order matters for the expected message: the first amount still fits, and it is the
    // second, of land and buildings, that takes the total to 1.800.000.000.000.000 and is named.
    for (const char* e : {"ImmobilizzazioniImmaterialiCostiImpiantoAmpliamento",
                          "ImmobilizzazioniMaterialiTerreniFabbricati"}) {
        const QString chiusura = QStringLiteral("</itcc-ci:%1>").arg(QLatin1String(e));
        const qsizetype fine = istanza.indexOf(chiusura);
        ASSERT_GT(fine, 0) << e;
        // The value lies between the last closing bracket before the end tag and the end tag
        // itself, so only the figure is replaced and the element keeps its attributes. indexOf
        // finds the first fact of that name; the others stay as generated.
        const qsizetype inizio = istanza.lastIndexOf(u'>', fine) + 1;
        istanza.replace(inizio, fine - inizio, QStringLiteral("900000000000000"));
    }
    messaggi.clear();
    EXPECT_EQ(CaricamentoXbrl::CaricaInLinea(istanza, "t", [](const QString&) { return true; }),
              CaricamentoXbrl::Esito::Fallito);
    ASSERT_FALSE(messaggi.isEmpty());
    EXPECT_TRUE(
        messaggi.last().contains("L'importo di itcc-ci:ImmobilizzazioniMaterialiTerreniFabbricati porta il "
                                 "totale AT oltre il massimo"))
        << messaggi.last().toStdString();
    EXPECT_EQ(Differenze(prima, Albero(a.dati())), "");
    // The refusals must also leave the company in line and its year open.
    ASSERT_EQ(a.InLinea(), "OLTRE/2005 aperta");

    // An archive that holds such amounts already: the grid is refused with the reason, no crash.
    Sqlcipher(
        a.ditta("OLTRE") + "Esercizio2005.mdb",
        "UPDATE BilancioUfficiale SET ImportoAnnoAttuale = 900000000000000 WHERE codPianoContiCee || '' "
        "IN ('AT.C.IV.01', 'AT.C.IV.02')");
    // The amounts were written directly into the archive, past the checks of the loads, so the
    // company is put in line again before its grid is read. This step comes after the last
    // comparison with prima, which it would upset.
    ASSERT_TRUE(a.MettiInLinea("OLTRE", "2005"));
    QString motivo;
    EXPECT_FALSE(BalanceGrid::CaricaBilancio(false, &motivo));
    EXPECT_TRUE(motivo.contains("il totale AT non può contenere")) << motivo.toStdString();
}

}  // namespace
