#pragma once
// A PDF read back as pdftotext -bbox gives it: its words with their boxes, and its lines.
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <algorithm>

namespace prova {

// A word of a PDF as pdftotext -bbox gives it: the page (from 1) and its box in points from the
// top-left corner, with the size of its page.
struct ParolaPdf {
    int pagina = 0;
    QString testo;
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    double larghezzaPagina = 0, altezzaPagina = 0;
};
inline QList<ParolaPdf> ParolePdf(const QString& pdf) {
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    pdftotext.waitForFinished(60000);
    const QString html = QString::fromUtf8(pdftotext.readAllStandardOutput());
    QList<ParolaPdf> parole;
    int pagina = 0;
    double larghezza = 0, altezza = 0;
    for (const QString& riga : html.split(u'\n')) {
        auto valore = [&](const char* nome) {
            const QString chiave = QStringLiteral(" ") + QString::fromLatin1(nome) + QStringLiteral("=\"");
            const qsizetype a = riga.indexOf(chiave) + chiave.size();
            return riga.mid(a, riga.indexOf(u'"', a) - a).toDouble();
        };
        if (riga.contains(QLatin1String("<page "))) {
            ++pagina;
            larghezza = valore("width");
            altezza = valore("height");
        }
        const qsizetype inizio = riga.indexOf(QLatin1String("<word "));
        if (inizio < 0) continue;
        ParolaPdf p;
        p.pagina = pagina;
        p.larghezzaPagina = larghezza;
        p.altezzaPagina = altezza;
        p.xMin = valore("xMin");
        p.yMin = valore("yMin");
        p.xMax = valore("xMax");
        p.yMax = valore("yMax");
        const qsizetype a = riga.indexOf(u'>', inizio) + 1;
        p.testo = riga.mid(a, riga.indexOf(QLatin1String("</word>"), a) - a);
        parole << p;
    }
    return parole;
}

// A line of a PDF: the words of a page whose top edges lie within a point of each other, left
// to right, their texts joined by one blank; the page and the box around them.
struct RigaPdf {
    int pagina = 0;
    QString testo;
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    QList<ParolaPdf> parole;
};
inline QList<RigaPdf> RighePdf(const QString& pdf) {
    QList<ParolaPdf> parole = ParolePdf(pdf);
    std::stable_sort(parole.begin(), parole.end(), [](const ParolaPdf& a, const ParolaPdf& b) {
        return a.pagina != b.pagina ? a.pagina < b.pagina : a.yMin < b.yMin;
    });
    QList<RigaPdf> righe;
    for (const ParolaPdf& p : parole) {
        if (righe.isEmpty() || righe.last().pagina != p.pagina || p.yMin - righe.last().yMin > 1.0) {
            RigaPdf r;
            r.pagina = p.pagina;
            r.xMin = p.xMin;
            r.yMin = p.yMin;
            r.xMax = p.xMax;
            r.yMax = p.yMax;
            righe << r;
        }
        RigaPdf& r = righe.last();
        r.parole << p;
        r.xMin = std::min(r.xMin, p.xMin);
        r.xMax = std::max(r.xMax, p.xMax);
        r.yMax = std::max(r.yMax, p.yMax);
    }
    for (RigaPdf& r : righe) {
        std::sort(r.parole.begin(), r.parole.end(),
                  [](const ParolaPdf& a, const ParolaPdf& b) { return a.xMin < b.xMin; });
        QStringList testi;
        for (const ParolaPdf& p : r.parole) testi << p.testo;
        r.testo = testi.join(u' ')
                      .replace(QLatin1String("&lt;"), QLatin1String("<"))
                      .replace(QLatin1String("&gt;"), QLatin1String(">"))
                      .replace(QLatin1String("&quot;"), QLatin1String("\""))
                      .replace(QLatin1String("&apos;"), QLatin1String("'"))
                      .replace(QLatin1String("&#39;"), QLatin1String("'"))
                      .replace(QLatin1String("&amp;"), QLatin1String("&"));
    }
    return righe;
}

}  // namespace prova
