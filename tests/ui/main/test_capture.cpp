/*
 * Exercises the path of a screenshot from the capture button to its end: the picture is saved,
 * then either pushed to the chat the button was pressed for, or kept with a message box telling
 * the operator why it was not sent. The capture window takes its picture from a grab function the
 * tests supply, and selections are made either directly or with simulated mouse events. Outgoing
 * commands collect in sent and message boxes in boxes; both keep growing during a test, so the
 * loops clear the one or compare with a count taken beforehand.
 */
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include "ui/main/mainformagentfixture.h"

#include "comm/down/personinformation.h"
#include "comm/down/waitforacceptinfo.h"
#include "comm/up/pushfile.h"
#include "platform/fakemessagebox.h"
#include "ui/capture/unitscreencaptureform.h"
#include "ui/capture/unitscreencapturetipform.h"
#include "ui/main/windowinput.h"

namespace {

using namespace MainFormTesting;

// The main window with its capture window over a picture the test makes.
class CaptureTest : public MainFormAgentTest
{
protected:
    CaptureTest()
    {
        capture.SetTip(&tip);
        // A plain image of the primary screen's size replaces the real grab, so the outcome does
        // not depend on what the desktop shows.
        capture.SetGrab([] {
            QImage picture(QGuiApplication::primaryScreen()->geometry().size(), QImage::Format_RGB32);
            picture.fill(Qt::darkGreen);
            return picture;
        });
        form->SetCaptureWindow(&capture);
    }

    // Declared before capture, which was handed its address, so the tip form is destroyed after
    // the capture window.
    TScreenCaptureTipForm tip;
    TScreenCaptureForm capture;
    Kelmaride::Platform::RecordingMessageBox boxes;
};

TEST_F(CaptureTest, TheButtonStepsAsideAndTheSentPictureIsPushedToTheCurrentChat)
{
    Visitor* visitor = Arrive("v1", VISITOR_STATE_CHATWITHME, true);
    agent.SetCurVisitor(visitor);
    form->show();
    form->findChild<QToolButton*>("ToolButton_Capture")->click();
    EXPECT_FALSE(form->isVisible());

    // The click only hides the main window at once; the capture window comes up once events have
    // run, so it has to be waited for.
    ASSERT_TRUE(PumpUntil([this] { return capture.isVisible(); }));
    capture.SetSelection(QRect(5, 5, 40, 20));
    capture.ActionOkExecute();
    EXPECT_TRUE(form->isVisible());
    ASSERT_EQ(sent.size(), 1u);
    // The cast to a reference throws when the command is of another type, so the test fails there
    // instead of reading a wrong object.
    const auto& push = dynamic_cast<const PushFile&>(*sent[0]);
    EXPECT_EQ(push.act, 1);
    EXPECT_FALSE(capture.LastFile().empty());
    EXPECT_NE(capture.LastFile().find("/Files/Capture/"), std::string::npos);
}

// StartCapture gets no chat note here, so accepting the selection still writes the file but sends
// no command.
TEST_F(CaptureTest, WithoutACurrentVisitorTheFileStaysAndNothingIsPushed)
{
    capture.StartCapture();
    capture.SetSelection(QRect(5, 5, 40, 20));
    capture.ActionOkExecute();
    EXPECT_TRUE(sent.empty());
    EXPECT_TRUE(std::filesystem::exists(capture.LastFile()));
}

TEST_F(CaptureTest, ACaptureThatFindsNoChatInProgressIsKeptAndTheOperatorIsTold)
{
    const struct
    {
        const char* what;
        bool visitor;
        bool chatEnded;
    } cases[] = {
        {"the chat ended while the operator drew", true, true},
        {"no visitor is current", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The recorder keeps the boxes of earlier rows, so each row checks for exactly one more
        // than it found.
        const std::size_t before = boxes.Shown().size();
        Visitor* visitor = c.visitor ? Arrive(std::string("v-") + c.what, VISITOR_STATE_CHATWITHME, true) : nullptr;
        agent.SetCurVisitor(visitor);
        // The note is taken before the chat is ended below, so the first row holds a note of a
        // chat that is gone by the time the picture is accepted.
        capture.StartCapture(visitor != nullptr ? std::optional(ChatNote::Of(*visitor)) : std::nullopt);
        capture.SetSelection(QRect(5, 5, 40, 20));
        if (c.chatEnded)
            visitor->currentChat = nullptr;
        capture.ActionOkExecute();
        EXPECT_TRUE(sent.empty());
        EXPECT_TRUE(std::filesystem::exists(capture.LastFile()));
        ASSERT_EQ(boxes.Shown().size(), before + 1);
        EXPECT_EQ(Kelmaride::Platform::Utf16ToUtf8(boxes.Shown().back().text),
                  "截屏图片已保存为" + capture.LastFile() + "，但没有进行中的对话，未能发送。");
    }
}

// The capture button notes the chat current at the press. While the operator draws, that chat goes and
// another becomes current; sent from the tip or by a double click on the rectangle, the picture goes to
// no other visitor: the file stays and the operator learns why.
TEST_F(CaptureTest, ACaptureGoesOnlyToTheChatItWasPressedFor)
{
    ASSERT_NE(Colleague("op2", OPERATOR_STATUS_ONLINE), nullptr);
    // Both events go in through the agent's message handler, as messages from the server do, so
    // the agent's own bookkeeping decides whom the chat belongs to afterwards.
    const auto leaves = [this](const std::string& id) {
        auto left = std::make_unique<PersonLogoutOrNotExistInfo>();
        left->id = id;
        agent.LMDownMessageHandler(std::move(left));
    };
    // She takes it over, or accepts it transferred: the chat keeps its ID.
    const auto passes = [this](const std::string& id) {
        auto chat = std::make_unique<ChaterInfo>();
        chat->vid = Kelmaride::Platform::Utf8ToUtf16(id);
        chat->oid = u"op2";
        chat->mid = agent.FindVisitor(id)->chatID;
        agent.LMDownMessageHandler(std::move(chat));
    };
    // The (0) marks where the path of the saved file goes; it is filled in at the end of each
    // round, as the path is known only then.
    const std::string gone = "截屏图片已保存为(0)，但没有进行中的对话，未能发送。";
    const std::string hers = "截屏图片已保存为(0)，但该对话已不再由您接待，未能发送。";
    const struct
    {
        const char* what;
        std::function<void(const std::string&)> meanwhile;
        bool fromTip;
        std::string box; // empty: pushed to the chat pressed for
    } cases[] = {
        {"it stays, sent from the tip", [](const std::string&) {}, true, ""},
        {"its visitor leaves, sent from the tip", leaves, true, gone},
        {"its visitor leaves, double click", leaves, false, gone},
        {"it passes to a colleague, sent from the tip", passes, true, hers},
        {"it passes to a colleague, double click", passes, false, hers},
    };
    // The capture right, as the login grants it.
    agent.GetMyOperator()->rights[21] = true;
    // Has to follow the granting of the right, since it is what carries the rights over to the
    // button that each round requires to be enabled.
    form->ApplyOperatorRights();
    form->show();
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Gives every round its own pair of visitors, a1 and b1 up to a5 and b5, so that nothing
        // left over from one round can satisfy the next.
        const std::string n = std::to_string(++round);
        Visitor* pressedFor = Arrive("a" + n, VISITOR_STATE_CHATWITHME, true);
        pressedFor->chatID = u"chat-a";
        agent.SetCurVisitor(pressedFor);
        // Cleared after the arrival, so that what it holds later stems from the capture and the
        // events during it.
        sent.clear();
        const std::size_t shown = boxes.Shown().size();
        auto* button = form->findChild<QToolButton*>("ToolButton_Capture");
        ASSERT_TRUE(button->isEnabled());
        ASSERT_TRUE(button->isVisible());
        ClickThroughWindow(*button);
        ASSERT_TRUE(PumpUntil([this] { return capture.isVisible(); }));
        // Drags a rectangle from (10, 10) to (60, 40). The double click further down, at (30, 25),
        // lies inside it.
        QTest::mousePress(&capture, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
        QTest::mouseMove(&capture, QPoint(60, 40));
        QTest::mouseRelease(&capture, Qt::LeftButton, Qt::NoModifier, QPoint(60, 40));
        ASSERT_TRUE(tip.SendButtonShown());

        c.meanwhile(pressedFor->visitorID);
        // Arrives and becomes current before the picture is sent, so a push aimed at whoever is
        // current would show up as b1 instead of a1.
        Visitor* other = Arrive("b" + n, VISITOR_STATE_CHATWITHME, true);
        agent.SetCurVisitor(other);
        if (c.fromTip)
            QTest::mouseClick(tip.BitBtn1, Qt::LeftButton);
        else
            QTest::mouseDClick(&capture, Qt::LeftButton, Qt::NoModifier, QPoint(30, 25));
        ASSERT_TRUE(PumpUntil([this] { return form->isVisible(); }));

        EXPECT_TRUE(other->currentChat->GetItems().empty()) << "the other visitor's chat got the picture";
        ASSERT_FALSE(capture.LastFile().empty());
        EXPECT_TRUE(std::filesystem::exists(capture.LastFile()));
        std::vector<std::string> receivers;
        // Other commands may have gone out in the meantime, so only the pushes are picked out,
        // with the visitor each one names.
        for (const auto& command : sent)
            if (const auto* push = dynamic_cast<const PushFile*>(command.get()))
                receivers.push_back(push->pid);
        if (c.box.empty()) {
            EXPECT_EQ(receivers, std::vector<std::string>{"a" + n});
            EXPECT_EQ(boxes.Shown().size(), shown);
        } else {
            EXPECT_TRUE(receivers.empty());
            ASSERT_EQ(boxes.Shown().size(), shown + 1);
            std::string expected = c.box;
            expected.replace(expected.find("(0)"), 3, capture.LastFile());
            EXPECT_EQ(Kelmaride::Platform::Utf16ToUtf8(boxes.Shown().back().text), expected);
        }
        agent.SetCurVisitor(nullptr);
    }
}

} // namespace
