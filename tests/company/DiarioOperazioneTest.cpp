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
