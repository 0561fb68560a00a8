// The package class: what zip tools see of a package, the items read back from its comment
// (or from the entry that holds a description too long for it), the unpacking with the
// modification times, and the packages it refuses whole, writing nothing; an entry damaged is
// found when its item is unpacked; a package that cannot be written leaves the previous one as
// it was.
#include "maintenance/copie/ArchivioCompresso.h"
#include "maintenance/copie/frmElementiArchivio.h"
#include "platform/zip/Zip.h"

#include "AmbienteCopia.h"
#include "DiscoPieno.h"

#include <gtest/gtest.h>
#include <QDateTime>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTreeWidget>

using namespace provacopia;

namespace {

// The bytes come from a generator seeded by the system, so they differ at each run and do not
// deflate. What is unpacked has to be compared with the kept copy in the fixture, not with a fixed
// text.
QByteArray casuali(int byte) {
    QByteArray b(byte, Qt::Uninitialized);
    for (char& c : b) c = char(QRandomGenerator::global()->bounded(256));
    return b;
}

// Each test gets its own object, hence its own folders and six source files. The files lie flat in
// one folder, and the prefix in braces tells which item a file goes to: three are documents, three
// belong to company 0001.
class Pacchetto : public ::testing::Test {
  protected:
    void SetUp() override {
        com::Fabbrica::AggiungiCartellaLibrerie(QStringLiteral(CORVANE_BUILD_LIB));
        sorgente = prova.file("sorgente/");
        destinazione = prova.file("destinazione/");
        QDir().mkpath(destinazione);
        for (const auto& [nome, contenuto] : file) prova.scrivi("sorgente/" + nome, contenuto);
        // ReadWrite opens the file without truncating it, so its 70,000 bytes stay. The time is
        // set after the content is written, since a later write would move it to the present.
        QFile vecchio(sorgente + "{DITTA}{0001}DatiGenerali.MDB");
        vecchio.open(QIODevice::ReadWrite);
        vecchio.setFileTime(dataVecchia, QFileDevice::FileModificationTime);
    }
    // The same setup serves both directions: the folder given is where CreaArchivio puts the
    // package and where EstraiDa unpacks. The application name gives the package its file name and
    // is also what Verifica is asked to find in it.
    ArchivioCompresso Nuovo(const QString& cartella) {
        ArchivioCompresso a;
        a.setApplicazione("Corvane");
        a.setDescrizioneApplicazione("Corvane e nota integrativa (3.0.12)");
        a.setTitoloArchivio("Backup azienda (con tutti gli esercizi) - Backup documenti standard");
        a.setVersioneDati("1.0.0");
        a.setCartellaLavoro(cartella);
        a.setNoteArchivio("Azienda 0001 Rossi & C. S.r.l.; Documenti standard; ");
        a.Prepara(0);
        return a;
    }
    // A package of the two items of the fixture in the destination.
    QString Scrivi() {
        // The order of the two calls to AggiungiFile is the order of the items read back: the
        // tests count on index 0 for the documents and index 1 for the company. The checks are
        // EXPECT because gtest's ASSERT macros cannot be used in a function that returns a value.
        ArchivioCompresso a = Nuovo(destinazione);
        EXPECT_TRUE(a.AggiungiFile(sorgente + "{DOCUMENTI}*.*", "Documenti standard"));
        // The pattern takes three files, "{DITTA}{0001}{RAGIONESOCIALE}" among them although it
        // has no dot in its name: "*.*" means every name here, as on Windows.
        EXPECT_TRUE(a.AggiungiFile(sorgente + "{DITTA}{0001}*.*",
                                   "Azienda 0001 Rossi & C. S.r.l. (tutti gli esercizi)", "0001"));
        EXPECT_TRUE(a.CreaArchivio()) << a.Errore().toStdString();
        return a.PercorsoPacchetto();
    }

    // The folder that all the paths of a test come from; SetUp fills it before the test body runs.
    CartellaProva prova;
    QString sorgente, destinazione;
    // Far enough in the past that a file left with the time of its unpacking cannot pass for it.
    const QDateTime dataVecchia{QDate(2001, 2, 3), QTime(10, 20, 30)};
    // The order counts: file[3] is read by index as the expected content of the company's archive.
    // The names try square brackets, an accented letter and a second prefix after the first, and
    // the last file is empty, so an entry of zero bytes goes through the whole path too.
    const QList<QPair<QString, QByteArray>> file{
        {"{DOCUMENTI}lettera.rtf", "{\\rtf1 lettera}"},
        {"{DOCUMENTI}Bilancio [2023] è.rtf", "{\\rtf1 parentesi e accenti}"},
        {"{DOCUMENTI}{NI}x.rtf", "{\\rtf1 testo}"},
        {"{DITTA}{0001}DatiGenerali.MDB", casuali(70000)},
        {"{DITTA}{0001}{RAGIONESOCIALE}", "Rossi & C. S.r.l.\r\n"},
        {"{DITTA}{0001}{2023}vuoto.rtf", ""},
    };
};

}  // namespace

// The package is looked at first from outside, with unzip and zipinfo, then through Verifica, so a
// mistake made alike in writing and in reading would still show.
TEST_F(Pacchetto, ZipinfoEUnzipLoLeggonoEGliElementiTornanoDalCommento) {
    const QString pacchetto = Scrivi();
    EXPECT_EQ(pacchetto, destinazione + "Corvane.QDB");
    // Hidden files are listed too, so a temporary file left beside the package would fail here.
    EXPECT_EQ(QDir(destinazione).entryList(QDir::Files | QDir::Hidden), QStringList{"Corvane.QDB"});
    // The package holds every company's data: for its owner only.
    const QFileDevice::Permissions altri =
        QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther;
    EXPECT_EQ(QFileInfo(pacchetto).permissions() & altri, QFileDevice::Permissions());

    // This local hides the fixture's folder of the same name down to the end of the test, so no
    // path can be taken from the folder below this line. The option -t makes unzip read each entry
    // and check its CRC.
    const Uscita prova = Esegui("unzip", {"-t", pacchetto});
    EXPECT_EQ(prova.codice, 0) << prova.testo.toStdString();
    QStringList attesi;
    for (const auto& f : file) attesi << f.first;
    QStringList viste = VociZipinfo(pacchetto);
    // Both lists are sorted because the check is on which names there are, not on their order in
    // the package.
    viste.sort();
    attesi.sort();
    EXPECT_EQ(viste, attesi);
    const Uscita commento = Esegui("unzip", {"-z", pacchetto});
    EXPECT_TRUE(commento.testo.contains("Applicazione=Corvane")) << commento.testo.toStdString();

    ArchivioCompresso::Descrizione d;
    QString errore;
    ASSERT_TRUE(ArchivioCompresso::Verifica(pacchetto, "Corvane", &d, &errore)) << errore.toStdString();
    EXPECT_EQ(d.DescrizioneApplicazione, "Corvane e nota integrativa (3.0.12)");
    EXPECT_EQ(d.VersioneDati, "1.0.0");
    // The note ends with "; " on purpose in the comparison: the blank at the end of the value must
    // survive the trip through the comment.
    EXPECT_EQ(d.NoteArchivio, "Azienda 0001 Rossi & C. S.r.l.; Documenti standard; ");
    ASSERT_EQ(d.Elementi.size(), 2);
    EXPECT_EQ(d.Elementi[0].Descrizione, "Documenti standard");
    // The prefix is the pattern given to AggiungiFile without its folder and its wildcards:
    // "{DOCUMENTI}*.*" gives "{DOCUMENTI}", and "{DITTA}{0001}*.*" gives "{DITTA}{0001}".
    EXPECT_EQ(d.Elementi[0].Prefisso, "{DOCUMENTI}");
    EXPECT_EQ(d.Elementi[0].Voci.size(), 3);
    EXPECT_EQ(d.Elementi[1].Descrizione, "Azienda 0001 Rossi & C. S.r.l. (tutti gli esercizi)");
    EXPECT_EQ(d.Elementi[1].Prefisso, "{DITTA}{0001}");
    EXPECT_EQ(d.Elementi[1].Codice, "0001");
    EXPECT_EQ(d.Elementi[1].Voci.size(), 3);
}

// Two runs on the same work folder: the first is cancelled from the callback and must leave the
// folder as it was, so the second starts from the same marker file.
TEST_F(Pacchetto, EstraeGliElementiSceltiConLeLoroDateEAnnullareNonScriveNulla) {
    const QString pacchetto = Scrivi();
    const QString lavoro = prova.file("lavoro/");
    prova.scrivi("lavoro/{DITTA}{0001}", "");  // the company is already in the data folder

    ArchivioCompresso annullato = Nuovo(lavoro);
    QList<ArchivioCompresso::Elemento> visti;
    EXPECT_EQ(annullato.EstraiDa(pacchetto,
                                 [&](QList<ArchivioCompresso::Elemento>& e) {
                                     // The list is copied out because it is examined after the
                                     // call has returned. Returning false is what cancels the run.
                                     visti = e;
                                     return false;
                                 }),
              ArchivioCompresso::Esito::Annullato);
    EXPECT_EQ(QDir(lavoro).entryList(QDir::Files), QStringList{"{DITTA}{0001}"});
    ASSERT_EQ(visti.size(), 2);
    // The marker "{DITTA}{0001}" equals the prefix of the company's item and has nothing in common
    // with "{DOCUMENTI}", so one item is present and the other is not.
    EXPECT_FALSE(visti[0].Presente);
    EXPECT_TRUE(visti[1].Presente);

    ArchivioCompresso a = Nuovo(lavoro);
    ASSERT_EQ(a.EstraiDa(pacchetto,
                         [](QList<ArchivioCompresso::Elemento>& e) {
                             // The callback changes the list in place and this is how the choice
                             // gets back to EstraiDa. Item 1 is not touched and is unpacked, so
                             // items arrive already chosen.
                             e[0].Scelto = false;
                             return true;
                         }),
              ArchivioCompresso::Esito::Estratto)
        << a.Errore().toStdString();
    QStringList scritti = QDir(lavoro).entryList(QDir::Files);
    scritti.sort();
    // The marker file stays beside the three entries of the company. In sorted order the bare
    // marker comes first, being the beginning of the others, then "D" before "{", then "{2023}"
    // before "{RAGIONESOCIALE}".
    EXPECT_EQ(scritti, (QStringList{"{DITTA}{0001}", "{DITTA}{0001}DatiGenerali.MDB",
                                    "{DITTA}{0001}{2023}vuoto.rtf", "{DITTA}{0001}{RAGIONESOCIALE}"}));
    QFile f(lavoro + "{DITTA}{0001}DatiGenerali.MDB");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), file[3].second);
    // The classic time field of a zip entry counts in steps of two seconds, hence the tolerance.
    EXPECT_LE(std::abs(QFileInfo(f).lastModified().secsTo(dataVecchia)), 2);
    // The object keeps the list as the callback left it, so the caller can still ask after the run
    // which items were chosen.
    EXPECT_FALSE(a.Elementi()[0].Scelto);
    EXPECT_TRUE(a.Elementi()[1].Scelto);
}

// The items the data folder already holds, named to the object or as empty files in the work
// folder: the same items are found either way. A marker counts for an item whose name it begins
// with, in any case ("{DOCUMENTI}{NI}": the notes texts are of the documents' item), never for
// a longer name ("{DITTA}{000}") or another code that begins alike ("{DITTA}{00011}").
TEST_F(Pacchetto, GliElementiGiaPresentiSonoGliStessiDatiInMemoriaOComeFile) {
    // A third company whose code begins with the digits of the first. The closing brace in the
    // pattern "{DITTA}{0001}*.*" keeps this file out of the item of company 0001.
    prova.scrivi("sorgente/{DITTA}{00011}DatiGenerali.MDB", casuali(1000));
    ArchivioCompresso scritto = Nuovo(destinazione);
    ASSERT_TRUE(scritto.AggiungiFile(sorgente + "{DOCUMENTI}*.*", "Documenti standard"));
    ASSERT_TRUE(scritto.AggiungiFile(sorgente + "{DITTA}{0001}*.*", "Azienda 0001", "0001"));
    ASSERT_TRUE(scritto.AggiungiFile(sorgente + "{DITTA}{00011}*.*", "Azienda 00011", "00011"));
    ASSERT_TRUE(scritto.CreaArchivio()) << scritto.Errore().toStdString();
    const QString pacchetto = scritto.PercorsoPacchetto();
    // Each row gives the markers and the Presente flag expected for each item, in the order of the
    // three AggiungiFile calls above. In the row "{DITTA}{000" the marker is a beginning of the
    // item's name and not the reverse, so nothing is present.
    const struct {
        const char* caso;
        QStringList marcatori;
        QList<bool> presenti;  // {DOCUMENTI}, {DITTA}{0001}, {DITTA}{00011}
    } casi[] = {
        {"nessuno", {}, {false, false, false}},
        {"un'azienda", {"{DITTA}{0001}"}, {false, true, false}},
        {"in minuscolo", {"{ditta}{0001}"}, {false, true, false}},
        {"piu' corto del nome", {"{DITTA}{000"}, {false, false, false}},
        {"codice che comincia uguale", {"{DITTA}{00011}"}, {false, false, true}},
        {"testi della nota", {"{DOCUMENTI}{NI}"}, {true, false, false}},
        {"tutti", {"{DOCUMENTI}", "{DITTA}{00011}", "{DITTA}{0001}"}, {true, true, true}},
    };
    // The counter runs on through both inner passes, so the seven rows make fourteen folders,
    // lavoro1 to lavoro14, and marker files of one pass are not seen by the next.
    int n = 0;
    for (const auto& c : casi)
        for (const bool comeFile : {false, true}) {
            SCOPED_TRACE(std::string(c.caso) + (comeFile ? " (file)" : " (in memoria)"));
            const QString lavoro = prova.file(QStringLiteral("lavoro%1/").arg(++n));
            QDir().mkpath(lavoro);
            ArchivioCompresso a = Nuovo(lavoro);
            if (comeFile)
                for (const QString& m : c.marcatori)
                    ASSERT_TRUE(QFile(lavoro + m).open(QIODevice::WriteOnly));
            else
                a.setPresenti(c.marcatori);
            QList<bool> visti;
            EXPECT_EQ(a.EstraiDa(pacchetto,
                                 [&](QList<ArchivioCompresso::Elemento>& e) {
                                     // The flags are collected inside the callback, then false
                                     // ends the run before anything is unpacked: the same package
                                     // can serve every pass.
                                     for (const auto& el : e) visti << el.Presente;
                                     return false;
                                 }),
                      ArchivioCompresso::Esito::Annullato);
            EXPECT_EQ(visti, c.presenti);
        }
}

// Each package is spoiled in one way, and the refusal has to come before the callback is asked,
// with the work folder unchanged.
TEST_F(Pacchetto, PacchettiRifiutatiInteriSenzaScrivereNulla) {
    const QString buono = Scrivi();
    QFile b(buono);
    b.open(QIODevice::ReadOnly);
    const QByteArray byte = b.readAll();
    // The genuine description is put on the packages made below, so that they pass as copies of
    // Corvane and are refused for their entries instead. The dereference needs a comment to be
    // there, which Scrivi has provided.
    const QByteArray commento = *zipx::LeggiCommento(buono);

    // A package written by another zip program: the names and the comment as given.
    auto scritto = [&](const QString& nome, const QStringList& voci, const QByteArray& testo) {
        // The script holds each name as a Python literal in single quotes, so the names given here
        // must not contain that quote. Backslashes are doubled first: done later, the step would
        // also double those just added for the line feed and ESC.
        const QString p = prova.file(nome);
        QString script = "import sys, zipfile\nz = zipfile.ZipFile(sys.argv[1], 'w')\n";
        for (const QString& v : voci)
            script += "z.writestr(" +
                      QString(v)
                          .replace("\\", "\\\\")
                          .replace("\n", "\\n")
                          .replace(QChar(0x1b), "\\x1b")
                          .prepend("'")
                          .append("'") +
                      ", b'x')\n";
        // The comment travels on standard input as raw bytes, so its line ends and braces need no
        // quoting.
        script += "z.comment = sys.stdin.buffer.read()\nz.close()\n";
        // With no text given the comment becomes a single blank: the package is a valid zip whose
        // comment describes nothing.
        Esegui("python3", {"-c", script, p}, testo.isEmpty() ? QByteArray(" ") : testo);
        return p;
    };
    // Works on a copy of the good package's bytes, so the cases do not add up.
    auto modificato = [&](const QString& nome, const std::function<void(QByteArray&)>& cambia) {
        QByteArray d = byte;
        cambia(d);
        return prova.scrivi(nome, d);
    };
    // All the packages are written while this table is initialised, before the loop starts. The
    // truncated one loses the last 200 bytes, where a zip keeps its closing data and comment. The
    // last row holds one allowed entry out of the six described, so it is refused for what it
    // lacks, not for a name.
    const struct {
        const char* caso;
        QString pacchetto;
        const char* parole;
    } casi[] = {
        {"troncato", modificato("troncato.QDB", [](QByteArray& d) { d.chop(200); }),
         "danneggiato o incompleto"},
        {"non è uno zip", prova.scrivi("testo.QDB", "solo testo"), "non è un archivio compresso (zip)"},
        {"zip senza descrizione", scritto("altro.QDB", {"a.txt"}, {}),
         "non è una copia di sicurezza di Corvane"},
        {"risalita", scritto("risalita.QDB", {"../{DOCUMENTI}x.rtf"}, commento), "nome di file non ammesso"},
        {"cartella", scritto("cartella.QDB", {"{DOCUMENTI}a/b.rtf"}, commento), "nome di file non ammesso"},
        {"barra rovescia", scritto("rovescia.QDB", {"{DOCUMENTI}a\\b.rtf"}, commento),
         "nome di file non ammesso"},
        {"due punti", scritto("punti.QDB", {".."}, commento), "nome di file non ammesso"},
        {"a capo", scritto("acapo.QDB", {"{DOCUMENTI}a\nb.rtf"}, commento),
         "nome di file con caratteri di controllo (a capo, ESC...), non ammesso: '{DOCUMENTI}a?b.rtf'"},
        {"ESC", scritto("esc.QDB", {QString("{DOCUMENTI}x") + QChar(0x1b) + "[31m.rtf"}, commento),
         "nome di file con caratteri di controllo (a capo, ESC...), non ammesso: '{DOCUMENTI}x?[31m.rtf'"},
        {"due volte", scritto("doppio.QDB", {"{DOCUMENTI}lettera.rtf", "{DOCUMENTI}lettera.rtf"}, commento),
         "contiene due volte il file '{DOCUMENTI}lettera.rtf'"},
        {"file estraneo", scritto("estraneo.QDB", {"RICHIESTA.TMP"}, commento), "non appartiene"},
        {"file mancanti", scritto("mancanti.QDB", {"{DOCUMENTI}lettera.rtf"}, commento), "incompleta"},
    };
    const QString lavoro = prova.file("lavoro/");
    // A file already there gives the hash something to protect: the comparison would notice it
    // changed or removed, not just new files added.
    prova.scrivi("lavoro/{DOCUMENTI}", "");
    const QString prima = HashAlbero(lavoro);
    for (const auto& c : casi) {
        ArchivioCompresso a = Nuovo(lavoro);
        bool chiesto = false;
        EXPECT_EQ(a.EstraiDa(c.pacchetto,
                             [&](QList<ArchivioCompresso::Elemento>&) {
                                 // The callback would agree to everything, so if it were reached
                                 // the package would go on to be unpacked; the flag shows that it
                                 // is not reached.
                                 chiesto = true;
                                 return true;
                             }),
                  ArchivioCompresso::Esito::Rifiutato)
            << c.caso;
        EXPECT_FALSE(chiesto) << c.caso;
        // The message must carry the full path of the package as well as the reason, so a user
        // with several copies knows which one was refused.
        EXPECT_TRUE(a.Errore().contains(c.pacchetto)) << c.caso << ": " << a.Errore().toStdString();
        EXPECT_TRUE(a.Errore().contains(QString::fromUtf8(c.parole)))
            << c.caso << ": " << a.Errore().toStdString();
        EXPECT_EQ(HashAlbero(lavoro), prima) << c.caso;
    }
}

// A changed byte is found when its item is unpacked, against the entry's CRC: the run is
// refused with the entry named and nothing is left unpacked; the items that do not hold it are
// unpacked as usual (the package is not read whole first).
TEST_F(Pacchetto, UnaVoceAlterataRifiutaSoloLEstrazioneDelSuoElemento) {
    const QString buono = Scrivi();
    QFile b(buono);
    ASSERT_TRUE(b.open(QIODevice::ReadOnly));
    QByteArray byte = b.readAll();
    // Inside the data of the company's archive (stored as it is, 70,000 bytes).
    byte[byte.indexOf("DatiGenerali.MDB") + 40000] ^= 0x5a;
    const QString alterato = prova.scrivi("crc.QDB", byte);
    const QString lavoro = prova.file("lavoro/");
    prova.scrivi("lavoro/{DOCUMENTI}", "");
    const QString prima = HashAlbero(lavoro);

    ArchivioCompresso tutto = Nuovo(lavoro);
    // Both items are chosen and the documents come first in the list, yet the folder must end with
    // the hash it began with, whatever was unpacked before the damage came to light.
    EXPECT_EQ(tutto.EstraiDa(alterato, [](QList<ArchivioCompresso::Elemento>&) { return true; }),
              ArchivioCompresso::Esito::Rifiutato);
    EXPECT_TRUE(tutto.Errore().contains("'" + alterato + "'")) << tutto.Errore().toStdString();
    EXPECT_TRUE(tutto.Errore().contains("la voce '{DITTA}{0001}DatiGenerali.MDB' è danneggiata (CRC errato)"))
        << tutto.Errore().toStdString();
    EXPECT_EQ(HashAlbero(lavoro), prima);

    ArchivioCompresso documenti = Nuovo(lavoro);
    EXPECT_EQ(documenti.EstraiDa(alterato,
                                 [](QList<ArchivioCompresso::Elemento>& e) {
                                     // Leaving out the company's item keeps its damaged entry from
                                     // being read, so the same file now gives Estratto.
                                     e[1].Scelto = false;
                                     return true;
                                 }),
              ArchivioCompresso::Esito::Estratto)
        << documenti.Errore().toStdString();
    QStringList scritti = QDir(lavoro).entryList(QDir::Files);
    scritti.sort();
    EXPECT_EQ(scritti, (QStringList{"{DOCUMENTI}", "{DOCUMENTI}Bilancio [2023] è.rtf",
                                    "{DOCUMENTI}lettera.rtf", "{DOCUMENTI}{NI}x.rtf"}));
}

// A studio of 700 companies: the description is longer than the 65,535 bytes of a zip comment,
// so it travels as the entry "{DESCRIZIONE}", which the comment names; zip tools still list and
// test the package, and every item comes back with its entries. Without that entry the package
// is refused as damaged.
TEST_F(Pacchetto, UnaDescrizioneOltreIlCommentoViaggiaInUnaVoce) {
    const QString molte = prova.file("molte/");
    QDir().mkpath(molte);
    ArchivioCompresso a = Nuovo(destinazione);
    // 65,535 bytes shared among 700 companies leave about 93 each. The description text alone
    // takes up to 70, and with its key, the line end and the line of the code an item passes that
    // share, so the limit is exceeded.
    constexpr int kAziende = 700;
    for (int i = 1; i <= kAziende; ++i) {
        // The number is padded to four digits: 7 gives "S0007" and 700 gives "S0700". Codes of
        // equal length also keep each pattern to its own company.
        const QString codice = QString("S%1").arg(i, 4, 10, QChar('0'));
        // One file for each company, so the number of entries and the number of companies can be
        // compared directly further down.
        prova.scrivi("molte/{DITTA}{" + codice + "}{RAGIONESOCIALE}",
                     QString("AZIENDA DI PROVA %1 & FIGLI S.R.L.\r\n").arg(i).toLatin1());
        ASSERT_TRUE(a.AggiungiFile(molte + "{DITTA}{" + codice + "}*.*",
                                   "Azienda " + codice + " AZIENDA DI PROVA " + QString::number(i) +
                                       " & FIGLI S.R.L. (tutti gli esercizi)",
                                   codice));
    }
    ASSERT_TRUE(a.CreaArchivio()) << a.Errore().toStdString();
    const QString pacchetto = a.PercorsoPacchetto();

    const Uscita prova_t = Esegui("unzip", {"-tq", pacchetto});
    EXPECT_EQ(prova_t.codice, 0) << prova_t.testo.toStdString();
    const QStringList voci = VociZipinfo(pacchetto);
    // The 700 company files and the description's own entry: 701 names.
    EXPECT_EQ(voci.size(), kAziende + 1);
    EXPECT_TRUE(voci.contains("{DESCRIZIONE}"));
    const Uscita commento = Esegui("unzip", {"-z", pacchetto});
    // The application's name stays in the comment even when the rest moves to the entry.
    EXPECT_TRUE(commento.testo.contains("Applicazione=Corvane")) << commento.testo.left(500).toStdString();
    EXPECT_TRUE(commento.testo.contains("DescrizioneInVoce={DESCRIZIONE}"))
        << commento.testo.left(500).toStdString();
    EXPECT_LT(zipx::LeggiCommento(pacchetto)->size(), 65535);
    const Uscita descrizione = Esegui("unzip", {"-p", pacchetto, "{DESCRIZIONE}"});
    // The option -p writes the entry's content to standard output, which Esegui collects. Finding
    // the code of the last company as well shows that the text was not cut at the comment's limit.
    EXPECT_GT(descrizione.testo.size(), 65535);
    EXPECT_TRUE(descrizione.testo.contains("Codice=S0700")) << descrizione.testo.right(300).toStdString();

    ArchivioCompresso::Descrizione d;
    QString errore;
    // The caller does nothing different for a long description: Verifica follows the comment to
    // the entry and fills the same structure.
    ASSERT_TRUE(ArchivioCompresso::Verifica(pacchetto, "Corvane", &d, &errore)) << errore.toStdString();
    EXPECT_EQ(d.NoteArchivio, "Azienda 0001 Rossi & C. S.r.l.; Documenti standard; ");
    ASSERT_EQ(d.Elementi.size(), kAziende);
    // Index 699 is the last item, company 700: the order in which the items were added is kept.
    EXPECT_EQ(d.Elementi[699].Descrizione,
              "Azienda S0700 AZIENDA DI PROVA 700 & FIGLI S.R.L. (tutti gli esercizi)");
    EXPECT_EQ(d.Elementi[699].Codice, "S0700");
    EXPECT_EQ(d.Elementi[699].Voci, QStringList{"{DITTA}{S0700}{RAGIONESOCIALE}"});

    const QString lavoro = prova.file("lavoro/");
    QDir().mkpath(lavoro);
    ArchivioCompresso estrai = Nuovo(lavoro);
    ASSERT_EQ(estrai.EstraiDa(pacchetto, [](QList<ArchivioCompresso::Elemento>&) { return true; }),
              ArchivioCompresso::Esito::Estratto)
        << estrai.Errore().toStdString();
    const QStringList scritti = QDir(lavoro).entryList(QDir::Files);
    // One file for each company and not 701: the description's entry serves the package and is not
    // unpacked as data.
    EXPECT_EQ(scritti.size(), kAziende);
    EXPECT_FALSE(scritti.contains("{DESCRIZIONE}"));

    // The same package without the entry the comment names.
    const QString senza = prova.file("senza.QDB");
    QFile::copy(pacchetto, senza);
    // Removing the entry leaves the comment still naming it, which is the state the refusal below
    // is about.
    ASSERT_EQ(zipx::EliminaVoci(senza, {"{DESCRIZIONE}"}).codice, zipx::kOk);
    ArchivioCompresso rifiutato = Nuovo(lavoro);
    EXPECT_EQ(rifiutato.EstraiDa(senza, [](QList<ArchivioCompresso::Elemento>&) { return true; }),
              ArchivioCompresso::Esito::Rifiutato);
    EXPECT_TRUE(rifiutato.Errore().contains("manca la descrizione del suo contenuto ('{DESCRIZIONE}')"))
        << rifiutato.Errore().toStdString();
}

// An item's pattern ending in ".*" takes a name without extension too, as on Windows: a
// package whose item is "{DITTA}{0001}{RAGIONESOCIALE}.*" with that one entry is whole.
TEST_F(Pacchetto, UnModelloConPuntoAsteriscoPrendeIlNomeSenzaEstensione) {
    const QString p = prova.file("nome.QDB");
    // A description written by hand with few keys: no code, data version or notes. The count in
    // Voci has to agree with the single entry the script writes.
    const QByteArray commento =
        "[Archivio]\r\nApplicazione=Corvane\r\nElementi=1\r\n[Elemento1]\r\nDescrizione=Nome\r\n"
        "Prefisso={DITTA}{0001}{RAGIONESOCIALE}\r\nModello={DITTA}{0001}{RAGIONESOCIALE}.*\r\nVoci=1\r\n";
    // Two levels of escapes: "\n" is a real line end between Python statements, while "\\r\\n"
    // reaches Python as an escape inside its literal.
    Esegui("python3",
           {"-c",
            "import sys, zipfile\nz = zipfile.ZipFile(sys.argv[1], 'w')\n"
            "z.writestr('{DITTA}{0001}{RAGIONESOCIALE}', b'Rossi\\r\\n')\nz.comment = "
            "sys.stdin.buffer.read()\nz.close()\n",
            p},
           commento);
    const QString lavoro = prova.file("lavoro/");
    QDir().mkpath(lavoro);
    ArchivioCompresso a = Nuovo(lavoro);
    EXPECT_EQ(a.EstraiDa(p, [](QList<ArchivioCompresso::Elemento>&) { return true; }),
              ArchivioCompresso::Esito::Estratto)
        << a.Errore().toStdString();
    EXPECT_EQ(QDir(lavoro).entryList(QDir::Files), QStringList{"{DITTA}{0001}{RAGIONESOCIALE}"});
}

// The free disk is weighed against what the chosen entries unpack to, as their sizes declare, not
// against what they take packed: a package whose entry is deflated to a fraction of its 2 MiB,
// unpacked onto a disk of 1 MiB, is refused before anything is written, naming the 2 MiB to unpack
// (beside the margin the program leaves free).
TEST_F(Pacchetto, IlDiscoSiMisuraSulleDimensioniDichiarate) {
    const QString piccolo = prova.file("piccolo/");
    // The small file system has to be mounted really, since the free space reported for the folder
    // is what is under test; where it cannot be, the test is skipped.
    DiscoPieno disco(piccolo, 1024 * 1024);
    if (!disco.Montato()) GTEST_SKIP() << "no file system can be mounted here";
    const QString p = prova.file("deflato.QDB");
    const QByteArray commento =
        "[Archivio]\r\nApplicazione=Corvane\r\nElementi=1\r\n[Elemento1]\r\nDescrizione=Documenti "
        "standard\r\n"
        "Prefisso={DOCUMENTI}\r\nModello={DOCUMENTI}*.*\r\nVoci=1\r\n";
    // Lines of a text that deflate about tenfold: far from a zip bomb, far below the disk packed.
    const Uscita scritto = Esegui(
        "python3",
        {"-c",
         "import sys, zipfile\nz = zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED)\n"
         "t = b''.join(b'riga %07d del documento di prova\\r\\n' % i for i in range(70000))\n"
         "z.writestr('{DOCUMENTI}grande.rtf', t[:2 * 1024 * 1024])\nz.comment = sys.stdin.buffer.read()\n"
         "z.close()\ni = zipfile.ZipFile(sys.argv[1]).infolist()[0]\nprint(i.file_size, i.compress_size)\n",
         p},
        commento);
    ASSERT_EQ(scritto.codice, 0) << scritto.testo.toStdString();
    const QStringList dimensioni = scritto.testo.trimmed().split(' ');
    // The script prints the unpacked and the packed size. Its 70,000 lines of 37 bytes make
    // 2,590,000 bytes, more than enough for the cut at 2 * 1024 * 1024 = 2,097,152. Reading with
    // value() gives an empty text, not an access out of range, if the output is short.
    ASSERT_EQ(dimensioni.value(0), "2097152");
    ASSERT_LT(dimensioni.value(1).toLongLong(), 512 * 1024) << "deflated to less than the free disk";

    ArchivioCompresso a = Nuovo(piccolo);
    // Fallito and not Rifiutato: the package is in order, it is the disk that cannot take it.
    EXPECT_EQ(a.EstraiDa(p, [](QList<ArchivioCompresso::Elemento>&) { return true; }),
              ArchivioCompresso::Esito::Fallito);
    // The sum shows which size was weighed: 2,097,152 + 16,777,216 = 18,874,368, while the packed
    // size, under 524,288, would give less than 17,301,504. The comparison stops before the free
    // bytes, which depend on the file system. The folder is named without its final slash, hence
    // chopped(1).
    EXPECT_TRUE(
        a.Errore().startsWith("Spazio su disco insufficiente per estrarre la copia di sicurezza '" + p +
                              "' in '" + piccolo.chopped(1) +
                              "': servono 18.874.368 byte (2.097.152 byte da estrarre e 16.777.216 byte da "
                              "lasciare liberi), disponibili "))
        << a.Errore().toStdString();
    EXPECT_EQ(QDir(piccolo).entryList(QDir::Files | QDir::Hidden), QStringList{});
}

// The previous copy has the same name as the new package, so the test shows that it is not
// replaced until the new one is complete.
TEST_F(Pacchetto, UnaScritturaFallitaLasciaLaCopiaPrecedente) {
    // 48 KiB cannot hold the package: the random company archive alone is 70,000 bytes and does
    // not shrink.
    DiscoPieno disco(prova.file("piccolo/"), 48 * 1024);
    const QString piccolo = prova.file("piccolo/");
    QFile precedente(piccolo + "Corvane.QDB");
    ASSERT_TRUE(precedente.open(QIODevice::WriteOnly));
    precedente.write("la copia di ieri");
    precedente.close();

    ArchivioCompresso a = Nuovo(piccolo);
    ASSERT_TRUE(a.AggiungiFile(sorgente + "*.*", "Tutto"));
    // The limit is in force for the writing alone. It is lifted before the checks, so that they
    // and gtest's own output do not run under it.
    disco.Attiva();
    const bool scritto = a.CreaArchivio();
    disco.Disattiva();
    EXPECT_FALSE(scritto);
    EXPECT_TRUE(a.Errore().contains(piccolo + "Corvane.QDB")) << a.Errore().toStdString();
    // The reason depends on how the limit was imposed: a full disk where the small file system is
    // mounted, a file size exceeded otherwise.
    EXPECT_TRUE(a.Errore().contains(disco.Montato() ? "spazio su disco esaurito" : "supera la dimensione"))
        << a.Errore().toStdString();
    // Neither a half-written package nor a hidden temporary file may remain beside the earlier
    // copy.
    EXPECT_EQ(QDir(piccolo).entryList(QDir::Files | QDir::Hidden), QStringList{"Corvane.QDB"});
    ASSERT_TRUE(precedente.open(QIODevice::ReadOnly));
    EXPECT_EQ(precedente.readAll(), "la copia di ieri");

    // A destination that is no complete path of a folder gets nothing.
    for (const QString& cartella : {QString("relativa/"), prova.file("mancante/")}) {
        // The first folder is relative, the second complete but not existing; both must make
        // CreaArchivio fail with the folder named in the message.
        ArchivioCompresso b = Nuovo(cartella);
        b.AggiungiFile(sorgente + "*.*", "Tutto");
        EXPECT_FALSE(b.CreaArchivio()) << cartella.toStdString();
        // cleanPath drops the final slash, so the check holds whether the message shows it or not.
        EXPECT_TRUE(b.Errore().contains(QDir::cleanPath(cartella))) << b.Errore().toStdString();
    }
}

// The dialog is driven through its widgets, found by object name, without being shown: renaming
// them in the form breaks this test.
TEST_F(Pacchetto, LaSceltaDegliElementiDalleSueCaselle) {
    ArchivioCompresso::Descrizione d;
    d.TitoloArchivio = "Backup documenti standard";
    d.DescrizioneApplicazione = "Corvane e nota integrativa (3.0.12)";
    d.VersioneDati = "1.0.0";
    QList<ArchivioCompresso::Elemento> elementi(2);
    elementi[0].Descrizione = "Documenti standard";
    elementi[1].Descrizione = "Azienda 0001 Rossi (tutti gli esercizi)";
    // Presente decides the second column: empty for the first item, the notice about the .BAK copy
    // for this one.
    elementi[1].Presente = true;
    frmElementiArchivio f(d, elementi);
    QTreeWidget* lista = f.findChild<QTreeWidget*>("lswElementi");
    ASSERT_NE(lista, nullptr);
    ASSERT_EQ(lista->topLevelItemCount(), 2);
    EXPECT_EQ(lista->topLevelItem(0)->text(1), "");
    EXPECT_EQ(lista->topLevelItem(1)->text(1), "già presente: la versione attuale sarà conservata come .BAK");
    auto* ripristina = f.findChild<QPushButton*>("cmdRipristina");
    // Enabled before any box is touched, so the items start with at least one checked.
    EXPECT_TRUE(ripristina->isEnabled());
    lista->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
    // Scelta reads the boxes back into Scelto of the list passed in and returns whether something
    // is chosen. With the first box cleared, one of two remains and the answer is true.
    EXPECT_TRUE(f.Scelta(elementi));
    EXPECT_FALSE(elementi[0].Scelto);
    EXPECT_TRUE(elementi[1].Scelto);
    lista->topLevelItem(1)->setCheckState(0, Qt::Unchecked);
    // With the last box cleared the button goes off at once, and Scelta answers false, so an empty
    // choice cannot start a restore.
    EXPECT_FALSE(ripristina->isEnabled());
    EXPECT_FALSE(f.Scelta(elementi));
}
