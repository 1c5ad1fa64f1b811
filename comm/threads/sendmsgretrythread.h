#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

#include "comm/http/httprequest.h"
#include "comm/http/requestabortslot.h"
#include "platform/messages.h"
#include "platform/thread.h"

namespace Kelmaride::Quorlex {

class LMUpMessage;
class SendFreUFile;

// One of the three workers that send the up-commands needing retries (chat messages and pushes;
// uploads and stored files; picks and transfers), each with up to three attempts, one command at a
// time in posting order. Every command it serves is answered exactly once with WM_LMUPRESPONSE to the
// target window; a failure or an exception gets result 0, a number it does not serve is freed
// unanswered. WM_QUIT ends it after the commands queued before it; those behind it are answered with 0.
class SendMsgRetryThread : public Platform::Thread
{
public:
    // The read time-out, time-out increment and watchdog interval handed to every attempt.
    struct AttemptTimes
    {
        std::int32_t readTimeoutMs;
        std::int32_t timeoutIncrementMs;
        std::int32_t watchdogIntervalMs;
    };
    static constexpr AttemptTimes kShortAttempts{5000, 5000, 20000};
    static constexpr AttemptTimes kLongAttempts{10000, 10000, 30000};

    explicit SendMsgRetryThread(bool createSuspended);
    // Stops and joins the thread at once: the requests in flight are aborted. The command under way and
    // those still queued are answered with result 0 (freed when the window is gone).
    ~SendMsgRetryThread() override;

    // Any thread. The receiver of WM_LMUPRESPONSE; 0 (no main window) frees the responses.
    void SetTargetWindow(Platform::HWND window);

protected:
    void Execute() override;
    void OnTerminate() override;

private:
    // The result to answer with; none for a number this thread does not serve, which is freed unanswered.
    std::optional<std::int32_t> HandleUpMessage(LMUpMessage& command);
    std::int32_t SendFreUFileWithOwnId(SendFreUFile& command);

    std::unique_ptr<Net::HttpRequest> request_;
    // The request of a one-time ID under way, so Terminate reaches it too.
    Net::RequestAbortSlot idRequestSlot_;
    std::atomic<Platform::HWND> targetWindow_ = 0;
};

} // namespace Kelmaride::Quorlex
