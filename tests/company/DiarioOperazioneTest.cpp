// The journal of a work on a company, as its own: the claim on its name, which no two works both
// pass.
#include "company/DiarioOperazione.h"
#include "platform/vb/Errore.h"
#include "platform/vb/PassiPerProve.h"

#include "support/CartellaProva.h"
#include "support/StampaQString.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <memory>

namespace {

QByteArray leggi(const QString& percorso) {
    QFile f(percorso);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

// Two works claim one name at once: the second is written while the first checks that the name is
// free and writes its own. The first to put its journal in place has the claim; the other is
// refused with error 58, and the journal in place is the first's, untouched.
TEST(DiarioOperazione, DueLavoriNonPrendonoLoStessoNome) {
    CartellaProva c;
    const QString percorso = c.file(".DEMO.eliminazione");
    std::unique_ptr<DiarioOperazione> primo;
    int scritti = 0;
    vb::ImpostaGuastoPerProve([&](const QString& passo) {
        if (passo != "diario: scritto" || scritti++ > 0) return;
        primo = std::make_unique<DiarioOperazione>(percorso, NomiDiLavoro::Diario::Eliminazione,
                                                   QStringList{"azienda=DEMO", "primo"});
    });
    int numero = 0;
    try {
        DiarioOperazione secondo(percorso, NomiDiLavoro::Diario::Eliminazione, {"azienda=DEMO", "secondo"});
    } catch (const vb::Errore& e) {
        numero = e.Number();
    }
    vb::ImpostaGuastoPerProve({});
    ASSERT_TRUE(primo);
    EXPECT_EQ(numero, 58);
    const QByteArray testo = leggi(percorso);
    EXPECT_TRUE(testo.contains("\nprimo\n")) << testo.constData();
    EXPECT_FALSE(testo.contains("secondo")) << testo.constData();
    const std::optional<DiarioOperazione::Letto> l = DiarioOperazione::Leggi(percorso);
    ASSERT_TRUE(l);
    EXPECT_EQ(l->tipo, NomiDiLavoro::Diario::Eliminazione);
    EXPECT_EQ(QDir(c.file("")).entryList({".DEMO.eliminazione*"}, QDir::Files | QDir::Hidden),
              QStringList{".DEMO.eliminazione"})
        << "the refused work leaves nothing";
    primo->Rimuovi();
}

// A stopped work whose step cannot be finished (the folder it goes to is gone): the start is told
// which rename of which names failed, and the journal stays for the next start.
TEST(DiarioOperazione, UnPassoCheNonSiCompletaDiceQualeELoLascia) {
    CartellaProva c;
    const QString percorso = c.file(".DEMO.importazione");
    const QString da = c.scrivi("archivio.mdb", "dati"), a = c.file("DEMO.BAK/archivio.mdb");
    QDir().mkpath(c.file("DEMO.BAK"));
    {
        DiarioOperazione d(percorso, NomiDiLavoro::Diario::Importazione, {"azienda=DEMO"});
        d.Sposta(da, a);
        d.Conferma();
        // Killed here: the journal stays, the step made.
    }
    ASSERT_TRUE(QFile::rename(a, da)) << "the step as if never made";
    ASSERT_TRUE(QDir(c.file("DEMO.BAK")).removeRecursively());
    const std::optional<DiarioOperazione::Letto> l = DiarioOperazione::Leggi(percorso);
    ASSERT_TRUE(l);
    QString detto;
    try {
        DiarioOperazione::Riprendi(percorso, *l, true);
    } catch (const vb::Errore& e) {
        detto = e.Description();
    }
    EXPECT_TRUE(detto.startsWith("impossibile completare lo spostamento di '" + da + "' in '" + a + "'"))
        << detto.toStdString();
    EXPECT_TRUE(QFile::exists(percorso));
    EXPECT_EQ(leggi(da), "dati");
}

// A stopped work undone at the start: every path it was about to make goes, each one of several
// named together, the data it moved go back, and the journal goes.
TEST(DiarioOperazione, IlLavoroAnnullatoTogliOgniPercorsoNuovo) {
    CartellaProva c;
    const QString percorso = c.file(".Esercizio2026.mdb.creazione");
    const QString vecchio = c.scrivi("vecchio.rtf", "di prima");
    {
        DiarioOperazione d(percorso, NomiDiLavoro::Diario::Creazione, {"esercizio=2026"});
        d.Nuovo(
            QStringList{c.file("Esercizio2026.mdb"), c.file("Documenti2026"), c.file("Esercizio2026.bak")});
        d.Sposta(vecchio, c.file("spostato.rtf"));
        c.scrivi("Esercizio2026.mdb", "nuovo");
        c.scrivi("Documenti2026/verbale.rtf", "nuovo");
        c.scrivi("Esercizio2026.bak", "nuovo");
    }
    const std::optional<DiarioOperazione::Letto> l = DiarioOperazione::Leggi(percorso);
    ASSERT_TRUE(l);
    DiarioOperazione::Riprendi(percorso, *l, false);
    EXPECT_EQ(QDir(c.file(""))
                  .entryList({"*2026*", "*.rtf"}, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"vecchio.rtf"});
    EXPECT_EQ(leggi(vecchio), "di prima");
}
