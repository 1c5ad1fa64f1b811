#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "comm/down/lmdownmessagefactory.h"
#include "comm/http/httprequest.h"
#include "comm/http/wininetdetectionstrategy.h"
#include "comm/threads/relogincounter.h"
#include "platform/messages.h"
#include "platform/thread.h"
#include "platform/xmldocument.h"

namespace Kelmaride::Quorlex {

class GetMsgPeriodMsg;

// The worker that polls the chat server for down-messages (command 303), hands each parsed message
// to the main window with WM_LMDOWNMESSAGE and reports a lost connection once with
// WM_CONNECTIONSTATUS. Created suspended; Activate starts it and lifts a Deactivate. Every wait goes
// through the platform clock.
class ReceivingLiveMessageAgent : public Platform::Thread
{
public:
    static constexpr float kInitialRatePollsPerSecond = 1.0F;
    static constexpr std::int64_t kInitialLastMsgTime = -1;
    // Only the first polls of the thread's life run back to back.
    static constexpr int kUnpausedPolls = 3;
    static constexpr int kFailedPollsBeforeLost = 40;
    static constexpr std::uint32_t kPauseAfterLostReportMs = 3000;
    static constexpr unsigned kDownMessageSendTimeoutMs = 4000;
    // A reply with more children than this is handed over with a pause after every
    // kPaceCycleChildren-th child counted (the 9th, 19th, ...).
    static constexpr std::size_t kUnpacedChildrenMax = 30;
    static constexpr int kPaceCycleChildren = 10;
    static constexpr std::uint32_t kPacePauseMs = 1000;

    enum class PollState
    {
        Reply,  // a non-empty reply arrived
        Empty,  // the reply was empty
        Failed, // the reply is then empty
    };

    // Both are called on the agent's thread.
    using StorePollPeriod = std::function<void(float seconds)>;
    using ConnectivityCheck = std::function<bool()>;

    // Build it on the user-interface thread: it keeps a window there that shows the notice of an
    // unparsable reply. The counter and the factory outlive the agent.
    ReceivingLiveMessageAgent(
        const ReloginCounter& relogins, StorePollPeriod storePollPeriod,
        ConnectivityCheck isConnected = [] { return Net::WininetDetectionStrategy::IsConnected(); },
        const DownMessageFactory& factory = DefaultDownMessageFactory());
    // Stops and joins the thread at once: a request in flight is aborted, a pause and a hand-over under
    // way are cut short (the message handed over stays queued for its window).
    ~ReceivingLiveMessageAgent() override;

    // Any thread.
    void SetRate(float pollsPerSecond);
    // The receiver of WM_LMDOWNMESSAGE and WM_CONNECTIONSTATUS; 0 (no main window yet) drops them.
    void SetTargetWindow(Platform::HWND window);
    void Activate();
    // Pauses between two polls, never inside a lock or a hand-over.
    void Deactivate();
    // A value set and not yet applied by a poll, otherwise the one the next poll sends.
    std::int64_t GetLastMsgTime() const;
    // The agent controller sets -1 after a re-login. Deactivate may return while a poll is still under
    // way, so the value waits for the start of the next poll: no older reply can overwrite it.
    void SetLastMsgTime(std::int64_t time);

    // One poll and one reply's hand-over; on the agent's thread, or before it has started.
    void ReceiveLiveMessage(PollState& state, std::u16string& reply);
    void ParseToSendLiveMessage(const std::u16string& reply);

    // The pause between two polls at the rate: (1 / rate) seconds in milliseconds, truncated.
    static std::uint32_t PauseMs(float pollsPerSecond);

protected:
    void Execute() override;
    void OnTerminate() override;

private:
    void HandleFailedPoll(int& failedPolls);
    // A child of a reply, read before any of the reply is handed over.
    struct ReadChild
    {
        std::optional<std::int64_t> time;
        std::unique_ptr<LMDownMessage> message;
        bool failed = false;
    };
    ReadChild Read(const Platform::XmlNode& child) const;
    void HandOver(std::unique_ptr<LMDownMessage> message);
    void ApplyPollPeriod(const GetMsgPeriodMsg& message);
    void HandleInvalidReply(const std::u16string& reply, const std::string& error);
    // Applies a pending SetLastMsgTime; returns what the poll sends.
    std::int64_t TakeLastMsgTimeForPoll();
    void StoreLastMsgTime(std::int64_t time);

    const ReloginCounter& relogins_;
    const StorePollPeriod storePollPeriod_;
    const ConnectivityCheck isConnected_;
    const DownMessageFactory& factory_;
    std::unique_ptr<Net::HttpRequest> request_;
    Platform::SendCancellation handOverCancellation_;

    mutable std::mutex rateMutex_;
    float rate_ = kInitialRatePollsPerSecond;

    mutable std::mutex lastMsgTimeMutex_;
    std::int64_t lastMsgTime_ = kInitialLastMsgTime;
    std::optional<std::int64_t> pendingLastMsgTime_;

    std::atomic<Platform::HWND> targetWindow_ = 0;
    Platform::HWND noticeWindow_ = 0;
    // Set while a notice is queued or its box is open: a server that answers every poll with a
    // portal page would otherwise stack one modal box inside the other. The notice clears it.
    const std::shared_ptr<std::atomic<bool>> noticeOpen_ = std::make_shared<std::atomic<bool>>(false);
    // Set once a loss has been reported; a poll that gets through or the next Activate ends the
    // loss, so one loss never starts two re-logins.
    std::atomic<bool> lossReported_ = false;
};

} // namespace Kelmaride::Quorlex
