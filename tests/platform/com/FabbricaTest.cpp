/*
 * Drives the factory that turns a class identifier into an object built by a separately loaded
 * library. The suite's setup registers the library folder once before the first test, and both
 * tests rely on it. One test follows the path from identifier to usable object; the other checks
 * that failures give null and an exact message.
 */
#include "platform/com/Fabbrica.h"

#include "OggettoFinto.h"

#include <gtest/gtest.h>

using com::Fabbrica;

namespace {
const QString kInifile = QStringLiteral("{B34D289C-93BC-4C93-8A80-1DAF74825D7C}");

class FabbricaProva : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        Fabbrica::AggiungiCartellaLibrerie(QStringLiteral(CORVANE_LIBRERIA_FINTA));
    }
};
}  // namespace

TEST_F(FabbricaProva, CreaLaClasseDallaLibreriaComunqueScrittoLIdentificatore) {
    // The four spellings are the full form, lower case, the 36 characters left without the braces,
    // and the form with blanks around it. Each must reach the same class, and success must also
    // empty the old text in errore.
    for (const QString& id : {kInifile, kInifile.toLower(), kInifile.mid(1, 36), " " + kInifile + " "}) {
        QString errore = "vecchio";
        std::unique_ptr<OggettoFinto> o = Fabbrica::Crea<OggettoFinto>(id, &errore);
        ASSERT_NE(o, nullptr) << id.toStdString() << " " << errore.toStdString();
        EXPECT_EQ(errore, "");
        EXPECT_EQ(o->ClassId(), kInifile);
        EXPECT_EQ(o->Saluta("Anna"), "Ciao, Anna");
    }
}

TEST_F(FabbricaProva, FallimentiDannoNullptrEUnMessaggio) {
    const struct {
        QString id;
        QString messaggio;
    } casi[] = {
        {"{00000000-0000-0000-0000-000000000000}",
         "La classe {00000000-0000-0000-0000-000000000000} non è registrata"},
        {"", "La classe  non è registrata"},
        // Known to the library's table, but the library does not make it.
        {"{21A4DB13-7C0B-4FF9-9B1A-22F0FDF552B1}",
         "La libreria \"libQDClass.so\" non crea la classe {21A4DB13-7C0B-4FF9-9B1A-22F0FDF552B1}"},
    };
    for (const auto& c : casi) {
        QString errore;
        EXPECT_EQ(Fabbrica::CreaOggetto(c.id, &errore), nullptr);
        EXPECT_EQ(errore, c.messaggio);
    }
    // A damaged library file: not loaded, no crash.
    QString errore;
    EXPECT_EQ(Fabbrica::CreaOggetto("{8D3AA21A-FBF7-4A54-8D3D-B9D4FC054FED}", &errore), nullptr);
    EXPECT_TRUE(errore.startsWith("Impossibile caricare la libreria")) << errore.toStdString();
    EXPECT_EQ(Fabbrica::CreaOggetto("{8D3AA21A-FBF7-4A54-8D3D-B9D4FC054FED}"), nullptr);  // no message asked
}
