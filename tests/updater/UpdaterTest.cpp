// The updater's class is created by its class identifier and takes the program's identity.
#include "platform/com/Fabbrica.h"

#include <gtest/gtest.h>
#include <QMetaObject>
#include <QObject>
#include <QVariant>

TEST(cQDUpdate, CreataDallIdentificatoreRispondeSenzaAggiornamenti) {
    com::Fabbrica::AggiungiCartellaLibrerie(QStringLiteral(CORVANE_BUILD_LIB));
    QString errore;
    auto oggetto =
        com::Fabbrica::CreaOggetto(QStringLiteral("{8d3aa21a-fbf7-4a54-8d3d-b9d4fc054fed}"), &errore);
    ASSERT_TRUE(oggetto) << errore.toStdString();
    auto* q = dynamic_cast<QObject*>(oggetto.get());
    ASSERT_NE(q, nullptr);
    EXPECT_TRUE(q->setProperty("NomeProgramma", QStringLiteral("Corvane")));
    EXPECT_TRUE(q->setProperty("VersioneBeta", true));
    EXPECT_EQ(q->property("NomeProgramma").toString(), QStringLiteral("Corvane"));
    for (const char* membro : {"AutoUpdate", "Aggiorna", "Configura"}) {
        bool risultato = true;
        ASSERT_TRUE(
            QMetaObject::invokeMethod(q, membro, Qt::DirectConnection, Q_RETURN_ARG(bool, risultato)));
        EXPECT_FALSE(risultato) << membro;
    }
}
