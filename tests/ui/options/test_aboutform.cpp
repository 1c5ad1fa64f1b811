#include "ui/options/unitaboutform.h"

#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

#include "app/applanguage.h"
#include "app/generalconfig.h"
#include "app/test_appconfig_fixture.h"
#include "support/scopedapplanguage.h"

namespace {

using Kelmaride::Language::AppLanguage;

class AboutFormTest : public AppConfigTest
{
protected:
    AboutFormTest() { Start(); }
};

// The version label has a Tag like the captions around it; the translation must not replace the
// program's version by a text of the file, nor blank it in a language without that key.
TEST_F(AboutFormTest, ShowsTheProgramVersionInEveryLanguage)
{
    const QString version = QString::fromStdString(AppConfig::GetGeneralConfig().GetFileVersion());
    ASSERT_FALSE(version.isEmpty());
    WriteFile("Language/QuorlexCHS.ini", "[AboutForm]\n61005=0.0.0.1\n61006=确定\n");
    WriteFile("Language/QuorlexENG.ini", "[AboutForm]\n61006=OK\n");
    for (const auto& [index, ok] : {std::pair{0, "确定"}, std::pair{1, "OK"}}) {
        AppConfig::GetGeneralConfig().SetLanguage(index);
        AppLanguage language;
        const ScopedAppLanguage scoped(language);
        Kelmaride::Quorlex::TAboutForm form;
        form.FormShow();
        EXPECT_EQ(form.Label_Version->text(), version) << index;
        EXPECT_EQ(form.findChild<QPushButton*>("Button1")->text(), QString::fromUtf8(ok)) << index;
    }
}

} // namespace
