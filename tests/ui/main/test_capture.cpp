#include <filesystem>
#include <string>

#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QToolButton>

#include <gtest/gtest.h>

#include "ui/main/mainformagentfixture.h"

#include "comm/up/pushfile.h"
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

} // namespace
