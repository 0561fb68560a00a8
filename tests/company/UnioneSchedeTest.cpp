// The registry and EEC cards saved over another workstation's save: for each kind of change (here,
// there, on both, removed there, removed here) the save on the fingerprint read with the card is
// refused and names what both changed with both values; "No" keeps the other workstation's data as
// they are; "Sì" writes, row by row by its key and field by field, what this window changed and
// the rest as saved there. The expected rows are written here by hand.
#include "AmbienteSchede.h"
#include "archive/ModificheAltrove.h"
#include "company/mAnagraficaAzienda.h"
#include "company/mDatiCee.h"

#include <functional>

namespace {

using namespace provaaziende;
using mAnagraficaAzienda::Scheda;
using mAnagraficaAzienda::Sede;

// Plays both workstations on one year archive. Iniziali puts back the same rows before each round,
// the tests change one copy of the card for each side, and Archivio turns the stored result into a
// single line to compare with the one written by hand in the case.
class UnioneSchede : public SchedeAzienda {
  protected:
    // The connection of this window. The other workstation has a separate one, opened inside each
    // test.
    db::ConnessionePtr Esercizio() { return qdGestioneTabelle::Connessione("dbEsercizio"); }
    // Two sites and a person, as both workstations read them.
    void Iniziali() {
        // The rows are deleted and written again because the fixture is shared by the rounds of a
        // test: what the previous case saved, added or removed must not reach the next one.
        auto c = Esercizio();
        c->EseguiNativo("DELETE FROM DatiDittaSedi");
        c->EseguiNativo("DELETE FROM DatiDittaPersone");
        // Rows of an archive long in use: keys that a table written anew would not give them.
        c->EseguiNativo(
            "INSERT INTO DatiDittaSedi (rowid, TipoSede, Indirizzo, CAP, Comune, Provincia, RecapitoPostale) "
            "VALUES (17, 0, 'VIA ROMA 1', '20100', 'MILANO', 'MI', -1), (9, 2, 'VIA PO 2', '10100', "
            "'TORINO', "
            "'TO', 0)");
        // The time part is there because dates are stored as date and time; Archivio cuts it off
        // before comparing.
        c->EseguiNativo(
            "INSERT INTO DatiDittaPersone (rowid, Tipo, Cognome, Nome, DataNascita, Telefono) VALUES "
            "(23, 1, 'ROSSI', 'MARIO', '1970-01-01 00:00:00', '111')");
        c->EseguiNativo("UPDATE DatiDitta SET Note = 'NOTA'");
    }
    // The sites as stored, "kind address", and the person, "surname birth phone", sorted; the note.
    QString Archivio() {
        // Reads the file by its path, apart from the connections under test. Sorting the rows
        // means that a merge may store them in another order without failing, so what is checked
        // is their content.
        QStringList sedi =
            Sqlcipher(ArchivioAnno(), "SELECT TipoSede || ' ' || Indirizzo FROM DatiDittaSedi");
        sedi.sort();
        return sedi.join(", ") + " | " +
               Sqlcipher(ArchivioAnno(),
                         "SELECT Cognome || ' ' || substr(DataNascita, 1, 10) || ' ' || Telefono FROM "
                         "DatiDittaPersone")
                   .join(", ") +
               " | " + Uno(ArchivioAnno(), "SELECT Note FROM DatiDitta");
    }
    // The pointer refers to an element of the list and holds until the list changes. It is null
    // for an unknown address, and the callers below do not check, so a case must name a site
    // written by Iniziali. Looping by non-const reference detaches the shared list, which keeps
    // the edit out of the copy it was taken from.
    static Sede* sede(Scheda& s, const QString& indirizzo) {
        for (Sede& x : s.sedi)
            if (x.indirizzo == indirizzo) return &x;
        return nullptr;
    }
};

TEST_F(UnioneSchede, AnagraficaRigaPerRigaPerChiave) {
    // A second connection to the same file, so that its saves reach this window through the
    // archive, as those of another computer would.
    const db::ConnessionePtr altra = db::Connessione::Apri(ArchivioAnno(), os::PasswordArchivi());
    ASSERT_TRUE(altra);
    // These helpers return the change to be made, not make it: it is applied later to a freshly
    // read card, and twice, once for each answer. Capturing the bare pointers works because they
    // point to string literals.
    const auto nota = [](const char* n) { return [n](Scheda& s) { s.dati.note = QString::fromUtf8(n); }; };
    const auto indirizzo = [](const char* da, const char* a) {
        return [da, a](Scheda& s) { sede(s, QString::fromUtf8(da))->indirizzo = QString::fromUtf8(a); };
    };
    const auto togli = [](const char* da) {
        return [da](Scheda& s) { s.sedi.removeIf([da](const Sede& x) { return x.indirizzo == da; }); };
    };
    // Starts from a new Sede instead of a copy of a stored one, so the merge has to treat the row
    // as added. When both sides add one, both must survive.
    const auto aggiungi = [](const char* a) {
        return [a](Scheda& s) {
            Sede n;
            n.tipo = 1;
            n.indirizzo = QString::fromUtf8(a);
            s.sedi << n;
        };
    };
    // qui is applied to this window's card and la to the other's, each starting from the same card
    // as read. An empty contesa means that the two sides touched different things: the save is
    // still refused, but no conflict is listed.
    struct Caso {
        const char* caso;
        std::function<void(Scheda&)> qui, la;
        const char* contesa;  // what the refusal names as changed on both, with both values
        const char* si;       // the archive after "Sì"
    };
    // What this window left alone comes from the other save: in the first case its note, ALTRA,
    // stays beside VIA QUI 1. A site or person changed on both sides is taken whole from this
    // window: in the last case the birth date becomes 1971-02-02 and the telephone stays 111, not
    // 555. A site deleted there but changed here comes back, and one deleted here stays deleted
    // even if changed there.
    const Caso casi[] = {
        {"sede cambiata qui", indirizzo("VIA ROMA 1", "VIA QUI 1"), nota("ALTRA"), "",
         "0 VIA QUI 1, 2 VIA PO 2 | ROSSI 1970-01-01 111 | ALTRA"},
        {"sede cambiata là", nota("QUI"), indirizzo("VIA ROMA 1", "VIA LA 1"), "",
         "0 VIA LA 1, 2 VIA PO 2 | ROSSI 1970-01-01 111 | QUI"},
        {"sede cambiata da entrambe", indirizzo("VIA ROMA 1", "VIA QUI 1"),
         indirizzo("VIA ROMA 1", "VIA LA 1"),
         "sede di tipo 0, VIA ROMA 1 20100 - MILANO (MI), recapito postale: in questa finestra «sede di tipo "
         "0, "
         "VIA QUI 1 20100 - MILANO (MI), recapito postale», sull'altra postazione «sede di tipo 0, VIA LA 1 "
         "20100 - MILANO (MI), recapito postale»",
         "0 VIA QUI 1, 2 VIA PO 2 | ROSSI 1970-01-01 111 | NOTA"},
        {"sede eliminata là", nota("QUI"), togli("VIA PO 2"), "",
         "0 VIA ROMA 1 | ROSSI 1970-01-01 111 | QUI"},
        {"sede eliminata là e cambiata qui", indirizzo("VIA PO 2", "VIA QUI 2"), togli("VIA PO 2"),
         "sede di tipo 2, VIA PO 2 10100 - TORINO (TO): in questa finestra «sede di tipo 2, VIA QUI 2 10100 "
         "- "
         "TORINO (TO)», sull'altra postazione «eliminata»",
         "0 VIA ROMA 1, 2 VIA QUI 2 | ROSSI 1970-01-01 111 | NOTA"},
        {"sede eliminata qui e cambiata là", togli("VIA PO 2"), indirizzo("VIA PO 2", "VIA LA 2"),
         "sede di tipo 2, VIA PO 2 10100 - TORINO (TO): in questa finestra «eliminata», sull'altra "
         "postazione "
         "«sede di tipo 2, VIA LA 2 10100 - TORINO (TO)»",
         "0 VIA ROMA 1 | ROSSI 1970-01-01 111 | NOTA"},
        {"sedi aggiunte qui e là", aggiungi("VIA NUOVA QUI"), aggiungi("VIA NUOVA LA"), "",
         "0 VIA ROMA 1, 1 VIA NUOVA LA, 1 VIA NUOVA QUI, 2 VIA PO 2 | ROSSI 1970-01-01 111 | NOTA"},
        {"persona cambiata da entrambe", [](Scheda& s) { s.persone[0].dataNascita = QDate(1971, 2, 2); },
         [](Scheda& s) { s.persone[0].telefono = "555"; },
         "persona di tipo 1, ROSSI MARIO, nascita 01/01/1970, telefono 111: in questa finestra «persona di "
         "tipo "
         "1, ROSSI MARIO, nascita 02/02/1971, telefono 111», sull'altra postazione «persona di tipo 1, ROSSI "
         "MARIO, nascita 01/01/1970, telefono 555»",
         "0 VIA ROMA 1, 2 VIA PO 2 | ROSSI 1971-02-02 111 | NOTA"},
    };
    for (const Caso& c : casi) {
        for (const bool si : {true, false}) {
            SCOPED_TRACE(std::string(c.caso) + (si ? ", Sì" : ", No"));
            // Has to come before the fingerprint and the card are read, since both describe this
            // starting state.
            Iniziali();
            auto esercizio = Esercizio();
            // Fingerprint and card are read together, before the other side saves. The first
            // reveals that something has changed since; the second is the common starting point
            // that tells who changed what.
            const std::optional<QByteArray> impronta = mAnagraficaAzienda::Impronta(*esercizio);
            const Scheda letta = mAnagraficaAzienda::LeggiScheda(*esercizio);
            Scheda qui = letta, la = letta;
            c.qui(qui);
            c.la(la);
            // The other workstation saves first, as this program does.
            ASSERT_TRUE(mAnagraficaAzienda::Salva(*altra, la.dati, la.sedi, la.persone, nullptr, "DEMO",
                                                  la.dati.ragioneSociale)
                            .Riuscito());
            // Taken after the other side's save: this is the state that a refusal has to leave
            // untouched.
            const QString diLa = Archivio();
            // The fingerprint no longer matches the archive, so the save must stop before writing.
            // Passing letta lets the message name the values changed on both sides.
            const auto rifiutato =
                mAnagraficaAzienda::Salva(*esercizio, qui.dati, qui.sedi, qui.persone, nullptr, "DEMO",
                                          qui.dati.ragioneSociale, impronta, nullptr, &letta);
            ASSERT_FALSE(rifiutato.Riuscito());
            EXPECT_EQ(rifiutato.errore.Number(), ModificheAltrove::kModificatoAltrove);
            const QString detto = rifiutato.errore.Description();
            // An empty contesa starts with the terminator, so the test on its first character
            // picks the general message. Otherwise the list must begin with the expected item,
            // right after the heading.
            EXPECT_TRUE(detto.contains(
                *c.contesa ? "Dati modificati sia in questa finestra sia dall'altra postazione:\n- " +
                                 QString::fromUtf8(c.contesa)
                           : QStringLiteral("Dati modificati dall'altra postazione:")))
                << detto.toStdString();
            EXPECT_EQ(Archivio(), diLa) << "refused: nothing written";
            if (!si) continue;  // "No": the other workstation's data, loaded into the card
            // The same save after "Sì": no fingerprint, so nothing is refused, but letta is still
            // passed. Without that starting point the merge could not tell a value changed here
            // from one merely read before the other save.
            ASSERT_TRUE(mAnagraficaAzienda::Salva(*esercizio, qui.dati, qui.sedi, qui.persone, nullptr,
                                                  "DEMO", qui.dati.ragioneSociale, std::nullopt, nullptr,
                                                  &letta)
                            .Riuscito());
            EXPECT_EQ(Archivio(), QString::fromUtf8(c.si));
        }
    }
}

// The EEC card over another workstation's save, value by value: a column and the year's end date
// changed here, there or on both.
TEST_F(UnioneSchede, DatiCeeValorePerValore) {
    // The other workstation is played by plain SQL here and not by a second card, so each case
    // changes exactly one column on that side.
    const db::ConnessionePtr altra = db::Connessione::Apri(ArchivioAnno(), os::PasswordArchivi());
    ASSERT_TRUE(altra);
    const QString anno = Anno();
    struct Caso {
        const char* caso;
        std::function<void(mDatiCee::SchedaCee&)> qui;
        const char* la;       // the other workstation's statement
        const char* contesa;  // named with both values
        const char* si;       // RegistroImprese | Rea | end date, after "Sì"
    };
    // The card spans two tables: the end date is in DatiDitta, the other columns in DatiDittaCee.
    // The last case changes DatiDitta alone and the save must still be refused, so the fingerprint
    // has to cover both. Dates are written with 2024 and moved to the archive's year when used.
    const Caso casi[] = {
        {"colonna cambiata qui", [](auto& s) { s.registroImprese = "MILANO"; },
         "UPDATE DatiDittaCee SET Rea = 'TORINO'", "", "MILANO|TORINO|2024-12-31"},
        {"colonna cambiata da entrambe", [](auto& s) { s.registroImprese = "MILANO"; },
         "UPDATE DatiDittaCee SET RegistroImprese = 'GENOVA'",
         "RegistroImprese: in questa finestra «MILANO», sull'altra postazione «GENOVA»",
         "MILANO|ROMA|2024-12-31"},
        {"data di fine cambiata qui", [](auto& s) { s.fine = QDate(2024, 6, 30); },
         "UPDATE DatiDittaCee SET Rea = 'TORINO'", "", "ROMA|TORINO|2024-06-30"},
        {"data di fine cambiata da entrambe", [](auto& s) { s.fine = QDate(2024, 6, 30); },
         "UPDATE DatiDitta SET FineEsercizio = '2024-09-30 00:00:00'",
         "FineEsercizio: in questa finestra «30/06/2024», sull'altra postazione «30/09/2024»",
         "ROMA|ROMA|2024-06-30"},
        {"data di fine cambiata là", [](auto& s) { s.registroImprese = "MILANO"; },
         "UPDATE DatiDitta SET FineEsercizio = '2024-09-30 00:00:00'", "", "MILANO|ROMA|2024-09-30"},
    };
    for (const Caso& c : casi) {
        for (const bool si : {true, false}) {
            SCOPED_TRACE(std::string(c.caso) + (si ? ", Sì" : ", No"));
            auto esercizio = Esercizio();
            auto generali = qdGestioneTabelle::Connessione("dbDatiGenerali");
            // Both columns start from the same value, so in the result a ROMA marks the column
            // that neither side changed.
            esercizio->EseguiNativo("UPDATE DatiDittaCee SET RegistroImprese = 'ROMA', Rea = 'ROMA'");
            esercizio->EseguiNativo("UPDATE DatiDitta SET FineEsercizio = '" + anno + "-12-31 00:00:00'");
            const std::optional<QByteArray> impronta = mDatiCee::Impronta(*esercizio);
            const mDatiCee::SchedaCee letta = mDatiCee::Leggi(*esercizio);
            mDatiCee::SchedaCee qui = letta;
            c.qui(qui);
            // Moves the date to the year of the archive, keeping day and month: 30/06/2024 becomes
            // 30 June of anno. A date that the case left alone is already in that year and does
            // not change.
            if (qui.fine.isValid()) qui.fine.setDate(anno.toInt(), qui.fine.month(), qui.fine.day());
            // The replacement acts on the whole statement; in those without a date it finds
            // nothing to replace.
            altra->EseguiNativo(QString::fromUtf8(c.la).replace("2024", anno));
            // A function and not a value, because the archive is read again after each step: after
            // the other side's change, after the refusal and after the accepted save.
            const auto archivio = [&] {
                return Uno(
                    ArchivioAnno(),
                    "SELECT RegistroImprese || '|' || Rea || '|' || (SELECT substr(FineEsercizio, 1, 10) "
                    "FROM DatiDitta) FROM DatiDittaCee");
            };
            const QString diLa = archivio();
            // Refused also when the two sides changed different columns: the user has to be asked
            // before the changes are merged.
            const auto rifiutato =
                mDatiCee::Salva(*esercizio, *generali, anno, qui, impronta, nullptr, &letta);
            ASSERT_FALSE(rifiutato.Riuscito());
            const QString detto = rifiutato.errore.Description();
            // The message is compared when a conflict is expected; its dates appear as
            // day/month/year, unlike those in the archive, and need the same change of year.
            if (*c.contesa) {
                EXPECT_TRUE(
                    detto.contains("Dati modificati sia in questa finestra sia dall'altra postazione:\n- " +
                                   QString::fromUtf8(c.contesa).replace("2024", anno)))
                    << detto.toStdString();
            }
            EXPECT_EQ(archivio(), diLa) << "refused: nothing written";
            if (!si) continue;
            // After "Sì" the value of this window wins where both changed it, as MILANO over
            // GENOVA, while a column changed only there, such as Rea set to TORINO, is kept.
            ASSERT_TRUE(
                mDatiCee::Salva(*esercizio, *generali, anno, qui, std::nullopt, nullptr, &letta).Riuscito());
            EXPECT_EQ(archivio(), QString::fromUtf8(c.si).replace("2024", anno));
        }
    }
}

}  // namespace
