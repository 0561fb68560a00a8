// The attached documents of the company without a window: the name and extension of a chosen
// file, the names that may stand for a file of the attachments folder, and the rows and files
// of two years that share one file, checked with the sqlcipher shell and on the disk; every
// step made to fail in turn leaves the archive and the folder as they were.
#include "AmbienteAziende.h"
#include "company/mAllegatiAzienda.h"
#include "company/mFileAzienda.h"
#include "company/mNuovoEsercizio.h"

#include <QFileInfo>

namespace {

using namespace provaaziende;

TEST(AllegatiNomi, NomeEdEstensioneDalFileScelto) {
    const struct {
        const char* percorso;
        const char* nome;
        const char* estensione;
    } casi[] = {
        {"/home/u/Documenti/Bilancio 2010.pdf", "Bilancio 2010", ".pdf"},
        {"/home/u/verbale.2010.doc", "verbale.2010", ".doc"},
        {"/home/u/my.dir/file", "file", ""},  // the folder's dot is not the file's
        {"C:\\Doc\\Statuto.pdf", "Statuto", ".pdf"},
        {"/home/u/.profilo", ".profilo", ""},  // a leading dot is no extension
        {"/home/u/tabella.xhtml", "tabella", ".xhtml"},
    };
    for (const auto& c : casi) {
        const auto f = mAllegatiAzienda::DaPercorso(QString::fromUtf8(c.percorso));
        EXPECT_EQ(f.nome, QString::fromUtf8(c.nome)) << c.percorso;
        EXPECT_EQ(f.estensione, QString::fromUtf8(c.estensione)) << c.percorso;
    }
    // Five characters after the dot fit EstensioneFile; six are refused with a message.
    EXPECT_FALSE(mAllegatiAzienda::ControllaEstensione(".docx"));
    EXPECT_FALSE(mAllegatiAzienda::ControllaEstensione(".jpeg2"));
    EXPECT_EQ(
        mAllegatiAzienda::ControllaEstensione(".xhtml2").value_or(""),
        "L'estensione del file \".xhtml2\" è troppo lunga: sono ammessi al più 5 caratteri dopo il punto.");
}

TEST(AllegatiNomi, UnSoloNomeDiFile) {
    const struct {
        const char* nome;
        bool valido;
    } casi[] = {
        {"Statuto 2010", true}, {"verbale.2010", true}, {"Atto àèìòù", true}, {"../x", false},
        {"a/b", false},         {"..\\x", false},       {".", false},         {"..", false},
        {".nascosto", false},   {"a\tb", false},        {"a\nb", false},      {"nome?", false},
        {"due:punti", false},   {"<tag>", false},       {"a|b", false},       {"\"citato\"", false},
    };
    for (const auto& c : casi)
        EXPECT_EQ(!mAllegatiAzienda::ControllaNome(QString::fromUtf8(c.nome), ".pdf").has_value(), c.valido)
            << c.nome;
    // At most 255 bytes with the extension (an accented letter takes two).
    EXPECT_FALSE(mAllegatiAzienda::ControllaNome(QString(251, 'a'), ".pdf"));
    EXPECT_TRUE(mAllegatiAzienda::ControllaNome(QString(252, 'a'), ".pdf"));
    EXPECT_TRUE(mAllegatiAzienda::ControllaNome(QString(250, 'a') + "à", ".pdf"));
    EXPECT_EQ(mAllegatiAzienda::ControllaNome("../x", ".pdf").value_or(""),
              "Il nome del file \"../x\" non è valido: non può contenere i caratteri / \\ : * ? \" < > |.");
}

class AllegatiDueEsercizi : public ::testing::Test {
  protected:
    void SetUp() override {
        cartella = mAllegatiAzienda::ImpostaCartella();
        ASSERT_TRUE(QFileInfo(cartella).isDir());
        origine = a.cartelle.cartella.scrivi("Documenti/Statuto.pdf", "%PDF-1.4 statuto");
    }
    db::ConnessionePtr Esercizio() { return qdGestioneTabelle::Connessione("dbEsercizio"); }
    QString Archivio(const QString& anno) const { return a.ditta("DEMO") + "Esercizio" + anno + ".mdb"; }
    bool Esegui(const std::function<void(OperazioneAnnullabile&)>& lavoro) {
        return EseguiTuttoONiente(
            "Anagrafica azienda",
            [](const vb::Errore& e) {
                return MessaggioConCausa("Salvataggio dell'allegato NON effettuato.", e);
            },
            lavoro);
    }
    QStringList File() const { return QDir(cartella).entryList(QDir::Files | QDir::Hidden); }

    AmbienteAziende a;
    QString cartella, origine;
};

TEST_F(AllegatiDueEsercizi, UnFileDiDueEserciziNonSiCancellaNeSiRinominaSottoLAltro) {
    const QString anno = AnnoDemo();
    long long id = 0;
    ASSERT_TRUE(Esegui([&](OperazioneAnnullabile& op) {
        id = mAllegatiAzienda::Aggiungi(op, Esercizio(), origine, "Statuto", ".pdf", "Atto costitutivo");
    })) << a.messaggi().join('\n').toStdString();
    EXPECT_EQ(Sqlcipher(Archivio(anno),
                        "SELECT ID, NomeFile, EstensioneFile, Note, "
                        "abs(strftime('%s','now','localtime') - strftime('%s', DataSistema)) < 120 "
                        "FROM DatiDittaDocumenti"),
              QStringList{QString("%1|Statuto|.pdf|Atto costitutivo|1").arg(id)});
    EXPECT_EQ(File(), QStringList{"Statuto.pdf"});
    EXPECT_EQ(Albero(cartella)["Statuto.pdf"], Albero(QFileInfo(origine).path())["Statuto.pdf"]);

    // The next year starts with a copy of this year's rows: both name Statuto.pdf.
    const QString nuovo =
        mNuovoEsercizio::Crea(QDate(anno.toInt() + 1, 1, 1), QDate(anno.toInt() + 1, 12, 31), "x");
    ASSERT_EQ(nuovo, QString::number(anno.toInt() + 1)) << a.messaggi().join('\n').toStdString();
    ASSERT_EQ(Uno(Archivio(nuovo), "SELECT NomeFile FROM DatiDittaDocumenti"), "Statuto");
    ASSERT_EQ(mDittaInLinea::EsercizioInLinea, nuovo);

    // Renamed in the new year: the old year keeps its file, the new one gets a copy.
    ASSERT_TRUE(Esegui([&](OperazioneAnnullabile& op) {
        mAllegatiAzienda::Modifica(op, Esercizio(), id, "Statuto", "Statuto nuovo", ".pdf", "Atto");
    })) << a.messaggi().join('\n').toStdString();
    EXPECT_EQ(File(), (QStringList{"Statuto nuovo.pdf", "Statuto.pdf"}));
    EXPECT_EQ(Uno(Archivio(nuovo), "SELECT NomeFile || '|' || Note FROM DatiDittaDocumenti"),
              "Statuto nuovo|Atto");
    EXPECT_EQ(Uno(Archivio(anno), "SELECT NomeFile FROM DatiDittaDocumenti"), "Statuto");

    // A new attachment of the new year may not take the old year's file, though no row of
    // the year lists it.
    a.messaggi().clear();
    EXPECT_FALSE(Esegui([&](OperazioneAnnullabile& op) {
        mAllegatiAzienda::Aggiungi(op, Esercizio(), origine, "statuto", ".PDF", "");
    }));
    ASSERT_EQ(a.messaggi().size(), 1);
    EXPECT_TRUE(
        a.messaggi()[0].contains("Il file \"statuto.PDF\" è già presente nella cartella degli allegati."))
        << a.messaggi()[0].toStdString();
    EXPECT_EQ(Uno(Archivio(nuovo), "SELECT count(*) FROM DatiDittaDocumenti"), "1");

    // Deleted in the new year: its own copy goes, the old year's file stays.
    ASSERT_TRUE(Esegui([&](OperazioneAnnullabile& op) {
        mAllegatiAzienda::Elimina(op, Esercizio(), id, "Statuto nuovo", ".pdf");
    }));
    EXPECT_EQ(File(), QStringList{"Statuto.pdf"});
    EXPECT_EQ(Uno(Archivio(nuovo), "SELECT count(*) FROM DatiDittaDocumenti"), "0");

    // Back in the old year, a delete while the new year had named it would keep it; now no
    // other year does, so the file goes, and the folder stays for the next attachment.
    ASSERT_TRUE(a.MettiInLinea("DEMO", anno));
    ASSERT_TRUE(Esegui([&](OperazioneAnnullabile& op) {
        mAllegatiAzienda::Elimina(op, Esercizio(), id, "Statuto", ".pdf");
    }));
    EXPECT_TRUE(File().isEmpty());
    EXPECT_TRUE(QFileInfo(cartella).isDir());
}

TEST_F(AllegatiDueEsercizi, OgniPassoFallitoLasciaArchivioECartellaComeErano) {
    long long id = 0;
    const int passi = FallisciOgniPasso(a, [&] {
        return Esegui([&](OperazioneAnnullabile& op) {
            id = mAllegatiAzienda::Aggiungi(op, Esercizio(), origine, "Statuto", ".pdf", "");
        });
    });
    EXPECT_GE(passi, 2);
    EXPECT_EQ(File(), QStringList{"Statuto.pdf"});
    // A new name, then a deletion: each step made to fail in turn changes nothing.
    FallisciOgniPasso(a, [&] {
        return Esegui([&](OperazioneAnnullabile& op) {
            mAllegatiAzienda::Modifica(op, Esercizio(), id, "Statuto", "Statuto 2010", ".pdf", "");
        });
    });
    EXPECT_EQ(File(), QStringList{"Statuto 2010.pdf"});
    // A change of case only: one rename, so that no step leaves the file under another name.
    FallisciOgniPasso(a, [&] {
        return Esegui([&](OperazioneAnnullabile& op) {
            mAllegatiAzienda::Modifica(op, Esercizio(), id, "Statuto 2010", "STATUTO 2010", ".pdf", "");
        });
    });
    EXPECT_EQ(File(), QStringList{"STATUTO 2010.pdf"});
    FallisciOgniPasso(a, [&] {
        return Esegui([&](OperazioneAnnullabile& op) {
            mAllegatiAzienda::Elimina(op, Esercizio(), id, "STATUTO 2010", ".pdf");
        });
    });
    EXPECT_TRUE(File().isEmpty());
    EXPECT_EQ(Uno(Archivio(AnnoDemo()), "SELECT count(*) FROM DatiDittaDocumenti"), "0");

    // A source that is not there, a folder that cannot be written: a message, nothing kept.
    a.messaggi().clear();
    EXPECT_FALSE(Esegui([&](OperazioneAnnullabile& op) {
        mAllegatiAzienda::Aggiungi(op, Esercizio(), origine + ".manca", "Manca", ".pdf", "");
    }));
    EXPECT_TRUE(
        a.messaggi().value(0).contains("Il file \"" + origine + ".manca\" non esiste o non è un file."))
        << a.messaggi().value(0).toStdString();
    CartellaBloccata bloccata(cartella);
    if (!bloccata.Attiva()) GTEST_SKIP() << "no read-only folder here";
    EXPECT_FALSE(Esegui([&](OperazioneAnnullabile& op) {
        mAllegatiAzienda::Aggiungi(op, Esercizio(), origine, "Statuto", ".pdf", "");
    }));
    EXPECT_EQ(Uno(Archivio(AnnoDemo()), "SELECT count(*) FROM DatiDittaDocumenti"), "0");
}

// The rename that never replaces takes a name differing only in case when it is the very file
// renamed (a change of case, in one step), and refuses it when another file holds it.
TEST(AllegatiNomi, RinominaNelleMaiuscole) {
    CartellaProva c;
    const QString statuto = c.scrivi("Allegati/Statuto.pdf", "statuto");
    const QString altro = c.scrivi("Allegati/Verbale.pdf", "verbale");
    mFileAzienda::RinominaSenzaSostituire(statuto, c.file("Allegati/STATUTO.pdf"));
    EXPECT_EQ(QDir(c.file("Allegati")).entryList(QDir::Files | QDir::Hidden),
              (QStringList{"STATUTO.pdf", "Verbale.pdf"}));
    try {
        mFileAzienda::RinominaSenzaSostituire(c.file("Allegati/STATUTO.pdf"), c.file("Allegati/verbale.PDF"));
        ADD_FAILURE() << "another file's name in another case is taken";
    } catch (const vb::Errore& e) {
        EXPECT_EQ(e.Number(), 58);
    }
    QFile f(altro);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "verbale");
}

}  // namespace
