// SfogliaCartelle: created by its class identifier, it shows the folder chooser over its
// owner, titled and starting as asked, and answers the folder chosen or nothing.
#include "classlib/SfogliaCartelle.h"
#include "platform/com/Fabbrica.h"

#include "support/CartellaProva.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QTimer>

using classlib::SfogliaCartelle;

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
            if (!accetta) return d->reject();
            d->setDirectory(prova.file("inizio/scelta"));
            QMetaObject::invokeMethod(d, "accept");
        });
        const QString scelta = s->Mostra();
        EXPECT_EQ(titolo.toStdString(), "Selezionare la cartella destinazione");
        EXPECT_EQ(cartella.toStdString(), prova.file("inizio").toStdString());
        EXPECT_EQ(genitore, &proprietario);
        EXPECT_EQ(scelta.toStdString(), (accetta ? prova.file("inizio/scelta") : QString()).toStdString())
            << accetta;
    }
}
