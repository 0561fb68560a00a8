#pragma once
// The analysis windows offscreen: their configuration pages in the program folder, read by a
// page without a browser, a main window, the class library for the grid's input fields, and
// helpers to open a window, wait for its card and point at a grid's cells.
#include "AnnoAnalisi.h"
#include "FinestraPaginaFinta.h"
#include "formframe/GrigliaDati.h"
#include "formframe/RegistroFinestre.h"
#include "formframe/qdExplorerBar.h"
#include "platform/com/Fabbrica.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMouseEvent>
#include <QPointer>
#include <QTest>

namespace prova {

class AmbienteFinestre {
  public:
    explicit AmbienteFinestre(bool demo = false) : anno(demo) {
        com::Fabbrica::AggiungiCartellaLibrerie(QStringLiteral(CORVANE_BUILD_LIB));
        const QString menu = qdExplorerBar::CartellaProgramma() + QStringLiteral("Menu/");
        QDir().mkpath(menu);
        for (const char* f : {"mnuStatoPatrimonialeFinanziario.HTM", "mnuStatoPatrimonialeAreeFunzionali.HTM",
                              "mnuContoEconomicoRiclassificato.HTM", "mnuIndici.HTM", "menu.css"})
            QFile::copy(QStringLiteral(CORVANE_SOURCE_DIR "/resources/Menu/") + QString::fromLatin1(f),
                        menu + QString::fromLatin1(f));
        qdExplorerBar::RegistraCreaPagina([this](QWidget*) {
            auto* p = new PaginaFinta;
            pagina = p;
            return p;
        });
        principale.setObjectName(QStringLiteral("frmMain"));
        principale.resize(300, 200);
        principale.show();
        RegistroFinestre::ImpostaPrincipale(&principale);
    }
    ~AmbienteFinestre() {
        for (auto& f : finestre)
            if (f) delete f.data();
        RegistroFinestre::ImpostaPrincipale(nullptr);
        qdExplorerBar::RegistraCreaPagina({});
    }

    // Shows the window and waits until its card has loaded.
    template <class T>
    T* Apri(T* f) {
        finestre << f;
        f->show();
        QApplication::setActiveWindow(f);
        EXPECT_TRUE(QTest::qWaitFor([f] { return f->qdExplorerBar1->NumeroSchedeInput() != 255; }, 5000));
        for (int i = 0; i < 4; ++i) QCoreApplication::processEvents();
        return f;
    }
    // A page command, as the page's script sends it.
    void Comando(const QString& c) {
        pagina->Comando(c);
        for (int i = 0; i < 4; ++i) QCoreApplication::processEvents();
    }

    // The centre of a cell in the grid's viewport, and the pointer moved or pressed there.
    static QPoint Centro(qdGriglia::GrigliaDati* g, long riga, long colonna) {
        return g->RettangoloCella(riga, colonna).center() - g->viewport()->pos();
    }
    static void Muovi(qdGriglia::GrigliaDati* g, const QPoint& p) {
        QMouseEvent e(QEvent::MouseMove, QPointF(p), QPointF(g->viewport()->mapToGlobal(p)), Qt::NoButton,
                      Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(g->viewport(), &e);
    }
    static void Premi(qdGriglia::GrigliaDati* g, const QPoint& p) {
        QTest::mousePress(g->viewport(), Qt::LeftButton, Qt::NoModifier, p);
        QTest::mouseRelease(g->viewport(), Qt::LeftButton, Qt::NoModifier, p);
    }
    QStringList Messaggi() const { return anno.cartelle.messaggi; }

    AnnoAnalisi anno;
    QPointer<PaginaFinta> pagina;
    QWidget principale;
    QList<QPointer<QWidget>> finestre;
};

}  // namespace prova
