// What assistive tools see of the program, and the program worked through what they see: the
// real program on an X server with a window manager, registered with an accessibility bus of
// the test's own; each control is found in the accessibility tree (AT-SPI, read by
// albero_accessibile.py) and clicked at its centre through the X server. A data window must be
// a window named by its title (not a nameless filler inside the main window), its buttons
// named and on the screen where the pointer finds them.
#include "ProgrammaEsterno.h"
#include "support/CartellaProva.h"
#include "support/SchermoX.h"
#include "tests/shell/DatiProva.h"

#include <gtest/gtest.h>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>
#include <optional>

namespace {

using schermo::ProgrammaSuSchermo;

const QString kPython = QStringLiteral("/usr/bin/python3");
const QString kScript = QStringLiteral(CORVANE_SOURCE_DIR "/tests/percorso/albero_accessibile.py");

struct Oggetto {
    QString ruolo, nome;
    QRect rettangolo;
    QStringList stati;
    bool Visibile() const { return stati.contains(QLatin1String("visibile")) && !rettangolo.isEmpty(); }
};

struct FinestraAccessibile : Oggetto {
    QList<Oggetto> controlli;
    std::optional<Oggetto> Cerca(const QString& ruolo, const QString& nome) const {
        for (const Oggetto& o : controlli)
            if (o.ruolo == ruolo && o.nome == nome && o.Visibile()) return o;
        return std::nullopt;
    }
};

Oggetto Leggi(const QJsonObject& o) {
    Oggetto r;
    r.ruolo = o.value(QLatin1String("ruolo")).toString();
    r.nome = o.value(QLatin1String("nome")).toString();
    const QJsonArray q = o.value(QLatin1String("rettangolo")).toArray();
    r.rettangolo = QRect(q.at(0).toInt(), q.at(1).toInt(), q.at(2).toInt(), q.at(3).toInt());
    for (const QJsonValue& s : o.value(QLatin1String("stati")).toArray()) r.stati << s.toString();
    return r;
}

// The program's top-level windows as the accessibility tree shows them now.
QList<FinestraAccessibile> Albero() {
    QProcess p;
    p.start(kPython, {kScript, QStringLiteral("Corvane")});
    if (!p.waitForFinished(30000)) {
        p.kill();
        p.waitForFinished(2000);
        return {};
    }
    QList<FinestraAccessibile> r;
    for (const QJsonValue& v : QJsonDocument::fromJson(p.readAllStandardOutput()).array()) {
        FinestraAccessibile f;
        static_cast<Oggetto&>(f) = Leggi(v.toObject());
        for (const QJsonValue& c : v.toObject().value(QLatin1String("controlli")).toArray())
            f.controlli << Leggi(c.toObject());
        r << f;
    }
    return r;
}

std::string Descrivi(const QList<FinestraAccessibile>& albero) {
    QString r;
    for (const FinestraAccessibile& f : albero) {
        r += QStringLiteral("%1 \"%2\" %3,%4 %5x%6 [%7]\n")
                 .arg(f.ruolo, f.nome)
                 .arg(f.rettangolo.x())
                 .arg(f.rettangolo.y())
                 .arg(f.rettangolo.width())
                 .arg(f.rettangolo.height())
                 .arg(f.stati.join(u' '));
        for (const Oggetto& o : f.controlli)
            if (o.Visibile() && o.ruolo == QLatin1String("push button"))
                r += QStringLiteral("  %1 \"%2\" @%3,%4\n")
                         .arg(o.ruolo, o.nome)
                         .arg(o.rettangolo.center().x())
                         .arg(o.rettangolo.center().y());
    }
    return r.toStdString();
}

// Waits until a visible top-level window whose name matches holds what the condition asks.
std::optional<FinestraAccessibile> Attendi(const QString& nome, int ms,
                                           const std::function<bool(const FinestraAccessibile&)>& cond = {}) {
    const QRegularExpression modello(nome);
    QElapsedTimer t;
    t.start();
    do {
        for (const FinestraAccessibile& f : Albero())
            if (f.Visibile() && modello.match(f.nome).hasMatch() && (!cond || cond(f))) return f;
        QThread::msleep(150);
    } while (t.elapsed() < ms);
    return std::nullopt;
}

bool Chiusa(const QString& nome, int ms) {
    const QRegularExpression modello(nome);
    QElapsedTimer t;
    t.start();
    do {
        bool presente = false;
        for (const FinestraAccessibile& f : Albero())
            presente = presente || (f.Visibile() && modello.match(f.nome).hasMatch());
        if (!presente) return true;
        QThread::msleep(150);
    } while (t.elapsed() < ms);
    return false;
}

// A session bus of the test's own, so that the program and the reader meet on one accessibility
// bus whatever the machine runs.
class BusDiSessione {
  public:
    bool Avvia() {
        demone_.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                                      QStringLiteral("--print-address=1")});
        if (!demone_.waitForStarted(5000)) return false;
        QElapsedTimer t;
        t.start();
        while (!demone_.canReadLine() && t.elapsed() < 5000) demone_.waitForReadyRead(200);
        const QByteArray indirizzo = demone_.readLine().trimmed();
        if (indirizzo.isEmpty()) return false;
        precedente_ = qgetenv("DBUS_SESSION_BUS_ADDRESS");
        qputenv("DBUS_SESSION_BUS_ADDRESS", indirizzo);
        // The program looks for the accessibility bus at its start: it is woken up first.
        return QProcess::execute(kPython, {kScript}) == 0;
    }
    ~BusDiSessione() {
        if (demone_.state() != QProcess::NotRunning) {
            demone_.terminate();
            if (!demone_.waitForFinished(3000)) demone_.kill();
            demone_.waitForFinished(2000);
        }
        qputenv("DBUS_SESSION_BUS_ADDRESS", precedente_);
    }

  private:
    QProcess demone_;
    QByteArray precedente_;
};

bool Clicca(const Oggetto& o) {
    return ProgrammaSuSchermo::Clic(o.rettangolo.center());
}

TEST(Accessibilita, LeFinestreDiDatiSonoFinestreConIlLoroTitoloEIBottoniSiTrovanoNellAlbero) {
    SCHERMO_RICHIESTO();
    const QString programma = QStringLiteral(CORVANE_BUILD_LIB "/../bin/corvane");
    if (!QFileInfo(programma).isExecutable()) GTEST_SKIP() << "program not built";
    if (QProcess::execute(kPython, {QStringLiteral("-c"), QStringLiteral("import pyatspi")}) != 0)
        GTEST_SKIP() << "python3-pyatspi missing (bash scripts/setup.sh)";

    BusDiSessione bus;
    ASSERT_TRUE(bus.Avvia()) << "no session bus (dbus-daemon)";
    qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
    CartellaProva prova;
    ASSERT_TRUE(provashell::PreparaCartellaDati(prova.file("home/")));
    ProgrammaSuSchermo p(programma, prova.percorso());
    ASSERT_TRUE(p.Avvia());
    const QString kPrincipale = QStringLiteral("^C O R V A N E");
    auto principale = Attendi(kPrincipale, 120000, [](const FinestraAccessibile& f) {
        return f.stati.contains(QLatin1String("abilitato")) &&
               f.Cerca(QStringLiteral("push button"), QStringLiteral("Apri azienda"));
    });
    ASSERT_TRUE(principale) << Descrivi(Albero());
    EXPECT_EQ(principale->ruolo, QStringLiteral("frame"));
    p.ChiudiInformazioni();

    // Each window is reached as a person reaches it: a toolbar button, or a menu of the bar and
    // its entry; what to click is looked for in the tree after the click before.
    struct Caso {
        QStringList clic;
        QString titolo, chiudi;
    };
    const QList<Caso> casi = {
        {{QStringLiteral("Apri azienda")}, QStringLiteral("^Apri azienda$"), QStringLiteral("Chiudi")},
        {{QStringLiteral("Generazione file Xbrl")},
         QStringLiteral("^Generazione file XBRL$"),
         QStringLiteral("Annulla")},
        {{QStringLiteral("Nuova azienda")}, QStringLiteral("^Nuova azienda$"), QStringLiteral("Annulla")},
        {{QStringLiteral("Modifica"), QStringLiteral("Anagrafica azienda")},
         QStringLiteral("^Anagrafica"),
         QStringLiteral("Annulla")},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.clic.join(QStringLiteral(" > ")).toStdString());
        principale = Attendi(kPrincipale, 15000, [](const FinestraAccessibile& f) {
            return f.stati.contains(QLatin1String("abilitato"));
        });
        ASSERT_TRUE(principale) << Descrivi(Albero());
        for (const QString& voce : c.clic) {
            std::optional<Oggetto> trovato;
            QElapsedTimer t;
            t.start();
            while (!trovato && t.elapsed() < 10000) {
                for (const FinestraAccessibile& w : Albero())
                    for (const Oggetto& o : w.controlli)
                        if (!trovato && o.Visibile() && o.nome == voce &&
                            (o.ruolo == QLatin1String("push button") ||
                             o.ruolo == QLatin1String("menu item")))
                            trovato = o;
                if (!trovato) QThread::msleep(150);
            }
            ASSERT_TRUE(trovato) << voce.toStdString() << "\n" << Descrivi(Albero());
            ASSERT_TRUE(Clicca(*trovato));
        }
        const auto f = Attendi(c.titolo, 20000, [&](const FinestraAccessibile& w) {
            return w.Cerca(QStringLiteral("push button"), c.chiudi).has_value();
        });
        ASSERT_TRUE(f) << Descrivi(Albero());
        // A window of its own, as a window manager and a screen reader know windows.
        EXPECT_TRUE(f->ruolo == QLatin1String("frame") || f->ruolo == QLatin1String("dialog"))
            << f->ruolo.toStdString();
        // Every button it shows is named and lies inside it.
        for (const Oggetto& o : f->controlli) {
            if (o.ruolo != QLatin1String("push button") || !o.Visibile()) continue;
            EXPECT_FALSE(o.nome.trimmed().isEmpty())
                << "a nameless button at " << o.rettangolo.x() << "," << o.rettangolo.y();
            EXPECT_TRUE(f->rettangolo.contains(o.rettangolo))
                << o.nome.toStdString() << " outside its window";
        }
        // While it is open the main window waits.
        const auto attesa = Attendi(kPrincipale, 3000);
        ASSERT_TRUE(attesa);
        EXPECT_FALSE(attesa->stati.contains(QLatin1String("abilitato"))) << Descrivi(Albero());
        ASSERT_TRUE(Clicca(*f->Cerca(QStringLiteral("push button"), c.chiudi)));
        EXPECT_TRUE(Chiusa(c.titolo, 15000)) << Descrivi(Albero());
    }

    // The list's rows are in the tree too: a double click on the company's cell opens its years.
    principale = Attendi(kPrincipale, 15000, [](const FinestraAccessibile& f) {
        return f.stati.contains(QLatin1String("abilitato"));
    });
    ASSERT_TRUE(principale);
    ASSERT_TRUE(Clicca(*principale->Cerca(QStringLiteral("push button"), QStringLiteral("Apri azienda"))));
    const auto elenco = Attendi(QStringLiteral("^Apri azienda$"), 20000, [](const FinestraAccessibile& w) {
        return w.Cerca(QStringLiteral("table cell"), QStringLiteral("DEMO")).has_value();
    });
    ASSERT_TRUE(elenco) << Descrivi(Albero());
    ASSERT_TRUE(ProgrammaSuSchermo::DoppioClic(
        elenco->Cerca(QStringLiteral("table cell"), QStringLiteral("DEMO"))->rettangolo.center()));
    const auto esercizi =
        Attendi(QStringLiteral("^Apri esercizio$"), 20000, [](const FinestraAccessibile& w) {
            return w.Cerca(QStringLiteral("push button"), QStringLiteral("Chiudi")).has_value();
        });
    ASSERT_TRUE(esercizi) << Descrivi(Albero());
    EXPECT_TRUE(esercizi->ruolo == QLatin1String("frame") || esercizi->ruolo == QLatin1String("dialog"));
    EXPECT_TRUE(Chiusa(QStringLiteral("^Apri azienda$"), 5000));
    ASSERT_TRUE(Clicca(*esercizi->Cerca(QStringLiteral("push button"), QStringLiteral("Chiudi"))));
    EXPECT_TRUE(Chiusa(QStringLiteral("^Apri esercizio$"), 15000)) << Descrivi(Albero());

    // Ended as a person ends it, from the toolbar: it ends by itself with code 0 (under the
    // sanitizers, with what the accessibility bridge and the factory left checked at its end).
    principale = Attendi(kPrincipale, 15000, [](const FinestraAccessibile& f) {
        return f.stati.contains(QLatin1String("abilitato"));
    });
    ASSERT_TRUE(principale) << Descrivi(Albero());
    const auto esci = principale->Cerca(QStringLiteral("push button"), QStringLiteral("Esce dal programma"));
    ASSERT_TRUE(esci) << Descrivi(Albero());
    ASSERT_TRUE(Clicca(*esci));
    EXPECT_TRUE(p.AttendiFine(60000)) << p.Uscita().toStdString();
}

}  // namespace
