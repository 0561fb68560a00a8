// The disk fills up while the first start creates the demonstration company: the user is
// told that the disk is full and which archive, not what the rollback found afterwards.
#include "archive/ServiziEsterni.h"
#include "archive/TabellaPercorsi.h"
#include "archive/mDittaInLinea.h"
#include "archive/qdGestioneTabelle.h"
#include "platform/os/Cartelle.h"
#include "platform/vb/MsgBox.h"
#include "shell/MainModulo.h"
#include "support/CartellaProva.h"
#include "support/ScrittureSorvegliate.h"
#include "tests/shell/DatiProva.h"

#include <gtest/gtest.h>

namespace {

struct AmbienteProva : MainModulo::AmbienteAvvio {
    QString dati;
    MainModulo::EsitoDialogoArchivi MostraDialogoArchivi(const QString&) override { return {dati, true}; }
};

TEST(DiscoPieno, LaCreazioneDellaDittaDiProvaDiceCheIlDiscoEPienoENominaLArchivio) {
    CartellaProva prova;
    os::ImpostaCartellaCondivisa(QStringLiteral(CORVANE_BUILD_SHARE "/"));
    AmbienteProva ambiente;
    ambiente.dati = prova.file("home/ARCHIVI.QD/Corvane/");
    MainModulo::RegistraAmbiente(&ambiente);
    QStringList messaggi;
    auto precedente = vb::ImpostaIntercettaMsgBox([&](const QString& testo, int, const QString&) {
        messaggi << testo;
        return int(vb::vbOK);
    });
    // The year archive fills the disk as its reference tables are copied in: writes past 64 KB
    // into it fail as they do on a full disk.
    const QString anno = servizi::AnnoDittaDemo();
    sorvegliate::Sorveglia(("Esercizio" + anno).toUtf8(), [](const char*, sqlite3_int64 dove, int quanti) {
        return dove + quanti > 64 * 1024 ? SQLITE_FULL : SQLITE_OK;
    });

    MainModulo::Main({});
    sorvegliate::Sorveglia({}, {});
    const QString detto = messaggi.join("\n---\n");
    EXPECT_TRUE(detto.contains("Spazio su disco insufficiente per l'archivio '" + ambiente.dati +
                               "DIT/DEMO/Esercizio" + anno + ".mdb'"))
        << detto.toStdString();
    EXPECT_FALSE(detto.contains("3034")) << detto.toStdString();
    EXPECT_TRUE(detto.contains("Creazione della ditta di prova NON effettuata")) << detto.toStdString();

    provashell::ChiudiAvvio();
    vb::ImpostaIntercettaMsgBox(precedente);
    os::ImpostaCartellaCondivisa(QString());
}

}  // namespace
