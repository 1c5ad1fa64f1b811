#pragma once

#include <deque>
#include <functional>

#include <QObject>

namespace Kelmaride::Quorlex {

// Opens message boxes and modal windows only after the handler that asked for them has returned: a
// modal window runs a loop of its own, in which more down-messages would be handled inside the first
// one's handler. They open one after another in the order asked for; one asked for while another is
// open waits until that one is closed.
class DeferredModals
{
public:
    void Defer(std::function<void()> show);
    // Opens what waits now, in order, before returning: for the last words before the program ends,
    // when no later turn of the loop will come.
    void ShowNow();
    // Waiting to be shown.
    std::size_t Pending() const { return queue_.size(); }

private:
    void Run();

    std::deque<std::function<void()>> queue_;
    bool scheduled_ = false;
    bool running_ = false;
    // The context of the queued run: gone with this object, so a run never outlives it.
    QObject context_;
};

} // namespace Kelmaride::Quorlex
