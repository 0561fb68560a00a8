// The reference of the program's start: a Qt WebEngine program that shows one local page
// (given on the command line) and nothing else, as the program's own windows set the engine
// up. It writes "pagina-caricata" on the standard output once the page has loaded, and ends.
#include <QApplication>
#include <QTimer>
#include <QUrl>
#include <QWebEngineView>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    if (argc < 2) return 2;
    QWebEngineView vista;
    vista.resize(800, 600);
    QObject::connect(&vista, &QWebEngineView::loadFinished, &app, [&app](bool ok) {
        std::fputs(ok ? "pagina-caricata\n" : "pagina-non-caricata\n", stdout);
        std::fflush(stdout);
        QTimer::singleShot(0, &app, [&app, ok] { app.exit(ok ? 0 : 1); });
    });
    vista.show();
    vista.load(QUrl::fromLocalFile(QString::fromLocal8Bit(argv[1])));
    return app.exec();
}
