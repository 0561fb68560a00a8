// The backup: the entries and items of a package, the prompts of a copy that fails, a copy
// taken while another process writes the year archive, a full disk, and destinations or
// codes that stop the backup before anything is written.
#include "maintenance/copie/ArchivioCompresso.h"
#include "maintenance/copie/CopiaSicurezza.h"
#include "maintenance/copie/VociCopia.h"
#include "platform/os/LavoroAvanti.h"
#include "platform/os/Proprietario.h"
#include "platform/vb/PassiPerProve.h"
#include "platform/zip/Zip.h"

#include "AmbienteCopia.h"
#include "DiscoPieno.h"

#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>
#include <utime.h>
#include <QDirIterator>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QThread>

using namespace provacopia;

namespace {

const QString kTitolo = "Backup azienda (con tutti gli esercizi) - Backup documenti standard";

class Copia : public ::testing::Test {
  protected:
    void SetUp() override {
        anno = servizi::AnnoDittaDemo();
        // The company of the acceptance case, made from the demonstration company's archives.
        const QString demo = amb.ditte + "DEMO/";
        const QString f = amb.ditte + "0001/";
        QDir().mkpath(f);
        QFile::copy(demo + "DatiGenerali.mdb", f + "DatiGenerali.MDB");
        QFile::copy(demo + "Esercizio" + anno + ".mdb", f + "Esercizio2023.MDB");
        amb.scriviDati("DIT/0001/Allegati/a.pdf", "%PDF-1.4 allegato");
        amb.scriviDati("DIT/0001/Documenti2023/bil.rtf", "{\\rtf1 bilancio}");
        amb.scriviDati("DIT/0001/NI/x.rtf", "{\\rtf1 testo della ditta}");
        amb.scriviDati("DOC/lettera.rtf", "{\\rtf1 lettera}");
        destinazione = amb.file("copie/");
        QDir().mkpath(destinazione);
    }
    QList<CopiaSicurezza::RigaAzienda> Righe(const QStringList& codici) {
        QList<CopiaSicurezza::RigaAzienda> r;
        for (const QString& c : codici)
            r.append({true, c, c == "0001" ? "Rossi & C. S.r.l." : "DITTA DIMOSTRATIVA S.R.L."});
        return r;
    }
    // Each prompt for an archive that is not copied answered Abort, its text kept in avvisi.
    void InterrompeAllaRichiesta(QStringList& avvisi) {
        amb.risposta = [&avvisi](const QString& m, int stile, const QString&) {
            if ((stile & 7) != vb::vbAbortRetryIgnore) return int(vb::vbOK);
            avvisi << m;
            return int(vb::vbAbort);
        };
    }
    bool Esegui(const QStringList& codici, bool documenti = true, const QString& dove = QString()) {
        return CopiaSicurezza::EseguiCopiaSicurezza(
            kTitolo, dove.isEmpty() ? destinazione : dove,
            "Azienda 0001 Rossi & C. S.r.l.\r\nDocumenti standard\r\n", !codici.isEmpty(), documenti,
            Righe(codici), nullptr);
    }
    QString Pacchetto() const { return destinazione + "Corvane.QDB"; }

    Ambiente amb;
    QString anno, destinazione;
};

}  // namespace

TEST_F(Copia, VociEdElementiDellaCopia) {
    ASSERT_TRUE(Esegui({"0001"})) << amb.messaggi.join('\n').toStdString();
    EXPECT_TRUE(amb.messaggi.isEmpty()) << amb.messaggi.join('\n').toStdString();
    EXPECT_EQ(provacopia::Esegui("unzip", {"-tq", Pacchetto()}).codice, 0);
    const QStringList voci = VociZipinfo(Pacchetto());
    for (const char* v :
         {"{DOCUMENTI}Catalogo.mdb", "{DOCUMENTI}lettera.rtf", "{DITTA}{0001}DatiGenerali.MDB",
          "{DITTA}{0001}Esercizio2023.MDB", "{DITTA}{0001}{RAGIONESOCIALE}", "{DITTA}{0001}{ALLEGATI}a.pdf",
          "{DITTA}{0001}{2023}bil.rtf", "{DITTA}{0001}{NI}x.rtf"})
        EXPECT_TRUE(voci.contains(QString::fromUtf8(v))) << v << "\n" << voci.join('\n').toStdString();
    EXPECT_TRUE(voci.filter("-journal").isEmpty());
    EXPECT_EQ(zipx::LeggiVoce(Pacchetto(), "{DITTA}{0001}{RAGIONESOCIALE}"),
              QByteArray("Rossi & C. S.r.l.\r\n"));

    ArchivioCompresso::Descrizione d;
    QString errore;
    ASSERT_TRUE(ArchivioCompresso::Verifica(Pacchetto(), "Corvane", &d, &errore)) << errore.toStdString();
    EXPECT_EQ(d.TitoloArchivio, kTitolo);
    EXPECT_EQ(d.NoteArchivio, "Azienda 0001 Rossi & C. S.r.l.; Documenti standard; ");
    EXPECT_EQ(d.VersioneDati, "1.0.0");
    EXPECT_TRUE(d.DescrizioneApplicazione.startsWith("Corvane e nota integrativa ("));
    ASSERT_EQ(d.Elementi.size(), 2);
    EXPECT_EQ(d.Elementi[0].Descrizione, "Documenti standard");
    EXPECT_EQ(d.Elementi[1].Descrizione, "Azienda 0001 Rossi & C. S.r.l. (tutti gli esercizi)");
    EXPECT_EQ(d.Elementi[1].Codice, "0001");

    // The archive copies are archives, with the key.
    const QString copia = amb.scrivi("letta/Esercizio2023.MDB",
                                     *zipx::LeggiVoce(Pacchetto(), "{DITTA}{0001}Esercizio2023.MDB"));
    const db::ConnessionePtr c = Apri(copia);
    ASSERT_TRUE(c);
    EXPECT_EQ(mStruttureMDB::LeggiTesti(*c, "PRAGMA integrity_check"), QStringList{"ok"});
    EXPECT_EQ(Dump(copia), Dump(amb.ditte + "0001/Esercizio2023.MDB"));
}

// The package takes every file from where it is: nothing is made in the backup's staging folder,
// and no copy of a file in the temporary folder, from the first file taken to the package on
// disk; each entry, read back by unzip, holds its file's bytes (an archive its encrypted file,
// page for page) with its file's time.
TEST_F(Copia, IlPacchettoPrendeIFileDaDoveSonoSenzaCopie) {
    // Every file of the backup changed at one time, a whole even second (as a zip keeps it).
    const QDateTime ora(QDate(2024, 3, 5), QTime(10, 20, 30));
    const QString d = amb.ditte + "0001/";
    const QList<QPair<QString, QString>> voci = {
        {"{DOCUMENTI}Catalogo.mdb", amb.documenti + "Catalogo.mdb"},
        {"{DOCUMENTI}lettera.rtf", amb.documenti + "lettera.rtf"},
        {"{DITTA}{0001}DatiGenerali.MDB", d + "DatiGenerali.MDB"},
        {"{DITTA}{0001}Esercizio2023.MDB", d + "Esercizio2023.MDB"},
        {"{DITTA}{0001}{ALLEGATI}a.pdf", d + "Allegati/a.pdf"},
        {"{DITTA}{0001}{2023}bil.rtf", d + "Documenti2023/bil.rtf"},
        {"{DITTA}{0001}{NI}x.rtf", d + "NI/x.rtf"},
    };
    const utimbuf t{time_t(ora.toSecsSinceEpoch()), time_t(ora.toSecsSinceEpoch())};
    for (const auto& [voce, file] : voci)
        ASSERT_EQ(utime(QFile::encodeName(file).constData(), &t), 0) << voce.toStdString();

    // The temporary folder watched from the start, the staging folder from the first file taken.
    const int osservatore = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(osservatore, 0);
    const int temporanea = inotify_add_watch(
        osservatore, QFile::encodeName(os::CartellaTemporanea()).constData(), IN_CREATE | IN_MOVED_TO);
    ASSERT_GE(temporanea, 0);
    int preparazione = -1;
    vb::ImpostaGuastoPerProve([&](const QString& passo) {
        const QString cartella = CopiaSicurezza::CartellaPreparazione();
        if (preparazione >= 0 || cartella.isEmpty() || !passo.startsWith("copia di ")) return;
        preparazione =
            inotify_add_watch(osservatore, QFile::encodeName(cartella).constData(), IN_CREATE | IN_MOVED_TO);
    });
    const bool scritta = Esegui({"0001"});
    vb::ImpostaGuastoPerProve({});
    QStringList inPreparazione, copie;
    alignas(inotify_event) char eventi[64 * 1024];
    for (ssize_t n; (n = ::read(osservatore, eventi, sizeof eventi)) > 0;)
        for (char* e = eventi; e < eventi + n;) {
            const auto* ev = reinterpret_cast<const inotify_event*>(e);
            const QString nome = ev->len > 0 ? QString::fromUtf8(ev->name) : QString();
            const bool creato = ev->mask & (IN_CREATE | IN_MOVED_TO);
            if (creato && ev->wd == preparazione) inPreparazione << nome;
            if (creato && ev->wd == temporanea &&
                nome.contains(
                    QRegularExpression("DITTA|DOCUMENTI|\\.mdb", QRegularExpression::CaseInsensitiveOption)))
                copie << nome;
            e += sizeof(inotify_event) + ev->len;
        }
    ::close(osservatore);
    ASSERT_TRUE(scritta) << amb.messaggi.join('\n').toStdString();
    EXPECT_GE(preparazione, 0);
    EXPECT_EQ(inPreparazione, QStringList{});
    EXPECT_EQ(copie, QStringList{});

    EXPECT_EQ(provacopia::Esegui("unzip", {"-tq", Pacchetto()}).codice, 0);
    // zipinfo -T: the time of each entry, local, as yyyymmdd.hhmmss before its name.
    const QStringList righe = provacopia::Esegui("zipinfo", {"-T", Pacchetto()}).testo.split(u'\n');
    for (const auto& [voce, file] : voci) {
        QProcess unzip;
        unzip.start("unzip", {"-p", Pacchetto(), voce});
        ASSERT_TRUE(unzip.waitForFinished(30000)) << voce.toStdString();
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << voce.toStdString();
        const QByteArray attesi = f.readAll();
        ASSERT_FALSE(attesi.isEmpty()) << voce.toStdString();
        EXPECT_TRUE(unzip.readAllStandardOutput() == attesi) << voce.toStdString();
        EXPECT_EQ(righe.filter(" " + ora.toString("yyyyMMdd.hhmmss") + " " + voce).size(), 1)
            << voce.toStdString() << "\n"
            << righe.join('\n').toStdString();
    }
}

TEST_F(Copia, RisposteAllaRichiestaPerUnArchivioCheNonSiCopia) {
    // Company 0001's general archive cannot be read (the disk's fault, raised at the step of its
    // copy) until the user tries again: 0001 first, and 0001 second.
    bool guasto = true;
    vb::ImpostaGuastoPerProve([&](const QString& passo) {
        if (guasto && passo.startsWith("copia di ") && passo.endsWith("/0001/DatiGenerali.MDB"))
            throw vb::Errore(
                3044, "Impossibile leggere l'archivio '" + passo.mid(9) + "': errore di input/output.");
    });
    const struct {
        const char* caso;
        QList<int> risposte;
        bool scritta;
        QStringList elementi;
    } casi[] = {
        {"Ignora sulla prima",
         {vb::vbIgnore},
         true,
         {"Documenti standard", "Azienda DEMO DITTA DIMOSTRATIVA S.R.L. (tutti gli esercizi)"}},
        {"Riprova e poi riesce",
         {vb::vbRetry},
         true,
         {"Documenti standard", "Azienda 0001 Rossi & C. S.r.l. (tutti gli esercizi)",
          "Azienda DEMO DITTA DIMOSTRATIVA S.R.L. (tutti gli esercizi)"}},
        {"Interrompi", {vb::vbAbort}, false, {}},
    };
    for (const QStringList& ordine : {QStringList{"0001", "DEMO"}, QStringList{"DEMO", "0001"}})
        for (const auto& c : casi) {
            SCOPED_TRACE(ordine.join(',').toStdString());
            QStringList attesi = c.elementi;
            if (ordine.first() == "DEMO" && attesi.size() == 3) attesi.swapItemsAt(1, 2);
            QFile::remove(Pacchetto());
            guasto = true;
            amb.messaggi.clear();
            QList<int> risposte = c.risposte;
            amb.risposta = [&](const QString&, int stile, const QString&) {
                if ((stile & 7) != vb::vbAbortRetryIgnore) return int(vb::vbOK);
                const int r = risposte.isEmpty() ? int(vb::vbAbort) : risposte.takeFirst();
                if (r == vb::vbRetry) guasto = false;
                return r;
            };
            EXPECT_EQ(Esegui(ordine), c.scritta) << c.caso;
            ASSERT_FALSE(amb.messaggi.isEmpty()) << c.caso;
            // The prompt says the copy's own cause, and names the archive.
            EXPECT_TRUE(amb.messaggi[0].startsWith(
                "Avvertimento: Errore durante il backup dell'azienda 0001: Impossibile leggere l'archivio '"))
                << amb.messaggi[0].toStdString();
            EXPECT_TRUE(amb.messaggi[0].contains("/0001/DatiGenerali.MDB': errore di input/output.\r\n"))
                << amb.messaggi[0].toStdString();
            EXPECT_FALSE(amb.messaggi[0].contains("nessun altro utente")) << "the cause is known";
            EXPECT_TRUE(amb.messaggi[0].endsWith(
                CopiaSicurezza::TestoErrore(CopiaSicurezza::kAzienda, "0001").section("\r\n\r\n", 1)));
            if (!c.scritta) {
                EXPECT_EQ(amb.messaggi.last(), "Fine: Copia di sicurezza interrotta!") << c.caso;
                EXPECT_FALSE(QFile::exists(Pacchetto())) << c.caso;
                EXPECT_EQ(
                    QDir(destinazione).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                    QStringList{})
                    << "the staging goes with the backup stopped";
                continue;
            }
            EXPECT_EQ(QDir(destinazione).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                      QStringList{"Corvane.QDB"})
                << c.caso;
            ArchivioCompresso::Descrizione d;
            ASSERT_TRUE(ArchivioCompresso::Verifica(Pacchetto(), "Corvane", &d, nullptr)) << c.caso;
            QStringList elementi;
            for (const auto& e : d.Elementi) elementi << e.Descrizione;
            EXPECT_EQ(elementi, attesi) << c.caso;
            EXPECT_EQ(VociZipinfo(Pacchetto()).filter("{DITTA}{0001}").isEmpty(),
                      c.risposte[0] == vb::vbIgnore)
                << c.caso;
        }
    vb::ImpostaGuastoPerProve({});
}

TEST_F(Copia, CopiaMentreUnAltroProcessoScriveLEsercizio) {
    const QString archivio = amb.ditte + "DEMO/Esercizio" + anno + ".mdb";
    {
        const db::ConnessionePtr c = Apri(archivio);
        c->EseguiNativo("CREATE TABLE Prova (a INTEGER, b INTEGER)");
        c->EseguiNativo("INSERT INTO Prova VALUES (0, 0)");
    }
    // The other workstation: one transaction after the other, each moving both columns.
    // It commits without waiting for the disk, as fast as it can.
    QByteArray script =
        "PRAGMA key = '" + os::PasswordArchivi().toUtf8() + "';\n.timeout 20000\nPRAGMA synchronous = OFF;\n";
    for (int i = 0; i < 200000; ++i)
        script += "BEGIN IMMEDIATE; UPDATE Prova SET a = a + 1; UPDATE Prova SET b = b + 1; COMMIT;\n";
    const QString comandi = amb.scrivi("scrittore.sql", script);
    QProcess scrittore;
    scrittore.start("sqlcipher", {archivio, ".read " + comandi});
    ASSERT_TRUE(scrittore.waitForStarted());
    const db::ConnessionePtr lettura = Apri(archivio);
    auto scritte = [&] {
        return mStruttureMDB::LeggiTesti(*lettura, "SELECT a FROM Prova").value(0).toLongLong();
    };
    for (int i = 0; i < 200 && scritte() < 20; ++i) QThread::msleep(25);
    ASSERT_GE(scritte(), 20);

    // A copy held up past the engine's wait asks: the user tries again.
    int richieste = 0;
    amb.risposta = [&](const QString&, int stile, const QString&) {
        if ((stile & 7) != vb::vbAbortRetryIgnore) return int(vb::vbOK);
        return ++richieste <= 5 ? int(vb::vbRetry) : int(vb::vbAbort);
    };
    const bool scritta = Esegui({"DEMO"}, false);
    const long long dopo = scritte();
    EXPECT_EQ(scrittore.state(), QProcess::Running) << "the writer must still be at work";
    scrittore.kill();
    scrittore.waitForFinished();
    ASSERT_TRUE(scritta) << amb.messaggi.join('\n').toStdString();

    const QString copia = amb.scrivi("letta/Esercizio.mdb",
                                     *zipx::LeggiVoce(Pacchetto(), "{DITTA}{DEMO}Esercizio" + anno + ".mdb"));
    const db::ConnessionePtr c = Apri(copia);
    ASSERT_TRUE(c);
    EXPECT_EQ(mStruttureMDB::LeggiTesti(*c, "PRAGMA integrity_check"), QStringList{"ok"});
    const QStringList riga = mStruttureMDB::LeggiTesti(*c, "SELECT a || ' ' || b FROM Prova");
    ASSERT_EQ(riga.size(), 1);
    const QStringList ab = riga[0].split(' ');
    EXPECT_EQ(ab[0], ab[1]) << "a committed state holds both updates of every transaction";
    EXPECT_GE(ab[0].toLongLong(), 20);
    EXPECT_LE(ab[0].toLongLong(), dopo);
}

TEST_F(Copia, DiscoPienoNellaDestinazione) {
    amb.MettiDemoInLinea();
    DiscoPieno disco(amb.file("chiavetta/"), 64 * 1024);
    const QString chiavetta = amb.file("chiavetta/");
    QFile precedente(chiavetta + "Corvane.QDB");
    ASSERT_TRUE(precedente.open(QIODevice::WriteOnly));
    precedente.write("la copia di ieri");
    precedente.close();
    const QString prima = HashAlbero(amb.dati);
    amb.risposta = [](const QString&, int stile, const QString&) {
        return (stile & 7) == vb::vbAbortRetryIgnore ? int(vb::vbAbort) : int(vb::vbOK);
    };

    mDittaInLinea::ChiudiDitta(false);
    disco.Attiva();
    const bool scritta = Esegui({"DEMO"}, true, chiavetta);
    disco.Disattiva();
    mDittaInLinea::ApriDitta(true);

    EXPECT_FALSE(scritta);
    ASSERT_FALSE(amb.messaggi.isEmpty());
    EXPECT_TRUE(amb.messaggi.last().endsWith("Copia di sicurezza interrotta!"))
        << amb.messaggi.last().toStdString();
    if (disco.Montato()) {
        // The package meets the full stick, whose disk is named with its figures.
        const QString detto = amb.messaggi.join('\n');
        EXPECT_TRUE(detto.contains(QRegularExpression(
            QRegularExpression::escape("Impossibile scrivere la copia di sicurezza '" + chiavetta +
                                       "Corvane.QDB': spazio su disco esaurito nel disco " +
                                       QDir::cleanPath(chiavetta) + " (cartella " + chiavetta +
                                       "): servono ") +
            "[0-9.]+ byte, disponibili [0-9.]+ byte\\.")))
            << detto.toStdString();
        EXPECT_FALSE(detto.contains("nessun altro utente")) << "the cause is known";
    }
    ASSERT_TRUE(precedente.open(QIODevice::ReadOnly));
    EXPECT_EQ(precedente.readAll(), "la copia di ieri");
    EXPECT_EQ(QDir(chiavetta).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"Corvane.QDB"});
    EXPECT_EQ(HashAlbero(amb.dati), prima);
    EXPECT_EQ(mDittaInLinea::CodiceDittaInLinea, "DEMO");
    EXPECT_TRUE(qdGestioneTabelle::EsisteConnessione("dbEsercizio"));
}

// The private temporary folder in memory is far smaller than the studio (1 MiB): the copies
// wait beside the package, on the destination's disk, and the backup is written whole; no
// staging is left behind, there or in the temporary folder.
TEST_F(Copia, UnaCartellaTemporaneaPiccolaNonFermaLaCopia) {
    QByteArray grande(2 * 1024 * 1024, '\0');
    QRandomGenerator(41).fillRange(reinterpret_cast<quint32*>(grande.data()), grande.size() / 4);
    amb.scriviDati("DIT/0001/Allegati/grande.bin", grande);
    const QString temporanea = os::CartellaTemporanea();
    DiscoPieno disco(temporanea, 1024 * 1024);
    if (!disco.Montato()) GTEST_SKIP() << "no file system can be mounted here";
    qint64 studio = 0;
    QDirIterator it(amb.dati, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) studio += QFileInfo(it.next()).size();
    ASSERT_GT(studio, 1024 * 1024);
    ASSERT_TRUE(Esegui({"0001", "DEMO"})) << amb.messaggi.join('\n').toStdString();
    EXPECT_TRUE(amb.messaggi.isEmpty()) << amb.messaggi.join('\n').toStdString();
    ArchivioCompresso::Descrizione d;
    QString errore;
    ASSERT_TRUE(ArchivioCompresso::Verifica(Pacchetto(), "Corvane", &d, &errore)) << errore.toStdString();
    EXPECT_EQ(d.Elementi.size(), 3);
    EXPECT_EQ(zipx::LeggiVoce(Pacchetto(), "{DITTA}{0001}{ALLEGATI}grande.bin"), grande);
    EXPECT_EQ(QDir(destinazione).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"Corvane.QDB"});
    QStringList rimasti;
    QDirIterator t(temporanea, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                   QDirIterator::Subdirectories);
    while (t.hasNext())
        if (const QString f = t.next(); f.contains("DITTA") || f.contains("DOCUMENTI")) rimasti << f;
    EXPECT_EQ(rimasti, QStringList{});
    EXPECT_EQ(CopiaSicurezza::CartellaPreparazione(), "");
}

// What backups stopped on another workstation left beside the package (the package under its
// temporary name, the zip library's half file, a staging folder), each named in the mark of its
// backup's work, whose marks this workstation has seen unchanged for 0, 4, 6 and 120 minutes on its
// own clock (the files' own times, a day ahead, play no part): the next backup there sweeps only
// what the lease of a mark (five minutes) has shown stopped, with its mark, since the younger ones
// may be under way; a file of the user's stays.
TEST_F(Copia, LasciatiDaCopieInterrotteTolteDopoLaLocazioneDelSegno) {
    qint64 ora = 1'700'000'000;
    os::ImpostaOrologioPerProve([&ora] { return ora; });
    const struct {
        int minuti;
        bool tolti;
    } eta[] = {{120, true}, {6, true}, {4, false}, {0, false}};
    QStringList restano{"Corvane.QDB", "Corvane.QDB.note.tmp"};
    amb.scrivi("copie/Corvane.QDB.note.tmp", "del cliente");
    const time_t domani = std::time(nullptr) + 24 * 3600;
    const utimbuf t{domani, domani};
    for (std::size_t i = 0; i < std::size(eta); ++i) {
        const auto& e = eta[i];
        const QString n = QString("%1").arg(0xabc000 + e.minuti, 8, 16, QLatin1Char('0'));
        const QStringList lasciati{"Corvane.QDB." + n + ".tmp", "Corvane.QDB." + n + ".tmp.Ab12Cd",
                                   "Corvane.QDB." + n + ".preparazione"};
        amb.scrivi("copie/" + lasciati[0], "PK\x03\x04 a metà");
        amb.scrivi("copie/" + lasciati[1], "PK\x03\x04 a metà");
        amb.scrivi("copie/" + lasciati[2] + "/CopiaSicurezza/DEMO/{DITTA}{DEMO}DatiGenerali.mdb", "copia");
        for (const QString& l : lasciati)
            ASSERT_EQ(utime(QFile::encodeName(destinazione + l).constData(), &t), 0) << l.toStdString();
        const QString segno = "Corvane.QDB.InUso.PC-2." + QString::number(70 + i) + "-0f0f0f0f";
        amb.scrivi("copie/" + segno,
                   "InUso\npostazione=PC-2\nutente=anna\nprocesso=" + QByteArray::number(70 + int(i)) +
                       "\navvio=1\nhost=PC-2\nboot=b\nmacchina=0f0f0f0f\nlasciato=" + lasciati[0].toUtf8() +
                       "\nlasciato=" + lasciati[2].toUtf8() + "\nrinnovo=9\n");
        // This workstation meets the mark now.
        EXPECT_FALSE(ArchivioCompresso::LasciatoDaRimuovere(QFileInfo(destinazione + lasciati[0])));
        if (!e.tolti) restano << lasciati << segno;
        if (i + 1 < std::size(eta)) ora += 60 * (e.minuti - eta[i + 1].minuti);
    }
    ASSERT_TRUE(Esegui({"DEMO"}, false)) << amb.messaggi.join('\n').toStdString();
    os::ImpostaOrologioPerProve({});
    QStringList trovati =
        QDir(destinazione).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    restano.sort();
    EXPECT_EQ(trovati, restano);
    // The young staging folders keep what they held.
    EXPECT_TRUE(QFile::exists(destinazione + "Corvane.QDB.00abc000.preparazione/CopiaSicurezza/DEMO/"
                                             "{DITTA}{DEMO}DatiGenerali.mdb"));
}

TEST_F(Copia, DestinazioniECodiciCheFermanoLaCopiaPrimaDiScrivere) {
    amb.scriviDati("DIT/A-1/DatiGenerali.mdb", "x");
    amb.scriviDati("DIT/A1/DatiGenerali.mdb", "x");
    // A stick mounted read-only (where the test may mount; elsewhere a folder that takes files).
    const DiscoPieno bloccata(amb.file("bloccata/"), 64 * 1024, true);
    const struct {
        const char* caso;
        QString destinazione;
        QStringList codici;
        QString parole;
    } casi[] = {
        {"mancante",
         amb.file("nessuna/"),
         {"DEMO"},
         "La cartella destinazione '" + amb.file("nessuna/") + "' non esiste."},
        {"relativa", "copie/", {"DEMO"}, "La cartella destinazione 'copie/' non è un percorso completo."},
        {"di sistema", "/proc/", {"DEMO"}, "Impossibile scrivere nella cartella destinazione '/proc/'"},
        {"di sola lettura",
         bloccata.Montato() ? amb.file("bloccata/") : "/proc/",
         {"DEMO"},
         bloccata.Montato() ? "Impossibile scrivere nella cartella destinazione '" + amb.file("bloccata/") +
                                  "': il disco è di sola lettura."
                            : QString("Impossibile scrivere nella cartella destinazione '/proc/'")},
        {"stessa chiave",
         destinazione,
         {"A-1", "DEMO", "A1"},
         "Le aziende 'A-1' e 'A1' non possono essere incluse"},
        {"senza lettere né cifre",
         destinazione,
         {"--"},
         "Il codice dell'azienda '--' non contiene lettere o cifre"},
    };
    for (const auto& c : casi) {
        amb.messaggi.clear();
        EXPECT_FALSE(Esegui(c.codici, true, c.destinazione)) << c.caso;
        ASSERT_EQ(amb.messaggi.size(), 1) << c.caso;
        EXPECT_TRUE(amb.messaggi[0].startsWith("Fine: " + c.parole))
            << c.caso << ": " << amb.messaggi[0].toStdString();
        EXPECT_TRUE(amb.messaggi[0].endsWith("Copia di sicurezza interrotta!")) << c.caso;
        EXPECT_FALSE(QFile::exists(Pacchetto())) << c.caso;
        EXPECT_TRUE(os::ElencoFile(os::CartellaTemporanea() + "{DITTA}*.*").isEmpty()) << c.caso;
    }
}

// Archives another workstation holds in the middle of a change (a write transaction that does
// not end): the prompt names the archive and its company or the documents, says that another
// user holds it and how to try again, and Abort writes no package.
TEST_F(Copia, ArchiviTenutiDaUnAltraPostazione) {
    const struct {
        const char* caso;
        QString archivio;
        bool aziende, documenti;
        const char* detto;
    } casi[] = {
        {"archivio generale di un'azienda", amb.ditte + "0001/DatiGenerali.MDB", true, false,
         "Errore durante il backup dell'azienda 0001: L'archivio '"},
        {"catalogo dei documenti", amb.documenti + "Catalogo.mdb", false, true,
         "Errore durante il backup di un documento standard: L'archivio '"},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.caso);
        const db::ConnessionePtr altra = Apri(c.archivio);
        altra->EseguiNativo("BEGIN EXCLUSIVE");
        QStringList avvisi;
        InterrompeAllaRichiesta(avvisi);
        EXPECT_FALSE(Esegui(c.aziende ? QStringList{"0001"} : QStringList{}, c.documenti));
        altra->EseguiNativo("ROLLBACK");
        ASSERT_EQ(avvisi.size(), 1) << amb.messaggi.join('\n').toStdString();
        EXPECT_TRUE(avvisi[0].startsWith(QString::fromUtf8(c.detto) + c.archivio +
                                         "' è bloccato da un altro utente."))
            << avvisi[0].toStdString();
        EXPECT_TRUE(avvisi[0].contains("Se si desidera ritentare il backup selezionare RIPROVA"))
            << avvisi[0].toStdString();
        EXPECT_FALSE(QFile::exists(Pacchetto()));
    }
}

// An archive that another workstation holds in the middle of a change only once the package comes
// to it (it was taken before): no prompt can leave it out by then, so the backup stops with the
// cause, and neither a package nor a half file is left; the previous package stays as it was.
TEST_F(Copia, UnArchivioTenutoQuandoLoLeggeIlPacchettoFermaLaCopia) {
    const QString archivio = amb.ditte + "0001/Esercizio2023.MDB";
    amb.scrivi("copie/Corvane.QDB", "la copia di ieri");
    db::ConnessionePtr altra;
    vb::ImpostaGuastoPerProve([&](const QString& passo) {
        if (passo != "pacchetto") return;
        altra = Apri(archivio);
        altra->EseguiNativo("BEGIN EXCLUSIVE");
    });
    const bool scritta = Esegui({"0001"});
    vb::ImpostaGuastoPerProve({});
    ASSERT_TRUE(altra);
    altra->EseguiNativo("ROLLBACK");

    EXPECT_FALSE(scritta);
    ASSERT_EQ(amb.messaggi.size(), 1) << amb.messaggi.join('\n').toStdString();
    EXPECT_EQ(amb.messaggi[0], "Fine: Impossibile scrivere la copia di sicurezza '" + Pacchetto() +
                                   "': L'archivio '" + archivio +
                                   "' è bloccato da un altro utente.\r\n\r\nCopia di sicurezza interrotta!");
    EXPECT_EQ(QDir(destinazione).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"Corvane.QDB"});
    QFile f(Pacchetto());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "la copia di ieri");
}

namespace {

// The wait window of the program as the backup sees it: the progress reports of the package
// recorded, and "Annulla" pressed once it is half written (as the window's button answers);
// the copies before it go on.
class AttesaCheAnnulla : public servizi::FinestraAttesa {
  public:
    void Msg(const QString& testo, bool, int) override { messaggi << testo; }
    void Mostra(QWidget*) override {}
    void Scarica() override { ++scaricata; }
    std::function<bool(int)> Annullabile(QWidget*, const QString& messaggio) override {
        annullabile << messaggio;
        if (messaggio.isEmpty()) return [](int) { return true; };
        return [this](int percento) {
            riferiti << percento;
            return percento < annullaA;
        };
    }
    QStringList messaggi, annullabile;
    QList<int> riferiti;
    int annullaA = 50;
    int scaricata = 0;
};

}  // namespace

// Annulla while the package is written stops it there: no package, no half file and no staging
// are left in the destination, a package written before stays as it was, and the stop is told.
TEST_F(Copia, AnnullaMentreSiScriveIlPacchettoNonLasciaNulla) {
    QByteArray grande(24 * 1024 * 1024, Qt::Uninitialized);
    QRandomGenerator(3).fillRange(reinterpret_cast<quint32*>(grande.data()), grande.size() / 4);
    amb.scriviDati("DIT/0001/Allegati/scansione.pdf", grande);
    const QString precedente = amb.scrivi("copie/Corvane.QDB", "la copia di ieri");
    AttesaCheAnnulla attesa;
    servizi::RegistraFinestraAttesa(&attesa);
    const bool scritta = Esegui({"0001", "DEMO"});
    servizi::RegistraFinestraAttesa(nullptr);

    EXPECT_FALSE(scritta);
    EXPECT_EQ(attesa.annullabile, (QStringList{"", "Attendere prego, compattazione in corso..."}));
    ASSERT_FALSE(attesa.riferiti.isEmpty());
    EXPECT_GE(attesa.riferiti.last(), 50);
    EXPECT_LT(attesa.riferiti.last(), 100) << "stopped midway";
    EXPECT_GE(attesa.scaricata, 1);
    ASSERT_EQ(amb.messaggi.size(), 1) << amb.messaggi.join('\n').toStdString();
    EXPECT_EQ(amb.messaggi[0], "Fine: Scrittura della copia di sicurezza '" + Pacchetto() +
                                   "' annullata: la copia non è stata scritta.\r\n\r\nCopia di sicurezza "
                                   "interrotta!");
    EXPECT_EQ(QDir(destinazione).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"Corvane.QDB"});
    QFile f(precedente);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "la copia di ieri");
}

namespace {

// The wait window with "Annulla" pressed once the second company's turn has come (the files
// taken after the stop counted in dopo).
class AttesaCheAnnullaLeCopie : public servizi::FinestraAttesa {
  public:
    void Msg(const QString&, bool, int) override {}
    void Mostra(QWidget*) override {}
    void Scarica() override {}
    std::function<bool(int)> Annullabile(QWidget*, const QString& messaggio) override {
        annullabile << messaggio;
        if (!messaggio.isEmpty()) return [](int) { return true; };
        return [this](int percento) {
            if (percento > 0) annullato = true;
            return !annullato;
        };
    }
    QStringList annullabile;
    bool annullato = false;
    int prima = 0, dopo = 0;
};

}  // namespace

// Annulla while the companies' files are taken stops the backup at the next file: nothing is
// taken after it, nothing is left in the destination and the stop is told.
TEST_F(Copia, AnnullaMentreSiPrendonoLeAziendeNonLasciaNulla) {
    QStringList codici;
    for (int a = 1; a <= 6; ++a) {
        const QString codice = QStringLiteral("A%1").arg(a);
        for (int f = 0; f < 10; ++f) {
            amb.scriviDati(QStringLiteral("DIT/%1/Allegati/%2.pdf").arg(codice).arg(f), "%PDF-1.4 allegato");
            amb.scriviDati(QStringLiteral("DIT/%1/NI/%2.rtf").arg(codice).arg(f), "{\\rtf1 testo}");
        }
        codici << codice;
    }
    AttesaCheAnnullaLeCopie attesa;
    vb::ImpostaGuastoPerProve([&](const QString& passo) {
        if (passo.startsWith("copia di ")) ++(attesa.annullato ? attesa.dopo : attesa.prima);
    });
    servizi::RegistraFinestraAttesa(&attesa);
    const bool scritta = Esegui(codici, false);
    servizi::RegistraFinestraAttesa(nullptr);
    vb::ImpostaGuastoPerProve({});

    EXPECT_FALSE(scritta);
    EXPECT_TRUE(attesa.annullato);
    EXPECT_EQ(attesa.annullabile, QStringList{""}) << "stopped before the package";
    EXPECT_EQ(attesa.prima, 10) << "the first company's notes texts";
    EXPECT_EQ(attesa.dopo, 0);
    ASSERT_EQ(amb.messaggi.size(), 1) << amb.messaggi.join('\n').toStdString();
    EXPECT_EQ(amb.messaggi[0], "Fine: Copia di sicurezza '" + Pacchetto() +
                                   "' annullata: la copia non è stata scritta.\r\n\r\nCopia di sicurezza "
                                   "interrotta!");
    EXPECT_EQ(QDir(destinazione).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{});
}
