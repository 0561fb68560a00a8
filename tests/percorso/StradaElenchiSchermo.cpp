// The lists of the real program as a person uses them, on an X server with a window manager and
// the real browser control, driven only by the pointer and the keys through the X server: the
// scroll bar of a long list, the side menu's sections while the search box has the keys, a
// schedule of a thousand rows opened from its list, and the typed search of the activity codes.
#include "ProgrammaEsterno.h"
#include "platform/os/Cartelle.h"
#include "platform/os/Impostazioni.h"
#include "support/CartellaProva.h"
#include "support/SchermoX.h"
#include "support/ShellSqlcipher.h"
#include "support/StampaQString.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <algorithm>
#include <iostream>
#include <tuple>

namespace {

using schermo::Aperta;
using schermo::Finestra;
using schermo::Messaggio;
using schermo::ProgrammaSuSchermo;
using schermo::Voce;

const QString kPrincipale = QStringLiteral("^C O R V A N E");
const QString kProspetti = QStringLiteral("^Gestione Prospetti Contabili$");

QString programma() {
    return QStringLiteral(CORVANE_BUILD_LIB "/../bin/corvane");
}

// The road of the lists asks every 50 ms.
bool attendi(const std::function<bool()>& condizione, int ms) {
    return schermo::AttendiChe(condizione, ms, 50);
}

std::string Descrivi(const QList<Finestra>& finestre) {
    QString r;
    for (const Finestra& f : finestre) {
        r += QStringLiteral("finestra \"%1\" (%2)\n").arg(f.titolo, f.classe);
        for (const Voce& v : f.voci)
            if (!v.visibile.isEmpty() && (!v.testo.isEmpty() || !v.nome.isEmpty()))
                r += QStringLiteral("  %1 %2 #%3 \"%4\"\n").arg(v.tipo, v.classe, v.nome, v.testo.left(60));
    }
    return r.toStdString();
}

class StradaElenchi : public ::testing::Test {
  protected:
    void SetUp() override {
        SCHERMO_RICHIESTO();
        if (!QFileInfo(programma()).isExecutable()) GTEST_SKIP() << "program not built";
        if (QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("version")}) != 0)
            GTEST_SKIP() << "xdotool missing (bash scripts/setup.sh)";
        os::ImpostaCartellaCondivisa(QStringLiteral(CORVANE_BUILD_SHARE "/"));
        dati_ = prova_.file("home/") + QStringLiteral("ARCHIVI.QD/Corvane/");
    }
    void TearDown() override { os::ImpostaCartellaCondivisa(QString()); }

    QStringList Sql(const QString& archivio, const QString& sql) const {
        return RigheSqlcipher(dati_ + archivio, os::PasswordArchivi(), sql);
    }

    // Clicks the item of the window (by caption, or "#" and its name); the effect must follow.
    bool Premi(ProgrammaSuSchermo& p, const QString& titolo, const QString& testo,
               const std::function<bool()>& effetto, int ms = 10000) {
        return schermo::Premi(p, titolo, testo, effetto, ms, {"", Descrivi});
    }
    // Premi on the program, for the steps shared by the roads.
    schermo::PremiIn PremiSu(ProgrammaSuSchermo& p) {
        return [this, &p](const QString& titolo, const QString& testo, const std::function<bool()>& effetto) {
            return Premi(p, titolo, testo, effetto);
        };
    }
    // The message box of the title that says the text: its button pressed.
    bool Rispondi(ProgrammaSuSchermo& p, const QString& titolo, const QString& testo,
                  const QString& pulsante) {
        return schermo::Rispondi(p, titolo, testo, pulsante, {"", Descrivi});
    }
    bool Menu(ProgrammaSuSchermo& p, const QStringList& voci, const std::function<bool()>& effetto) {
        if (!p.ApriMenu(voci)) {
            ADD_FAILURE() << p.Errore().toStdString();
            return false;
        }
        return attendi(effetto, 20000);
    }
    // The first start: the data folder confirmed by pointer, DEMO in line, the about box gone.
    bool PrimoAvvio(ProgrammaSuSchermo& p) { return schermo::PrimoAvvio(p, PremiSu(p), {"", Descrivi}); }
    // A click in the side menu's search box, then the text typed; true once the box reads it.
    bool Cerca(ProgrammaSuSchermo& p, const QString& titolo, const QString& testo) {
        return schermo::Cerca(p, titolo, testo, PremiSu(p), {"", Descrivi});
    }
    // Where the vertical scroll bar of the window's list stands, as read from the screen.
    double CursoreElenco(ProgrammaSuSchermo& p, const QString& titolo, const QString& griglia) {
        const auto f = p.Attendi(titolo, 2000);
        if (!f) return -2;
        const auto elenco = f->Cerca(QStringLiteral("controllo"), QStringLiteral("#") + griglia);
        if (!elenco) return -2;
        const auto barra = f->Cerca([&](const Voce& v) {
            return v.classe == QLatin1String("QScrollBar") && v.rettangolo.height() > v.rettangolo.width() &&
                   elenco->rettangolo.contains(v.rettangolo);
        });
        if (!barra) return -2;
        const QImage immagine = schermo::AfferraArea(barra->rettangolo);
        const double posizione =
            schermo::PosizioneCursore(immagine, Qt::Vertical, barra->rettangolo.width() + 2);
        ultimaBarra_ = immagine;
        return posizione;
    }
    // A page element of the window is in view (not folded away).
    bool InVista(ProgrammaSuSchermo& p, const QString& titolo, const QString& nome) {
        const auto f = p.Attendi(titolo, 2000);
        const auto v = f ? f->Cerca(QStringLiteral("elemento"), QStringLiteral("#") + nome) : std::nullopt;
        return v && !v->visibile.isEmpty();
    }
    // The program's waits for its pages so far: begun inside another, without an answer in their
    // bound, answered only after seconds.
    std::tuple<int, int, int> Attese(ProgrammaSuSchermo& p) {
        const auto f = p.Attendi(kPrincipale, 2000);
        return f ? std::tuple{f->annidate, f->scadute, f->lente} : std::tuple{-1, -1, -1};
    }

    CartellaProva prova_;
    QString dati_;
    QImage ultimaBarra_;
};

// Every command of a list acts on the row the user sees selected: after a typed search, a click on a
// row that is neither the list's first nor the one the text found, then the side menu's command; the
// record the command opens (its code or title on screen) or deletes (read back from the archive) is
// the one clicked. Three companies and three shareholders in a known order, the schedules and the
// standard documents of DEMO.
TEST_F(StradaElenchi, IlComandoAgisceSullaRigaCliccataDopoLaRicerca) {
    const int anno = QDate::currentDate().year() - 1;
    const QString esercizio = QStringLiteral("DIT/DEMO/Esercizio%1.mdb").arg(anno);
    ProgrammaSuSchermo p(programma(), prova_.percorso());
    ASSERT_TRUE(PrimoAvvio(p));
    QStringList visti;

    // The rows of the window's list in view, top to bottom.
    const auto righe = [&](const QString& titolo) {
        QList<Voce> r;
        const auto f = p.Attendi(titolo, 2000);
        if (!f) return r;
        int griglia = -1;
        for (int i = 0; i < f->voci.size(); ++i)
            if (f->voci[i].nome == QLatin1String("dbgElenco")) griglia = i;
        for (const Voce& v : f->voci)
            if (v.tipo == QLatin1String("riga") && v.padre == griglia && !v.visibile.isEmpty()) r << v;
        return r;
    };
    // The text typed in the search box, then a click on a row neither first nor found; answers the
    // clicked row's cells once the list shows it selected.
    const auto cercaEClicca = [&](const QString& titolo, const QString& testo) -> QStringList {
        if (!Cerca(p, titolo, testo)) return {};
        std::optional<Voce> trovata;
        if (!attendi([&] { return (trovata = p.RigaScelta(titolo)).has_value(); }, 5000)) {
            ADD_FAILURE() << "no row found for " << testo.toStdString();
            return {};
        }
        // The search's own moves come to an end before the click.
        QThread::msleep(500);
        const QList<Voce> r = righe(titolo);
        std::optional<Voce> altra;
        for (int i = 1; i < r.size() && !altra; ++i)
            if (r[i].testo != trovata->testo) altra = r[i];
        if (!altra || r.size() < 3) {
            ADD_FAILURE() << "no third row in " << titolo.toStdString() << "\n" << Descrivi(p.Mappa());
            return {};
        }
        ProgrammaSuSchermo::Clic(altra->Centro());
        const QStringList celle = altra->testo.split(QStringLiteral(" | "));
        if (!p.RigaSceltaCon(titolo, celle.value(0))) {
            ADD_FAILURE() << "the clicked row is not selected\n" << Descrivi(p.Mappa());
            return {};
        }
        visti << QStringLiteral("%1: \"%2\" trova \"%3\", clic su \"%4\"")
                     .arg(titolo, testo, trovata->testo, altra->testo);
        return celle;
    };
    const QString kElencoDi = QStringLiteral("etcTitolo");
    // The heading of the record on the card, as the title strip shows it.
    const auto intestazioneDi = [&](const QString& titolo) {
        return p.Testo(titolo, QStringLiteral("barTitle")).trimmed();
    };

    // The companies, by name: ALFA, DEMO's "DITTA DIMOSTRATIVA S.R.L.", ZETA. "zet" finds ZETA; a click
    // on DEMO and "Apri l'azienda" lists DEMO's years, and its year goes in line.
    const QString kNuova = QStringLiteral("^Nuova azienda$");
    for (const auto& [sigla, nome] : {std::pair{"ALFA", "Alfa S.r.l."}, std::pair{"ZETA", "Zeta S.r.l."}}) {
        ASSERT_TRUE(Premi(p, kPrincipale, QStringLiteral("#Toolbar_NuovaAzienda"),
                          [&] { return Aperta(p, kNuova, 300); }));
        for (const auto& [campo, testo] :
             {std::pair{"txtSigla", sigla}, std::pair{"txtRagioneSociale", nome}}) {
            const auto f = p.Attendi(kNuova, 20000, [&](const Finestra& w) {
                const auto v = w.Cerca(QString(), QStringLiteral("#") + QString::fromLatin1(campo));
                return v && v->abilitato;
            });
            ASSERT_TRUE(f);
            ProgrammaSuSchermo::Clic(
                f->Cerca(QString(), QStringLiteral("#") + QString::fromLatin1(campo))->Centro());
            ProgrammaSuSchermo::Tasti(QStringLiteral("ctrl+a BackSpace"));
            ProgrammaSuSchermo::Scrivi(QString::fromLatin1(testo));
            ASSERT_TRUE(
                attendi([&] { return !p.Testo(kNuova, QString::fromLatin1(campo)).isEmpty(); }, 5000));
        }
        ProgrammaSuSchermo::Tasti(QStringLiteral("alt+c"));
        ASSERT_TRUE(Rispondi(p, kNuova, QStringLiteral("creata con successo"), QStringLiteral("OK")));
        ASSERT_TRUE(p.AttendiChiusura(kNuova, 10000));
    }
    const QString kApri = QStringLiteral("^Apri azienda$");
    const QString kEsercizi = QStringLiteral("^Apri esercizio$");
    ASSERT_TRUE(
        Premi(p, kPrincipale, QStringLiteral("#Toolbar_ApriAzienda"), [&] { return Aperta(p, kApri, 300); }));
    ASSERT_TRUE(Premi(p, kApri, QStringLiteral("#opz1"), [] { return true; }));
    {
        const QStringList celle = cercaEClicca(kApri, QStringLiteral("zet"));
        ASSERT_EQ(celle.value(1), QStringLiteral("DEMO"));
        ASSERT_TRUE(
            Premi(p, kApri, QStringLiteral("#mnuSeleziona"), [&] { return Aperta(p, kEsercizi, 300); }));
        ASSERT_TRUE(p.RigaSceltaCon(kEsercizi, QString::number(anno), 10000)) << Descrivi(p.Mappa());
        ASSERT_TRUE(Premi(
            p, kEsercizi, QStringLiteral("#mnuSeleziona"),
            [&] { return !Aperta(p, kEsercizi, 200) && !Aperta(p, kApri, 200); }, 30000));
        const auto f = p.Attendi(kPrincipale, 5000);
        const auto ditta = f ? f->Cerca(QStringLiteral("controllo"), QStringLiteral("#DITTA")) : std::nullopt;
        ASSERT_TRUE(ditta);
        EXPECT_TRUE(ditta->testo.startsWith(QStringLiteral("Azienda: DEMO - ")))
            << ditta->testo.toStdString();
        visti << QStringLiteral("Apri l'azienda -> %1").arg(ditta->testo);
    }

    // The shareholders, three in the order of their numbers: "3" finds VERDI; a click on BIANCHI,
    // "Modifica il socio" shows BIANCHI; again, "Elimina il socio" deletes BIANCHI alone.
    ASSERT_EQ(
        Sql(esercizio,
            QStringLiteral("INSERT INTO Soci (NumeroOrdine, CodiceFiscale, RagioneSociale, Cognome, Nome, "
                           "Chiave) VALUES (1, '', '', 'ROSSI', 'ANNA', 'ROSSIANNA'), (2, '', '', "
                           "'BIANCHI', 'BRUNO', 'BIANCHIBRUNO'), (3, '', '', 'VERDI', 'CARLA', "
                           "'VERDICARLA'); SELECT count(*) FROM Soci")),
        QStringList{QStringLiteral("3")});
    const QString kSoci = QStringLiteral("^Soci$");
    ASSERT_TRUE(Menu(p, {QStringLiteral("mnuModifica"), QStringLiteral("Soci")}, [&] {
        return righe(kSoci).size() == 3;
    })) << Descrivi(p.Mappa());
    ASSERT_TRUE(Premi(p, kSoci, QStringLiteral("#opz1"), [] { return true; }));
    {
        const QStringList celle = cercaEClicca(kSoci, QStringLiteral("3"));
        ASSERT_EQ(celle.value(0), QStringLiteral("2"));
        ASSERT_TRUE(Premi(p, kSoci, QStringLiteral("#mnuModifica"),
                          [&] { return !p.Testo(kSoci, QStringLiteral("txtCognome")).isEmpty(); }));
        EXPECT_EQ(p.Testo(kSoci, QStringLiteral("txtCognome")), QStringLiteral("BIANCHI"));
        visti << QStringLiteral("Modifica il socio -> %1").arg(p.Testo(kSoci, QStringLiteral("txtCognome")));
        ASSERT_TRUE(Premi(p, kSoci, QStringLiteral("Annulla"), [&] { return righe(kSoci).size() == 3; }));
    }
    {
        const QStringList celle = cercaEClicca(kSoci, QStringLiteral("3"));
        ASSERT_EQ(celle.value(0), QStringLiteral("2"));
        ASSERT_TRUE(Premi(p, kSoci, QStringLiteral("#mnuElimina"), [&] { return Messaggio(p).has_value(); }));
        const auto m = Messaggio(p);
        ASSERT_TRUE(m);
        const auto etichetta = m->Cerca(QString(), QStringLiteral("#qt_msgbox_label"));
        visti << QStringLiteral("Elimina il socio -> \"%1\"").arg(etichetta ? etichetta->testo : QString());
        ASSERT_TRUE(Rispondi(p, QStringLiteral("."), QString(), QStringLiteral("Sì")));
        EXPECT_TRUE(attendi([&] { return righe(kSoci).size() == 2; }, 10000));
        EXPECT_EQ(Sql(esercizio, QStringLiteral("SELECT Cognome || '' FROM Soci ORDER BY NumeroOrdine")),
                  (QStringList{QStringLiteral("ROSSI"), QStringLiteral("VERDI")}));
    }
    ASSERT_TRUE(Premi(p, kSoci, QStringLiteral("Chiudi"), [&] { return !Aperta(p, kSoci, 200); }));

    // The schedules by code: "EC.B" finds EC.B; a click on another row and "Modifica il prospetto"
    // opens that schedule (its code in the card's heading).
    ASSERT_TRUE(Menu(p, {QStringLiteral("mnuNotaIntegrativa"), QStringLiteral("Prospetti")},
                     [&] { return Messaggio(p) || Aperta(p, kProspetti, 300); }));
    if (Messaggio(p)) {
        ASSERT_TRUE(Rispondi(p, QStringLiteral("."), QStringLiteral("L'archivio prospetti è vuoto!"),
                             QStringLiteral("Sì")));
    }
    ASSERT_TRUE(attendi([&] { return righe(kProspetti).size() >= 3; }, 20000));
    ASSERT_TRUE(Premi(p, kProspetti, QStringLiteral("#opz2"), [] { return true; }));
    {
        const QStringList celle = cercaEClicca(kProspetti, QStringLiteral("EC.B"));
        ASSERT_FALSE(celle.isEmpty());
        const QString elenco = p.Testo(kProspetti, kElencoDi);
        ASSERT_TRUE(Premi(
            p, kProspetti, QStringLiteral("#mnuModifica"),
            [&] { return p.Testo(kProspetti, kElencoDi) != elenco; }, 30000));
        const QString intestazione = intestazioneDi(kProspetti);
        EXPECT_TRUE(intestazione.startsWith(celle.value(0) + QStringLiteral(" - ")))
            << intestazione.toStdString() << " for " << celle.join(u'|').toStdString();
        visti << QStringLiteral("Modifica il prospetto -> %1").arg(intestazione);
        ASSERT_TRUE(Premi(
            p, kProspetti, QStringLiteral("Annulla"),
            [&] { return p.Testo(kProspetti, kElencoDi) == elenco; }, 30000));
    }
    ASSERT_TRUE(Premi(p, kProspetti, QStringLiteral("Chiudi"), [&] { return !Aperta(p, kProspetti, 200); }));

    // The standard documents by title: "relaz" finds a report; a click on another document and
    // "Modifica il documento" opens that document (its number and title in the heading).
    const QString kStandard = QStringLiteral("^Gestione Documenti Standard$");
    ASSERT_TRUE(Menu(p, {QStringLiteral("mnuDocumenti"), QStringLiteral("DocumentiStandard")},
                     [&] { return righe(kStandard).size() >= 3; }));
    ASSERT_TRUE(Premi(p, kStandard, QStringLiteral("#opz2"), [] { return true; }));
    {
        const QStringList celle = cercaEClicca(kStandard, QStringLiteral("relaz"));
        ASSERT_FALSE(celle.isEmpty());
        const QString elenco = p.Testo(kStandard, kElencoDi);
        ASSERT_TRUE(Premi(
            p, kStandard, QStringLiteral("#mnuModifica"),
            [&] { return p.Testo(kStandard, kElencoDi) != elenco; }, 30000));
        const QString intestazione = intestazioneDi(kStandard);
        EXPECT_EQ(intestazione, celle.value(0) + QStringLiteral(" - ") + celle.value(1));
        visti << QStringLiteral("Modifica il documento -> %1").arg(intestazione);
        ASSERT_TRUE(Premi(
            p, kStandard, QStringLiteral("Annulla"), [&] { return p.Testo(kStandard, kElencoDi) == elenco; },
            30000));
    }
    ASSERT_TRUE(Premi(p, kStandard, QStringLiteral("Chiudi"), [&] { return !Aperta(p, kStandard, 200); }));
    std::cout << "what a person sees:\n  " << visti.join(QStringLiteral("\n  ")).toStdString() << "\n";

    ASSERT_TRUE(Premi(
        p, kPrincipale, QStringLiteral("#Toolbar_Esci"), [&] { return !p.InEsecuzione(); }, 30000));
}

TEST_F(StradaElenchi, ElenchiLunghiProspettiEIndiciComeLiVedeUnaPersona) {
    const int anno = QDate::currentDate().year() - 1;
    const QString esercizio = QStringLiteral("DIT/DEMO/Esercizio%1.mdb").arg(anno);
    ProgrammaSuSchermo p(programma(), prova_.percorso());
    ASSERT_TRUE(PrimoAvvio(p));

    // The schedules' list: its scroll bar's thumb at the top on the first rows, at the bottom on
    // the last ones.
    ASSERT_TRUE(Menu(p, {QStringLiteral("mnuNotaIntegrativa"), QStringLiteral("Prospetti")},
                     [&] { return Messaggio(p) || Aperta(p, kProspetti, 300); }));
    if (Messaggio(p)) {
        ASSERT_TRUE(Rispondi(p, QStringLiteral("."), QStringLiteral("L'archivio prospetti è vuoto!"),
                             QStringLiteral("Sì")));
    }
    // A schedule of a thousand rows, written from outside while its list is open.
    const QString id =
        Sql(esercizio, QStringLiteral("SELECT ID FROM Macro WHERE CodiceMacro || '' = 'AT.A'")).value(0);
    ASSERT_GT(id.toInt(), 0) << id.toStdString();
    EXPECT_EQ(Sql(esercizio,
                  QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE "
                                 "i < 1000) INSERT INTO MacroDettagli (IDMacro, Sequenza, Descrizione, "
                                 "Colonna1, Livello, Tipo) SELECT %1, (i - 1) / 4 + 1, 'Riga ' || i, i, 0, "
                                 "'D' FROM n; SELECT count(*) FROM MacroDettagli WHERE IDMacro = %1")
                      .arg(id)),
              QStringList{QStringLiteral("1000")});

    const auto primaRiga = [&]() -> std::optional<Voce> {
        const auto f = p.Attendi(kProspetti, 20000, [](const Finestra& w) {
            return w.Cerca([](const Voce& v) { return v.tipo == QLatin1String("riga"); }).has_value();
        });
        return f ? f->Cerca([](const Voce& v) { return v.tipo == QLatin1String("riga"); }) : std::nullopt;
    }();
    ASSERT_TRUE(primaRiga) << Descrivi(p.Mappa());
    ProgrammaSuSchermo::Clic(primaRiga->Centro());
    for (const auto& [tasto, da, a] : {std::tuple{"Home", 0.0, 0.4}, std::tuple{"End", 0.6, 1.0}}) {
        ProgrammaSuSchermo::Tasti(QString::fromLatin1(tasto));
        double cursore = -2;
        EXPECT_TRUE(attendi(
            [&] {
                cursore = CursoreElenco(p, kProspetti, QStringLiteral("dbgElenco"));
                return cursore >= da && cursore <= a;
            },
            5000))
            << tasto << ": the thumb stands at " << cursore << " of the track "
            << schermo::Conserva(ultimaBarra_, QStringLiteral("barra-prospetti-%1").arg(tasto)).toStdString();
    }

    // While the search box has the keys the side menu's operations stay there, also seconds later
    // (the time a read of the page used to wait in vain).
    const auto prima = Attese(p);
    ASSERT_TRUE(Premi(p, kProspetti, QStringLiteral("#opz3"), [] { return true; }));
    ASSERT_TRUE(Cerca(p, kProspetti, QStringLiteral("crediti verso")));
    EXPECT_TRUE(p.RigaSceltaCon(kProspetti, QStringLiteral("AT.A")));
    EXPECT_TRUE(InVista(p, kProspetti, QStringLiteral("mnuModifica"))) << Descrivi(p.Mappa());
    QThread::msleep(6000);
    EXPECT_TRUE(InVista(p, kProspetti, QStringLiteral("mnuModifica"))) << Descrivi(p.Mappa());
    EXPECT_TRUE(InVista(p, kProspetti, QStringLiteral("mnuAnteprimaRtf")));

    // The schedule opened twice from the search box with Enter. From the search box's first focus
    // on, no read of a page waits inside another, in vain or for seconds (a read stalled so has a
    // bound of 5 seconds: it shows once they are past).
    for (int volta = 1; volta <= 2; ++volta) {
        if (volta == 2) {
            ASSERT_TRUE(Cerca(p, kProspetti, QStringLiteral("crediti verso")));
        }
        QElapsedTimer t;
        t.start();
        ProgrammaSuSchermo::Tasti(QStringLiteral("Return"));
        const bool aperto = attendi(
            [&] {
                const auto f = p.Attendi(kProspetti, 500);
                return f && f->Cerca([](const Voce& v) {
                    return v.tipo == QLatin1String("riga") && v.testo.contains(QStringLiteral("Riga 1 |"));
                });
            },
            30000);
        std::cout << "schedule of 1000 rows, opening " << volta << ": " << t.elapsed() << " ms\n";
        ASSERT_TRUE(aperto) << Descrivi(p.Mappa());
        ASSERT_TRUE(Premi(p, kProspetti, QStringLiteral("Annulla"), [&] {
            const auto f = p.Attendi(kProspetti, 500);
            const auto g =
                f ? f->Cerca(QStringLiteral("controllo"), QStringLiteral("#dbgElenco")) : std::nullopt;
            return g && !g->visibile.isEmpty();
        }));
    }
    ASSERT_TRUE(Premi(p, kProspetti, QStringLiteral("Chiudi"), [&] { return !Aperta(p, kProspetti, 200); }));
    QThread::msleep(6000);
    const auto [annidate, scadute, lente] = Attese(p);
    EXPECT_EQ(annidate, std::get<0>(prima)) << "reads of a page waited for inside another";
    EXPECT_EQ(scadute, std::get<1>(prima)) << "reads of a page that waited in vain";
    EXPECT_EQ(lente, std::get<2>(prima)) << "reads of a page answered only after seconds";

    // The activity codes by code: a code no row begins with takes the list to the next code, one
    // past every code to the last with the balloon. The public ATECO 2007 list: after 47.11.50
    // comes 47.19.10 "Grandi magazzini"; its last code is 99.00.00.
    const QString kCee = QStringLiteral("^Azienda dati Cee$");
    const QString kAteco = QStringLiteral("^Codici Ateco$");
    ASSERT_TRUE(Menu(p, {QStringLiteral("mnuModifica"), QStringLiteral("AziendaDatiCee")},
                     [&] { return Aperta(p, kCee, 300); }));
    ASSERT_TRUE(Premi(p, kCee, QStringLiteral("#txtAteco"), [] { return true; }));
    ProgrammaSuSchermo::Tasti(QStringLiteral("F4"));
    ASSERT_TRUE(Aperta(p, kAteco, 20000)) << Descrivi(p.Mappa());
    ASSERT_TRUE(Premi(p, kAteco, QStringLiteral("#opz1"), [] { return true; }));
    ASSERT_TRUE(Cerca(p, kAteco, QStringLiteral("4712")));
    EXPECT_TRUE(p.RigaSceltaCon(kAteco, QStringLiteral("471910"))) << Descrivi(p.Mappa());
    EXPECT_EQ(p.Fumetto(), QString());
    ASSERT_TRUE(Cerca(p, kAteco, QStringLiteral("999")));
    EXPECT_TRUE(p.RigaSceltaCon(kAteco, QStringLiteral("990000"))) << Descrivi(p.Mappa());
    QString fumetto;
    EXPECT_TRUE(attendi(
        [&] {
            fumetto = p.Fumetto();
            return fumetto.contains(
                QStringLiteral("Nessuna riga dell'elenco inizia con \"999\" né viene dopo: "
                               "l'elenco va all'ultima riga."));
        },
        5000))
        << fumetto.toStdString();
    // Enter on a code past every code chooses nothing; Escape closes the lookup.
    ProgrammaSuSchermo::Tasti(QStringLiteral("Return"));
    EXPECT_TRUE(Aperta(p, kAteco, 2000));
    ProgrammaSuSchermo::Tasti(QStringLiteral("Escape Escape"));
    ASSERT_TRUE(p.AttendiChiusura(kAteco, 10000));
    ASSERT_TRUE(Premi(p, kCee, QStringLiteral("Annulla"), [&] { return !Aperta(p, kCee, 200); }));

    // The ratios' print card shows the rows the printout holds.
    const QString kIndici = QStringLiteral("^Indici di Solidità$");
    const int indici =
        Sql(esercizio, QStringLiteral("SELECT count(*) FROM IndiciBilancio WHERE Tipo = 2 AND Livello > 0"))
            .value(0)
            .toInt();
    ASSERT_GT(indici, 0);
    ASSERT_TRUE(Menu(p, {QStringLiteral("mnuAnalisiIndici"), QStringLiteral("Solidita")},
                     [&] { return Aperta(p, kIndici, 300); }));
    ASSERT_TRUE(Premi(p, kIndici, QStringLiteral("#mnuStampa"), [&] {
        const auto f = p.Attendi(kIndici, 300);
        const auto l = f ? f->Cerca(QStringLiteral("controllo"), QStringLiteral("#lstStampa")) : std::nullopt;
        return l && !l->visibile.isEmpty();
    }));
    QStringList righe;
    EXPECT_TRUE(attendi(
        [&] {
            righe.clear();
            const auto f = p.Attendi(kIndici, 500);
            if (!f) return false;
            int lista = -1;
            for (int i = 0; i < f->voci.size(); ++i)
                if (f->voci[i].nome == QLatin1String("lstStampa")) lista = i;
            for (const Voce& v : f->voci)
                if (v.tipo == QLatin1String("riga") && v.padre == lista && !v.visibile.isEmpty())
                    righe << v.testo;
            return righe.size() == indici;
        },
        5000))
        << righe.join(u'\n').toStdString() << "\n"
        << Descrivi(p.Mappa());
    EXPECT_TRUE(std::any_of(righe.begin(), righe.end(), [](const QString& r) {
        return r.contains(QStringLiteral("Mezzi propri"));
    })) << righe.join(u'\n').toStdString();
    ASSERT_TRUE(Premi(p, kIndici, QStringLiteral("Annulla"), [&] {
        const auto f = p.Attendi(kIndici, 300);
        const auto l = f ? f->Cerca(QStringLiteral("controllo"), QStringLiteral("#lstStampa")) : std::nullopt;
        return f && !l;
    }));
    ASSERT_TRUE(Premi(p, kIndici, QStringLiteral("Annulla"), [&] { return !Aperta(p, kIndici, 200); }));

    ASSERT_TRUE(Premi(
        p, kPrincipale, QStringLiteral("#Toolbar_Esci"), [&] { return !p.InEsecuzione(); }, 30000));
    // Ended by itself with code 0: a sanitizer's report after the last window ends it otherwise.
    EXPECT_TRUE(p.AttendiFine(10000)) << p.Uscita().toStdString();
}

}  // namespace
