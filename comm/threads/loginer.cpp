#include "comm/threads/loginer.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <utility>

#include "app/appconfig.h"
#include "app/applanguage.h"
#include "app/quorlexbuilder.h"
#include "comm/http/httprequestfactory.h"
#include "comm/http/logmask.h"
#include "comm/http/requestabortslot.h"
#include "comm/http/requestsetup.h"
#include "comm/up/lmupcommand.h"
#include "platform/clock.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "platform/thread.h"

namespace Kelmaride::Quorlex {

namespace {

// A Loginer being destroyed waits at most this long for a worker inside its delay.
constexpr std::uint32_t kDelayStepMs = 100;

constexpr std::int32_t kReceiptAccepted = 1;
constexpr std::int32_t kReceiptRedirected = 2;
constexpr std::int32_t kAdministratorType = 5;
constexpr std::int32_t kHiddenStatus = 4;

constexpr std::int32_t kTimeoutTextId = 50177;
constexpr char16_t kTimeoutText[] = u"登录超时，请检查您的网络连接并重试！";
constexpr std::int32_t kUnexpectedErrorTextId = 50178;
constexpr char16_t kUnexpectedErrorText[] = u"登录时发生意外错误，请重试；如果问题依然存在，请联系技术支持。";

constexpr char kModule[] = "Loginer.RunnerThread.Execute";
constexpr char kUrlLogText[] = "Login url=";
constexpr char kTimeoutLogText[] = "Login with an exception of timeout";
constexpr char kAcceptedLogText[] = "Login ret=";
constexpr char kParseErrorLogText[] = "Parse the ret with an exception，ret:";
constexpr char kUnsafeIdLogText[] = "Login refused before sending: an ID cannot be part of a file name";

constexpr char kOperatorFileSeparator[] = "@";
constexpr char kOperatorFileName[] = "Config.ini";

// Two accepted attempts switch the settings one after the other, never interleaved.
constinit std::mutex g_settingsSwitchMutex;

Loger& Log()
{
    return QuorlexBuilder::GetInstance().GetLoger();
}

std::string UserText(std::int32_t id, const char16_t* builtIn)
{
    return Platform::Utf16ToUtf8(Language::UserText(id, builtIn));
}

// The "lan" of the login: empty for Simplified Chinese.
std::string LanguageValue()
{
    switch (Language::InterfaceLanguage()) {
    case Language::LANG_ENG:
        return "en";
    case Language::LANG_JPN:
        return "ja";
    case Language::LANG_CHS_TW:
        return "zh-tw";
    default:
        return std::string();
    }
}

void Fail(LoginDoneEventArgs& record, std::int32_t textId, const char16_t* builtIn)
{
    record.accepted = false;
    record.oldVersion = false;
    record.administrator = false;
    record.hidden = false;
    record.message = UserText(textId, builtIn);
}

void Fill(LoginDoneEventArgs& record, const LoginReceipt& receipt)
{
    record.accepted = receipt.rtp == kReceiptAccepted;
    record.oldVersion = receipt.old;
    record.administrator = receipt.ptp == kAdministratorType;
    record.hidden = receipt.sta == kHiddenStatus;
    record.oneTimeID = receipt.rm;
    record.message = receipt.text;
    record.serverID = receipt.oid;
    record.serverUrl = receipt.server;
    record.rights = receipt.rights;
}

} // namespace

struct Loginer::Link
{
    // Held while the handler runs, so that the destructor waits for a running call.
    std::mutex mutex;
    Loginer* owner = nullptr; // null from the start of ~Loginer
    LoginDoneHandler handler;
    // Read by the workers between their steps without waiting for a running handler.
    std::atomic<bool> ownerGone = false;

    void FireLoginDone(std::unique_ptr<LoginDoneEventArgs> args)
    {
        std::lock_guard lock(mutex);
        if (owner && handler)
            handler(*owner, std::move(args));
    }
};

class Loginer::RunnerThread : public Platform::Thread
{
public:
    struct Attempt
    {
        std::uint32_t delayMs = 0;
        std::string companyID;
        std::string operatorID;
        std::string password;
        std::string proxyHost;
        std::int32_t proxyPort = 0;
        std::string proxyUser;
        std::string proxyPassword;
    };

    RunnerThread(std::shared_ptr<Link> link, Attempt attempt)
        : Platform::Thread(true), link_(std::move(link)), attempt_(std::move(attempt))
    {
    }
    ~RunnerThread() override
    {
        Terminate();
        WaitFor();
    }

    // Any thread: the request in flight fails at once, and so does every later one of this attempt.
    void Abort() { requestSlot_.Abort(); }

protected:
    void Execute() override
    {
        // The only check: a worker past it runs to its end and reports, even when asked to stop.
        if (Terminated())
            return;
        WaitDelay();
        auto record = std::make_unique<LoginDoneEventArgs>();
        try {
            std::unique_ptr<Net::HttpRequest> request = Net::HttpRequestFactory::CreateHttpRequest();
            const Net::RequestAbortSlot::Hold reachable(requestSlot_, *request);
            DoLogin(*request, AppConfig::GetServerConfig().GetCurrentUrl(), *record);
        } catch (const std::exception& error) {
            Log().Error(kModule, error.what());
        }
        link_->FireLoginDone(std::move(record));
    }

private:

    // Nobody waits for the outcome of an attempt whose Loginer is gone.
    bool Abandoned() const { return link_->ownerGone; }

    // In steps, so that a Loginer being destroyed need not wait out a long re-login delay.
    void WaitDelay() const
    {
        for (std::uint32_t left = attempt_.delayMs; left > 0 && !Abandoned();) {
            const std::uint32_t step = std::min(left, kDelayStepMs);
            Platform::Sleep(step);
            left -= step;
        }
    }

    void DoLogin(Net::HttpRequest& request, const std::string& serverUrl, LoginDoneEventArgs& record)
    {
        if (Abandoned())
            return;
        request.SetProxy(attempt_.proxyHost, attempt_.proxyPort, attempt_.proxyUser, attempt_.proxyPassword);
        record.companyID = attempt_.companyID;
        record.operatorID = attempt_.operatorID;
        record.password = attempt_.password;
        if (!Platform::CanBePartOfFileName(attempt_.companyID) || !Platform::CanBePartOfFileName(attempt_.operatorID)) {
            Fail(record, kUnexpectedErrorTextId, kUnexpectedErrorText);
            Log().Error(kModule, kUnsafeIdLogText);
            return;
        }
        const Quorlex::Login command(attempt_.companyID, attempt_.operatorID, attempt_.password,
                                     AppConfig::GetGeneralConfig().GetProductVersion(), LanguageValue(), false);
        const std::string url = Net::WithTickStamp(serverUrl + command.ToUrl());
        Log().Debug(kModule, kUrlLogText + Net::MaskPasswords(url));

        std::string reply;
        if (!request.GetHttpDataPickSession(url, reply)) {
            // Aborted by the destructor: no fallback, nobody waits for it.
            if (Abandoned())
                return;
            const std::string centerUrl = AppConfig::GetServerConfig().GetCenterQuorlexUrl();
            if (Platform::SameText(serverUrl, centerUrl)) {
                Fail(record, kTimeoutTextId, kTimeoutText);
            } else {
                DoLogin(request, centerUrl, record);
                Log().Debug(kModule, kTimeoutLogText);
            }
            return;
        }
        try {
            record.sessionID = request.GetJSessionID();
            LoginReceipt receipt;
            receipt.LoadFromXml(Platform::Utf8ToUtf16(reply));
            Fill(record, receipt);
            if (receipt.rtp == kReceiptRedirected) {
                std::string visited = Platform::UpperCaseAscii(receipt.server);
                if (std::ranges::find(visitedServers_, visited) != visitedServers_.end()) {
                    Fail(record, kTimeoutTextId, kTimeoutText);
                    return;
                }
                visitedServers_.push_back(std::move(visited));
                DoLogin(request, receipt.server, record);
            }
            if (receipt.rtp == kReceiptAccepted)
                SwitchSettings(serverUrl, reply);
        } catch (const AppConfig::SettingsFileError& error) {
            Fail(record, kUnexpectedErrorTextId, kUnexpectedErrorText);
            Log().Error(kModule, std::string("the operator's settings could not be switched: ") + error.what());
        } catch (const std::exception& error) {
            Fail(record, kUnexpectedErrorTextId, kUnexpectedErrorText);
            Log().Error(kModule, kParseErrorLogText + reply + error.what() + " " + serverUrl);
        }
    }

    // In this order: the reload must not undo the proxy values in memory, and the accepting server
    // must outlast the reload of the server settings.
    void SwitchSettings(const std::string& serverUrl, const std::string& reply) const
    {
        std::lock_guard lock(g_settingsSwitchMutex);
        AppConfig::GetProxyConfig().Save();
        AppConfig::Load(Platform::ProgramFolder() + "/" + attempt_.operatorID + kOperatorFileSeparator +
                        attempt_.companyID + kOperatorFileSeparator + kOperatorFileName);
        Log().Debug(kModule, kAcceptedLogText + reply);
        AppConfig::GetServerConfig().SetCurrentUrl(serverUrl);
    }

    const std::shared_ptr<Link> link_;
    const Attempt attempt_;
    Net::RequestAbortSlot requestSlot_; // the request of the attempt while it lives
    // Upper-cased: a server counts as visited whatever the letter case it is named in.
    std::vector<std::string> visitedServers_;
};

Loginer::Loginer() : link_(std::make_shared<Link>())
{
    link_->owner = this;
}

Loginer::~Loginer()
{
    {
        std::lock_guard lock(link_->mutex);
        link_->owner = nullptr;
        link_->ownerGone = true;
    }
    std::vector<std::unique_ptr<RunnerThread>> workers;
    {
        std::lock_guard lock(workersMutex_);
        workers.swap(workers_);
    }
    // All told first, so that the joins overlap instead of adding up; a worker inside a request must not
    // keep the caller (the user-interface thread, the process's exit) waiting for a silent server.
    for (const std::unique_ptr<RunnerThread>& worker : workers) {
        worker->Terminate();
        worker->Abort();
    }
    workers.clear();
}

void Loginer::Login(std::uint32_t delayMs, const std::string& companyID, const std::string& operatorID,
                    const std::string& password, const std::string& proxyHost, std::int32_t proxyPort,
                    const std::string& proxyUser, const std::string& proxyPassword)
{
    std::lock_guard lock(workersMutex_);
    std::erase_if(workers_, [](const std::unique_ptr<RunnerThread>& worker) { return worker->Finished(); });
    if (!workers_.empty())
        workers_.back()->Terminate();
    workers_.push_back(
        std::make_unique<RunnerThread>(link_, RunnerThread::Attempt{delayMs, companyID, operatorID, password, proxyHost,
                                                                    proxyPort, proxyUser, proxyPassword}));
    workers_.back()->Resume();
}

void Loginer::SetOnLoginDone(LoginDoneHandler handler)
{
    std::lock_guard lock(link_->mutex);
    link_->handler = std::move(handler);
}

} // namespace Kelmaride::Quorlex
