/*
 * Runs the change-password dialog against a simulated chat server: the fields are filled in, the
 * OK action is executed, and the request travels to the server and its answer back through the UI
 * queue. The tests check which input is refused before anything is sent, and what happens to the
 * dialog, its button and the override cursor while an answer is awaited, after a refusal, and when
 * the dialog is gone before the answer comes.
 */
#include "ui/options/unitchangepasswordform.h"

#include <string>
#include <vector>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include "ui/main/loopbackagentfixture.h"
#include "ui/main/unitmainform.h"

#include "platform/fakemessagebox.h"
#include "platform/text.h"

namespace Quorlex = Kelmaride::Quorlex;

namespace {

// The dialog over an agent logged in to the chat simulator; the main window brings the answers in.
class ChangePasswordFormTest : public LoopbackAgentTest
{
protected:
    void SetUp() override
    {
        // The order matters: the agent needs the server to log in, and the form is built on the
        // agent that the login leaves behind.
        SetUpServer();
        LogIn();
        form = std::make_unique<Quorlex::TMainForm>(nullptr, &*agent);
    }
    void TearDown() override
    {
        // The form holds a pointer to the agent, so it goes before the agent is stopped.
        form.reset();
        StopAgent();
    }

    void Type(Quorlex::TChangePasswordForm& form, const char* old, const char* fresh, const char* confirm)
    {
        form.MaskEditOldPassword->setText(old);
        form.MaskEditNewPassword->setText(fresh);
        form.MaskEditPasswordConfirm->setText(confirm);
    }

    // Returns every box since the test began, oldest first, so callers compare sizes or look at
    // the last one.
    std::vector<std::string> Shown() const
    {
        std::vector<std::string> texts;
        for (const auto& box : boxes.Shown())
            texts.push_back(Kelmaride::Platform::Utf16ToUtf8(box.text));
        return texts;
    }

    Kelmaride::Platform::RecordingMessageBox boxes;
    std::unique_ptr<Quorlex::TMainForm> form;
};

TEST_F(ChangePasswordFormTest, TheFieldsAreCheckedTrimmedAsTheLoginTrimsThem)
{
    struct Case
    {
        const char* old;
        const char* fresh;
        const char* confirm;
        const char* refusal; // nullptr: sent
    };
    // Lengths and equality count after trimming: " abcde " has seven characters but only five once
    // trimmed, under the minimum of six, while " secret " matches "secret" and is the one row that
    // is sent.
    const Case cases[] = {
        {"", "secret", "secret", "请输入密码！"},
        {"pw", "  ", "secret", "请输入新密码！"},
        {"pw", "secret", "", "请输入确认新密码！"},
        {"pw", "abcde", "abcde", "新密码长度最少为6位"},
        {"pw", " abcde ", " abcde ", "新密码长度最少为6位"},
        {"pw", "secret", "secreT", "两次输入的新密码不一致！"},
        {"pw", "secret", " secret ", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fresh);
        const std::size_t shownBefore = boxes.Shown().size();
        Quorlex::TChangePasswordForm dialog(*agent);
        dialog.FormShow();
        Type(dialog, c.old, c.fresh, c.confirm);
        dialog.ActionOkExecute();
        if (c.refusal != nullptr) {
            ASSERT_EQ(Shown().size(), shownBefore + 1);
            EXPECT_EQ(Shown().back(), c.refusal);
            EXPECT_FALSE(dialog.Waiting());
            continue;
        }
        EXPECT_TRUE(dialog.Waiting());
        EXPECT_FALSE(dialog.Button1->isEnabled());
        // The answer arrives through the event loop, so the dialog stops waiting only while events
        // are pumped.
        ASSERT_TRUE(PumpUntil([&] { return !dialog.Waiting(); }));
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }
    // Seven rows but one request: the six refused ones never reached the server.
    ASSERT_EQ(RequestsOf(323), 1u);
    for (const auto& request : server.Requests()) {
        if (request.command == 323) {
            EXPECT_EQ(request.QueryValue("oldPassword"), "pw");
            EXPECT_EQ(request.QueryValue("newPassword"), "secret");
        }
    }
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(ChangePasswordFormTest, ARefusalKeepsTheDialogOpenAndALateAnswerReachesNobody)
{
    // Makes the simulator answer the command with a refusal from here on, for both dialogs below.
    server.SetCommandResult(323, "0");
    {
        Quorlex::TChangePasswordForm dialog(*agent);
        dialog.FormShow();
        Type(dialog, "pw", "secret", "secret");
        dialog.ActionOkExecute();
        ASSERT_TRUE(PumpUntil([&] { return !dialog.Waiting(); }));
        EXPECT_EQ(Shown(), (std::vector<std::string>{"修改密码失败，请重新输入！"}));
        EXPECT_EQ(dialog.MaskEditNewPassword->text(), "secret");
        EXPECT_TRUE(dialog.Button1->isEnabled());
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
    {
        Quorlex::TChangePasswordForm dialog(*agent);
        dialog.FormShow();
        Type(dialog, "pw", "secret", "secret");
        dialog.ActionOkExecute();
        EXPECT_NE(QApplication::overrideCursor(), nullptr);
    }
    // Closed while waiting: the cursor is back and the answer finds no dialog.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // The handler was set for the dialog; once that is destroyed it must be empty, or the late
    // answer would call into a dead object.
    EXPECT_FALSE(static_cast<bool>(agent->OnChangePasswordDone));
    ASSERT_TRUE(PumpUntil([&] { return RequestsOf(323) == 2; }));
    // Gives the late answer time to come in and be dispatched: fifty rounds, each handling events
    // and then waiting briefly on the UI queue.
    for (int round = 0; round < 50; ++round) {
        QApplication::processEvents(QEventLoop::AllEvents, 5);
        ui.Queue().WaitMessage(5);
    }
    // The one box is from the first dialog; the second refusal showed none.
    EXPECT_EQ(Shown().size(), 1u);
}

} // namespace
