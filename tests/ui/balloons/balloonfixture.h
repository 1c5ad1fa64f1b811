#pragma once

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QCursor>
#include <QDialog>
#include <QEvent>
#include <QObject>
#include <QRect>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include "comm/threads/threadmessages.h"
#include "platform/messages.h"
#include "support/qtpump.h"
#include "ui/balloons/balloon_s.h"
#include "ui/balloons/ballonwnd_common.h"
#include "ui/balloons/balloonhiswnd.h"
#include "ui/balloons/balloonwnd_dialog.h"
#include "ui/balloons/balloonwnd_system.h"

namespace BalloonTesting {

namespace Quorlex = Kelmaride::Quorlex;
namespace Platform = Kelmaride::Platform;
namespace Balloon = Kelmaride::Quorlex::Balloon;

using Balloon::HistoryMsgKind;
using Quorlex::Balloon_S;

struct Clicked
{
    HistoryMsgKind kind;
    std::string id;
    bool operator==(const Clicked&) const = default;
};

inline void PrintTo(const Clicked& click, std::ostream* out)
{
    *out << "kind " << static_cast<int>(click.kind) << " id " << click.id;
}

// Where no window stands.
inline constexpr QPoint kAway(0, 0);

// Whether the window has seen the pointer leave it since this began to watch.
class LeaveSeen : public QObject
{
public:
    explicit LeaveSeen(QObject* window) : window_(window) { window_->installEventFilter(this); }
    ~LeaveSeen() override { window_->removeEventFilter(this); }
    bool seen = false;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        seen = seen || event->type() == QEvent::Leave;
        return false;
    }

private:
    QObject* window_;
};

// The component over a window that records the clicks it is posted.
class BalloonComponentTest : public ::testing::Test
{
protected:
    BalloonComponentTest()
    {
        target = Platform::CreateWindowHandle(queue, [this](Platform::Message& message) {
            if (message.message == Quorlex::WM_BALLOONCLICK)
                if (auto* click = dynamic_cast<Balloon::BalloonClick*>(message.object.get()))
                    clicks.push_back({click->kind, click->id});
            return Platform::LRESULT{0};
        });
        balloons = std::make_unique<Balloon_S>([this] { return target; }, [] { return QRect(); });
        // Far from every balloon, unless a test puts it on one.
        QCursor::setPos(kAway);
    }
    ~BalloonComponentTest() override { Platform::DestroyWindowHandle(target); }

    void Deliver()
    {
        Platform::Message message;
        while (queue.PeekMessage(message))
            Platform::DispatchMessage(message);
    }

    static void Fire(QTimer* timer, int times = 1)
    {
        for (int i = 0; i < times; ++i)
            QMetaObject::invokeMethod(timer, "timeout");
    }

    void Show(int type, const std::u16string& title, const std::string& id = "v1", const std::u16string& message = u"")
    {
        balloons->ShowBalloonWnd(type, title, message, id);
    }

    // The moment after a change has passed: presses on the window act again.
    static void Settle(QWidget* window) { Fire(window->findChild<QTimer*>("Timer_Settle")); }

    // The moment of the notice on the dialog balloon is over, as when its timer runs out.
    void EndMoment()
    {
        QTimer* moment = Dialog().findChild<QTimer*>("Timer_Hold");
        moment->stop();
        Fire(moment);
    }

    // The pointer as the operator's hand moves it onto the middle of a part of a shown window, once the
    // window is on screen to see it come.
    static void PointerOnto(QWidget* part)
    {
        QWindow* window = part->window()->windowHandle();
        ASSERT_TRUE(PumpQtUntil([&] { return window->isExposed(); })) << "the window never came on screen";
        QTest::mouseMove(part);
    }

    // The pointer moved off every window; back once the window it was on has seen it leave.
    static void PointerAway(QWidget* window)
    {
        LeaveSeen leave(window);
        QCursor::setPos(kAway);
        ASSERT_TRUE(PumpQtUntil([&] { return leave.seen; })) << "the pointer never left";
    }

    // As the operator clicks: a press, then a release over the same spot.
    static void Click(QWidget* widget, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mousePress(widget, button);
        QTest::mouseRelease(widget, button);
    }

    Quorlex::TBalloonWnd_Dialog_Form& Dialog() { return *balloons->Dialog(); }
    Quorlex::TBallonWnd_History_Form& History() { return *balloons->HistoryWindow(); }

    Platform::MessageQueue queue;
    Platform::HWND target = 0;
    std::vector<Clicked> clicks;
    std::unique_ptr<Balloon_S> balloons;
};

// As the window system delivers a click: to the window, where a modal dialog may hold it back.
inline void ClickThroughWindow(QWidget* part)
{
    QWindow* window = part->window()->windowHandle();
    ASSERT_NE(window, nullptr);
    const QPoint at = part->mapTo(part->window(), part->rect().center());
    QTest::mousePress(window, Qt::LeftButton, {}, at);
    QTest::mouseRelease(window, Qt::LeftButton, {}, at);
}

// Runs the action inside the dialog's own loop, once what its opening started is done, as when the
// operator acts while it waits; then closes the dialog.
inline void InsideModalLoop(QDialog& dialog, const std::function<void()>& action)
{
    bool ran = false;
    QTimer::singleShot(0, &dialog, [&] {
        QCoreApplication::sendPostedEvents();
        action();
        ran = true;
        dialog.reject();
    });
    dialog.exec();
    ASSERT_TRUE(ran);
}

} // namespace BalloonTesting
