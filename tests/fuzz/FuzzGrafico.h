#pragma once
// Fuzz.h with a QGuiApplication (offscreen), for readers that build text documents.
#include "Fuzz.h"

#include <QGuiApplication>

namespace fuzz {

inline void AvviaApplicazioneGrafica(int* argc, char*** argv) {
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    Q_UNUSED(app);
}

}  // namespace fuzz
