#include "platform/messagebox.h"

#include <atomic>
#include <thread>

#include <gtest/gtest.h>

#include "platform/fakemessagebox.h"
#include "platform/thread.h"

namespace P = Kelmaride::Platform;

TEST(MessageBox, WithoutAPortTheTextGoesToStandardErrorAndTheFirstButtonAnswers)
{
    testing::internal::CaptureStderr();
    EXPECT_EQ(P::MessageBox(u"在线 text", u"Title", P::MB_YESNO | P::MB_ICONQUESTION), P::IDYES);
    EXPECT_EQ(P::MessageBox(u"x", u"T", P::MB_OKCANCEL), P::IDOK);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Title: 在线 text\nT: x\n");
}

TEST(MessageBox, ABoxAskedForOnAWorkerIsShownOnTheUiThreadWhileTheWorkerWaits)
{
    P::UiThread ui;
    // IDNO is not the first button, so this answer cannot come from the standard error fallback.
    P::RecordingMessageBox boxes(P::IDNO);
    std::atomic<int> answer{0};
    std::thread worker([&] { answer = P::MessageBox(u"text", u"title", P::MB_YESNO, 0); });
    // 0 stands for "no answer yet", which works because the expected button id is not 0.
    while (answer == 0)
        ui.ProcessMessages(); // the box is shown only when the UI thread pumps
    worker.join();
    EXPECT_EQ(answer, P::IDNO);
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, u"text");
    EXPECT_EQ(boxes.Shown()[0].type, P::MB_YESNO);
}

TEST(MessageBox, ShowMessageUsesTheApplicationTitle)
{
    P::UiThread ui;
    P::RecordingMessageBox boxes;
    P::SetApplicationTitle(u"Quorlex网站在线客服系统");
    P::ShowMessage(u"boom");
    // The title outlives the test, so it is cleared before an assertion can leave the function
    // early.
    P::SetApplicationTitle(u"");
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].title, u"Quorlex网站在线客服系统");
    EXPECT_EQ(boxes.Shown()[0].type, P::MB_OK);
}
