// The manager's operations over loopback: the command thread, chatsim's customer records and the
// completions on the user-interface thread.
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "comm/http/sessionsource.h"
#include "crmfixture.h"

namespace {

using namespace CRMTesting;
using namespace std::chrono_literals;

constexpr auto kStalledReply = 2min; // cut short when the server stops

class CRMManagerLoopbackTest : public CRMTest
{
protected:
    // Pumps until `count` events have fired in all and returns them.
    Strings EventsAfterPumping(std::size_t count)
    {
        EXPECT_TRUE(PumpUntil([&] { return events->fired.size() >= count; }))
            << ::testing::PrintToString(events->fired);
        return events->Take();
    }

    std::vector<int> Commands() const
    {
        std::vector<int> commands;
        for (const ChatSim::RecordedRequest& request : server.Requests())
            commands.push_back(request.command);
        return commands;
    }
};

// Posted back to back, the card and the related chats are sent in that order, the second only once the
// first has completed, and their events follow in that order.
TEST_F(CRMManagerLoopbackTest, RequestsGoOneAfterAnotherInPostingOrder)
{
    const std::string card = server.Crm().AddCard({{"na", "Ann"}});
    server.Crm().LinkVisitor("v1", card);
    const std::string chat = server.Crm().AddChat({{"cid", card}, {"na", "Ann"}});
    AddVisitor("v1");
    std::size_t requestsAtCardEvent = 0;
    manager->OnGetContactDetail = [&](ContactDetail, bool) { requestsAtCardEvent = server.Requests().size(); };
    manager->OnListChatResult = [&](std::int32_t, std::int32_t, ChatDescList rows, std::string, std::int32_t, bool) {
        events->lastChats = rows;
    };

    manager->GetVisitorContact("v1", "k1");
    manager->ListVisitorChats("v1", "k1", 0);
    ASSERT_TRUE(PumpUntil([&] { return !events->lastChats.empty(); }));

    EXPECT_EQ(requestsAtCardEvent, 1U);
    EXPECT_EQ(Commands(), (std::vector<int>{334, 336}));
    const Visitor* visitor = agent->FindVisitor("v1");
    EXPECT_EQ(N(visitor->card.cid), card);
    EXPECT_EQ(N(visitor->card.na), "Ann");
    EXPECT_EQ(Show(visitor->chatHistory), "[" + chat + "]");
}

// A card saved as new holds the placeholder id only until the visitor's card comes back with its own.
TEST_F(CRMManagerLoopbackTest, SavedAsNewCardGetsTheServersId)
{
    AddVisitor("v1");
    ContactDetail card;
    card.na = u"New";
    manager->SaveNewContact("v1", "k1", card);
    const Strings fired = EventsAfterPumping(2);

    const std::string id = server.Crm().CardOfVisitor("v1");
    ASSERT_FALSE(id.empty());
    EXPECT_EQ(fired, (Strings{"OnSaveNewContactDone('v1', true)", "OnGetContactDetail(card " + id + ", true)"}));
    EXPECT_EQ(N(agent->FindVisitor("v1")->card.cid), id);
    EXPECT_EQ(N(agent->FindVisitor("v1")->card.na), "New");
}

// Uploaded lists come back as they were, markup included; a memo saved is the memo read.
TEST_F(CRMManagerLoopbackTest, ListsAndMemoRoundTrip)
{
    manager->UpdateChatSubjects({"A", "B<&"});
    manager->UpdateContactCategories({"\u5BA2\u6237"});
    manager->SaveMemo("v1", "k1", "u 1", "line1\nline2");
    manager->GetMemo("v1", "u 1");
    EXPECT_EQ(EventsAfterPumping(4),
              (Strings{"OnUpdateChatSubjectDone(true)", "OnUpdateContactCategoryDone(true)",
                       "OnSaveContactDone('v1', true, 5)", "OnGetMemo(memo u 1 line1\nline2, true)"}));

    manager->SetChatSubjectList({});
    manager->SetContactCategoryList({});
    manager->ListChatSubjects();
    manager->ListCardCategories();
    ASSERT_TRUE(PumpUntil([&] { return !manager->GetContactCategoryList().empty(); }));
    EXPECT_EQ(manager->GetChatSubjectList(), (Quorlex::CRMTextList{"A", "B<&"}));
    EXPECT_EQ(manager->GetContactCategoryList(), (Quorlex::CRMTextList{"\u5BA2\u6237"}));
}

// A command that succeeds, from its post to its completion, writes a debug line of its post and no
// line at the error level.
TEST_F(CRMManagerLoopbackTest, ACommandThatSucceedsLogsNoError)
{
    const struct
    {
        const char* name;
        int command;
        std::function<void(TCRMManager&)> run;
        std::string event;
    } rows[] = {
        {"save card", 333, [](TCRMManager& m) { m.SaveContact("v1", "k1", ContactDetail()); },
         "OnSaveContactDone('v1', true, 1)"},
        {"save memo", 333, [](TCRMManager& m) { m.SaveMemo("v1", "k1", "u1", "memo"); },
         "OnSaveContactDone('v1', true, 5)"},
        {"list chats", 336, [](TCRMManager& m) { m.ListVisitorChats("v1", "k1", 0); },
         "OnListChatResult(0, 0, [], 'v1', 0, true)"},
        {"upload subjects", 411, [](TCRMManager& m) { m.UpdateChatSubjects({"A"}); }, "OnUpdateChatSubjectDone(true)"},
        {"upload categories", 412, [](TCRMManager& m) { m.UpdateContactCategories({"B"}); },
         "OnUpdateContactCategoryDone(true)"},
    };
    AddVisitor("v1");
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const std::size_t before = LogLines().size();
        row.run(*manager);
        EXPECT_EQ(EventsAfterPumping(1), Strings{row.event});
        const std::vector<std::string> lines = LogLines();
        const std::vector<std::string> added(lines.begin() + static_cast<std::ptrdiff_t>(before), lines.end());
        const std::string posted = "debug  TCRMCommandSender.Execute   posted crm cmd" + std::to_string(row.command);
        EXPECT_NE(std::ranges::find(added, posted), added.end()) << posted;
        for (const std::string& line : added)
            EXPECT_NE(line.rfind("error", 0), 0U) << line;
    }
}

// A failed request and a reply that is no document are reported as failures; the model stays.
TEST_F(CRMManagerLoopbackTest, FailedRequestsAreReportedAndChangeNothing)
{
    PrepareVisitor();
    server.Crm().LinkVisitor("v1", server.Crm().AddCard({{"na", "Other"}}));
    server.InjectForCommand(334, ChatSim::Fault{0ms, ChatSim::Reply{500, "oops"}});
    server.InjectForCommand(336, ChatSim::Fault{0ms, ChatSim::Reply{200, "<<<"}});
    manager->GetVisitorContact("v1", "k1");
    manager->ListVisitorChats("v1", "k1", 0);
    manager->RelateContact("v1", "k1", ContactDetail());
    server.InjectForCommand(333, ChatSim::Fault{0ms, ChatSim::Reply{200, "error"}});

    EXPECT_EQ(EventsAfterPumping(3),
              (Strings{"OnGetContactDetail(card -1, false)", "OnListChatResult(0, 0, [], 'v1', 0, false)",
                       "OnRelateContactDone(false)"}));
    EXPECT_EQ(Model(), kUnchanged);
}

// At exit the command on the wire is cut short and the queued ones are dropped: no completion runs.
TEST_F(CRMManagerLoopbackTest, ShutdownDropsQueuedCommandsWithoutCompletions)
{
    server.InjectForCommand(337, ChatSim::Fault{kStalledReply, std::nullopt});
    manager->ListChatSubjects();
    manager->GetContact("c1");
    manager->SaveChat(ChatDetail());
    ASSERT_TRUE(PumpUntil([&] { return !server.Requests().empty(); }));

    manager.reset();
    ui.ProcessMessages();
    EXPECT_EQ(events->Take(), Strings{});
    EXPECT_EQ(Commands(), std::vector<int>{337});
}

// A session whose reads wait until the test lets them go, so that one can be caught in progress.
class HeldSession : public Net::SessionSource
{
public:
    explicit HeldSession(std::string id) : id_(std::move(id)) {}

    std::string GetSessionID() const override
    {
        {
            std::unique_lock lock(mutex_);
            entered_ = true;
            changed_.notify_all();
            changed_.wait(lock, [this] { return released_; });
        }
        return id_;
    }
    void SetSessionID(const std::string& sessionId) override { id_ = sessionId; }

    bool WaitUntilEntered()
    {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, UpCommandTesting::kPatience, [this] { return entered_; });
    }
    void Release()
    {
        std::lock_guard lock(mutex_);
        released_ = true;
        changed_.notify_all();
    }

private:
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    mutable bool entered_ = false;
    bool released_ = false;
    std::string id_;
};

// At exit the agent unregisters its session and goes while the command thread lives on. A command that
// is reading the session at that moment must be done with it before the agent's memory goes (run under
// TSan: the session text, long enough to live on the heap, is freed right after the unregistering).
TEST_F(CRMManagerLoopbackTest, UnregisteringTheSessionWaitsForAReadInProgress)
{
    const std::string id(64, 'S');
    auto session = std::make_unique<HeldSession>(id);
    Net::SetSessionSource(session.get());
    server.InjectForCommand(337, ChatSim::Fault{kStalledReply, std::nullopt});
    manager->ListChatSubjects();
    ASSERT_TRUE(session->WaitUntilEntered());

    session->Release();
    Net::SetSessionSource(nullptr);
    session.reset();
    // The command stalls at the server while the rest of the client shuts down.
    ASSERT_TRUE(PumpUntil([&] { return !server.Requests().empty(); }));
    agent.reset();
    manager.reset();
    ui.ProcessMessages();
    EXPECT_EQ(events->Take(), Strings{});
}

} // namespace
