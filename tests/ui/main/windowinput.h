#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <utility>

#include <QAbstractItemView>
#include <QComboBox>
#include <QGuiApplication>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include "support/patience.h"

namespace MainFormTesting {

// A key as the window system delivers it: to the window that has the focus. '\r' is Return, '\x1b' Escape.
inline void TypeToFocusWindow(char key)
{
    QWindow* focus = QGuiApplication::focusWindow();
    ASSERT_NE(focus, nullptr);
    if (key == '\r')
        QTest::keyClick(focus, Qt::Key_Return);
    else if (key == '\x1b')
        QTest::keyClick(focus, Qt::Key_Escape);
    else
        QTest::keyClick(focus, key);
}

// A click as the window system delivers it to the widget's window, press then release, at a point of the
// widget.
inline void ClickThroughWindowAt(QWidget& widget, QPoint point, Qt::MouseButton button = Qt::LeftButton)
{
    QWindow* window = widget.window()->windowHandle();
    ASSERT_NE(window, nullptr);
    const QPoint at = widget.mapTo(widget.window(), point);
    QTest::mousePress(window, button, Qt::NoModifier, at);
    QTest::mouseRelease(window, button, Qt::NoModifier, at);
}

// The same at the widget's middle.
inline void ClickThroughWindow(QWidget& widget)
{
    ClickThroughWindowAt(widget, widget.rect().center());
}

// A wheel turn as the window system delivers it to the widget's window, over the widget's middle; a notch
// up is positive.
inline void WheelThroughWindow(QWidget& widget, int notches)
{
    QWindow* window = widget.window()->windowHandle();
    ASSERT_NE(window, nullptr);
    const QPointF centre = QRectF(widget.rect()).center();
    QWheelEvent wheel(widget.mapTo(widget.window(), centre), widget.mapToGlobal(centre), QPoint(),
                      QPoint(0, notches * QWheelEvent::DefaultDeltasPerStep), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QGuiApplication::sendEvent(window, &wheel);
}

// A window the program opened by itself takes a click as the operator's once it has stood still for a
// moment; a window without that guard stands still at once.
inline bool StoodStill(const QWidget& window)
{
    const auto* settle = window.findChild<QTimer*>(QStringLiteral("Timer_Settle"));
    return settle == nullptr || !settle->isActive();
}

// The operator aims at a row once the rows he sees have stood still: a press in the moment after they
// moved under a resting pointer does nothing.
inline void AimOnceStill(const QWidget& surface)
{
    ASSERT_TRUE(QTest::qWaitFor([&] { return StoodStill(surface); },
                                static_cast<int>(std::chrono::milliseconds(kEventPatience).count())));
}

// Steps played from a timer, one a tick, so that they go on inside the loop of a dialog the program
// runs; a step that returns false runs again at the next tick.
class TimedScript
{
public:
    TimedScript()
    {
        QObject::connect(&ticker_, &QTimer::timeout, [this] {
            if (!steps_.empty() && steps_.front()())
                steps_.pop_front();
            if (steps_.empty())
                ticker_.stop();
        });
    }

    void Until(std::function<bool()> step) { steps_.push_back(std::move(step)); }
    void Then(std::function<void()> step)
    {
        steps_.push_back([step = std::move(step)] {
            step();
            return true;
        });
    }
    // Each character a key of its own.
    void Type(const char* text)
    {
        for (const char* key = text; *key != '\0'; ++key)
            Then([c = *key] { TypeToFocusWindow(c); });
    }
    void Start() { ticker_.start(0); }
    bool Done() const { return steps_.empty(); }

private:
    std::deque<std::function<bool()>> steps_;
    QTimer ticker_;
};

// A click on a row of the list's open drop-down, press then release, as the window system delivers it. The
// pointer comes onto the row first: the drop-down scrolls a row it partly shows into view then.
inline void ClickDropDownRow(QComboBox& list, int row)
{
    QAbstractItemView* view = list.view();
    ASSERT_TRUE(view->isVisible());
    QWidget* popup = view->window();
    QWindow* window = popup->windowHandle();
    ASSERT_NE(window, nullptr);
    const auto rowCentre = [&] {
        return view->viewport()->mapTo(popup, view->visualRect(view->model()->index(row, 0)).center());
    };
    QTest::mouseMove(window, rowCentre());
    const QPoint at = rowCentre();
    QTest::mouseMove(window, at);
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, at);
}

} // namespace MainFormTesting
