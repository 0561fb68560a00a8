// SfogliaCartelle: created by its class identifier, it shows the folder chooser over its
// owner, titled and starting as asked, and answers the folder chosen or nothing.
#include "classlib/SfogliaCartelle.h"
#include "platform/com/Fabbrica.h"

#include "support/CartellaProva.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QDate>
#include <QDir>
#include <QFileDialog>
#include <QRegularExpression>
#include <QTimer>
#include <QTreeView>
#include <functional>

using classlib::SfogliaCartelle;

// Opens the real folder chooser and operates it from inside. Mostra returns only when the dialog
// is closed, so each test arms a timer first; its callback runs while the dialog is open, finds it
// as the active modal widget, notes what it shows and closes it. The notes travel back in captured
// local variables, checked after Mostra returns. The library folder must be registered before
// Crea, and the settings made before Mostra.
TEST(SfogliaCartelle, MostraIlDialogoDelleCartelleERispondeLaScelta) {
    com::Fabbrica::AggiungiCartellaLibrerie(QStringLiteral(CORVANE_BUILD_LIB));
    CartellaProva prova;
    QDir().mkpath(prova.file("inizio/scelta"));
    QWidget proprietario;
    for (const bool accetta : {true, false}) {
        auto s = com::Fabbrica::Crea<SfogliaCartelle>();
        ASSERT_NE(s, nullptr);
        s->setProprietario(&proprietario);
        s->setCartellaIniziale(prova.file("inizio"));
        s->setTitoloDialogo("Selezionare la cartella destinazione");
        s->setOpzione1(true);
        QString titolo, cartella;
        QWidget* genitore = nullptr;
        QTimer::singleShot(50, [&] {
            auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!d) return;
            titolo = d->windowTitle();
            cartella = d->directory().absolutePath();
            genitore = d->parentWidget();
            // Title, folder and parent are noted before this point, so they are checked for a
            // cancelled dialog too.
            if (!accetta) return d->reject();
            d->setDirectory(prova.file("inizio/scelta"));
            // accept is protected in QFileDialog, so it is invoked by name through the
            // meta-object.
            QMetaObject::invokeMethod(d, "accept");
        });
        const QString scelta = s->Mostra();
        EXPECT_EQ(titolo.toStdString(), "Selezionare la cartella destinazione");
        EXPECT_EQ(cartella.toStdString(), prova.file("inizio").toStdString());
        EXPECT_EQ(genitore, &proprietario);
        // Cancelling answers an empty string, not the starting folder.
        EXPECT_EQ(scelta.toStdString(), (accetta ? prova.file("inizio/scelta") : QString()).toStdString())
            << accetta;
    }
}

// The chooser's list reads in Italian whatever the system's locale: a folder's type is
// "Cartella" (Qt says "Folder" in every language) and its date "dd/mm/yyyy hh:mm".
TEST(SfogliaCartelle, LElencoDelleCartelleInItaliano) {
    com::Fabbrica::AggiungiCartellaLibrerie(QStringLiteral(CORVANE_BUILD_LIB));
    CartellaProva prova;
    QDir().mkpath(prova.file("inizio/Bilanci"));
    auto s = com::Fabbrica::Crea<SfogliaCartelle>();
    ASSERT_NE(s, nullptr);
    s->setCartellaIniziale(prova.file("inizio"));
    QString tipo, data;
    int giri = 0;
    // A std::function, because the callback passes itself to the next timer and needs a name to do
    // so.
    std::function<void()> guarda = [&] {
        auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        auto* vista = d ? d->findChild<QTreeView*>("treeView") : nullptr;
        if (d && ++giri > 250) return d->reject();  // 5 seconds without the folder in the list
        // Covers both a dialog not yet open and one whose list is not there yet; either way it
        // looks again in 20 ms.
        if (!vista) return QTimer::singleShot(20, guarda);
        const QAbstractItemModel* m = vista->model();
        // The rows are those under the view's root index, the folder being shown, not the top of
        // the model.
        for (int r = 0; r < m->rowCount(vista->rootIndex()); ++r) {
            const QModelIndex nome = m->index(r, 0, vista->rootIndex());
            if (m->data(nome).toString() != "Bilanci") continue;
            // In Qt's file list column 2 is the type and column 3 the modification date.
            tipo = m->data(m->index(r, 2, vista->rootIndex())).toString();
            data = m->data(m->index(r, 3, vista->rootIndex())).toString();
        }
        if (tipo.isEmpty()) return QTimer::singleShot(20, guarda);  // the folder is still being read
        d->reject();
    };
    QTimer::singleShot(0, guarda);
    // The callback always closes with reject, so nothing is chosen.
    EXPECT_EQ(s->Mostra(), QString());
    EXPECT_EQ(tipo.toStdString(), "Cartella");
    // Anchored at both ends, so seconds or an AM/PM mark would fail.
    EXPECT_TRUE(QRegularExpression("^\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d$").match(data).hasMatch())
        << data.toStdString();
    // The folder was created moments ago, so its date is today's; this also tells day from month,
    // which the pattern alone cannot.
    EXPECT_TRUE(data.startsWith(QDate::currentDate().toString("dd/MM/yyyy"))) << data.toStdString();
}
