#pragma once

#include <mutex>
#include <vector>

#include "platform/messagebox.h"

namespace Kelmaride::Platform {

// Records every box and answers with a set button, so no test ever waits on a dialog.
// Installed for its lifetime.
class RecordingMessageBox : public MessageBoxPort
{
public:
    explicit RecordingMessageBox(int answer = IDOK) : answer_(answer), previous_(InstallMessageBoxPort(this)) {}
    ~RecordingMessageBox() override { InstallMessageBoxPort(previous_); }
    RecordingMessageBox(const RecordingMessageBox&) = delete;
    RecordingMessageBox& operator=(const RecordingMessageBox&) = delete;

    int Show(const MessageBoxRequest& request) override
    {
        std::lock_guard lock(mutex_);
        shown_.push_back(request);
        return answer_;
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
    MessageBoxPort* previous_;
};

} // namespace Kelmaride::Platform
