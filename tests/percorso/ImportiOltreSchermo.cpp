// The real program on an X server with a year archive whose amounts no total can sum (two cash
// items of 900.000.000.000.000 each, written into the archive behind the program's back): the
// balance window opens from the toolbar and says why it cannot show the amounts, the archive
// stays as it was, and the program goes on and ends by "Esci" with exit code 0.
#include "ProgrammaEsterno.h"
#include "platform/os/Cartelle.h"
#include "platform/os/Impostazioni.h"
#include "support/CartellaProva.h"
#include "support/SchermoX.h"
#include "support/ShellSqlcipher.h"

#include <gtest/gtest.h>
#include <QDate>
#include <QFileInfo>
#include <QProcess>

namespace {

using schermo::Aperta;
using schermo::Finestra;
using schermo::ProgrammaSuSchermo;
using schermo::Voce;

const QString kPrincipale = QStringLiteral("^C O R V A N E");
const QString kBilancio = QStringLiteral("^Gestione Importi di Bilancio$");

std::string Descrivi(const QList<Finestra>& finestre) {
    QString r;
    for (const Finestra& f : finestre) {
        r += QStringLiteral("finestra \"%1\" (%2)\n").arg(f.titolo, f.classe);
        for (const Voce& v : f.voci)
            if (!v.visibile.isEmpty() && !(v.testo.isEmpty() && v.nome.isEmpty()))
                r += QStringLiteral("  %1 #%2 \"%3\"\n").arg(v.tipo, v.nome, v.Letto().left(80));
    }
    return r.toStdString();
}

TEST(ImportiOltre, LaFinestraDelBilancioLoDiceEIlProgrammaContinua) {
    SCHERMO_RICHIESTO();
    const QString programma = QStringLiteral(CORVANE_BUILD_LIB "/../bin/corvane");
    if (!QFileInfo(programma).isExecutable()) GTEST_SKIP() << "program not built";
    if (QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("version")}) != 0)
        GTEST_SKIP() << "xdotool missing (bash scripts/setup.sh)";
    CartellaProva cartella;
    os::ImpostaCartellaCondivisa(QStringLiteral(CORVANE_BUILD_SHARE "/"));
    const QString dati = cartella.file("home/") + QStringLiteral("ARCHIVI.QD/Corvane/");
    const schermo::Resoconto resoconto{"", Descrivi};
    ProgrammaSuSchermo p(programma, cartella.percorso());
    const schermo::PremiIn premi = [&](const QString& titolo, const QString& testo,
                                       const std::function<bool()>& effetto) {
        return schermo::Premi(p, titolo, testo, effetto, 10000, resoconto);
    };
    ASSERT_TRUE(schermo::PrimoAvvio(p, premi, resoconto));
    const QString archivio =
        dati + QStringLiteral("DIT/DEMO/Esercizio%1.mdb").arg(QDate::currentDate().year() - 1);
    const QString chiave = os::PasswordArchivi();
    RigheSqlcipher(archivio, chiave,
                   QStringLiteral("UPDATE BilancioUfficiale SET ImportoAnnoAttuale = 900000000000000 WHERE "
                                  "codPianoContiCee || '' IN ('AT.C.IV.01', 'AT.C.IV.02')"));
    const QString leggi = QStringLiteral(
        "SELECT group_concat(codPianoContiCee || '=' || ImportoAnnoAttuale, ';') FROM BilancioUfficiale");
    const QStringList prima = RigheSqlcipher(archivio, chiave, leggi);
    ASSERT_TRUE(prima.value(0).contains(QStringLiteral("AT.C.IV.02=900000000000000")))
        << prima.join('\n').toStdString();

    ASSERT_TRUE(premi(kPrincipale, QStringLiteral("#Toolbar_GestioneBilancio"),
                      [&] { return schermo::Messaggio(p).has_value(); }));
    ASSERT_TRUE(schermo::Rispondi(p, QStringLiteral("^Gestione Importi di Bilancio$"),
                                  QStringLiteral("non possono essere mostrati"), QStringLiteral("OK"),
                                  resoconto));
    EXPECT_TRUE(Aperta(p, kBilancio, 20000)) << "the window stays open\n" << Descrivi(p.Mappa());
    EXPECT_TRUE(p.InEsecuzione());
    EXPECT_EQ(RigheSqlcipher(archivio, chiave, leggi), prima) << "the archive is as it was";

    // The program goes on: the window closed by "Annulla", the program from the toolbar; it ends
    // by itself with code 0.
    ASSERT_TRUE(premi(kBilancio, QStringLiteral("Annulla"), [&] { return !Aperta(p, kBilancio, 200); }));
    std::optional<Voce> esci;
    ASSERT_TRUE(p.Attendi(kPrincipale, 20000, [&](const Finestra& f) {
        esci = f.Cerca(QString(), QStringLiteral("#Toolbar_Esci"));
        return esci && esci->abilitato;
    }));
    ProgrammaSuSchermo::Clic(esci->Centro());
    // Closing asks nothing more of an unchanged balance; any question is answered No.
    schermo::AttendiChe(
        [&] {
            if (schermo::Messaggio(p)) ProgrammaSuSchermo::Tasti(QStringLiteral("alt+n"));
            return !p.InEsecuzione();
        },
        40000);
    EXPECT_TRUE(p.AttendiFine(10000)) << p.Uscita().toStdString();
    EXPECT_FALSE(p.Uscita().contains(QStringLiteral("terminate called"))) << p.Uscita().toStdString();
    EXPECT_EQ(RigheSqlcipher(archivio, chiave, leggi), prima);
    os::ImpostaCartellaCondivisa(QString());
}

}  // namespace
