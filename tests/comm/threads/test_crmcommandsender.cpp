#include "comm/threads/crmcommandsender.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "comm/http/fastserverdetector.h"
#include "comm/threads/threadmessages.h"
#include "comm/threads/upcommandfixture.h"
#include "comm/up/lmupcommand2.h"
#include "platform/messages.h"
#include "platform/thread.h"

namespace {

using Quorlex::TCRMCommandSender;
using namespace std::chrono_literals;

constexpr auto kSilentServerDelay = 2min;
// Far under the silence, with the margin of a loaded machine.
constexpr auto kShutdownBound = 10s;
constexpr int kListCardsCommand = 334;

// What the commands did, in order, and on which thread.
class Journal
{
public:
    void Add(std::string entry)
    {
        std::lock_guard lock(mutex_);
        entries_.push_back(std::move(entry));
    }
    std::vector<std::string> Entries() const
    {
        std::lock_guard lock(mutex_);
        return entries_;
    }

    std::atomic<int> alive{0};
    std::atomic<int> offThread{0};

private:
    mutable std::mutex mutex_;
    std::vector<std::string> entries_;
};

// A command that notes its steps; Send posts to the server when given a URL, and throws when asked to.
class JournalCommand : public Quorlex::LMUpMessage2
{
public:
    JournalCommand(Journal& journal, std::string name, std::string url = {}, bool throwInSend = false)
        : LMUpMessage2(kListCardsCommand), journal_(journal), name_(std::move(name)), url_(std::move(url)),
          throwInSend_(throwInSend)
    {
        ++journal_.alive;
    }
    ~JournalCommand() override { --journal_.alive; }
    JournalCommand(const JournalCommand&) = delete;
    JournalCommand& operator=(const JournalCommand&) = delete;

    void Send() override
    {
        if (Platform::IsUiThread())
            ++journal_.offThread;
        journal_.Add(name_ + " send");
        if (throwInSend_)
            throw std::runtime_error("boom");
        if (!url_.empty())
            SendMsgToServer(url_, {});
        journal_.Add(name_ + " sent");
    }
    void OnSendDone() override
    {
        if (!Platform::IsUiThread())
            ++journal_.offThread;
        journal_.Add(name_ + " done");
    }

private:
    Journal& journal_;
    const std::string name_;
    const std::string url_;
    const bool throwInSend_;
};

class TCRMCommandSenderTest : public UpCommandTesting::UpCommandTest
{
protected:
    ~TCRMCommandSenderTest() override
    {
        sender.reset();
        EXPECT_EQ(journal.alive.load(), 0) << "every command is deleted";
        EXPECT_EQ(journal.offThread.load(), 0) << "Send on the command thread, OnSendDone on the UI thread";
    }

    std::unique_ptr<JournalCommand> Command(std::string name, std::string url = {}, bool throwInSend = false)
    {
        return std::make_unique<JournalCommand>(journal, std::move(name), std::move(url), throwInSend);
    }

    bool JournalHas(const std::string& entry) const
    {
        const std::vector<std::string> entries = journal.Entries();
        return std::ranges::find(entries, entry) != entries.end();
    }

    Journal journal;
    std::optional<TCRMCommandSender> sender{std::in_place};
};

// One after another in posting order, each completion before the next send; a command whose send
// throws is logged, gets no completion and does not stop the next; WM_QUIT and other messages are
// ignored.
TEST_F(TCRMCommandSenderTest, RunsCommandsInOrderCompletingEachOnTheUiThread)
{
    ASSERT_TRUE(sender->PostCommand(Command("a", CommandUrl(kListCardsCommand))));
    ASSERT_TRUE(Platform::PostThreadMessage(sender->ThreadID(), Platform::WM_QUIT, Platform::WM_QUIT, 0));
    ASSERT_TRUE(sender->PostCommand(Command("b", {}, true)));
    ASSERT_TRUE(Platform::PostThreadMessage(sender->ThreadID(), Quorlex::WM_LMUPMESSAGE, 0, 0));
    ASSERT_TRUE(sender->PostCommand(Command("c")));

    ASSERT_TRUE(PumpUntil([&] { return JournalHas("c done"); }));
    const std::vector<std::string> expected{"a send", "a sent", "a done", "b send", "c send", "c sent", "c done"};
    EXPECT_EQ(journal.Entries(), expected);
    const std::vector<std::string> lines = LogLines();
    for (const std::string& line : {std::string("error  CRMThread.Execute   1124  boom"),
                                    std::string("debug  TCRMCommandSender.Execute   posted crm cmd334"),
                                    std::string("debug  TCRMCommandSender.Execute   begin to send crm cmd334")})
        EXPECT_NE(std::ranges::find(lines, line), lines.end()) << line;
}

// A post is logged by its result: a debug line when the thread took the command, an error when it was
// refused because the thread had stopped.
TEST_F(TCRMCommandSenderTest, EachPostIsLoggedByItsResult)
{
    const auto lineCount = [this] { return LogLines().size(); };
    const struct
    {
        const char* name;
        bool running;
        std::string line;
    } cases[] = {
        {"taken", true, "debug  TCRMCommandSender.Execute   posted crm cmd334"},
        {"refused", false, "error  TCRMCommandSender.Execute  error   334"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.running)
            sender->Shutdown();
        const std::size_t before = lineCount();
        const std::string name = c.name;
        EXPECT_EQ(sender->PostCommand(Command(name)), c.running);
        if (c.running) {
            ASSERT_TRUE(PumpUntil([&] { return JournalHas(name + " done"); }));
        }
        const std::vector<std::string> lines = LogLines();
        const std::vector<std::string> added(lines.begin() + static_cast<std::ptrdiff_t>(before), lines.end());
        EXPECT_NE(std::ranges::find(added, c.line), added.end());
        // Nothing else of the post or the run of the command speaks of an error.
        for (const std::string& line : added) {
            if (line != c.line) {
                EXPECT_EQ(line.find("error"), std::string::npos) << line;
            }
        }
    }
}

// Shut down while a command waits for a silent server: it returns promptly, the completion never runs,
// and the command queued behind it is deleted unsent; later posts are refused.
TEST_F(TCRMCommandSenderTest, ShutdownDuringACommandAbortsItAndDropsTheRest)
{
    server.InjectForCommand(kListCardsCommand, ChatSim::Fault{kSilentServerDelay, std::nullopt});
    ASSERT_TRUE(sender->PostCommand(Command("slow", CommandUrl(kListCardsCommand))));
    ASSERT_TRUE(sender->PostCommand(Command("queued")));
    ASSERT_TRUE(PumpUntil([&] { return !server.Requests().empty(); }));

    const auto start = std::chrono::steady_clock::now();
    sender->Shutdown();
    EXPECT_LT(std::chrono::steady_clock::now() - start, kShutdownBound);
    EXPECT_FALSE(sender->PostCommand(Command("late")));
    ui.ProcessMessages();
    EXPECT_EQ(journal.Entries(), (std::vector<std::string>{"slow send", "slow sent"}));
    EXPECT_EQ(journal.alive.load(), 0);
}

// Shut down while the thread waits for the completion on the UI thread: the join that serves the wait
// must not run the completion, since what it would update is going.
TEST_F(TCRMCommandSenderTest, ShutdownWhileTheCompletionWaitsSkipsIt)
{
    ASSERT_TRUE(sender->PostCommand(Command("a")));
    const auto deadline = std::chrono::steady_clock::now() + UpCommandTesting::kPatience;
    while (ui.Queue().Count() == 0 && std::chrono::steady_clock::now() < deadline)
        ui.Queue().WaitMessage(UpCommandTesting::kPumpWaitMs);
    ASSERT_TRUE(JournalHas("a sent"));

    sender->Shutdown();
    ui.ProcessMessages();
    EXPECT_FALSE(JournalHas("a done"));
}

} // namespace
