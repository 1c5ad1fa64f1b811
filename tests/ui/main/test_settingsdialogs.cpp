#include <string>
#include <vector>

#include <QAction>
#include <QComboBox>
#include <QToolButton>

#include <gtest/gtest.h>

#include "ui/main/mainformagentfixture.h"

#include "app/evalueconfig.h"
#include "app/filterconfig.h"
#include "ui/main/settingsdialogs.h"

namespace {

using namespace MainFormTesting;

// Records which dialog the menus open and lets a test change settings "inside" it.
class RecordingSettingsDialogs : public SettingsDialogs
{
public:
    explicit RecordingSettingsDialogs(std::vector<std::string>& shown, std::function<void()>& inside)
        : shown_(shown), inside_(inside)
    {
    }
    void Options() override { Open("options"); }
    void ChangePassword() override { Open("password"); }
    void AutoResponse() override { Open("auto response"); }
    void About() override { Open("about"); }
    void Filter() override { Open("filter"); }
    void Prevent(const std::string& ip) override { Open("prevent " + ip); }

private:
    void Open(const std::string& name)
    {
        shown_.push_back(name);
        if (inside_)
            inside_();
    }
    std::vector<std::string>& shown_;
    std::function<void()>& inside_;
};

class SettingsDialogsTest : public MainFormAgentTest
{
protected:
    SettingsDialogsTest() { form->SetSettingsDialogs(std::make_unique<RecordingSettingsDialogs>(shown, inside)); }

    void Trigger(const char* item) { form->findChild<QAction*>(item)->trigger(); }

    std::vector<std::string> shown;
    std::function<void()> inside;
};

TEST_F(SettingsDialogsTest, EachMenuItemOpensItsDialog)
{
    for (const char* item : {"MenuItem_ToolOption", "MenuItem_MyPassword", "N19", "N41", "MenuItem_FilterQueue",
                             "MenuItem_Prevent"})
        Trigger(item);
    form->findChild<QToolButton*>("ToolButton_Filter")->click();
    EXPECT_EQ(shown, (std::vector<std::string>{"options", "password", "auto response", "about", "filter", "prevent ",
                                               "filter"}));
}

TEST_F(SettingsDialogsTest, BlockingAnIpOpensTheBlockListForTheCurrentVisitorsIp)
{
    form->MenuItem_PreventIPClick();
    EXPECT_TRUE(shown.empty()) << "no current visitor";
    Visitor* visitor = Arrive("v1", VISITOR_STATE_WAITFOR);
    visitor->ip = "10.1.2.3&x=1";
    agent.SetCurVisitor(visitor);
    Trigger("MenuItem_PreventIP");
    EXPECT_EQ(shown, (std::vector<std::string>{"prevent 10.1.2.3&x=1"}));
}

TEST_F(SettingsDialogsTest, AfterTheOptionsTheEvaluationListFollowsItsSetting)
{
    inside = [] { AppConfig::GetEvalueConfig().SetIsCloseEvalueWnd(true); };
    Trigger("MenuItem_ToolOption");
    EXPECT_EQ(form->ComboBox_WaitForEvalue->itemText(0).toStdString(), "您已经关闭了评估提示！");
    EXPECT_FALSE(form->ComboBox_WaitForEvalue->isEnabled());

    inside = [] { AppConfig::GetEvalueConfig().SetIsCloseEvalueWnd(false); };
    Trigger("MenuItem_ToolOption");
    EXPECT_EQ(form->ComboBox_WaitForEvalue->itemText(0).toStdString(), "等待我评估的访客(0)个");
    EXPECT_TRUE(form->ComboBox_WaitForEvalue->isEnabled());
}

TEST_F(SettingsDialogsTest, AfterTheFilterTheQueueShowsWhatItAllows)
{
    Arrive("surfer", VISITOR_STATE_SURFER);
    AppConfig::GetFilterConfig().SetViewSurfer(true);
    form->ApplyQueueFilter();
    ASSERT_TRUE(form->IsQueueRowShown("surfer"));
    inside = [] { AppConfig::GetFilterConfig().SetViewSurfer(false); };
    Trigger("MenuItem_FilterQueue");
    EXPECT_FALSE(form->IsQueueRowShown("surfer"));
}

} // namespace
