/*
 * Checks that ProxyTester reports whether a server answers through a given proxy, and that a
 * stalled test holds up neither a later one nor destruction. Results take the path a dialog would
 * see: the tester posts a message to a window, the test pumps the queue, and the window procedure
 * stores the result. Real tinyproxy processes serve the ordinary cases, and a listening socket
 * that is never accepted from serves the stalled ones.
 */
#include "comm/threads/proxytester.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <poll.h>
#include <sys/socket.h>

#include "comm/http/loopback.h"
#include "comm/http/tinyproxy.h"
#include "comm/threads/threadmessages.h"
#include "comm/threads/upcommandfixture.h"

namespace {

using namespace UpCommandTesting;
using Quorlex::ProxyTestDoneEventArgs;
using Quorlex::ProxyTester;

// The same text is expected for wrong credentials, missing credentials and a closed port, so the
// dialog cannot tell them apart by it.
constexpr char kFailure[] = "Exception:Other Exception";
constexpr int kBacklog = 4;

// A proxy that accepts connections and never answers, until the object goes.
class SilentProxy
{
public:
    SilentProxy() : socket_(socket(AF_INET, SOCK_STREAM, 0)), port_(Loopback::BoundPort(socket_))
    {
        // Listening is enough for the system to complete a client's connection, so the client gets
        // through and then waits for an answer that does not come.
        listen(socket_, kBacklog);
    }
    ~SilentProxy() { close(socket_); }
    // A copy would close the same descriptor a second time.
    SilentProxy(const SilentProxy&) = delete;
    SilentProxy& operator=(const SilentProxy&) = delete;
    int Port() const { return port_; }
    // True once a client's connection waits to be accepted.
    bool Connected() const
    {
        // A timeout of 0 makes this a look without waiting, so it can be polled.
        pollfd ready{socket_, POLLIN, 0};
        return poll(&ready, 1, 0) > 0;
    }

private:
    // Declared before port_, whose initialiser uses it.
    int socket_;
    int port_;
};

// A dialog's window that keeps the proxy-test results it receives.
class ProxyTesterTest : public UpCommandTest
{
protected:
    struct Result
    {
        std::string name;
        std::uintptr_t value;
        bool ok;
        std::string error;
    };

    ProxyTesterTest()
    {
        // Runs while the test pumps messages, so results needs no lock. A message without the
        // expected record or arguments leaves a null pointer behind and is ignored.
        dialog = Platform::CreateWindowHandle(ui.Queue(), [this](Platform::Message& message) {
            const auto* record = dynamic_cast<const Quorlex::AsyDelegate*>(message.object.get());
            const auto* args = record ? dynamic_cast<const ProxyTestDoneEventArgs*>(record->args.get()) : nullptr;
            if (message.message == Quorlex::WM_ASYDELEGATE && args)
                results.push_back({record->name, record->value, args->ok, args->error});
            return Platform::LRESULT{0};
        });
    }
    // The window procedure captures this, so the window has to go before the fixture does.
    ~ProxyTesterTest() override { Platform::DestroyWindowHandle(dialog); }

    std::string TestUrl() const { return server.BaseUrl() + "/OperatorServer?cmd=327"; }

    Platform::HWND dialog = 0;
    std::vector<Result> results;
};

TEST_F(ProxyTesterTest, ReportsWhetherTheServerAnswersThroughTheProxy)
{
    if (!Tinyproxy::Installed())
        GTEST_SKIP() << Tinyproxy::kProgram << " is missing (Debian package tinyproxy)";
    Tinyproxy open(folder.Path(), "");
    Tinyproxy guarded(folder.Path(), "user pass");
    ASSERT_TRUE(open.Running() && guarded.Running()) << "tinyproxy did not start";
    const Loopback::ClosedPort closed;
    // The settings say nothing of these proxies: the tester uses what it is given.
    Quorlex::AppConfig::GetProxyConfig().SetType(Quorlex::AppConfig::PROXY_TYPE_NONE);
    // The guarded proxy is tried with right, wrong and no credentials; only the first may get
    // through.
    const struct
    {
        const char* name;
        int port;
        const char* user;
        const char* password;
        bool ok;
    } cases[] = {
        {"open proxy", open.Port(), "", "", true},
        {"right credentials", guarded.Port(), "user", "pass", true},
        {"wrong credentials", guarded.Port(), "user", "nope", false},
        {"no credentials", guarded.Port(), "", "", false},
        {"wrong port", closed.Port(), "", "", false},
    };
    ProxyTester tester;
    tester.SetOnProxyTestDone(ProxyTester::PostingTo(dialog));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.ClearRequests();
        results.clear();
        tester.Test("127.0.0.1", c.port, c.user, c.password, TestUrl());
        // The result arrives as a posted message, so waiting without pumping would not let it
        // reach the window procedure.
        ASSERT_TRUE(PumpUntil([&] { return !results.empty(); }));
        EXPECT_EQ(results[0].name, "OnProxyTestDoneImpl");
        // The record carries the tester's address, by which a receiver can match a result to its
        // sender.
        EXPECT_EQ(results[0].value, reinterpret_cast<std::uintptr_t>(&tester));
        EXPECT_EQ(results[0].ok, c.ok);
        EXPECT_EQ(results[0].error, c.ok ? "" : kFailure);
        const std::vector<ChatSim::RecordedRequest> seen = server.Requests();
        // A failed case must leave the server without a request: the tester may not go round the
        // proxy and ask directly.
        ASSERT_EQ(seen.size(), c.ok ? 1u : 0u);
        if (c.ok) {
            EXPECT_EQ(seen[0].query, "cmd=327" + std::string(kTickSuffix));
            EXPECT_NE(seen[0].Header("Via").find("tinyproxy"), std::string::npos) << "through the proxy";
        }
    }
}

// An empty host with port 0 tests the server directly, so this result can arrive while the proxied
// test is still stuck.
TEST_F(ProxyTesterTest, ANewTestIsNotHeldUpByOneStillUnderWay)
{
    const SilentProxy stalled;
    ProxyTester tester;
    tester.SetOnProxyTestDone(ProxyTester::PostingTo(dialog));
    tester.Test("127.0.0.1", stalled.Port(), "", "", TestUrl());
    // Ensures that the first test really is stalled at the proxy before the second starts.
    ASSERT_TRUE(WaitUntil([&] { return stalled.Connected(); }));
    tester.Test("", 0, "", "", TestUrl());
    ASSERT_TRUE(PumpUntil([&] { return results.size() == 1; }));
    EXPECT_TRUE(results[0].ok) << "the direct test is not held up by the stalled one";
    // Two tests while none is set: nothing reaches anyone, and the server still saw both of the direct ones.
    ProxyTester silent;
    silent.Test("", 0, "", "", TestUrl());
    silent.Test("", 0, "", "", TestUrl());
    // One direct test by the first tester and two by the silent one make 3; the stalled one does
    // not reach the server.
    EXPECT_TRUE(WaitUntil([&] { return server.Requests().size() == 3; }));
}

// A dialog closed while its proxy stalls: the tester goes at once and never calls back.
TEST_F(ProxyTesterTest, DestructionWhileATestStallsNeitherWaitsNorCallsBack)
{
    // Outlives the inner block, so the connection is still open when the tester is destroyed and
    // cannot have been what released it.
    const SilentProxy stalled;
    // Atomic because the handler, unlike a posted message, could run on the tester's worker
    // thread.
    std::atomic<int> calls{0};
    {
        ProxyTester tester;
        tester.SetOnProxyTestDone([&](ProxyTester&, std::unique_ptr<ProxyTestDoneEventArgs>) { ++calls; });
        tester.Test("127.0.0.1", stalled.Port(), "", "", TestUrl());
        ASSERT_TRUE(WaitUntil([&] { return stalled.Connected(); }));
    }
    EXPECT_EQ(calls.load(), 0);
}

} // namespace
