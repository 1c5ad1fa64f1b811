/*
 * Checks the section "evalue" of the operator file, which holds five flags and one text. The flags
 * go through the fixture's CheckFlags with a row for each; the text is followed separately from
 * its default through the file and the setter back to the file.
 */
#include <gtest/gtest.h>

#include "test_appconfig_fixture.h"

using EvalueConfigTest = AppConfigTest;
using Evalue = AppConfig::EvalueConfig;

namespace {
constexpr char kFile[] = "op@corp@Config.ini";
}

TEST_F(EvalueConfigTest, FlagsReadDefaultAndWriteBack)
{
    // A row names the key, its default, the getter and the setter, which must belong together.
    CheckFlags<Evalue>(
        "evalue", &AppConfig::GetEvalueConfig,
        {
            {"chatendbeginevalue", false, &Evalue::GetChatEndBeginEvalue, &Evalue::SetChatEndBeginEvalue},
            {"SplashWaitEvalueBox", true, &Evalue::GetSplashWaitEvalueBox, &Evalue::SetSplashWaitEvalueBox},
            {"IsCloseEvalueWnd", true, &Evalue::GetIsCloseEvalueWnd, &Evalue::SetIsCloseEvalueWnd},
            {"IsCloseSearchFaq", false, &Evalue::GetIsCloseSearchFaq, &Evalue::SetIsCloseSearchFaq},
            {"IsViewInstantTyping", false, &Evalue::GetIsViewInstantTyping, &Evalue::SetIsViewInstantTyping},
        });
}

// The one text of the section stands third in the file, between the flags.
TEST_F(EvalueConfigTest, DefaultSubjectIsTextInItsPlace)
{
    Start();
    AppConfig::Load(kFile);
    EXPECT_EQ(AppConfig::GetEvalueConfig().GetDefaultEvalueTopic(), "");
    // An empty default is written as well: the key exists with no value, so the result is "" and
    // not nullopt.
    EXPECT_EQ(Value(kFile, "evalue", "DefaultEvalueTopic"), "");
    EXPECT_EQ(SectionKeys(kFile, "evalue"),
              (std::vector<std::string>{"chatendbeginevalue", "SplashWaitEvalueBox", "DefaultEvalueTopic",
                                        "IsCloseEvalueWnd", "IsCloseSearchFaq", "IsViewInstantTyping"}));

    WriteFile(kFile, "[evalue]\nDefaultEvalueTopic=售后 12\n");
    AppConfig::Load(kFile);
    EXPECT_EQ(AppConfig::GetEvalueConfig().GetDefaultEvalueTopic(), "售后 12");
    AppConfig::GetEvalueConfig().SetDefaultEvalueTopic("咨询");
    // The setter changes memory only; the file follows with this call.
    AppConfig::SaveAll();
    EXPECT_EQ(Value(kFile, "evalue", "DefaultEvalueTopic"), "咨询");
}
