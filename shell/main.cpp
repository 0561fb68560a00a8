// Start of the program.
#include "archive/mDatabase.h"
#include "archive/qdGestioneTabelle.h"
#include "platform/os/FusoOrario.h"
#include "platform/vb/Caratteri.h"
#include "platform/vb/StileFinestre.h"
#include "shell/ApplicazioneProtetta.h"
#include "shell/MainModulo.h"
#include "shell/MappaFinestre.h"
#include "shell/Programma.h"
#include "shell/frmMain.h"

#include <QApplication>
#include <QLoggingCategory>
#include <QTimer>
#include <cstdio>

namespace {

// Measures of the start only (CORVANE_MISURA_AVVIO, read by the start-up benchmark): one
// line on the standard output when the main window is first painted and one when the start
// has finished; the program then ends by itself.
void segna(const char* punto) {
    std::fputs(punto, stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

class MisuraAvvio : public QObject {
  public:
    bool eventFilter(QObject* oggetto, QEvent* evento) override {
        if (evento->type() == QEvent::Paint && qobject_cast<frmMain*>(oggetto)) {
            segna("finestra-mostrata");
            QCoreApplication::instance()->removeEventFilter(this);
        }
        return false;
    }
};

}  // namespace

int main(int argc, char** argv) {
    // First, before any thread: the zone read once, not at every date of a package's index.
    os::FissaFusoOrario();
    // The browser control's report of its graphics set-up at every start is for Qt's own
    // developers: it is printed only when QT_LOGGING_RULES asks for it.
    QLoggingCategory::setFilterRules(
        QStringLiteral("qt.webenginecontext.debug=false\nqt.webenginecontext.info=false"));
    // The browser control shares its OpenGL contexts; set before the application exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // An error escaping an event handler is told and the program goes on.
    ApplicazioneProtetta app(argc, argv);
    vb::PreparaCaratteri();
    vb::ImpostaStileFinestre();
    vb::ImpostaCarattereFinestre();
    QApplication::setApplicationName(QStringLiteral("Corvane"));
    QApplication::setOrganizationName(QStringLiteral("Veltrano"));
    Programma::CaricaTraduzioniQt();
    // For the checks that drive the program from outside (CORVANE_MAPPA_FINESTRE).
    mappa::AvviaSeRichiesta();
    const bool misura = qEnvironmentVariableIsSet("CORVANE_MISURA_AVVIO");
    MisuraAvvio misuraAvvio;
    if (misura) app.installEventFilter(&misuraAvvio);
    qdGestioneTabelle::ImpostaAggiornamentoVersione(&mDatabase::AggiornaVersioneArchivio);
    Programma programma;
    programma.Registra();
    const QStringList argomenti = QApplication::arguments().mid(1);
    if (MainModulo::Main(argomenti) != MainModulo::EsitoAvvio::Avviato) return 0;
    if (misura) {
        segna("avvio-terminato");
        QTimer::singleShot(0, programma.Principale(), [&programma] {
            if (programma.Principale()) programma.Principale()->close();
        });
    }
    return app.exec();
}
