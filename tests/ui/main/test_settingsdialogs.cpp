/*
 * Checks that the main window's menu items and buttons open the right settings dialog, and that
 * the window takes up a changed setting once the dialog returns. The fixture gives the form a
 * recorder in place of the real dialogs: opening one adds its name to a list and runs a callback
 * that plays the user's change, then control goes back to the form. The last test puts the real
 * dialogs in and drives the filter dialog with a timed script.
 */
#include <string>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTest>
#include <QComboBox>
#include <QToolButton>

#include <gtest/gtest.h>

#include "ui/main/mainformagentfixture.h"

#include "app/evalueconfig.h"
#include "app/filterconfig.h"
#include "ui/main/settingsdialogs.h"
#include "ui/options/unitfilterform.h"
#include "windowinput.h"
#include "support/patience.h"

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
        // An empty std::function throws when called, so a test that changes nothing can leave it
        // unset.
        if (inside_)
            inside_();
    }
    std::vector<std::string>& shown_;
    // Held by reference, so a test can set or replace the callback after the form has taken
    // ownership of the recorder.
    std::function<void()>& inside_;
};

class SettingsDialogsTest : public MainFormAgentTest
{
protected:
    // The body runs once shown and inside are constructed, so the recorder binds to live objects.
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
    // Order counts. The menu's block list entry passes an empty IP, hence "prevent " with nothing
    // after it, and the tool button adds the second "filter".
    EXPECT_EQ(shown, (std::vector<std::string>{"options", "password", "auto response", "about", "filter", "prevent ",
                                               "filter"}));
}

TEST_F(SettingsDialogsTest, BlockingAnIpOpensTheBlockListForTheCurrentVisitorsIp)
{
    // Called directly, since triggering a disabled QAction does nothing and would never reach the
    // handler.
    form->MenuItem_PreventIPClick();
    EXPECT_TRUE(shown.empty()) << "no current visitor";
    Visitor* visitor = Arrive("v1", VISITOR_STATE_WAITFOR);
    // The characters after the address must reach the dialog unchanged.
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
    // Without this the final check could pass on a row that was never shown.
    ASSERT_TRUE(form->IsQueueRowShown("surfer"));
    inside = [] { AppConfig::GetFilterConfig().SetViewSurfer(false); };
    Trigger("MenuItem_FilterQueue");
    EXPECT_FALSE(form->IsQueueRowShown("surfer"));
}

// The real filter dialog, opened by a key on the focused filter button: Escape and Cancel close it as OK
// does, and only OK keeps what was ticked.
TEST_F(SettingsDialogsTest, TheFilterDialogOpenedByAKeyClosesByEscapeCancelOrOk)
{
    form->SetSettingsDialogs(MakeSettingsDialogs(agent, form.get()));
    form->show();
    // Keyboard focus needs an active window, so the key press has to wait for it.
    ASSERT_TRUE(PumpUntil([&] { return QApplication::activeWindow() == form.get(); }));
    auto* button = form->findChild<QToolButton*>("ToolButton_Filter");
    const auto pressButton = [](const char* name) {
        return [name](TFilterForm& dialog) {
            QTest::mouseClick(dialog.findChild<QPushButton*>(name), Qt::LeftButton);
        };
    };
    const struct
    {
        const char* name;
        std::function<void(TFilterForm&)> close;
        bool kept;
    } cases[] = {
        {"Escape", [](TFilterForm&) { TypeToFocusWindow('\x1b'); }, false},
        {"Cancel", pressButton("Button2"), false},
        {"OK", pressButton("Button1"), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Read anew each round, because the OK round flips the setting. Starting from false,
        // Escape and Cancel must leave false and OK must give true.
        const bool surfers = AppConfig::GetFilterConfig().GetViewSurfer();
        bool stayedOpen = false;
        QElapsedTimer waited;
        // Declared after the locals its steps capture by reference, so it is destroyed before
        // them.
        TimedScript script;
        script.Until([] {
            auto* dialog = qobject_cast<TFilterForm*>(QApplication::activeModalWidget());
            return dialog != nullptr && dialog->isActiveWindow();
        });
        script.Then([&] {
            auto* dialog = qobject_cast<TFilterForm*>(QApplication::activeModalWidget());
            dialog->CheckBoxes[0]->toggle();
            c.close(*dialog);
            // Started here because the next condition reads the elapsed time while a dialog is
            // still open.
            waited.start();
        });
        // A dialog that does not close is closed here, so that the test goes on to say so.
        script.Until([&] { return QApplication::activeModalWidget() == nullptr || waited.elapsed() > 2000; });
        script.Then([&] {
            if (QWidget* open = QApplication::activeModalWidget()) {
                stayedOpen = true;
                static_cast<QDialog*>(open)->reject();
            }
        });
        // Started before the key press, so that the steps can run while the dialog's modal loop
        // still holds keyClick.
        script.Start();
        button->setFocus();
        // Space clicks a focused button.
        QTest::keyClick(button, Qt::Key_Space);
        ASSERT_TRUE(PumpUntil([&] { return script.Done(); }));
        EXPECT_FALSE(stayedOpen);
        EXPECT_EQ(AppConfig::GetFilterConfig().GetViewSurfer(), c.kept ? !surfers : surfers);
    }
}

} // namespace
