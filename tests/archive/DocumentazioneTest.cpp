// The structure documentation: the builders run without touching any archive
// and write one page per table and the rows of StrutturaTabelle in the project
// archive.
#include "archive/SchemaArchivi.h"
#include "archive/StrutturaDocumentazione.h"
#include "archive/mStruttureMDB.h"
#include "fixtures/CartelleArchivi.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

using fixtures::Apri;
using fixtures::Numero;
using fixtures::Testo;

namespace {

QString Pagina(const QString& percorso) {
    QFile f(percorso);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

class Documentazione : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(
            db::Connessione::CreaArchivio(aree.programma() + "ProgettoCorvane.mdb", os::PasswordArchivi()));
        cartella = aree.programma() + "NoteTecniche/";
    }
    fixtures::CartelleArchivi aree;
    QString cartella;
};

}  // namespace

TEST_F(Documentazione, UnaPaginaPerTabellaEUnaRigaPerArchivioTabellaECampo) {
    aree.cartella.scrivi("Programma/NoteTecniche/__Vecchia.htm", "di un'altra versione");
    mStruttureMDB::DocumentaStrutture(aree.programma() + "NoteTecniche");
    EXPECT_FALSE(mStruttureMDB::ModoDocumentazione());

    // One page per table of the four archives, the old page gone.
    QStringList attese;
    for (const auto* t : SchemaArchivi::TabelleEsercizio()) attese << "__" + t->nome + ".HTM";
    attese << "__ElencoAziende.HTM"
           << "__ElencoEsercizi.HTM";
    attese.sort(Qt::CaseInsensitive);
    EXPECT_EQ(QDir(cartella).entryList(QDir::Files, QDir::Name | QDir::IgnoreCase), attese);

    const QString pagina = Pagina(cartella + "__ElencoAziende.HTM");
    EXPECT_TRUE(
        pagina.startsWith("<html>\r\n<head>\r\n<meta charset=\"utf-8\">\r\n"
                          "<title>Struttura database CORVANE</title>\r\n</head>\r\n<body>\r\n"
                          "<BR><HR><BR>\r\n<p><font size='5'>ElencoAziende</font></p>\r\n"
                          "<p><font size='3'>(database: DatiStudio)</font></p>\r\n"));
    // The counter has no description, former name or note; its rows run into the
    // next.
    EXPECT_TRUE(
        pagina.contains("  <tr>\r\n    <td width='5%'>ID</td>\r\n    <td width='45%'>…</td>\r\n"
                        "    <td width='5%' align='center'>Long </td>\r\n"
                        "    <td width='5%' align='center'>…</td>\r\n"
                        "    <td width='40%' align='center'>…</td>\r\n  </tr>  <tr>\r\n"));
    EXPECT_TRUE(
        pagina.endsWith("<td width='5%' align='center'>Text 50</td>\r\n"
                        "    <td width='5%' align='center'>…</td>\r\n"
                        "    <td width='40%' align='center'>…</td>\r\n  "
                        "</tr></table>\r\n</body>\r\n"
                        "</html>\r\n"));
    EXPECT_FALSE(pagina.contains(QRegularExpression("[^\r]\n")));
    // A note, a former name, and the table shared by two archives written for the
    // year.
    const QString sedi = Pagina(cartella + "__DatiDittaSedi.HTM");
    EXPECT_TRUE(sedi.contains("    <td width='5%' align='center'>CAPLEG</td>\r\n"));
    EXPECT_TRUE(sedi.contains("    <td width='40%'>Può essere settato su un solo record</td>\r\n"));
    EXPECT_TRUE(Pagina(cartella + "__CatalogoDocumenti.HTM").contains("(database: Esercizio9999)"));

    auto progetto = Apri(aree.programma() + "ProgettoCorvane.mdb");
    EXPECT_EQ(mStruttureMDB::LeggiTesti(*progetto,
                                        "SELECT ChiaveStruttura FROM StrutturaTabelle WHERE Tabella IS NULL "
                                        "ORDER BY ID"),
              (QStringList{"DatiStudio", "Catalogo", "DatiGenerali", "Esercizio9999"}));
    EXPECT_EQ(Testo(*progetto,
                    "SELECT Descrizione || '|' || Formato || '|' || ExCampo "
                    "|| '|' || Commento || '|' || "
                    "MDB || '|' || Tabella || '|' || Campo FROM "
                    "StrutturaTabelle WHERE ChiaveStruttura = "
                    "'Catalogo__CatalogoDocumenti__NumeroOrdine'"),
              "Numero d'ordine|Integer |…|…|Catalogo|CatalogoDocumenti|NumeroOrdine");
    // The assistance archive is not part of the documentation.
    EXPECT_EQ(Numero(*progetto, "SELECT count(*) FROM StrutturaTabelle WHERE Tabella = 'ServizioAssistenza'"),
              0);
    EXPECT_EQ(Testo(*progetto,
                    "SELECT Commento FROM StrutturaTabelle WHERE ChiaveStruttura = "
                    "'Esercizio9999__DatiDittaPersone__Tipo'"),
              "0 - Titolare<BR>1 - Rappresentante legale<BR>2 - Contatto");
    EXPECT_EQ(Numero(*progetto,
                     "SELECT count(*) FROM StrutturaTabelle WHERE ChiaveStruttura = "
                     "'Esercizio9999__DatiDittaCee'"),
              1);
    const long long righe = Numero(*progetto, "SELECT count(*) FROM StrutturaTabelle");
    progetto->Close();

    // Nothing else was written: no archive in the data folders.
    EXPECT_FALSE(QFileInfo::exists(aree.dati()));
    EXPECT_FALSE(QFileInfo::exists(aree.supporto()));

    // A second run leaves the same pages and only its own rows.
    mStruttureMDB::DocumentaStrutture(cartella);
    EXPECT_EQ(QDir(cartella).entryList(QDir::Files, QDir::Name | QDir::IgnoreCase), attese);
    EXPECT_EQ(Pagina(cartella + "__ElencoAziende.HTM"), pagina);
    progetto = Apri(aree.programma() + "ProgettoCorvane.mdb");
    EXPECT_EQ(Numero(*progetto, "SELECT count(*) FROM StrutturaTabelle"), righe);
    EXPECT_EQ(Numero(*progetto, "SELECT min(ID) FROM StrutturaTabelle"), 1);
}

TEST_F(Documentazione, SenzaArchivioDiProgettoLaCorsaSiFermaEIlModoSiSpegne) {
    QFile::remove(aree.programma() + "ProgettoCorvane.mdb");
    EXPECT_THROW(mStruttureMDB::DocumentaStrutture(cartella), vb::Errore);
    EXPECT_FALSE(mStruttureMDB::ModoDocumentazione());
    // The builders work on archives again.
    mStruttureMDB::CreaArchivioDatiStudio();
    EXPECT_TRUE(QFileInfo::exists(aree.dati() + "DatiStudio.mdb"));
}

TEST_F(Documentazione, UnaPaginaNonScrittaVieneSegnalataELeAltreScritte) {
    // A folder where the page of ElencoAziende should go: that page cannot be written.
    ASSERT_TRUE(QDir().mkpath(cartella + "__ElencoAziende.HTM"));
    try {
        mStruttureMDB::DocumentaStrutture(cartella);
        ADD_FAILURE() << "the page that could not be written was passed over";
    } catch (const vb::Errore& e) {
        EXPECT_EQ(e.Number(), 75);
        EXPECT_TRUE(e.Description().contains("__ElencoAziende.HTM")) << e.Description().toStdString();
    }
    EXPECT_FALSE(mStruttureMDB::ModoDocumentazione());
    EXPECT_TRUE(QFileInfo(cartella + "__ElencoEsercizi.HTM").isFile()) << "the other pages are written";
}
