#include "ui/capture/unitscreencaptureform.h"

#include <algorithm>
#include <cstdlib>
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

// The window covers the whole screen past the window manager; were it still kept in the work area, the
// frozen picture would lie at the screen's own place and the saved picture be the rectangle drawn over it.
TEST_F(ScreenCaptureFormTest, ThePictureLiesAtTheScreensPlaceAndTheSavedOneIsTheRectangleShown)
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // Each pixel tells where it is: red the column, green the row (modulo 256), smooth enough for JPEG.
    const auto pattern = [](QPoint at) { return qRgb(at.x() % 256, at.y() % 256, 96); };
    form.SetGrab([&] {
        QImage picture(screen.size(), QImage::Format_RGB32);
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                picture.setPixel(x, y, pattern(QPoint(x, y)));
        return picture;
    });
    constexpr int kPanel = 26;
    const QRect workAreas[] = {
        screen,
        screen.adjusted(0, 0, 0, -kPanel), // a panel at the bottom
        screen.adjusted(0, kPanel, 0, 0),  // a panel at the top
    };
    for (const QRect& workArea : workAreas) {
        SCOPED_TRACE(workArea.y() == screen.y() ? (workArea.height() == screen.height() ? "whole screen" : "bottom panel")
                                                : "top panel");
        form.StartCapture();
        // No window manager may keep it in the work area; the tip over it neither.
        EXPECT_EQ(form.geometry(), screen);
        EXPECT_TRUE(form.windowFlags() & Qt::BypassWindowManagerHint);
        EXPECT_TRUE(tip.windowFlags() & Qt::BypassWindowManagerHint);
        form.setGeometry(workArea);
        QApplication::processEvents();
        ASSERT_EQ(form.geometry(), workArea);

        const QImage drawn = form.grab().toImage();
        for (const QPoint at : {QPoint(10, 10), QPoint(300, 200), QPoint(workArea.width() - 5, workArea.height() - 5)})
            EXPECT_EQ(drawn.pixel(at), pattern(at + workArea.topLeft())) << at.x() << "," << at.y();

        const QRect selection(270, 290, 90, 70);
        form.SetSelection(selection);
        form.ActionOk->trigger();
        const QImage saved(QString::fromStdString(form.LastFile()));
        ASSERT_EQ(saved.size(), selection.size());
        int worst = 0;
        for (int y = 0; y < saved.height(); ++y) {
            for (int x = 0; x < saved.width(); ++x) {
                const QRgb expected = pattern(selection.topLeft() + workArea.topLeft() + QPoint(x, y));
                const QRgb got = saved.pixel(x, y);
                worst = std::max({worst, std::abs(qRed(got) - qRed(expected)), std::abs(qGreen(got) - qGreen(expected)),
                                  std::abs(qBlue(got) - qBlue(expected))});
            }
        }
        EXPECT_LE(worst, 12) << "the saved picture is not the region shown";
    }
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
