/*
 * Checks the dialog that asks before quitting or ending a chat: which buttons and texts each mode
 * shows, and which number Execute returns. Most tests use a subclass whose modal loop is a script
 * that acts on the shown dialog, while one runs the real loop. Whether the questionnaire box is
 * ticked lives in static state that passes from one dialog to the next, so the fixtures reset it
 * around each test. A last fixture adds a language file to check the translated texts.
 */
#include "ui/chat/frmenddialog.h"

#include <functional>
#include <memory>
#include <string>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include "app/applanguage.h"
#include "app/generalconfig.h"
#include "app/test_appconfig_fixture.h"

namespace Quorlex = Kelmaride::Quorlex;
namespace Language = Kelmaride::Language;
using Quorlex::TEndDialog;

namespace {

// The end dialog with its modal loop replaced: the script acts on the shown dialog, then the loop ends.
class ScriptedEndDialog : public TEndDialog
{
public:
    // The script runs inside Execute, after the dialog is set up, and has to close the dialog
    // itself.
    explicit ScriptedEndDialog(std::function<void(ScriptedEndDialog&)> script) : script_(std::move(script)) {}

    // Puts the static state back to ticked, the state the tests start from. The member is reached
    // through inheritance.
    static void ForgetRememberedQuestionnaire() { questionnaireRemembered_ = true; }

    // Stays 0 when Execute returns without entering the loop.
    int runs = 0;

protected:
    // Shows the dialog without blocking. The script's click or close sets the result, which is
    // handed back just as the real loop would do.
    int RunModal() override
    {
        ++runs;
        show();
        script_(*this);
        return result();
    }

private:
    std::function<void(ScriptedEndDialog&)> script_;
};

class EndDialogTest : public ::testing::Test
{
protected:
    // Reset before and after, since static state outlives a test and would otherwise make the
    // results depend on their order.
    EndDialogTest() { ScriptedEndDialog::ForgetRememberedQuestionnaire(); }
    ~EndDialogTest() override { ScriptedEndDialog::ForgetRememberedQuestionnaire(); }
};

enum class Close
{
    Button1,
    Button2,
    Button3,
    CloseBox,
};

// Buttons are clicked through the widget, so the signal connections are tested along with the
// handlers.
void Press(TEndDialog& dialog, Close how)
{
    switch (how) {
    case Close::Button1:
        dialog.Button1->click();
        break;
    case Close::Button2:
        dialog.Button2->click();
        break;
    case Close::Button3:
        dialog.Button3->click();
        break;
    case Close::CloseBox:
        // Closing a visible QDialog rejects it, so the close box gives the same answer as Cancel.
        dialog.close();
        break;
    }
}

std::string Utf8(const QString& text)
{
    return text.toStdString();
}

TEST_F(EndDialogTest, EachModeShowsItsAnswersAndReturnsTheOnePressed)
{
    struct Case
    {
        const char* name;
        int mode;
        bool pushed;
        // Unticks the questionnaire box before closing.
        bool untick;
        Close close;
        int answer;
        bool evaluateShown;
        const char* nowCaption;
        bool boxShown;
        bool boxEnabled;
        const char* boxCaption;
    };
    // In mode 0 the evaluate button answers 2, the exit button 1 and cancel 0. In mode 1000 the
    // second button answers 2 while the questionnaire box is ticked and 1 when it is not, or when
    // the questionnaire was already pushed; the box is then disabled and has another text.
    const Case cases[] = {
        {"quit with evaluations, evaluate", 0, false, false, Close::Button1, 2, true, "立即退出", false, true, ""},
        {"quit with evaluations, exit", 0, false, false, Close::Button2, 1, true, "立即退出", false, true, ""},
        {"quit with evaluations, cancel", 0, true, false, Close::Button3, 0, true, "立即退出", false, true, ""},
        {"quit with chats, exit", 1, false, false, Close::Button2, 1, false, "立即退出", false, true, ""},
        {"quit with chats, close box", 1, false, false, Close::CloseBox, 0, false, "立即退出", false, true, ""},
        {"another mode acts as 1", 7, true, false, Close::Button2, 1, false, "立即退出", false, true, ""},
        {"end chat with questionnaire", 1000, false, false, Close::Button2, 2, false, "立即中止", true, true,
         "关闭的同时推送调查表"},
        {"end chat without questionnaire", 1000, false, true, Close::Button2, 1, false, "立即中止", true, true,
         "关闭的同时推送调查表"},
        {"end chat cancelled", 1000, false, false, Close::Button3, 0, false, "立即中止", true, true,
         "关闭的同时推送调查表"},
        {"end chat, close box", 1000, false, false, Close::CloseBox, 0, false, "立即中止", true, true,
         "关闭的同时推送调查表"},
        {"end chat, questionnaire pushed", 1000, true, false, Close::Button2, 1, false, "立即中止", true, false,
         "您已推送过调查表了！"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A case that unticks the box would otherwise leave it unticked for the next one and turn
        // an expected 2 into 1.
        ScriptedEndDialog::ForgetRememberedQuestionnaire();
        ScriptedEndDialog dialog([&](ScriptedEndDialog& shown) {
            EXPECT_TRUE(shown.isVisible());
            if (c.untick)
                shown.CheckBox1->setChecked(false);
            Press(shown, c.close);
        });

        EXPECT_EQ(dialog.Execute("\r您确定要关闭当前对话？", "Quorlex通知", c.mode, c.pushed), c.answer);

        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(Utf8(dialog.windowTitle()), "Quorlex通知");
        // The carriage return in the text given to Execute arrives in the label as a line feed.
        EXPECT_EQ(Utf8(dialog.Label1->text()), "\n您确定要关闭当前对话？");
        // The dialog is hidden again by now, so isVisible would be false for every child.
        // isVisibleTo tells whether the child itself was hidden.
        EXPECT_EQ(dialog.Button1->isVisibleTo(&dialog), c.evaluateShown);
        EXPECT_TRUE(dialog.Button2->isVisibleTo(&dialog));
        EXPECT_TRUE(dialog.Button3->isVisibleTo(&dialog));
        EXPECT_EQ(Utf8(dialog.Button2->text()), c.nowCaption);
        EXPECT_EQ(dialog.Panel4->isVisibleTo(&dialog), c.boxShown);
        EXPECT_EQ(dialog.CheckBox1->isVisibleTo(&dialog), c.boxShown);
        // Where the box is hidden, its caption and enabled state are not checked, so the values in
        // those rows have no effect.
        if (c.boxShown) {
            EXPECT_EQ(dialog.CheckBox1->isEnabled(), c.boxEnabled);
            EXPECT_EQ(Utf8(dialog.CheckBox1->text()), c.boxCaption);
        }
    }
}

TEST_F(EndDialogTest, AModeBelowZeroShowsNothingAndAnswersMinusOne)
{
    // The script would end the dialog with Button2 if it ran, so -1 together with no runs shows
    // that the loop was never entered.
    ScriptedEndDialog dialog([](ScriptedEndDialog& shown) { shown.Button2->click(); });
    EXPECT_EQ(dialog.Execute("text", "caption", -1, false), -1);
    EXPECT_EQ(dialog.runs, 0);
    EXPECT_FALSE(dialog.isVisible());
}

// The box's state carries from one end dialog to the next; a quit dialog, whose box stays hidden and
// ticked, ticks it again, and a chat whose questionnaire went out already clears it.
TEST_F(EndDialogTest, TheQuestionnaireStateIsRememberedAcrossDialogs)
{
    // Each call builds a new dialog, so only the static state can carry anything over.
    const auto run = [](int mode, bool pushed, const std::function<void(ScriptedEndDialog&)>& script) {
        ScriptedEndDialog dialog(script);
        return dialog.Execute("text", "caption", mode, pushed);
    };
    bool boxOnShow = false;
    const auto note = [&](ScriptedEndDialog& shown) { boxOnShow = shown.CheckBox1->isChecked(); };

    EXPECT_TRUE(TEndDialog::RememberedQuestionnaire());
    run(1000, false, [&](ScriptedEndDialog& shown) {
        shown.CheckBox1->setChecked(false);
        // Cancelling still stores the unticked box: the choice is remembered although the chat
        // goes on.
        shown.Button3Click();
    });
    EXPECT_FALSE(TEndDialog::RememberedQuestionnaire());

    // The box opens unticked, so the same button that answers 2 with a ticked box answers 1 here.
    EXPECT_EQ(run(1000, false,
                  [&](ScriptedEndDialog& shown) {
                      note(shown);
                      shown.Button2Click();
                  }),
              1);
    EXPECT_FALSE(boxOnShow);

    // The quit dialog is cancelled too, yet it leaves the state ticked, and the next end dialog
    // answers 2 again.
    EXPECT_EQ(run(1, false, [](ScriptedEndDialog& shown) { shown.Button3Click(); }), 0);
    EXPECT_TRUE(TEndDialog::RememberedQuestionnaire());
    EXPECT_EQ(run(1000, false,
                  [&](ScriptedEndDialog& shown) {
                      note(shown);
                      shown.Button2Click();
                  }),
              2);
    EXPECT_TRUE(boxOnShow);

    run(1000, true, [](ScriptedEndDialog& shown) { shown.Button2Click(); });
    EXPECT_FALSE(TEndDialog::RememberedQuestionnaire());
}

// The real modal loop, ended by a click once it runs.
TEST_F(EndDialogTest, ExecuteRunsModallyUntilAButtonEndsIt)
{
    TEndDialog dialog;
    bool shownModal = false;
    // A zero timer fires only once an event loop runs, which is the one inside Execute, so the
    // dialog is already up when the click comes.
    QTimer::singleShot(0, &dialog, [&] {
        shownModal = dialog.isVisible() && dialog.isModal();
        dialog.Button2->click();
    });
    // Only reached when the click above never comes.
    QTimer::singleShot(10000, &dialog, [&] { dialog.reject(); });

    // Mode 1000 with the box ticked by the fixture's reset, hence 2.
    EXPECT_EQ(dialog.Execute("text", "caption", 1000, false), 2);
    EXPECT_TRUE(shownModal);
}

// A language file in a program folder of its own.
class EndDialogLanguageTest : public AppConfigTest
{
protected:
    EndDialogLanguageTest()
    {
        Start();
        ScriptedEndDialog::ForgetRememberedQuestionnaire();
    }
    ~EndDialogLanguageTest() override
    {
        // The global pointer does not own the object. It is cleared here because the language
        // member is destroyed after this body.
        Language::TheAppLanguage = nullptr;
        ScriptedEndDialog::ForgetRememberedQuestionnaire();
    }

    // The file and the chosen language are in place before the AppLanguage is built, and the
    // global pointer is set last, so a dialog made afterwards finds the finished object.
    void UseLanguage(std::int32_t index, const std::string& file, const std::string& content)
    {
        WriteFile("Language/" + file, content);
        AppConfig::GetGeneralConfig().SetLanguage(index);
        language = std::make_unique<Language::AppLanguage>();
        Language::TheAppLanguage = language.get();
    }

    std::unique_ptr<Language::AppLanguage> language;
};

// The section's texts reach the buttons, and the caption given to Execute survives the translation of
// a form that has no caption of its own in the file.
TEST_F(EndDialogLanguageTest, TheDialogTakesItsTextsFromItsSectionAndKeepsTheCaption)
{
    // The second button has two keys: 71001 when quitting and 71004 when ending a chat. The box
    // takes its text from the String section.
    UseLanguage(Language::LANG_ENG, "QuorlexENG.ini",
                "[String]\n50032=Send the survey on closing\n"
                "[EndDialog]\n71001=Exit now\n71002=Evaluate now\n71003=Cancel\n71004=End now\n");
    // Called from inside the script, while the dialog is shown with its texts in place.
    const auto texts = [](ScriptedEndDialog& shown) {
        return Utf8(shown.Button1->text()) + "|" + Utf8(shown.Button2->text()) + "|" + Utf8(shown.Button3->text()) +
               "|" + Utf8(shown.CheckBox1->text()) + "|" + Utf8(shown.windowTitle());
    };
    std::string quit;
    std::string end;
    ScriptedEndDialog quitDialog([&](ScriptedEndDialog& shown) {
        quit = texts(shown);
        shown.Button3Click();
    });
    quitDialog.Execute("Quit?", "Notice", 0, false);
    ScriptedEndDialog endDialog([&](ScriptedEndDialog& shown) {
        end = texts(shown);
        shown.Button3Click();
    });
    endDialog.Execute("End?", "Notice", 1000, false);

    // The gap between the two bars is the box's text, which is empty when quitting. In the end
    // dialog the first button is translated as well, although that mode hides it.
    EXPECT_EQ(quit, "Evaluate now|Exit now|Cancel||Notice");
    EXPECT_EQ(end, "Evaluate now|End now|Cancel|Send the survey on closing|Notice");
}

} // namespace
