// The updater's schedule: the version text, "UPDATE.INI" read and written (unreadable values
// count as missing), when the automatic search is due, and AutoUpdate with its notice window.
#include "AmbienteAggiornamento.h"
#include "classlib/cInifile.h"
#include "platform/com/Fabbrica.h"
#include "updater/cQDUpdate.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

using aggiornamento::StatoLibreria;

namespace {

// Checks the schedule from its smallest part upwards: the version text, the settings file, the
// date rule, and then `AutoUpdate`, which joins them. The plain tests pass their own values to the
// functions, while the fixture's tests write UPDATE.INI and look at the shared library state after
// a call. Because the settings are read from the file, a test changes the file to change the
// schedule. Where a notice window is expected, its handler is set first, since the call waits for
// that window.
class Programmazione : public AmbienteAggiornamento {
  public:
    QString ini() const { return QString::fromUtf8(leggi(StatoLibreria().PathUpdate + "UPDATE.INI")); }
    void scriviIni(const QByteArray& testo) { scrivi(StatoLibreria().PathUpdate + "UPDATE.INI", testo); }
    std::unique_ptr<cQDUpdate> oggetto() { return com::Fabbrica::Crea<cQDUpdate>(); }
};

// Each of the first three pieces is padded to four digits but never cut, so 1.10000.0 gives
// thirteen characters. A fourth piece is dropped, fewer than three give no value, and the empty
// text is the exception that gives all zeros.
TEST(TestoVersione, GruppiDiQuattroCifreSenzaSeparatori) {
    const struct {
        const char* versione;
        const char* testo;  // nullptr: fewer than three pieces
    } casi[] = {{"4.8.9", "000400080009"}, {"", "000000000000"}, {"4.8.9.2", "000400080009"},
                {"4.8", nullptr},          {"7", nullptr},       {"1.10000.0", "0001100000000"},
                {"4.8.10", "000400080010"}};
    for (const auto& c : casi) {
        const auto t = aggiornamento::TestoVersione(QString::fromLatin1(c.versione));
        if (!c.testo)
            EXPECT_FALSE(t.has_value()) << c.versione;
        else
            EXPECT_EQ(t.value_or("<errore>").toStdString(), c.testo) << c.versione;
    }
    // Equal widths make text order follow version order: 000400080010 is greater than
    // 000400080009, whereas the plain text "4.8.10" would sort before "4.8.9".
    EXPECT_GT(*aggiornamento::TestoVersione("4.8.10"), *aggiornamento::TestoVersione("4.8.9"));
}

TEST_F(Programmazione, PrimoAvvioSenzaFileScriveSoloUltimaVerifica) {
    // One second of slack keeps the comparison below true even if the stored time loses its
    // milliseconds.
    const QDateTime prima = QDateTime::currentDateTime().addSecs(-1);
    auto u = oggetto();
    ASSERT_TRUE(u);
    EXPECT_FALSE(u->AutoUpdate()) << "the first search comes a day later";
    const aggiornamento::Stato& s = StatoLibreria();
    EXPECT_EQ(s.FrequenzaVerifica, 1);
    EXPECT_TRUE(s.RichiediConferma);
    EXPECT_EQ(s.Server, 0);
    EXPECT_GE(s.UltimaVerifica, prima);
    // The defaults for frequency, reminder and server stay in memory; just the date is written, so
    // that the next start can count from it.
    EXPECT_EQ(ini(), "[Configurazione]\nUltimaVerifica=" + aggiornamento::TestoData(s.UltimaVerifica) + "\n");
    EXPECT_TRUE(messaggi.isEmpty());
}

TEST_F(Programmazione, ValoriIlleggibiliValgonoComeMancanti) {
    // Numbers are read from their leading digits, so "3 mesi" gives 3. A missing frequency gives
    // 1, but the word "mai" gives 0. A date may also be a day count from 30 December 1899: 45000.5
    // is noon on 15 March 2023. Server 300 falls back to 0.
    const struct {
        const char* testo;
        int frequenza;
        bool conferma;
        int server;
        const char* ultima;  // nullptr: replaced by now
    } casi[] = {
        {"FrequenzaVerifica=2\nRichiediConferma=False\nServer=1\nUltimaVerifica=31/01/2024 10:00:00\n", 2,
         false, 1, "2024-01-31T10:00:00"},
        {"FrequenzaVerifica=3 mesi\nRichiediConferma=0\nUltimaVerifica=2024-03-01T08:30:00\n", 3, false, 0,
         "2024-03-01T08:30:00"},
        {"UltimaVerifica=45000.5\nRichiediConferma=true\n", 1, true, 0, "2023-03-15T12:00:00"},
        {"UltimaVerifica=05/02/2024\n", 1, true, 0, "2024-02-05T00:00:00"},
        // Written under another locale, or by hand: defaults, never an error at start.
        {"FrequenzaVerifica=mai\nRichiediConferma=forse\nServer=300\nUltimaVerifica=12/31/2023 10:00 PM\n", 0,
         true, 0, nullptr},
        {"Server=x\nUltimaVerifica=1\n", 1, true, 0, nullptr},
    };
    for (const auto& c : casi) {
        scriviIni(QByteArray("[Configurazione]\n") + c.testo);
        const QDateTime prima = QDateTime::currentDateTime().addSecs(-1);
        // The state is not reset between cases. The third case has no frequency and follows one
        // that left 3, so its expected 1 shows that a missing key restores the default and does
        // not keep the old value.
        aggiornamento::LeggiConfigurazione();
        const aggiornamento::Stato& s = StatoLibreria();
        EXPECT_EQ(s.FrequenzaVerifica, c.frequenza) << c.testo;
        EXPECT_EQ(s.RichiediConferma, c.conferma) << c.testo;
        EXPECT_EQ(s.Server, c.server) << c.testo;
        if (c.ultima) {
            EXPECT_EQ(s.UltimaVerifica, QDateTime::fromString(c.ultima, Qt::ISODate)) << c.testo;
        } else {
            EXPECT_GE(s.UltimaVerifica, prima) << c.testo;
            // The replacement date must reach the file as well; kept in memory alone, it would be
            // replaced again at every start and the search would never fall due.
            EXPECT_TRUE(ini().contains("UltimaVerifica=" + aggiornamento::TestoData(s.UltimaVerifica)))
                << c.testo;
        }
    }
    // Written in the fixed form, without the time at midnight, in this order.
    QFile::remove(StatoLibreria().PathUpdate + "UPDATE.INI");
    // Midnight is chosen because the date is then written without a time, a form that the case
    // "05/02/2024" above reads back as midnight.
    aggiornamento::StatoLibreria().UltimaVerifica = QDateTime(QDate(2024, 2, 5), QTime(0, 0));
    aggiornamento::StatoLibreria().FrequenzaVerifica = 2;
    aggiornamento::ScriviConfigurazione();
    EXPECT_TRUE(
        ini().contains("FrequenzaVerifica=2\nRichiediConferma=True\nUltimaVerifica=05/02/2024\nServer=0\n"))
        << ini().toStdString();
}

TEST(Pianificazione, QuandoLaRicercaEDovuta) {
    // All cases count from 31 January 2024 at 10:00. The pairs one second apart fix the limit: at
    // 09:59:59 the search is not due, at 10:00:00 it is. Frequency 0 is never due and is no error,
    // while 7 is refused with an error unless the program is a beta.
    const struct {
        int frequenza;
        bool beta;
        const char* adesso;
        bool dovuta;
        long errore;
    } casi[] = {
        {1, false, "2024-02-01T09:59:59", false, 0},
        {1, false, "2024-02-01T10:00:00", true, 0},
        {2, false, "2024-02-07T09:59:59", false, 0},
        {2, false, "2024-02-07T10:00:00", true, 0},
        // Monthly from 31 January: the last day of February, at the same time.
        {3, false, "2024-02-29T09:59:59", false, 0},
        {3, false, "2024-02-29T10:00:00", true, 0},
        {0, false, "2030-01-01T00:00:00", false, 0},
        {7, false, "2030-01-01T00:00:00", false, aggiornamento::kErroreArgomento},
        // A beta searches at every call, whatever the frequency.
        {0, true, "2024-01-31T10:00:00", true, 0},
        {7, true, "2024-01-31T10:00:00", true, 0},
    };
    for (const auto& c : casi) {
        aggiornamento::Stato s;
        s.UltimaVerifica = QDateTime(QDate(2024, 1, 31), QTime(10, 0));
        s.FrequenzaVerifica = c.frequenza;
        s.VersioneBeta = c.beta;
        // Starts from a value that no case expects, so a 0 afterwards proves that the function
        // wrote it, also when the search is not due.
        long errore = -1;
        EXPECT_EQ(aggiornamento::RicercaDovuta(s, QDateTime::fromString(c.adesso, Qt::ISODate), &errore),
                  c.dovuta)
            << c.frequenza << " " << c.adesso;
        EXPECT_EQ(errore, c.errore) << c.frequenza << " " << c.adesso;
    }
    aggiornamento::Stato settimana;
    settimana.UltimaVerifica = QDateTime(QDate(2024, 1, 31), QTime(10, 0));
    settimana.FrequenzaVerifica = 2;
    EXPECT_EQ(*aggiornamento::ProssimaVerifica(settimana), QDateTime(QDate(2024, 2, 7), QTime(10, 0)));
}

TEST_F(Programmazione, AutoUpdateSenzaFrequenzaOFuoriIntervallo) {
    auto u = oggetto();
    // The last search lies in 2000, far in the past, so the frequency alone can hold the search
    // back.
    scriviIni("[Configurazione]\nFrequenzaVerifica=0\nUltimaVerifica=01/01/2000\n");
    EXPECT_FALSE(u->AutoUpdate());
    EXPECT_EQ(u->NumeroErrore(), 0);
    scriviIni("[Configurazione]\nFrequenzaVerifica=7\nUltimaVerifica=01/01/2000\n");
    EXPECT_FALSE(u->AutoUpdate());
    // Both calls answer false; the error number is what tells a schedule turned off from a
    // frequency out of range.
    EXPECT_EQ(u->NumeroErrore(), aggiornamento::kErroreArgomento);
    EXPECT_FALSE(u->DescrizioneErrore().isEmpty());
    EXPECT_TRUE(messaggi.isEmpty()) << "no window, no message";
}

TEST_F(Programmazione, BetaConAvvisoENonCercarePiu) {
    auto u = oggetto();
    u->setVersioneBeta(true);
    // The last search is now and the frequency is weekly, so an ordinary program would not search
    // yet: the notice appears because of the beta flag.
    scriviIni("[Configurazione]\nFrequenzaVerifica=2\nUltimaVerifica=" +
              aggiornamento::TestoData(QDateTime::currentDateTime()).toUtf8() + "\n");
    QString avviso;
    quandoModale("frmAvvisaRicerca", [&](QWidget* w) {
        avviso = w->findChild<QLabel*>("etcInfo")->text();
        // Ticking this box turns the automatic search off, which is why the file is expected to
        // hold frequency 0 after the call.
        w->findChild<QCheckBox*>("chkManuale")->setChecked(true);
        w->findChild<QPushButton*>("cmdButton0")->click();
    });
    // No account is set: the search that runs ends saying that the service is not configured.
    EXPECT_FALSE(u->AutoUpdate());
    EXPECT_EQ(avviso, "Corvane sta per iniziare la ricerca degli aggiornamenti versione Beta.");
    EXPECT_EQ(StatoLibreria().NomeAggiornamento, "CorvaneBeta");
    ASSERT_EQ(messaggi.size(), 1);
    EXPECT_TRUE(
        messaggi[0].startsWith("Servizio Assistenza: Il Servizio Assistenza non è configurato: mancano "
                               "le impostazioni FtpServer, FtpUtente e FtpPassword"))
        << messaggi[0].toStdString();
    EXPECT_TRUE(ini().contains("FrequenzaVerifica=0")) << ini().toStdString();

    // "&Ignora" (and the title bar's close) skips the search; a program that is no beta
    // with the schedule off then never asks.
    messaggi.clear();
    // The first call left "CorvaneBeta" in the shared state; the second one starts from the plain
    // name again.
    StatoLibreria().NomeAggiornamento = "Corvane";
    quandoModale("frmAvvisaRicerca", [&](QWidget* w) { w->close(); });
    EXPECT_FALSE(u->AutoUpdate());
    // A search that ran would have left the message about the missing account, so an empty list
    // means that closing the notice skipped it.
    EXPECT_TRUE(messaggi.isEmpty());
    u->setVersioneBeta(false);
    // The file still holds frequency 0 from the first notice, and without the beta flag that value
    // counts again. No handler is waiting for a window at this call.
    EXPECT_FALSE(u->AutoUpdate());
}

}  // namespace
