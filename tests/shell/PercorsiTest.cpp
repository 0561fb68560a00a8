// The check of a folder picked in the data-folder dialog and the folder table it leads to.
#include "archive/TabellaPercorsi.h"
#include "shell/PercorsiArchivi.h"
#include "support/ArchivioRovinato.h"
#include "support/CartellaProva.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

using MainModulo::ControlloPercorso;

TEST(ControlloPercorso, CodiciECompletamento) {
    CartellaProva prova;
    // This folder is not strictly empty, since it holds .tieni, and the check is still expected to
    // offer a new structure there.
    prova.scrivi("vuota/.tieni", "");
    prova.scrivi("a/ARCHIVI.QD/Corvane/datistudio.mdb", "x");  // another case, as from Windows
    // Here ARCHIVI.QD exists but has no Corvane/datistudio.mdb in it, so the rows on b expect
    // NonValido where the matching rows on a expect DatiEsistenti.
    prova.scrivi("b/ARCHIVI.QD/Altro/x.txt", "x");
    struct Caso {
        const char* percorso;
        ControlloPercorso::Codice codice;
        // What is still to be added to percorso to reach the data folder: a/ARCHIVI.QD/ lacks
        // Corvane/, while a/archivi.qd/corvane/ is already there and lacks nothing. It is empty as
        // well for a folder that does not exist.
        const char* completamento;
    } casi[] = {
        {"vuota/", ControlloPercorso::NuovaStruttura, "ARCHIVI.QD/Corvane/"},
        {"vuota", ControlloPercorso::NuovaStruttura, "ARCHIVI.QD/Corvane/"},
        {"a/", ControlloPercorso::DatiEsistenti, "ARCHIVI.QD/Corvane/"},
        {"a/ARCHIVI.QD/", ControlloPercorso::DatiEsistenti, "Corvane/"},
        {"a/archivi.qd/corvane/", ControlloPercorso::DatiEsistenti, ""},
        {"b/ARCHIVI.QD/", ControlloPercorso::NonValido, "Corvane/"},
        {"b/ARCHIVI.QD/Corvane/", ControlloPercorso::NonValido, ""},
        {"manca/", ControlloPercorso::NonEsiste, ""},
        {"manca/anche/questa", ControlloPercorso::NonEsiste, ""},
    };
    for (const auto& c : casi) {
        // No row expects "?", so a check that returns without setting the completion fails even on
        // the rows that expect an empty one.
        QString completamento = "?";
        EXPECT_EQ(ControlloPercorso::Controlla(prova.file(c.percorso), &completamento), c.codice)
            << c.percorso;
        EXPECT_EQ(completamento, QString::fromUtf8(c.completamento)) << c.percorso;
    }
    // No folder at all is no folder, not the root.
    EXPECT_EQ(ControlloPercorso::Controlla("", nullptr), ControlloPercorso::NonValido);
    EXPECT_EQ(ControlloPercorso::Controlla("  ", nullptr), ControlloPercorso::NonValido);
    // Windows separators are read as such.
    EXPECT_EQ(ControlloPercorso::Controlla(prova.file("a\\ARCHIVI.QD\\"), nullptr),
              ControlloPercorso::DatiEsistenti);
    // The probe folder never stays behind.
    for (const char* c : {"vuota/", "a/ARCHIVI.QD/Corvane/"})
        EXPECT_FALSE(QFileInfo::exists(prova.file(c) + ControlloPercorso::NomeSonda()));
    EXPECT_EQ(ControlloPercorso::NomeSonda().size(), 42);
}

TEST(ControlloPercorso, CartellaDiSolaLettura) {
    // Run as root, the test gives up the right to write past a folder's permissions.
    const rovina::SenzaPrivilegiSuiFile comeUnUtente;
    // Declared after comeUnUtente and so destroyed before it: the folder lives entirely within
    // that object's lifetime.
    CartellaProva prova;
    prova.scrivi("ro/.tieni", "");
    // The folder can still be listed and entered, so only writing in it is refused.
    QFile::setPermissions(prova.file("ro"), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(ControlloPercorso::Controlla(prova.file("ro/"), nullptr), ControlloPercorso::NonScrivibile);
    // On Unix, deleting .tieni needs write permission on ro itself, so it is given back before
    // prova goes out of scope.
    QFile::setPermissions(prova.file("ro"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

TEST(ControlloPercorso, TestiEMessaggiPerModo) {
    using C = ControlloPercorso;
    EXPECT_EQ(C::TestoStato(C::NuovaStruttura, C::PrimoAvvio),
              "(Percorso valido per creare una NUOVA STRUTTURA 'ARCHIVI.QD')");
    // The same code reads as valid on a first start and as not valid here: the text depends on the
    // mode as well as on the code.
    EXPECT_EQ(C::TestoStato(C::NuovaStruttura, C::NonRaggiungibile),
              "(Percorso NON VALIDO! Occorre trovare la cartella 'ARCHIVI.QD')");
    EXPECT_EQ(C::TestoStato(C::DatiEsistenti, C::Modifica), "(Percorso valido per collegare dati esistenti)");
    EXPECT_EQ(C::TestoStato(C::NonValido, C::Modifica), "(Percorso NON VALIDO!)");
    EXPECT_EQ(C::TestoStato(C::NonEsiste, C::PrimoAvvio), "(Percorso NON VALIDO! - La cartella non esiste)");
    // Mode 2 accepts only existing data; the others refuse codes 0 and 3.
    EXPECT_EQ(C::MessaggioRifiuto(C::NuovaStruttura, C::NonRaggiungibile),
              "Cartella 'ARCHIVI.QD' non trovata! Seleziona il percorso corretto!");
    // An empty message means that the path is accepted.
    EXPECT_TRUE(C::MessaggioRifiuto(C::DatiEsistenti, C::NonRaggiungibile).isEmpty());
    EXPECT_TRUE(C::MessaggioRifiuto(C::NuovaStruttura, C::PrimoAvvio).isEmpty());
    for (C::Codice codice : {C::NonValido, C::NonScrivibile, C::NonEsiste})
        EXPECT_EQ(C::MessaggioRifiuto(codice, C::Modifica),
                  "Percorso NON valido! Seleziona un percorso corretto!");
}

TEST(LeggiPercorsiArchivi, TabellaDelleCartelleDallaCartellaDati) {
    CartellaProva prova;
    const QString d = prova.file("srv/a/ARCHIVI.QD/Corvane/");
    // The test writes nothing under prova, so the folders checked below must come from this call.
    ASSERT_TRUE(MainModulo::LeggiPercorsiArchivi(d));
    using namespace TabellaPercorsi;
    EXPECT_EQ(Voce(kDati), d);
    EXPECT_EQ(Voce(kAggiornamenti), d + "Update/");
    EXPECT_EQ(Voce(kDitte), d + "DIT/");
    EXPECT_EQ(Voce(kDocumenti), d + "DOC/");
    EXPECT_EQ(Voce(kTestiNotaStandard), d + "DOC/NI/");
    // Supporto stands beside Corvane, one level above the data folder, unlike the other entries.
    EXPECT_EQ(Voce(kSupporto), prova.file("srv/a/ARCHIVI.QD/Supporto/"));
    for (const char* c : {"Update", "DIT", "DOC/NI"}) EXPECT_TRUE(QFileInfo(d + c).isDir()) << c;
    // The table is not tied to an object of this test, so it is emptied to keep these paths from
    // reaching later tests in the same process.
    Svuota();
}

}  // namespace
