// Update packages under a folder: the newest signed package newer than the running program
// is chosen, the first found among equals; a folder's own packages come before its
// subfolders; hidden folders, symbolic links and a description beyond the last 20001 bytes
// are passed over; a newer package whose signature does not check is named, never chosen.
#include "AmbienteAggiornamento.h"
#include "updater/Installatore.h"
#include "updater/RicercaPacchetti.h"

#include <unistd.h>
#include <QFileInfo>

using aggiornamento::StatoLibreria;

namespace {

class Pacchetti : public AmbienteAggiornamento {
  public:
    QString firmato(const QString& relativo, const QString& versione) {
        const QString p = pacchetto(prova.file("cd/" + relativo), versione);
        EXPECT_TRUE(chiave.firmaFile(p));
        return p;
    }
};

TEST_F(Pacchetti, SceltoIlPiuRecenteFirmatoTrovatoPerPrimo) {
    const QString x = firmato("a/CorvaneX_UPDATE.exe", "4.9.0");
    firmato("a/b/CorvaneY_update.EXE", "4.9.0");
    firmato("c/CorvaneZ_UPDATE.exe", "4.8.9");
    firmato(".nascosta/CorvaneW_UPDATE.exe", "5.0.0");
    // Newer, but signed by another key; and one whose description lies too far from the end.
    const QString manomesso = pacchetto(prova.file("cd/d/CorvaneT_UPDATE.exe"), "6.0.0");
    scrivi(manomesso + ".sig", ChiaveFirma().firma(leggi(manomesso)));
    const QString lontano = prova.file("cd/e/CorvaneL_UPDATE.exe");
    scrivi(lontano, "[Informazioni]\r\nVersione=7.0.0\r\n" + QByteArray(20001, 'x'));
    chiave.firmaFile(lontano);
    // A link back to the top would never end the walk.
    ASSERT_EQ(::symlink(QFile::encodeName(prova.file("cd")).constData(),
                        QFile::encodeName(prova.file("cd/a/giro")).constData()),
              0);
    scrivi(prova.file("cd/a/Altro_UPDATE.exe"), "[Informazioni]\r\nVersione=9.0.0\r\n");
    // Signed, but of a version the check at start refuses: named, never chosen.
    const QString oltre = firmato("f/CorvaneV_UPDATE.exe", "99999.1.1");

    aggiornamento::RicercaPacchetti r;
    QStringList cartelle;
    r.Progresso = [&](const QString& c) { cartelle << c.mid(prova.file("cd/").size()); };
    r.CercaNellaCartella(prova.file("cd"));
    EXPECT_EQ(r.PacchettoScelto, x);
    EXPECT_EQ(r.VersionePacchetto, "000400090000");
    EXPECT_EQ(r.Scartati, QStringList{prova.file("cd/d/CorvaneT_UPDATE.exe")});
    EXPECT_EQ(r.VersioniNonValide, QStringList{oltre + " (versione 99999.1.1)"});
    EXPECT_EQ(cartelle, QStringList({"", "a/", "a/b/", "c/", "d/", "e/", "f/"}));
    EXPECT_TRUE(QFile::exists(aggiornamento::CartellaTemporanea() + "Info.UPD"))
        << "left in the temporary folder";
    EXPECT_TRUE(aggiornamento::MessaggioNessunAggiornamento(r.Scartati).contains("CorvaneT_UPDATE.exe"));
    EXPECT_TRUE(aggiornamento::MessaggioNessunAggiornamento(r.Scartati, r.VersioniNonValide)
                    .contains("versione non è valida (deve essere di tre numeri di al massimo quattro cifre "
                              "separati da punti, come 4.8.10):\r\n" +
                              oltre));

    // With only the running version and older ones there is nothing to choose.
    aggiornamento::RicercaPacchetti vecchi;
    vecchi.CercaNellaCartella(prova.file("cd/c"));
    EXPECT_TRUE(vecchi.PacchettoScelto.isEmpty());
    EXPECT_EQ(aggiornamento::MessaggioNessunAggiornamento(vecchi.Scartati),
              "Non è stato trovato nessun nuovo aggiornamento!");
}

TEST_F(Pacchetti, SenzaChiaveNessunAggiornamentoSiVerificaEDettoPerche) {
    const QString p = firmato("a/CorvaneX_UPDATE.exe", "4.9.0");
    imposta(QStringLiteral("ChiaveAggiornamenti"), os::ValoreRegistro::Stringa(QString()));
    aggiornamento::RicercaPacchetti r;
    r.CercaNellaCartella(prova.file("cd"));
    EXPECT_TRUE(r.PacchettoScelto.isEmpty());
    const QString messaggio = aggiornamento::MessaggioNessunAggiornamento(r.Scartati);
    EXPECT_TRUE(
        messaggio.contains("nessun aggiornamento può essere verificato perché non è configurata la chiave "
                           "degli aggiornamenti (impostazione ChiaveAggiornamenti del programma)"))
        << messaggio.toStdString();
    EXPECT_TRUE(messaggio.contains("CorvaneX_UPDATE.exe")) << messaggio.toStdString();
    const auto esito = aggiornamento::InstallaPacchetto(p, p + ".sig");
    EXPECT_FALSE(esito.riuscita);
    EXPECT_TRUE(esito.motivo.contains("ChiaveAggiornamenti")) << esito.motivo.toStdString();
}

TEST_F(Pacchetti, InstallazioneSoloConLeFirmeEISoliFileAttesi) {
    const QString p = firmato("a/CorvaneX_UPDATE.exe", "4.9.0");
    auto esito = aggiornamento::InstallaPacchetto(p, p + ".sig");
    EXPECT_TRUE(esito.riuscita) << esito.motivo.toStdString();
    EXPECT_EQ(QDir(StatoLibreria().PathUpdate).entryList(QDir::Files | QDir::Hidden),
              QStringList({"Corvane.msi", "Corvane.msi.sig"}))
        << "the other entries stay in the package";

    // A stale installer spelled in another case does not stay beside the new one.
    QFile::remove(StatoLibreria().PathUpdate + "Corvane.msi");
    scrivi(StatoLibreria().PathUpdate + "Corvane.MSI", "vecchio");
    esito = aggiornamento::InstallaPacchetto(p, p + ".sig");
    EXPECT_TRUE(esito.riuscita);
    EXPECT_FALSE(QFile::exists(StatoLibreria().PathUpdate + "Corvane.MSI"));

    // Nothing of a package whose signature does not check is unpacked.
    QDir(StatoLibreria().PathUpdate).removeRecursively();
    scrivi(p + ".sig", ChiaveFirma().firma(leggi(p)));
    esito = aggiornamento::InstallaPacchetto(p, p + ".sig");
    EXPECT_FALSE(esito.riuscita);
    EXPECT_FALSE(QFile::exists(StatoLibreria().PathUpdate + "Corvane.msi"));

    // Without "ARCHIVI.QD" in the updates folder the copies go under the data folder.
    EXPECT_EQ(aggiornamento::CartellaCopie(), prova.file("home/ARCHIVI.QD/Aggiornamenti/"));
    StatoLibreria().PathUpdate = "/srv/corvane/aggiornamenti/";
    StatoLibreria().PathArchivi = "/srv/dati/";
    EXPECT_EQ(aggiornamento::CartellaCopie(), "/srv/dati/Aggiornamenti/");
}

}  // namespace
