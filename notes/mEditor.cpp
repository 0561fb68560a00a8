#include "notes/mEditor.h"

#include "archive/mDittaInLinea.h"
#include "notes/ElaboratoreTesti.h"
#include "notes/frmSelezionaMacro.h"
#include "platform/vb/MsgBox.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>

namespace mEditor {

bool ChiusuraSelettoreConsentita = true;

namespace {

constexpr int kIntervallo = 2000;
constexpr int kAttesaMassima = 60000;
constexpr int kPassaggio = 10000;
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
// unless it ended so soon that it may have handed the document to a suite already running,
// whose lock file is then given until the hand-off time to show. A document the desktop
// opened can only be followed by its lock file, which is given the longest time to show.
void attendiFine(const ElaboratoreTesti::Modifica& modifica) {
    QElapsedTimer tempo;
    tempo.start();
    bool bloccoVisto = false;
    for (;;) {
        const bool bloccato = modifica.Bloccato();
        bloccoVisto = bloccoVisto || bloccato;
        const bool aperto = bloccato || (!bloccoVisto && modifica.ProcessoAttivo());
        if (!aperto) {
            if (bloccoVisto) return;
            const int attesa = modifica.ProcessoAvviato() ? g_passaggio : g_attesaMassima;
            if (tempo.elapsed() >= attesa) return;
        }
        pausa(g_intervallo);
    }
}

}  // namespace

void ApriDocumentoEditor(const QString& cNome, const QString& cCartella) {
    ChiusuraSelettoreConsentita = false;
    QPointer<frmSelezionaMacro> selettore;
    if (!mDittaInLinea::CodiceDittaInLinea.isEmpty()) {
        selettore = new frmSelezionaMacro();
        selettore->setAttribute(Qt::WA_DeleteOnClose);
        selettore->show();
    }
    ElaboratoreTesti::Modifica modifica;
    QString errore;
    if (modifica.Avvia(cCartella + cNome + QStringLiteral(".rtf"), cCartella, &errore))
        attendiFine(modifica);
    else
        vb::MsgBox(errore, vb::vbCritical);
    ChiusuraSelettoreConsentita = true;
    if (selettore) selettore->close();
}

void ImpostaTempiPerProve(int intervallo, int attesaMassima, int passaggio) {
    g_intervallo = intervallo > 0 ? intervallo : kIntervallo;
    g_attesaMassima = attesaMassima > 0 ? attesaMassima : kAttesaMassima;
    g_passaggio = passaggio > 0 ? passaggio : kPassaggio;
}

}  // namespace mEditor
