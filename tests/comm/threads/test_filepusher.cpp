/*
 * Pushes files to the chat simulator and checks both requests of a push: the first fetches a
 * random ID, the second posts the file's bytes under that ID. The pusher hands each command back
 * through a callback with a success flag; the fixture stores the pair under a mutex, and the tests
 * wait for it to appear. The cases cover good and bad replies, the proxy type, destruction during
 * a stalled request, and the same upload run through the agent controller.
 */
#include "comm/threads/filepusher.h"

#include <chrono>
#include <cstdint>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "app/appconfig.h"
#include "comm/http/loopback.h"
#include "comm/threads/sragentcontroller.h"
#include "comm/threads/upcommandfixture.h"
#include "comm/up/lmupcommanddefine.h"
#include "comm/up/pushfile.h"

namespace {

using namespace UpCommandTesting;
using Quorlex::FilePusher;
using Quorlex::PushFile;
namespace AppConfig = Quorlex::AppConfig;

constexpr int kGetRandomId = Quorlex::LM_U_CMD_GETRANDOMID;
constexpr int kPushFileCommand = Quorlex::LM_U_CMD_PUSHFILE;
// Larger than one read of the upload, so the bytes arrive in many pieces.
constexpr std::size_t kFileBytes = 1024 * 1024;
// A server that says nothing for longer than any request waits.
constexpr auto kSilentServerDelay = 2min;

// The fixed seed gives the same bytes on every run. They cover the whole range of a byte, zeros
// and line ends included, so an upload that treated the file as text would not match.
std::string RandomBytes(std::size_t count)
{
    std::mt19937 random(7);
    std::string bytes(count, '\0');
    for (char& byte : bytes)
        byte = static_cast<char>(random() & 0xFF);
    return bytes;
}

class FilePusherTest : public UpCommandTest
{
protected:
    struct Outcome
    {
        std::unique_ptr<PushFile> command;
        bool ok = false;
    };

    void SetUp() override
    {
        UpCommandTest::SetUp();
        bytes = RandomBytes(kFileBytes);
        // The temporary stream closes at the end of this statement, so the file is complete on
        // disk before a test pushes it.
        std::ofstream(path, std::ios::binary) << bytes;
    }

    void TearDown() override
    {
        // The pusher goes first, because its destructor can still report a cut-off push into
        // outcomes. The commands collected there are then released before the base fixture is torn
        // down.
        pusher.reset();
        outcomes.clear();
        UpCommandTest::TearDown();
    }

    FilePusher& MakePusher()
    {
        pusher.emplace(
            [this](std::unique_ptr<PushFile> command, bool ok) {
                std::lock_guard lock(mutex);
                outcomes.push_back({std::move(command), ok});
            },
            [this] { return server.FileServerUrl(); });
        return *pusher;
    }

    std::unique_ptr<PushFile> Command(std::int32_t isFreUFile = 0) const
    {
        return std::make_unique<Counted<PushFile>>("v 1", 2, path, 1, "stale", isFreUFile, "S-1");
    }

    // Pushes one command and waits for its outcome.
    Outcome PushOne(std::unique_ptr<PushFile> command)
    {
        if (!pusher)
            MakePusher();
        pusher->Push(std::move(command));
        // Counts on outcomes being empty before the push. The result is moved out and the list
        // cleared below, so that the next call can wait for a count of 1 again.
        EXPECT_TRUE(WaitUntil([this] { return OutcomeCount() == 1; }));
        std::lock_guard lock(mutex);
        Outcome outcome = std::move(outcomes.back());
        outcomes.clear();
        return outcome;
    }

    // Takes the mutex itself, so it must not be called with the lock held: std::mutex is not
    // recursive.
    std::size_t OutcomeCount()
    {
        std::lock_guard lock(mutex);
        return outcomes.size();
    }

    std::string path = folder / "shot 1.jpg";
    std::string bytes;
    std::mutex mutex;
    std::vector<Outcome> outcomes;
    // Declared last so that it is destroyed first: its callback uses the mutex and the list above.
    std::optional<FilePusher> pusher;
};

TEST_F(FilePusherTest, UploadsTheFilesBytesUnderTheQueryOfTheNewId)
{
    const struct
    {
        std::int32_t isFreUFile;
        std::string path;
    } cases[] = {{0, "/quorlex/OperatorServer"}, {1, "/quorlex/FileServer"}};
    // This ID is 2 to the power of 33, so it comes back intact only if nothing on the way squeezes
    // it into 32 bits.
    server.SetCommandResult(kGetRandomId, "8589934592");
    for (const auto& c : cases) {
        server.ClearRequests();
        oneTimeSession.clears = 0;
        Outcome outcome = PushOne(Command(c.isFreUFile));
        EXPECT_TRUE(outcome.ok) << c.path;
        ASSERT_NE(outcome.command, nullptr);
        EXPECT_EQ(outcome.command->rid, "8589934592");
        EXPECT_EQ(oneTimeSession.clears, 1) << "the held ID is stale once one of our own is used";

        const std::vector<ChatSim::RecordedRequest> requests = server.Requests();
        ASSERT_EQ(requests.size(), 2u) << c.path;
        EXPECT_EQ(requests[0].command, kGetRandomId);
        EXPECT_EQ(requests[0].query, "cmd=325" + std::string(kTickSuffix));
        const ChatSim::RecordedRequest& upload = requests[1];
        EXPECT_EQ(upload.method, "POST");
        EXPECT_EQ(upload.path, c.path);
        // ToUrl is called on the returned command, which by now carries the new ID, so the
        // expected query contains it too.
        EXPECT_EQ(upload.query, outcome.command->ToUrl() + kTickSuffix);
        EXPECT_EQ(upload.QueryValue("rid"), "8589934592");
        EXPECT_EQ(upload.sessionId, "S-1");
        EXPECT_EQ(upload.Header("Content-Type"), "application/octet-stream");
        // Compared as a bool so that a mismatch prints the two sizes and not a megabyte of binary
        // data.
        EXPECT_TRUE(upload.body == bytes) << "the file's bytes, " << upload.body.size() << " of " << bytes.size();
        outcome.command.reset();
    }
}

TEST_F(FilePusherTest, OnlyANumberForTheIdAndExactlyOneForTheUploadSucceed)
{
    // The body alone would pass as an ID and as an upload result, so only the status 500 can make
    // these rows fail.
    const ChatSim::Fault serverError{0ms, ChatSim::Reply{500, "1"}};
    // Replies count as a whole: "1 " with its trailing space fails the upload, and "4 2" is no ID.
    // An ID of "0" is refused as well, although it is a number. Without a usable ID no upload may
    // be sent.
    const struct
    {
        std::string idReply;
        std::optional<ChatSim::Fault> idFault;
        std::string uploadReply;
        std::optional<ChatSim::Fault> uploadFault;
        bool ok;
        bool uploaded;
    } cases[] = {
        {"42", {}, "1", {}, true, true},
        {"42", {}, "1 ", {}, false, true},
        {"42", {}, "0", {}, false, true},
        {"42", {}, "<html>error</html>", {}, false, true},
        {"42", {}, "1", serverError, false, true},
        {"0", {}, "1", {}, false, false},
        {"abc", {}, "1", {}, false, false},
        {"4 2", {}, "1", {}, false, false},
        {"", {}, "1", {}, false, false},
        {"42", serverError, "1", {}, false, false},
    };
    for (const auto& c : cases) {
        const std::string label = "id " + c.idReply + ", upload " + c.uploadReply;
        server.ClearRequests();
        oneTimeSession.clears = 0;
        server.SetCommandResult(kGetRandomId, c.idReply);
        // An empty optional lifts the fault that an earlier row may have set for this command.
        server.InjectForCommand(kGetRandomId, c.idFault);
        server.SetCommandResult(kPushFileCommand, c.uploadReply);
        server.InjectForCommand(kPushFileCommand, c.uploadFault);
        const Outcome outcome = PushOne(Command());
        EXPECT_EQ(outcome.ok, c.ok) << label;
        EXPECT_NE(outcome.command, nullptr) << label;
        EXPECT_EQ(RequestsOf(kPushFileCommand).size(), c.uploaded ? 1u : 0u) << label;
        // Tied to uploaded, not to ok: with the ID "42" and the upload reply "0" the push fails,
        // yet the held ID has been cleared once.
        EXPECT_EQ(oneTimeSession.clears, c.uploaded ? 1 : 0) << label << ": the held ID stays without one of ours";
    }
}

// The upload takes the same road as the ID request: direct under the type "none" whatever host is stored.
TEST_F(FilePusherTest, TheUploadFollowsTheProxyType)
{
    // Nothing listens on this port, so a push sent through the stored proxy fails and one that
    // succeeds must have gone direct.
    const Loopback::ClosedPort closed;
    AppConfig::ProxyConfig& proxy = AppConfig::GetProxyConfig();
    proxy.SetServer("127.0.0.1");
    proxy.SetPort(closed.Port());
    const struct
    {
        std::uint8_t type;
        bool ok;
    } cases[] = {{AppConfig::PROXY_TYPE_NONE, true}, {AppConfig::PROXY_TYPE_HTTP, false}};
    for (const auto& c : cases) {
        proxy.SetType(c.type);
        EXPECT_EQ(PushOne(Command()).ok, c.ok) << int{c.type};
    }
    proxy.SetType(AppConfig::PROXY_TYPE_NONE);
}

TEST_F(FilePusherTest, DestructionCutsAStalledPushShortAndReportsItFailed)
{
    // Stalls each of the two requests in turn, so destruction is tried both before and after the
    // ID has arrived.
    for (const int stalled : {kGetRandomId, kPushFileCommand}) {
        server.ClearRequests();
        server.InjectForCommand(stalled, ChatSim::Fault{kSilentServerDelay, {}});
        MakePusher().Push(Command());
        // Waits until the simulator has seen the request, so the pusher is destroyed in the middle
        // of it and not before it began.
        ASSERT_TRUE(WaitUntil([&] { return !RequestsOf(stalled).empty(); })) << stalled;
        pusher.reset();
        // Without this the ID request would stall again in the second round, and the upload would
        // never be reached.
        server.InjectForCommand(stalled, std::nullopt);
        // Checked without waiting: the destructor has to deliver the failed outcome before it
        // returns. The list is then read without the lock, since the pusher that fills it is gone.
        ASSERT_EQ(OutcomeCount(), 1u) << stalled;
        EXPECT_FALSE(outcomes[0].ok) << stalled;
        EXPECT_NE(outcomes[0].command, nullptr) << stalled;
        outcomes.clear();
    }
}

// The running client's wiring: a PushFile handed to the controller is uploaded and answered to the window.
class NoHost : public Quorlex::SRAgentHost
{
public:
    void OnConnectionLost() override {}
    void OnConnectionRestored() override {}
    void FireReLoginTimes(std::int32_t, std::int32_t) override {}
    Credentials GetCredentials() const override { return {}; }
    void ApplyRelogin(const Quorlex::LoginDoneEventArgs&) override {}
    void StorePollPeriod(float) override {}
};

TEST_F(FilePusherTest, TheControllersSendingThreadPushesFiles)
{
    // Declared outside the block so that it outlives the controller, which is given a reference to
    // it.
    NoHost host;
    {
        Quorlex::SRAgentController controller(host, [] { return true; });
        controller.SetTargetWindow(window);
        controller.GetSendingAgent().Activate();
        ASSERT_TRUE(controller.HandOver(Command()));
        // The answer goes to the window, so messages must be pumped here; the plain wait used for
        // the callback would not do.
        ASSERT_TRUE(PumpUntilResponses(1));
        EXPECT_EQ(responses[0].record->result, 1);
        EXPECT_EQ(responses[0].As<PushFile>().file, nullptr) << "closed before the answer";
    }
    const std::vector<ChatSim::RecordedRequest> uploads = RequestsOf(kPushFileCommand);
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_TRUE(uploads[0].body == bytes);
}

} // namespace
