#include "ui/capture/unitscreencaptureform.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QImage>
#include <QKeyEvent>

#include <gtest/gtest.h>

#include "support/tempfolder.h"

#include "platform/fakemessagebox.h"
#include "platform/paths.h"
#include "platform/qt/qtuipump.h"
#include "platform/text.h"
#include "platform/thread.h"
#include "ui/capture/unitscreencapturetipform.h"

namespace Quorlex = Kelmaride::Quorlex;
namespace Platform = Kelmaride::Platform;

namespace {

// The capture window over a picture the test makes, twice the window's size as on a screen with a
// device-pixel ratio of 2, in a program folder of its own.
class ScreenCaptureFormTest : public ::testing::Test
{
protected:
    ScreenCaptureFormTest()
    {
        Platform::SetProgramFolder(program.Path());
        form.SetTip(&tip);
        form.SetGrab([this] {
            ++grabs;
            QImage picture(QGuiApplication::primaryScreen()->geometry().size() * 2, QImage::Format_RGB32);
            picture.fill(Qt::darkCyan);
            return picture;
        });
        form.SetClock([] {
            std::tm local{};
            local.tm_year = 2026 - 1900;
            local.tm_mday = 1;
            local.tm_hour = 9;
            return local;
        });
        form.SetOnClosed([this] { ++closed; });
    }
    ~ScreenCaptureFormTest() override { Platform::SetProgramFolder(""); }

    std::vector<std::string> Files() const
    {
        std::vector<std::string> names;
        const std::string folder = program / "Files/Capture";
        if (std::filesystem::exists(folder)) {
            for (const auto& entry : std::filesystem::directory_iterator(folder))
                names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    void Send(const QRect& selection)
    {
        form.StartCapture();
        form.SetSelection(selection);
        form.ActionOk->trigger();
    }

    TempFolder program;
    Platform::UiThread ui;
    Platform::QtUiPump pump{ui};
    Platform::RecordingMessageBox boxes;
    Quorlex::TScreenCaptureTipForm tip;
    Quorlex::TScreenCaptureForm form;
    int grabs = 0;
    int closed = 0;
};

TEST_F(ScreenCaptureFormTest, ASentRectangleIsSavedInDevicePixelsUnderTheSecondsName)
{
    Send(QRect(10, 20, 30, 15));
    EXPECT_EQ(grabs, 1);
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(form.isVisible());
    EXPECT_FALSE(tip.isVisible());
    ASSERT_EQ(Files(), (std::vector<std::string>{"2026-01-01--09-00-00.JPEG"}));
    QImage saved(QString::fromStdString(form.LastFile()));
    EXPECT_EQ(saved.size(), QSize(60, 30));

    // The same second again: a file of its own, never the one a push may still read.
    Send(QRect(0, 0, 5, 5));
    EXPECT_EQ(Files(), (std::vector<std::string>{"2026-01-01--09-00-00-2.JPEG", "2026-01-01--09-00-00.JPEG"}));
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(ScreenCaptureFormTest, CancelEscapeAndAnEmptyRectangleSendNothing)
{
    Send(QRect(10, 10, 0, 20));
    EXPECT_FALSE(form.ActionOk->isEnabled());
    EXPECT_TRUE(form.isVisible());
    form.ActionCancel->trigger();
    EXPECT_EQ(closed, 1);

    form.StartCapture();
    form.SetSelection(QRect(1, 1, 8, 8));
    form.MakeJpeg();
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&form, &escape);
    EXPECT_EQ(closed, 2);
    // A picture made before Esc is no reason to send at the next show either.
    form.StartCapture();
    form.ActionCancel->trigger();
    EXPECT_TRUE(Files().empty());
}

TEST_F(ScreenCaptureFormTest, ClosingThroughTheWindowManagerEndsTheCaptureAsCancelDoes)
{
    form.StartCapture();
    form.SetSelection(QRect(1, 1, 8, 8));
    ASSERT_TRUE(tip.isVisible());
    QCloseEvent close;
    QApplication::sendEvent(&form, &close);
    EXPECT_TRUE(close.isAccepted());
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(form.isVisible());
    EXPECT_FALSE(tip.isVisible());
    EXPECT_TRUE(Files().empty());
    // A window closed while hidden (at the program's end) ends no capture again.
    QCloseEvent again;
    QApplication::sendEvent(&form, &again);
    EXPECT_EQ(closed, 1);
}

TEST_F(ScreenCaptureFormTest, AFileThatCannotBeWrittenIsToldAndNothingIsLeft)
{
    std::ofstream(program / "Files") << "not a folder";
    Send(QRect(10, 20, 30, 15));
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(Platform::Utf16ToUtf8(boxes.Shown()[0].text), "无法创建截屏文件！");
    EXPECT_EQ(form.LastFile(), "");
    EXPECT_EQ(closed, 1);
}

} // namespace
