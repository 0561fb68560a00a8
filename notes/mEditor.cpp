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
int g_intervallo = kIntervallo;
int g_attesaMassima = kAttesaMassima;

void pausa(int millisecondi) {
    QEventLoop ciclo;
    QTimer::singleShot(millisecondi, &ciclo, &QEventLoop::quit);
    ciclo.exec();
}

// Waits while the document is open in the word processor.
void attendiFine(const ElaboratoreTesti::Modifica& modifica) {
    QElapsedTimer tempo;
    tempo.start();
    bool bloccoVisto = false;
    for (;;) {
        const bool bloccato = modifica.Bloccato();
        bloccoVisto = bloccoVisto || bloccato;
        const bool aperto = bloccato || (!bloccoVisto && modifica.ProcessoAttivo());
        if (!aperto && (bloccoVisto || tempo.elapsed() >= g_attesaMassima)) return;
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

void ImpostaTempiPerProve(int intervallo, int attesaMassima) {
    g_intervallo = intervallo > 0 ? intervallo : kIntervallo;
    g_attesaMassima = attesaMassima > 0 ? attesaMassima : kAttesaMassima;
}

}  // namespace mEditor
