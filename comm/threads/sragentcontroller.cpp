#include "comm/threads/sragentcontroller.h"

#include <utility>

#include "app/appconfig.h"
#include "app/quorlexbuilder.h"
#include "comm/http/fastserverdetector.h"
#include "comm/threads/filepusher.h"
#include "comm/threads/threadmessages.h"
#include "comm/up/lmupcommand.h"
#include "comm/up/pushfile.h"
#include "platform/thread.h"

namespace Kelmaride::Quorlex {

namespace {

constexpr char kReloginDoneHandler[] = "OnReloginDone";
constexpr char kModule[] = "SRAgentController";

static_assert(SRAgentController::kReloginDelayCycleMs % SRAgentController::kReloginDelayUnitMs == 0);

Loger& Log()
{
    return QuorlexBuilder::GetInstance().GetLoger();
}

} // namespace

SRAgentController::SRAgentController(SRAgentHost& host, ReceivingLiveMessageAgent::ConnectivityCheck isConnected)
    : host_(host)
{
    sending_ = std::make_unique<SendingLiveMessageAgent>();
    // Held by the starter alone, so it goes with it.
    auto pusher = std::make_shared<FilePusher>(
        [sending = sending_.get()](std::unique_ptr<PushFile> command, bool ok) {
            sending->OnPushFileDone(std::move(command), ok);
        },
        [&host = host_] { return host.GetFileUploadUrl(); });
    sending_->SetFilePushStarter([pusher](std::unique_ptr<PushFile> command) { pusher->Push(std::move(command)); });
    receiving_ = std::make_unique<ReceivingLiveMessageAgent>(
        relogins_, [&host](float seconds) { host.StorePollPeriod(seconds); }, std::move(isConnected));
    loginer_ = std::make_unique<Loginer>();
    for (std::unique_ptr<SendMsgRetryThread>& retry : retries_)
        retry = std::make_unique<SendMsgRetryThread>(false);
    sending_->SetRetryThreads({retries_[0]->ThreadID(), retries_[1]->ThreadID(), retries_[2]->ThreadID()});
    window_ = Platform::CreateWindowHandle(*Platform::UiQueue(),
                                           [this](Platform::Message& message) { return WndProc(message); });
    loginer_->SetOnLoginDone([this](Loginer&, std::unique_ptr<LoginDoneEventArgs> result) {
        PostReloginDone(std::move(result));
    });
}

SRAgentController::~SRAgentController()
{
    // The runner first: once it is gone no completion can be posted, and the window's end drops any that
    // is still queued.
    loginer_.reset();
    Platform::DestroyWindowHandle(window_);
    receiving_.reset();
    // The pushes under way end, answered, while the sending thread they answer through still exists.
    sending_->SetFilePushStarter(nullptr);
    sending_.reset();
    for (std::unique_ptr<SendMsgRetryThread>& retry : retries_)
        retry.reset();
}

std::uint32_t SRAgentController::ReloginDelayMs(std::int32_t attempt)
{
    // The cycle is a whole number of units, so reducing n * n first gives the same value without overflow.
    const auto n = static_cast<std::uint64_t>(static_cast<std::uint32_t>(attempt));
    return static_cast<std::uint32_t>(n * n % (kReloginDelayCycleMs / kReloginDelayUnitMs) * kReloginDelayUnitMs);
}

void SRAgentController::SetTargetWindow(Platform::HWND window)
{
    receiving_->SetTargetWindow(window);
    sending_->SetTargetWindow(window);
    for (std::unique_ptr<SendMsgRetryThread>& retry : retries_)
        retry->SetTargetWindow(window);
}

void SRAgentController::Start()
{
    if (stopped_)
        return;
    // The sending thread's queue exists from its construction, so nothing posted before is lost.
    sending_->Activate();
    receiving_->Activate();
}

void SRAgentController::Stop()
{
    if (stopped_)
        return;
    stopped_ = true;
    for (std::unique_ptr<SendMsgRetryThread>& retry : retries_)
        Platform::PostThreadMessage(retry->ThreadID(), Platform::WM_QUIT, Platform::WM_QUIT, 0);
    receiving_->Deactivate();
    receiving_->Terminate();
    // A re-login under way would revive the receiving thread and call into the agent at exit.
    loginer_.reset();
}

bool SRAgentController::HandOver(std::unique_ptr<LMUpMessage> command)
{
    return Platform::PostThreadMessage(sending_->GetThreadID(), WM_LMUPMESSAGE, 0, 0, std::move(command));
}

void SRAgentController::ActivateReceivingAgent()
{
    receiving_->Activate();
}

void SRAgentController::DeactivateReceivingAgent()
{
    receiving_->Deactivate();
}

void SRAgentController::OnConnectionStatus(const ConnectionStatus& status)
{
    if (status.state != ConnectionStatus::kLost || stopped_)
        return;
    // A report that the receiving thread sent before it was paused must not start a second loop.
    if (relogins_.IsReloginUnderWay()) {
        Log().Debug(kModule, "connection lost again while logging in again: ignored");
        return;
    }
    Relogin();
}

void SRAgentController::Relogin()
{
    if (!relogins_.IsReloginUnderWay()) {
        host_.OnConnectionLost();
        DeactivateReceivingAgent();
    }
    const std::int32_t attempt = relogins_.Increment();
    const std::uint32_t delayMs = ReloginDelayMs(attempt);
    host_.FireReLoginTimes(static_cast<std::int32_t>(delayMs), attempt);
    // A handler of the event may have ended the client.
    if (!loginer_)
        return;
    const SRAgentHost::Credentials credentials = host_.GetCredentials();
    const AppConfig::ProxyConfig& proxy = AppConfig::GetProxyConfig();
    loginer_->Login(delayMs, credentials.companyID, credentials.loginID, credentials.password, proxy.GetServer(),
                    proxy.GetPort(), proxy.GetUser(), proxy.GetPassword());
}

void SRAgentController::PostReloginDone(std::unique_ptr<LoginDoneEventArgs> result)
{
    // A failed post frees the result: the controller is going and nobody waits for it.
    Platform::PostMessage(window_, WM_ASYDELEGATE, 0, 0,
                          std::make_unique<AsyDelegate>(kReloginDoneHandler, reinterpret_cast<std::uintptr_t>(this),
                                                        std::move(result)));
}

Platform::LRESULT SRAgentController::WndProc(Platform::Message& message)
{
    const auto* record = dynamic_cast<const AsyDelegate*>(message.object.get());
    if (message.message != WM_ASYDELEGATE || !record || record->name != kReloginDoneHandler)
        return 0;
    if (const auto* result = dynamic_cast<const LoginDoneEventArgs*>(record->args.get()))
        OnReloginDone(*result);
    return 0;
}

void SRAgentController::OnReloginDone(const LoginDoneEventArgs& result)
{
    if (stopped_)
        return;
    if (!result.accepted) {
        Relogin();
        return;
    }
    ReloginSucceeded(result);
    host_.OnConnectionRestored();
}

void SRAgentController::ReloginSucceeded(const LoginDoneEventArgs& result)
{
    receiving_->SetLastMsgTime(ReceivingLiveMessageAgent::kInitialLastMsgTime);
    host_.ApplyRelogin(result);
    // The new session belongs to the server that accepted it (the login worker has made that the current
    // server, also after a redirect): polls and commands must follow it there.
    TFastServerDetector::GetInstance().SetFastUrl(AppConfig::GetServerConfig().GetCurrentUrl());
    // Reset before the receiving thread resumes: it reads the counter to stay quiet during a re-login.
    relogins_.Reset();
    ActivateReceivingAgent();
}

} // namespace Kelmaride::Quorlex
