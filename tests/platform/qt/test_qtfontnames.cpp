#include "platform/qt/qtfontnames.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QString>
#include <QStringList>

namespace {

// The fonts the language object names reach fonts of this system, each in its own script's forms.
TEST(QtFontNames, InterfaceFontsReachFontsOfTheirScript)
{
    Kelmaride::Platform::SubstituteInterfaceFonts();
    const std::pair<const char*, const char*> cases[] = {
        {"宋体", "Noto Sans CJK SC"},
        {"MS Gothic", "Noto Sans CJK JP"},
        {"新細明體", "Noto Sans CJK TC"},
        {"Tahoma", "DejaVu Sans"},
    };
    for (const auto& [windows, system] : cases) {
        const QString name = QString::fromUtf8(windows);
        EXPECT_TRUE(QFont::substitutes(name).contains(QString::fromUtf8(system), Qt::CaseInsensitive)) << windows;
        // Where the font is installed (scripts/setup installs them), a font asked by the Windows name is it.
        if (QFontDatabase::hasFamily(QString::fromUtf8(system))) {
            EXPECT_EQ(QFontInfo(QFont(name)).family(), QString::fromUtf8(system)) << windows;
        }
    }
}

} // namespace
