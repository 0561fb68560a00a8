#include "support/SchermoX.h"

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <QWindow>

namespace schermo {

namespace {

QScreen* schermoDi(QWidget* w) {
    QScreen* s = w && w->screen() ? w->screen() : QGuiApplication::primaryScreen();
    return s;
}

QImage afferra(QScreen* s, const QRect& globale) {
    if (!s || globale.isEmpty()) return {};
    QGuiApplication::sync();  // every request of ours reached the server
    const QRect locale = globale.translated(-s->geometry().topLeft());
    return s->grabWindow(0, locale.x(), locale.y(), locale.width(), locale.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

bool vicini(QRgb a, QRgb b, int tolleranza) {
    return qAbs(qRed(a) - qRed(b)) <= tolleranza && qAbs(qGreen(a) - qGreen(b)) <= tolleranza &&
           qAbs(qBlue(a) - qBlue(b)) <= tolleranza;
}

}  // namespace

bool SuServerX() {
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

QImage Afferra(QWidget* finestra) {
    if (!finestra) return {};
    return afferra(schermoDi(finestra), QRect(finestra->mapToGlobal(QPoint(0, 0)), finestra->size()));
}

QImage AfferraArea(const QRect& globale) {
    return afferra(QGuiApplication::screenAt(globale.center()), globale);
}

QImage Attendi(QWidget* finestra, int ms) {
    QElapsedTimer t;
    t.start();
    QImage prima = Afferra(finestra);
    while (t.elapsed() < ms) {
        QTest::qWait(60);
        QImage dopo = Afferra(finestra);
        if (!prima.isNull() && dopo == prima) return dopo;
        prima = std::move(dopo);
    }
    return prima;
}

bool Mostra(QWidget* finestra, int ms) {
    if (!finestra) return false;
    finestra->show();
    finestra->raise();
    finestra->activateWindow();
    if (!QTest::qWaitForWindowExposed(finestra, ms)) return false;
    Attendi(finestra, ms);
    return true;
}

std::string Differenza::Descrizione() const {
    return QStringLiteral("%1 pixel diversi in %2x%3+%4+%5")
        .arg(pixel)
        .arg(riquadro.width())
        .arg(riquadro.height())
        .arg(riquadro.x())
        .arg(riquadro.y())
        .toStdString();
}

Differenza Confronta(const QImage& a, const QImage& b, const QRect& regione, int tolleranza) {
    Differenza d;
    const QRect area = (regione.isEmpty() ? a.rect() : regione) & a.rect() & b.rect();
    if (a.size() != b.size()) {
        d.pixel = -1;  // not the same window any more
        d.riquadro = a.rect().united(b.rect());
        return d;
    }
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    for (int r = area.top(); r <= area.bottom(); ++r) {
        const QRgb* p = reinterpret_cast<const QRgb*>(x.constScanLine(r));
        const QRgb* q = reinterpret_cast<const QRgb*>(y.constScanLine(r));
        for (int c = area.left(); c <= area.right(); ++c) {
            if (vicini(p[c], q[c], tolleranza)) continue;
            ++d.pixel;
            d.riquadro |= QRect(c, r, 1, 1);
        }
    }
    return d;
}

double Quota(const QImage& immagine, const QRect& regione, const QColor& colore, int tolleranza) {
    const QRect area = (regione.isEmpty() ? immagine.rect() : regione) & immagine.rect();
    if (area.isEmpty()) return 0;
    const QImage x = immagine.convertToFormat(QImage::Format_RGB32);
    const QRgb cercato = colore.rgb();
    long uguali = 0;
    for (int r = area.top(); r <= area.bottom(); ++r) {
        const QRgb* p = reinterpret_cast<const QRgb*>(x.constScanLine(r));
        for (int c = area.left(); c <= area.right(); ++c)
            if (vicini(p[c], cercato, tolleranza)) ++uguali;
    }
    return double(uguali) / (double(area.width()) * area.height());
}

QString Conserva(const QImage& immagine, const QString& nome) {
    QString cartella = qEnvironmentVariable("CORVANE_SCHERMO_ESITI");
    if (cartella.isEmpty()) cartella = QDir::currentPath() + QStringLiteral("/schermo-esiti");
    QDir().mkpath(cartella);
    const QString percorso = cartella + u'/' + nome + QStringLiteral(".png");
    immagine.save(percorso);
    return percorso;
}

}  // namespace schermo
