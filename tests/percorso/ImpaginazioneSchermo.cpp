// Every window the dispatcher opens, at its default size on a 1366x768 screen with a window
// manager: the window lies within the screen, and no control a person reads or works lies outside
// the part of the window in view or under another such control. The table of windows is written
// on the output.
#include "AperturaFinestre.h"
#include "shell/MappaFinestre.h"
#include "support/SchermoX.h"

#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScreen>
#include <QTabBar>
#include <QTextEdit>
#include <QWebEngineView>
#include <iostream>

namespace {

// Windows whose layout is still being mended: their faults are listed, not failed.
const QSet<QString> kInCorrezione = {};

// The controls a person reads or works: not frames, panels or decorations.
bool Contenuto(const QWidget* w) {
    if (auto* l = qobject_cast<const QLabel*>(w)) return !l->text().trimmed().isEmpty();
    return qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QLineEdit*>(w) ||
           qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
           qobject_cast<const QAbstractItemView*>(w) || qobject_cast<const QTextEdit*>(w) ||
           qobject_cast<const QPlainTextEdit*>(w) || qobject_cast<const QTabBar*>(w) ||
           qobject_cast<const QProgressBar*>(w) || qobject_cast<const QWebEngineView*>(w);
}

// A control inside another content control (a combo box's editor, a page's own widgets) is
// part of it.
bool DentroContenuto(const QList<mappa::Voce>& voci, int i) {
    for (int p = voci[i].padre; p >= 0; p = voci[p].padre)
        if (voci[p].widget && Contenuto(voci[p].widget)) return true;
    return false;
}

bool Antenato(const QList<mappa::Voce>& voci, int a, int b) {
    for (int p = voci[b].padre; p >= 0; p = voci[p].padre)
        if (p == a) return true;
    return false;
}

QString NomeDi(const mappa::Voce& v) {
    QString t = v.testo;
    t.remove(u'&');
    t = t.left(24);
    return (v.nome.isEmpty() ? v.classe : v.nome) +
           (t.isEmpty() ? QString() : QStringLiteral(" \"%1\"").arg(t));
}

struct Riga {
    QString chiave, titolo;
    QSize dimensione;
    QStringList fuori, coperti;
    bool aperta = false;
};

Riga Controlla(QWidget* w) {
    Riga r;
    r.titolo = w->windowTitle();
    r.dimensione = w->size();
    const QRect schermo = w->screen()->availableGeometry();
    if (!schermo.contains(w->frameGeometry()))
        r.fuori << QStringLiteral("la finestra (%1,%2 %3x%4)")
                       .arg(w->frameGeometry().x())
                       .arg(w->frameGeometry().y())
                       .arg(w->frameGeometry().width())
                       .arg(w->frameGeometry().height());
    const QList<mappa::Voce> voci = mappa::Controlli(w);
    QList<int> contenuti;
    for (int i = 1; i < voci.size(); ++i) {
        const mappa::Voce& v = voci[i];
        if (v.tipo != QLatin1String("controllo") || !v.widget || !Contenuto(v.widget) ||
            DentroContenuto(voci, i))
            continue;
        if (v.rettangolo.isEmpty()) continue;
        contenuti << i;
        if (!v.scorrevole && v.visibile != v.rettangolo) r.fuori << NomeDi(v);
    }
    for (int a = 0; a < contenuti.size(); ++a)
        for (int b = a + 1; b < contenuti.size(); ++b) {
            const mappa::Voce& x = voci[contenuti[a]];
            const mappa::Voce& y = voci[contenuti[b]];
            const QRect comune = x.visibile & y.visibile;
            if (comune.width() < 2 || comune.height() < 2) continue;
            if (Antenato(voci, contenuti[a], contenuti[b]) || Antenato(voci, contenuti[b], contenuti[a]))
                continue;
            r.coperti << NomeDi(x) + QStringLiteral(" / ") + NomeDi(y);
        }
    return r;
}

TEST(Impaginazione, OgniFinestraDelDispatcherStaNelloSchermoSenzaControlliTagliatiOCoperti) {
    SCHERMO_RICHIESTO();
    const QRect schermo = QGuiApplication::primaryScreen()->geometry();
    if (schermo.size() != QSize(1366, 768))
        GTEST_SKIP() << "needs a 1366x768 screen (SERVER_X_SCHERMO=1366x768x24)";
    apertura::ProgrammaInProcesso programma;
    ASSERT_TRUE(programma.ok) << programma.messaggi.join('\n').toStdString();

    QList<Riga> righe;
    {
        Riga r = Controlla(programma.programma.Principale());
        r.chiave = QStringLiteral("(finestra principale)");
        r.aperta = true;
        righe << r;
    }
    for (const QString& chiave : apertura::ChiaviFinestre()) {
        Riga r;
        const auto esito = programma.Apri(chiave, [&](QWidget* w) { r = Controlla(w); });
        r.chiave = chiave;
        r.aperta = esito.aperta;
        righe << r;
    }

    std::cout << "| key | window | default size | outside the view | covered |\n|---|---|---|---|---|\n";
    int guasti = 0;
    for (const Riga& r : righe) {
        std::cout
            << "| " << r.chiave.toStdString() << " | "
            << (r.aperta ? r.titolo : QStringLiteral("(no window)")).toStdString() << " | "
            << r.dimensione.width() << "x" << r.dimensione.height() << " | "
            << (r.fuori.isEmpty() ? QStringLiteral("none") : r.fuori.join(QStringLiteral(", "))).toStdString()
            << " | "
            << (r.coperti.isEmpty() ? QStringLiteral("none") : r.coperti.join(QStringLiteral(", ")))
                   .toStdString()
            << " |\n";
        if (!r.fuori.isEmpty() || !r.coperti.isEmpty()) ++guasti;
        if (kInCorrezione.contains(r.chiave)) continue;
        EXPECT_TRUE(r.fuori.isEmpty()) << r.chiave.toStdString() << ": " << r.fuori.join(", ").toStdString();
        EXPECT_TRUE(r.coperti.isEmpty())
            << r.chiave.toStdString() << ": " << r.coperti.join(", ").toStdString();
    }
    std::cout << "windows with faults: " << guasti << " of " << righe.size() << "\n";
}

}  // namespace
