#include "platform/qt/qtfontnames.h"

#include <QFont>
#include <QString>

namespace Kelmaride::Platform {

void SubstituteInterfaceFonts()
{
    struct Substitution
    {
        const char* windowsFont;
        const char* systemFont;
    };
    // Japanese must not fall back to Chinese glyph forms, nor Traditional to Simplified.
    static constexpr Substitution kSubstitutions[] = {
        {"宋体", "Noto Sans CJK SC"},
        {"MS Gothic", "Noto Sans CJK JP"},
        {"新細明體", "Noto Sans CJK TC"},
        {"Tahoma", "DejaVu Sans"},
    };
    for (const Substitution& substitution : kSubstitutions)
        QFont::insertSubstitution(QString::fromUtf8(substitution.windowsFont), QString::fromUtf8(substitution.systemFont));
}

} // namespace Kelmaride::Platform
