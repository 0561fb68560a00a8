// Keys typed into the real program's fields and cells, as a person types them: the program in its
// own process on an X server with a window manager, driven only by the pointer and the keys
// through the X server. Every key a field refuses says why in its balloon, read back from the map
// of windows: the brackets and the ampersand in a balance cell, a third decimal in the two-decimal
// amounts of the leasing and EEC cards (also "2.500" as an Italian writes two thousand five
// hundred), an amount longer than its field, a contract number past a whole number's range; and
// two dates in the wrong order on "Nuova azienda" let the user correct either.
#include "ProgrammaEsterno.h"
#include "platform/os/Cartelle.h"
#include "platform/os/Impostazioni.h"
#include "support/CartellaProva.h"
#include "support/SchermoX.h"
#include "support/ShellSqlcipher.h"

#include <gtest/gtest.h>
#include <QDate>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>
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
const QString kDomanda =
    QStringLiteral("Alcuni dati sono stati modificati. Salvare le modifiche prima di chiudere?");

QString programma() {
    return QStringLiteral(CORVANE_BUILD_LIB "/../bin/corvane");
}

// What the windows show, for the reader of a failed step.
std::string Descrivi(const QList<Finestra>& finestre) {
    QString r;
    for (const Finestra& f : finestre) {
        r += QStringLiteral("finestra \"%1\" (%2)%3\n").arg(f.titolo, f.classe, f.attiva ? " attiva" : "");
        for (const Voce& v : f.voci) {
            if (v.visibile.isEmpty() || (v.testo.isEmpty() && v.nome.isEmpty())) continue;
            r += QStringLiteral("  %1 %2 #%3 \"%4\"%5\n")
                     .arg(v.tipo, v.classe, v.nome, v.testo.left(60), v.fuoco ? " (fuoco)" : "");
        }
    }
    return r.toStdString();
}

class StradaCampi : public ::testing::Test {
  protected:
    void SetUp() override {
        SCHERMO_RICHIESTO();
        if (!QFileInfo(programma()).isExecutable()) GTEST_SKIP() << "program not built";
        if (QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("version")}) != 0)
            GTEST_SKIP() << "xdotool missing (bash scripts/setup.sh)";
        os::ImpostaCartellaCondivisa(QStringLiteral(CORVANE_BUILD_SHARE "/"));  // the archives' key
        dati_ = prova_.file("home/") + QStringLiteral("ARCHIVI.QD/Corvane/");
    }
    void TearDown() override {
        os::ImpostaCartellaCondivisa(QString());
        if (!visti_.isEmpty())
            std::cout << "keys typed (window | field | keys | the field shows | the balloon says):\n  "
                      << visti_.join(QStringLiteral("\n  ")).toStdString() << "\n";
    }

    QStringList Sql(const QString& archivio, const QString& sql) const {
        return RigheSqlcipher(dati_ + archivio, os::PasswordArchivi(), sql);
    }
    // Clicks the control of the window (by caption, or "#" and its name); the effect must follow.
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
    // Clicks a field; true once it has the keys.
    bool Clicca(ProgrammaSuSchermo& p, const QString& titolo, const QString& campo) {
        return Premi(p, titolo, QStringLiteral("#") + campo, [&] { return p.ConFuoco(titolo) == campo; });
    }
    // The field (or cell editor) shows the text and the balloon holds the words; the step recorded.
    void Legge(ProgrammaSuSchermo& p, const QString& titolo, const QString& campo, const QString& tasti,
               const QString& mostrato, const QString& parole, bool inizioNome = false) {
        QString letto, fumetto;
        const bool ok = schermo::AttendiChe(
            [&] {
                letto = p.Testo(titolo, campo, inizioNome);
                fumetto = p.Fumetto();
                return letto == mostrato && fumetto.contains(parole);
            },
            8000);
        EXPECT_TRUE(ok) << campo.toStdString() << " after \"" << tasti.toStdString() << "\" shows \""
                        << letto.toStdString() << "\" (expected \"" << mostrato.toStdString()
                        << "\"), balloon \"" << fumetto.toStdString() << "\" (expected to hold \""
                        << parole.toStdString() << "\")";
        visti_ << QStringLiteral("%1 | %2 | \"%3\" | \"%4\" | %5")
                      .arg(titolo.mid(1).chopped(1), campo, tasti, letto, fumetto);
        if (ok) FumettoAccanto(p, titolo, campo, inizioNome);
    }
    // The balloon shown about a field leaves the field and the fields on its line in view: its
    // window, as the X server places it, covers none of them.
    void FumettoAccanto(ProgrammaSuSchermo& p, const QString& titolo, const QString& campo, bool inizioNome) {
        // The balloon was just read as shown: the map holds it, and the window, within a few seconds.
        std::optional<Finestra> fumetto, finestra;
        schermo::AttendiChe(
            [&] {
                fumetto = finestra = std::nullopt;
                for (const Finestra& f : p.Mappa(8000, false)) {
                    if (f.classe == QLatin1String("QDTooltipFinestra")) fumetto = f;
                    if (QRegularExpression(titolo).match(f.titolo).hasMatch()) finestra = f;
                }
                return fumetto && finestra;
            },
            5000, 200);
        if (!fumetto || !finestra) {
            ADD_FAILURE() << "the map of the windows lacks "
                          << (fumetto ? "the window " : "the balloon about ")
                          << (fumetto ? titolo.toStdString() : campo.toStdString());
            return;
        }
        QString geometria;
        schermo::Xdotool(
            {QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), QString::number(fumetto->id)},
            &geometria);
        QHash<QString, int> g;
        for (const QString& riga : geometria.split(u'\n')) {
            const qsizetype uguale = riga.indexOf(u'=');
            if (uguale > 0) g.insert(riga.left(uguale), riga.mid(uguale + 1).toInt());
        }
        const QRect area = g.contains(QStringLiteral("WIDTH"))
                               ? QRect(g.value(QStringLiteral("X")), g.value(QStringLiteral("Y")),
                                       g.value(QStringLiteral("WIDTH")), g.value(QStringLiteral("HEIGHT")))
                               : fumetto->rettangolo;
        const auto proprio = finestra->Cerca(
            [&](const Voce& v) { return inizioNome ? v.nome.startsWith(campo) : v.nome == campo; });
        if (!proprio || proprio->visibile.isEmpty()) {
            ADD_FAILURE() << "the field " << campo.toStdString() << " the balloon is about is not in view";
            return;
        }
        const QRect r = proprio->visibile;
        QStringList coperti;
        for (const Voce& v : finestra->voci) {
            if (v.genere != QLatin1String("campo") || v.visibile.isEmpty()) continue;
            if (v.visibile.bottom() < r.top() || v.visibile.top() > r.bottom()) continue;  // another line
            if (v.visibile.intersects(area)) coperti << v.nome;
        }
        EXPECT_TRUE(coperti.isEmpty())
            << "the balloon at " << area.x() << "," << area.y() << " " << area.width() << "x" << area.height()
            << " about " << campo.toStdString() << " covers "
            << coperti.join(QStringLiteral(", ")).toStdString();
        visti_ << QStringLiteral("  fumetto su %1: %2,%3 %4x%5; campo %6,%7 %8x%9; coperti: %10")
                      .arg(campo)
                      .arg(area.x())
                      .arg(area.y())
                      .arg(area.width())
                      .arg(area.height())
                      .arg(r.x())
                      .arg(r.y())
                      .arg(r.width())
                      .arg(r.height())
                      .arg(coperti.isEmpty() ? QStringLiteral("nessuno")
                                             : coperti.join(QStringLiteral(", ")));
    }
    // The first start: the data folder confirmed by pointer, DEMO in line, the about box gone.
    bool PrimoAvvio(ProgrammaSuSchermo& p) { return schermo::PrimoAvvio(p, PremiSu(p), {"", Descrivi}); }

    CartellaProva prova_;
    QString dati_;
    QStringList visti_;
};

// Cents typed in the balance's whole-euro cells, in both views: "1500,50", "46600,5" and "1.500,5"
// + Return show the amount rounded half away from zero with the balloon that says so, a second
// Return takes it; what the archive holds after the view's save is read back by sqlcipher. In the
// abridged view the gross value ("Valore lordo") takes no typing and says why, with the note's
// words.
TEST_F(StradaCampi, CentesimiNelBilancioArrotondatiAllEuroInEntrambeLeViste) {
    const int anno = QDate::currentDate().year() - 1;
    const QString esercizio = QStringLiteral("DIT/DEMO/Esercizio%1.mdb").arg(anno);
    ProgrammaSuSchermo p(programma(), prova_.percorso());
    ASSERT_TRUE(PrimoAvvio(p));
    const QString kBilancio = QStringLiteral("^Gestione Importi di Bilancio$");
    const QString kCella = QStringLiteral("grdInput0TextBox");
    ASSERT_TRUE(Premi(p, kPrincipale, QStringLiteral("#Toolbar_GestioneBilancio"),
                      [&] { return Aperta(p, kBilancio, 300); }));
    // The row of the code, clicked; true once it is the selected one.
    const auto riga = [&](const QString& codice) {
        std::optional<Voce> r;
        if (!p.Attendi(kBilancio, 30000, [&](const Finestra& f) {
                r = f.Cerca([&](const Voce& v) {
                    return v.tipo == QLatin1String("riga") &&
                           v.testo.startsWith(codice + QStringLiteral(" |"));
                });
                return r && !r->visibile.isEmpty();
            })) {
            ADD_FAILURE() << "no row " << codice.toStdString() << "\n" << Descrivi(p.Mappa());
            return std::optional<Voce>();
        }
        ProgrammaSuSchermo::Clic(r->Centro());
        if (!p.RigaSceltaCon(kBilancio, codice)) return std::optional<Voce>();
        return r;
    };
    const auto cellaDi = [&](const QString& codice) {
        const auto f = p.Attendi(kBilancio, 2000);
        const auto r = f ? f->Cerca([&](const Voce& v) {
            return v.tipo == QLatin1String("riga") && v.testo.startsWith(codice + QStringLiteral(" |"));
        })
                         : std::nullopt;
        return r ? r->testo.split(QStringLiteral(" | ")).value(2) : QString();
    };
    const auto importo = [&](const QString& codice) {
        return Sql(esercizio, QStringLiteral("SELECT ImportoAnnoAttuale FROM BilancioUfficiale WHERE "
                                             "codPianoContiCee || '' = '%1'")
                                  .arg(codice))
            .value(0);
    };
    // The keys typed into the row's open cell and Return: the rounded amount and the balloon, then
    // a second Return takes it into the cell.
    const auto scrivi = [&](const QString& codice, const QString& tasti, const QString& arrotondato,
                            const QString& mostrato) {
        ASSERT_TRUE(riga(codice)) << codice.toStdString();
        ProgrammaSuSchermo::Tasti(QStringLiteral("Return"));
        ASSERT_TRUE(schermo::AttendiChe([&] { return p.ConFuoco(kBilancio).startsWith(kCella); }, 5000))
            << "Return opens the cell of " << codice.toStdString() << "\n"
            << Descrivi(p.Mappa());
        ProgrammaSuSchermo::Tasti(QStringLiteral("ctrl+a BackSpace"));
        ASSERT_TRUE(schermo::Digita(tasti));
        ProgrammaSuSchermo::Tasti(QStringLiteral("Return"));
        Legge(p, kBilancio, kCella, codice + QStringLiteral(" ") + tasti + QStringLiteral(" + Return"),
              arrotondato,
              QStringLiteral("Il campo è in euro interi: %1 è arrotondato a %2.").arg(tasti, mostrato), true);
        ProgrammaSuSchermo::Tasti(QStringLiteral("Return"));
        EXPECT_TRUE(schermo::AttendiChe([&] { return cellaDi(codice) == mostrato; }, 5000))
            << codice.toStdString() << " holds \"" << cellaDi(codice).toStdString() << "\"";
        visti_ << QStringLiteral(
                      "Gestione Importi di Bilancio | %1 | \"%2\" + Return + Return | cella \"%3\"")
                      .arg(codice, tasti, cellaDi(codice));
    };

    // The full view.
    if (!riga(QStringLiteral("AT.B.I.07"))) {
        ASSERT_TRUE(Premi(
            p, kBilancio, QStringLiteral("#mnuCompleto"),
            [&] { return !cellaDi(QStringLiteral("AT.B.I.07")).isNull(); }, 30000));
    }
    scrivi(QStringLiteral("AT.B.I.07"), QStringLiteral("1500,50"), QStringLiteral("1501"),
           QStringLiteral("1.501"));
    scrivi(QStringLiteral("AT.B.II.01"), QStringLiteral("46600,5"), QStringLiteral("46601"),
           QStringLiteral("46.601"));
    scrivi(QStringLiteral("AT.B.II.02"), QStringLiteral("1.500,5"), QStringLiteral("1501"),
           QStringLiteral("1.501"));
    // The abridged view (its switch saves the full view first).
    ASSERT_TRUE(Premi(
        p, kBilancio, QStringLiteral("#mnuAbbreviato"),
        [&] { return !cellaDi(QStringLiteral("AT.B.II.98")).isEmpty(); }, 30000));
    EXPECT_EQ(importo(QStringLiteral("AT.B.I.07")), QStringLiteral("1501"));
    EXPECT_EQ(importo(QStringLiteral("AT.B.II.01")), QStringLiteral("46601"));
    EXPECT_EQ(importo(QStringLiteral("AT.B.II.02")), QStringLiteral("1501"));
    scrivi(QStringLiteral("AT.B.II.98"), QStringLiteral("46600,5"), QStringLiteral("46601"),
           QStringLiteral("46.601"));
    scrivi(QStringLiteral("AT.B.II.99"), QStringLiteral("1.500,5"), QStringLiteral("1501"),
           QStringLiteral("1.501"));
    {
        const QString lordo = cellaDi(QStringLiteral("AT.B.II.97"));
        ASSERT_TRUE(riga(QStringLiteral("AT.B.II.97")));
        ASSERT_TRUE(schermo::Digita(QStringLiteral("5")));
        QString fumetto;
        EXPECT_TRUE(schermo::AttendiChe(
            [&] {
                fumetto = p.Fumetto();
                return fumetto.contains(
                    QStringLiteral("Inserire solo Ammortamenti e Svalutazioni. Gli altri valori dal Bilancio "
                                   "in formato Esteso"));
            },
            5000))
            << fumetto.toStdString();
        EXPECT_FALSE(p.ConFuoco(kBilancio).startsWith(kCella)) << "no cell opens";
        EXPECT_EQ(cellaDi(QStringLiteral("AT.B.II.97")), lordo);
        visti_ << QStringLiteral(
                      "Gestione Importi di Bilancio | AT.B.II.97 (abbreviato) | \"5\" | cella \"%1\" | %2")
                      .arg(cellaDi(QStringLiteral("AT.B.II.97")), fumetto);
    }
    // Depreciation beyond the gross value: taken, as the balance takes every figure, and the net
    // value below zero told at the cell once Return has left it (the net worked out here by hand
    // from the gross value on the screen and the write-downs typed above).
    {
        const QString lordo = cellaDi(QStringLiteral("AT.B.II.97"));
        const qint64 netto = QString(lordo).remove(u'.').toLongLong() - 968407 - 1501;
        QString cifre = QString::number(qAbs(netto));
        for (qsizetype i = cifre.size() - 3; i > 0; i -= 3) cifre.insert(i, u'.');
        const QString atteso = QStringLiteral(
                                   "Il valore netto delle immobilizzazioni materiali risulta negativo "
                                   "(%1): ammortamenti e svalutazioni superano il valore lordo (%2).")
                                   .arg((netto < 0 ? QStringLiteral("-") : QString()) + cifre,
                                        cellaDi(QStringLiteral("AT.B.II.97")));
        const auto digita = [&](const QString& tasti) {
            ASSERT_TRUE(riga(QStringLiteral("AT.B.II.98")));
            ProgrammaSuSchermo::Tasti(QStringLiteral("Return"));
            ASSERT_TRUE(schermo::AttendiChe([&] { return p.ConFuoco(kBilancio).startsWith(kCella); }, 5000))
                << Descrivi(p.Mappa());
            ProgrammaSuSchermo::Tasti(QStringLiteral("ctrl+a BackSpace"));
            ASSERT_TRUE(schermo::Digita(tasti));
            ProgrammaSuSchermo::Tasti(QStringLiteral("Return"));
        };
        digita(QStringLiteral("968407"));
        QString fumetto;
        EXPECT_TRUE(schermo::AttendiChe(
            [&] {
                fumetto = p.Fumetto();
                return fumetto.contains(atteso);
            },
            8000))
            << "balloon \"" << fumetto.toStdString() << "\", expected to hold \"" << atteso.toStdString()
            << "\"";
        EXPECT_TRUE(
            schermo::AttendiChe([&] { return cellaDi(QStringLiteral("AT.B.II.98")) == "968.407"; }, 5000))
            << "the amount is taken: " << cellaDi(QStringLiteral("AT.B.II.98")).toStdString();
        visti_ << QStringLiteral(
                      "Gestione Importi di Bilancio | AT.B.II.98 (abbreviato) | \"968407\" + Return | cella "
                      "\"%1\" | %2")
                      .arg(cellaDi(QStringLiteral("AT.B.II.98")), fumetto);
        // Back to a net above zero: nothing more is said.
        digita(QStringLiteral("46601"));
        EXPECT_TRUE(
            schermo::AttendiChe([&] { return cellaDi(QStringLiteral("AT.B.II.98")) == "46.601"; }, 5000));
        QThread::msleep(500);
        EXPECT_FALSE(p.Fumetto().contains(QStringLiteral("risulta negativo"))) << p.Fumetto().toStdString();
    }
    // Back to the full view: the abridged view is saved.
    ASSERT_TRUE(Premi(
        p, kBilancio, QStringLiteral("#mnuCompleto"),
        [&] { return !cellaDi(QStringLiteral("AT.B.I.07")).isEmpty(); }, 30000));
    EXPECT_EQ(importo(QStringLiteral("AT.B.II.98")), QStringLiteral("46601"));
    EXPECT_EQ(importo(QStringLiteral("AT.B.II.99")), QStringLiteral("1501"));
    ASSERT_TRUE(Premi(p, kBilancio, QStringLiteral("Annulla"),
                      [&] { return !Aperta(p, kBilancio, 200) || Messaggio(p); }));
    if (Messaggio(p)) {
        EXPECT_TRUE(Rispondi(p, QStringLiteral("^Corvane$"), QString(), QStringLiteral("No")));
    }
    ASSERT_TRUE(p.AttendiChiusura(kBilancio, 10000));

    ASSERT_TRUE(Premi(
        p, kPrincipale, QStringLiteral("#Toolbar_Esci"), [&] { return !p.InEsecuzione(); }, 30000));
}

TEST_F(StradaCampi, OgniTastoRifiutatoDiceIlPerche) {
    const int anno = QDate::currentDate().year() - 1;
    const QString esercizio = QStringLiteral("DIT/DEMO/Esercizio%1.mdb").arg(anno);
    ProgrammaSuSchermo p(programma(), prova_.percorso());
    ASSERT_TRUE(PrimoAvvio(p));

    // A balance cell: "(" and "&" reach the cell's field, which says why it takes neither.
    {
        const QString kBilancio = QStringLiteral("^Gestione Importi di Bilancio$");
        ASSERT_TRUE(Premi(p, kPrincipale, QStringLiteral("#Toolbar_GestioneBilancio"),
                          [&] { return Aperta(p, kBilancio, 300); }));
        std::optional<Voce> riga;
        ASSERT_TRUE(p.Attendi(kBilancio, 30000, [&](const Finestra& f) {
            riga = f.Cerca([](const Voce& v) {
                return v.tipo == QLatin1String("riga") && v.testo.startsWith(QStringLiteral("AT.B.I.07 "));
            });
            return riga.has_value();
        })) << Descrivi(p.Mappa());
        ProgrammaSuSchermo::Clic(riga->Centro());
        ASSERT_TRUE(p.RigaSceltaCon(kBilancio, riga->testo.split(QStringLiteral(" | ")).first()))
            << "the click selects the row\n"
            << Descrivi(p.Mappa());
        ProgrammaSuSchermo::Tasti(QStringLiteral("Return"));
        const QString kCella = QStringLiteral("grdInput0TextBox");
        ASSERT_TRUE(schermo::AttendiChe([&] { return p.ConFuoco(kBilancio).startsWith(kCella); }, 5000))
            << "Return opens the cell\n"
            << Descrivi(p.Mappa());
        ProgrammaSuSchermo::Tasti(QStringLiteral("ctrl+a BackSpace"));
        const QString kParentesi = QStringLiteral("non tra parentesi");
        ASSERT_TRUE(schermo::Digita(QStringLiteral("(")));
        Legge(p, kBilancio, kCella, QStringLiteral("("), QString(), kParentesi, true);
        ASSERT_TRUE(schermo::Digita(QStringLiteral("500")));
        ASSERT_TRUE(schermo::Digita(QStringLiteral("&")));
        Legge(p, kBilancio, kCella, QStringLiteral("(500&"), QStringLiteral("500"),
              QStringLiteral("Il campo accetta solo cifre, il segno \"-\" e la virgola dei centesimi"), true);
        ASSERT_TRUE(schermo::Digita(QStringLiteral(")")));
        Legge(p, kBilancio, kCella, QStringLiteral("(500&)"), QStringLiteral("500"), kParentesi, true);
        EXPECT_TRUE(p.ConFuoco(kBilancio).startsWith(kCella)) << "the cell stays open";
        ProgrammaSuSchermo::Tasti(QStringLiteral("Escape"));
        ASSERT_TRUE(
            Premi(p, kBilancio, QStringLiteral("Annulla"), [&] { return !Aperta(p, kBilancio, 200); }));
    }

    // The leasing card: a third decimal, the dot that types the comma, an amount past the
    // field's fifteen characters, a contract number past a whole number's range.
    {
        const QString kLeasing = QStringLiteral("^Beni in leasing$");
        ASSERT_TRUE(Menu(p, {QStringLiteral("mnuModifica"), QStringLiteral("BeniInLeasing")},
                         [&] { return Aperta(p, kLeasing, 300); }));
        ASSERT_TRUE(Premi(p, kLeasing, QStringLiteral("#mnuAggiungi"), [&] {
            const auto f = p.Attendi(kLeasing, 300);
            const auto v =
                f ? f->Cerca(QStringLiteral("controllo"), QStringLiteral("#txtDescrizione")) : std::nullopt;
            return v && v->abilitato;
        }));
        ASSERT_TRUE(Clicca(p, kLeasing, QStringLiteral("txtDescrizione")));
        ProgrammaSuSchermo::Scrivi(QStringLiteral("Autocarro"));
        const QString kDueDecimali = QStringLiteral("Il campo ammette al massimo 2 decimali.");
        const struct {
            const char* campo;
            const char* tasti;
            const char* mostrato;
            QString parole;
        } casi[] = {
            {"txtValoreCanone", "2.500", "2,50",
             kDueDecimali + QStringLiteral(" Il tasto \".\" scrive la virgola dei decimali")},
            {"txtOnereFinanziario", "12,345", "12,34", kDueDecimali},
            {"txtCosto", "1234567890123,45", "1234567890123,4",
             QStringLiteral("Il campo ammette al massimo 15 caratteri.")},
        };
        for (const auto& c : casi) {
            const QString campo = QString::fromLatin1(c.campo);
            ASSERT_TRUE(Clicca(p, kLeasing, campo));
            ProgrammaSuSchermo::Tasti(QStringLiteral("ctrl+a BackSpace"));
            ASSERT_TRUE(schermo::Digita(QString::fromLatin1(c.tasti)));
            Legge(p, kLeasing, campo, QString::fromLatin1(c.tasti), QString::fromLatin1(c.mostrato),
                  c.parole);
        }
        ASSERT_TRUE(Clicca(p, kLeasing, QStringLiteral("txtNrContratto")));
        ProgrammaSuSchermo::Tasti(QStringLiteral("ctrl+a BackSpace"));
        ProgrammaSuSchermo::Scrivi(QStringLiteral("99999999999"));
        ASSERT_TRUE(Premi(p, kLeasing, QStringLiteral("Conferma"),
                          [&] { return p.Fumetto().contains(QStringLiteral("Valore massimo consentito")); }));
        Legge(p, kLeasing, QStringLiteral("txtNrContratto"), QStringLiteral("99999999999 + Conferma"),
              QStringLiteral("99999999999"), QStringLiteral("Valore massimo consentito: 2147483647"));
        EXPECT_FALSE(Messaggio(p)) << "no \"Salvataggio NON effettuato! (6 Overflow)\"\n"
                                   << Descrivi(p.Mappa());
        EXPECT_EQ(p.ConFuoco(kLeasing), QStringLiteral("txtNrContratto"));
        ProgrammaSuSchermo::Tasti(QStringLiteral("Escape"));
        EXPECT_TRUE(Rispondi(p, QStringLiteral("^Corvane$"), kDomanda, QStringLiteral("No")));
        EXPECT_EQ(Sql(esercizio, QStringLiteral("SELECT count(*) FROM Leasing")),
                  QStringList{QStringLiteral("0")});
        ASSERT_TRUE(Premi(p, kLeasing, QStringLiteral("Chiudi"), [&] { return !Aperta(p, kLeasing, 200); }));
    }

    // The EEC card: "10.000,00" in "Capitale Sottoscritto", told at the third zero; sixteen
    // characters in its fourteen.
    {
        const QString kCee = QStringLiteral("^Azienda dati Cee$");
        const QString campo = QStringLiteral("txtCapSottoscritto");
        ASSERT_TRUE(Menu(p, {QStringLiteral("mnuModifica"), QStringLiteral("AziendaDatiCee")},
                         [&] { return Aperta(p, kCee, 300); }));
        ASSERT_TRUE(Clicca(p, kCee, campo));
        ProgrammaSuSchermo::Tasti(QStringLiteral("ctrl+a BackSpace"));
        ASSERT_TRUE(schermo::Digita(QStringLiteral("10.000")));
        Legge(p, kCee, campo, QStringLiteral("10.000"), QStringLiteral("10,00"),
              QStringLiteral("Il campo ammette al massimo 2 decimali. Il tasto \".\" scrive la virgola dei "
                             "decimali: le migliaia si scrivono senza punto."));
        ASSERT_TRUE(schermo::Digita(QStringLiteral(",00")));
        Legge(p, kCee, campo, QStringLiteral("10.000,00"), QStringLiteral("10,00"),
              QStringLiteral("Il campo ammette al massimo 2 decimali."));
        ProgrammaSuSchermo::Tasti(QStringLiteral("ctrl+a BackSpace"));
        ASSERT_TRUE(schermo::Digita(QStringLiteral("1234567890123,45")));
        Legge(p, kCee, campo, QStringLiteral("1234567890123,45"), QStringLiteral("1234567890123,"),
              QStringLiteral("Il campo ammette al massimo 14 caratteri."));
        ProgrammaSuSchermo::Tasti(QStringLiteral("Escape"));
        EXPECT_TRUE(Rispondi(p, QStringLiteral("^Corvane$"), kDomanda, QStringLiteral("No")));
        EXPECT_TRUE(p.AttendiChiusura(kCee, 10000));
    }

    // "Nuova azienda": an end date before the start; a click on either date moves there, and
    // "Conferma" refuses the two on the start date.
    {
        const QString kNuova = QStringLiteral("^Nuova azienda$");
        ASSERT_TRUE(Premi(p, kPrincipale, QStringLiteral("#Toolbar_NuovaAzienda"),
                          [&] { return Aperta(p, kNuova, 300); }));
        ASSERT_TRUE(Clicca(p, kNuova, QStringLiteral("txtSigla")));
        ProgrammaSuSchermo::Scrivi(QStringLiteral("date"));
        ASSERT_TRUE(Clicca(p, kNuova, QStringLiteral("txtRagioneSociale")));
        ProgrammaSuSchermo::Scrivi(QStringLiteral("Date in ordine"));
        ASSERT_TRUE(Clicca(p, kNuova, QStringLiteral("txtFineEsercizio")));
        ProgrammaSuSchermo::Tasti(QStringLiteral("ctrl+a BackSpace"));
        ProgrammaSuSchermo::Scrivi(QStringLiteral("31122020"));
        ASSERT_TRUE(schermo::AttendiChe(
            [&] {
                return p.Testo(kNuova, QStringLiteral("txtFineEsercizio")) == QStringLiteral("31/12/2020");
            },
            5000));
        EXPECT_TRUE(Clicca(p, kNuova, QStringLiteral("txtInizioEsercizio"))) << "the start can be corrected";
        EXPECT_TRUE(Clicca(p, kNuova, QStringLiteral("txtFineEsercizio"))) << "and the end, too";
        ASSERT_TRUE(Premi(p, kNuova, QStringLiteral("Conferma"),
                          [&] { return !p.Fumetto().isEmpty() || Messaggio(p); }));
        Legge(p, kNuova, QStringLiteral("txtInizioEsercizio"), QStringLiteral("Conferma"),
              QStringLiteral("01/01/%1").arg(anno), QStringLiteral("Valore massimo consentito: 31/12/2020"));
        EXPECT_EQ(p.ConFuoco(kNuova), QStringLiteral("txtInizioEsercizio"));
        // The balloon lies under the line of the dates: a click on the end date goes there.
        EXPECT_TRUE(Clicca(p, kNuova, QStringLiteral("txtFineEsercizio"))) << "after the refusal, too";
        EXPECT_FALSE(QFileInfo::exists(dati_ + QStringLiteral("DIT/DATE")));
        ProgrammaSuSchermo::Tasti(QStringLiteral("Escape"));
        EXPECT_TRUE(Rispondi(p, QStringLiteral("^Corvane$"), kDomanda, QStringLiteral("No")));
        EXPECT_TRUE(p.AttendiChiusura(kNuova, 10000));
    }

    ASSERT_TRUE(Premi(
        p, kPrincipale, QStringLiteral("#Toolbar_Esci"), [&] { return !p.InEsecuzione(); }, 30000));
    // Ended by itself with code 0: a sanitizer's report after the last window ends it otherwise.
    EXPECT_TRUE(p.AttendiFine(10000)) << p.Uscita().toStdString();
}

}  // namespace
