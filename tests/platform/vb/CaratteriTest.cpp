// The program's faces made known to fontconfig and to Qt, in a program of its own: under the
// sanitizers its allocations keep their whole stacks (fontconfig has no frame pointers, and the
// fast unwinding stops in it), so that a fontconfig object the program asks for and never frees
// shows as the program's leak.
#include "platform/vb/Caratteri.h"

#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>
#include <QApplication>
#include <QFile>
#include <QFontDatabase>

#ifdef __SANITIZE_ADDRESS__
extern "C" const char* __asan_default_options() {
    return "fast_unwind_on_malloc=0";
}
#endif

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
