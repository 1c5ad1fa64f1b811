#include <filesystem>
#include <string>

#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QToolButton>

#include <gtest/gtest.h>

#include "ui/main/mainformagentfixture.h"

#include "comm/up/pushfile.h"
#include "platform/fakemessagebox.h"
#include "ui/capture/unitscreencaptureform.h"
#include "ui/capture/unitscreencapturetipform.h"

namespace {

using namespace MainFormTesting;

// The main window with its capture window over a picture the test makes.
class CaptureTest : public MainFormAgentTest
{
protected:
    CaptureTest()
    {
        capture.SetTip(&tip);
        capture.SetGrab([] {
            QImage picture(QGuiApplication::primaryScreen()->geometry().size(), QImage::Format_RGB32);
            picture.fill(Qt::darkGreen);
            return picture;
        });
        form->SetCaptureWindow(&capture);
    }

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

    capture.StartCapture();
    capture.SetSelection(QRect(5, 5, 40, 20));
    capture.ActionOkExecute();
    EXPECT_TRUE(form->isVisible());
    ASSERT_EQ(sent.size(), 1u);
    const auto& push = dynamic_cast<const PushFile&>(*sent[0]);
    EXPECT_EQ(push.act, 1);
    EXPECT_FALSE(capture.LastFile().empty());
    EXPECT_NE(capture.LastFile().find("/Files/Capture/"), std::string::npos);
}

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
        const std::size_t before = boxes.Shown().size();
        Visitor* visitor = c.visitor ? Arrive(std::string("v-") + c.what, VISITOR_STATE_CHATWITHME, true) : nullptr;
        agent.SetCurVisitor(visitor);
        capture.StartCapture();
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

} // namespace
