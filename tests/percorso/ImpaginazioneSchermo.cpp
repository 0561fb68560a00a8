// Every window the dispatcher opens, at its default size on a 1366x768 screen with a window
// manager, opened as a person opens it (its menu entry by the pointer, in the real program with
// the real browser control): the window lies within the screen, no control a person reads or
// works lies outside the part of the window in view or under another such control, and every
// item a person points at (button, check box, field, list and its rows, tab, menu and toolbar
// entry, side-menu link, the entries of each menu of the bar opened by a click) takes the
// pointer at its centre: what the program finds there through the X server is the item itself.
// The table of windows is written on the output.
#include "PercorsiMenu.h"
#include "ProgrammaEsterno.h"
#include "platform/db/Database.h"
#include "platform/os/Impostazioni.h"
#include "shell/EseguiComando.h"
#include "support/CartellaProva.h"
#include "support/SchermoX.h"
#include "tests/shell/DatiProva.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QSet>
#include <QThread>
#include <iostream>

namespace {

using schermo::Finestra;
using schermo::ProgrammaSuSchermo;
using schermo::Voce;

// A control inside another control a person works (a combo box's editor, a page's own widget)
// is part of it.
bool Interno(const QList<Voce>& voci, int i) {
    for (int p = voci[i].padre; p > 0; p = voci[p].padre)
        if (!voci[p].genere.isEmpty()) return true;
    return false;
}

bool Antenato(const QList<Voce>& voci, int a, int b) {
    for (int p = voci[b].padre; p >= 0; p = voci[p].padre)
        if (p == a) return true;
    return false;
}

QString NomeDi(const Voce& v) {
    const QString t = v.Letto().simplified().left(24);
    return (v.nome.isEmpty() ? v.classe : v.nome) +
           (t.isEmpty() ? QString() : QStringLiteral(" \"%1\"").arg(t));
}

// A row, an entry or a page element by itself and the widget it belongs to.
QString NomeCompleto(const QList<Voce>& voci, int i) {
    const Voce& v = voci[i];
    if (v.tipo == QLatin1String("controllo") || v.padre < 0)
        return NomeDi(v) + QStringLiteral(" (%1)").arg(v.classe);
    return QStringLiteral("%1 %2 of %3").arg(v.tipo, NomeDi(v), NomeDi(voci[v.padre]));
}

struct Riga {
    QString chiave, titolo, nota;
    QSize dimensione;
    QStringList fuori, coperti, puntatore;
    int puntati = 0;       // the items whose centre the pointer was sent to
    QStringList tagliati;  // the values in view a person cannot read whole
};

// The texts of the fields and of the list cells in view that are not read whole: "whole" shown
// as "seen", with the control they are in.
QStringList Tagliati(const Finestra& f) {
    QStringList r;
    for (const Voce& v : f.voci)
        for (const auto& [intero, visto] : v.tagli)
            r << QStringLiteral("%1 \"%2\" shown as \"%3\"")
                     .arg(v.tipo == QLatin1String("riga") && v.padre >= 0 ? NomeDi(f.voci[v.padre]) : v.nome,
                          intero, visto);
    return r;
}

// The items a person points at whose centre the pointer does not reach: what lies there
// instead (another widget of the window, another window, or another element of the page).
QStringList SenzaPuntatore(const Finestra& f, int* puntati) {
    QStringList r;
    *puntati = 0;
    for (int i = 1; i < f.voci.size(); ++i) {
        const Voce& v = f.voci[i];
        if (v.colpito == -2) continue;  // not an item one points at, or out of view
        if (v.tipo == QLatin1String("controllo") && Interno(f.voci, i)) continue;
        // A row, a menu or toolbar entry, a tab and a page element belong to their widget; any
        // part of that widget (a list's viewport, a page's own widget) takes the pointer for it.
        const int proprio = v.tipo == QLatin1String("controllo") ? i : v.padre;
        if (proprio < 0) continue;
        ++*puntati;
        const bool preso = v.colpito == proprio || (v.colpito >= 0 && Antenato(f.voci, proprio, v.colpito));
        if (!preso)
            r << NomeCompleto(f.voci, i) + QStringLiteral(" under ") +
                     (v.colpito >= 0 ? NomeCompleto(f.voci, v.colpito) : v.colpitoFuori);
        else if (v.libero == 0)
            r << NomeCompleto(f.voci, i) + QStringLiteral(" under another element of its page");
    }
    return r;
}

// Values no one drew for the layout (amounts of thirteen and ten digits with cents, "&" and
// accents, a contract number of six digits), put into the demonstration year before the program
// starts; the window of each key must show each of its values whole, in a field or a list cell.
struct ValorePosato {
    const char* chiave;
    const char* testo;
};
const ValorePosato kValoriPosati[] = {
    {"AziendaDatiCee", "1.234.567.890.123,45"},
    {"AziendaDatiCee", "2.000.000.000.000,00"},
    {"Soci", "1.234.567.890,12"},
    {"Soci", "Rossà Mario"},
    {"Partecipazioni", "ALFA SERVIZI & PARTECIPAZIONI INDUSTRIALI S.P.A."},
    {"Partecipazioni", "Città di Castello (PG)"},
    {"Partecipazioni", "1.234.567.890,12"},
    {"BeniInLeasing", "Centro di lavoro a controllo numerico & robot"},
    {"BeniInLeasing", "123456"},
};

bool PosaValori(const QString& cartellaDemo, QString* errore) {
    const QStringList anni = QDir(cartellaDemo).entryList({QStringLiteral("Esercizio*.mdb")}, QDir::Files);
    if (anni.isEmpty()) return *errore = QStringLiteral("no year archive in ") + cartellaDemo, false;
    vb::Errore e(0, QString());
    const db::ConnessionePtr c =
        db::Connessione::Apri(cartellaDemo + anni.first(), os::PasswordArchivi(), &e);
    if (!c) return *errore = e.Description(), false;
    const auto importo = [](const char* t) {
        return vb::Variante(*vb::Valuta::daTesto(QString::fromUtf8(t)));
    };
    const auto data = [](int a, int m, int g) { return vb::Variante(QDate(a, m, g)); };
    try {
        c->Execute(QStringLiteral("UPDATE DatiDittaCee SET CapitaleSociale = ?, CapitaleVersato = ?"),
                   {importo("2000000000000"), importo("1234567890123,45")});
        c->Execute(
            QStringLiteral("INSERT INTO Soci (NumeroOrdine, CodiceFiscale, RagioneSociale, Cognome, Nome, "
                           "DataNascita, ComuneNascita, DataInizio, DataFine, Quota, Chiave) "
                           "VALUES (1, ?, '', ?, ?, ?, ?, ?, ?, ?, ?)"),
            {"RSSMRA80A01H501U", "Rossà", "Mario", data(1980, 1, 1), "Città di Castello", data(2020, 1, 1),
             data(2025, 12, 31), importo("1234567890,12"), "ROSSAMARIO"});
        c->Execute(
            QStringLiteral("INSERT INTO Partecipazioni (RagioneSociale, Sede, CodiceFiscale, PartitaIva, "
                           "ValoreDiBilancio, Percentuale) VALUES (?, ?, ?, ?, ?, ?)"),
            {"ALFA SERVIZI & PARTECIPAZIONI INDUSTRIALI S.P.A.", "Città di Castello (PG)", "01234567890",
             "01234567890", importo("1234567890,12"), importo("99,99")});
        c->Execute(
            QStringLiteral("INSERT INTO Leasing (NumeroOrdine, Descrizione, NumeroContratto, DataContratto, "
                           "DurataContratto, ValoreBilancio) VALUES (1, ?, 123456, ?, 60, ?)"),
            {"Centro di lavoro a controllo numerico & robot", data(2024, 3, 15), importo("1234567890,12")});
    } catch (const vb::Errore& x) {
        return *errore = x.Description(), false;
    }
    return true;
}

// The values posed for the key that its window does not show whole.
QStringList ValoriMancanti(const QString& chiave, const Finestra& f) {
    QStringList r;
    for (const ValorePosato& v : kValoriPosati) {
        if (chiave != QLatin1String(v.chiave)) continue;
        const QString testo = QString::fromUtf8(v.testo);
        bool visto = false;
        for (const Voce& x : f.voci)
            visto = visto ||
                    (x.tipo == QLatin1String("controllo") && x.genere == QLatin1String("campo") &&
                     x.testo == testo) ||
                    (x.tipo == QLatin1String("riga") && x.testo.split(QStringLiteral(" | ")).contains(testo));
        if (!visto) r << QStringLiteral("\"%1\" not shown whole").arg(testo);
    }
    return r;
}

// The window again, with what the pointer reaches at each item; the pointer first on the
// window's title bar, out of the way, so that no tooltip lies over the controls.
std::optional<Finestra> ConPuntatore(ProgrammaSuSchermo& p, const Finestra& f) {
    schermo::Muovi(QPoint(f.rettangolo.center().x(), qMax(0, f.rettangolo.top() - 8)));
    QThread::msleep(400);
    for (const Finestra& w : p.Mappa(8000, true, true))
        if (w.id == f.id) return w;
    return std::nullopt;
}

Riga Controlla(const Finestra& f, const QRect& schermo) {
    Riga r;
    r.titolo = f.titolo;
    r.dimensione = f.rettangolo.size();
    if (!schermo.contains(f.rettangolo))
        r.fuori << QStringLiteral("the window (%1,%2 %3x%4)")
                       .arg(f.rettangolo.x())
                       .arg(f.rettangolo.y())
                       .arg(f.rettangolo.width())
                       .arg(f.rettangolo.height());
    QList<int> controlli;
    for (int i = 1; i < f.voci.size(); ++i) {
        const Voce& v = f.voci[i];
        if (v.tipo != QLatin1String("controllo") || v.genere.isEmpty() || v.rettangolo.isEmpty() ||
            Interno(f.voci, i))
            continue;
        controlli << i;
        // A border's pixels hidden on purpose cut nothing a person reads: the record card
        // frame lays the side menu's page 10 pixels left of its panel and 2 above and below, so
        // that the page's own border and margin stay hidden.
        const int bordo = v.genere == QLatin1String("pagina") ? 12 : 3;
        const QRect r3 = v.rettangolo.adjusted(bordo, bordo, -bordo, -bordo);
        if (!v.scorrevole && (v.visibile & r3) != r3) r.fuori << NomeDi(v);
    }
    for (int a = 0; a < controlli.size(); ++a)
        for (int b = a + 1; b < controlli.size(); ++b) {
            const Voce& x = f.voci[controlli[a]];
            const Voce& y = f.voci[controlli[b]];
            const QRect comune = x.visibile & y.visibile;
            if (comune.width() < 2 || comune.height() < 2) continue;
            if (Antenato(f.voci, controlli[a], controlli[b]) || Antenato(f.voci, controlli[b], controlli[a]))
                continue;
            r.coperti << NomeDi(x) + QStringLiteral(" / ") + NomeDi(y);
        }
    r.puntatore = SenzaPuntatore(f, &r.puntati);
    r.tagliati = Tagliati(f);
    return r;
}

TEST(Impaginazione, OgniFinestraDelDispatcherStaNelloSchermoSenzaControlliTagliatiOCoperti) {
    SCHERMO_RICHIESTO();
    const QString programma = QStringLiteral(CORVANE_BUILD_LIB "/../bin/corvane");
    if (!QFileInfo(programma).isExecutable()) GTEST_SKIP() << "program not built";
    if (QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("version")}) != 0)
        GTEST_SKIP() << "xdotool missing (bash scripts/setup.sh)";
    const QRect schermo = QGuiApplication::primaryScreen()->geometry();
    if (schermo.size() != QSize(1366, 768))
        GTEST_SKIP() << "needs a 1366x768 screen (SERVER_X_SCHERMO=1366x768x24)";

    CartellaProva prova;
    ASSERT_TRUE(provashell::PreparaCartellaDati(prova.file("home/")));
    QString errore;
    ASSERT_TRUE(PosaValori(prova.file("home/ARCHIVI.QD/Corvane/DIT/DEMO/"), &errore)) << errore.toStdString();
    ProgrammaSuSchermo p(programma, prova.percorso());
    ASSERT_TRUE(p.Avvia());
    const QString kPrincipale = QStringLiteral("^C O R V A N E");
    auto principale = p.Attendi(kPrincipale, 120000, [](const Finestra& f) {
        const auto d = f.Cerca(QStringLiteral("controllo"), QStringLiteral("#DITTA"));
        return f.abilitata && d && d->testo.startsWith(QStringLiteral("Azienda: DEMO - "));
    });
    ASSERT_TRUE(principale) << p.Errore().toStdString();
    p.ChiudiInformazioni();
    principale = p.Attendi(kPrincipale, 5000);
    ASSERT_TRUE(principale);

    QList<Riga> righe;
    {
        const auto conPuntatore = ConPuntatore(p, *principale);
        ASSERT_TRUE(conPuntatore) << "the main window in the map";
        Riga r = Controlla(*conPuntatore, schermo);
        r.chiave = QStringLiteral("(main window)");
        righe << r;
        // Each menu of the bar, opened by a click on its entry: every entry of it takes the pointer.
        for (const Voce& v : conPuntatore->voci) {
            if (v.tipo != QLatin1String("voce") || v.padre < 0 ||
                conPuntatore->voci[v.padre].classe != QLatin1String("QMenuBar") || !v.abilitato)
                continue;
            Riga m;
            m.chiave = QStringLiteral("(menu %1)").arg(v.Letto());
            ASSERT_TRUE(ProgrammaSuSchermo::Clic(v.Centro()));
            std::optional<Finestra> menu;
            QElapsedTimer t;
            t.start();
            while (!menu && t.elapsed() < 5000) {
                for (const Finestra& w : p.Mappa(8000, false, true))
                    if (w.classe == QLatin1String("QMenu")) menu = w;
                if (!menu) QThread::msleep(50);
            }
            if (menu) {
                m = Controlla(*menu, schermo);
                m.chiave = QStringLiteral("(menu %1)").arg(v.Letto());
                m.titolo = v.Letto();
            } else {
                m.nota = QStringLiteral("(no window)");
            }
            righe << m;
            ProgrammaSuSchermo::Tasti(QStringLiteral("Escape"));
            t.restart();
            for (bool aperto = true; aperto && t.elapsed() < 5000;) {
                aperto = false;
                for (const Finestra& w : p.Mappa(8000, false))
                    aperto = aperto || w.classe == QLatin1String("QMenu");
            }
        }
    }
    const QMap<QString, QStringList> percorsi = PercorsiMenu();
    const QList<quint64> base = p.IdFinestre();
    for (const mComandi::VoceComando& c : mComandi::TabellaComandi()) {
        if (c.finestra.isEmpty()) continue;
        Riga r;
        r.chiave = c.chiave;
        if (!percorsi.contains(c.chiave)) {
            r.nota = QStringLiteral("(no menu entry)");
            righe << r;
            continue;
        }
        if (!p.ApriMenu(percorsi.value(c.chiave))) {
            r.nota = QStringLiteral("(menu entry not reached: %1)").arg(p.Errore());
            righe << r;
            continue;
        }
        auto f = p.AttendiNuova(base, 20000);
        // A message before the window (or in its place): its text noted, answered, and the
        // window looked for again.
        QString messaggio;
        if (f && f->classe == QLatin1String("QMessageBox")) {
            const auto testo = f->Cerca(QStringLiteral("controllo"), QStringLiteral("#qt_msgbox_label"));
            messaggio = testo ? testo->testo.simplified().left(300) : QString();
            p.Chiudi(*f, 8000);
            f = p.AttendiNuova(base, 8000);
        }
        if (!f) {
            r.nota = QStringLiteral("(no window)");
        } else if (const auto conPuntatore = ConPuntatore(p, *f)) {
            r = Controlla(*conPuntatore, schermo);
            r.chiave = c.chiave;
            r.tagliati << ValoriMancanti(c.chiave, *conPuntatore);
        } else {
            r = Controlla(*f, schermo);
            r.chiave = c.chiave;
            r.puntatore << QStringLiteral("(the window left the map before the pointer's check)");
        }
        if (!messaggio.isEmpty()) r.nota += QStringLiteral(" (message: %1)").arg(messaggio);
        righe << r;
        // Whatever the key opened goes, so that the next one starts from the main window.
        p.ChiudiNuove(base);
        // The table is written whatever stops the round.
        if (!p.InEsecuzione()) {
            ADD_FAILURE() << "the program ended at " << c.chiave.toStdString();
            break;
        }
        if (!p.Attendi(kPrincipale, 15000, [](const Finestra& w) { return w.abilitata; })) {
            QString elenco;
            for (const Finestra& w : p.Mappa())
                elenco += w.titolo + QStringLiteral(" (") + w.classe + QStringLiteral(")\n");
            ADD_FAILURE() << "the main window stays disabled after " << c.chiave.toStdString() << "\n"
                          << elenco.toStdString();
            break;
        }
    }

    std::cout
        << "| key | window | default size | outside the view | covered | items pointed at | not taking the "
           "pointer | values cut |\n|---|---|---|---|---|---|---|---|\n";
    int guasti = 0;
    for (const Riga& r : righe) {
        const QString titolo = r.nota.isEmpty() ? r.titolo : (r.titolo + QLatin1Char(' ') + r.nota).trimmed();
        std::cout
            << "| " << r.chiave.toStdString() << " | " << titolo.toStdString() << " | "
            << r.dimensione.width() << "x" << r.dimensione.height() << " | "
            << (r.fuori.isEmpty() ? QStringLiteral("none") : r.fuori.join(QStringLiteral(", "))).toStdString()
            << " | "
            << (r.coperti.isEmpty() ? QStringLiteral("none") : r.coperti.join(QStringLiteral(", ")))
                   .toStdString()
            << " | " << r.puntati << " | "
            << (r.puntatore.isEmpty() ? QStringLiteral("none") : r.puntatore.join(QStringLiteral(", ")))
                   .toStdString()
            << " | "
            << (r.tagliati.isEmpty() ? QStringLiteral("none") : r.tagliati.join(QStringLiteral(", ")))
                   .toStdString()
            << " |\n";
        // A window that cannot open because of its configuration page is a fault as well, and so
        // is a menu entry that opens nothing.
        const bool pagina = r.nota.contains(QLatin1String("Pagina di configurazione"));
        const bool nessuna = r.nota.contains(QLatin1String("(no window)"));
        EXPECT_FALSE(nessuna) << r.chiave.toStdString() << ": " << r.nota.toStdString();
        if (!r.fuori.isEmpty() || !r.coperti.isEmpty() || !r.puntatore.isEmpty() || !r.tagliati.isEmpty() ||
            pagina || nessuna)
            ++guasti;
        EXPECT_FALSE(pagina) << r.chiave.toStdString() << ": " << r.nota.toStdString();
        EXPECT_TRUE(r.fuori.isEmpty()) << r.chiave.toStdString() << ": " << r.fuori.join(", ").toStdString();
        EXPECT_TRUE(r.coperti.isEmpty())
            << r.chiave.toStdString() << ": " << r.coperti.join(", ").toStdString();
        EXPECT_TRUE(r.puntatore.isEmpty()) << r.chiave.toStdString() << " \"" << r.titolo.toStdString()
                                           << "\": " << r.puntatore.join(", ").toStdString();
        EXPECT_TRUE(r.tagliati.isEmpty()) << r.chiave.toStdString() << " \"" << r.titolo.toStdString()
                                          << "\": " << r.tagliati.join(", ").toStdString();
    }
    std::cout << "windows with faults: " << guasti << " of " << righe.size() << "\n";
}

}  // namespace
