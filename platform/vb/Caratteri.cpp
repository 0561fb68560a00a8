#include "platform/vb/Caratteri.h"

#include <fontconfig/fontconfig.h>

#include <QApplication>
#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QStringList>

namespace vb {

namespace {

const QString kTahoma = QStringLiteral("Tahoma");

// True when fontconfig already holds a face of that family (installed by the desktop).
bool famigliaPresente(const QString& famiglia) {
    FcPattern* modello = FcPatternCreate();
    const QByteArray nome = famiglia.toUtf8();
    FcPatternAddString(modello, FC_FAMILY, reinterpret_cast<const FcChar8*>(nome.constData()));
    FcObjectSet* campi = FcObjectSetBuild(FC_FAMILY, nullptr);
    FcFontSet* trovati = FcFontList(nullptr, modello, campi);
    const bool presente = trovati && trovati->nfont > 0;
    if (trovati) FcFontSetDestroy(trovati);
    FcObjectSetDestroy(campi);
    FcPatternDestroy(modello);
    return presente;
}

}  // namespace

QStringList FileCaratteriProgramma() {
    return {QStringLiteral("/usr/share/wine/fonts/tahoma.ttf"),
            QStringLiteral("/usr/share/wine/fonts/tahomabd.ttf")};
}

void PreparaCaratteri() {
    if (!FcInit() || famigliaPresente(kTahoma)) return;
    // Through the application's font list: Qt adds the faces to fontconfig's set of the program
    // too, which keeps them to the end of the process.
    for (const QString& file : FileCaratteriProgramma())
        if (QFile::exists(file)) QFontDatabase::addApplicationFont(file);
}

bool ImpostaCarattereFinestre() {
    QFont carattere(kTahoma);
    carattere.setPointSizeF(8.25);
    if (QFontInfo(carattere).family().compare(kTahoma, Qt::CaseInsensitive) != 0) return false;
    QApplication::setFont(carattere);
    return true;
}

}  // namespace vb
