#include "printengine/Facce.h"

namespace printengine {

namespace {

struct Sostituzione {
    const char* windows;
    const char* installata;
};

const Sostituzione kFacce[] = {
    {"Arial", "Liberation Sans"},
    {"Times New Roman", "Liberation Serif"},
    {"Courier New", "Liberation Mono"},
    {"Tahoma", "DejaVu Sans"},
};

}  // namespace

QString FacciaInstallata(const QString& faccia) {
    const QString nome = faccia.trimmed();
    for (const Sostituzione& s : kFacce)
        if (nome.compare(QLatin1String(s.windows), Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(s.installata);
    return nome;
}

QFont FontQt(const QString& faccia, double punti, bool grassetto, bool corsivo, bool barrato,
             bool sottolineato) {
    QFont f(FacciaInstallata(faccia));
    f.setPointSizeF(punti > 0 ? punti : 1);
    f.setBold(grassetto);
    f.setItalic(corsivo);
    f.setStrikeOut(barrato);
    f.setUnderline(sottolineato);
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setKerning(false);
    return f;
}

}  // namespace printengine
