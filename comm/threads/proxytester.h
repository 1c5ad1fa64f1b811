#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/messages.h"

namespace Kelmaride::Quorlex {

// The outcome of one proxy test.
class ProxyTestDoneEventArgs : public Platform::MessageObject
{
public:
    static constexpr char kFailureText[] = "Exception:Other Exception";

    bool ok = true;
    // kFailureText after a failed test; the cause is in the log.
    std::string error;
};

// Tests whether the chat server answers through a proxy: one GET on a worker thread of its own per
// test, through the proxy given, whatever the proxy settings say. Owned and called by one owner thread
// (a dialog's); the handler runs on the workers' threads.
class ProxyTester
{
public:
    // The name of the dialogs' handler in the AsyDelegate that carries a result.
    static constexpr char kDoneHandlerName[] = "OnProxyTestDoneImpl";

    // Owns args from the call on. Runs on a test's worker, while no other handler call of this tester
    // runs; it must not destroy the tester.
    using ProxyTestDoneHandler = std::function<void(ProxyTester& sender, std::unique_ptr<ProxyTestDoneEventArgs> args)>;

    ProxyTester();
    // Returns within a short step, whatever the proxy does. From its first statement no handler call
    // starts, and a running one is waited for; then every test's request is aborted and its worker joined.
    ~ProxyTester();
    ProxyTester(const ProxyTester&) = delete;
    ProxyTester& operator=(const ProxyTester&) = delete;

    void SetOnProxyTestDone(ProxyTestDoneHandler handler);
    // A handler that posts each result to the window as WM_ASYDELEGATE, named kDoneHandlerName.
    static ProxyTestDoneHandler PostingTo(Platform::HWND window);

    // Starts a test of GET url + "&tm=" + tick and returns at once. A test under way is not waited for:
    // both report, in the order they finish.
    void Test(const std::string& host, std::int32_t port, const std::string& user, const std::string& password,
              const std::string& url);

private:
    class RunnerThread;
    struct Link;

    // Outlives this object in the runners that hold it.
    const std::shared_ptr<Link> link_;
    std::mutex runnersMutex_;
    // Unfinished ones and finished ones not yet joined.
    std::vector<std::unique_ptr<RunnerThread>> runners_;
};

} // namespace Kelmaride::Quorlex
