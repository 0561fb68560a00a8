// The updater's class is created by its class identifier and keeps the program's values in
// the state every object of the process shares; the internet connection class reports a
// fresh state, refuses dialling without raising and words its errors.
#include "AmbienteAggiornamento.h"
#include "platform/com/Fabbrica.h"
#include "updater/CWinInetConnection.h"
#include "updater/cQDUpdate.h"

#include <gtest/gtest.h>
#include <QMetaObject>
#include <QObject>
#include <QVariant>
#include <cerrno>

TEST(cQDUpdate, CreataDallIdentificatoreConIValoriCondivisi) {
    // The folder of the built libraries has to be known before the object is asked for by its
    // identifier.
    com::Fabbrica::AggiungiCartellaLibrerie(QStringLiteral(CORVANE_BUILD_LIB));
    QString errore;
    auto oggetto =
        com::Fabbrica::CreaOggetto(QStringLiteral("{8d3aa21a-fbf7-4a54-8d3d-b9d4fc054fed}"), &errore);
    ASSERT_TRUE(oggetto) << errore.toStdString();
    // The factory's result is used through QObject, so the values are set by property name,
    // without the class's own type. setProperty answers true only for a property the class
    // declares, so a misspelt or missing one fails here.
    auto* q = dynamic_cast<QObject*>(oggetto.get());
    ASSERT_NE(q, nullptr);
    EXPECT_TRUE(q->setProperty("NomeProgramma", QStringLiteral("Corvane")));
    EXPECT_TRUE(q->setProperty("PathUpdate", QStringLiteral("/tmp/ARCHIVI.QD/Corvane/Update")));
    EXPECT_TRUE(q->setProperty("VersioneBeta", true));
    // Another object of the process sees the same values.
    auto altro = com::Fabbrica::Crea<cQDUpdate>();
    ASSERT_TRUE(altro);
    EXPECT_EQ(altro->nomeProgramma(), QStringLiteral("Corvane"));
    // The path was set without a separator at the end and is read back with one, which code that
    // appends file names to PathUpdate relies on.
    EXPECT_EQ(altro->pathUpdate(), QStringLiteral("/tmp/ARCHIVI.QD/Corvane/Update/"));
    EXPECT_TRUE(altro->versioneBeta());
    EXPECT_EQ(q->property("NumeroErrore").toInt(), 0);
    // The state belongs to the process and outlives both objects, so it is put back to its
    // defaults for the tests that follow.
    aggiornamento::StatoLibreria() = aggiornamento::Stato();
}

TEST(CWinInetConnection, StatoNuovoComposizioneEErrori) {
    // Until Refresh is called the object holds its initial values, so these checks do not depend
    // on the network of the machine.
    CWinInetConnection c;
    EXPECT_FALSE(c.IsConnected());
    EXPECT_FALSE(c.UseModem() || c.UseLAN() || c.UseProxy() || c.IsOffline() || c.IsConnectionConfigured());
    EXPECT_TRUE(c.ConnectionName().isEmpty());
    EXPECT_FALSE(c.Dial(nullptr, "Internet", 0, true));
    EXPECT_FALSE(c.Autodial(nullptr, 0, true));
    EXPECT_FALSE(c.HangUp());
    EXPECT_FALSE(c.GoOnline("https://www.example.com/", nullptr));
    EXPECT_FALSE(c.SetGlobalOnline());
    EXPECT_FALSE(c.SetGlobalOffline());
    EXPECT_FALSE(c.LastError()) << "nothing is raised";
    // What Refresh finds depends on the machine, so only IsRasInstalled, which is false
    // everywhere, is checked after it.
    c.Refresh();
    EXPECT_FALSE(c.IsRasInstalled());

    EXPECT_FALSE(CWinInetConnection::ProcessError("Dial", 0)) << "a code below 1 is no error";
    const com::ErroreOggetto e = CWinInetConnection::ProcessError("Dial", ENOENT);
    // ENOENT is 2 on Linux, so the number is 0x800403E8 + 2 = 0x800403EA.
    EXPECT_EQ(e.Number, 0x800403E8L + ENOENT);
    EXPECT_EQ(e.Source, "CWinInetConnection.Dial");
    EXPECT_EQ(e.Description,
              QStringLiteral("Win32API Error: %1 ").arg(ENOENT) + CWinInetConnection::GetWinApiDesc(ENOENT));
    EXPECT_FALSE(CWinInetConnection::GetWinApiDesc(ENOENT).isEmpty());
    // 12007 is above 12000 and takes the other prefix. Only the beginning is compared, since the
    // rest is the system's text.
    EXPECT_TRUE(CWinInetConnection::ProcessError("Refresh", 12007)
                    .Description.startsWith("WinInet API Error: 12007 "));
}
