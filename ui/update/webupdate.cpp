#include "ui/update/webupdate.h"

#include <exception>
#include <mutex>
#include <optional>
#include <utility>

#include <QEventLoop>
#include <QMetaObject>
#include <QString>
#include <QTimer>

#include "app/quorlexbuilder.h"

namespace Kelmaride::Quorlex {

namespace {

constexpr char kModule[] = "TWebUpdate";
constexpr long kHttpOk = 200;
// The transfer's own time-out ends a check; this guard only covers a transfer that overruns it.
constexpr std::uint32_t kGuardMarginMs = 500;

} // namespace

struct TWebUpdate::Outcome
{
    bool answered = false;
    long status = 0;
    std::string body;
    std::string error;
};

struct TWebUpdate::Job
{
    Net::CurlTransfer transfer;
    Net::CurlRequest request;
    // Written by the worker, taken on the UI thread.
    std::mutex mutex;
    std::optional<Outcome> outcome;
};

TWebUpdate::TWebUpdate(QObject* owner) : QObject(owner) {}

TWebUpdate::~TWebUpdate()
{
    done_ = nullptr;
    if (job_)
        job_->transfer.Abort();
    JoinWorker();
}

void TWebUpdate::JoinWorker()
{
    if (worker_.joinable())
        worker_.join();
}

void TWebUpdate::CheckAsync(CheckDoneHandler done)
{
    if (job_)
        job_->transfer.Abort();
    JoinWorker();

    auto job = std::make_shared<Job>();
    job->request.url = url_;
    job->request.proxy = proxy_;
    job->request.connectTimeoutMs = timeoutMs_;
    job->request.totalTimeoutMs = timeoutMs_;
    job_ = job;
    done_ = std::move(done);
    worker_ = std::thread([this, job] {
        Outcome outcome = Fetch(*job);
        {
            std::lock_guard lock(job->mutex);
            job->outcome = std::move(outcome);
        }
        // Only a wake-up: the outcome travels under the job's lock. Dropped by Qt when this object is
        // gone before the event runs (the destructor joins this thread first).
        QMetaObject::invokeMethod(this, "OnFetched", Qt::QueuedConnection);
    });
}

TWebUpdate::Outcome TWebUpdate::Fetch(Job& job)
{
    Outcome outcome;
    try {
        const Net::CurlResponse response = job.transfer.Perform(job.request);
        outcome.answered = true;
        outcome.status = response.status;
        outcome.body = response.body;
    } catch (const std::exception& failure) {
        outcome.error = failure.what();
    }
    return outcome;
}

void TWebUpdate::OnFetched()
{
    // The wake-up of a check that a newer one replaced finds the newer one unfinished, or finished and
    // taken already by its own wake-up.
    if (!job_)
        return;
    std::optional<Outcome> outcome;
    {
        std::lock_guard lock(job_->mutex);
        outcome = std::exchange(job_->outcome, std::nullopt);
    }
    if (outcome)
        Finish(*outcome);
}

void TWebUpdate::Finish(const Outcome& outcome)
{
    JoinWorker();
    job_.reset();
    lastResult_ = Judge(outcome);
    if (CheckDoneHandler done = std::exchange(done_, nullptr))
        done(lastResult_);
}

UpdateCheckResult TWebUpdate::Judge(const Outcome& outcome)
{
    Loger& log = QuorlexBuilder::GetInstance().GetLoger();
    if (!outcome.answered) {
        log.Warn(kModule, "no answer from the update server: " + outcome.error);
        return UpdateCheckResult::CannotConnect;
    }
    std::optional<UpdateDescription> description;
    if (outcome.status == kHttpOk)
        description = UpdateDescription::Parse(outcome.body);
    if (!description) {
        log.Warn(kModule, "no update description in the answer, status " + std::to_string(outcome.status));
        return UpdateCheckResult::NoDescription;
    }
    description_ = description;
    if (description->version <= ProgramVersion::Current())
        return UpdateCheckResult::NoNewVersion;

    bool allow = true;
    if (onCustomValidate_) {
        for (const auto& [message, parameter] : description->validations)
            onCustomValidate_(QString::fromStdString(message).toStdU16String(),
                              QString::fromStdString(parameter).toStdU16String(), allow);
    }
    log.Info(kModule, "version " + description->version.ToString() + " offered, " + (allow ? "taken" : "declined"));
    return allow ? UpdateCheckResult::NewVersion : UpdateCheckResult::NoNewVersion;
}

bool TWebUpdate::NewVersionAvailable()
{
    QEventLoop loop;
    std::optional<UpdateCheckResult> result;
    CheckAsync([&](UpdateCheckResult done) {
        result = done;
        loop.quit();
    });
    const std::shared_ptr<Job> mine = job_;
    QTimer guard;
    guard.setSingleShot(true);
    connect(&guard, &QTimer::timeout, &loop, [&] {
        Abort();
        loop.quit();
    });
    guard.start(static_cast<int>(timeoutMs_ + kGuardMarginMs));
    // The handler is always queued, so it cannot have run before the loop starts.
    loop.exec();
    // Left by the guard: the handler must not reach the locals above once they are gone.
    if (!result && job_ == mine)
        done_ = nullptr;
    return result == UpdateCheckResult::NewVersion;
}

void TWebUpdate::Abort()
{
    if (job_)
        job_->transfer.Abort();
}

} // namespace Kelmaride::Quorlex
