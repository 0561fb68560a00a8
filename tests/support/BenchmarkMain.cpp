// Entry point of the benchmark programs that need the program's Qt application (windows,
// archives, settings): offscreen, with the program's name and maker.
#include "platform/os/FusoOrario.h"
#include "tests/support/EsitoBenchmark.h"

#include <benchmark/benchmark.h>
#include <QApplication>

int main(int argc, char** argv) {
    os::FissaFusoOrario();  // as the program does
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName("Corvane");
    QApplication::setOrganizationName("Veltrano");
    benchmark::Initialize(&argc, argv);
    const int esito = EseguiBenchmark();
    benchmark::Shutdown();
    return esito;
}
