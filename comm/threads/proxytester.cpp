/*
 * Tests a proxy by fetching a URL through it on a worker thread and reporting whether the GET
 * succeeded. Test starts a RunnerThread, and the result travels through Link, which the tester and
 * its runners share and which holds the handler and a pointer back to the tester. The destructor
 * clears that pointer before it aborts and joins the runners, so a late result is dropped.
 * PostingTo supplies a handler that forwards results to a window.
 */
#include "comm/threads/proxytester.h"

#include <utility>

#include "comm/http/httprequestfactory.h"
#include "comm/http/requestabortslot.h"
#include "comm/http/requestsetup.h"
#include "comm/threads/threadmessages.h"
#include "platform/thread.h"

namespace Kelmaride::Quorlex {

struct ProxyTester::Link
{
    // Held while the handler runs, so that the destructor waits for a running call.
    std::mutex mutex;
    ProxyTester* owner = nullptr; // null from the start of ~ProxyTester
    ProxyTestDoneHandler handler;

    // Without an owner or a handler the record is simply freed. The mutex is not recursive, so a
    // handler must not call SetOnProxyTestDone or destroy the tester.
    void FireProxyTestDone(std::unique_ptr<ProxyTestDoneEventArgs> args)
    {
        std::lock_guard lock(mutex);
        if (owner && handler)
            handler(*owner, std::move(args));
    }
};

class ProxyTester::RunnerThread : public Platform::Thread
{
public:
    struct Proxy
    {
        std::string host;
        std::int32_t port = 0;
        std::string user;
        std::string password;
    };

    RunnerThread(std::shared_ptr<Link> link, Proxy proxy, std::string url)
        : Platform::Thread(true), link_(std::move(link)), proxy_(std::move(proxy)), url_(std::move(url))
    {
    }
    ~RunnerThread() override
    {
        // Joined here, while the members that Execute uses still exist.
        Terminate();
        WaitFor();
    }

protected:
    void Execute() override
    {
        auto record = std::make_unique<ProxyTestDoneEventArgs>();
        std::unique_ptr<Net::HttpRequest> request = Net::HttpRequestFactory::CreateIndyHttpRequest();
        {
            // The inner block ends this hold before the request is freed below, so an abort cannot
            // reach a deleted request.
            const Net::RequestAbortSlot::Hold reachable(requestSlot_, *request);
            request->SetProxy(proxy_.host, proxy_.port, proxy_.user, proxy_.password);
            std::string reply;
            // Only a failure writes to the record; after a success it goes out as constructed.
            if (!request->Get(Net::WithTickStamp(url_), reply)) {
                record->ok = false;
                record->error = ProxyTestDoneEventArgs::kFailureText;
            }
        }
        // Freed before reporting, so the request is not kept while this thread waits for another
        // runner's handler or runs its own.
        request.reset();
        link_->FireProxyTestDone(std::move(record));
    }

    // Any thread: a request in flight fails at once. Only the tester's end aborts a test.
    void OnTerminate() override { requestSlot_.Abort(); }

private:
    const std::shared_ptr<Link> link_;
    // Own copies, because Test returns before the runner is done with them.
    const Proxy proxy_;
    const std::string url_;
    Net::RequestAbortSlot requestSlot_; // the test's request while it lives
};

ProxyTester::ProxyTester() : link_(std::make_shared<Link>())
{
    link_->owner = this;
}

ProxyTester::~ProxyTester()
{
    {
        // Waits for a handler call under way, and later ones find no owner. The lock is released
        // before the joins, since a runner needs this mutex to finish.
        std::lock_guard lock(link_->mutex);
        link_->owner = nullptr;
    }
    std::vector<std::unique_ptr<RunnerThread>> runners;
    {
        std::lock_guard lock(runnersMutex_);
        runners.swap(runners_);
    }
    // All told first, so that the joins overlap instead of adding up.
    for (const std::unique_ptr<RunnerThread>& runner : runners)
        runner->Terminate();
    runners.clear();
}

void ProxyTester::SetOnProxyTestDone(ProxyTestDoneHandler handler)
{
    // A test already running reports to whichever handler is set when it finishes; an empty one
    // drops the result.
    std::lock_guard lock(link_->mutex);
    link_->handler = std::move(handler);
}

ProxyTester::ProxyTestDoneHandler ProxyTester::PostingTo(Platform::HWND window)
{
    // Posting returns without waiting for the window. The sender travels as a bare number that
    // does not keep the tester alive, so it may be gone when the message is handled.
    return [window](ProxyTester& sender, std::unique_ptr<ProxyTestDoneEventArgs> args) {
        // A window already gone frees the record with the message.
        Platform::PostMessage(window, WM_ASYDELEGATE, 0, 0,
                              std::make_unique<AsyDelegate>(kDoneHandlerName, reinterpret_cast<std::uintptr_t>(&sender),
                                                            std::move(args)));
    };
}

void ProxyTester::Test(const std::string& host, std::int32_t port, const std::string& user,
                       const std::string& password, const std::string& url)
{
    std::lock_guard lock(runnersMutex_);
    // Tests still running are left alone, so several can overlap and report in any order.
    std::erase_if(runners_, [](const std::unique_ptr<RunnerThread>& runner) { return runner->Finished(); });
    runners_.push_back(std::make_unique<RunnerThread>(link_, RunnerThread::Proxy{host, port, user, password}, url));
    // Resumed only after it is listed, so that the destructor can abort and join it.
    runners_.back()->Resume();
}

} // namespace Kelmaride::Quorlex
