#pragma once

#include <atomic>

#include <QObject>

#include "platform/thread.h"

namespace Kelmaride::Platform {

// Pumps the UI thread's message queue from the Qt event loop, nested loops of modal dialogs included.
// Build it on the UI thread after the UiThread and destroy it before.
class QtUiPump : public QObject
{
    Q_OBJECT

public:
    explicit QtUiPump(UiThread& ui);
    ~QtUiPump() override; // removes the wake-up hook
    QtUiPump(const QtUiPump&) = delete;
    QtUiPump& operator=(const QtUiPump&) = delete;

private:
    void Schedule(); // from any thread
    // Invoked by name: a queued call then carries no functor object that two threads would share.
    Q_INVOKABLE void Pump();

    UiThread& ui_;
    std::atomic<bool> scheduled_ = false;
};

} // namespace Kelmaride::Platform
