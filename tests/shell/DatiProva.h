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
#include <QStringList>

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

// The program started without windows on home + "ARCHIVI.QD/Corvane/" (a first start sets the
// folder up with the demonstration company, which is then in line), ended regularly when the
// object goes. Messages are recorded and answered OK.
struct AvvioSenzaFinestre {
    explicit AvvioSenzaFinestre(const QString& home) {
        os::ImpostaCartellaCondivisa(QStringLiteral(CORVANE_BUILD_SHARE "/"));
        ambiente.dati = home + QStringLiteral("ARCHIVI.QD/Corvane/");
        MainModulo::RegistraAmbiente(&ambiente);
        precedente = vb::ImpostaIntercettaMsgBox([this](const QString& testo, int, const QString& titolo) {
            messaggi << titolo + QStringLiteral(": ") + testo;
            return int(vb::vbOK);
        });
        avviato = MainModulo::Main({}) == MainModulo::EsitoAvvio::Avviato;
    }
    ~AvvioSenzaFinestre() {
        ChiudiAvvio();
        vb::ImpostaIntercettaMsgBox(precedente);
        os::ImpostaCartellaCondivisa(QString());
    }
    AvvioSenzaFinestre(const AvvioSenzaFinestre&) = delete;
    AvvioSenzaFinestre& operator=(const AvvioSenzaFinestre&) = delete;

    AmbienteSenzaFinestre ambiente;
    vb::IntercettaMsgBox precedente;
    QStringList messaggi;
    bool avviato = false;
};

// Sets up home + "ARCHIVI.QD/Corvane/" with the demonstration company and ends regularly.
// False when the start did not get through.
inline bool PreparaCartellaDati(const QString& home) {
    return AvvioSenzaFinestre(home).avviato;
}

// The environment of the program started as its own process: the test's own (the same user
// folders and browser settings, set by the test program's main), offscreen.
inline QProcessEnvironment AmbienteProgramma() {
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    e.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return e;
}

}  // namespace provashell
