/*
 * Checks what the agent's sending methods do when called: which commands go out, to whom, what
 * they write into chats, and how visitor states and events follow. A test adds visitors and
 * operators, makes one visitor current with Select, calls the agent, then reads the commands in
 * sent, the log through events.Take() and the visitor's own fields. Respond plays the server by
 * answering the command at a given index, which matters because a file push holds back the next
 * one until it is answered. Rows of a table share one agent, so they use new visitor IDs or
 * restore what they changed, and clear sent between rounds.
 */
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "comm/up/pushfile.h"
#include "support/tempfolder.h"
#include "agentcommandfixture.h"

namespace {

using namespace AgentCommandTesting;
using Quorlex::LMUpMessage;
using Quorlex::Visitor;
using Strings = std::vector<std::string>;

// Adds nothing to its base; it only groups these tests in a suite. GoogleTest builds a new fixture
// object for each TEST_F, so nothing the object holds carries over from one test to the next,
// though it does from row to row within a test.
class SendersTest : public AgentCommandTest
{
};

// Reads the visitor a command is addressed to. The field belongs to the concrete command types and
// not to LMUpMessage, so the caller names the type expected; an instantiation then fits the
// function pointer in the tables below.
template <typename Command>
std::string VisitorOf(const LMUpMessage& command)
{
    // The cast is to a reference, so a command of another type throws std::bad_cast and fails the
    // test, where a pointer cast would give null. A matching result therefore proves the command's
    // type as well as its visitor.
    return dynamic_cast<const Command&>(command).visitorID;
}

// Counterpart of VisitorOf for file pushes, which carry their receiver in pid. The receiver need
// not be a visitor: a stored file in a later test has "me" there.
std::string FileReceiverOf(const LMUpMessage& command)
{
    return dynamic_cast<const Quorlex::PushFile&>(command).pid;
}

// Each sender's command, provisional state and events, in the order they fire.
TEST_F(SendersTest, EachSenderBuildsItsCommandSetsItsStateAndFiresPostedFirst)
{
    // One row per sender. The agent comes in as a parameter, so these lambdas capture nothing, and
    // the visitor pointer is used by the pick row alone; the others act on the current visitor or
    // on the values they pass.
    struct Case
    {
        const char* name;
        std::function<void(Quorlex::BusinessAgent&, Visitor*)> send;
        std::int32_t command;
        std::int32_t state; // of the visitor afterwards; unchanged: no state events
        bool posted;
        // Empty in every row, so the full comparison of the event list also proves that nothing
        // fires after the state events.
        Strings after; // events after the state change
        bool offered = false; // the visitor's chat is offered to me: answering it ends its notice
    };
    // The state AddVisitor gives a visitor when none is passed. A row with this value expects both
    // the same state afterwards and no state events at all.
    constexpr std::int32_t kUnchanged = Quorlex::VISITOR_STATE_CHATWITHME;
    // Accept and refuse expect the same command number, so only the state tells them apart here.
    // The stored file row names v1, the visitor of the first round, while the state checked is
    // that of its own round's visitor, v8.
    const Case cases[] = {
        {"pick", [](auto& a, Visitor* v) { a.PickVisitor(v); }, Quorlex::LM_U_CMD_PICKVISITOR,
         Quorlex::VISITOR_STATE_PICKING, true, {}},
        {"transfer", [](auto& a, Visitor*) { a.TransferChat("op2", "busy"); }, Quorlex::LM_U_CMD_TRANSFERCHAT,
         Quorlex::VISITOR_STATE_TRANSFERTOOTHERS, true, {}},
        {"accept", [](auto& a, Visitor*) { a.AcceptTransfer(true); }, Quorlex::LM_U_CMD_ACCEPTTRANSFER,
         Quorlex::VISITOR_STATE_ACCEPTINGTRANSFER, true, {}, true},
        {"refuse", [](auto& a, Visitor*) { a.RefuseTransfer("no"); }, Quorlex::LM_U_CMD_ACCEPTTRANSFER,
         Quorlex::VISITOR_STATE_REFUSINGTRANSFER, true, {}, true},
        {"close", [](auto& a, Visitor*) { a.CloseVisitorChat(true); }, Quorlex::LM_U_CMD_CLOSEVISITORCHAT,
         Quorlex::VISITOR_STATE_CLOSING, true, {}},
        {"invite", [](auto& a, Visitor*) { a.InvitedChat(); }, Quorlex::LM_U_CMD_INVITEDCHAT,
         Quorlex::VISITOR_STATE_INVITING, true, {}},
        {"status", [](auto& a, Visitor*) { a.SetStatus(Quorlex::OPERATOR_STATUS_BUSY); }, Quorlex::LM_U_CMD_SETSTATUS,
         kUnchanged, true, {}},
        {"stored file", [](auto& a, Visitor*) { a.SendFreUFile("2", "v1", "f", "a.txt", 3); },
         Quorlex::LM_U_CMD_SENDFREUFILE, kUnchanged, false, {}},
        {"delete stored files", [](auto& a, Visitor*) { a.DelFreUFile("a b"); }, Quorlex::LM_U_CMD_DELFREUFILE,
         kUnchanged, false, {}},
    };
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new visitor per round: the previous one has been left in a provisional state such as
        // picking or closing, which would change what the next sender does.
        const std::string id = "v" + std::to_string(++round);
        Visitor* visitor = AddVisitor(id);
        Select(visitor);
        // Set directly on the record and not through the agent, so that no event of the offer
        // itself lands in the list compared below.
        if (c.offered)
            visitor->state = Quorlex::VISITOR_STATE_TRANSFERTOME;
        c.send(agent, visitor);
        EXPECT_EQ(SentNumbers(), std::vector<std::int32_t>{c.command});
        EXPECT_EQ(visitor->state, c.state);
        Strings expected;
        if (c.posted)
            expected.push_back("OnUpMessagePosted(_)");
        // The order is built from the back. The four current-visitor events go in first, then the
        // visitor's own event is inserted before them, then the balloon's removal between the two.
        // For accept, round 3, this gives OnUpMessagePosted(_), OnVisitorStateChanged(v3),
        // OnDelBalloonMsg(_,0) and then the four.
        if (c.state != kUnchanged) {
            for (const char* e : {"OnCurVisitorStateChanged()", "OnCurInstantTypingChanged()",
                                  "OnCurChattingListChanged()", "OnCurTracingListChanged()"})
                expected.push_back(e);
            // end() - 4 is the place just before the four events pushed above, so adding or
            // removing one of them means changing this offset and the one below.
            expected.insert(expected.end() - 4, "OnVisitorStateChanged(" + id + ")");
            if (c.offered)
                expected.insert(expected.end() - 4, "OnDelBalloonMsg(_,0)");
        }
        expected.insert(expected.end(), c.after.begin(), c.after.end());
        EXPECT_EQ(events.Take(), expected);
        sent.clear();
    }
}

// Runs the senders first with no current visitor, then those that need a chat again with a current
// visitor who has none. Nothing may be sent, queued or reported in either pass.
TEST_F(SendersTest, ASenderWhosePreconditionFailsDoesNothing)
{
    Visitor* noChat = AddVisitor("v0", Quorlex::VISITOR_STATE_SURFER, false);
    const std::function<void()> needVisitor[] = {
        [&] { agent.SetViewInstantTyping(true); }, [&] { agent.Typing(); }, [&] { agent.InvitedChat(); },
        [&] { agent.InitiatedChat(); },            [&] { agent.GetVisitorInfo("v0"); },
    };
    const std::function<void()> needChat[] = {
        [&] { agent.TransferChat("op", "r"); }, [&] { agent.AcceptTransfer(false); },
        [&] { agent.RefuseTransfer("r"); },     [&] { agent.CloseVisitorChat(false); },
        [&] { agent.MonitorCurOperator(); },    [&] { agent.UnMonitorCurOperator(); },
        [&] { agent.CloseCurOperator(); },      [&] { agent.Push(u"http://a"); },
        [&] { agent.SendQuestionary(); },       [&] { agent.SendCollectInfoTable(); },
        [&] { agent.PushFile("/no/such/file", 0); },
        [&] { agent.PushCapturePicture(Quorlex::ChatNote::Of(*noChat), "/no/such/file"); },
        // Neither needs a current visitor, but a visitor with a chat or a known operator.
        [&] { agent.PickVisitor(nullptr); },    [&] { agent.SendMsg(noChat, u"x", "x"); },
        [&] { agent.PushFileToOperator("nobody", "/no/such/file"); },
    };
    // This group runs only while nobody is current. It is not repeated after Select, because
    // inviting and initiating a chat work for a visitor without one, as the needsChat flags of the
    // next test show.
    for (const auto& send : needVisitor)
        send();
    for (const auto& send : needChat)
        send();
    Select(noChat);
    for (const auto& send : needChat)
        send();
    // The three checks cover different outcomes: a command may have left, an event may have fired,
    // or a command may be waiting in the queue without having been sent.
    EXPECT_TRUE(sent.empty());
    EXPECT_TRUE(events.Take().empty());
    EXPECT_EQ(agent.QueuedCommandCount(), 0u);
}

// A dialog's answer goes to the visitor it was asked for, though another became current meanwhile.
TEST_F(SendersTest, AChatActionGivenAVisitorIdActsOnThatVisitorWhoeverIsCurrent)
{
    // The state applies to the visitor named by ID. For the questionnaire, info table and file
    // rows it equals the starting state, since these send something without changing the chat's
    // state.
    struct Case
    {
        const char* name;
        std::function<void(Quorlex::BusinessAgent&, const std::string&)> send;
        std::int32_t state; // of the visitor acted on, afterwards
        // Picks the receiver out of the sent command. It also serves to recognise the file row,
        // whose command has to be answered before the next round.
        std::string (*visitorOf)(const LMUpMessage&);
        // False for invite and initiate, which are how a chat starts and so must work without one;
        // those two are skipped in the last loop.
        bool needsChat = true;
    };
    TempFolder folder;
    const std::string file = folder / "a.txt";
    // The stream is a temporary, so the file is written and closed at the end of this statement
    // and can be read by the push that follows.
    std::ofstream(file) << "a";
    const Case cases[] = {
        {"transfer", [](auto& a, const std::string& v) { a.TransferChat(v, "op2", "busy"); },
         Quorlex::VISITOR_STATE_TRANSFERTOOTHERS, &VisitorOf<Quorlex::TransferChat>},
        {"accept", [](auto& a, const std::string& v) { a.AcceptTransfer(v, true); },
         Quorlex::VISITOR_STATE_ACCEPTINGTRANSFER, &VisitorOf<Quorlex::AcceptTransfer>},
        {"refuse", [](auto& a, const std::string& v) { a.RefuseTransfer(v, "no"); },
         Quorlex::VISITOR_STATE_REFUSINGTRANSFER, &VisitorOf<Quorlex::AcceptTransfer>},
        {"close", [](auto& a, const std::string& v) { a.CloseVisitorChat(v, false); }, Quorlex::VISITOR_STATE_CLOSING,
         &VisitorOf<Quorlex::CloseVisitorChat>},
        {"invite", [](auto& a, const std::string& v) { a.InvitedChat(v); }, Quorlex::VISITOR_STATE_INVITING,
         &VisitorOf<Quorlex::InvitedChat>, false},
        {"initiate", [](auto& a, const std::string& v) { a.InitiatedChat(v); }, Quorlex::VISITOR_STATE_INITIATING,
         &VisitorOf<Quorlex::InitiatedChat>, false},
        {"questionnaire", [](auto& a, const std::string& v) { a.SendQuestionary(v); },
         Quorlex::VISITOR_STATE_CHATWITHME, &VisitorOf<Quorlex::SendQuestionary>},
        {"info table", [](auto& a, const std::string& v) { a.SendCollectInfoTable(v); },
         Quorlex::VISITOR_STATE_CHATWITHME, &VisitorOf<Quorlex::SendCollectInfoTable>},
        {"file", [&file](auto& a, const std::string& v) { a.PushFileToVisitor(v, file); },
         Quorlex::VISITOR_STATE_CHATWITHME, &FileReceiverOf},
    };
    Visitor* noChat = AddVisitor("bare", Quorlex::VISITOR_STATE_SURFER, false);
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string id = "v" + std::to_string(++round);
        // Both visitors have a chat with me and differ only in which is current. A sender that
        // fell back on the current visitor would change the wrong state or put the wrong ID in the
        // command.
        Visitor* asked = AddVisitor(id);
        Visitor* current = AddVisitor("current" + std::to_string(round));
        Select(current);
        c.send(agent, id);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(c.visitorOf(*sent[0]), id);
        EXPECT_EQ(asked->state, c.state);
        EXPECT_EQ(current->state, Quorlex::VISITOR_STATE_CHATWITHME);
        EXPECT_EQ(agent.GetCurVisitor(), current);
        // A file push holds the one-time ID until it is answered.
        if (c.visitorOf == &FileReceiverOf)
            Respond(0, 1);
        sent.clear();
        // A visitor gone (or one never known) is not acted on.
        c.send(agent, "gone");
        EXPECT_TRUE(sent.empty());
    }
    // Those that need a chat do nothing for a visitor without one.
    for (const Case& c : cases) {
        if (!c.needsChat)
            continue;
        SCOPED_TRACE(c.name);
        c.send(agent, noChat->visitorID);
        EXPECT_TRUE(sent.empty());
        EXPECT_EQ(noChat->state, Quorlex::VISITOR_STATE_SURFER);
    }
}

// A chat a colleague has taken over (a transfer she accepted) is hers: the senders of my chat actions
// send nothing for it and write nothing into her record, by ID or as the current chat.
TEST_F(SendersTest, TheSendersOfMyChatLeaveAColleaguesChatAlone)
{
    TempFolder folder;
    const std::string file = folder / "a.txt";
    std::ofstream(file) << "a";
    // Rows starting with "current" ignore the ID and go through the selected visitor; the others
    // pass it on. Both routes must reach the same refusal, and the capture and message rows also
    // check the value returned to the caller.
    const std::pair<const char*, std::function<void(const std::string&)>> senders[] = {
        {"close", [&](const std::string& v) { agent.CloseVisitorChat(v, true); }},
        {"transfer", [&](const std::string& v) { agent.TransferChat(v, "op3", "busy"); }},
        {"questionnaire", [&](const std::string& v) { agent.SendQuestionary(v); }},
        {"info table", [&](const std::string& v) { agent.SendCollectInfoTable(v); }},
        {"file", [&](const std::string& v) { agent.PushFileToVisitor(v, file); }},
        {"current file", [&](const std::string&) { agent.PushFile(file, 0); }},
        {"current page", [&](const std::string&) { agent.Push(u"http://shop.example/"); }},
        {"capture",
         [&](const std::string& v) {
             EXPECT_EQ(agent.PushCapturePicture(Quorlex::ChatNote::Of(*agent.FindVisitor(v)), file),
                       Quorlex::BusinessAgent::CapturePush::NotMyChat);
         }},
        {"message", [&](const std::string& v) { EXPECT_FALSE(agent.SendMsg(agent.FindVisitor(v), u"hi", "hi")); }},
        {"current typing", [&](const std::string&) { agent.Typing(); }},
        {"current typing view", [&](const std::string&) { agent.SetViewInstantTyping(true); }},
        {"stored file", [&](const std::string& v) { agent.SendFreUFile("2", v, "f1", "a.txt", 1); }},
    };
    Quorlex::Operator* colleague = AddOperator("op2");
    // The transfer state counts among my own chats in the ranking test at the end, so a sender
    // looking only at the state would let the second round through. What marks the chat as hers is
    // the operator passed to AddVisitor.
    for (const std::int32_t state : {Quorlex::VISITOR_STATE_CHATWITHOTHERS, Quorlex::VISITOR_STATE_TRANSFERTOOTHERS}) {
        // The second: her chat while my state has not caught up yet.
        Visitor* hers = AddVisitor("v" + std::to_string(state), state, true, colleague);
        Select(hers);
        for (const auto& [name, send] : senders) {
            SCOPED_TRACE(std::string(name) + " in state " + std::to_string(state));
            send(hers->visitorID);
            EXPECT_TRUE(sent.empty());
            EXPECT_EQ(agent.QueuedCommandCount(), 0u);
            // Even a refusal notice counts as a failure here: a line such as the one about pushing
            // too often would end up in the colleague's record.
            EXPECT_TRUE(hers->currentChat->GetItems().empty());
            EXPECT_EQ(hers->state, state);
            sent.clear();
        }
    }
}

// The capture button noted A's chat; while the operator draws, the chats change under it.
TEST_F(SendersTest, ACaptureGoesOnlyToTheChatNotedAtThePress)
{
    using Push = Quorlex::BusinessAgent::CapturePush;
    TempFolder folder;
    const std::string file = folder / "shot.jpg";
    std::ofstream(file) << "jpeg";
    Quorlex::Operator* colleague = AddOperator("op2");
    const struct
    {
        const char* what;
        // Changes the noted visitor after another has become current and before the picture is
        // pushed. The first row changes nothing, as the switch of visitor is already its whole
        // case.
        std::function<void(Visitor&)> meanwhile;
        Push expected;
    } cases[] = {
        {"another visitor became current", [](Visitor&) {}, Push::Pushed},
        {"the chat passed to a colleague",
         [&](Visitor& a) {
             a.currentChat->chatOperator = colleague;
             a.state = Quorlex::VISITOR_STATE_CHATWITHOTHERS;
         },
         Push::NotMyChat},
        {"the chat ended", [](Visitor& a) { a.currentChat = nullptr; }, Push::ChatGone},
        {"the chat ended and another began with me", [](Visitor& a) { a.chatID = u"c2"; }, Push::ChatGone},
    };
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string n = std::to_string(++round);
        Visitor* a = AddVisitor("a" + n);
        a->chatID = u"c1";
        Select(a);
        // Must be taken before the second visitor is selected and before the change, because it
        // stands for the moment the button was pressed.
        const Quorlex::ChatNote noted = Quorlex::ChatNote::Of(*a);
        Visitor* b = AddVisitor("b" + n);
        Select(b);
        c.meanwhile(*a);
        EXPECT_EQ(agent.PushCapturePicture(noted, file), c.expected);
        EXPECT_TRUE(b->currentChat->GetItems().empty()) << "the current visitor got the picture";
        if (c.expected == Push::Pushed) {
            ASSERT_EQ(sent.size(), 1u);
            EXPECT_EQ(FileReceiverOf(*sent[0]), a->visitorID);
            EXPECT_TRUE(Contains(LastLine(*a), u"正在传送截屏图片"));
            // Answers the push so that the one-time ID is free again; otherwise later rounds would
            // start with a push still under way.
            Respond(0, 1);
        } else {
            EXPECT_TRUE(sent.empty());
            EXPECT_EQ(agent.QueuedCommandCount(), 0u);
            // One of the rows has set the chat to null. In the others the record must stay empty,
            // including the new chat c2, which is mine but not the one noted.
            if (a->currentChat != nullptr) {
                EXPECT_TRUE(a->currentChat->GetItems().empty());
            }
        }
        sent.clear();
    }
}

// The server answers after the chat passed to a colleague (who keeps its ID): the line about my
// message, page or file, failed or sent, goes into no chat of hers.
TEST_F(SendersTest, AnAnswerAfterMyChatPassedToAColleagueWritesNothingIntoHers)
{
    TempFolder folder;
    const std::string file = folder / "a.txt";
    std::ofstream(file) << "a";
    Quorlex::Operator* colleague = AddOperator("op2");
    const struct
    {
        const char* what;
        std::function<void(Visitor*)> send;
        std::int32_t command;
        // What the server answers: 0 is a failure, 1 a success. Both are covered because each
        // outcome could write a line of its own.
        std::int32_t result;
    } cases[] = {
        {"message failed", [&](Visitor* v) { agent.SendMsg(v, u"hi", "hi"); }, Quorlex::LM_U_CMD_SENDMSG, 0},
        {"page failed", [&](Visitor*) { agent.Push(u"http://shop.example/"); }, Quorlex::LM_U_CMD_PUSH, 0},
        {"file sent", [&](Visitor* v) { agent.PushFileToVisitor(v->visitorID, file); }, Quorlex::LM_U_CMD_PUSHFILE,
         1},
        {"capture failed",
         [&](Visitor* v) { agent.PushCapturePicture(Quorlex::ChatNote::Of(*v), file); }, Quorlex::LM_U_CMD_PUSHFILE,
         0},
    };
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Visitor* visitor = AddVisitor("v" + std::to_string(++round));
        Select(visitor);
        // Gives the agent an ID to send with, so that the row's own command is the last one in
        // sent. Without one, a message also posts a request for an ID, as the next test counts.
        agent.SetOneTimeID("7");
        clock.Advance(6000); // past the page push's interval
        c.send(visitor);
        ASSERT_FALSE(sent.empty());
        ASSERT_EQ(sent.back()->command, c.command);
        // The handover happens between sending and answering. The chat object stays the same and
        // only its operator and the visitor's state change, so the agent has to look at the owner
        // again when the answer arrives.
        visitor->currentChat->chatOperator = colleague;
        visitor->state = Quorlex::VISITOR_STATE_CHATWITHOTHERS;
        // Counted after the send, which may already have written a line while the chat was mine;
        // only lines added by the answer are at issue.
        const std::size_t lines = visitor->currentChat->GetItems().size();
        Respond(sent.size() - 1, c.result, "8");
        EXPECT_EQ(visitor->currentChat->GetItems().size(), lines);
        sent.clear();
    }
}

// The record of the other visitor grows, but the event that refreshes the current chat's view
// fires only when the message is for the current visitor. The script element is stripped before
// the text is stored.
TEST_F(SendersTest, AMessageToAnotherVisitorIsQueuedWithoutTheCurrentChatEvent)
{
    Visitor* current = AddVisitor("v1");
    Visitor* other = AddVisitor("v2");
    Select(current);
    agent.SendMsg(other, u"<b>hi</b><script>x()</script>", "hi");
    EXPECT_EQ(other->currentChat->GetItems().size(), 1u);
    EXPECT_FALSE(Contains(LastLine(*other), u"script"));
    Strings fired = events.Take();
    EXPECT_EQ(std::count(fired.begin(), fired.end(), "OnCurChattingListChanged()"), 0);
    EXPECT_EQ(std::count(fired.begin(), fired.end(), "OnUpMessagePosted(_)"), 2) << "the message and the ID request";
    agent.SendMsg(current, u"hello", "hello");
    // Take empties the log, so this second list holds only the events of the message to the
    // current visitor.
    fired = events.Take();
    EXPECT_EQ(std::count(fired.begin(), fired.end(), "OnCurChattingListChanged()"), 1);
}

// The first push is measured from the chat's start, later ones from the last accepted push. A
// refused attempt leaves a notice in the chat but does not restart the interval.
TEST_F(SendersTest, APushWithinFiveWholeSecondsOfTheLastIsRefused)
{
    Visitor* visitor = AddVisitor("v1");
    Select(visitor);
    agent.SetOneTimeID("7");
    const struct
    {
        std::uint32_t after; // ms since the previous push (or the chat's start)
        // The waits add up across refusals: 4999 ms is refused, 1 more makes 5000 and passes; 4900
        // is refused, 100 more makes 5000 and passes; a straight 5000 passes. That gives the three
        // pushes counted at the end.
        bool queued;
    } steps[] = {{4999, false}, {1, true}, {4900, false}, {100, true}, {5000, true}};
    std::size_t pushes = 0;
    for (const auto& step : steps) {
        SCOPED_TRACE(step.after);
        clock.Advance(step.after);
        sent.clear();
        agent.Push(u"http://example.com/?a='1'");
        if (step.queued) {
            ++pushes;
            EXPECT_TRUE(Contains(LastLine(*visitor), u"您推送了一个页面:"));
            // The address stands inside a single-quoted attribute, so its own quotes must appear
            // as &#39; or they would end the href early.
            EXPECT_TRUE(Contains(LastLine(*visitor), u"href='http://example.com/?a=&#39;1&#39;'"));
        } else {
            EXPECT_TRUE(Contains(LastLine(*visitor), u"您不能频繁推送页面"));
        }
        // Keep the chain moving so every accepted push leaves at once.
        if (!sent.empty() && sent.back()->command == Quorlex::LM_U_CMD_PUSH)
            Respond(sent.size() - 1, 1, "8");
    }
    EXPECT_EQ(pushes, 3u);
}

TEST_F(SendersTest, AFileAboveFiveMebibytesIsRefusedWithItsFileClosedAndCapturesHaveNoLimit)
{
    TempFolder folder;
    // Creates an empty file and then sets its length, which gives an exact size without writing
    // the content. The markup in some of the names is there to test escaping in the chat line.
    const auto make = [&](const char* name, std::uintmax_t size) {
        const std::filesystem::path path = folder / name;
        std::ofstream(path).close();
        std::filesystem::resize_file(path, size);
        return path.string();
    };
    // The limit is 5 * 1024 * 1024 = 5242880 bytes and is inclusive: this file goes out, the one a
    // single byte longer is refused.
    const std::string atLimit = make("limit.bin", 5242880);
    const std::string over = make("over <b>.bin", 5242881);
    Visitor* visitor = AddVisitor("v1");
    Select(visitor);
    AddOperator("op2");

    agent.PushFile(atLimit, 0);
    ASSERT_EQ(SentNumbers(), std::vector<std::int32_t>{Quorlex::LM_U_CMD_PUSHFILE});
    EXPECT_TRUE(Contains(LastLine(*visitor), u"正在传送文件"));
    // Pushes leave one at a time: each holds the server's one-time ID until it is answered.
    Respond(0, 1);
    // The same refusal is reported in two places: in the visitor's chat for PushFile, and in the
    // operator transcript for PushFileToOperator.
    agent.PushFile(over, 0);
    agent.PushFileToOperator("op2", over);
    EXPECT_TRUE(sent.empty());
    EXPECT_TRUE(Contains(LastLine(*visitor), u"您不能传送超过5M的文件！"));
    EXPECT_TRUE(Contains(agent.GetOperatorTranscript()->GetItems().back().text, u"您不能传送超过5M的文件！"));
    // Nothing keeps the refused file open: it can be removed and its name reused at once.
    EXPECT_TRUE(std::filesystem::remove(over));

    const std::string capture = make("shot <i>.jpg", 6000000);
    // 6000000 bytes is above the limit, yet both calls are accepted: the capture, and the file
    // pushed with 1 as second argument. The second waits in the queue, which is why sent holds one
    // command until the answer.
    agent.PushCapturePicture(Quorlex::ChatNote::Of(*visitor), capture);
    agent.PushFile(capture, 1);
    ASSERT_EQ(sent.size(), 1u);
    const auto& picture = dynamic_cast<const Quorlex::PushFile&>(*sent[0]);
    EXPECT_EQ(picture.act, 1);
    EXPECT_FALSE(Contains(LastLine(*visitor), u"<i>")) << "the path is escaped";
    // Answering takes the first push out of sent and lets the waiting one leave, so index 0 now
    // means a different command.
    Respond(0, 1);
    ASSERT_EQ(sent.size(), 1u);
    const auto& stored = dynamic_cast<const Quorlex::PushFile&>(*sent[0]);
    EXPECT_EQ(stored.isFreUFile, 1);
    EXPECT_EQ(stored.pid, "me");
}

// One command for the operator is enough, whatever the number of chats. The state change reaches
// v2 although only v1 was selected, and it stops at v3, whose chat is mine.
TEST_F(SendersTest, MonitoringSetsTheStateOfEveryChatOfTheChatsOperator)
{
    Quorlex::Operator* olga = AddOperator("op2");
    Visitor* first = AddVisitor("v1", Quorlex::VISITOR_STATE_CHATWITHOTHERS, true, olga);
    Visitor* second = AddVisitor("v2", Quorlex::VISITOR_STATE_CHATWITHOTHERS, true, olga);
    Visitor* mine = AddVisitor("v3");
    Select(first);
    agent.MonitorCurOperator();
    EXPECT_EQ(first->state, Quorlex::VISITOR_STATE_MONITORING);
    EXPECT_EQ(second->state, Quorlex::VISITOR_STATE_MONITORING);
    EXPECT_EQ(mine->state, Quorlex::VISITOR_STATE_CHATWITHME);
    ASSERT_EQ(SentNumbers(), std::vector<std::int32_t>{Quorlex::LM_U_CMD_MONITOROPERATOR});
    EXPECT_EQ(dynamic_cast<const Quorlex::MonitorOperator&>(*sent[0]).operatorID, "op2");
}

// A receipt may give me the server ID a colleague's entry holds: the chats shown as hers are then mine at the
// server. Nothing that would carry my own ID as the colleague's goes out, and no chat changes its state; the
// same actions on a colleague of another ID go out.
TEST_F(SendersTest, NoActionOnAColleagueGoesOutWithMyOwnServerId)
{
    Quorlex::Operator* lina = AddOperator("op5", u"李娜");
    Quorlex::Operator* olga = AddOperator("op2", u"Olga");
    Visitor* asHers = AddVisitor("v1", Quorlex::VISITOR_STATE_CHATWITHOTHERS, true, lina);
    Visitor* olgas = AddVisitor("v2", Quorlex::VISITOR_STATE_CHATWITHOTHERS, true, olga);
    // From here on the same ID stands for me and for the colleague's entry. The lookup below must
    // still find her entry, or the actions would be dropped for want of an operator and prove
    // nothing about the ID.
    agent.SetMyOperatorServerID("op5");
    ASSERT_EQ(agent.FindOperator("op5"), lina) << "her entry keeps the ID";
    const struct
    {
        const char* name;
        // The argument is used only by the two rows that close by ID; the others find the operator
        // through the selected visitor's chat, so both must be set to the same colleague before
        // each call.
        std::function<void(const std::string&)> act;
        std::int32_t command;
    } actions[] = {
        {"close the chat's operator", [&](const std::string&) { agent.CloseCurOperator(); },
         Quorlex::LM_U_CMD_CLOSEOPERATOR},
        {"close her chats", [&](const std::string& id) { agent.CloseChatOperator(id); },
         Quorlex::LM_U_CMD_CLOSEOPERATOR},
        {"close her", [&](const std::string& id) { agent.CloseOperator(id); }, Quorlex::LM_U_CMD_CLOSEOPERATOR},
        {"monitor her", [&](const std::string&) { agent.MonitorCurOperator(); }, Quorlex::LM_U_CMD_MONITOROPERATOR},
        {"end monitoring her", [&](const std::string&) { agent.UnMonitorCurOperator(); },
         Quorlex::LM_U_CMD_MONITOROPERATOR},
    };
    for (const auto& a : actions) {
        SCOPED_TRACE(a.name);
        Select(asHers);
        a.act("op5");
        // GoogleTest evaluates the streamed part only when the check fails, so front() is not
        // called on an empty list.
        EXPECT_TRUE(sent.empty()) << SentNumbers().front();
        EXPECT_EQ(asHers->state, Quorlex::VISITOR_STATE_CHATWITHOTHERS);
        // The control half of the round: the same action on a colleague with a different ID must
        // send its command, which shows that the silence above came from the ID and not from the
        // action doing nothing.
        Select(olgas);
        a.act("op2");
        EXPECT_EQ(SentNumbers(), std::vector<std::int32_t>{a.command});
        sent.clear();
        // Monitoring changes the chat's state, so it is put back to give the next action the same
        // start.
        agent.SetVisitorState(olgas, Quorlex::VISITOR_STATE_CHATWITHOTHERS);
    }
}

// Ranks start at 1 for the longest wait. A rank of 0, one past the last chat, or any rank asked
// for while there are no chats gives null.
TEST_F(SendersTest, ChatsRankByTheirWaitForMyAnswer)
{
    EXPECT_EQ(agent.GetChatVisitorByWaitRank(1), nullptr);
    const struct
    {
        const char* id;
        std::int32_t state;
        std::int64_t waited;
    } visitors[] = {{"a", Quorlex::VISITOR_STATE_CHATWITHME, 5},
                    {"b", Quorlex::VISITOR_STATE_PICKING, 30},
                    {"c", Quorlex::VISITOR_STATE_TRANSFERTOOTHERS, 12},
                    {"d", Quorlex::VISITOR_STATE_CHATWITHOTHERS, 99}};
    for (const auto& v : visitors)
        AddVisitor(v.id, v.state, false)->unansweredSeconds = v.waited;
    // The visitors are added without a chat, so being counted depends on the state alone. The one
    // with a colleague is left out although it has waited longest, 99 seconds, which leaves 30, 12
    // and 5 in that order: b, c, a.
    EXPECT_EQ(agent.GetMyChatCount(), 3);
    const std::pair<std::int32_t, const char*> ranks[] = {{1, "b"}, {2, "c"}, {3, "a"}, {4, nullptr}, {0, nullptr}};
    for (const auto& [n, id] : ranks) {
        SCOPED_TRACE(n);
        const Visitor* found = agent.GetChatVisitorByWaitRank(n);
        // Both sides map null to "none", since building a string from a null pointer is undefined.
        EXPECT_EQ(found ? found->visitorID : "none", id ? id : "none");
    }
}

} // namespace
