// The map of windows that the checks driving the program from outside read, asked for what the
// pointer reaches (on a real X server, where that is the window server's answer): a control
// under a sibling, list cells under a label, a button under another window are named with what
// lies over them; a control under a frame that lets the pointer through is not.
#include "shell/MappaFinestre.h"
#include "support/SchermoX.h"

#include <gtest/gtest.h>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

namespace {

int indice(const QList<mappa::Voce>& voci, const QString& nome) {
    for (int i = 0; i < voci.size(); ++i)
        if (voci[i].nome == nome) return i;
    return -1;
}

}  // namespace

TEST(MappaSchermo, IlPuntatoreRaggiungeQuelloCheStaSopraAlControllo) {
    SCHERMO_RICHIESTO();
    QWidget finestra;
    finestra.setWindowTitle("Prova");
    finestra.setGeometry(100, 100, 600, 400);
    auto pulsante = [&](const char* nome, int x) {
        auto* b = new QPushButton(QString::fromLatin1(nome), &finestra);
        b->setObjectName(QString::fromLatin1(nome));
        b->setGeometry(x, 10, 100, 30);
        return b;
    };
    pulsante("libero", 10);
    pulsante("coperto", 120);
    pulsante("sottoLinea", 230);
    pulsante("sottoAltra", 340);
    auto* sopra = new QFrame(&finestra);
    sopra->setObjectName("sopra");
    sopra->setGeometry(115, 5, 110, 40);
    auto* linea = new QFrame(&finestra);
    linea->setObjectName("linea");
    linea->setGeometry(225, 5, 110, 40);
    linea->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* tabella = new QTableWidget(3, 3, &finestra);
    tabella->setObjectName("tabella");
    tabella->setGeometry(10, 60, 400, 200);
    for (int c = 0; c < 3; ++c) tabella->setColumnWidth(c, 120);
    // A label over the last column only: the rows' centres stay free.
    auto* etichetta = new QLabel("sopra le celle", &finestra);
    etichetta->setObjectName("etichetta");
    const int x = tabella->x() + tabella->viewport()->x() + 250;
    etichetta->setGeometry(x, tabella->y(), 100, tabella->height());
    ASSERT_TRUE(schermo::Mostra(&finestra));
    QWidget altra;
    altra.setWindowTitle("Altra");
    altra.setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    altra.setGeometry(
        QRect(finestra.findChild<QWidget*>("sottoAltra")->mapToGlobal(QPoint(20, 5)), QSize(60, 20)));
    ASSERT_TRUE(schermo::Mostra(&altra));

    const QList<mappa::Voce> voci = mappa::Controlli(&finestra, true);
    EXPECT_EQ(voci[indice(voci, "libero")].colpito, indice(voci, "libero"));
    EXPECT_EQ(voci[indice(voci, "coperto")].colpito, indice(voci, "sopra"));
    EXPECT_EQ(voci[indice(voci, "sottoLinea")].colpito, indice(voci, "sottoLinea"));
    const mappa::Voce& sottoAltra = voci[indice(voci, "sottoAltra")];
    EXPECT_EQ(sottoAltra.colpito, -1);
    EXPECT_TRUE(sottoAltra.colpitoFuori.contains("\"Altra\"")) << sottoAltra.colpitoFuori.toStdString();
    int righe = 0;
    for (const mappa::Voce& v : voci) {
        if (v.tipo != "riga" || v.padre != indice(voci, "tabella")) continue;
        ++righe;
        EXPECT_EQ(v.colpito, indice(voci, "etichetta")) << "row " << v.nome.toStdString();
    }
    EXPECT_EQ(righe, 3);
    // Items are pointed at only on request.
    for (const mappa::Voce& v : mappa::Controlli(&finestra)) EXPECT_EQ(v.colpito, -2);
}
