// The program's faces made known to fontconfig and to Qt, in a program of its own.
#include "platform/vb/Caratteri.h"

#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>
#include <QApplication>
#include <QFile>
#include <QFontDatabase>

namespace {

// The faces of the family that fontconfig lists for this process.
int facceFontconfig(const char* famiglia) {
    FcPattern* modello = FcNameParse(reinterpret_cast<const FcChar8*>(famiglia));
    FcObjectSet* campi = FcObjectSetBuild(FC_FAMILY, FC_STYLE, nullptr);
    FcFontSet* trovate = FcFontList(nullptr, modello, campi);
    const int n = trovate ? trovate->nfont : 0;
    if (trovate) FcFontSetDestroy(trovate);
    FcObjectSetDestroy(campi);
    FcPatternDestroy(modello);
    return n;
}

}  // namespace

TEST(Caratteri, TahomaArrivaAFontconfigEAlleFinestre) {
    for (const QString& file : vb::FileCaratteriProgramma())
        ASSERT_TRUE(QFile::exists(file)) << file.toStdString() << ": fonts-wine (bash scripts/setup.sh)";
    vb::PreparaCaratteri();
    vb::PreparaCaratteri();  // a second call finds them there
    EXPECT_EQ(facceFontconfig("Tahoma"), 2) << "the regular and the bold face";
    EXPECT_TRUE(QFontDatabase::families().contains(QStringLiteral("Tahoma")));
    ASSERT_TRUE(vb::ImpostaCarattereFinestre());
    EXPECT_EQ(QApplication::font().family(), "Tahoma");
    EXPECT_DOUBLE_EQ(QApplication::font().pointSizeF(), 8.25);
}
