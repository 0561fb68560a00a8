// The windows a person closes, reads and answers on the road through the real program (its own
// process on an X server with a window manager, driven only by the pointer and the keys through
// the X server): what was typed in the assistance request and in the new-document wizard is not
// lost without the cards' question; the wizard opens without another window's balloon; a
// document nothing opens is told with its path and the program's windows stay in view; the
// macro picker beside a word processor shows its buttons apart and comes away with the editor;
// the file dialog, the update settings, the help window, the message boxes' keys, "Conferma" of
// "Nuova azienda", the year deletion's field and the tutorial's "Cerca..." as a person finds
// them. Each control is found by the map of windows the program writes on request.
#include "ProgrammaEsterno.h"
#include "archive/RegistroProgramma.h"
#include "notes/ElaboratoreTesti.h"
#include "platform/os/Cartelle.h"
#include "platform/os/Impostazioni.h"
#include "platform/vb/Variante.h"
#include "support/CartellaProva.h"
#include "support/SchermoX.h"
#include "support/ShellSqlcipher.h"

#include <gtest/gtest.h>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>
#include <iostream>

namespace {

using schermo::Aperta;
using schermo::Finestra;
using schermo::Messaggio;
using schermo::ProgrammaSuSchermo;
using schermo::Voce;

const QString kPrincipale = QStringLiteral("^C O R V A N E");
const QString kCorvane = QStringLiteral("^Corvane$");
const QString kDomanda =
    QStringLiteral("Alcuni dati sono stati modificati. Salvare le modifiche prima di chiudere?");

QString programma() {
    return QStringLiteral(CORVANE_BUILD_LIB "/../bin/corvane");
}

std::string Descrivi(const QList<Finestra>& finestre) {
    QString r;
    for (const Finestra& f : finestre) {
        r += QStringLiteral("finestra \"%1\" (%2) %3,%4 %5x%6%7\n")
                 .arg(f.titolo, f.classe)
                 .arg(f.rettangolo.x())
                 .arg(f.rettangolo.y())
                 .arg(f.rettangolo.width())
                 .arg(f.rettangolo.height())
                 .arg(f.attiva ? QStringLiteral(" attiva") : QString());
        for (const Voce& v : f.voci) {
            if (v.tipo == QLatin1String("finestra") || v.visibile.isEmpty()) continue;
            if (v.testo.isEmpty() && v.nome.isEmpty()) continue;
            r += QStringLiteral("  %1 %2 #%3 \"%4\" @%5,%6%7\n")
                     .arg(v.tipo, v.classe, v.nome, v.Letto().left(60))
                     .arg(v.Centro().x())
                     .arg(v.Centro().y())
                     .arg(v.abilitato ? QString() : QStringLiteral(" (disabilitato)"));
        }
    }
    return r.toStdString();
}

class StradaFinestre : public ::testing::Test {
  protected:
    void SetUp() override {
        SCHERMO_RICHIESTO();
        if (!QFileInfo(programma()).isExecutable()) GTEST_SKIP() << "program not built";
        if (QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("version")}) != 0)
            GTEST_SKIP() << "xdotool missing (bash scripts/setup.sh)";
        os::ImpostaCartellaCondivisa(QStringLiteral(CORVANE_BUILD_SHARE "/"));
        dati_ = prova_.file("home/ARCHIVI.QD/Corvane/");
    }
    void TearDown() override {
        os::ImpostaCartellaCondivisa(QString());
        if (!passi_.isEmpty()) std::cout << "road:\n  " << passi_.join("\n  ").toStdString() << "\n";
        if (!visti_.isEmpty())
            std::cout << "what a person sees (item | seen):\n  " << visti_.join("\n  ").toStdString() << "\n";
    }

    QStringList Sql(const QString& archivio, const QString& sql) const {
        return RigheSqlcipher(dati_ + archivio, os::PasswordArchivi(), sql);
    }
    QString TestoMessaggio(const Finestra& m) {
        const auto v = m.Cerca(QString(), QStringLiteral("#qt_msgbox_label"));
        return v ? v->testo : QString();
    }
    std::optional<Voce> Controllo(ProgrammaSuSchermo& p, const QString& titolo, const QString& nome,
                                  int ms = 2000) {
        const auto f = p.Attendi(titolo, ms);
        return f ? f->Cerca(QString(), QStringLiteral("#") + nome) : std::nullopt;
    }

    // Clicks the item of the window (by read caption, or "#name"); the effect must follow.
    bool Premi(ProgrammaSuSchermo& p, const QString& titolo, const QString& testo,
               const std::function<bool()>& effetto, int ms = 10000) {
        return schermo::Premi(p, titolo, testo, effetto, ms, {"", Descrivi});
    }
    bool Menu(ProgrammaSuSchermo& p, const QStringList& voci, const std::function<bool()>& effetto) {
        return schermo::Menu(p, voci, effetto,
                             [&](const QString& testo, const std::function<bool()>& e) {
                                 return Premi(p, kPrincipale, testo, e);
                             },
                             {"", Descrivi});
    }
    // Clicks a field and types into it; true once the field reads the text.
    bool Digita(ProgrammaSuSchermo& p, const QString& titolo, const QString& campo, const QString& testo) {
        std::optional<Voce> voce;
        if (!p.Attendi(titolo, 20000, [&](const Finestra& f) {
                voce = f.Cerca(QString(), QStringLiteral("#") + campo);
                return voce && voce->abilitato;
            })) {
            ADD_FAILURE() << "no field " << campo.toStdString() << "\n" << Descrivi(p.Mappa());
            return false;
        }
        ProgrammaSuSchermo::Clic(voce->Centro());
        for (int volta = 0; volta < 2; ++volta) {
            ProgrammaSuSchermo::Tasti(QStringLiteral("ctrl+a"));
            ProgrammaSuSchermo::Scrivi(testo);
            if (schermo::AttendiChe([&] { return p.Testo(titolo, campo) == testo; }, 5000)) return true;
        }
        ADD_FAILURE() << campo.toStdString() << " does not read " << testo.toStdString() << " but "
                      << p.Testo(titolo, campo).toStdString();
        return false;
    }
    // Premi on the program, for the steps shared by the roads.
    schermo::PremiIn PremiSu(ProgrammaSuSchermo& p) {
        return [this, &p](const QString& titolo, const QString& testo, const std::function<bool()>& effetto) {
            return Premi(p, titolo, testo, effetto);
        };
    }
    // The message box of the title that says the text: answered by its button, clicked or (with
    // perTasto) by the Alt key of its caption.
    bool Rispondi(ProgrammaSuSchermo& p, const QString& titolo, const QString& testo, const QString& pulsante,
                  bool perTasto = false) {
        return schermo::Rispondi(p, titolo, testo, pulsante, {"", Descrivi}, perTasto);
    }
    // Closes the window as its title bar's X does.
    void ChiudiDallaBarra(ProgrammaSuSchermo& p, const QString& titolo) {
        const auto f = p.Attendi(titolo, 2000);
        if (!f) return;
        schermo::Xdotool(
            {QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(f->id)});
        ProgrammaSuSchermo::Tasti(QStringLiteral("alt+F4"));
    }
    // The first start: the data folder confirmed by pointer, DEMO in line, the about box gone.
    bool PrimoAvvio(ProgrammaSuSchermo& p) { return schermo::PrimoAvvio(p, PremiSu(p), {"", Descrivi}); }
    // The main window mapped as a person sees it (not minimised).
    bool PrincipaleInVista() { return !schermo::FinestreX(QStringLiteral("^C O R V A N E")).isEmpty(); }

    // The message box that says the text: its button under the pointer, as the X server has it
    // (read by xdotool once the wait window's delay is long past, inside the question's own
    // wait), then clicked; true once the box has gone.
    bool SopraEClicca(ProgrammaSuSchermo& p, const QString& testo, const QString& pulsante) {
        std::optional<Finestra> m;
        if (!schermo::AttendiChe([&] { return (m = Messaggio(p)) && TestoMessaggio(*m).contains(testo); },
                                 60000)) {
            ADD_FAILURE() << "no message \"" << testo.toStdString() << "\"\n" << Descrivi(p.Mappa());
            return false;
        }
        QThread::msleep(1500);
        m = Messaggio(p);
        const auto b = m ? m->Cerca(QStringLiteral("controllo"), pulsante) : std::nullopt;
        if (!b) {
            ADD_FAILURE() << "no button " << pulsante.toStdString() << "\n" << Descrivi(p.Mappa());
            return false;
        }
        const unsigned long sotto = schermo::FinestraSottoIlPuntatore(b->Centro());
        const QList<Finestra> finestre = p.Mappa(8000, false);
        QString nome;
        for (const Finestra& f : finestre)
            if (f.id == sotto) nome = f.titolo + QStringLiteral(" (") + f.classe + u')';
        EXPECT_EQ(sotto, m->id) << "under the pointer at \"" << pulsante.toStdString() << "\" of \""
                                << testo.toStdString() << "\" lies " << nome.toStdString() << "\n"
                                << Descrivi(finestre);
        Visto(QStringLiteral("\"%1\", pulsante %2").arg(testo, pulsante),
              QStringLiteral("sotto il puntatore: %1")
                  .arg(sotto == m->id ? QStringLiteral("la domanda") : nome));
        ProgrammaSuSchermo::Clic(b->Centro());
        return schermo::AttendiChe(
            [&] {
                const auto n = Messaggio(p);
                return !n || !TestoMessaggio(*n).contains(testo);
            },
            10000);
    }

    void Passo(const QString& nome) { passi_ << nome; }
    void Visto(const QString& cosa, const QString& visto) { visti_ << cosa + QStringLiteral(" | ") + visto; }

    CartellaProva prova_;
    QString dati_;
    QStringList passi_, visti_;
};

// The questions and messages of a work that shows the wait window stand on top of it: at the
// centre of each button the X server has the question's window under the pointer (read by xdotool,
// once the wait window's delay is long past), and a click there goes on. The take-over of the
// previous year in the balance window: its question, then DEMO's one year has no previous year;
// the restore of a backup over the company in use, its question before the replacement.
TEST_F(StradaFinestre, LeDomandeDelLavoroStannoSopraLAttesa) {
    ProgrammaSuSchermo p(programma(), prova_.percorso());
    ASSERT_TRUE(PrimoAvvio(p));
    const QString kBilancio = QStringLiteral("^Gestione Importi di Bilancio$");
    ASSERT_TRUE(Premi(p, kPrincipale, QStringLiteral("#Toolbar_GestioneBilancio"),
                      [&] { return Aperta(p, kBilancio, 300); }));
    ASSERT_TRUE(Premi(
        p, kBilancio, QStringLiteral("#mnuAnnoPrecedente"), [&] { return Messaggio(p).has_value(); }, 30000));
    EXPECT_TRUE(
        SopraEClicca(p, QStringLiteral("L'esercizio precedente non è presente"), QStringLiteral("OK")));
    ASSERT_TRUE(Premi(p, kBilancio, QStringLiteral("Annulla"), [&] { return !Aperta(p, kBilancio, 200); }));
    Passo(QStringLiteral("ripresa dell'anno precedente senza anno precedente: il messaggio sopra l'attesa"));

    // The next year, put in line: its take-over of the previous year asks first.
    const int anno = QDate::currentDate().year() - 1;
    const QString kEsercizio = QStringLiteral("^Nuovo esercizio$");
    ASSERT_TRUE(Menu(p,
                     {QStringLiteral("mnuFile"), QStringLiteral("Nuovo"), QStringLiteral("NuovoEsercizio")},
                     [&] { return Aperta(p, kEsercizio, 300); }));
    ASSERT_TRUE(Premi(p, kEsercizio, QStringLiteral("Conferma"), [&] { return Messaggio(p).has_value(); }));
    ASSERT_TRUE(Rispondi(p, kEsercizio, QStringLiteral("creato con successo"), QStringLiteral("OK")));
    ASSERT_TRUE(p.AttendiChiusura(kEsercizio, 10000));
    ASSERT_TRUE(Premi(p, kPrincipale, QStringLiteral("#Toolbar_GestioneBilancio"),
                      [&] { return Aperta(p, kBilancio, 300); }));
    ASSERT_TRUE(Premi(
        p, kBilancio, QStringLiteral("#mnuAnnoPrecedente"), [&] { return Messaggio(p).has_value(); }, 30000));
    {
        const auto m = Messaggio(p);
        ASSERT_TRUE(m);
        EXPECT_EQ(m->titolo, QStringLiteral("Ripresa valori al 31/12/%1 (anno precedente)").arg(anno));
    }
    EXPECT_TRUE(
        SopraEClicca(p, QStringLiteral("i valori di bilancio al 31/12/%1").arg(anno), QStringLiteral("Sì")));
    Passo(QStringLiteral("ripresa dell'anno precedente: la domanda sopra l'attesa"));
    ASSERT_TRUE(schermo::AttendiChe([&] { return !Messaggio(p).has_value(); }, 30000)) << Descrivi(p.Mappa());
    ASSERT_TRUE(Premi(p, kBilancio, QStringLiteral("Annulla"),
                      [&] { return !Aperta(p, kBilancio, 200) || Messaggio(p); }));
    if (Messaggio(p)) {
        EXPECT_TRUE(Rispondi(p, kCorvane, QString(), QStringLiteral("No")));
    }
    ASSERT_TRUE(p.AttendiChiusura(kBilancio, 10000));

    // A backup of DEMO by the wizard, then its restore over the DEMO in use: the restore's question
    // stands above its wait window, and "Sì" puts the copy in place (the folder in use kept as
    // DEMO.BAK).
    const QString kCopia = QStringLiteral("^Copia di sicurezza guidata$");
    const QString chiavetta = prova_.file(QStringLiteral("chiavetta"));
    QDir().mkpath(chiavetta);
    const auto passo = [&](const QString& t) {
        return [&p, &kCopia, t] {
            const auto f = p.Attendi(kCopia, 300);
            return f && f->Cerca(QStringLiteral("controllo"), t).has_value();
        };
    };
    ASSERT_TRUE(Premi(p, kPrincipale, QStringLiteral("#Toolbar_CopiaDiSicurezza"),
                      [&] { return Aperta(p, kCopia, 300); }));
    ASSERT_TRUE(
        Premi(p, kCopia, QStringLiteral("Avanti >"), passo(QStringLiteral("Selezione copia di sicurezza"))));
    ASSERT_TRUE(Premi(p, kCopia, QStringLiteral("Avanti >"),
                      passo(QStringLiteral("Elementi di cui eseguire la copia di sicurezza"))));
    ASSERT_TRUE(Premi(p, kCopia, QStringLiteral("Avanti >"),
                      passo(QStringLiteral("Destinazione copia di sicurezza"))));
    ASSERT_TRUE(Digita(p, kCopia, QStringLiteral("txtTarget"), chiavetta));
    ASSERT_TRUE(Premi(p, kCopia, QStringLiteral("Avanti >"),
                      passo(QStringLiteral("Descrizione copia di sicurezza"))));
    ASSERT_TRUE(Premi(p, kCopia, QStringLiteral("Avanti >"), passo(chiavetta)));
    ASSERT_TRUE(Premi(p, kCopia, QStringLiteral("Fine"), [&] { return !Aperta(p, kCopia, 200); }));
    ASSERT_TRUE(Rispondi(p, QStringLiteral("^Copia di sicurezza$"),
                         QStringLiteral("Copia di sicurezza completata nel file"), QStringLiteral("OK")));
    const QString copia = chiavetta + QStringLiteral("/Corvane.QDB");
    ASSERT_TRUE(schermo::AttendiChe([&] { return QFileInfo(copia).size() > 0; }, 10000));
    Passo(QStringLiteral("copia di sicurezza di DEMO con la procedura guidata"));

    const QString kScelta = QStringLiteral("^Selezionare la copia di sicurezza da ripristinare$");
    ASSERT_TRUE(Menu(p, {QStringLiteral("mnuStrumenti"), QStringLiteral("RipristinoCopia")},
                     [&] { return Aperta(p, kScelta, 300); }));
    ASSERT_TRUE(Digita(p, kScelta, QStringLiteral("fileNameEdit"), copia));
    ProgrammaSuSchermo::Tasti(QStringLiteral("Return"));
    const QString kElementi = QStringLiteral("^Ripristino copie$");
    ASSERT_TRUE(p.Attendi(kElementi, 30000, [](const Finestra& f) {
        return f.classe != QLatin1String("QMessageBox") &&
               f.Cerca(QString(), QStringLiteral("#cmdRipristina")).has_value();
    })) << Descrivi(p.Mappa());
    ASSERT_TRUE(Premi(
        p, kElementi, QStringLiteral("#cmdRipristina"), [&] { return Messaggio(p).has_value(); }, 60000));
    EXPECT_TRUE(
        SopraEClicca(p, QStringLiteral("L'azienda DEMO esistente sarà sostituita"), QStringLiteral("Sì")));
    Passo(QStringLiteral("ripristino sopra DEMO: la domanda sopra l'attesa"));
    EXPECT_TRUE(
        schermo::AttendiChe([&] { return QFileInfo(dati_ + QStringLiteral("DIT/DEMO.BAK")).isDir(); }, 60000))
        << "\"Sì\" replaced DEMO, the folder in use kept as DEMO.BAK\n"
        << Descrivi(p.Mappa());
    ASSERT_TRUE(
        schermo::AttendiChe([&] { return !Messaggio(p).has_value() && !Aperta(p, kElementi, 200); }, 60000))
        << Descrivi(p.Mappa());

    ASSERT_TRUE(Premi(
        p, kPrincipale, QStringLiteral("#Toolbar_Esci"), [&] { return !p.InEsecuzione(); }, 30000));
}

// The new-document wizard's preview of a standard document whose text holds a comparison table
// of the balance ("Il valore della produzione ... [@CEE_/2EC.A]" of the shareholders' meeting
// minutes): each heading reads whole where the preview lays it out, the current year and the
// previous one apart ("Saldo al 31/12/2025" beside "Saldo al 31/12/2024"), each on one line of
// its cell and the two cells side by side.
TEST_F(StradaFinestre, LAnteprimaDelDocumentoMostraIntereLeIntestazioni) {
    const int anno = QDate::currentDate().year() - 1;
    ProgrammaSuSchermo p(programma(), prova_.percorso());
    ASSERT_TRUE(PrimoAvvio(p));
    const QString kDocumenti = QStringLiteral("^Elaborazione / Gestione Documenti$");
    const QString kWizard = QStringLiteral("^Elaborazione guidata nuovo documento$");
    ASSERT_TRUE(Menu(p, {QStringLiteral("mnuDocumenti"), QStringLiteral("ElaborazioneDocumenti")},
                     [&] { return Aperta(p, kDocumenti, 300); }));
    ASSERT_TRUE(
        Premi(p, kDocumenti, QStringLiteral("#mnuAggiungi"), [&] { return Aperta(p, kWizard, 300); }));
    ASSERT_TRUE(Premi(p, kWizard, QStringLiteral("Avanti >"),
                      [&] { return Controllo(p, kWizard, QStringLiteral("chkPreleva"), 300).has_value(); }));
    const auto verbale = [](const Voce& v) {
        return v.tipo == QLatin1String("riga") &&
               v.testo.contains(QStringLiteral("assemblea ordinaria"), Qt::CaseInsensitive);
    };
    std::optional<Voce> riga;
    ASSERT_TRUE(p.Attendi(kWizard, 20000, [&](const Finestra& f) {
        riga = f.Cerca(verbale);
        return riga && !riga->visibile.isEmpty();
    })) << Descrivi(p.Mappa());
    ProgrammaSuSchermo::Clic(riga->Centro());
    ASSERT_TRUE(schermo::AttendiChe(
        [&] {
            const auto f = p.Attendi(kWizard, 500);
            const auto r = f ? f->Cerca(verbale) : std::nullopt;
            return r && r->spuntato == 1;
        },
        10000))
        << Descrivi(p.Mappa());
    ASSERT_TRUE(Premi(p, kWizard, QStringLiteral("Avanti >"),
                      [&] { return Controllo(p, kWizard, QStringLiteral("txtTitolo"), 300).has_value(); }));
    ASSERT_TRUE(Digita(p, kWizard, QStringLiteral("txtTitolo"), QStringLiteral("Verbale di prova")));
    ASSERT_TRUE(Premi(p, kWizard, QStringLiteral("Avanti >"),
                      [&] { return Controllo(p, kWizard, QStringLiteral("txtNote"), 300).has_value(); }));
    ASSERT_TRUE(Premi(p, kWizard, QStringLiteral("Avanti >"),
                      [&] { return Controllo(p, kWizard, QStringLiteral("chkApri"), 300).has_value(); }));
    if (Controllo(p, kWizard, QStringLiteral("chkApri"))->spuntato == 1) {
        ASSERT_TRUE(Premi(p, kWizard, QStringLiteral("#chkApri"), [&] {
            const auto c = Controllo(p, kWizard, QStringLiteral("chkApri"), 300);
            return c && c->spuntato == 0;
        }));
    }
    const QString kAnteprima = QStringLiteral("^Anteprima: Verbale di prova$");
    ASSERT_TRUE(Premi(
        p, kWizard, QStringLiteral("Fine"), [&] { return Aperta(p, kAnteprima, 300); }, 30000));
    QList<Voce> intestazioni;
    const auto f = p.Attendi(kAnteprima, 20000, [&](const Finestra& w) {
        intestazioni.clear();
        for (const Voce& v : w.voci)
            if (v.tipo == QLatin1String("cella") && v.testo.startsWith(QStringLiteral("Saldo al")))
                intestazioni << v;
        return intestazioni.size() == 2;
    });
    ASSERT_TRUE(f) << Descrivi(p.Mappa());
    const QStringList attese{QStringLiteral("Saldo al 31/12/%1").arg(anno),
                             QStringLiteral("Saldo al 31/12/%1").arg(anno - 1)};
    QStringList lette;
    for (const Voce& v : intestazioni) lette << v.testo;
    EXPECT_EQ(lette.join(QStringLiteral(" | ")).toStdString(),
              attese.join(QStringLiteral(" | ")).toStdString());
    // What the screen shows there, kept for the reader.
    schermo::Conserva(
        schermo::AfferraArea(
            intestazioni[0].rettangolo.united(intestazioni[1].rettangolo).adjusted(-20, -10, 20, 40)),
        QStringLiteral("anteprima-intestazioni"));
    // One line each: as tall as a cell of the amounts' row under it.
    const auto importo = f->Cerca([&](const Voce& v) {
        return v.tipo == QLatin1String("cella") &&
               v.nome == intestazioni[0].nome.chopped(3) + QStringLiteral("1,0");
    });
    ASSERT_TRUE(importo) << Descrivi({*f});
    for (const Voce& v : intestazioni) {
        EXPECT_FALSE(v.visibile.isEmpty()) << v.testo.toStdString() << " in view";
        EXPECT_LE(v.rettangolo.height(), importo->rettangolo.height() + 1)
            << v.testo.toStdString() << " on one line";
    }
    EXPECT_LT(intestazioni[0].rettangolo.right(), intestazioni[1].rettangolo.left());
    Visto(QStringLiteral("intestazioni della tabella nell'anteprima del verbale"),
          QStringLiteral("\"%1\" %2x%3 | \"%4\" %5x%6 (riga degli importi alta %7)")
              .arg(lette.value(0))
              .arg(intestazioni[0].rettangolo.width())
              .arg(intestazioni[0].rettangolo.height())
              .arg(lette.value(1))
              .arg(intestazioni[1].rettangolo.width())
              .arg(intestazioni[1].rettangolo.height())
              .arg(importo->rettangolo.height()));
    ASSERT_TRUE(Premi(p, kAnteprima, QStringLiteral("Chiudi"), [&] { return !Aperta(p, kAnteprima, 200); }));
    EXPECT_TRUE(p.AttendiChiusura(kWizard, 10000));
    ASSERT_TRUE(Premi(p, kDocumenti, QStringLiteral("Chiudi"), [&] { return !Aperta(p, kDocumenti, 200); }));
    ASSERT_TRUE(Premi(
        p, kPrincipale, QStringLiteral("#Toolbar_Esci"), [&] { return !p.InEsecuzione(); }, 30000));
    EXPECT_TRUE(p.AttendiFine(10000)) << p.Uscita().toStdString();
}

TEST_F(StradaFinestre, ChiusureDomandeEFinestreComeLeVedeUnaPersona) {
    const QString anno = QString::number(QDate::currentDate().year() - 1);
    const QString esercizio = QStringLiteral("DIT/DEMO/Esercizio%1.mdb").arg(anno);
    ProgrammaSuSchermo p(programma(), prova_.percorso());
    ASSERT_TRUE(PrimoAvvio(p));
    Passo(QStringLiteral("primo avvio con DEMO"));

    // The tutorial's "Cerca..." box: under the menu bar, left of the window's centre.
    {
        const auto f = p.Attendi(kPrincipale, 5000);
        ASSERT_TRUE(f);
        const auto cerca = f->Cerca(QString(), QStringLiteral("#txtRicerca"));
        const auto menu = f->Cerca(QString(), QStringLiteral("#ToolbarMenu"));
        ASSERT_TRUE(cerca && menu);
        EXPECT_LT(cerca->Centro().x(), f->rettangolo.center().x()) << "left of the centre";
        EXPECT_GE(cerca->visibile.top(), menu->visibile.bottom()) << "under the menu bar";
        Visto(QStringLiteral("casella Cerca..."), QStringLiteral("x %1 su %2, sotto la barra dei menu")
                                                      .arg(cerca->Centro().x())
                                                      .arg(f->rettangolo.width()));
    }

    // The assistance request, typed: "Annulla" asks; "Annulla" of the question keeps it all; Esc
    // asks again, and "No", by its Alt key, leaves the window.
    const QString kAssistenza = QStringLiteral("^Servizio assistenza$");
    ASSERT_TRUE(Menu(p, {QStringLiteral("mnuStrumenti"), QStringLiteral("ServizioAssistenza")},
                     [&] { return Aperta(p, kAssistenza, 300); }));
    ASSERT_TRUE(Premi(p, kAssistenza, QStringLiteral("#itmONScheda2"), [&] {
        return Controllo(p, kAssistenza, QStringLiteral("txtMittente"), 300).has_value();
    }));
    const struct {
        const char* campo;
        const char* testo;
    } richiesta[] = {{"txtMittente", "Rossi srl"},
                     {"txtUtente", "Mario"},
                     {"txtOggetto", "Stampa del bilancio"},
                     {"txtProblema", "La stampa del bilancio si ferma alla seconda pagina"}};
    for (const auto& r : richiesta)
        ASSERT_TRUE(Digita(p, kAssistenza, QString::fromLatin1(r.campo), QString::fromUtf8(r.testo)));
    ASSERT_TRUE(Premi(p, kAssistenza, QStringLiteral("Annulla"), [&] { return Messaggio(p).has_value(); }));
    ASSERT_TRUE(Rispondi(p, kCorvane, kDomanda, QStringLiteral("Annulla")));
    EXPECT_TRUE(Aperta(p, kAssistenza, 2000)) << "the request stays";
    for (const auto& r : richiesta)
        EXPECT_EQ(p.Testo(kAssistenza, QString::fromLatin1(r.campo)), QString::fromUtf8(r.testo)) << r.campo;
    ProgrammaSuSchermo::Tasti(QStringLiteral("Escape"));
    ASSERT_TRUE(Rispondi(p, kCorvane, kDomanda, QStringLiteral("No"), true));
    EXPECT_TRUE(p.AttendiChiusura(kAssistenza, 10000));
    Visto(QStringLiteral("Annulla ed Esc sulla richiesta scritta"),
          QStringLiteral("la domanda, poi la scelta"));
    Passo(QStringLiteral("richiesta di assistenza: la domanda prima di chiudere"));

    // The new-document wizard from the year's documents: no balloon of the window behind on any
    // step; the title and comment typed; Esc asks ("Annulla" keeps them), the title bar asks
    // ("No" closes, nothing made).
    const QString kDocumenti = QStringLiteral("^Elaborazione / Gestione Documenti$");
    const QString kWizard = QStringLiteral("^Elaborazione guidata nuovo documento$");
    const QString righe = QStringLiteral("SELECT count(*) FROM CatalogoDocumenti");
    const QStringList prima = Sql(esercizio, righe);
    ASSERT_TRUE(Menu(p, {QStringLiteral("mnuDocumenti"), QStringLiteral("ElaborazioneDocumenti")},
                     [&] { return Aperta(p, kDocumenti, 300); }));
    ASSERT_TRUE(
        Premi(p, kDocumenti, QStringLiteral("#mnuAggiungi"), [&] { return Aperta(p, kWizard, 300); }));
    QStringList fumetti;
    const auto guardaFumetto = [&](const char* passo) {
        QThread::msleep(300);
        const QString f = p.Fumetto();
        if (!f.isEmpty()) fumetti << QString::fromLatin1(passo) + QStringLiteral(": ") + f;
    };
    guardaFumetto("introduzione");
    ASSERT_TRUE(Premi(p, kWizard, QStringLiteral("Avanti >"),
                      [&] { return Controllo(p, kWizard, QStringLiteral("chkPreleva"), 300).has_value(); }));
    guardaFumetto("documento di origine");
    ASSERT_TRUE(Premi(p, kWizard, QStringLiteral("#chkPreleva"), [&] {
        const auto c = Controllo(p, kWizard, QStringLiteral("chkPreleva"), 300);
        return c && c->spuntato == 0;
    }));
    ASSERT_TRUE(Premi(p, kWizard, QStringLiteral("Avanti >"),
                      [&] { return Controllo(p, kWizard, QStringLiteral("txtTitolo"), 300).has_value(); }));
    guardaFumetto("titolo");
    ASSERT_TRUE(Digita(p, kWizard, QStringLiteral("txtTitolo"), QStringLiteral("Verbale della riunione")));
    ASSERT_TRUE(Premi(p, kWizard, QStringLiteral("Avanti >"),
                      [&] { return Controllo(p, kWizard, QStringLiteral("txtNote"), 300).has_value(); }));
    guardaFumetto("commento");
    ASSERT_TRUE(Digita(p, kWizard, QStringLiteral("txtNote"), QStringLiteral("Da firmare")));
    EXPECT_TRUE(fumetti.isEmpty()) << fumetti.join('\n').toStdString();
    Visto(QStringLiteral("fumetti sulla procedura guidata"),
          fumetti.isEmpty() ? QStringLiteral("nessuno") : fumetti.join(QStringLiteral("; ")));
    ProgrammaSuSchermo::Tasti(QStringLiteral("Escape"));
    ASSERT_TRUE(Rispondi(p, kCorvane, kDomanda, QStringLiteral("Annulla")));
    EXPECT_TRUE(Aperta(p, kWizard, 2000));
    EXPECT_EQ(p.Testo(kWizard, QStringLiteral("txtNote")), QStringLiteral("Da firmare"));
    ChiudiDallaBarra(p, kWizard);
    ASSERT_TRUE(Rispondi(p, kCorvane, kDomanda, QStringLiteral("No")));
    EXPECT_TRUE(p.AttendiChiusura(kWizard, 10000));
    EXPECT_EQ(Sql(esercizio, righe), prima) << "nothing made";
    ASSERT_TRUE(Premi(p, kDocumenti, QStringLiteral("Chiudi"), [&] { return !Aperta(p, kDocumenti, 200); }));
    Passo(QStringLiteral("procedura guidata: nessun fumetto, la domanda prima di chiudere"));

    // "Apri documento" on a standard document that no program opens: the path, the cause and a
    // copy offered, the program's windows in view and no picker; "Sì" brings the save dialog, in
    // Italian ("Cartella" for a folder); cancelled.
    const QString kStandard = QStringLiteral("^Gestione Documenti Standard$");
    const QString documento =
        dati_ + QStringLiteral("DOC/VERBALEDIASSEMBLEAORDINARIADIAPPROVAZIONEDELBILANCIO.rtf");
    ASSERT_TRUE(QFileInfo(documento).isFile()) << documento.toStdString();
    if (!ElaboratoreTesti::ComandoPer(documento).programma.isEmpty())
        // A word processor with its windows is installed here: one that cannot start stands for none.
        RegistroProgramma::ScriviRegistro(QStringLiteral("ElaboratoreTesti"),
                                          vb::Variante(QStringLiteral("/nessuna/cartella/elaboratore")));
    ASSERT_TRUE(Menu(p, {QStringLiteral("mnuDocumenti"), QStringLiteral("DocumentiStandard")},
                     [&] { return Aperta(p, kStandard, 300); }));
    // The document's card, from the list (the card's own heading tells which of the two shows).
    const QString kElencoStandard = QStringLiteral("Elenco dei documenti standard");
    const auto apriScheda = [&] {
        std::optional<Voce> riga;
        ASSERT_TRUE(p.Attendi(kStandard, 30000, [&](const Finestra& f) {
            const auto titolo = f.Cerca(QString(), QStringLiteral("#etcTitolo"));
            riga = f.Cerca([](const Voce& v) {
                return v.tipo == QLatin1String("riga") && v.testo.startsWith(QStringLiteral("1 | "));
            });
            return titolo && titolo->testo == kElencoStandard && riga && !riga->visibile.isEmpty();
        })) << Descrivi(p.Mappa());
        ProgrammaSuSchermo::DoppioClic(riga->Centro());
        ASSERT_TRUE(schermo::AttendiChe(
            [&] { return p.Testo(kStandard, QStringLiteral("etcTitolo")) != kElencoStandard; }, 10000))
            << Descrivi(p.Mappa());
    };
    apriScheda();
    ASSERT_TRUE(Premi(
        p, kStandard, QStringLiteral("#etcLabel4"), [&] { return Messaggio(p).has_value(); }, 20000));
    {
        const auto m = Messaggio(p);
        ASSERT_TRUE(m);
        const QString t = TestoMessaggio(*m);
        EXPECT_TRUE(t.startsWith(QStringLiteral("Nessun programma ha aperto il file\n") + documento) ||
                    t.startsWith(QStringLiteral("Nessun programma ha aperto il file\r\n") + documento))
            << t.toStdString();
        EXPECT_TRUE(t.contains(QStringLiteral("Vuoi salvarne una copia"))) << t.toStdString();
        EXPECT_TRUE(PrincipaleInVista()) << "the main window stays in view";
        EXPECT_TRUE(schermo::FinestreX(QStringLiteral("^M A C R O$")).isEmpty()) << "no picker";
        Visto(QStringLiteral("Apri documento senza videoscrittura"), t.simplified().left(160));
    }
    ASSERT_TRUE(
        Rispondi(p, kStandard, QStringLiteral("Nessun programma ha aperto il file"), QStringLiteral("Sì")));
    {
        QStringList righeDialogo;
        const auto dialogo = p.Attendi(QStringLiteral("salva una copia$"), 20000, [&](const Finestra& f) {
            righeDialogo.clear();
            for (const Voce& v : f.voci)
                if (v.tipo == QLatin1String("riga") && !v.visibile.isEmpty()) righeDialogo << v.testo;
            return !righeDialogo.isEmpty();
        });
        ASSERT_TRUE(dialogo) << Descrivi(p.Mappa());
        EXPECT_TRUE(righeDialogo.filter(QStringLiteral("Folder")).isEmpty())
            << righeDialogo.join('\n').toStdString();
        const QStringList cartelle = righeDialogo.filter(QStringLiteral("ARCHIVI.QD"));
        ASSERT_FALSE(cartelle.isEmpty()) << righeDialogo.join('\n').toStdString();
        EXPECT_TRUE(cartelle.first().contains(QStringLiteral("Cartella"))) << cartelle.first().toStdString();
        Visto(QStringLiteral("dialogo salva una copia, riga di una cartella"), cartelle.first());
        ProgrammaSuSchermo::Tasti(QStringLiteral("Escape"));
        EXPECT_TRUE(p.AttendiChiusura(QStringLiteral("salva una copia$"), 10000));
    }
    EXPECT_TRUE(PrincipaleInVista());
    Passo(QStringLiteral("apri documento senza videoscrittura: percorso, causa, copia, finestre in vista"));

    // With a word processor set, one that stays open until the test closes it: the picker, its
    // card expanded, shows its buttons apart and its rows whole; once the editor has gone, the
    // picker goes and the main window comes back.
    const QString chiusura = prova_.file("chiudi-elaboratore");
    const QString elaboratore = prova_.scrivi(
        "elaboratore.sh", "#!/bin/sh\nwhile [ ! -e '" + chiusura.toUtf8() + "' ]; do sleep 0.2; done\n");
    QFile::setPermissions(elaboratore,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    RegistroProgramma::ScriviRegistro(QStringLiteral("ElaboratoreTesti"), vb::Variante(elaboratore));
    // "Apri documento" saved the card and went back to the list.
    apriScheda();
    const QString kMacro = QStringLiteral("^M A C R O$");
    ASSERT_TRUE(Premi(
        p, kStandard, QStringLiteral("#etcLabel4"), [&] { return Aperta(p, kMacro, 300); }, 20000));
    ASSERT_TRUE(Premi(p, kMacro, QStringLiteral("#etcMacro"), [&] {
        const auto b = Controllo(p, kMacro, QStringLiteral("cmdButton2"), 300);
        return b && !b->visibile.isEmpty();
    }));
    {
        std::optional<Finestra> f;
        ASSERT_TRUE(schermo::AttendiChe(
            [&] {
                f = p.Attendi(kMacro, 500);
                return f && f->Cerca([](const Voce& v) { return v.tipo == QLatin1String("riga"); });
            },
            20000));
        QList<std::pair<QString, QRect>> pulsanti;
        for (const char* nome : {"cmdButton0", "cmdButton1", "cmdButton2"})
            if (const auto b = f->Cerca(QString(), QStringLiteral("#") + QString::fromLatin1(nome)))
                if (!b->visibile.isEmpty()) pulsanti.append({b->Letto(), b->visibile});
        ASSERT_EQ(pulsanti.size(), 3) << Descrivi({*f});
        for (int i = 0; i < 3; ++i)
            for (int j = i + 1; j < 3; ++j)
                EXPECT_FALSE(pulsanti[i].second.intersects(pulsanti[j].second))
                    << pulsanti[i].first.toStdString() << " over " << pulsanti[j].first.toStdString();
        QStringList tagliati;
        for (const Voce& v : f->voci)
            for (const auto& [intero, visto] : v.tagli) tagliati << intero + QStringLiteral(" -> ") + visto;
        EXPECT_TRUE(tagliati.isEmpty()) << tagliati.join('\n').toStdString();
        Visto(QStringLiteral("selettore delle macro aperto"),
              QStringLiteral("%1x%2, pulsanti %3 / %4 / %5 separati, righe intere")
                  .arg(f->rettangolo.width())
                  .arg(f->rettangolo.height())
                  .arg(pulsanti[2].first, pulsanti[0].first, pulsanti[1].first));
    }
    {
        QFile fine(chiusura);
        ASSERT_TRUE(fine.open(QIODevice::WriteOnly));
    }
    EXPECT_TRUE(p.AttendiChiusura(kMacro, 20000)) << "the picker goes with the editor";
    EXPECT_TRUE(schermo::AttendiChe([&] { return PrincipaleInVista(); }, 20000))
        << "the main window comes back";
    RegistroProgramma::ScriviRegistro(QStringLiteral("ElaboratoreTesti"), vb::Variante(QString()));
    ASSERT_TRUE(Premi(p, kStandard, QStringLiteral("Chiudi"), [&] { return !Aperta(p, kStandard, 200); }));
    Passo(QStringLiteral("selettore delle macro accanto alla videoscrittura"));

    // The update settings: the path box, disabled unless the folder is the choice, takes no typing.
    const QString kAggiornamento = QStringLiteral("^Aggiornamento programma$");
    ASSERT_TRUE(Menu(p, {QStringLiteral("mnuStrumenti"), QStringLiteral("Aggiornamento")},
                     [&] { return Aperta(p, kAggiornamento, 300); }));
    ASSERT_TRUE(Premi(p, kAggiornamento, QStringLiteral("Sono connesso ad internet"), [] { return true; }));
    {
        const auto casella = Controllo(p, kAggiornamento, QStringLiteral("txtPath"), 5000);
        ASSERT_TRUE(casella);
        EXPECT_FALSE(casella->abilitato);
        ProgrammaSuSchermo::Clic(casella->Centro());
        ProgrammaSuSchermo::Scrivi(QStringLiteral("/media"));
        QThread::msleep(500);
        EXPECT_EQ(p.Testo(kAggiornamento, QStringLiteral("txtPath")), QString()) << "no typing into it";
        Visto(QStringLiteral("casella del percorso con Internet"),
              QStringLiteral("disabilitata, \"%1\" dopo la digitazione")
                  .arg(p.Testo(kAggiornamento, QStringLiteral("txtPath"))));
    }
    ASSERT_TRUE(Premi(
        p, kAggiornamento, QStringLiteral("Chiudi"), [&] { return !Aperta(p, kAggiornamento, 200); }, 30000));
    Passo(QStringLiteral("aggiornamento: la casella del percorso"));

    // The help window closes on Esc.
    ASSERT_TRUE(Menu(p, {QStringLiteral("mnuHelp"), QStringLiteral("Guida")}, [&] {
        for (const Finestra& f : p.Mappa(8000, false))
            if (f.classe == QLatin1String("HTMLHelpViewer")) return true;
        return false;
    }));
    ProgrammaSuSchermo::Tasti(QStringLiteral("Escape"));
    EXPECT_TRUE(schermo::AttendiChe(
        [&] {
            for (const Finestra& f : p.Mappa(8000, false))
                if (f.classe == QLatin1String("HTMLHelpViewer")) return false;
            return true;
        },
        10000))
        << "Esc closes the help";
    Passo(QStringLiteral("guida chiusa con Esc"));

    // "Nuova azienda": Alt+C confirms, as "Conferma" of every card.
    const QString kNuova = QStringLiteral("^Nuova azienda$");
    ASSERT_TRUE(Premi(p, kPrincipale, QStringLiteral("#Toolbar_NuovaAzienda"),
                      [&] { return Aperta(p, kNuova, 300); }));
    ASSERT_TRUE(Digita(p, kNuova, QStringLiteral("txtSigla"), QStringLiteral("ZETA")));
    ASSERT_TRUE(Digita(p, kNuova, QStringLiteral("txtRagioneSociale"), QStringLiteral("Zeta S.r.l.")));
    ProgrammaSuSchermo::Tasti(QStringLiteral("alt+c"));
    ASSERT_TRUE(Rispondi(p, kNuova, QStringLiteral("creata con successo"), QStringLiteral("OK")));
    EXPECT_TRUE(p.AttendiChiusura(kNuova, 10000));
    Passo(QStringLiteral("nuova azienda confermata con Alt+C"));

    // "Elimina esercizio": the retype field has its caption beside it.
    const QString kElimina = QStringLiteral("^Elimina esercizio$");
    ASSERT_TRUE(
        Menu(p, {QStringLiteral("mnuFile"), QStringLiteral("Elimina"), QStringLiteral("EliminaEsercizio")},
             [&] { return Aperta(p, kElimina, 300); }));
    {
        const auto f = p.Attendi(kElimina, 10000, [](const Finestra& w) {
            return w.Cerca(QString(), QStringLiteral("#txtEsercizio")).has_value();
        });
        ASSERT_TRUE(f);
        const auto campo = f->Cerca(QString(), QStringLiteral("#txtEsercizio"));
        const auto didascalia = f->Cerca(QString(), QStringLiteral("Esercizio da eliminare"));
        ASSERT_TRUE(didascalia) << Descrivi({*f});
        EXPECT_LE(didascalia->visibile.right(), campo->visibile.left());
        EXPECT_TRUE(didascalia->visibile.top() < campo->visibile.bottom() &&
                    campo->visibile.top() < didascalia->visibile.bottom())
            << "on the field's line";
        Visto(QStringLiteral("campo di conferma di Elimina esercizio"), didascalia->Letto());
    }
    ASSERT_TRUE(Premi(p, kElimina, QStringLiteral("Annulla"), [&] { return !Aperta(p, kElimina, 200); }));
    Passo(QStringLiteral("elimina esercizio: la didascalia del campo"));

    ASSERT_TRUE(Premi(
        p, kPrincipale, QStringLiteral("#Toolbar_Esci"), [&] { return !p.InEsecuzione(); }, 30000));
    // Ended by itself with code 0: a sanitizer's report after the last window ends it otherwise.
    EXPECT_TRUE(p.AttendiFine(10000)) << p.Uscita().toStdString();
}

}  // namespace
