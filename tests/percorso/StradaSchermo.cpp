// The accountant's road through the real program, as a person at a desktop takes it: the
// program in its own process on an X server with a window manager and the real browser
// control, driven only by the pointer and the keys through the X server. Each control is found
// on the screen by the map of windows the program writes on request; each click is checked for
// its effect: the window it opens or closes (as the X server shows it), the row it saves (read
// back with the sqlcipher shell).
#include "ProgrammaEsterno.h"
#include "platform/os/Cartelle.h"
#include "platform/os/Impostazioni.h"
#include "support/CartellaProva.h"
#include "support/SchermoX.h"
#include "support/ShellSqlcipher.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QClipboard>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <QThread>

namespace {

using schermo::Aperta;
using schermo::Finestra;
using schermo::Messaggio;
using schermo::ProgrammaSuSchermo;
using schermo::Voce;

const QString kPrincipale = QStringLiteral("^C O R V A N E");

QString programma() {
    return QStringLiteral(CORVANE_BUILD_LIB "/../bin/corvane");
}

// What the windows show, for the reader of a failed step.
std::string Descrivi(const QList<Finestra>& finestre) {
    QString r;
    for (const Finestra& f : finestre) {
        r += QStringLiteral("finestra \"%1\" (%2) %3,%4 %5x%6%7%8\n")
                 .arg(f.titolo, f.classe)
                 .arg(f.rettangolo.x())
                 .arg(f.rettangolo.y())
                 .arg(f.rettangolo.width())
                 .arg(f.rettangolo.height())
                 .arg(f.attiva ? QStringLiteral(" attiva") : QString(),
                      f.abilitata ? QString() : QStringLiteral(" disabilitata"));
        for (const Voce& v : f.voci) {
            if (v.tipo == QLatin1String("finestra") || v.visibile.isEmpty()) continue;
            if (v.testo.isEmpty() && v.nome.isEmpty()) continue;
            const bool riga = v.tipo == QLatin1String("riga");
            r += QStringLiteral("  %1 %2 #%3 \"%4\" @%5,%6%7%8%9\n")
                     .arg(v.tipo, v.classe, v.nome, (riga ? v.testo : v.Letto()).left(60))
                     .arg(v.Centro().x())
                     .arg(v.Centro().y())
                     .arg(v.abilitato ? QString() : QStringLiteral(" (disabilitato)"),
                          riga && v.spuntato == 1 ? QStringLiteral(" (scelta)") : QString(),
                          v.fuoco ? QStringLiteral(" (fuoco)") : QString());
        }
    }
    return r.toStdString();
}

// One step of the road: its name, and whether it went by the pointer alone.
struct Passo {
    QString nome;
    bool riuscito = false;
    QStringList soloTastiera;  // controls that took no click and were worked by their key
};

class Strada : public ::testing::Test {
  protected:
    void SetUp() override {
        SCHERMO_RICHIESTO();
        if (!QFileInfo(programma()).isExecutable()) GTEST_SKIP() << "program not built";
        if (QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("version")}) != 0)
            GTEST_SKIP() << "xdotool missing (bash scripts/setup.sh)";
        os::ImpostaCartellaCondivisa(
            QStringLiteral(CORVANE_BUILD_SHARE "/"));  // where the archives' key is read
        home_ = prova_.file("home/");
        dati_ = home_ + QStringLiteral("ARCHIVI.QD/Corvane/");
    }

    QString Chiave() const { return os::PasswordArchivi(); }
    QStringList Sql(const QString& archivio, const QString& sql) const {
        return RigheSqlcipher(dati_ + archivio, Chiave(), sql);
    }

    // Clicks the control of the window; the effect must follow. A record card's bottom button
    // that takes no click is pressed by its Alt key instead, and the step records it.
    bool Premi(ProgrammaSuSchermo& p, const QString& titolo, const QString& testo,
               const std::function<bool()>& effetto, int ms = 10000) {
        return schermo::Premi(
            p, titolo, testo, effetto, ms, {passo_.nome.toStdString() + ": ", Descrivi}, [&](const Voce& v) {
                const int e = v.testo.indexOf(u'&');
                if (v.tipo != QLatin1String("controllo") || e < 0 || e + 1 >= v.testo.size()) return false;
                passo_.soloTastiera << testo;
                ProgrammaSuSchermo::Tasti(QStringLiteral("alt+") + v.testo.at(e + 1).toLower());
                return true;
            });
    }

    // Clicks the list row that holds the text (a whole cell), once the list shows it; the row
    // must then be the selected one.
    bool Riga(ProgrammaSuSchermo& p, const QString& titolo, const QString& testo) {
        auto riga = [&](const Voce& v) {
            return v.tipo == QLatin1String("riga") && v.testo.split(QStringLiteral(" | ")).contains(testo);
        };
        std::optional<Voce> voce;
        if (!p.Attendi(titolo, 30000,
                       [&](const Finestra& w) { return (voce = w.Cerca(riga)).has_value(); })) {
            ADD_FAILURE() << passo_.nome.toStdString() << ": no row \"" << testo.toStdString() << "\" in \""
                          << titolo.toStdString() << "\"\n"
                          << Descrivi(p.Mappa());
            return false;
        }
        ProgrammaSuSchermo::Clic(voce->Centro());
        const bool scelta = schermo::AttendiChe(
            [&] {
                const auto f = p.Attendi(titolo, 500);
                const auto r = f ? f->Cerca(riga) : std::nullopt;
                return r && r->spuntato == 1;
            },
            5000);
        if (!scelta)
            ADD_FAILURE() << passo_.nome.toStdString() << ": the click did not select the row \""
                          << testo.toStdString() << "\"\n"
                          << Descrivi(p.Mappa());
        return scelta;
    }

    // A menu of the main window's bar by pointer: the group, then its entries (by names), each
    // in the menu the previous one opened.
    bool Menu(ProgrammaSuSchermo& p, const QStringList& voci, const std::function<bool()>& effetto) {
        return schermo::Menu(p, voci, effetto,
                             [&](const QString& testo, const std::function<bool()>& e) {
                                 return Premi(p, kPrincipale, testo, e);
                             },
                             {passo_.nome.toStdString() + ": ", Descrivi});
    }

    // Clicks a field and types into it.
    bool Digita(ProgrammaSuSchermo& p, const QString& titolo, const QString& campo, const QString& testo) {
        std::optional<Voce> voce;
        if (!p.Attendi(titolo, 20000, [&](const Finestra& f) {
                voce = f.Cerca(QStringLiteral("controllo"), QStringLiteral("#") + campo);
                return voce && voce->abilitato;
            })) {
            ADD_FAILURE() << passo_.nome.toStdString() << ": no field " << campo.toStdString() << "\n"
                          << Descrivi(p.Mappa());
            return false;
        }
        ProgrammaSuSchermo::Clic(voce->Centro());
        QString letto;
        const auto scritto = [&] {
            return schermo::AttendiChe(
                [&] {
                    const auto f = p.Attendi(titolo, 500);
                    const auto v =
                        f ? f->Cerca(QStringLiteral("controllo"), QStringLiteral("#") + campo) : std::nullopt;
                    letto = v ? v->testo : QString();
                    return v && v->testo.compare(testo, Qt::CaseInsensitive) == 0;
                },
                5000);
        };
        // A letter outside the keyboard's map (an accent, a dash) has a key of its own by the time
        // it is typed (schermo::Scrivi); a key a busy machine still drops, the person sees and
        // types the text again, once.
        for (int volta = 0; volta < 2; ++volta) {
            ProgrammaSuSchermo::Tasti(QStringLiteral("ctrl+a"));
            ProgrammaSuSchermo::Scrivi(testo);
            if (scritto()) return true;
        }
        ADD_FAILURE() << passo_.nome.toStdString() << ": " << campo.toStdString() << " does not read "
                      << testo.toStdString() << " but " << letto.toStdString();
        return false;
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
        return schermo::Rispondi(p, titolo, testo, pulsante, {passo_.nome.toStdString() + ": ", Descrivi});
    }

    // The text of the main window's status panel.
    QString Pannello(ProgrammaSuSchermo& p, const QString& nome) {
        const auto f = p.Attendi(kPrincipale, 2000);
        const auto v = f ? f->Cerca(QStringLiteral("controllo"), QStringLiteral("#") + nome) : std::nullopt;
        return v ? v->testo : QString();
    }

    // The first start: the data folder confirmed by pointer, DEMO in line, the about box gone.
    bool PrimoAvvio(ProgrammaSuSchermo& p) {
        return schermo::PrimoAvvio(p, PremiSu(p), {passo_.nome.toStdString() + ": ", Descrivi});
    }

    // A click in the side menu's search box, then the text typed; true once the box reads it.
    bool Cerca(ProgrammaSuSchermo& p, const QString& titolo, const QString& testo) {
        return schermo::Cerca(p, titolo, testo, PremiSu(p), {passo_.nome.toStdString() + ": ", Descrivi});
    }
    // The search made in a list, for the table printed at the end.
    void Annota(const QString& finestra, const QString& ordine, const QString& digitato,
                const QString& trovato) {
        ricerche_ << QStringLiteral("%1 | %2 | \"%3\" | %4").arg(finestra, ordine, digitato, trovato);
    }

    // Every control on the road took the pointer: one worked by its key instead is a fault.
    void OgniControlloHaPresoIlClic() {
        QStringList noti = guastiNoti_;
        for (const Passo& s : passi_ + QList<Passo>{passo_})
            for (const QString& c : s.soloTastiera)
                noti << s.nome + QStringLiteral(": \"") + c + QStringLiteral("\" took no click");
        EXPECT_TRUE(noti.isEmpty()) << "road complete, with faults:\n  " << noti.join("\n  ").toStdString();
    }

    void Inizia(const QString& nome) {
        if (!passo_.nome.isEmpty()) passi_ << passo_;
        passo_ = Passo();
        passo_.nome = nome;
    }
    void Riuscito() { passo_.riuscito = true; }

    void TearDown() override {
        os::ImpostaCartellaCondivisa(QString());
        if (!passo_.nome.isEmpty()) passi_ << passo_;
        QStringList riga;
        QStringList perTastiera;
        for (const Passo& s : passi_) {
            riga << QStringLiteral("%1 %2").arg(s.riuscito ? QStringLiteral("ok") : QStringLiteral("NO"),
                                                s.nome);
            for (const QString& c : s.soloTastiera) perTastiera << s.nome + QStringLiteral(": ") + c;
        }
        std::cout << "road:\n  " << riga.join(QStringLiteral("\n  ")).toStdString() << "\n";
        if (!ricerche_.isEmpty())
            std::cout << "searches (window | order | typed | row or field found):\n  "
                      << ricerche_.join(QStringLiteral("\n  ")).toStdString() << "\n";
        if (!perTastiera.isEmpty())
            std::cout << "controls that took no click (worked by their Alt key):\n  "
                      << perTastiera.join(QStringLiteral("\n  ")).toStdString() << "\n";
    }

    CartellaProva prova_;
    QString home_, dati_;
    Passo passo_;
    QList<Passo> passi_;
    QStringList guastiNoti_;
    QStringList ricerche_;
};

TEST_F(Strada, DalPrimoAvvioAllaRiapertura) {
    const int anno = QDate::currentDate().year() - 1;
    const QString esercizio = QString::number(anno);
    ProgrammaSuSchermo p(programma(), prova_.percorso());

    Inizia(QStringLiteral("primo avvio con DEMO"));
    ASSERT_TRUE(PrimoAvvio(p));
    EXPECT_TRUE(QFileInfo(dati_ + QStringLiteral("DIT/DEMO/Esercizio%1.mdb").arg(anno)).isFile());
    EXPECT_EQ(Sql(QStringLiteral("DatiStudio.mdb"),
                  QStringLiteral("SELECT count(*) FROM ElencoAziende WHERE Codice || '' = 'DEMO'")),
              QStringList{QStringLiteral("1")});
    Riuscito();

    // DEMO opened through the toolbar and the lists' "Seleziona": the company, then its year.
    Inizia(QStringLiteral("DEMO aperta da barra e Seleziona"));
    ASSERT_TRUE(Premi(p, kPrincipale, QStringLiteral("#Toolbar_ApriAzienda"),
                      [&] { return Aperta(p, QStringLiteral("^Apri azienda$"), 300); }));
    ASSERT_TRUE(Riga(p, QStringLiteral("^Apri azienda$"), QStringLiteral("DEMO")));
    ASSERT_TRUE(Premi(p, QStringLiteral("^Apri azienda$"), QStringLiteral("Seleziona"),
                      [&] { return Aperta(p, QStringLiteral("^Apri esercizio$"), 300); }));
    ASSERT_TRUE(Riga(p, QStringLiteral("^Apri esercizio$"), esercizio));
    ASSERT_TRUE(Premi(p, QStringLiteral("^Apri esercizio$"), QStringLiteral("Seleziona"), [&] {
        return !Aperta(p, QStringLiteral("^Apri esercizio$"), 200) &&
               Pannello(p, QStringLiteral("ESERCIZIO")) ==
                   QStringLiteral("Esercizio dal 01/01/%1 al 31/12/%1").arg(anno);
    }));
    EXPECT_TRUE(Pannello(p, QStringLiteral("DITTA")).startsWith(QStringLiteral("Azienda: DEMO - ")));
    Riuscito();

    // The balance: an amount typed into its cell and saved with "Conferma".
    Inizia(QStringLiteral("bilancio modificato e salvato"));
    const QString archivio = QStringLiteral("DIT/DEMO/Esercizio%1.mdb").arg(anno);
    const QString importo = QStringLiteral(
        "SELECT ImportoAnnoAttuale FROM BilancioUfficiale WHERE codPianoContiCee || '' = 'AT.B.I.07'");
    const QString kBilancio = QStringLiteral("^Gestione Importi di Bilancio$");
    ASSERT_TRUE(Premi(p, kPrincipale, QStringLiteral("#Toolbar_GestioneBilancio"),
                      [&] { return Aperta(p, kBilancio, 300); }));
    const QStringList prima = Sql(archivio, importo);
    ASSERT_EQ(prima.size(), 1) << prima.join('\n').toStdString();
    ASSERT_NE(prima.first().toDouble(), 9876.0);
    ASSERT_TRUE(Riga(p, kBilancio, QStringLiteral("AT.B.I.07")));
    ProgrammaSuSchermo::Tasti(QStringLiteral("Return"));
    ASSERT_TRUE(p.Attendi(kBilancio, 5000,
                          [](const Finestra& f) {
                              return f
                                  .Cerca([](const Voce& v) {
                                      return v.classe == QLatin1String("QLineEdit") &&
                                             v.nome.startsWith("grdInput0");
                                  })
                                  .has_value();
                          }))
        << "Return opens the cell's editor\n"
        << Descrivi(p.Mappa());
    ProgrammaSuSchermo::Tasti(QStringLiteral("ctrl+a"));
    ProgrammaSuSchermo::Scrivi(QStringLiteral("9876"));
    ProgrammaSuSchermo::Tasti(QStringLiteral("Return"));
    ASSERT_TRUE(p.Attendi(kBilancio, 5000, [](const Finestra& f) {
        return f
            .Cerca([](const Voce& v) {
                return v.tipo == QLatin1String("riga") && v.testo.startsWith("AT.B.I.07 ") &&
                       v.testo.contains(" | 9.876 | ");
            })
            .has_value();
    })) << Descrivi(p.Mappa());
    ASSERT_TRUE(Premi(p, kBilancio, QStringLiteral("Conferma"), [&] { return !Aperta(p, kBilancio, 200); }));
    EXPECT_EQ(Sql(archivio, importo).value(0).toDouble(), 9876.0);
    Riuscito();

    // Its printout as PDF: the side menu's print card, "Stampa", the print window's PDF figure.
    Inizia(QStringLiteral("PDF del bilancio"));
    const QString pdf =
        prova_.file(QStringLiteral("xdg_runtime_dir/corvane/DEMO-bilancio-esteso-%1.pdf").arg(anno));
    QFile::remove(pdf);
    ASSERT_TRUE(Premi(p, kPrincipale, QStringLiteral("#Toolbar_GestioneBilancio"),
                      [&] { return Aperta(p, kBilancio, 300); }));
    ASSERT_TRUE(Premi(p, kBilancio, QStringLiteral("#itmONStampa1"), [&] {
        const auto f = p.Attendi(kBilancio, 300);
        return f && f->Cerca(QStringLiteral("controllo"), QStringLiteral("#chkCompleto"));
    }));
    const QString kStampa = QStringLiteral("^Stampa: Bilancio ufficiale$");
    ASSERT_TRUE(Premi(p, kBilancio, QStringLiteral("Stampa"), [&] { return Aperta(p, kStampa, 300); }));
    ASSERT_TRUE(Premi(p, kStampa, QStringLiteral("#imgPDF"),
                      [&] { return Aperta(p, QStringLiteral("^Bilancio ufficiale$"), 300); }));
    // No PDF viewer here: the program names the file it wrote and offers a copy, which the
    // user declines.
    ASSERT_TRUE(Premi(p, QStringLiteral("^Bilancio ufficiale$"), QStringLiteral("No"),
                      [&] { return !Aperta(p, QStringLiteral("^Bilancio ufficiale$"), 200); }));
    {
        QProcess testo;
        testo.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
        ASSERT_TRUE(testo.waitForFinished(30000));
        const QString t = QString::fromUtf8(testo.readAllStandardOutput());
        EXPECT_TRUE(t.contains(QStringLiteral("STATO PATRIMONIALE"))) << t.left(400).toStdString();
        EXPECT_TRUE(t.contains(QStringLiteral("9.876"))) << "the saved amount is printed";
    }
    ASSERT_TRUE(Premi(p, kBilancio, QStringLiteral("Annulla"), [&] { return !Aperta(p, kBilancio, 200); }));
    Riuscito();

    // The three reclassified statements and the four ratio groups, from the menu.
    Inizia(QStringLiteral("prospetti riclassificati e indici"));
    const struct {
        const char* voce;
        const char* titolo;
    } analisi[] = {
        {"StatoPatrimonialeFinanziario", "^Stato Patrimoniale Finanziario$"},
        {"StatoPatrimonialeAreeFunzionali", "^Stato Patrimoniale per Aree Funzionali$"},
        {"ContoEconomicoRiclassificato", "^Conto Economico"},
        {"ComposizioneImpieghiFonti", "Impieghi e Fonti"},
        {"Solidita", "Solidit"},
        {"EquilibrioFinanziario", "Equilibrio Finanziario"},
        {"Redditivita", "Redditivit"},
    };
    for (const auto& a : analisi) {
        const QString titolo = QString::fromUtf8(a.titolo);
        ASSERT_TRUE(Menu(p, {QStringLiteral("mnuAnalisiIndici"), QString::fromLatin1(a.voce)},
                         [&] { return Aperta(p, titolo, 300); }));
        // Its grid shows the year's figures; the demonstration year's stored ratios are still
        // being brought up to date on another branch, and the window may say it cannot read them.
        bool avviso = false;
        const bool mostrato = schermo::AttendiChe(
            [&] {
                for (const Finestra& f : p.Mappa()) {
                    if (f.classe == QLatin1String("QMessageBox") && f.Cerca([](const Voce& v) {
                            return v.testo.startsWith(QStringLiteral("Impossibile leggere gli indici"));
                        }))
                        return avviso = true;
                    int righe = 0;
                    for (const Voce& v : f.voci)
                        righe += v.tipo == QLatin1String("riga") && !v.visibile.isEmpty();
                    if (QRegularExpression(titolo).match(f.titolo).hasMatch() && f.abilitata && righe >= 3)
                        return true;
                }
                return false;
            },
            20000);
        EXPECT_TRUE(mostrato) << a.voce << "\n" << Descrivi(p.Mappa());
        EXPECT_FALSE(avviso) << a.voce << ": \"Impossibile leggere gli indici di bilancio\" on DEMO";
        if (avviso) {
            ASSERT_TRUE(Premi(p, QStringLiteral("^Corvane$"), QStringLiteral("OK"),
                              [&] { return !Aperta(p, QStringLiteral("^Corvane$"), 200); }));
        }
        ASSERT_TRUE(Premi(p, titolo, QStringLiteral("#cmdButton1"), [&] { return !Aperta(p, titolo, 200); }));
    }
    Riuscito();

    // The notes from the standard texts.
    Inizia(QStringLiteral("nota integrativa dai paragrafi standard"));
    const QString documenti = dati_ + QStringLiteral("DIT/DEMO/Documenti%1/").arg(anno);
    const QString nota = documenti + QStringLiteral("Nota__Integrativa__DEMO.rtf");
    QFile::remove(nota);
    ASSERT_TRUE(Menu(p, {QStringLiteral("mnuNotaIntegrativa"), QStringLiteral("NotaIntegrativaCreazione")},
                     [&] { return Aperta(p, QStringLiteral("^Elaborazione Automatica$"), 300); }));
    ASSERT_TRUE(Premi(p, QStringLiteral("^Elaborazione Automatica$"), QStringLiteral("OK"),
                      [&] { return Aperta(p, QStringLiteral("^Creazione Nota Integrativa$"), 300); }));
    ASSERT_TRUE(
        Premi(p, QStringLiteral("^Creazione Nota Integrativa$"), QStringLiteral("#etcSeleziona1"), [&] {
            const auto f = p.Attendi(QStringLiteral("^Creazione Nota Integrativa$"), 300);
            if (!f) return false;
            int spuntate = 0, righe = 0;
            for (const Voce& v : f->voci)
                if (v.tipo == QLatin1String("riga")) {
                    ++righe;
                    spuntate += v.spuntato == 1;
                }
            return righe > 0 && spuntate == righe;
        }));
    ASSERT_TRUE(Premi(p, QStringLiteral("^Creazione Nota Integrativa$"), QStringLiteral("OK"),
                      [&] { return Messaggio(p).has_value(); }));
    ASSERT_TRUE(Rispondi(p, QStringLiteral("^Creazione Nota Integrativa$"),
                         QStringLiteral("Vuoi visualizzare il risultato?"), QStringLiteral("No")));
    EXPECT_TRUE(p.AttendiChiusura(QStringLiteral("^Creazione Nota Integrativa$"), 10000));
    {
        QFile f(nota);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << nota.toStdString();
        const QByteArray rtf = f.readAll();
        EXPECT_TRUE(rtf.startsWith("{\\rtf")) << rtf.left(40).toStdString();
        EXPECT_GT(rtf.size(), 2000);
    }
    Riuscito();

    // The XBRL instance.
    Inizia(QStringLiteral("istanza XBRL"));
    const QString kXbrl = QStringLiteral("^Generazione file XBRL$");
    const QString istanza = documenti + QStringLiteral("DEMO-%1.xbrl").arg(anno);
    QFile::remove(istanza);
    ASSERT_TRUE(Premi(p, kPrincipale, QStringLiteral("#Toolbar_GenerazioneXBRL"),
                      [&] { return Aperta(p, kXbrl, 300); }));
    ASSERT_TRUE(Premi(p, kXbrl, QStringLiteral("Conferma"), [&] { return Messaggio(p).has_value(); }));
    // An asset was changed above, so the balance sheet no longer squares: the generation says
    // so before writing, and "Sì" writes the file all the same.
    ASSERT_TRUE(Rispondi(p, kXbrl, QStringLiteral("non quadra"), QStringLiteral("Sì")));
    ASSERT_TRUE(Rispondi(p, kXbrl, QStringLiteral("File generato con successo"), QStringLiteral("No")));
    EXPECT_TRUE(p.AttendiChiusura(kXbrl, 10000));
    EXPECT_EQ(QProcess::execute(QStringLiteral("xmllint"), {QStringLiteral("--noout"), istanza}), 0)
        << istanza.toStdString();
    Riuscito();

    // The backup wizard to its end, onto a folder typed in.
    Inizia(QStringLiteral("copia di sicurezza guidata"));
    const QString kCopia = QStringLiteral("^Copia di sicurezza guidata$");
    const QString chiavetta = prova_.file(QStringLiteral("chiavetta"));
    QDir().mkpath(chiavetta);
    auto titoloPasso = [&](const QString& t) {
        return [&p, &kCopia, t] {
            const auto f = p.Attendi(kCopia, 300);
            return f && f->Cerca(QStringLiteral("controllo"), t).has_value();
        };
    };
    ASSERT_TRUE(Premi(p, kPrincipale, QStringLiteral("#Toolbar_CopiaDiSicurezza"),
                      [&] { return Aperta(p, kCopia, 300); }));
    ASSERT_TRUE(Premi(p, kCopia, QStringLiteral("Avanti >"),
                      titoloPasso(QStringLiteral("Selezione copia di sicurezza"))));
    ASSERT_TRUE(Premi(p, kCopia, QStringLiteral("Avanti >"),
                      titoloPasso(QStringLiteral("Elementi di cui eseguire la copia di sicurezza"))));
    ASSERT_TRUE(Premi(p, kCopia, QStringLiteral("Avanti >"),
                      titoloPasso(QStringLiteral("Destinazione copia di sicurezza"))));
    ASSERT_TRUE(Digita(p, kCopia, QStringLiteral("txtTarget"), chiavetta));
    ASSERT_TRUE(Premi(p, kCopia, QStringLiteral("Avanti >"),
                      titoloPasso(QStringLiteral("Descrizione copia di sicurezza"))));
    ASSERT_TRUE(Premi(p, kCopia, QStringLiteral("Avanti >"), titoloPasso(chiavetta)));
    ASSERT_TRUE(Premi(p, kCopia, QStringLiteral("Fine"), [&] { return !Aperta(p, kCopia, 200); }));
    // The wizard ends saying what it wrote where.
    ASSERT_TRUE(Rispondi(p, QStringLiteral("^Copia di sicurezza$"),
                         QStringLiteral("Copia di sicurezza completata nel file"), QStringLiteral("OK")));
    {
        const QString copia = chiavetta + QStringLiteral("/Corvane.QDB");
        ASSERT_TRUE(schermo::AttendiChe([&] { return QFileInfo(copia).size() > 0; }, 10000));
        QProcess prova;
        prova.start(QStringLiteral("unzip"), {QStringLiteral("-t"), copia});
        ASSERT_TRUE(prova.waitForFinished(30000));
        EXPECT_EQ(prova.exitCode(), 0) << prova.readAll().toStdString();
    }
    Riuscito();

    // A new company, its registry and EEC cards, and its next year.
    Inizia(QStringLiteral("nuova azienda con le sue schede"));
    const QString kNuova = QStringLiteral("^Nuova azienda$");
    ASSERT_TRUE(Premi(p, kPrincipale, QStringLiteral("#Toolbar_NuovaAzienda"),
                      [&] { return Aperta(p, kNuova, 300); }));
    ASSERT_TRUE(Digita(p, kNuova, QStringLiteral("txtSigla"), QStringLiteral("alfa")));
    ASSERT_TRUE(Digita(p, kNuova, QStringLiteral("txtRagioneSociale"), QStringLiteral("Alfa & Beta S.r.l.")));
    ASSERT_TRUE(Premi(p, kNuova, QStringLiteral("Conferma"), [&] { return Messaggio(p).has_value(); }));
    ASSERT_TRUE(Rispondi(p, kNuova, QStringLiteral("creata con successo"), QStringLiteral("OK")));
    EXPECT_TRUE(p.AttendiChiusura(kNuova, 10000));
    EXPECT_EQ(Pannello(p, QStringLiteral("DITTA")), QStringLiteral("Azienda: ALFA - Alfa & Beta S.r.l."));
    EXPECT_EQ(Sql(QStringLiteral("DatiStudio.mdb"),
                  QStringLiteral("SELECT Descrizione FROM ElencoAziende WHERE Codice || '' = 'ALFA'")),
              QStringList{QStringLiteral("Alfa & Beta S.r.l.")});

    const QString kAnagrafica = QStringLiteral("^Anagrafica azienda$");
    ASSERT_TRUE(Menu(p, {QStringLiteral("mnuModifica"), QStringLiteral("AziendaDatiAnagrafici")},
                     [&] { return Aperta(p, kAnagrafica, 300); }));
    ASSERT_TRUE(Digita(p, kAnagrafica, QStringLiteral("txtCodiceFiscale"), QStringLiteral("12345678903")));
    ASSERT_TRUE(Digita(p, kAnagrafica, QStringLiteral("txtPartitaIva"), QStringLiteral("12345678903")));
    ProgrammaSuSchermo::Tasti(QStringLiteral("Tab"));
    ASSERT_TRUE(
        Premi(p, kAnagrafica, QStringLiteral("Conferma"), [&] { return !Aperta(p, kAnagrafica, 200); }));
    const QString alfa = QStringLiteral("DIT/ALFA/Esercizio%1.mdb").arg(anno);
    EXPECT_EQ(Sql(alfa, QStringLiteral("SELECT RagioneSociale, CodiceFiscale, PartitaIva FROM DatiDitta")),
              QStringList{QStringLiteral("Alfa & Beta S.r.l.|12345678903|12345678903")});

    const QString kCee = QStringLiteral("^Azienda dati Cee$");
    ASSERT_TRUE(Menu(p, {QStringLiteral("mnuModifica"), QStringLiteral("AziendaDatiCee")},
                     [&] { return Aperta(p, kCee, 300); }));
    ASSERT_TRUE(Digita(p, kCee, QStringLiteral("txtREANr"), QStringLiteral("654321")));
    ProgrammaSuSchermo::Tasti(QStringLiteral("Tab"));
    ASSERT_TRUE(Premi(p, kCee, QStringLiteral("Conferma"), [&] { return !Aperta(p, kCee, 200); }));
    EXPECT_EQ(Sql(alfa, QStringLiteral("SELECT ReaNumero FROM DatiDittaCee")).value(0).toLongLong(), 654321);
    Riuscito();

    Inizia(QStringLiteral("nuovo esercizio"));
    const QString kEsercizio = QStringLiteral("^Nuovo esercizio$");
    const QString seguente = QString::number(anno + 1);
    ASSERT_TRUE(Menu(p,
                     {QStringLiteral("mnuFile"), QStringLiteral("Nuovo"), QStringLiteral("NuovoEsercizio")},
                     [&] { return Aperta(p, kEsercizio, 300); }));
    ASSERT_TRUE(Premi(p, kEsercizio, QStringLiteral("Conferma"), [&] { return Messaggio(p).has_value(); }));
    ASSERT_TRUE(Rispondi(p, kEsercizio, QStringLiteral("creato con successo"), QStringLiteral("OK")));
    EXPECT_TRUE(p.AttendiChiusura(kEsercizio, 10000));
    EXPECT_EQ(Pannello(p, QStringLiteral("ESERCIZIO")),
              QStringLiteral("Esercizio dal 01/01/%1 al 31/12/%1").arg(seguente));
    EXPECT_TRUE(QFileInfo(dati_ + QStringLiteral("DIT/ALFA/Esercizio%1.mdb").arg(seguente)).isFile());
    Riuscito();

    // Closed from the toolbar, then started again: the company and year last in line.
    Inizia(QStringLiteral("chiusura e riavvio"));
    {
        std::optional<Voce> esci;
        ASSERT_TRUE(p.Attendi(kPrincipale, 20000, [&](const Finestra& f) {
            esci = f.Cerca(QString(), QStringLiteral("#Toolbar_Esci"));
            return esci && esci->abilitato;
        }));
        ProgrammaSuSchermo::Clic(esci->Centro());
        ASSERT_TRUE(schermo::AttendiChe([&] { return !p.InEsecuzione(); }, 40000))
            << "Esci left the program running without windows\n"
            << p.Pila().toStdString();
    }
    EXPECT_TRUE(p.AttendiFine(10000)) << p.Uscita().toStdString();
    ASSERT_TRUE(p.Avvia());
    const auto riaperta = p.Attendi(kPrincipale, 120000, [](const Finestra& f) {
        const auto d = f.Cerca(QStringLiteral("controllo"), QStringLiteral("#DITTA"));
        return d && d->testo.startsWith(QStringLiteral("Azienda: "));
    });
    ASSERT_TRUE(riaperta) << Descrivi(p.Mappa());
    EXPECT_TRUE(p.ChiudiInformazioni()) << "a click closes the about box";
    EXPECT_EQ(Pannello(p, QStringLiteral("DITTA")), QStringLiteral("Azienda: ALFA - Alfa & Beta S.r.l."));
    // A start without a command line opens the year that was in line at the end.
    EXPECT_EQ(Pannello(p, QStringLiteral("ESERCIZIO")),
              QStringLiteral("Esercizio dal 01/01/%1 al 31/12/%1").arg(seguente));
    ASSERT_TRUE(Premi(
        p, kPrincipale, QStringLiteral("#Toolbar_Esci"), [&] { return !p.InEsecuzione(); }, 30000));
    Riuscito();

    OgniControlloHaPresoIlClic();
}

// A person's work in the lists, lookups and cards, on a company made by the test: the typed
// search of four lists (the row found, Escape bringing the list back, a text nothing begins with
// leaving it and saying so, the filter), an activity code chosen by description and a company
// by F4, each read back exact with its label; the question on Escape, the title bar's close and
// "Annulla" of a card with typed data; a long text pasted; a ten-digit amount. Pointer and keys
// through the X server only.
TEST_F(Strada, ElenchiRicercheESchedeComeLiUsaUnaPersona) {
    const int anno = QDate::currentDate().year() - 1;
    ProgrammaSuSchermo p(programma(), prova_.percorso());
    Inizia(QStringLiteral("primo avvio"));
    ASSERT_TRUE(PrimoAvvio(p));
    Riuscito();

    // A new company, its code and name typed: each way of closing the card asks first.
    Inizia(QStringLiteral("nuova azienda: la domanda prima di chiudere"));
    const QString kNuova = QStringLiteral("^Nuova azienda$");
    const QString kDomanda =
        QStringLiteral("Alcuni dati sono stati modificati. Salvare le modifiche prima di chiudere?");
    const QString kRagione = QStringLiteral("ROSSI & FIGLI S.R.L. – Società àèìòù");
    ASSERT_TRUE(Premi(p, kPrincipale, QStringLiteral("#Toolbar_NuovaAzienda"),
                      [&] { return Aperta(p, kNuova, 300); }));
    ASSERT_TRUE(Digita(p, kNuova, QStringLiteral("txtSigla"), QStringLiteral("rossi")));
    ASSERT_TRUE(Digita(p, kNuova, QStringLiteral("txtRagioneSociale"), kRagione));
    const struct {
        const char* via;
        std::function<void()> chiudi;
    } vie[] = {
        {"Esc", [] { ProgrammaSuSchermo::Tasti(QStringLiteral("Escape")); }},
        {"X della barra del titolo",
         [&] {
             const auto f = p.Attendi(kNuova, 2000);
             if (!f) return;
             schermo::Xdotool(
                 {QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(f->id)});
             ProgrammaSuSchermo::Tasti(QStringLiteral("alt+F4"));
         }},
        {"Annulla",
         [&] {
             std::optional<Voce> annulla;
             if (p.Attendi(kNuova, 5000, [&](const Finestra& f) {
                     return (annulla = f.Cerca(QStringLiteral("controllo"), QStringLiteral("Annulla")))
                         .has_value();
                 }))
                 ProgrammaSuSchermo::Clic(annulla->Centro());
         }},
    };
    for (const auto& v : vie) {
        v.chiudi();
        EXPECT_TRUE(Rispondi(p, QStringLiteral("^Corvane$"), kDomanda, QStringLiteral("Annulla"))) << v.via;
        EXPECT_TRUE(Aperta(p, kNuova, 2000)) << v.via << ": the card stays";
        EXPECT_EQ(p.Testo(kNuova, QStringLiteral("txtSigla")), QStringLiteral("ROSSI")) << v.via;
        EXPECT_EQ(p.Testo(kNuova, QStringLiteral("txtRagioneSociale")), kRagione) << v.via;
    }
    // "Sì" saves: the company is made and put in line.
    ProgrammaSuSchermo::Tasti(QStringLiteral("Escape"));
    ASSERT_TRUE(Rispondi(p, QStringLiteral("^Corvane$"), kDomanda, QStringLiteral("Sì")));
    ASSERT_TRUE(Rispondi(p, kNuova, QStringLiteral("creata con successo"), QStringLiteral("OK")));
    EXPECT_TRUE(p.AttendiChiusura(kNuova, 10000));
    EXPECT_EQ(Pannello(p, QStringLiteral("DITTA")), QStringLiteral("Azienda: ROSSI - ") + kRagione);
    EXPECT_EQ(Sql(QStringLiteral("DatiStudio.mdb"),
                  QStringLiteral("SELECT Descrizione FROM ElencoAziende WHERE Codice || '' = 'ROSSI'")),
              QStringList{kRagione});
    Riuscito();

    // The typed search of four lists; the rows to find are read from the archives by sqlcipher.
    Inizia(QStringLiteral("ricerca digitata in quattro elenchi"));
    const QString esercizio = QStringLiteral("DIT/ROSSI/Esercizio%1.mdb").arg(anno);
    const auto primo = [&](const QString& archivio, const QString& sql) {
        return Sql(archivio, sql).value(0);
    };
    {
        // The companies: the list opens on the company in line.
        const QString kApri = QStringLiteral("^Apri azienda$");
        ASSERT_TRUE(Premi(p, kPrincipale, QStringLiteral("#Toolbar_ApriAzienda"),
                          [&] { return Aperta(p, kApri, 300); }));
        ASSERT_TRUE(p.RigaSceltaCon(kApri, QStringLiteral("ROSSI")));
        const QString atteso =
            primo(QStringLiteral("DatiStudio.mdb"),
                  QStringLiteral("SELECT Descrizione FROM ElencoAziende WHERE Descrizione LIKE "
                                 "'ditta%' ORDER BY Descrizione COLLATE NOCASE LIMIT 1"));
        ASSERT_EQ(atteso, QStringLiteral("DITTA DIMOSTRATIVA S.R.L."));
        ASSERT_TRUE(Cerca(p, kApri, QStringLiteral("ditta")));
        EXPECT_TRUE(p.RigaSceltaCon(kApri, atteso)) << Descrivi(p.Mappa());
        Annota(QStringLiteral("Apri azienda"), QStringLiteral("per denominazione"), QStringLiteral("ditta"),
               p.RigaScelta(kApri) ? p.RigaScelta(kApri)->testo : QString());
        // A text no row begins with: the row after it, and no balloon (there is a row after it).
        const QString dopo =
            primo(QStringLiteral("DatiStudio.mdb"),
                  QStringLiteral("SELECT Descrizione FROM ElencoAziende WHERE lower(Descrizione) >= "
                                 "'dittazzz' ORDER BY Descrizione COLLATE NOCASE LIMIT 1"));
        ASSERT_EQ(dopo, kRagione);
        ProgrammaSuSchermo::Scrivi(QStringLiteral("zzz"));
        EXPECT_TRUE(p.RigaSceltaCon(kApri, dopo)) << Descrivi(p.Mappa());
        EXPECT_EQ(p.Fumetto(), QString());
        Annota(QStringLiteral("Apri azienda"), QStringLiteral("per denominazione"),
               QStringLiteral("dittazzz"), p.RigaScelta(kApri) ? p.RigaScelta(kApri)->testo : QString());
        // Escape: the list as it was, the box empty, the window open.
        ProgrammaSuSchermo::Tasti(QStringLiteral("Escape"));
        EXPECT_TRUE(p.RigaSceltaCon(kApri, QStringLiteral("ROSSI"))) << Descrivi(p.Mappa());
        EXPECT_TRUE(schermo::AttendiChe(
            [&] { return p.Testo(kApri, QStringLiteral("txtRicerca")).isEmpty(); }, 3000));
        EXPECT_TRUE(Aperta(p, kApri));
        ASSERT_TRUE(Premi(p, kApri, QStringLiteral("Chiudi"), [&] { return !Aperta(p, kApri, 200); }));
    }
    {
        // The accounting schedules, by title (the issue's "debiti"); the empty archive is filled first.
        const QString kProspetti = QStringLiteral("^Gestione Prospetti Contabili$");
        ASSERT_TRUE(Menu(p, {QStringLiteral("mnuNotaIntegrativa"), QStringLiteral("Prospetti")},
                         [&] { return Messaggio(p) || Aperta(p, kProspetti, 300); }));
        if (Messaggio(p)) {
            ASSERT_TRUE(Rispondi(p, kProspetti, QStringLiteral("L'archivio prospetti è vuoto!"),
                                 QStringLiteral("Sì")));
        }
        ASSERT_TRUE(Premi(p, kProspetti, QStringLiteral("#opz3"), [] { return true; }));
        const QString atteso =
            primo(esercizio, QStringLiteral("SELECT Titolo FROM Macro WHERE FlagProspetto <> 0 AND "
                                            "Titolo LIKE 'debiti%' ORDER BY Titolo COLLATE NOCASE, "
                                            "Sequenza LIMIT 1"));
        ASSERT_FALSE(atteso.isEmpty());
        ASSERT_TRUE(Cerca(p, kProspetti, QStringLiteral("debiti")));
        EXPECT_TRUE(p.RigaSceltaCon(kProspetti, atteso)) << atteso.toStdString() << "\n"
                                                         << Descrivi(p.Mappa());
        Annota(QStringLiteral("Gestione Prospetti Contabili"), QStringLiteral("per titolo"),
               QStringLiteral("debiti"),
               p.RigaScelta(kProspetti) ? p.RigaScelta(kProspetti)->testo : QString());
        ASSERT_TRUE(
            Premi(p, kProspetti, QStringLiteral("Chiudi"), [&] { return !Aperta(p, kProspetti, 200); }));
    }
    {
        // The base paragraphs of the notes, by description: the first twelve letters of a title.
        const QString kParagrafi = QStringLiteral("^Paragrafi base Standard$");
        const QString titolo =
            primo(esercizio, QStringLiteral("SELECT Titolo FROM Macro WHERE FlagTestoBase <> 0 AND "
                                            "length(Titolo) > 12 ORDER BY Titolo COLLATE NOCASE "
                                            "LIMIT 1 OFFSET 5"));
        ASSERT_FALSE(titolo.isEmpty());
        const QString digitato = titolo.left(12).toLower();
        const QString atteso =
            primo(esercizio, QStringLiteral("SELECT Titolo FROM Macro WHERE FlagTestoBase <> 0 AND "
                                            "substr(lower(Titolo), 1, 12) >= '%1' ORDER BY Titolo "
                                            "COLLATE NOCASE LIMIT 1")
                                 .arg(QString(digitato).replace(u'\'', QStringLiteral("''"))));
        ASSERT_TRUE(Menu(p,
                         {QStringLiteral("mnuNotaIntegrativa"), QStringLiteral("NotaIntegrativaTestiBase")},
                         [&] { return Aperta(p, kParagrafi, 300); }));
        ASSERT_TRUE(Premi(p, kParagrafi, QStringLiteral("#opz3"), [] { return true; }));
        ASSERT_TRUE(Cerca(p, kParagrafi, digitato));
        EXPECT_TRUE(p.RigaSceltaCon(kParagrafi, atteso)) << atteso.toStdString() << "\n"
                                                         << Descrivi(p.Mappa());
        Annota(QStringLiteral("Paragrafi base Standard"), QStringLiteral("per descrizione"), digitato,
               p.RigaScelta(kParagrafi) ? p.RigaScelta(kParagrafi)->testo : QString());
        ASSERT_TRUE(
            Premi(p, kParagrafi, QStringLiteral("Chiudi"), [&] { return !Aperta(p, kParagrafi, 200); }));
    }
    {
        // The standard documents, by title; then "Filtra l'elenco" keeps the rows holding a word.
        const QString kDocumenti = QStringLiteral("^Gestione Documenti Standard$");
        const QString catalogo = QStringLiteral("DOC/Catalogo.mdb");
        const QString atteso =
            primo(catalogo, QStringLiteral("SELECT NomeFile FROM CatalogoDocumenti WHERE NomeFile LIKE "
                                           "'verbale di a%' ORDER BY NomeFile COLLATE NOCASE, "
                                           "NumeroOrdine LIMIT 1"));
        ASSERT_FALSE(atteso.isEmpty());
        ASSERT_TRUE(Menu(p, {QStringLiteral("mnuDocumenti"), QStringLiteral("DocumentiStandard")},
                         [&] { return Aperta(p, kDocumenti, 300); }));
        ASSERT_TRUE(Premi(p, kDocumenti, QStringLiteral("#opz2"), [] { return true; }));
        ASSERT_TRUE(Cerca(p, kDocumenti, QStringLiteral("verbale di a")));
        EXPECT_TRUE(p.RigaSceltaCon(kDocumenti, atteso)) << atteso.toStdString() << "\n"
                                                         << Descrivi(p.Mappa());
        Annota(QStringLiteral("Gestione Documenti Standard"), QStringLiteral("per titolo"),
               QStringLiteral("verbale di a"),
               p.RigaScelta(kDocumenti) ? p.RigaScelta(kDocumenti)->testo : QString());
        const int conLaParola =
            primo(catalogo,
                  QStringLiteral("SELECT count(*) FROM CatalogoDocumenti WHERE NomeFile LIKE '%bilancio%'"))
                .toInt();
        ASSERT_GT(conLaParola, 0);
        ASSERT_TRUE(Cerca(p, kDocumenti, QStringLiteral("bilancio")));
        ASSERT_TRUE(Premi(p, kDocumenti, QStringLiteral("#chkFiltro"), [] { return true; }));
        QStringList righe;
        EXPECT_TRUE(schermo::AttendiChe(
            [&] {
                righe.clear();
                if (const auto f = p.Attendi(kDocumenti, 500))
                    for (const Voce& v : f->voci)
                        if (v.tipo == QLatin1String("riga") && !righe.contains(v.testo)) righe << v.testo;
                return righe.size() == conLaParola;
            },
            5000))
            << righe.join('\n').toStdString();
        for (const QString& r : righe)
            EXPECT_TRUE(r.contains(QStringLiteral("bilancio"), Qt::CaseInsensitive)) << r.toStdString();
        Annota(QStringLiteral("Gestione Documenti Standard"), QStringLiteral("per titolo, filtrato"),
               QStringLiteral("bilancio"), QStringLiteral("%1 righe").arg(righe.size()));
        ASSERT_TRUE(
            Premi(p, kDocumenti, QStringLiteral("Chiudi"), [&] { return !Aperta(p, kDocumenti, 200); }));
    }
    Riuscito();

    // An activity code chosen by description in the EEC card; a ten-digit amount.
    Inizia(QStringLiteral("codice ATECO per descrizione e importo di dieci cifre"));
    const QString kCee = QStringLiteral("^Azienda dati Cee$");
    const QString kAteco = QStringLiteral("^Codici Ateco$");
    ASSERT_TRUE(Menu(p, {QStringLiteral("mnuModifica"), QStringLiteral("AziendaDatiCee")},
                     [&] { return Aperta(p, kCee, 300); }));
    ASSERT_TRUE(Premi(p, kCee, QStringLiteral("#txtAteco"), [] { return true; }));
    ProgrammaSuSchermo::Tasti(QStringLiteral("F4"));
    ASSERT_TRUE(Aperta(p, kAteco, 20000)) << Descrivi(p.Mappa());
    ASSERT_TRUE(Premi(p, kAteco, QStringLiteral("#opz2"), [] { return true; }));
    ASSERT_TRUE(Cerca(p, kAteco, QStringLiteral("commercio al dettaglio di confezioni")));
    ProgrammaSuSchermo::Tasti(QStringLiteral("Return"));
    ASSERT_TRUE(p.AttendiChiusura(kAteco, 10000));
    // The public ATECO list: 47.71.10 "Commercio al dettaglio di confezioni per adulti".
    EXPECT_TRUE(schermo::AttendiChe(
        [&] { return p.Testo(kCee, QStringLiteral("txtAteco")) == QStringLiteral("477110"); }, 5000))
        << p.Testo(kCee, QStringLiteral("txtAteco")).toStdString();
    EXPECT_EQ(p.Testo(kCee, QStringLiteral("etcLabel21")),
              QStringLiteral("Commercio al dettaglio di confezioni per adulti"));
    EXPECT_FALSE(Messaggio(p)) << Descrivi(p.Mappa());
    EXPECT_FALSE(p.ConFuoco(kCee).isEmpty()) << "the card has the keys back";
    Annota(QStringLiteral("Codici Ateco (F4 su Codice ATECO)"), QStringLiteral("per descrizione"),
           QStringLiteral("commercio al dettaglio di confezioni"),
           p.Testo(kCee, QStringLiteral("txtAteco")) + QStringLiteral(" / ") +
               p.Testo(kCee, QStringLiteral("etcLabel21")));
    // A lookup closed with Escape leaves the field as it was.
    ASSERT_TRUE(Premi(p, kCee, QStringLiteral("#txtAteco"), [] { return true; }));
    ProgrammaSuSchermo::Tasti(QStringLiteral("F4"));
    ASSERT_TRUE(Aperta(p, kAteco, 20000));
    // The rows come with the page's configuration, which a busy machine brings some seconds
    // after the window is up: as long as the window itself is given.
    EXPECT_TRUE(p.RigaSceltaCon(kAteco, QStringLiteral("477110"), 20000))
        << "the list opens on the code in the field";
    ProgrammaSuSchermo::Tasti(QStringLiteral("Escape"));
    ASSERT_TRUE(p.AttendiChiusura(kAteco, 10000));
    EXPECT_EQ(p.Testo(kCee, QStringLiteral("txtAteco")), QStringLiteral("477110"));
    EXPECT_EQ(p.ConFuoco(kCee), QStringLiteral("txtAteco"));
    // Ten digits in "Capitale Versato", and an amount with cents in "Capitale sottoscritto".
    ASSERT_TRUE(Digita(p, kCee, QStringLiteral("txtCapSottoscritto"), QStringLiteral("98765,43")));
    ASSERT_TRUE(Digita(p, kCee, QStringLiteral("txtCapVersato"), QStringLiteral("1234567890")));
    ProgrammaSuSchermo::Tasti(QStringLiteral("Tab"));
    ASSERT_TRUE(Premi(p, kCee, QStringLiteral("Conferma"), [&] { return !Aperta(p, kCee, 200); }));
    EXPECT_EQ(Sql(esercizio,
                  QStringLiteral("SELECT CapitaleVersato, CapitaleSociale, Ateco2007 FROM DatiDittaCee")),
              QStringList{QStringLiteral("1234567890|98765.43|477110")});
    Riuscito();

    // A company by F4 in the assistance request: the code goes into the field, the name beside it.
    Inizia(QStringLiteral("azienda per F4 nella richiesta di assistenza"));
    const QString kAssistenza = QStringLiteral("^Servizio assistenza$");
    const QString kApri = QStringLiteral("^Apri azienda$");
    ASSERT_TRUE(Menu(p, {QStringLiteral("mnuStrumenti"), QStringLiteral("ServizioAssistenza")},
                     [&] { return Aperta(p, kAssistenza, 300); }));
    ASSERT_TRUE(Premi(p, kAssistenza, QStringLiteral("#itmONScheda2"), [&] {
        const auto f = p.Attendi(kAssistenza, 300);
        return f && f->Cerca(QStringLiteral("controllo"), QStringLiteral("#txtCodice"));
    }));
    ASSERT_TRUE(Digita(p, kAssistenza, QStringLiteral("txtMittente"), QStringLiteral("Rossi & Figli")));
    EXPECT_EQ(p.Testo(kAssistenza, QStringLiteral("txtCodice")), QStringLiteral("ROSSI"));
    ASSERT_TRUE(Premi(p, kAssistenza, QStringLiteral("#txtCodice"),
                      [&] { return p.ConFuoco(kAssistenza) == QStringLiteral("txtCodice"); }));
    ProgrammaSuSchermo::Tasti(QStringLiteral("F4"));
    ASSERT_TRUE(Aperta(p, kApri, 20000)) << Descrivi(p.Mappa());
    EXPECT_TRUE(p.RigaSceltaCon(kApri, QStringLiteral("ROSSI"))) << "the list opens on the code in the field";
    ASSERT_TRUE(Cerca(p, kApri, QStringLiteral("demo")));
    EXPECT_TRUE(p.RigaSceltaCon(kApri, QStringLiteral("DEMO")));
    ProgrammaSuSchermo::Tasti(QStringLiteral("Return"));
    ASSERT_TRUE(p.AttendiChiusura(kApri, 10000));
    EXPECT_TRUE(schermo::AttendiChe(
        [&] { return p.Testo(kAssistenza, QStringLiteral("txtCodice")) == QStringLiteral("DEMO"); }, 5000))
        << p.Testo(kAssistenza, QStringLiteral("txtCodice")).toStdString();
    EXPECT_TRUE(schermo::AttendiChe(
        [&] {
            return p.Testo(kAssistenza, QStringLiteral("etcDescrizione")) ==
                   QStringLiteral("DITTA DIMOSTRATIVA S.R.L.");
        },
        5000))
        << p.Testo(kAssistenza, QStringLiteral("etcDescrizione")).toStdString();
    EXPECT_FALSE(Messaggio(p)) << "no \"Codice azienda inesistente!\"\n" << Descrivi(p.Mappa());
    Annota(QStringLiteral("Apri azienda (F4 su Codice azienda)"), QStringLiteral("per codice"),
           QStringLiteral("demo"),
           p.Testo(kAssistenza, QStringLiteral("txtCodice")) + QStringLiteral(" / ") +
               p.Testo(kAssistenza, QStringLiteral("etcDescrizione")));
    // The request holds what was typed: "Annulla" asks first; "No" leaves it.
    ASSERT_TRUE(Premi(p, kAssistenza, QStringLiteral("Annulla"), [&] { return Messaggio(p).has_value(); }));
    ASSERT_TRUE(Rispondi(p, QStringLiteral("^Corvane$"), kDomanda, QStringLiteral("No")));
    EXPECT_TRUE(p.AttendiChiusura(kAssistenza, 10000));
    Riuscito();

    // A text of 300 characters pasted into "Bene utilizzato" (60): what fits goes in, and the
    // balloon says so. The text comes from another program: this test's own clipboard.
    Inizia(QStringLiteral("testo lungo incollato"));
    const QString kLeasing = QStringLiteral("^Beni in leasing$");
    QString lungo;
    for (int i = 1; lungo.size() < 300; ++i)
        lungo += QStringLiteral("Autocarro Fiat & rimorchio n. %1 – Società Rossi, ").arg(i);
    lungo.truncate(300);
    ASSERT_TRUE(Menu(p, {QStringLiteral("mnuModifica"), QStringLiteral("BeniInLeasing")},
                     [&] { return Aperta(p, kLeasing, 300); }));
    ASSERT_TRUE(Premi(p, kLeasing, QStringLiteral("#mnuAggiungi"), [&] {
        const auto f = p.Attendi(kLeasing, 300);
        const auto v =
            f ? f->Cerca(QStringLiteral("controllo"), QStringLiteral("#txtDescrizione")) : std::nullopt;
        return v && v->abilitato;
    }));
    ASSERT_TRUE(Premi(p, kLeasing, QStringLiteral("#txtDescrizione"),
                      [&] { return p.ConFuoco(kLeasing) == QStringLiteral("txtDescrizione"); }));
    QApplication::clipboard()->setText(lungo);
    QTest::qWait(200);
    ProgrammaSuSchermo::Tasti(QStringLiteral("ctrl+v"));
    // The program asks this process for the clipboard: its events run while the paste arrives.
    QString incollato;
    for (int i = 0; i < 100 && incollato != lungo.left(60); ++i) {
        QTest::qWait(100);
        incollato = p.Testo(kLeasing, QStringLiteral("txtDescrizione"));
    }
    EXPECT_EQ(incollato, lungo.left(60));
    EXPECT_TRUE(schermo::AttendiChe(
        [&] { return p.Fumetto().contains(QStringLiteral("i primi 60 caratteri")); }, 5000))
        << p.Fumetto().toStdString();
    // The card holds typed data: Escape asks; "No" leaves it without saving.
    ProgrammaSuSchermo::Tasti(QStringLiteral("Escape"));
    EXPECT_TRUE(Rispondi(p, QStringLiteral("^Corvane$"), kDomanda, QStringLiteral("No")));
    EXPECT_EQ(Sql(esercizio, QStringLiteral("SELECT count(*) FROM Leasing")),
              QStringList{QStringLiteral("0")});
    ASSERT_TRUE(Premi(p, kLeasing, QStringLiteral("Chiudi"), [&] { return !Aperta(p, kLeasing, 200); }));
    Riuscito();

    ASSERT_TRUE(Premi(
        p, kPrincipale, QStringLiteral("#Toolbar_Esci"), [&] { return !p.InEsecuzione(); }, 30000));
    EXPECT_TRUE(p.AttendiFine(10000)) << p.Uscita().toStdString();
    OgniControlloHaPresoIlClic();
}

}  // namespace
