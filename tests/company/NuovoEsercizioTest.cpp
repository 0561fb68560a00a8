// The new fiscal year: proposed dates, codes with a letter, the copy with its emptied tables
// (read by the sqlcipher shell), the refusals, and a failure at every step undone.
#include "AmbienteAziende.h"
#include "company/mNuovoEsercizio.h"
#include "maintenance/DiscoPieno.h"
#include "support/SegnoDiUso.h"

#include <QFileInfo>

namespace {

using namespace provaaziende;

TEST(DateProposte, GiornoDopoEdUnAnnoDopo) {
    const struct {
        QDate fine, inizio, nuovaFine;
    } casi[] = {{QDate(2010, 12, 31), QDate(2011, 1, 1), QDate(2011, 12, 31)},
                {QDate(2010, 6, 30), QDate(2010, 7, 1), QDate(2011, 6, 30)},
                {QDate(2012, 2, 29), QDate(2012, 3, 1), QDate(2013, 2, 28)}};
    for (const auto& c : casi) {
        const auto p = mNuovoEsercizio::ProponiDate(c.fine);
        EXPECT_EQ(p.inizio, c.inizio) << c.fine.toString().toStdString();
        EXPECT_EQ(p.fine, c.nuovaFine) << c.fine.toString().toStdString();
    }
}

class NuovoEsercizio : public ::testing::Test {
  protected:
    int anno = AnnoDemo().toInt();
    QString Crea(QDate inizio, QDate fine) { return mNuovoEsercizio::Crea(inizio, fine, "Nuovo esercizio"); }
    AmbienteAziende a;
};

TEST_F(NuovoEsercizio, CopiaLUltimoSvuotandoCioCheEDiUnSoloAnno) {
    const QString demo = a.ditta("DEMO");
    const QString vecchio = demo + "Esercizio" + AnnoDemo() + ".mdb";
    // Rows of one year only in the source, so that their emptying shows.
    {
        auto c = fixtures::Apri(vecchio);
        c->EseguiNativo("INSERT INTO CatalogoDocumenti (NumeroOrdine, NomeFile) VALUES (1, 'verbale.rtf')");
        c->EseguiNativo(
            "INSERT INTO MacroDettagli (IDMacro, Sequenza, Descrizione) SELECT ID, 1, 'riga' FROM Macro "
            "LIMIT 1");
        c->Close();
    }
    ASSERT_GT(Uno(vecchio, "SELECT count(*) FROM BilancioUfficiale").toInt(), 0);
    const QString codice = Crea(QDate(anno + 1, 1, 1), QDate(anno + 1, 12, 31));
    ASSERT_EQ(codice, QString::number(anno + 1)) << a.messaggi().join("\n").toStdString();
    const QString nuovo = demo + "Esercizio" + codice + ".mdb";
    for (const char* t : {"BilancioUfficiale", "MacroDettagli", "CatalogoDocumenti"})
        EXPECT_EQ(Uno(nuovo, QString("SELECT count(*) FROM ") + t), "0") << t;
    for (const char* t : {"DatiDittaSedi", "DatiDittaCee", "DatiDittaPersone", "Soci", "Macro"})
        EXPECT_EQ(Sqlcipher(nuovo, QString("SELECT * FROM ") + t),
                  Sqlcipher(vecchio, QString("SELECT * FROM ") + t))
            << t;
    EXPECT_EQ(
        Sqlcipher(nuovo, "SELECT RagioneSociale, date(InizioEsercizio), date(FineEsercizio) FROM DatiDitta"),
        QStringList{QString("DITTA DIMOSTRATIVA S.R.L.|%1-01-01|%1-12-31").arg(anno + 1)});
    EXPECT_GT(Uno(nuovo, "SELECT count(*) FROM IndiciBilancio").toInt(), 0);
    EXPECT_EQ(Sqlcipher(demo + "DatiGenerali.mdb",
                        "SELECT Codice, date(FineEsercizio) FROM ElencoEsercizi ORDER BY ID"),
              (QStringList{QString("%1|%1-12-31").arg(anno), QString("%1|%1-12-31").arg(anno + 1)}));
    // The source keeps its rows.
    EXPECT_EQ(Uno(vecchio, "SELECT count(*) FROM CatalogoDocumenti"), "1");
    EXPECT_EQ(a.InLinea(), "DEMO/" + codice + " aperta");
    EXPECT_EQ(mDittaInLinea::InizioEsercizioInLinea, QDate(anno + 1, 1, 1));
    EXPECT_TRUE(a.messaggi().isEmpty()) << a.messaggi().join("\n").toStdString();
    EXPECT_EQ(QDir(demo).entryList({".*"}, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{});
}

TEST_F(NuovoEsercizio, LetteraQuandoIlNomeEPresoEUltimoPerDataDiFine) {
    const QString y = QString::number(anno + 1);
    ASSERT_EQ(Crea(QDate(anno + 1, 1, 1), QDate(anno + 1, 6, 30)), y);
    ASSERT_EQ(Crea(QDate(anno + 1, 7, 1), QDate(anno + 1, 9, 30)), y + "A");
    ASSERT_EQ(Crea(QDate(anno + 1, 10, 1), QDate(anno + 1, 12, 31)), y + "B");
    // The latest year is the one that ends last, whatever its code: the new one copies 2011B.
    auto generale = mCatalogoAziende::ApriDatiGenerali(a.ditta("DEMO"));
    EXPECT_EQ(mCatalogoAziende::UltimoEsercizio(*generale)->codice, y + "B");
    const auto p = mNuovoEsercizio::ProponiDate(mCatalogoAziende::UltimoEsercizio(*generale)->fine);
    EXPECT_EQ(p.inizio, QDate(anno + 2, 1, 1));
    // An archive in another case takes the name too.
    QFile::copy(a.ditta("DEMO") + "Esercizio" + y + ".mdb",
                a.ditta("DEMO") + "esercizio" + QString::number(anno + 2) + ".MDB");
    EXPECT_EQ(mNuovoEsercizio::CodiceNuovoEsercizio(a.ditta("DEMO"), QDate(anno + 2, 12, 31)),
              QString::number(anno + 2) + "A");
}

TEST_F(NuovoEsercizio, DateIncoerentiEArchivioDanneggiato) {
    const auto prima = Albero(a.dati());
    struct Caso {
        QDate inizio, fine;
        QString messaggio;
    };
    const Caso casi[] = {
        {QDate(anno + 1, 12, 31), QDate(anno + 1, 1, 1), "La data inizio non può essere superiore"},
        {QDate(), QDate(anno + 1, 1, 1), "Indicare la data"}};
    for (const Caso& c : casi) {
        a.messaggi().clear();
        EXPECT_EQ(Crea(c.inizio, c.fine), "");
        EXPECT_TRUE(a.messaggi().value(0).contains(c.messaggio)) << a.messaggi().value(0).toStdString();
    }
    EXPECT_EQ(Differenze(prima, Albero(a.dati())), "");

    // A damaged archive of the latest year (not the one in line): nothing is made and the
    // company stays in line with its year.
    ASSERT_EQ(Crea(QDate(anno + 1, 1, 1), QDate(anno + 1, 12, 31)), QString::number(anno + 1));
    ASSERT_TRUE(a.MettiInLinea("DEMO", AnnoDemo()));
    QFile f(a.ditta("DEMO") + "Esercizio" + QString::number(anno + 1) + ".mdb");
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    f.seek(100);
    f.write(QByteArray(4000, 'x'));
    f.close();
    const auto danneggiato = Albero(a.dati());
    a.messaggi().clear();
    EXPECT_EQ(Crea(QDate(anno + 2, 1, 1), QDate(anno + 2, 12, 31)), "");
    EXPECT_TRUE(a.messaggi().value(0).contains("Creazione esercizio NON effettuata"))
        << a.messaggi().join("\n").toStdString();
    EXPECT_EQ(Differenze(danneggiato, Albero(a.dati())), "");
    EXPECT_EQ(a.InLinea(), "DEMO/" + AnnoDemo() + " aperta");
}

TEST_F(NuovoEsercizio, SecondaVersioneDiUnAnnoConLeStesseDate) {
    // A second version of a year: the same dates are accepted and the code takes a letter;
    // days that overlap another year are accepted as well.
    ASSERT_EQ(Crea(QDate(anno, 1, 1), QDate(anno, 12, 31)), AnnoDemo() + "A")
        << a.messaggi().join("\n").toStdString();
    EXPECT_TRUE(QFileInfo::exists(a.ditta("DEMO") + "Esercizio" + AnnoDemo() + "A.mdb"));
    EXPECT_EQ(a.InLinea(), "DEMO/" + AnnoDemo() + "A aperta");
    ASSERT_EQ(Crea(QDate(anno, 12, 1), QDate(anno + 1, 11, 30)), QString::number(anno + 1))
        << a.messaggi().join("\n").toStdString();
    EXPECT_EQ(
        Sqlcipher(a.ditta("DEMO") + "DatiGenerali.mdb", "SELECT Codice FROM ElencoEsercizi ORDER BY ID"),
        (QStringList{AnnoDemo(), AnnoDemo() + "A", QString::number(anno + 1)}));
}

TEST_F(NuovoEsercizio, UnGuastoAdOgniPassoLasciaTuttoComEra) {
    const int passi = FallisciOgniPasso(
        a, [this] { return !Crea(QDate(anno + 1, 1, 1), QDate(anno + 1, 12, 31)).isEmpty(); });
    EXPECT_GE(passi, 6);
    EXPECT_EQ(a.InLinea(), "DEMO/" + QString::number(anno + 1) + " aperta");
}

TEST_F(NuovoEsercizio, ArchivioGeneraleOccupatoDaUnAltraPostazione) {
    const auto prima = Albero(a.dati());
    db::ConnessionePtr altra = fixtures::Apri(a.ditta("DEMO") + "DatiGenerali.mdb");
    altra->BeginTrans();
    altra->EseguiNativo("UPDATE ElencoEsercizi SET Codice = Codice");
    EXPECT_EQ(Crea(QDate(anno + 1, 1, 1), QDate(anno + 1, 12, 31)), "");
    altra->RollbackTrans();
    altra->Close();
    EXPECT_EQ(Differenze(prima, Albero(a.dati())), "");
    EXPECT_EQ(a.InLinea(), "DEMO/" + AnnoDemo() + " aperta");
}

// An archive of the new year's code that the year list does not name (a creation of an earlier
// version stopped after its rename, a copy by hand) may hold data: it is never replaced. No
// leaves everything as it was; Yes makes the year under the next code, the archive untouched.
TEST_F(NuovoEsercizio, UnArchivioFuoriElencoNonVieneSostituito) {
    const QString y = QString::number(anno + 1);
    const QString estraneo = a.ditta("DEMO") + "Esercizio" + y + ".mdb";
    a.cartelle.cartella.scrivi("Dati/Corvane/DIT/DEMO/Esercizio" + y + ".mdb", "righe scritte qui");
    const auto prima = Albero(a.dati());
    EXPECT_EQ(Crea(QDate(anno + 1, 1, 1), QDate(anno + 1, 12, 31)), "");
    ASSERT_EQ(a.messaggi().size(), 1);
    EXPECT_TRUE(a.messaggi().first().contains("c'è già l'archivio '" + estraneo + "'"))
        << a.messaggi().first().toStdString();
    EXPECT_TRUE(a.messaggi().first().contains("Creare il nuovo esercizio con il codice " + y + "A?"))
        << a.messaggi().first().toStdString();
    EXPECT_EQ(Differenze(prima, Albero(a.dati())), "");

    vb::IntercettaMsgBox registra;
    registra = vb::ImpostaIntercettaMsgBox([&](const QString& testo, int stile, const QString& titolo) {
        return testo.contains("Creare il nuovo esercizio") ? int(vb::vbYes) : registra(testo, stile, titolo);
    });
    EXPECT_EQ(Crea(QDate(anno + 1, 1, 1), QDate(anno + 1, 12, 31)), y + "A")
        << a.messaggi().join("\n").toStdString();
    vb::ImpostaIntercettaMsgBox(registra);
    QFile f(estraneo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "righe scritte qui");
    EXPECT_EQ(
        Sqlcipher(a.ditta("DEMO") + "DatiGenerali.mdb", "SELECT Codice FROM ElencoEsercizi ORDER BY ID"),
        (QStringList{AnnoDemo(), y + "A"}));
}

// The company's folder on a disk with room for its archives but not for the new year: the
// message says that the disk is full, in the words of the save, and names the archive; nothing
// of the new year is left.
TEST_F(NuovoEsercizio, DiscoPienoDettoComeNelSalvataggio) {
    const QString demo = a.ditta("DEMO");
    mDittaInLinea::ChiudiDitta(false);
    ASSERT_TRUE(QDir().rename(a.ditte() + "DEMO", a.ditte() + "DEMO.orig"));
    qint64 usati = 0;
    for (const QFileInfo& f : QDir(a.ditte() + "DEMO.orig").entryInfoList(QDir::Files)) usati += f.size();
    provacopia::DiscoPieno disco(demo, usati + 96 * 1024);
    if (!disco.Montato()) GTEST_SKIP() << "no file system can be mounted here";
    for (const QFileInfo& f : QDir(a.ditte() + "DEMO.orig").entryInfoList(QDir::Files))
        ASSERT_TRUE(QFile::copy(f.filePath(), demo + f.fileName())) << f.fileName().toStdString();
    ASSERT_TRUE(a.MettiInLinea("DEMO", AnnoDemo()));
    // The company's mark, put again on its reopening, has a file of its own each time.
    const auto nomi = [&] {
        QStringList n = QDir(demo).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        n.removeIf([&](const QString& f) { return SegnoDiUso(demo + f); });
        return n;
    };
    const QStringList prima = nomi();
    a.messaggi().clear();
    EXPECT_EQ(Crea(QDate(anno + 1, 1, 1), QDate(anno + 1, 12, 31)), "");
    const QString detto = a.messaggi().join('\n');
    EXPECT_TRUE(detto.contains("(3026 Spazio su disco insufficiente per l'archivio '" + demo + ".Esercizio" +
                               QString::number(anno + 1) + ".mdb.nuovo-"))
        << detto.toStdString();
    EXPECT_FALSE(detto.contains("disk is full")) << detto.toStdString();
    EXPECT_EQ(nomi(), prima);
    EXPECT_EQ(a.InLinea(), "DEMO/" + AnnoDemo() + " aperta");
    mDittaInLinea::ChiudiDitta(false);
}

}  // namespace
