#include "ArchivioProva.h"

#include "platform/db/Database.h"
#include "platform/db/Transazione.h"

#include <gtest/gtest.h>

using namespace db;

namespace {

// An archive with the table Voci, empty.
class Transazioni : public ::testing::Test {
  protected:
    Transazioni() : c(CreaArchivioProva(cartella)) { CreaTabellaVoci(*c); }
    long long Righe() {
        Recordset rs;
        rs.Open(QStringLiteral("SELECT Count(*) FROM Voci"), c, adOpenStatic, adLockReadOnly);
        return rs.Value(0).CLng();
    }
    void Inserisci(const QString& codice) {
        c->Execute(QStringLiteral("INSERT INTO Voci (Codice) VALUES (?)"), {codice});
    }
    CartellaProva cartella;
    ConnessionePtr c;
};

}  // namespace

// Confirmed it stays; left unconfirmed (an error going past) it is undone, and what reaches the
// caller is the work's own error.
TEST_F(Transazioni, ConfermataRestaLasciataSiAnnullaConLErroreDelLavoro) {
    {
        Transazione t(*c);
        Inserisci(QStringLiteral("A"));
        t.Conferma();
    }
    EXPECT_FALSE(c->InTransazione());
    EXPECT_EQ(Righe(), 1);

    const vb::Errore e = ErroreDi([&] {
        Transazione t(*c);
        Inserisci(QStringLiteral("B"));
        Inserisci(QStringLiteral("troppo lungo per il campo"));
        t.Conferma();
    });
    EXPECT_EQ(e.Number(), 3163);
    EXPECT_FALSE(c->InTransazione());
    EXPECT_EQ(Righe(), 1);

    // Begun over a transaction already open, it raises and leaves that one as it was.
    c->BeginTrans();
    Inserisci(QStringLiteral("C"));
    EXPECT_NE(ErroreDi([&] { Transazione t(*c); }).Number(), 0);
    EXPECT_TRUE(c->InTransazione());
    c->CommitTrans();
    EXPECT_EQ(Righe(), 2);

    // A connection closed within the scope (which rolled the work back) is left alone.
    {
        Transazione t(*c);
        Inserisci(QStringLiteral("D"));
        c->Close();
    }
    EXPECT_FALSE(c->IsOpen());
}

// A savepoint undoes its part alone, the outer transaction going on; when even its rollback
// fails, the error of the work is still the one raised.
TEST_F(Transazioni, UnPuntoDiSalvataggioAnnullaSoloLaSuaParte) {
    {
        Transazione esterna(*c);
        Inserisci(QStringLiteral("A"));
        EXPECT_EQ(ErroreDi([&] {
                      Transazione parte(*c, QStringLiteral("prova"));
                      Inserisci(QStringLiteral("B"));
                      throw vb::Errore(17, QStringLiteral("lavoro interrotto"));
                  }).Number(),
                  17);
        EXPECT_TRUE(c->InTransazione());
        {
            Transazione parte(*c, QStringLiteral("prova"));
            Inserisci(QStringLiteral("C"));
            parte.Conferma();
        }
        esterna.Conferma();
    }
    Recordset rs;
    rs.Open(QStringLiteral("SELECT Codice FROM Voci ORDER BY Codice"), c, adOpenStatic, adLockReadOnly);
    QStringList codici;
    for (; !rs.Eof(); rs.MoveNext()) codici << rs.Value(0).testo();
    EXPECT_EQ(codici, (QStringList{"A", "C"}));

    const vb::Errore e = ErroreDi([&] {
        Transazione parte(*c, QStringLiteral("prova"));
        Inserisci(QStringLiteral("D"));
        c->EseguiNativo(QStringLiteral("RELEASE prova"));  // its ROLLBACK TO now fails
        throw vb::Errore(17, QStringLiteral("lavoro interrotto"));
    });
    EXPECT_EQ(e.Number(), 17);
    EXPECT_EQ(e.Description(), QStringLiteral("lavoro interrotto"));
}
