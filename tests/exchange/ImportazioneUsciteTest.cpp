// A company of the older program as every output shows it: the balance rows of an abridged
// (TIPBIL 0) and of a full (TIPBIL 1) company, leaves with cents (halves of both signs), rows
// that match no item and totals the older file holds against their items, imported and then
// left as they come, confirmed in the full view or confirmed in the abridged view (each twice).
// The grid of both views, the full and the abridged printout (read back by pdftotext), both
// instances (read by xmllint), the notes' balance table and the abridged fixed-asset schedule
// (read by the office suite) give the totals and the rows of art. 2435-bis (gross values,
// within and beyond the year) that this test computes from the rows it writes into the dBase
// files: each leaf rounded half away from zero, each total the sum of its leaves.
#include "archive/mDittaInLinea.h"
#include "archive/qdGestioneTabelle.h"
#include "balance/BalanceGrid.h"
#include "balance/SalvataggioBilancio.h"
#include "balance/StampaBilancio.h"
#include "company/AmbienteAziende.h"
#include "exchange/GenerazioneXbrl.h"
#include "exchange/ImportazioneDbase.h"
#include "notes/ArchivioProspetti.h"
#include "notes/qdRichText.h"
#include "platform/vb/Formato.h"
#include "platform/vb/MsgBox.h"
#include "support/ConversioneRtf.h"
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

// One row of the older balance: its five levels, the item of the chart it stands for (by hand;
// empty for a row that matches no item or a total), the amounts as the file holds them.
struct Riga {
    const char *classe, *gruppo, *sgrupp, *voce, *svoce;
    const char* voceCee;
    const char *attuale, *precedente;
};

// The leaves (the months of receivables and payables by the item's last letter).
const Riga kFoglie[] = {
    {"0", "B", "I", "1", "", "AT.B.I.01", "1234.50", "1000.49"},
    {"0", "B", "I", "4", "", "AT.B.I.04", "765.50", "300.00"},
    {"0", "B", "II", "1", "", "AT.B.II.01", "50000.50", "48000.51"},
    {"0", "B", "II", "3", "", "AT.B.II.03", "2500.49", "0"},
    {"0", "B", "III", "1", "a", "AT.B.III.01.a", "10000", "9000.50"},
    {"0", "C", "I", "4", "", "AT.C.I.04", "3000.25", "2000"},
    {"0", "C", "II", "1", "a", "AT.C.II.01.a", "120000.50", "100000.50"},
    {"0", "C", "II", "1", "b", "AT.C.II.01.b", "30000.49", "25000"},
    {"0", "C", "II", "4", "b", "AT.C.II.04.b", "4500.50", "0"},
    {"0", "C", "IV", "1", "", "AT.C.IV.01", "15000.50", "12000"},
    {"1", "A", "I", "", "", "PA.A.I", "50000", "50000"},
    {"1", "A", "XX", "", "", "PA.A.XX", "9999.50", "5000"},
    {"1", "B", "1", "", "", "PA.B.01", "2000", "1000"},
    {"1", "D", "4", "a", "", "PA.D.04.a", "60000.50", "55000"},
    {"1", "D", "4", "b", "", "PA.D.04.b", "20000.49", "18000"},
    {"1", "D", "7", "a", "", "PA.D.07.a", "15000", "10000.50"},
    {"3", "A", "1", "", "", "EC.A.01", "500000.50", "400000"},
};
// What the older file holds beside them: a code no item has, a total against its items, a total
// of receivables without any item (the amounts the year cannot hold), a total that agrees with
// its items (2000.00 and 1300.49), and a row not complete.
const Riga kAltre[] = {
    {"0", "B", "II", "", "x", "", "5", "5"},
    {"0", "C", "II", "1", "", "", "999999", "888888"},
    {"0", "C", "II", "2", "", "", "6311.95", "0"},
    {"0", "B", "I", "", "", "", "2000.00", "1300.49"},
};
const Riga kIncompleta = {"0", "C", "IV", "2", "", "", "77", "77"};

// A decimal text in whole units, half away from zero: "1234.50" is 1235, "-0.50" is -1.
qint64 Unita(const char* testo) {
    QString t = QString::fromLatin1(testo);
    const bool negativo = t.startsWith(u'-');
    if (negativo) t.remove(0, 1);
    const QStringList parti = t.split(u'.');
    const qint64 centesimi = parti[0].toLongLong() * 100 +
                             (parti.size() > 1 ? (parti[1] + QStringLiteral("00")).left(2).toLongLong() : 0);
    const qint64 unita = (centesimi + 50) / 100;
    return negativo ? -unita : unita;
}

struct Importi {
    qint64 attuale = 0, precedente = 0;
    bool operator==(const Importi&) const = default;
};

// The figures every output must give, from the rows above: each total the sum of the leaves
// whose code lies below it (every leaf here enters its totals with sign 1), the gross values of
// the fixed assets (net value, as nothing is depreciated here), the receivables and payables
// within (".a") and beyond (".b") the year.
QMap<QString, Importi> Attesi() {
    QMap<QString, Importi> a;
    const auto somma = [&](const QString& chiave, const std::function<bool(const QString&)>& dentro) {
        Importi s;
        for (const Riga& r : kFoglie)
            if (dentro(QLatin1String(r.voceCee))) {
                s.attuale += Unita(r.attuale);
                s.precedente += Unita(r.precedente);
            }
        a[chiave] = s;
    };
    for (const char* t : {"AT", "AT.B", "AT.B.I", "AT.B.II", "AT.B.III", "AT.C", "AT.C.II", "PA", "PA.D"}) {
        const QString totale = QLatin1String(t);
        somma(totale, [&](const QString& v) { return v.startsWith(totale + u'.'); });
    }
    for (const char* t : {"AT.B.I", "AT.B.II", "AT.B.III"}) a[QLatin1String(t) + ".97"] = a[QLatin1String(t)];
    for (const char* t : {"AT.C.II", "PA.D"})
        for (const char m : {'a', 'b'}) {
            const QString totale = QLatin1String(t);
            somma(totale + u'.' + QLatin1Char(m), [&](const QString& v) {
                return v.startsWith(totale + u'.') && v.endsWith(QStringLiteral(".") + QLatin1Char(m));
            });
        }
    return a;
}

QString Cifre(qint64 v) {
    return vb::Format(vb::Valuta::daIntero(v), QStringLiteral("#,##0"));
}

QJsonArray Json(const Riga& r, const char* completa = "1") {
    return {r.classe, r.gruppo, r.sgrupp, r.voce, r.svoce, r.attuale, r.precedente, completa};
}

class ImportazioneUscite : public ::testing::Test {
  protected:
    void SetUp() override {
        radice = a.cartelle.cartella.file("unita/");
        QJsonArray aziende;
        for (const auto& [codice, tipbil] : {std::pair{"ABB", 0}, std::pair{"ESE", 1}}) {
            QJsonArray righe;
            for (const Riga& r : kFoglie) righe << Json(r);
            for (const Riga& r : kAltre) righe << Json(r);
            righe << Json(kIncompleta, "0");
            aziende << QJsonObject{{"codice", codice},
                                   {"denominazione", QStringLiteral("Azienda %1").arg(codice)},
                                   {"tipbil", tipbil},
                                   {"righe", righe}};
        }
        const QString json = a.cartelle.cartella.file("aziende.json");
        QFile f(json);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QJsonDocument(aziende).toJson());
        f.close();
        QProcess p;
        p.start("/usr/bin/python3", {QStringLiteral(CORVANE_SOURCE_DIR "/tests/exchange/dbase/genera_zub.py"),
                                     radice, "--json", json});
        ASSERT_TRUE(p.waitForFinished(30000));
        ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    }

    // The import, its messages kept apart.
    void Importa(const QString& codice) {
        messaggi.clear();
        vb::ImpostaIntercettaMsgBox([this](const QString& testo, int, const QString& titolo) {
            messaggi << titolo + ": " + testo;
            return int(vb::vbYes);
        });
        ASSERT_TRUE(ImportazioneDbase::ImportaDittaDbase(codice, radice, "Azienda " + codice))
            << messaggi.join("\n").toStdString();
        vb::ImpostaIntercettaMsgBox(nullptr);
        ASSERT_EQ(a.InLinea(), codice + "/2005 aperta");
    }

    // The balance window's OK on the view: the grid as it opens, with its totals, saved.
    static void Conferma(bool abbreviata) {
        std::optional<BalanceGrid> g = BalanceGrid::CaricaBilancio(abbreviata);
        ASSERT_TRUE(g);
        const auto errore = SalvataggioBilancio::Salva(
            *g,
            {abbreviata, mDittaInLinea::BilancioAbbreviatoInLinea, "31/12/2005", "31/12/2004", std::nullopt});
        ASSERT_FALSE(errore) << errore->Description().toStdString();
    }

    AmbienteAziende a;
    QString radice;
    QStringList messaggi;
};

// What one output gives of an item: "attuale|precedente" in the printed form, or why not.
using Letture = QMap<QString, QString>;

QString Coppia(const Importi& i) {
    return Cifre(i.attuale) + u'|' + Cifre(i.precedente);
}

Letture Griglia(bool abbreviata, const QStringList& codici) {
    Letture r;
    const std::optional<BalanceGrid> g = BalanceGrid::CaricaBilancio(abbreviata);
    for (const QString& c : codici) {
        const RigaBilancio* riga = g ? g->Riga(c) : nullptr;
        r[c] = riga
                   ? vb::Format(riga->AnnoAttuale, "#,##0") + u'|' + vb::Format(riga->AnnoPrecedente, "#,##0")
                   : QStringLiteral("<manca>");
    }
    return r;
}

// The printed lines: the caption's n-th line (from 0) and its two amounts.
struct Stampata {
    const char* codice;
    const char* didascalia;
    int occorrenza;
};
const Stampata kStampateEsteso[] = {
    {"AT.B.I", "TOTALE IMMOBILIZZAZIONI IMMATERIALI", 0},
    {"AT.B", "TOTALE IMMOBILIZZAZIONI", 0},
    {"AT.C.II", "TOTALE CREDITI", 0},
    {"AT", "TOTALE STATO PATRIMONIALE ATTIVO", 0},
    {"PA.D", "TOTALE DEBITI", 0},
    {"PA", "TOTALE STATO PATRIMONIALE PASSIVO", 0},
};
const Stampata kStampateAbbreviato[] = {
    {"AT.B.I.97", "Valore lordo", 0},
    {"AT.B.II.97", "Valore lordo", 1},
    {"AT.B.III.97", "Valore lordo", 2},
    {"AT.B.I", "TOTALE IMMOBILIZZAZIONI IMMATERIALI", 0},
    {"AT.B", "TOTALE IMMOBILIZZAZIONI", 0},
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
    const QStringList pdf = apertura.aperti.filter(QStringLiteral(".pdf"));
    const QList<prova::RigaPdf> linee = pdf.isEmpty() ? QList<prova::RigaPdf>() : prova::RighePdf(pdf.last());
    for (const Stampata& s : righe) {
        const QString didascalia = QString::fromUtf8(s.didascalia);
        QString trovata = QStringLiteral("<manca>");
        int n = 0;
        for (const prova::RigaPdf& l : linee) {
            const QString resto =
                l.testo.startsWith(didascalia + u' ') ? l.testo.mid(didascalia.size() + 1) : QString();
            // Two amounts and nothing else after the caption.
            if (resto.isEmpty() || resto.count(u' ') != 1) continue;
            if (n++ == s.occorrenza) {
                trovata = QString(resto).replace(u' ', u'|');
                break;
            }
        }
        r[QLatin1String(s.codice)] = trovata;
    }
    return r;
}

// The facts of the instance, written with the format given, of the elements given.
Letture Istanza(bool abbreviato, const QList<std::pair<const char*, const char*>>& elementi) {
    Letture r;
    const bool formato = mDittaInLinea::BilancioAbbreviatoInLinea;
    mDittaInLinea::BilancioAbbreviatoInLinea = abbreviato;
    QString percorso, errore;
    const bool scritto = GenerazioneXbrl::Genera(QStringLiteral("ISTANZA"), &percorso, &errore,
                                                 [](const QString&) { return true; });
    mDittaInLinea::BilancioAbbreviatoInLinea = formato;
    for (const auto& [codice, elemento] : elementi) {
        QStringList anni;
        for (const char* contesto : {"i_Attuale", "i_Precedente"}) {
            const QString v =
                scritto ? prova::Esegui(QStringLiteral("xmllint"),
                                        {QStringLiteral("--xpath"),
                                         QStringLiteral("string(/*/*[local-name()='%1'][@contextRef='%2'])")
                                             .arg(QLatin1String(elemento), QLatin1String(contesto)),
                                         percorso})
                              .trimmed()
                        : QStringLiteral("<non scritta: ") + errore + u'>';
            anni << (v.isEmpty() ? QStringLiteral("0") : Cifre(v.toLongLong()));
        }
        r[QLatin1String(codice)] = anni.join(u'|');
    }
    return r;
}

const QList<std::pair<const char*, const char*>> kElementiEsteso = {
    {"AT", "TotaleAttivo"},
    {"AT.B", "TotaleImmobilizzazioni"},
    {"AT.B.I", "TotaleImmobilizzazioniImmateriali"},
    {"AT.C.II", "TotaleCrediti"},
    {"PA.D", "TotaleDebiti"},
    {"PA", "TotalePassivo"},
};
const QList<std::pair<const char*, const char*>> kElementiAbbreviato =
    kElementiEsteso + QList<std::pair<const char*, const char*>>{
                          {"AT.B.I.97", "ImmobilizzazioniImmaterialiValoreLordo"},
                          {"AT.B.II.97", "ImmobilizzazioniMaterialiValoreLordo"},
                          {"AT.C.II.a", "CreditiEsigibiliEntroEsercizioSuccessivo"},
                          {"AT.C.II.b", "CreditiEsigibiliOltreEsercizioSuccessivo"},
                          {"PA.D.a", "DebitiEsigibiliEntroEsercizioSuccessivo"},
                          {"PA.D.b", "DebitiEsigibiliOltreEsercizioSuccessivo"},
                      };

QString Campo(const QString& sql) {
    db::Recordset rs;
    rs.Open(sql, qdGestioneTabelle::Connessione(QStringLiteral("dbEsercizio")), db::adOpenStatic,
            db::adLockReadOnly);
    return rs.Eof() ? QString() : rs.Value(0).Nz().testo();
}

// A line of a document as the office suite gives it, its blanks and tabs made one blank.
QStringList Linee(const QString& testo) {
    QStringList r;
    for (QString l : testo.split(u'\n')) {
        l = l.simplified();
        if (!l.isEmpty()) r << l;
    }
    return r;
}

// The amounts that follow the caption in the notes' table (its three cells one after the other).
QString DopoDidascalia(const QStringList& linee, const QString& didascalia, int occorrenza) {
    int n = 0;
    for (int i = 0; i < linee.size(); ++i) {
        // The caption alone on its line (the amounts on the next two), or with its two amounts.
        const QString resto =
            linee[i].startsWith(didascalia + u' ') ? linee[i].mid(didascalia.size() + 1) : QString();
        if (linee[i] != didascalia && resto.count(u' ') != 1) continue;
        if (n++ != occorrenza) continue;
        if (!resto.isEmpty()) return QString(resto).replace(u' ', u'|');
        if (i + 2 < linee.size()) return linee[i + 1] + u'|' + linee[i + 2];
    }
    return QStringLiteral("<manca>");
}

struct Caso {
    const char* codice;
    bool abbreviata;  // TIPBIL 0
};
enum class Vista { Nessuna, Esteso, Abbreviato };
const char* Nome(Vista v) {
    return v == Vista::Nessuna ? "nessuna conferma" : v == Vista::Esteso ? "OK esteso" : "OK abbreviato";
}

TEST_F(ImportazioneUscite, OgniUscitaDaGliImportiDeiFileDelProgrammaPrecedente) {
    const QMap<QString, Importi> attesi = Attesi();
    const QStringList codiciEsteso{"AT", "AT.B", "AT.B.I", "AT.B.II", "AT.B.III", "AT.C.II", "PA", "PA.D"};
    const QStringList codiciAbbreviato =
        codiciEsteso +
        QStringList{"AT.B.I.97", "AT.B.II.97", "AT.B.III.97", "AT.C.II.a", "AT.C.II.b", "PA.D.a", "PA.D.b"};
    // The documents of the notes, converted all at once at the end, with what they must show.
    struct Documento {
        QString nome;
        QByteArray rtf;
        QList<std::pair<QString, QString>> attese;  // caption, "attuale|precedente"
        QString prospetto;  // for the schedule: net value, previous gross and net values
    };
    QList<Documento> documenti;
    std::cout << "caso | conferma | uscita | voce | atteso | trovato" << std::endl;
    const auto confronta = [&](const QString& nome, const Letture& letture) {
        for (auto l = letture.cbegin(); l != letture.cend(); ++l) {
            const QString atteso = Coppia(attesi.value(l.key()));
            std::cout << nome.toStdString() << " | " << l.key().toStdString() << " | " << atteso.toStdString()
                      << " | " << l.value().toStdString() << std::endl;
            EXPECT_EQ(l.value(), atteso) << nome.toStdString() << " " << l.key().toStdString();
        }
    };
    for (const Caso& caso : {Caso{"ABB", true}, Caso{"ESE", false}})
        for (const Vista vista : {Vista::Nessuna, Vista::Esteso, Vista::Abbreviato}) {
            const QString nome =
                QStringLiteral("%1 | %2").arg(QLatin1String(caso.codice), QLatin1String(Nome(vista)));
            SCOPED_TRACE(nome.toStdString());
            Importa(QLatin1String(caso.codice));
            ASSERT_EQ(mDittaInLinea::BilancioAbbreviatoInLinea, caso.abbreviata);
            for (int volta = 0; volta < 2; ++volta) {
                if (vista != Vista::Nessuna) Conferma(vista == Vista::Abbreviato);
                const QString passo = nome + (volta ? QStringLiteral(" (di nuovo)") : QString());
                confronta(passo + " | griglia estesa", Griglia(false, codiciEsteso));
                confronta(passo + " | griglia abbreviata", Griglia(true, codiciAbbreviato));
                confronta(passo + " | istanza estesa", Istanza(false, kElementiEsteso));
                confronta(passo + " | istanza abbreviata", Istanza(true, kElementiAbbreviato));
                if (volta == 1 || vista == Vista::Nessuna) break;
            }
            confronta(nome + " | stampa estesa", Stampa(false, kStampateEsteso));
            confronta(nome + " | stampa abbreviata", Stampa(true, kStampateAbbreviato));
            // The notes' table of the company's format.
            Documento tabella{
                nome + " | tabella della nota",
                qdRichText::InizioDocumentoRtf(QString(), false) +
                    Campo("SELECT ProspettoRtf FROM Macro WHERE CodiceMacro = 'Bilancio'").toLatin1() +
                    qdRichText::FineDocumentoRtf(),
                {},
                {}};
            for (const Stampata& s :
                 caso.abbreviata
                     ? QList<Stampata>(std::begin(kStampateAbbreviato), std::end(kStampateAbbreviato))
                     : QList<Stampata>(std::begin(kStampateEsteso), std::end(kStampateEsteso)))
                tabella.attese << std::pair{
                    QString::fromUtf8(s.didascalia) + u'#' + QString::number(s.occorrenza),
                    Coppia(attesi.value(QLatin1String(s.codice)))};
            documenti << tabella;
            if (caso.abbreviata) {
                // The fixed-asset schedule of the abridged notes, from the gross values.
                ArchivioProspetti::RigeneraTutti();
                const long id = Campo("SELECT ID FROM Macro WHERE CodiceMacro = 'AT.B.I'").toLong();
                const auto centesimi = [](qint64 v) { return Cifre(v) + QStringLiteral(",00"); };
                documenti << Documento{nome + " | prospetto AT.B.I",
                                       "{\\rtf\\ansi " + ArchivioProspetti::ProspettoRtf(id) + "}",
                                       {},
                                       centesimi(attesi.value("AT.B.I").attuale) + u'|' +
                                           centesimi(attesi.value("AT.B.I.97").precedente) + u'|' +
                                           centesimi(attesi.value("AT.B.I").precedente)};
            }
        }
    if (!SuiteUfficioDisponibile()) GTEST_SKIP() << "soffice non installato";
    QList<QByteArray> rtf;
    for (const Documento& d : documenti) rtf << d.rtf;
    const auto testi = TestiDaRtf(rtf);
    ASSERT_TRUE(testi);
    for (int i = 0; i < documenti.size(); ++i) {
        const Documento& d = documenti[i];
        const QStringList linee = Linee(testi->at(i));
        for (const auto& [chiave, atteso] : d.attese) {
            const QString trovato =
                DopoDidascalia(linee, chiave.section(u'#', 0, 0), chiave.section(u'#', 1).toInt());
            std::cout << d.nome.toStdString() << " | " << chiave.toStdString() << " | "
                      << atteso.toStdString() << " | " << trovato.toStdString() << std::endl;
            EXPECT_EQ(trovato, atteso) << d.nome.toStdString() << " " << chiave.toStdString();
        }
        if (!d.prospetto.isEmpty()) {
            // The schedule's card: the previous year's cost (the gross value), depreciation and
            // write-downs and its net value, then the year's movements closing on its net value.
            const QStringList l = Linee(testi->at(i));
            const qsizetype aperto = l.indexOf("Valore al 31/12/2004");
            const qsizetype riaperto = l.indexOf("Valore al 01/01/2005");
            const qsizetype chiuso = l.indexOf("Valore al 31/12/2005");
            std::cout << d.nome.toStdString() << " | scheda | " << d.prospetto.toStdString() << " | "
                      << l.join(" / ").toStdString() << std::endl;
            const bool scheda = aperto >= 0 && riaperto == aperto + 6 && chiuso > riaperto;
            EXPECT_TRUE(scheda) << l.join('\n').toStdString();
            if (!scheda) continue;
            const QStringList apertura = l.mid(aperto + 1, 5);
            EXPECT_EQ(apertura.value(0), d.prospetto.section(u'|', 1, 1)) << "cost: the gross value";
            EXPECT_EQ(apertura.value(4), d.prospetto.section(u'|', 2, 2)) << "the previous year's net value";
            EXPECT_EQ(l.last(), d.prospetto.section(u'|', 0, 0)) << "the year's net value";
        }
    }
}

}  // namespace
