#pragma once
// The program's application object: an error that escapes an event handler (a window's
// loading, a click, a timer) is told in Italian and the program goes on, where Qt would end it.
// What the handler had begun is undone by its own guards (a transaction not confirmed rolls
// back), so the archives stay as they were.
#include <QApplication>

class ApplicazioneProtetta : public QApplication {
  public:
    ApplicazioneProtetta(int& argc, char** argv);
    bool notify(QObject* destinatario, QEvent* evento) override;

    // The text told for an error that escaped a handler.
    static QString Messaggio(const QString& descrizione);
};
