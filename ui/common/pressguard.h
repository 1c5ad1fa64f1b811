#pragma once

#include <functional>

#include <QObject>

class QEvent;
class QTimer;

namespace Kelmaride::Ui {

// Sits on a native window, where the pointer's presses arrive before any part of the window sees
// them: while the window has not settled, a press and its release go nowhere. A release acts only on
// what the window showed when the button went down, and only while it still shows that.
class PressGuard : public QObject
{
public:
    // `released` runs after a release of the last button has reached the window's parts.
    PressGuard(const QTimer* settle, QObject* owner, std::function<void()> released = {});
    // A release the window never saw (it went while the button was down) leaves nothing behind, and one
    // that comes after the window showed again was aimed at what it showed before.
    void Reset();
    // What the window shows has changed under a button that may be down.
    void Changed() { intact_ = false; }
    bool Down() const { return down_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    const QTimer* settle_;
    std::function<void()> released_;
    bool swallowing_ = false;
    bool down_ = false;
    bool intact_ = true;
};

} // namespace Kelmaride::Ui
