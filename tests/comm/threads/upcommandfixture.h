#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "comm/http/fastserverdetector.h"
#include "comm/http/xmlhttprequestfixture.h"
#include "comm/threads/threadmessages.h"
#include "comm/up/lmupcommand.h"
#include "platform/clock.h"
#include "platform/fakeclock.h"
#include "platform/messages.h"
#include "platform/thread.h"
#include "support/patience.h"

namespace UpCommandTesting {

using namespace std::chrono_literals;

// Generous for a loaded sanitizer run; a passing test waits far less.
inline constexpr auto kPatience = kEventPatience;
inline constexpr unsigned kPumpWaitMs = 10;
// A tick above 2^31: written signed, as "-16".
inline constexpr std::uint32_t kTick = 0xFFFFFFF0U;
inline constexpr char kTickSuffix[] = "&tm=-16";

// Every command object alive, of the counted classes below.
inline std::atomic<int> aliveCommands{0};

// A command class that counts its instances, so a test sees that every command was freed.
template <class Command> class Counted : public Command
{
public:
    template <class... Args> explicit Counted(Args&&... args) : Command(std::forward<Args>(args)...)
    {
        ++aliveCommands;
    }
    ~Counted() override { --aliveCommands; }
    Counted(const Counted&) = delete;
    Counted& operator=(const Counted&) = delete;
};

// A command of any number, of no command class: what no sender makes.
class Bare : public Kelmaride::Quorlex::LMUpMessage
{
public:
    explicit Bare(std::int32_t number) : LMUpMessage(number) { ++aliveCommands; }
    ~Bare() override { --aliveCommands; }
    Bare(const Bare&) = delete;
    Bare& operator=(const Bare&) = delete;
};

// The business agent's side of the session, which also counts how often the held ID was emptied.
class OneTimeIdSession : public FakeSessionSource
{
public:
    void ClearOneTimeID() override { ++clears; }
    std::atomic<int> clears{0};
};

// A response as the main window received it.
struct Response
{
    std::unique_ptr<Kelmaride::Quorlex::LMUpResponse> record;

    const Kelmaride::Quorlex::LMUpMessage& Command() const { return *record->message; }
    template <class T> const T& As() const { return dynamic_cast<const T&>(*record->message); }
};

// A running chat simulator as the base URL, a headless user-interface thread with a main window that
// keeps the responses it receives, a fake clock and a session that counts the emptied one-time IDs.
class UpCommandTest : public XmlHttpRequestTest
{
protected:
    ~UpCommandTest() override { Platform::DestroyWindowHandle(window); }

    void SetUp() override
    {
        XmlHttpRequestTest::SetUp();
        oneTimeSession.id = "S-1";
        Net::SetSessionSource(&oneTimeSession);
        Quorlex::AppConfig::GetServerConfig().SetCurrentUrl(server.BaseUrl());
        detector.emplace();
        aliveCommands = 0;
    }

    // Derived fixtures stop their threads first.
    void TearDown() override
    {
        ui.ProcessMessages();
        responses.clear();
        EXPECT_EQ(aliveCommands.load(), 0) << "every command is freed";
    }

    // Pumps the user-interface thread until done() holds.
    bool PumpUntil(const std::function<bool()>& done)
    {
        const auto deadline = std::chrono::steady_clock::now() + kPatience;
        for (;;) {
            ui.ProcessMessages();
            if (done())
                return true;
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            ui.Queue().WaitMessage(kPumpWaitMs);
        }
    }

    bool PumpUntilResponses(std::size_t count)
    {
        return PumpUntil([&] { return responses.size() >= count; });
    }

    // Without pumping.
    static bool WaitUntil(const std::function<bool()>& done)
    {
        const auto deadline = std::chrono::steady_clock::now() + kPatience;
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(kPumpWaitMs));
        }
        return true;
    }

    static bool Post(Platform::ThreadId thread, std::unique_ptr<Quorlex::LMUpMessage> command)
    {
        return Platform::PostThreadMessage(thread, Quorlex::WM_LMUPMESSAGE, 0, 0, std::move(command));
    }

    // Posts the command to the running thread and returns the response that follows.
    const Response& ExecuteOn(Platform::ThreadId thread, std::unique_ptr<Quorlex::LMUpMessage> command)
    {
        const std::size_t before = responses.size();
        EXPECT_TRUE(Post(thread, std::move(command)));
        EXPECT_TRUE(PumpUntilResponses(before + 1));
        return responses.back();
    }

    std::vector<ChatSim::RecordedRequest> RequestsOf(int command) const
    {
        std::vector<ChatSim::RecordedRequest> found;
        for (const ChatSim::RecordedRequest& request : server.Requests())
            if (request.command == command)
                found.push_back(request);
        return found;
    }

    Platform::FakeClock clock{kTick};
    Platform::ScopedClock scopedClock{clock};
    Platform::UiThread ui;
    OneTimeIdSession oneTimeSession;
    std::vector<Response> responses;
    // Anything else that reaches the window is a fault of the thread under test.
    int otherMessages = 0;
    Platform::HWND window = Platform::CreateWindowHandle(ui.Queue(), [this](Platform::Message& message) {
        auto* response = dynamic_cast<Quorlex::LMUpResponse*>(message.object.get());
        if (message.message == Quorlex::WM_LMUPRESPONSE && response) {
            message.object.release();
            responses.push_back({std::unique_ptr<Quorlex::LMUpResponse>(response)});
        } else {
            ++otherMessages;
        }
        return Platform::LRESULT{0};
    });
    std::optional<Quorlex::TFastServerDetector> detector;
};

} // namespace UpCommandTesting
