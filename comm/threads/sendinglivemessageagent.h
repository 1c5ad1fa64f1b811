#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "comm/http/httprequest.h"
#include "platform/messages.h"
#include "platform/thread.h"

namespace Kelmaride::Quorlex {

class LMUpMessage;
class PushFile;

// The worker that executes the up-commands queued on it with WM_LMUPMESSAGE, one at a time in posting
// order: a direct command as one GET or POST whose reply is a number, a command that needs retries
// forwarded to its retry thread, a file push handed to the file pusher. Every command it takes is
// answered exactly once with WM_LMUPRESPONSE to the target window, by itself or by whoever it handed
// the command to; a failure or an exception is answered with result 0. A number it does not serve
// (a login, a poll, one no sender makes) is freed unanswered.
class SendingLiveMessageAgent : public Platform::Thread
{
public:
    // SetViewInstantTyping waits this long first when the operator views instant typing.
    static constexpr std::uint32_t kInstantTypingDelayMs = 700;
    static constexpr std::size_t kRetryThreads = 3;

    // Owns the command from the call on and must not throw; it calls OnPushFileDone once, on any thread,
    // when the push has ended.
    using FilePushStarter = std::function<void(std::unique_ptr<PushFile> command)>;

    // Created suspended: Activate starts it. Commands posted before wait in its queue.
    SendingLiveMessageAgent();
    // Stops and joins the thread at once: a request in flight is aborted, a pause cut short. The command
    // under way and those still queued are answered with result 0 (freed when the window is gone).
    ~SendingLiveMessageAgent() override;

    Platform::ThreadId GetThreadID() const { return ThreadID(); }
    // Any thread. The receiver of WM_LMUPRESPONSE; 0 (no main window) frees the responses.
    void SetTargetWindow(Platform::HWND window);
    // The retry threads 1 to 3 by thread ID; before the first command arrives.
    void SetRetryThreads(const std::array<Platform::ThreadId, kRetryThreads>& threads);
    // Without one, a file push is answered with result 0.
    void SetFilePushStarter(FilePushStarter starter);
    void Activate();
    // A pause between two commands; later commands wait in the queue.
    void Deactivate();

    // The file pusher's completion; any thread.
    void OnPushFileDone(std::unique_ptr<PushFile> command, bool ok);

    // One request with "&tm=" and the tick appended; the reply as a 64-bit number, 0 for a failure.
    // On the agent's thread, or before it has started.
    std::int64_t InternalGet(const std::string& url);
    std::int64_t InternalPost(const std::string& url, const Net::HttpRequest::FormFields& fields);

protected:
    void Execute() override;
    void OnTerminate() override;

private:
    // Sends, forwards, hands over or drops the command; a command still held afterwards is answered with
    // the result.
    std::int32_t HandleUpMessage(std::unique_ptr<LMUpMessage>& command);
    std::int32_t Get(const std::string& commandUrl);
    std::int32_t Post(const LMUpMessage& command, const std::string& commandUrl);
    void Forward(std::unique_ptr<LMUpMessage>& command, std::size_t retryThread, const char* module);
    void StartFilePush(std::unique_ptr<LMUpMessage>& command);
    // Proxy and session cookie set on the request; the session ID set.
    std::string PrepareRequest();

    std::unique_ptr<Net::HttpRequest> request_;
    std::atomic<Platform::HWND> targetWindow_ = 0;
    std::array<std::atomic<Platform::ThreadId>, kRetryThreads> retryThreads_{};
    std::mutex filePushMutex_;
    FilePushStarter startFilePush_;
};

} // namespace Kelmaride::Quorlex
