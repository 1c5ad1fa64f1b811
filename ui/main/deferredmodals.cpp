#include "ui/main/deferredmodals.h"

#include <utility>

#include <QTimer>

namespace Kelmaride::Quorlex {

void DeferredModals::Defer(std::function<void()> show)
{
    queue_.push_back(std::move(show));
    // The run in progress takes it when the window open now is closed.
    if (scheduled_ || running_)
        return;
    scheduled_ = true;
    QTimer::singleShot(0, &context_, [this] { Run(); });
}

void DeferredModals::Run()
{
    scheduled_ = false;
    running_ = true;
    // A window that throws still lets the next ones open later.
    struct Done
    {
        DeferredModals& self;
        ~Done()
        {
            self.running_ = false;
            if (!self.queue_.empty() && !self.scheduled_) {
                self.scheduled_ = true;
                QTimer::singleShot(0, &self.context_, [&s = self] { s.Run(); });
            }
        }
    } done{*this};
    ShowNow();
}

void DeferredModals::ShowNow()
{
    while (!queue_.empty()) {
        std::function<void()> show = std::move(queue_.front());
        queue_.pop_front();
        show();
    }
}

} // namespace Kelmaride::Quorlex
