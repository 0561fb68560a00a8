#pragma once
// Message boxes as the original language's MsgBox: the program's title, Italian buttons
// ("OK", "&Annulla", "&Sì", "&No", "&Interrompi", "&Riprova", "I&gnora": each but "OK" with its
// Alt key), the icon and default
// button of the style. Headless runs and tests install an interceptor that receives every
// message and gives the answer instead of showing a window.
#include <QString>
#include <functional>

class QMessageBox;
class QWidget;

namespace vb {

enum StileMsgBox : int {
    vbOKOnly = 0,
    vbOKCancel = 1,
    vbAbortRetryIgnore = 2,
    vbYesNoCancel = 3,
    vbYesNo = 4,
    vbRetryCancel = 5,
    vbCritical = 16,
    vbQuestion = 32,
    vbExclamation = 48,
    vbInformation = 64,
    vbDefaultButton1 = 0,
    vbDefaultButton2 = 256,
    vbDefaultButton3 = 512,
};

enum RispostaMsgBox : int {
    vbOK = 1,
    vbCancel = 2,
    vbAbort = 3,
    vbRetry = 4,
    vbIgnore = 5,
    vbYes = 6,
    vbNo = 7
};

// The program's title used when the caller gives none ("Corvane").
QString TitoloProgramma();
void ImpostaTitoloProgramma(const QString& titolo);

// Shows the message and returns the button chosen (RispostaMsgBox). An empty title
// becomes the program's title. The parent defaults to the active window.
int MsgBox(const QString& messaggio, int stile = vbOKOnly, const QString& titolo = QString(),
           QWidget* genitore = nullptr);

// The window MsgBox shows, built but not shown: the Italian buttons of the style, its icon,
// its default button and (where the style has one) "Annulla" as the Esc key's answer. The
// chosen button's RispostaMsgBox is the property "risposta" of the clicked button.
QMessageBox* CreaFinestraMsgBox(const QString& messaggio, int stile, const QString& titolo,
                                QWidget* genitore = nullptr);

using IntercettaMsgBox = std::function<int(const QString& messaggio, int stile, const QString& titolo)>;
// Installs (or, with an empty function, removes) the interceptor; returns the previous one.
IntercettaMsgBox ImpostaIntercettaMsgBox(IntercettaMsgBox intercetta);

}  // namespace vb
