#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "comm/threads/loginer.h"
#include "comm/threads/receivinglivemessageagent.h"
#include "comm/threads/relogincounter.h"
#include "comm/threads/sendinglivemessageagent.h"
#include "comm/threads/sendmsgretrythread.h"
#include "platform/messages.h"

namespace Kelmaride::Quorlex {

class ConnectionStatus;
class LMUpMessage;

// What the controller needs of the business agent. Every call but StorePollPeriod comes on the
// user-interface thread.
class SRAgentHost
{
public:
    struct Credentials
    {
        std::string companyID;
        std::string loginID;
        std::string password;
    };

    virtual ~SRAgentHost() = default;
    // Every visitor and operator off line; once per loss, before the first re-login attempt.
    virtual void OnConnectionLost() = 0;
    // After an accepted re-login has been applied.
    virtual void OnConnectionRestored() = 0;
    virtual void FireReLoginTimes(std::int32_t delayMs, std::int32_t attempt) = 0;
    virtual Credentials GetCredentials() const = 0;
    // The new session ID, my operator's server ID and status from an accepted re-login.
    virtual void ApplyRelogin(const LoginDoneEventArgs& result) = 0;
    // On the receiving thread.
    virtual void StorePollPeriod(float seconds) = 0;
    // The file-server URL ("furl" of 829); any thread.
    virtual std::string GetFileUploadUrl() const { return std::string(); }
};

// Owns the transport threads (sending, receiving, three retry threads) and the re-login runner, and turns
// a lost connection into re-login attempts with a growing delay until one is accepted. Built, used and
// destroyed on the user-interface thread; every re-login completion is posted back there before it acts.
class SRAgentController
{
public:
    static constexpr std::size_t kRetryThreads = SendingLiveMessageAgent::kRetryThreads;
    // The delay of attempt n is (n * n * kReloginDelayUnitMs) mod kReloginDelayCycleMs.
    static constexpr std::uint64_t kReloginDelayUnitMs = 1000;
    static constexpr std::uint64_t kReloginDelayCycleMs = 600000;

    // The host outlives the controller. The receiving thread checks connectivity with isConnected.
    explicit SRAgentController(
        SRAgentHost& host,
        ReceivingLiveMessageAgent::ConnectivityCheck isConnected = [] {
            return Net::WininetDetectionStrategy::IsConnected();
        });
    // Detaches the re-login runner first, so no completion is left to reach the host, then stops and
    // joins every thread; returns within a short step whatever the server does.
    ~SRAgentController();
    SRAgentController(const SRAgentController&) = delete;
    SRAgentController& operator=(const SRAgentController&) = delete;

    static std::uint32_t ReloginDelayMs(std::int32_t attempt);

    SendingLiveMessageAgent& GetSendingAgent() { return *sending_; }
    ReceivingLiveMessageAgent& GetReceivingAgent() { return *receiving_; }
    Platform::ThreadId GetRetryThreadID(std::size_t index) const { return retries_.at(index)->ThreadID(); }
    const ReloginCounter& GetReloginCounter() const { return relogins_; }

    // The receiver of the down-messages, the lost-connection reports and the up-responses.
    void SetTargetWindow(Platform::HWND window);
    void Start();
    // The retry threads end after what is queued, the receiving thread stops for good and a re-login under
    // way is abandoned; the sending thread keeps taking commands until the controller goes.
    void Stop();
    bool Stopped() const { return stopped_; }

    // Queues the command on the sending thread; false (the command freed) when it takes no more.
    bool HandOver(std::unique_ptr<LMUpMessage> command);

    void ActivateReceivingAgent();
    void DeactivateReceivingAgent();
    // The main window's WM_CONNECTIONSTATUS: a loss starts re-logging in, unless one is already under way.
    void OnConnectionStatus(const ConnectionStatus& status);

private:
    void Relogin();
    // On the runner's worker: posts the result to the user-interface thread.
    void PostReloginDone(std::unique_ptr<LoginDoneEventArgs> result);
    Platform::LRESULT WndProc(Platform::Message& message);
    void OnReloginDone(const LoginDoneEventArgs& result);
    void ReloginSucceeded(const LoginDoneEventArgs& result);

    SRAgentHost& host_;
    ReloginCounter relogins_;
    std::unique_ptr<SendingLiveMessageAgent> sending_;
    std::unique_ptr<ReceivingLiveMessageAgent> receiving_;
    std::unique_ptr<Loginer> loginer_;
    std::array<std::unique_ptr<SendMsgRetryThread>, kRetryThreads> retries_;
    // Where the runner's completions arrive on the user-interface thread.
    Platform::HWND window_ = 0;
    bool stopped_ = false;
};

} // namespace Kelmaride::Quorlex
