// The readers of other programs' files bounded: a file beyond the limit refused unread, its
// size and the limit said; an instance near the limit read in one pass of each check with its
// progress told and a stop honoured, giving the very amounts of the plain instance, in memory
// bounded by its size; a file of too many different names refused.
#include "IstanzaGonfiata.h"

#include "exchange/CaricamentoDatiEsterni.h"
#include "exchange/CaricamentoXbrl.h"
#include "exchange/IstanzaXbrl.h"
#include "exchange/LetturaXbrl.h"
#include "notes/EsercizioProva.h"
#include "platform/os/Impostazioni.h"
#include "support/ShellSqlcipher.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QHash>

namespace {

using namespace LetturaXbrl;

void Scrivi(const QString& file, const QByteArray& dati) {
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(dati), dati.size());
}

// A figure of the process's memory in KB: "VmHWM" the peak since the last reset, "VmRSS" now.
qint64 MemoriaKb(const char* voce) {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& riga : f.readAll().split('\n'))
        if (riga.startsWith(voce))
            return riga.mid(qstrlen(voce) + 1).trimmed().split(' ').value(0).toLongLong();
    return -1;
}
void AzzeraPicco() {
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly)) f.write("5");
}

QHash<QString, QString> Importi(const QString& archivio) {
    QHash<QString, QString> r;
    for (const QString& riga : RigheSqlcipher(archivio, os::PasswordArchivi(),
                                              "SELECT codPianoContiCee, ImportoAnnoAttuale, "
                                              "ImportoAnnoPrecedente FROM BilancioUfficiale;"))
        r[riga.section(u'|', 0, 0)] = riga.section(u'|', 1);
    return r;
}

class LetturaLimitata : public ::testing::Test {
  protected:
    prova::EsercizioProva anno{true};

    // The demo year's instance swollen to some 15 MB, under the limit, written to the year's
    // documents; its file name.
    QString IstanzaGrande(QString* istanza, QString* gonfiata) {
        IstanzaXbrl::GeneraIstanzaXbrl(*istanza, false);
        *gonfiata = IstanzaGonfiata(*istanza, 15 * 1000 * 1000);
        const QString file = anno.documenti() + "gonfiata.xbrl";
        Scrivi(file, gonfiata->toUtf8());
        return file;
    }
};

}  // namespace

TEST_F(LetturaLimitata, OltreIlLimiteIlFileERifiutatoSenzaLeggerlo) {
    const struct {
        const char* nome;
        qint64 dimensione;
    } casi[] = {{"appena.xbrl", kDimensioneMassima + 1}, {"grande.xbrl", 50 * 1024 * 1024}};
    const std::function<QString(const QString&, QString*)> lettori[] = {
        [](const QString& f, QString* t) { return CaricamentoXbrl::LeggiIstanza(f, t); },
        [](const QString& f, QString* t) { return CaricamentoDatiEsterni::LeggiDatiEsterni(f, t); }};
    for (const auto& c : casi) {
        SCOPED_TRACE(c.nome);
        // Sparse: the size without the disk.
        const QString file = anno.documenti() + c.nome;
        {
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            ASSERT_TRUE(f.resize(c.dimensione));
        }
        for (const auto& leggi : lettori) {
            QString testo = "prima";
            AzzeraPicco();
            const qint64 prima = MemoriaKb("VmRSS");
            const QString errore = leggi(file, &testo);
            EXPECT_LT(MemoriaKb("VmHWM") - prima, 8 * 1024) << "refused unread";
            EXPECT_TRUE(testo.isEmpty());
            EXPECT_EQ(
                errore,
                "Il file " + file + " supera il limite di 16.777.216 byte di un file di bilancio (è di " +
                    (c.dimensione == kDimensioneMassima + 1 ? QString("16.777.217") : QString("52.428.800")) +
                    " byte): non è stato letto.");
        }
    }
    // What is no plain file is bounded while it is read.
    QString testo;
    EXPECT_EQ(
        CaricamentoXbrl::LeggiIstanza("/dev/zero", &testo),
        "Il file /dev/zero supera il limite di 16.777.216 byte di un file di bilancio: non è stato letto.");
}

// A file is decoded a block of 1 MiB at a time as it is read: a character cut by the end of a
// block, a mark at the start, a byte that is no UTF-8 in a later block and a sequence the file
// ends within give the text the whole file gives (UTF-8, else Windows-1252).
TEST_F(LetturaLimitata, UnFileLettoABlocchiSiDecodificaComeUnTuttoUnico) {
    const QByteArray riempimento(1024 * 1024 - 1, 'a');
    const QString testoRiempimento(riempimento.size(), u'a');
    const struct {
        const char* nome;
        QByteArray byte;
        QString atteso;
    } casi[] = {
        {"vuoto", QByteArray(), QString()},
        {"carattere tagliato dal blocco", riempimento + "\xe2\x82\xac<\xf0\x9f\x98\x80>",
         testoRiempimento + QChar(0x20AC) + u'<' + QChar(0xD83D) + QChar(0xDE00) + u'>'},
        {"marca iniziale", "\xef\xbb\xbf" + riempimento + "\xc3\xa9", testoRiempimento + QChar(0xE9)},
        {"byte Windows-1252 nel secondo blocco", riempimento + "xy\x80\xe9",
         testoRiempimento + QStringLiteral("xy") + QChar(0x20AC) + QChar(0xE9)},
        {"sequenza troncata in fondo", riempimento + "xy\xe2\x82",
         testoRiempimento + QStringLiteral("xy") + QChar(0xE2) + QChar(0x201A)},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.nome);
        const QString file = anno.documenti() + "blocchi.xml";
        Scrivi(file, c.byte);
        QString errore;
        const QString letto = LeggiFile(file, &errore);
        EXPECT_EQ(errore, QString());
        EXPECT_EQ(letto.size(), c.atteso.size());
        EXPECT_TRUE(letto == c.atteso);
    }
}

TEST_F(LetturaLimitata, UnaIstanzaGrandeSiLeggeInMemoriaLimitataDallaSuaDimensione) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer keeps freed memory in quarantine and pads every block: "
                    "the process's peak says nothing of the reader's own";
#endif
#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
    GTEST_SKIP() << "ThreadSanitizer keeps a shadow of every byte written and the history of its "
                    "accesses: the process's peak says nothing of the reader's own";
#endif
#endif
    QString istanza, gonfiata;
    const QString file = IstanzaGrande(&istanza, &gonfiata);
    const qint64 dimensione = QFileInfo(file).size();
    ASSERT_LT(dimensione, kDimensioneMassima);

    QString testo;
    AzzeraPicco();
    const qint64 prima = MemoriaKb("VmRSS");
    EXPECT_EQ(CaricamentoXbrl::LeggiIstanza(file, &testo), QString());
    EXPECT_LT((MemoriaKb("VmHWM") - prima) * 1024, 10 * dimensione);
    EXPECT_EQ(testo.size(), gonfiata.size());
}

TEST_F(LetturaLimitata, UnaIstanzaGrandeSiLeggeConAvanzamentoEDaGliStessiImporti) {
    QString istanza, gonfiata;
    const QString file = IstanzaGrande(&istanza, &gonfiata);
    ASSERT_LT(QFileInfo(file).size(), kDimensioneMassima);

    // Read with its progress told, from the start to the end.
    QList<int> avanzamenti;
    QString testo;
    EXPECT_EQ(CaricamentoXbrl::LeggiIstanza(file, &testo,
                                            [&](int p) {
                                                avanzamenti << p;
                                                return true;
                                            }),
              QString());
    EXPECT_EQ(testo, gonfiata);
    ASSERT_GT(avanzamenti.size(), 10);
    EXPECT_LE(avanzamenti.first(), 10);
    EXPECT_EQ(avanzamenti.last(), 100);
    EXPECT_TRUE(std::is_sorted(avanzamenti.cbegin(), avanzamenti.cend()));

    // Stopped halfway: the same message from every step, nothing kept.
    for (int fermo : {5, 30, 70}) {
        QString t = "prima";
        EXPECT_EQ(CaricamentoXbrl::LeggiIstanza(file, &t, [&](int p) { return p < fermo; }),
                  MessaggioAnnullato())
            << fermo;
        EXPECT_TRUE(t.isEmpty());
    }

    // The loaded amounts are those of the plain instance.
    const QString originale = anno.cartelle.ditta("DEMO") + "Esercizio" + anno.anno + ".mdb";
    QHash<QString, QString> importi[2];
    int i = 0;
    for (const QString* t : {&istanza, &testo}) {
        const QString copia = anno.cartelle.ditta("DEMO") + QString("Copia%1.mdb").arg(i);
        db::CopiaArchivio(originale, copia, os::PasswordArchivi());
        db::ConnessionePtr c = db::Connessione::Apri(copia, os::PasswordArchivi());
        c->Execute("UPDATE BilancioUfficiale SET ImportoAnnoAttuale=0, ImportoAnnoPrecedente=0");
        c->BeginTrans();
        CaricamentoXbrl::Carica(*c, *t);
        c->CommitTrans();
        c->Close();
        importi[i++] = Importi(copia);
    }
    EXPECT_GT(importi[0].size(), 200);
    EXPECT_EQ(importi[0], importi[1]);
}

TEST_F(LetturaLimitata, UnFileDiTroppiNomiDiversiERifiutato) {
    // Well formed, but of more different names than any instance or export uses.
    QString t = "<?xml version=\"1.0\"?><!-- Xml-Veltra-Corvane --><r>";
    for (qsizetype i = 0; i <= kMassimoNomi; ++i) t += QStringLiteral("<e%1>1</e%1>").arg(i);
    t += "</r>";
    const QString file = anno.documenti() + "nomi.xml";
    Scrivi(file, t.toUtf8());
    QString testo;
    EXPECT_EQ(CaricamentoDatiEsterni::LeggiDatiEsterni(file, &testo),
              "Il file '" + file + "' usa più di 65536 nomi di elementi diversi: non è un file di bilancio!");
    EXPECT_TRUE(testo.isEmpty());
    EXPECT_TRUE(Indice("<r><a>1</a><b>2</b></r>").Completo());
}

// A file made 16 MiB large by one comment (the readers' limit) that holds a fact of other
// amounts is loaded by both loads as the file without it, and the comment costs the XML reader
// a handful of reads whatever its size: a token the reader has to read again from its start,
// as more of the text reaches it, counts again (the comment given in pieces of 16 KiB: a
// thousand reads).
TEST_F(LetturaLimitata, UnCommentoDi16MiBSiLeggeUnaVolta) {
    QString istanza;
    IstanzaXbrl::GeneraIstanzaXbrl(istanza, false);
    const qsizetype fatto = istanza.indexOf("contextRef=\"d_Attuale\" unitRef=");
    ASSERT_GE(fatto, 0);
    const qsizetype nome = istanza.lastIndexOf(u'<', fatto) + 1;
    const QString elemento = istanza.mid(nome, istanza.indexOf(u' ', nome) - nome);
    const QString originale = anno.cartelle.ditta("DEMO") + "Esercizio" + anno.anno + ".mdb";
    // The reads of one loading of each file, and the amounts it stored.
    const auto carica = [&](const QByteArray& byte, bool xbrl, QHash<QString, QString>* importi) {
        static int n = 0;
        const QString file = anno.documenti() + QString("commento%1.%2").arg(n).arg(xbrl ? "xbrl" : "xml");
        const QString copia = anno.cartelle.ditta("DEMO") + QString("Commento%1.mdb").arg(n++);
        Scrivi(file, byte);
        db::CopiaArchivio(originale, copia, os::PasswordArchivi());
        db::ConnessionePtr c = db::Connessione::Apri(copia, os::PasswordArchivi());
        const qint64 prima = LettureXml();
        QString testo;
        const QString errore = xbrl ? CaricamentoXbrl::LeggiIstanza(file, &testo)
                                    : CaricamentoDatiEsterni::LeggiDatiEsterni(file, &testo);
        EXPECT_EQ(errore, QString());
        c->BeginTrans();
        if (xbrl)
            CaricamentoXbrl::Carica(*c, testo);
        else
            CaricamentoDatiEsterni::Carica(*c, testo);
        c->CommitTrans();
        const qint64 letture = LettureXml() - prima;
        c->Close();
        *importi = Importi(copia);
        return letture;
    };
    const QString esportazione =
        "<?xml version=\"1.0\"?>\n<!-- Xml-Veltra-Corvane -->\n<CodiceFiscaleDitta>01234567890"
        "</CodiceFiscaleDitta>\n<EC.A.05.a anno=\"Precedente\">7</EC.A.05.a>\n"
        "<EC.A.05.a anno=\"Attuale\">1234.56</EC.A.05.a>\n";
    const struct {
        const char* nome;
        bool xbrl;
        QString testo, prima, dentro;
    } casi[] = {
        {"istanza", true, istanza, "<context ",
         "<" + elemento + " contextRef=\"d_Attuale\" unitRef=\"eur\" decimals=\"0\">999999</" + elemento +
             ">\n"},
        {"esportazione", false, esportazione, "<EC.A.05.a",
         "<EC.A.05.a anno=\"Attuale\">999999</EC.A.05.a>\n"},
    };
    for (const auto& k : casi) {
        SCOPED_TRACE(k.nome);
        QHash<QString, QString> semplice, piccolo, grande;
        const qint64 letture = carica(k.testo.toUtf8(), k.xbrl, &semplice);
        const QByteArray conCommento = ConUnCommento(k.testo, k.prima, kDimensioneMassima, k.dentro).toUtf8();
        ASSERT_EQ(conCommento.size(), kDimensioneMassima);
        const qint64 lettureGrande = carica(conCommento, k.xbrl, &grande);
        const qint64 lettureCommentoPiccolo = carica(
            ConUnCommento(k.testo, k.prima, k.testo.size() + 1000, k.dentro).toUtf8(), k.xbrl, &piccolo);
        EXPECT_GT(semplice.size(), 200);
        EXPECT_EQ(grande, semplice);
        EXPECT_EQ(piccolo, semplice);
        if (!k.xbrl) {
            EXPECT_EQ(semplice.value("EC.A.05.a"), "1235|7");
        }
        EXPECT_LE(lettureGrande - letture, 8) << letture << " " << lettureGrande;
        EXPECT_LE(lettureGrande - lettureCommentoPiccolo, 4)
            << lettureCommentoPiccolo << " " << lettureGrande;
    }
}
