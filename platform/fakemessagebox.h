#pragma once

#include <functional>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/messagebox.h"

namespace Kelmaride::Platform {

// Records every box and answers with a set button, so no test ever waits on a dialog.
// Installed for its lifetime. A real box runs a nested event loop: what happens meanwhile (a visitor
// leaves, another arrives) is played by a hook run while the next box is "open".
class RecordingMessageBox : public MessageBoxPort
{
public:
    explicit RecordingMessageBox(int answer = IDOK) : answer_(answer), previous_(InstallMessageBoxPort(this)) {}
    ~RecordingMessageBox() override { InstallMessageBoxPort(previous_); }
    RecordingMessageBox(const RecordingMessageBox&) = delete;
    RecordingMessageBox& operator=(const RecordingMessageBox&) = delete;

    int Show(const MessageBoxRequest& request) override
    {
        std::function<void()> hook;
        {
            std::lock_guard lock(mutex_);
            shown_.push_back(request);
            hook = std::exchange(whileOpen_, nullptr);
        }
        // Outside the lock: the hook may open a box of its own.
        if (hook)
            hook();
        return answer_;
    }

    // Runs once, while the next box is open.
    void WhileNextOpen(std::function<void()> hook)
    {
        std::lock_guard lock(mutex_);
        whileOpen_ = std::move(hook);
    }

    std::vector<MessageBoxRequest> Shown() const
    {
        std::lock_guard lock(mutex_);
        return shown_;
    }

private:
    mutable std::mutex mutex_;
    int answer_;
    std::vector<MessageBoxRequest> shown_;
    std::function<void()> whileOpen_;
    MessageBoxPort* previous_;
};

} // namespace Kelmaride::Platform
