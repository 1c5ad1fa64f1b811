/*
 * Races the listed chat servers against each other and publishes the base URL of the first that
 * answers reliably. Detect falls back to the current URL, fetches the list from it and starts one
 * runner per entry; each runner probes on its own thread and offers its URL through
 * SetFastUrlIfUndetected, which takes only the first. mutex_ guards the result and runnersMutex_
 * the list of runners; a runner takes only mutex_, so it can be joined while runnersMutex_ is
 * held. The destructor joins the runners before it clears the registration, because they use the
 * detector to their end.
 */
#include "comm/http/fastserverdetector.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <stdexcept>
#include <utility>

#include "app/appconfig.h"
#include "app/quorlexbuilder.h"
#include "comm/down/availableserverurls.h"
#include "comm/http/requestsetup.h"
#include "comm/http/xmlhttprequest.h"
#include "platform/clock.h"
#include "platform/exception.h"
#include "platform/text.h"
#include "platform/thread.h"

namespace Kelmaride::Quorlex {

namespace {

constexpr char kServerListPath[] = "/OperatorServer?cmd=342";
constexpr char kProbePath[] = "/OperatorServer?cmd=327";
// A runner qualifies with at least three of its five requests answered: two failures still pass, a
// third does not.
constexpr int kProbeRequestCount = 5;
constexpr int kMaxFailedProbes = 2;
// Keeps the requests of one runner apart.
constexpr std::uint32_t kProbePauseMs = 20;

constexpr char kRunnerModule[] = "TFastServerDetector.TRunnerThread.Execute";
constexpr char kErrorModule[] = "FastServerDetector::";
constexpr char kBeginText[] = "begin to detect url:";
constexpr char kEndText[] = "end to detect url:";
constexpr char kFastText[] = "fast url:";

std::atomic<TFastServerDetector*> current{nullptr};

// The factory's request class, with the probe's bounded time-out in place of the usual one.
std::unique_ptr<Net::HttpRequest> CreateRequest(std::uint32_t timeoutMs)
{
    auto request = std::make_unique<Net::XmlHttpRequest>(timeoutMs);
    Net::ApplyEffectiveProxy(*request);
    return request;
}

Loger& Log()
{
    return QuorlexBuilder::GetInstance().GetLoger();
}

} // namespace

// Owned by the detector, which joins it, instead of freeing itself: it uses the detector to the end.
class TFastServerDetector::TRunnerThread : public Platform::Thread
{
public:
    TRunnerThread(TFastServerDetector& detector, std::string url)
        : Platform::Thread(false), detector_(detector), url_(std::move(url))
    {
        // Started only here, once detector_ and url_ are set, because the new thread reads both.
        Start();
    }
    ~TRunnerThread() override
    {
        // Joined before this class's members go, since Probe may read url_ until it returns.
        Terminate();
        WaitFor();
    }

protected:
    void Execute() override
    {
        // An error ends this runner alone and leaves the result to the others; it must not escape
        // from the thread.
        try {
            Probe();
        } catch (const std::exception& error) {
            Log().Warn(kErrorModule, error.what());
        }
    }

private:
    void Probe()
    {
        std::unique_ptr<Net::HttpRequest> request = CreateRequest(detector_.requestTimeoutMs_);
        const std::string begin = kBeginText + url_;
        Log().Debug(kRunnerModule, begin);
        int failures = 0;
        for (int i = 0; i < kProbeRequestCount; ++i) {
            // The detector is being destroyed: its result no longer matters.
            if (Terminated())
                return;
            std::string reply;
            if (!request->Get(url_ + kProbePath, reply))
                ++failures;
            Platform::Sleep(kProbePauseMs);
        }
        const std::string end = begin + kEndText + url_;
        Log().Debug(kRunnerModule, end);
        request.reset();
        // The winner is the first to get through all five requests, pauses included, not the one
        // with the quickest single reply.
        if (failures <= kMaxFailedProbes && detector_.SetFastUrlIfUndetected(url_))
            Log().Debug(kRunnerModule, end + kFastText + url_);
    }

    TFastServerDetector& detector_;
    const std::string url_;
};

TFastServerDetector::TFastServerDetector(std::uint32_t requestTimeoutMs)
    : requestTimeoutMs_(requestTimeoutMs), fastUrl_(AppConfig::GetServerConfig().GetCurrentUrl())
{
    TFastServerDetector* expected = nullptr;
    // A refused second object leaves the first one registered: its constructor throws, so its
    // destructor never runs.
    if (!current.compare_exchange_strong(expected, this))
        throw std::logic_error("TFastServerDetector exists already");
}

TFastServerDetector::~TFastServerDetector()
{
    {
        std::lock_guard lock(runnersMutex_);
        // All told first, so that the joins overlap instead of adding up.
        for (const std::unique_ptr<TRunnerThread>& runner : runners_)
            runner->Terminate();
        runners_.clear();
    }
    TFastServerDetector* self = this;
    current.compare_exchange_strong(self, nullptr);
}

TFastServerDetector& TFastServerDetector::GetInstance()
{
    TFastServerDetector* detector = current.load();
    if (!detector) {
        std::fputs("TFastServerDetector: no instance exists\n", stderr);
        std::abort();
    }
    return *detector;
}

std::string TFastServerDetector::GetFastUrl() const
{
    std::lock_guard lock(mutex_);
    return fastUrl_;
}

bool TFastServerDetector::IsDetected() const
{
    std::lock_guard lock(mutex_);
    return detected_;
}

void TFastServerDetector::SetFastUrl(const std::string& url)
{
    // Settles the probe as well, so a runner that qualifies later no longer replaces this URL.
    std::lock_guard lock(mutex_);
    fastUrl_ = url;
    detected_ = true;
}

bool TFastServerDetector::SetFastUrlIfUndetected(const std::string& url)
{
    std::lock_guard lock(mutex_);
    if (detected_)
        return false;
    fastUrl_ = url;
    detected_ = true;
    return true;
}

void TFastServerDetector::Detect()
{
    try {
        const std::string currentUrl = AppConfig::GetServerConfig().GetCurrentUrl();
        {
            // Reset before the list is fetched: callers get the current URL meanwhile, and the
            // lock is not held during the request.
            std::lock_guard lock(mutex_);
            detected_ = false;
            fastUrl_ = currentUrl;
        }
        const std::vector<std::string> urls = FetchServerList(currentUrl);
        {
            std::lock_guard lock(runnersMutex_);
            // Only finished runners are dropped here; destroying one that still runs would make
            // Detect wait for its probe.
            std::erase_if(runners_, [](const std::unique_ptr<TRunnerThread>& runner) { return runner->Finished(); });
            runners_.reserve(runners_.size() + urls.size());
            for (const std::string& url : urls)
                runners_.push_back(std::make_unique<TRunnerThread>(*this, url));
        }
        // Without runners nothing else here would set the flag. With runners it stays false until
        // one qualifies or SetFastUrl is called.
        if (urls.empty()) {
            std::lock_guard lock(mutex_);
            detected_ = true;
            fastUrl_ = currentUrl;
        }
    } catch (...) {
        // The probe's failures never reach the login dialog: it stays undetected at the current URL.
    }
}

std::vector<std::string> TFastServerDetector::FetchServerList(const std::string& currentUrl) const
{
    std::string reply;
    if (!CreateRequest(requestTimeoutMs_)->Get(currentUrl + kServerListPath, reply))
        return {};
    AvailableServerUrls list;
    try {
        list.LoadFromXml(Platform::Utf8ToUtf16(reply));
    } catch (const Platform::Exception&) {
        // Counts as a failed list, so that the login dialog does not wait in vain for a runner.
        return {};
    }
    // A member of a local is not moved on return by itself; std::move saves copying the list.
    return std::move(list.urls);
}

} // namespace Kelmaride::Quorlex
