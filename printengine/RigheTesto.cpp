#include "printengine/RigheTesto.h"

namespace printengine::righe {

namespace {

// A text as its characters (a character outside the basic plane is one, not two).
QList<uint> caratteri(const QString& testo) {
    return testo.toUcs4();
}

QString daCaratteri(const QList<uint>& c) {
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(c.constData()), c.size());
}

}  // namespace

QString RigaCSV(const QStringList& valori, const QString& separatore) {
    QStringList campi;
    campi.reserve(valori.size());
    for (const QString& v : valori) {
        // The engine writes amounts for the spreadsheet already between double quotes: such a
        // value is a quoted field as it stands.
        if (v.size() >= 2 && v.startsWith(u'"') && v.endsWith(u'"') &&
            !QStringView(v).mid(1, v.size() - 2).contains(u'"')) {
            campi << v;
            continue;
        }
        const bool racchiudi = (!separatore.isEmpty() && v.contains(separatore)) || v.contains(u'"') ||
                               v.contains(u'\r') || v.contains(u'\n');
        if (!racchiudi) {
            campi << v;
            continue;
        }
        QString q = v;
        q.replace(QLatin1String("\""), QLatin1String("\"\""));
        campi << u'"' + q + u'"';
    }
    return campi.join(separatore);
}

QString RigaTXT(const QStringList& valori, const QStringList& campi, const QList<int>& larghezze) {
    QStringList parti;
    parti.reserve(valori.size());
    for (int i = 0; i < valori.size(); ++i) {
        const int w = qMax(0, larghezze.value(i));
        QList<uint> v = caratteri(valori.at(i));
        for (uint& c : v)
            if (c < 32 || c == 127) c = ' ';
        const QList<uint> spazi(w, uint(' '));
        if (campi.value(i).startsWith(u'L'))
            parti << daCaratteri((v + spazi).mid(0, w));
        else
            parti << daCaratteri((spazi + v).mid(qMax(qsizetype(0), spazi.size() + v.size() - w)));
    }
    return parti.join(u' ');
}

}  // namespace printengine::righe
