#include "notes/mEditor.h"

#include "archive/mDittaInLinea.h"
#include "notes/ElaboratoreTesti.h"
#include "notes/frmSelezionaMacro.h"
#include "platform/os/FileProdotto.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>
#include <algorithm>

namespace mEditor {

bool ChiusuraSelettoreConsentita = true;

namespace {

constexpr int kIntervallo = 250;
constexpr int kAttesaMassima = 60000;
constexpr int kPassaggio = 10000;
// A process that hands the document to a suite already running ends within this time.
constexpr int kConsegna = 3000;
int g_intervallo = kIntervallo;
int g_attesaMassima = kAttesaMassima;
int g_passaggio = kPassaggio;

void pausa(int millisecondi) {
    QEventLoop ciclo;
    QTimer::singleShot(millisecondi, &ciclo, &QEventLoop::quit);
    ciclo.exec();
}

// Waits while the document is open in the word processor: while the process started for it
// runs, and while the office suite's lock file lies beside it. Once the lock file has been
// seen its disappearance ends the wait. A process that ends without a lock file ends it too,
// at once when it ran past the hand-off's few seconds (it was the word processor itself);
// one that ended sooner may have handed the document to a suite already running, whose lock
// file is then given until the hand-off time to show. A document the desktop opened can only
// be followed by its lock file, which is given the longest time to show.
void attendiFine(const ElaboratoreTesti::Modifica& modifica) {
    QElapsedTimer tempo;
    tempo.start();
    bool bloccoVisto = false;
    qint64 fineProcesso = -1;
    for (;;) {
        const bool bloccato = modifica.Bloccato();
        bloccoVisto = bloccoVisto || bloccato;
        const bool attivo = modifica.ProcessoAttivo();
        if (!attivo && fineProcesso < 0) fineProcesso = tempo.elapsed();
        const bool aperto = bloccato || (!bloccoVisto && attivo);
        if (!aperto) {
            if (bloccoVisto) return;
            if (!modifica.ProcessoAvviato()) {
                if (tempo.elapsed() >= g_attesaMassima) return;
            } else if (fineProcesso >= std::min(kConsegna, g_passaggio) || tempo.elapsed() >= g_passaggio) {
                return;
            }
        }
        pausa(g_intervallo);
    }
}

}  // namespace

void ApriDocumentoEditor(const QString& cNome, const QString& cCartella) {
    const QString documento = cCartella + cNome + QStringLiteral(".rtf");
    QWidget* chiamante = QApplication::activeWindow();
    const QString titolo = chiamante ? chiamante->windowTitle() : QString();
    ElaboratoreTesti::Modifica modifica;
    QString errore;
    if (!modifica.Avvia(documento, cCartella, &errore)) {
        // Nothing opened it: told as the other outputs are, with the document's path, the cause and
        // a copy offered; the program's windows stay as they are.
        os::MostraFileProdotto(documento, cCartella, titolo, chiamante,
                               [&errore](const QString&, QString* e) {
                                   if (e) *e = errore;
                                   return false;
                               });
        return;
    }
    // The picker (which minimises the main window) only once the word processor is on its way.
    ChiusuraSelettoreConsentita = false;
    QPointer<frmSelezionaMacro> selettore;
    if (!mDittaInLinea::CodiceDittaInLinea.isEmpty()) {
        selettore = new frmSelezionaMacro();
        selettore->setAttribute(Qt::WA_DeleteOnClose);
        selettore->show();
    }
    QPointer<QWidget> finestra = chiamante;
    attendiFine(modifica);
    ChiusuraSelettoreConsentita = true;
    if (selettore) {
        // Gone at once, not at the next turn of the event loop: its end puts the main window back,
        // and the window the user was in must come back over it, with the keys.
        selettore->close();
        delete selettore.data();
    }
    if (finestra && finestra->isVisible()) {
        finestra->raise();
        finestra->activateWindow();
    }
}

void ImpostaTempiPerProve(int intervallo, int attesaMassima, int passaggio) {
    g_intervallo = intervallo > 0 ? intervallo : kIntervallo;
    g_attesaMassima = attesaMassima > 0 ? attesaMassima : kAttesaMassima;
    g_passaggio = passaggio > 0 ? passaggio : kPassaggio;
}

}  // namespace mEditor
