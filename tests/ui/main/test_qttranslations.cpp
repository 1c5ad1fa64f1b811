/*
 * Checks that loading a language changes the texts Qt itself shows, and that they revert when the
 * loader is destroyed. The helpers look up one known source text each through
 * QCoreApplication::translate, which asks the installed translators at the moment of the call, so
 * the same helper gives a new answer after each Load.
 */
#include "ui/main/qttranslations.h"

#include <optional>

#include <gtest/gtest.h>

#include <QCoreApplication>

#include "app/applanguage.h"
#include "app/generalconfig.h"
#include "app/test_appconfig_fixture.h"
#include "support/scopedapplanguage.h"

namespace Quorlex = Kelmaride::Quorlex;
namespace Language = Kelmaride::Language;

namespace {

// A message box's button, a line edit's context menu and a browser's context menu.
QString Ok()
{
    return QCoreApplication::translate("QPlatformTheme", "OK");
}
QString Paste()
{
    return QCoreApplication::translate("QLineEdit", "&Paste");
}
QString Back()
{
    return QCoreApplication::translate("RenderViewContextMenuQt", "Back");
}

TEST(QtTranslations, QtsOwnTextsFollowTheInterfaceLanguage)
{
    const struct
    {
        std::uint8_t language;
        const char* ok;
        const char* paste;
    } cases[] = {
        {Language::LANG_CHS, "确定", "粘贴(&P)"},
        {Language::LANG_CHS_TW, "確定", "貼上(&P)"},
        {Language::LANG_JPN, "OK", "貼り付け(&P)"},
        {Language::LANG_ENG, "OK", "&Paste"},
    };
    // One loader serves all the rows, so a translator left over from an earlier row would show up
    // in a later one, most plainly in the English row at the end.
    Quorlex::QtTranslations translations;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        translations.Load(c.language);
        EXPECT_EQ(Ok(), QString::fromUtf8(c.ok));
        EXPECT_EQ(Paste(), QString::fromUtf8(c.paste)) << "each load replaces the one before";
    }
}

TEST(QtTranslations, TheBrowsersMenuSpeaksChineseTooAndLeavesWithTheLoader)
{
    {
        // The inner block ends the loader's life; the lookups after it must find the source texts
        // again.
        Quorlex::QtTranslations translations;
        translations.Load(Language::LANG_CHS);
        EXPECT_EQ(Back(), QStringLiteral("后退"));
        EXPECT_EQ(Ok(), QStringLiteral("确定"));
    }
    EXPECT_EQ(Ok(), QStringLiteral("OK"));
    EXPECT_EQ(Back(), QStringLiteral("Back"));
}

using QtTranslationsTest = AppConfigTest;

// Qt ships no browser catalogue for Traditional Chinese: a client page's menu takes the client's texts.
TEST_F(QtTranslationsTest, AClientPagesMenuSpeaksTraditionalChinese)
{
    MakeFolder("Language");
    WriteFile("Language/QuorlexCHS_TW.ini", "[String]\n50492=複製\n50493=全選\n");
    Start();
    Kelmaride::Quorlex::AppConfig::GetGeneralConfig().SetLanguage(Language::LANG_CHS_TW);
    Language::AppLanguage language;
    // Declared after language, so it is destroyed first and does not outlive the object it was
    // given.
    const ScopedAppLanguage scoped(language);
    Quorlex::QtTranslations translations;
    translations.Load(Language::LANG_CHS_TW);
    EXPECT_EQ(QCoreApplication::translate("RenderViewContextMenuQt", "Copy"), QStringLiteral("複製"));
    EXPECT_EQ(QCoreApplication::translate("RenderViewContextMenuQt", "Select all"), QStringLiteral("全選"));
    // The file written above holds no text for OK, so this one must come from another source.
    EXPECT_EQ(Ok(), QStringLiteral("確定"));
}

} // namespace
