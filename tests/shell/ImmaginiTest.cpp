// The page package the build makes and the pictures the main window takes from it: every
// page of the Menu folder and every picture the menu tree and the toolbar name are in it,
// flat and of the right size; the window shows them, and builds without them.
#include "classlib/cUnzip.h"
#include "platform/os/Cartelle.h"
#include "platform/os/Registro.h"
#include "shell/AlberoMenu.h"
#include "shell/frmMain.h"
#include "support/CartellaProva.h"

#include <gtest/gtest.h>
#include <QAction>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QToolBar>

namespace {

const QString kPacchetto = QStringLiteral(CORVANE_BUILD_SHARE "/Corvane.dll");
const QStringList kSfondi = {"SfondoProgrammi.gif", "working.gif", "SfondoAbout.bmp", "SfondoDesktop.gif"};

TEST(Immagini, IlPacchettoTieneLePagineEOgniImmagineUsata) {
    CartellaProva prova;
    classlib::cUnzip unzip;
    unzip.setZipFile(kPacchetto);
    unzip.setUnzipFolder(prova.file("fuori/"));
    unzip.Directory();
    QStringList voci;
    for (long i = 1; i <= unzip.FileCount(); ++i) {
        EXPECT_TRUE(unzip.FileDirectory(i).isEmpty()) << unzip.FileName(i).toStdString();
        voci << unzip.FileName(i);
    }
    QStringList attese = QDir(QStringLiteral(CORVANE_SOURCE_DIR "/resources/Menu")).entryList(QDir::Files);
    ASSERT_FALSE(attese.isEmpty());
    attese << kSfondi << AlberoMenu::ImmaginiUsate();
    for (const QString& nome : attese) EXPECT_TRUE(voci.contains(nome)) << nome.toStdString();

    // Every picture reads back, the menu's 16 x 16 and the toolbar's 32 x 32.
    ASSERT_TRUE(unzip.Unzip());
    for (const QString& nome : AlberoMenu::ImmaginiUsate()) {
        const QImage figura(prova.file("fuori/" + nome));
        const int lato = nome.startsWith("Menu16_") ? 16 : 32;
        EXPECT_EQ(figura.size(), QSize(lato, lato)) << nome.toStdString();
    }
    for (const QString& nome : kSfondi)
        EXPECT_FALSE(QImage(prova.file("fuori/" + nome)).isNull()) << nome.toStdString();
}

TEST(Immagini, LaFinestraMostraLeImmaginiEFunzionaAncheSenza) {
    for (const bool conPacchetto : {true, false}) {
        CartellaProva prova;
        // The program folder receives the shipped package; without it, no picture.
        const QString copia = os::CartellaProgramma() + "Corvane.dll";
        ASSERT_TRUE(QFile::exists(copia));
        if (!conPacchetto) QFile::remove(copia);
        frmMain w;
        const QAction* esci = w.Voce(QStringLiteral("Esci"));
        const QAction* bottone = w.Pulsante(QStringLiteral("Esci"));
        ASSERT_TRUE(esci && bottone);
        EXPECT_EQ(!esci->icon().isNull(), conPacchetto);
        EXPECT_EQ(!bottone->icon().isNull(), conPacchetto);
        EXPECT_EQ(!w.Voce(QStringLiteral("Nuovo"))->icon().isNull(), conPacchetto) << "a submenu's own item";
        EXPECT_TRUE(w.Voce(QStringLiteral("MRUList1"))->icon().isNull());
        EXPECT_EQ(w.Toolbar->iconSize(), QSize(32, 32));
        EXPECT_EQ(!w.imgDesktop->pixmap().isNull(), conPacchetto);
        EXPECT_EQ(!w.LogoDesktop->pixmap().isNull(), conPacchetto);
        // The desktop's pictures in the temporary folder itself, and nothing else of the package.
        const QDir temporanea(os::CartellaTemporanea());
        for (const QString& nome : kSfondi)
            EXPECT_EQ(temporanea.exists(nome), conPacchetto) << nome.toStdString();
        EXPECT_FALSE(temporanea.exists("mnuProvaSoci.HTM"));
        EXPECT_FALSE(temporanea.exists("menu.css"));
    }
}

}  // namespace
