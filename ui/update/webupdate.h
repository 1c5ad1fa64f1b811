#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include <QObject>

#include "comm/http/curltransfer.h"
#include "ui/update/updatedescription.h"

namespace Kelmaride::Quorlex {

enum class UpdateCheckResult
{
    NewVersion,
    NoNewVersion,  // the description offers this version or an older one, or validation said no
    NoDescription, // the server answered, but not with a usable update description
    CannotConnect, // no answer at all: refused, timed out, aborted
};

// One update component: fetches the update description off the UI thread and compares its version
// with the program's. Lives on the UI thread; its handlers run there.
class TWebUpdate : public QObject
{
    Q_OBJECT

public:
    // Bounds a whole check, connecting included: an update server must never hold up the start.
    static constexpr std::uint32_t kCheckTimeoutMs = 4000;

    // Called once per validation entry of a newer version; allow starts true and carries over.
    using CustomValidateHandler =
        std::function<void(const std::u16string& message, const std::u16string& parameter, bool& allow)>;
    using CheckDoneHandler = std::function<void(UpdateCheckResult result)>;

    explicit TWebUpdate(QObject* owner = nullptr);
    // Aborts a check under way and joins its worker; its handler is not called.
    ~TWebUpdate() override;

    void SetURL(const std::string& url) { url_ = url; }
    const std::string& URL() const { return url_; }
    // An empty host port: direct.
    void SetProxy(const Net::CurlProxy& proxy) { proxy_ = proxy; }
    void SetTimeoutMs(std::uint32_t timeoutMs) { timeoutMs_ = timeoutMs; }
    void SetOnCustomValidate(CustomValidateHandler handler) { onCustomValidate_ = std::move(handler); }

    // Starts a check and returns at once; done runs later on this thread. A check under way is
    // aborted first and its handler dropped.
    void CheckAsync(CheckDoneHandler done);
    // Waits for a check while the event loop goes on, at most about the time-out; anything but a
    // newer version that validation allows is "no".
    bool NewVersionAvailable();
    // Any time on this thread: the check under way ends at once as CannotConnect.
    void Abort();

    UpdateCheckResult LastResult() const { return lastResult_; }
    // The description of the last check that got one.
    const std::optional<UpdateDescription>& Description() const { return description_; }

private:
    struct Job;
    struct Outcome;

    static Outcome Fetch(Job& job);
    Q_INVOKABLE void OnFetched();
    void Finish(const Outcome& outcome);
    UpdateCheckResult Judge(const Outcome& outcome);
    void JoinWorker();

    std::string url_;
    Net::CurlProxy proxy_;
    std::uint32_t timeoutMs_ = kCheckTimeoutMs;
    CustomValidateHandler onCustomValidate_;

    std::shared_ptr<Job> job_;
    CheckDoneHandler done_;
    std::thread worker_;
    UpdateCheckResult lastResult_ = UpdateCheckResult::NoDescription;
    std::optional<UpdateDescription> description_;
};

} // namespace Kelmaride::Quorlex
