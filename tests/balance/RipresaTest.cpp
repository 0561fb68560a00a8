// The take-over of amounts on a small year: the accounting product's version, its archive found
// only in its data folder and read as it is, the amounts rounded and signed per copied row, codes
// kept as data, the copy done whole or not at all; the previous year found by its end date.
#include "AnnoBilancio.h"
#include "balance/RipresaValori.h"
#include "platform/os/Registro.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QFileInfo>

namespace {

using prova::AnnoBilancio;

// The tests write both values they need, ArchiviPath and ProgrammaVersione, under this one key of
// the current user.
const QString kChiaveLirana = QStringLiteral("HKEY_CURRENT_USER\\Software\\Veltrano\\Lirana");

// ASSERT_TRUE returns from this helper only, so after a failed write the calling test still runs
// on.
void impostaLirana(const QString& nome, const QString& valore) {
    os::Registro r;
    ASSERT_TRUE(r.ScriviValore(kChiaveLirana, nome, os::ValoreRegistro::Stringa(valore)));
}

// An archive with a table BilancioUfficiale holding the rows (code, current-year amount as text).
void archivioSorgente(const QString& percorso, const QList<std::pair<QString, QString>>& righe) {
    // The folder comes first: the Lirana tree does not exist until a test writes into it. A folder
    // already there is no error.
    QDir().mkpath(QFileInfo(percorso).path());
    ASSERT_TRUE(db::Connessione::CreaArchivio(percorso, os::PasswordArchivi()));
    auto c = db::Connessione::Apri(percorso, os::PasswordArchivi());
    // ImportoAnnoPrecedente stays null in the rows below. Both take-overs are tested on
    // ImportoAnnoAttuale, even the one that fills the previous year.
    c->EseguiNativo(
        "CREATE TABLE BilancioUfficiale (ID INTEGER PRIMARY KEY AUTOINCREMENT, codPianoContiCee TEXT(20) "
        "COLLATE "
        "JETNOCASE, ImportoAnnoPrecedente CURRENCY, ImportoAnnoAttuale CURRENCY)");
    // Empty text is stored as null, not as zero, so that case can be tested. Other text must be a
    // valid amount with a decimal comma, since the result of daTesto is dereferenced unchecked.
    // The code is bound as a parameter, so the apostrophe in AT'X needs no escaping.
    for (const auto& [codice, importo] : righe)
        c->Execute(
            "INSERT INTO BilancioUfficiale (codPianoContiCee, ImportoAnnoAttuale) VALUES (?, ?)",
            {codice, importo.isEmpty() ? vb::Variante::Null() : vb::Variante(*vb::Valuta::daTesto(importo))});
}

// Each test gets its own year and no real message box: the hook records each text in messaggi and
// answers from risposta, so a test can check what was asked as well as what was stored.
class Ripresa : public ::testing::Test {
  protected:
    void SetUp() override {
        vb::ImpostaIntercettaMsgBox([this](const QString& testo, int stile, const QString& titolo) {
            messaggi << titolo + ": " + testo;
            // The mask finds a yes/no question even when the style also carries an icon: 4 + 32 =
            // 36 still contains 4. Other boxes get OK.
            return (stile & vb::vbYesNo) == vb::vbYesNo ? risposta : int(vb::vbOK);
        });
        // Current year, then previous year, read back later as "1|9" and "50|60". No source
        // archive holds these amounts, so finding them again shows that nothing was written.
        anno.Importi("AT.B.I.01", "1", "9");
        anno.Importi("AT.B.I.02", "50", "60");
    }
    QString lirana() const { return anno.cartelle.cartella.file("Lirana/"); }
    // Company and year are part of the path: the file must be Esercizio2010 under ALFA to match
    // the open year and the date 31/12/2010.
    QString archivioLirana() const { return lirana() + "DIT/ALFA/Esercizio2010.mdb"; }

    QStringList messaggi;
    int risposta = vb::vbYes;
    AnnoBilancio anno;
};

TEST_F(Ripresa, VersioneEInstallazioneDelProdottoContabile) {
    // The threshold is 0001.0004.0006, and earlier groups outweigh later ones: 0001.0003.0099
    // fails despite its 99, while 0001.0010.0000 passes despite its zeros. An empty version is too
    // old.
    const struct {
        const char* versione;
        bool adeguata;
    } casi[] = {{"0001.0004.0005", false},
                {"0001.0004.0006", true},
                {"0001.0010.0000", true},
                {"0002.0000.0000", true},
                {"", false},
                {"0001.0003.0099", false}};
    for (const auto& c : casi)
        EXPECT_EQ(RipresaValori::VersioneAdeguata(QString::fromLatin1(c.versione)), c.adeguata) << c.versione;

    // This must run before any value is written: the missing installation is what gives the first
    // message.
    EXPECT_FALSE(RipresaValori::LiranaUtilizzabile("Gestione Importi di Bilancio", nullptr));
    impostaLirana("ArchiviPath", lirana());
    impostaLirana("ProgrammaVersione", "0001.0004.0005");
    EXPECT_FALSE(RipresaValori::LiranaUtilizzabile("Gestione Importi di Bilancio", nullptr));
    impostaLirana("ProgrammaVersione", "0001.0004.0006");
    EXPECT_TRUE(RipresaValori::LiranaUtilizzabile("Gestione Importi di Bilancio", nullptr));
    // Three calls leave two messages, since the successful one shows nothing. The first carries
    // the caller's title, the second its own.
    EXPECT_EQ(messaggi,
              (QStringList{"Gestione Importi di Bilancio: Lirana non installato!",
                           "Corvane: LIRANA, versione obsoleta: è necessario aggiornare il programma "
                           "Lirana per poter effettuare il prelievo dati!"}));
}

TEST_F(Ripresa, AnnoAttualeDalProdottoContabile) {
    impostaLirana("ArchiviPath", lirana());
    archivioSorgente(archivioLirana(), {{"AT.B.I.01", "1234,50"},
                                        {"EC.A.01", "-1234,50"},
                                        {"EC.C.17", "10,4999"},
                                        {"EC.B.07", ""},
                                        {"ZZ.NUOVA", "7"},
                                        {"AT'X", "3"}});
    // The bytes are taken before the first take-over and compared after the second, so a write by
    // either run would show.
    const QByteArray prima = [&] {
        QFile f(archivioLirana());
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    // With read permission alone, an ordinary user's attempt to open the archive for writing
    // fails, and the take-over must still succeed.
    QFile::setPermissions(archivioLirana(), QFile::ReadOwner);
    ASSERT_TRUE(RipresaValori::RiprendiValoriLirana("31/12/2010", "Gestione Importi di Bilancio", nullptr));
    // The only message is the question; success is not announced.
    ASSERT_EQ(messaggi.size(), 1);
    EXPECT_EQ(
        messaggi[0],
        "Ripresa valori al 31/12/2010 (anno attuale): Questa funzione permette di prelevare, dalla "
        "contabilità "
        "Lirana, i valori di bilancio al 31/12/2010.\nAVVERTENZA! I valori attuali saranno perduti.\nVuoi "
        "continuare?");
    EXPECT_EQ(anno.Importi("AT.B.I.01"), "1235|9") << "half away from zero, sign 1";
    EXPECT_EQ(anno.Importi("EC.A.01"), "-1235|0") << "added, half away from zero";
    EXPECT_EQ(anno.Importi("EC.C.17"), "-10|0") << "10 with the chart's sign -1";
    EXPECT_EQ(anno.Importi("EC.B.07"), "0|0") << "an empty amount counts 0";
    // Nothing before the bar means a null amount, unlike the 0 stored for EC.B.07. The 7 of the
    // source is not kept.
    EXPECT_EQ(anno.Importi("ZZ.NUOVA"), "|0") << "a code the chart lacks: added, without amount";
    EXPECT_EQ(anno.Importi("AT'X"), "|0") << "a code with an apostrophe is data";
    // The question said the current values go: an item the product does not list keeps its
    // previous year only, and the totals are the product's.
    EXPECT_EQ(anno.Importi("AT.B.I.02"), "0|60") << "a row the source lacks: no current amount of its own";
    // The year's totals and derived rows follow the details taken over; the previous year's
    // column is left as it was, and the notes' table shows the new figures.
    EXPECT_EQ(anno.Importi("AT.B.I"), "1235|0");
    // 1235 from AT.B.I.01 plus 0 from AT.B.I.02 climbs to the top total. The previous year stays 0
    // although the details hold 9 and 60, because that column is not recalculated.
    EXPECT_EQ(anno.Importi("AT"), "1235|0");
    // The gross value is the item plus its write-downs in AT.B.I.98: 1235 + 0.
    EXPECT_EQ(anno.Importi("AT.B.I.97"), "1235|0");
    EXPECT_EQ(anno.Importi("EC.A"), "-1235|0");
    EXPECT_EQ(anno.Importi("PA.D.b"), "0|0") << "every row of the chart";
    EXPECT_TRUE(
        anno.Campo("SELECT ProspettoRtf FROM Macro WHERE CodiceMacro = 'Bilancio'").contains("1.235"));
    // Taken over again: the same amounts, never signed twice.
    ASSERT_TRUE(RipresaValori::RiprendiValoriLirana("31/12/2010", "Gestione Importi di Bilancio", nullptr));
    // Had the sign been applied to the stored -10, this would now be 10.
    EXPECT_EQ(anno.Importi("EC.C.17"), "-10|0");
    EXPECT_EQ(anno.Importi("AT.B.I.02"), "0|60");
    QFile f(archivioLirana());
    f.open(QIODevice::ReadOnly);
    EXPECT_EQ(f.readAll(), prima) << "the accounting product's archive is only read";
}

TEST_F(Ripresa, SenzaArchivioLeggibileOSenzaConfermaNonSiScriveNulla) {
    impostaLirana("ArchiviPath", lirana());
    const QString fuori = anno.cartelle.cartella.file("Altrove/Esercizio2010.mdb");
    archivioSorgente(fuori, {{"AT.B.I.01", "5"}});
    // The cases run in this order on one path, and the last one clears away what the second
    // leaves. conCausa tells whether the message adds a cause after a blank line.
    const struct {
        const char* caso;
        std::function<void()> prepara;
        bool conCausa;
    } casi[] = {
        {"archivio mancante", [] {}, false},
        {"archivio fuori dalla cartella del prodotto",
         [&] {
             QDir().mkpath(lirana() + "DIT/ALFA");
             // The target is a readable archive with the right name, so only its place outside the
             // product's folder can cause the refusal.
             QFile::link(fuori, archivioLirana());
         },
         false},
        {"archivio illeggibile",
         [&] {
             // This removes the link, not its target; otherwise the write below would go through
             // it into the outside archive.
             QFile::remove(archivioLirana());
             QFile f(archivioLirana());
             f.open(QIODevice::WriteOnly);
             f.write(QByteArray(4096, 'x'));
         },
         true},
    };
    for (const auto& c : casi) {
        messaggi.clear();
        c.prepara();
        EXPECT_FALSE(
            RipresaValori::RiprendiValoriLirana("31/12/2010", "Gestione Importi di Bilancio", nullptr))
            << c.caso;
        // One message means the refusal comes before the question is asked.
        ASSERT_EQ(messaggi.size(), 1) << c.caso;
        EXPECT_TRUE(messaggi[0].startsWith(
            "Gestione Importi di Bilancio: Azienda o esercizio non trovato in Lirana.\n"
            "L'operazione non può essere portata a termine!"))
            << c.caso;
        EXPECT_EQ(messaggi[0].contains("\n\n"), c.conCausa) << c.caso << messaggi[0].toStdString();
        EXPECT_EQ(anno.Importi("AT.B.I.01"), "1|9") << c.caso;
    }
    // The unreadable file must go before a proper archive is created at the same path. From here
    // only the answer No can stop the copy.
    QFile::remove(archivioLirana());
    archivioSorgente(archivioLirana(), {{"AT.B.I.01", "5"}});
    risposta = vb::vbNo;
    EXPECT_FALSE(RipresaValori::RiprendiValoriLirana("31/12/2010", "Gestione Importi di Bilancio", nullptr));
    EXPECT_EQ(anno.Importi("AT.B.I.01"), "1|9");
}

TEST_F(Ripresa, UnaCopiaCheFallisceNonLasciaNulla) {
    impostaLirana("ArchiviPath", lirana());
    archivioSorgente(archivioLirana(), {{"AT.B.I.01", "5"}, {"AT.B.I.02", "6"}});
    // A code too long for the year's table stops the copy at its third row.
    auto c = db::Connessione::Apri(archivioLirana(), os::PasswordArchivi());
    // The code has 29 characters. SQLite does not enforce the declared length of 20, so the source
    // accepts it.
    c->EseguiNativo(
        "INSERT INTO BilancioUfficiale (codPianoContiCee, ImportoAnnoAttuale) VALUES "
        "('AT.B.I.01.CODICE.TROPPO.LUNGO', 1)");
    // The test's own connection is closed before the take-over opens the same archive.
    c.reset();
    EXPECT_FALSE(RipresaValori::RiprendiValoriLirana("31/12/2010", "Gestione Importi di Bilancio", nullptr));
    // The question comes first, then the failure. The 5 and 6 of the two good rows must not
    // remain.
    ASSERT_EQ(messaggi.size(), 2);
    EXPECT_TRUE(messaggi[1].endsWith("Ripresa dei valori NON effettuata.")) << messaggi[1].toStdString();
    EXPECT_EQ(anno.Importi("AT.B.I.01"), "1|9");
    EXPECT_EQ(anno.Importi("AT.B.I.02"), "50|60");
}

TEST_F(Ripresa, AnnoPrecedenteDallEsercizioCheFinisceIlGiornoPrima) {
    namespace g = prova::g;
    ASSERT_TRUE(g::ApriDatabase(TabellaPercorsi::kDittaInLinea, "DatiGenerali", "dbDatiGenerali"));
    const QString cartella = anno.cartelle.ditta("ALFA");
    archivioSorgente(cartella + "Esercizio2009.mdb", {{"AT.B.I.01", "-7,5"}, {"EC.C.17", "3"}});
    // The old row is deleted first, so each call leaves a single year 2009 with the given end
    // date.
    const auto esercizio = [&](const char* fine) {
        g::Connessione("dbDatiGenerali")->Execute("DELETE * FROM ElencoEsercizi WHERE Codice = '2009'");
        g::Connessione("dbDatiGenerali")
            ->Execute(
                "INSERT INTO ElencoEsercizi (Codice, InizioEsercizio, FineEsercizio, PeriodoLiquidazione) "
                "VALUES "
                "('2009', ?, ?, 0)",
                {QDate(2009, 1, 1), QDate::fromString(QString::fromLatin1(fine), "yyyy-MM-dd")});
    };
    // A gap between the years: not found.
    esercizio("2009-12-30");
    // The year ends on 30 December but the date asked for is the 31st: one day's difference is
    // enough to refuse, before any question.
    EXPECT_FALSE(
        RipresaValori::RiprendiAnnoPrecedente("31/12/2009", "Gestione Importi di Bilancio", nullptr));
    EXPECT_EQ(messaggi, QStringList{"Gestione Importi di Bilancio: L'esercizio precedente non è presente. "
                                    "L'operazione non può essere portata a termine!"});
    EXPECT_EQ(anno.Importi("AT.B.I.01"), "1|9");

    messaggi.clear();
    esercizio("2009-12-31");
    ASSERT_TRUE(RipresaValori::RiprendiAnnoPrecedente("31/12/2009", "Gestione Importi di Bilancio", nullptr))
        << messaggi.join('\n').toStdString();
    EXPECT_EQ(
        messaggi.value(0),
        "Ripresa valori al 31/12/2009 (anno precedente): Questa funzione permette di prelevare, dal Corvane "
        "(non "
        "dalla contabilità) dell'anno precedente, i valori di bilancio al 31/12/2009.\nAVVERTENZA! I valori "
        "attuali saranno perduti.\nVuoi continuare?");
    EXPECT_EQ(anno.Importi("AT.B.I.01"), "1|-8") << "rounded half away, no sign";
    // The same item changes sign when taken from Lirana; here 3 stays 3, because the source is
    // already a balance of this program.
    EXPECT_EQ(anno.Importi("EC.C.17"), "0|3");
    // The take-over from Lirana sets such a row to 0 instead.
    EXPECT_EQ(anno.Importi("AT.B.I.02"), "50|60") << "a row the previous year lacks keeps its amount";
    // A previous year without the derived rows (amounts that came in before they were written):
    // its totals and derived rows from its full rows, in the previous year's column only.
    EXPECT_EQ(anno.Importi("AT.B.I"), "0|52");
    // -8 + 60 = 52 for the item, and no write-downs to add. The current year stays 0 although its
    // details hold 1 and 50.
    EXPECT_EQ(anno.Importi("AT.B.I.97"), "0|52");
    EXPECT_EQ(anno.Importi("AT.C.II.a"), "0|0");

    // A previous year with every row, kept in the abridged format (its derived rows typed, no
    // full detail): copied as that year left it.
    QFile::remove(cartella + "Esercizio2009.mdb");
    // All the derived rows are present, even those at 0, which sets this source apart from the one
    // before. The totals agree with them: 900 - 100 = 800 and 70 + 30 = 100.
    archivioSorgente(cartella + "Esercizio2009.mdb", {{"AT.B.I.97", "900"},
                                                      {"AT.B.I.98", "100"},
                                                      {"AT.B.I", "800"},
                                                      {"AT.C.II.a", "70"},
                                                      {"AT.C.II.b", "30"},
                                                      {"AT.C.II", "100"},
                                                      {"PA.D.a", "0"},
                                                      {"PA.D.b", "0"},
                                                      {"AT.B.II.97", "0"},
                                                      {"AT.B.III.97", "0"}});
    ASSERT_TRUE(RipresaValori::RiprendiAnnoPrecedente("31/12/2009", "Gestione Importi di Bilancio", nullptr));
    // Totals recalculated from the details would give 52 again for AT.B.I, so 800 shows that the
    // stored total was copied.
    for (const auto& [codice, importi] :
         {std::pair{"AT.B.I.97", "0|900"}, {"AT.B.I", "0|800"}, {"AT.C.II.a", "0|70"}, {"AT.C.II", "0|100"}})
        EXPECT_EQ(anno.Importi(QString::fromLatin1(codice)), importi) << codice;
}

}  // namespace
