#pragma once
// The program started inside the test process on a data folder with the demonstration company
// in line, with its real windows and pages, and the windows of the dispatcher's keys opened one
// at a time: for the layout check and the opening benchmark, on a real X server.
#include "archive/TabellaPercorsi.h"
#include "archive/qdGestioneTabelle.h"
#include "formframe/frmAttesa.h"
#include "formframe/qdExplorerBar.h"
#include "platform/os/Cartelle.h"
#include "platform/vb/MsgBox.h"
#include "shell/EseguiComando.h"
#include "shell/MainModulo.h"
#include "shell/Programma.h"
#include "shell/frmMain.h"
#include "support/CartellaProva.h"
#include "tests/shell/DatiProva.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <functional>

namespace apertura {

// The keys of the dispatcher that open a window, in the dispatcher's order; a window opened by
// several keys (the ratio groups) once per key.
inline QStringList ChiaviFinestre() {
    QStringList r;
    for (const mComandi::VoceComando& v : mComandi::TabellaComandi())
        if (!v.finestra.isEmpty()) r << v.chiave;
    return r;
}

// A window is usable once it is exposed on the screen and, for a data window, its page has set
// it up (the first card shown) and its bottom buttons in view are enabled.
inline bool Pronta(QWidget* w) {
    if (!w->isVisible() || !w->windowHandle() || !w->windowHandle()->isExposed()) return false;
    auto* cornice = w->findChild<qdExplorerBar*>();
    if (!cornice) return true;
    if (cornice->NumeroSchedeInput() == 255) return false;
    for (QPushButton* b : cornice->findChildren<QPushButton*>(QString(), Qt::FindDirectChildrenOnly))
        if (b->isVisible() && !b->isEnabled()) return false;
    return true;
}

class ProgrammaInProcesso {
  public:
    ProgrammaInProcesso() {
        ok = provashell::PreparaCartellaDati(prova.file("home/"));
        os::ImpostaCartellaCondivisa(QStringLiteral(CORVANE_BUILD_SHARE "/"));
        precedente_ =
            vb::ImpostaIntercettaMsgBox([this](const QString& t, int pulsanti, const QString& titolo) {
                messaggi << titolo + QStringLiteral(": ") + t;
                // While a window opens nothing is started or saved; closing it, it may go.
                const int scelta = pulsanti & 7;
                if (scelta == vb::vbOKOnly) return int(vb::vbOK);
                if (scelta == vb::vbOKCancel) return int(chiusura_ ? vb::vbOK : vb::vbCancel);
                if (scelta == vb::vbYesNoCancel) return int(chiusura_ ? vb::vbNo : vb::vbCancel);
                if (scelta == vb::vbYesNo)
                    return int(chiusura_ && !t.contains(QStringLiteral("alv")) ? vb::vbYes : vb::vbNo);
                return int(vb::vbCancel);
            });
        programma.Registra();
        if (ok) ok = MainModulo::Main({}) == MainModulo::EsitoAvvio::Avviato;
        for (int i = 0; ok && i < 20; ++i) QCoreApplication::processEvents();
        // The about box shown as a splash goes.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != programma.Principale() && w->isVisible() && w->objectName() == QLatin1String("frmAbout"))
                w->close();
    }
    ~ProgrammaInProcesso() {
        MainModulo::EsciProgramma();
        for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
        for (const QString& n : qdGestioneTabelle::ConnessioniAperte().Nomi())
            qdGestioneTabelle::ChiudiDatabase(n, false);
        TabellaPercorsi::Svuota();
        MainModulo::AzzeraStato();
        vb::ImpostaIntercettaMsgBox(precedente_);
        os::ImpostaCartellaCondivisa(QString());
    }

    struct Esito {
        bool aperta = false;  // a new window showed and became usable
        qint64 ms = 0;        // from the command to the window usable
        QString titolo;
    };

    // Runs the key's command; once its window is usable, conFinestra runs on it and the window
    // is closed (a modal one ends its loop with it). Without a window within ms: not opened.
    Esito Apri(const QString& chiave, const std::function<void(QWidget*)>& conFinestra, int ms = 20000) {
        QSet<QWidget*> prima;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible()) prima.insert(w);
        Esito e;
        bool fatto = false;
        QElapsedTimer t;
        QTimer cerca;
        cerca.setInterval(2);
        QObject::connect(&cerca, &QTimer::timeout, [&] {
            if (fatto) return;
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (prima.contains(w) || qobject_cast<frmAttesa*>(w) || qobject_cast<QMenu*>(w)) continue;
                if (w->windowType() == Qt::ToolTip || w->windowType() == Qt::Popup || !Pronta(w)) continue;
                e.ms = t.elapsed();
                e.aperta = true;
                e.titolo = w->windowTitle();
                fatto = true;
                cerca.stop();
                if (conFinestra) conFinestra(w);
                Chiudi(w);
                return;
            }
            if (t.elapsed() > ms) {
                fatto = true;
                cerca.stop();
                if (QWidget* m = QApplication::activeModalWidget(); m && !prima.contains(m)) Chiudi(m);
            }
        });
        t.start();
        cerca.start();
        chiusura_ = false;
        mComandi::EseguiComando(chiave);
        (void)QTest::qWaitFor([&] { return fatto; }, ms + 2000);
        cerca.stop();
        // Whatever the key left open goes, so that the next key starts from the main window.
        for (int i = 0; i < 10; ++i) {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (!prima.contains(w) && w->isVisible() && !qobject_cast<frmAttesa*>(w)) Chiudi(w);
            QCoreApplication::processEvents();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return e;
    }

    CartellaProva prova;
    Programma programma;
    QStringList messaggi;
    bool ok = false;

  private:
    void Chiudi(QWidget* w) {
        chiusura_ = true;
        QPointer<QWidget> io(w);
        if (auto* cornice = w->findChild<qdExplorerBar*>()) cornice->ScaricaFinestra();
        if (io && io->isVisible()) io->close();
        chiusura_ = false;
    }
    vb::IntercettaMsgBox precedente_;
    bool chiusura_ = false;
};

}  // namespace apertura
