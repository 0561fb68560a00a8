/*
 * Catches what escapes an event handler, turns it into a description, logs it and shows it in a
 * message box, after which the event loop carries on.
 */
#include "shell/ApplicazioneProtetta.h"

#include "platform/vb/Errore.h"
#include "platform/vb/MsgBox.h"

#include <QtDebug>
#include <exception>

ApplicazioneProtetta::ApplicazioneProtetta(int& argc, char** argv) : QApplication(argc, argv) {}

QString ApplicazioneProtetta::Messaggio(const QString& descrizione) {
    return QStringLiteral(
               "Si è verificato un errore imprevisto:\n%1\n\nL'operazione in corso è stata interrotta; i "
               "dati "
               "non confermati non sono stati salvati. Il programma continua.")
        .arg(descrizione);
}

// Events sent from inside a handler pass through here as well, so the innermost call catches the
// error and the outer handler continues after its send.
bool ApplicazioneProtetta::notify(QObject* destinatario, QEvent* evento) {
    QString descrizione;
    try {
        return QApplication::notify(destinatario, evento);
    } catch (const vb::Errore& e) {
        descrizione = QStringLiteral("Errore %1: %2").arg(e.Number()).arg(e.Description());
    } catch (const std::exception& e) {
        descrizione = QString::fromLocal8Bit(e.what());
    } catch (...) {
        descrizione = QStringLiteral("errore sconosciuto");
    }
    qWarning().noquote() << "Errore non gestito in un evento:" << descrizione;
    vb::MsgBox(Messaggio(descrizione), vb::vbCritical, vb::TitoloProgramma());
    // The sender gets false, as for an event nobody handled.
    return false;
}
