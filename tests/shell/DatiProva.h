#pragma once
// A data folder set up as a first start does, without windows, in the user's folders of a
// CartellaProva: the program then starts on it as on a machine already configured.
#include "archive/TabellaPercorsi.h"
#include "archive/mDittaInLinea.h"
#include "archive/qdGestioneTabelle.h"
#include "platform/os/Cartelle.h"
#include "platform/vb/MsgBox.h"
#include "shell/MainModulo.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QString>

namespace provashell {

struct AmbienteSenzaFinestre : MainModulo::AmbienteAvvio {
    QString dati;
    MainModulo::EsitoDialogoArchivi MostraDialogoArchivi(const QString&) override { return {dati, true}; }
};

// Ends a start of the program run in the test's process: the program's end, every connection
// closed, the folder table and the start's state emptied.
inline void ChiudiAvvio() {
    MainModulo::EsciProgramma();
    for (const QString& n : qdGestioneTabelle::ConnessioniAperte().Nomi())
        qdGestioneTabelle::ChiudiDatabase(n, false);
    TabellaPercorsi::Svuota();
    mDittaInLinea::CodiceDittaInLinea.clear();
    MainModulo::AzzeraStato();
    MainModulo::RegistraAmbiente(nullptr);
}

// Copies the folder da with everything below it (hidden entries too) into a.
inline bool CopiaCartella(const QString& da, const QString& a) {
    QDirIterator it(da, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    QDir().mkpath(a);
    while (it.hasNext()) {
        const QString f = it.next();
        const QString bersaglio = a + QDir(da).relativeFilePath(f);
        if (QFileInfo(f).isDir()) {
            QDir().mkpath(bersaglio);
        } else if (!QFile::copy(f, bersaglio)) {
            return false;
        }
    }
    return true;
}

// Sets up home + "ARCHIVI.QD/Corvane/" with the demonstration company and ends regularly.
// False when the start did not get through.
inline bool PreparaCartellaDati(const QString& home) {
    os::ImpostaCartellaCondivisa(QStringLiteral(CORVANE_BUILD_SHARE "/"));
    AmbienteSenzaFinestre ambiente;
    ambiente.dati = home + QStringLiteral("ARCHIVI.QD/Corvane/");
    MainModulo::RegistraAmbiente(&ambiente);
    auto precedente =
        vb::ImpostaIntercettaMsgBox([](const QString&, int, const QString&) { return int(vb::vbOK); });
    const bool avviato = MainModulo::Main({}) == MainModulo::EsitoAvvio::Avviato;
    MainModulo::EsciProgramma();
    for (const QString& n : qdGestioneTabelle::ConnessioniAperte().Nomi())
        qdGestioneTabelle::ChiudiDatabase(n, false);
    TabellaPercorsi::Svuota();
    MainModulo::AzzeraStato();
    MainModulo::RegistraAmbiente(nullptr);
    vb::ImpostaIntercettaMsgBox(precedente);
    os::ImpostaCartellaCondivisa(QString());
    return avviato;
}

// The environment of the program started as its own process: the test's own (the same user
// folders and browser settings, set by the test program's main), offscreen.
inline QProcessEnvironment AmbienteProgramma() {
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    e.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return e;
}

}  // namespace provashell
