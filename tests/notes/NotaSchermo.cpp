// The notes' windows on a real X server: the assembly list shows the base texts with their
// ticks and is whole again after a menu over it; the preview draws a shortened cell inside
// its column and shows no selection after select-all.
#include "EsercizioProva.h"
#include "FinestraPaginaFinta.h"
#include "notes/frmAnteprimaRTF.h"
#include "notes/frmNotaIntegrativaCreazione.h"
#include "notes/qdRichText.h"
#include "support/SchermoX.h"

#include <gtest/gtest.h>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <QTextBrowser>
#include <QTreeWidget>

namespace {

TEST(NotaSchermo, ElencoDeiTestiInteroDopoUnMenu) {
    SCHERMO_RICHIESTO();
    prova::EsercizioProva anno;
    const QString menu = qdExplorerBar::CartellaProgramma() + "Menu/";
    QDir().mkpath(menu);
    for (const char* f : {"mnuNotaIntegrativaCreazione.HTM", "menu.css"})
        QFile::copy(QStringLiteral(CORVANE_SOURCE_DIR "/resources/Menu/") + f, menu + f);
    QPointer<PaginaFinta> pagina;
    qdExplorerBar::RegistraCreaPagina([&](QWidget*) { return pagina = new PaginaFinta; });
    {
        frmNotaIntegrativaCreazione f;
        f.show();
        ASSERT_TRUE(QTest::qWaitFor([&] { return f.qdExplorerBar1->NumeroSchedeInput() != 255; }, 5000));
        ASSERT_TRUE(schermo::Mostra(&f));
        ASSERT_GT(f.lswProspetto->topLevelItemCount(), 0);
        const QImage prima = schermo::Attendi(&f);
        const QRect elenco(f.lswProspetto->mapTo(&f, QPoint(0, 0)), f.lswProspetto->size());
        EXPECT_GT(schermo::Quota(prima, elenco, Qt::black, 100), 0.01)
            << schermo::Conserva(prima, "nota").toStdString();
        QMenu m;
        for (int i = 0; i < 8; ++i) m.addAction(QStringLiteral("Voce %1").arg(i));
        m.popup(f.mapToGlobal(elenco.center()));
        schermo::Attendi(&m);
        m.close();
        const QImage dopo = schermo::Attendi(&f);
        const schermo::Differenza d = schermo::Confronta(prima, dopo);
        EXPECT_EQ(d.pixel, 0) << d.Descrizione() << " " << schermo::Conserva(dopo, "nota-dopo").toStdString();
    }
    qdExplorerBar::RegistraCreaPagina({});
}

TEST(NotaSchermo, AnteprimaConCellaAccorciata) {
    SCHERMO_RICHIESTO();
    using namespace qdRichText;
    QList<int> larghezze{30, 30};
    const QByteArray testo =
        InizioDocumentoRtf("Prova", false) +
        RigaTabellaRtf(larghezze, {"Una descrizione molto lunga che non entra nella sua colonna", "1.000"},
                       {"\\ql", "\\qr"}, true, 2) +
        ParagrafoRtf(true) + FineDocumentoRtf();
    frmAnteprimaRTF f;
    f.Prepara(testo, "Anteprima: Prova");
    f.show();
    ASSERT_TRUE(schermo::Mostra(&f));
    f.rtf->selectAll();
    const QImage visto = schermo::Attendi(&f);
    // Nothing drawn in the selection's colour, and the text stays within the table's width.
    const QRect vista(f.rtf->viewport()->mapTo(&f, QPoint(0, 0)), f.rtf->viewport()->size());
    EXPECT_LT(schermo::Quota(visto, vista, f.palette().color(QPalette::Highlight), 8), 0.001)
        << schermo::Conserva(visto, "anteprima").toStdString();
    const int bordo = vista.left() + (1701 * 2) / 15 + 20;
    const QRect oltre(bordo, vista.top(), vista.right() - bordo, 60);
    EXPECT_LT(schermo::Quota(visto, oltre, Qt::black, 100), 0.001)
        << schermo::Conserva(visto, "anteprima").toStdString();
    // The row's text and borders are drawn within the table's width.
    const QRect tabella(vista.left(), vista.top(), bordo - vista.left(), 60);
    EXPECT_GT(schermo::Quota(visto, tabella, Qt::black, 100), 0.01)
        << schermo::Conserva(visto, "anteprima").toStdString();
}

}  // namespace
