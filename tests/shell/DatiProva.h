#pragma once
// A data folder set up as a first start does, without windows, in the user's folders of a
// CartellaProva: the program then starts on it as on a machine already configured.
#include "archive/TabellaPercorsi.h"
#include "archive/mDittaInLinea.h"
#include "archive/qdGestioneTabelle.h"
#include "platform/os/Cartelle.h"
#include "platform/vb/MsgBox.h"
#include "shell/MainModulo.h"

#include <QProcessEnvironment>
#include <QString>

namespace provashell {

struct AmbienteSenzaFinestre : MainModulo::AmbienteAvvio {
    QString dati;
    MainModulo::EsitoDialogoArchivi MostraDialogoArchivi(const QString&) override { return {dati, true}; }
};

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
