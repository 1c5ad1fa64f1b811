#include "platform/qt/qtuipump.h"

#include <optional>
#include <ostream>
#include <stdexcept>
#include <thread>

#include <gtest/gtest.h>

#include <QDialog>
#include <QEventLoop>
#include <QTimer>

using namespace Kelmaride::Platform;

namespace {

constexpr int kPatienceMs = 5000; // only a failing test waits this long
constexpr UINT kPing = WM_USER + 1;
constexpr UINT kOpenDialog = WM_USER + 2;
constexpr UINT kCloseDialog = WM_USER + 3;
constexpr UINT kThrow = WM_USER + 4;

// False when the loop had to be stopped because nothing quit it.
bool RunUntilQuit(QEventLoop& loop)
{
    QTimer::singleShot(kPatienceMs, &loop, [&loop] { loop.exit(1); });
    return loop.exec() == 0;
}

enum class Poster
{
    UiThreadBeforeThePump,
    WorkerWhileTheLoopRuns,
};

void PrintTo(Poster poster, std::ostream* out)
{
    *out << (poster == Poster::UiThreadBeforeThePump ? "UiThreadBeforeThePump" : "WorkerWhileTheLoopRuns");
}

class QtUiPumpPosterTest : public ::testing::TestWithParam<Poster>
{
};

TEST_P(QtUiPumpPosterTest, HandlesTheMessageInTheEventLoop)
{
    UiThread ui;
    QEventLoop loop;
    UINT handled = 0;
    const HWND window = CreateWindowHandle(ui.Queue(), [&](Message& message) -> LRESULT {
        handled = message.message;
        loop.quit();
        return 0;
    });
    std::optional<QtUiPump> pump;
    std::thread worker;
    if (GetParam() == Poster::UiThreadBeforeThePump) {
        PostMessage(window, kPing, 0, 0);
        pump.emplace(ui);
    } else {
        pump.emplace(ui);
        worker = std::thread([window] { PostMessage(window, kPing, 0, 0); });
    }

    EXPECT_TRUE(RunUntilQuit(loop));
    if (worker.joinable())
        worker.join();
    EXPECT_EQ(handled, kPing);
    DestroyWindowHandle(window);
}

INSTANTIATE_TEST_SUITE_P(Posters, QtUiPumpPosterTest,
                         ::testing::Values(Poster::UiThreadBeforeThePump, Poster::WorkerWhileTheLoopRuns));

// The hard case: the modal loop runs inside a pumped handler, and the message that closes it comes meanwhile.
TEST(QtUiPumpTest, PumpsInsideAModalDialogThatAHandlerOpened)
{
    UiThread ui;
    QtUiPump pump(ui);
    QEventLoop loop;
    QDialog dialog;
    // Small: a big window sets off Qt's painting threads, which ThreadSanitizer cannot follow.
    dialog.resize(100, 50);
    std::thread worker;
    HWND window = 0;
    int dialogResult = -1;
    window = CreateWindowHandle(ui.Queue(), [&](Message& message) -> LRESULT {
        if (message.message == kOpenDialog) {
            worker = std::thread([window] { PostMessage(window, kCloseDialog, 0, 0); });
            dialogResult = dialog.exec();
            loop.quit();
        } else if (message.message == kCloseDialog) {
            dialog.accept();
        }
        return 0;
    });
    QTimer::singleShot(kPatienceMs, &dialog, &QDialog::reject);

    PostMessage(window, kOpenDialog, 0, 0);

    EXPECT_TRUE(RunUntilQuit(loop));
    if (worker.joinable())
        worker.join();
    EXPECT_EQ(dialogResult, QDialog::Accepted);
    DestroyWindowHandle(window);
}

// An exception must not cross the Qt event loop, nor strand the messages queued behind it.
TEST(QtUiPumpTest, GoesOnAfterAHandlerThrows)
{
    UiThread ui;
    QEventLoop loop;
    const HWND window = CreateWindowHandle(ui.Queue(), [&](Message& message) -> LRESULT {
        if (message.message == kThrow)
            throw std::runtime_error("handler failed");
        loop.quit();
        return 0;
    });
    PostMessage(window, kThrow, 0, 0);
    PostMessage(window, kPing, 0, 0);
    QtUiPump pump(ui);

    EXPECT_TRUE(RunUntilQuit(loop));
    DestroyWindowHandle(window);
}

} // namespace
