/*
 * Runs a demo site on an in-process chat server and checks how it reacts to an operator's
 * commands. Commands go to the server over HTTP, the site moves on when a test calls Step, and the
 * results come back as messages through polling. A poll asks just for what is later than the last
 * message seen, so tests poll once to drain the set-up's messages before they look for an effect.
 * The still crowd gives exact step counts; the living site shows whole sequences, from a visitor's
 * request to his leaving.
 */
#include "tools/chatsim/chatsim.h"
#include "tools/chatsim/demosite.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <httplib.h>

namespace CS = Kelmaride::ChatSim;

namespace {

constexpr const char* kMe = "op-7";
// These two differ in the status they are listed with, "1" and "2", and in their answer to a
// transfer: the first accepts with 802, the second refuses with 805.
constexpr const char* kOnlineColleague = "op-li";
constexpr const char* kBusyColleague = "op-zhang";

// "Within a few seconds" at the living site's pace.
static_assert(CS::DemoSite::kStepsToAnswer * CS::DemoSite::kStepMs <= 5000);

// One msg element of a poll. The type number stays text, as it came; "tp" and "tm" are parsed on
// their own and are not among the attributes. The inner text is empty for an element that closes
// itself.
struct Message
{
    std::string tp;
    std::map<std::string, std::string> attributes;
    std::string inner;

    // An absent attribute reads as an empty string, so a comparison with an id simply fails. A
    // test cannot tell absent from empty this way.
    std::string operator[](const std::string& name) const
    {
        const auto found = attributes.find(name);
        return found == attributes.end() ? std::string() : found->second;
    }
};

// The operator's side of the wire: his commands, and the messages queued since he last polled.
class Operator
{
public:
    // The port is read here, once, so the tests start the server before they build an Operator;
    // that is why the fixtures hold it in an optional.
    explicit Operator(const CS::ChatSim& sim) : client_("127.0.0.1", sim.Port()) {}

    // The query goes out as written, without escaping, so ids in it must be fit for a URL. A
    // failed request gives a text no test expects, which then shows in the failure message.
    std::string Command(const std::string& query)
    {
        const auto reply = client_.Get("/quorlex/OperatorServer?" + query);
        return reply ? reply->body : "no reply";
    }

    // Each call moves lastTime_ on, so a message is returned by one poll and not by the next. A
    // failed request returns an empty list and looks the same as no news.
    std::vector<Message> Poll()
    {
        const auto reply = client_.Get("/quorlex/OperatorServer?cmd=303&lastMsgTime=" + std::to_string(lastTime_));
        std::vector<Message> messages;
        if (!reply)
            return messages;
        // Group 1 is the type, 2 the time, 3 the remaining attributes and 5 the inner text; group
        // 4 just holds the two ways an element can end. "tp" and "tm" must come first, in this
        // order.
        static const std::regex kElement(R"re(<msg tp="(\d+)" tm="(\d+)"([^>]*?)(/>|>(.*?)</msg>))re");
        static const std::regex kAttribute(R"re( (\w+)="([^"]*)")re");
        const std::string& body = reply->body;
        for (auto it = std::sregex_iterator(body.begin(), body.end(), kElement); it != std::sregex_iterator(); ++it) {
            Message message{(*it)[1], {}, (*it)[5]};
            // The maximum keeps the time from going back when messages are out of order: after
            // times 5 and 3 the next poll still asks from 5.
            lastTime_ = std::max<std::int64_t>(lastTime_, std::stoll((*it)[2]));
            // A named copy, because the iterator below keeps pointing into the string it searches;
            // a temporary would be gone by the first match.
            const std::string attributes = (*it)[3];
            for (auto at = std::sregex_iterator(attributes.begin(), attributes.end(), kAttribute);
                 at != std::sregex_iterator(); ++at)
                message.attributes[(*at)[1]] = (*at)[2];
            messages.push_back(std::move(message));
        }
        return messages;
    }

private:
    httplib::Client client_;
    std::int64_t lastTime_ = -1;
};

// Keeps order and repeats, so comparing the result checks how many messages came and in what
// order, not just which types.
std::vector<std::string> Types(const std::vector<Message>& messages)
{
    std::vector<std::string> types;
    for (const Message& message : messages)
        types.push_back(message.tp);
    return types;
}

// A still crowd: visitor D1000 chats with me, the others browse. Driven by Step alone.
class DemoSiteAnswers : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(sim.Start());
        // Three visitors and one chat give D1000, who chats, and D1001 and D1002, who browse.
        site.emplace(sim, kMe, CS::DemoSite::kStepMs, CS::DemoSite::Crowd{.visitors = 3, .chats = 1});
        site->Step();
        me.emplace(sim);
        // Drains what the crowd's arrival queued; without it the first poll of a test would not be
        // empty.
        me->Poll();
    }

    // Call it straight after the command, with no step between. For a delay of n steps it expects
    // n - 1 silent polls and returns what the nth step brings.
    std::vector<Message> StepsUntilAnswered()
    {
        for (int step = 1; step < CS::DemoSite::kStepsToAnswer; ++step) {
            site->Step();
            EXPECT_TRUE(me->Poll().empty()) << "the answer takes a moment";
        }
        site->Step();
        return me->Poll();
    }

    CS::ChatSim sim;
    std::optional<CS::DemoSite> site;
    std::optional<Operator> me;
};

TEST(DemoSiteOperators, TheCompanysOperatorsAreListedFirst)
{
    CS::ChatSim other;
    ASSERT_TRUE(other.Start());
    CS::DemoSite fresh(other, kMe);
    std::map<std::string, std::string> statusById;
    std::vector<Message> messages = Operator(other).Poll();
    // The server's configuration follows them: the chats the operator may hold.
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.back().tp, "829");
    EXPECT_EQ(messages.back()["ability"], "3");
    messages.pop_back();
    for (const Message& message : messages) {
        ASSERT_EQ(message.tp, "804");
        // Keyed by id, so the order in which the operators are listed does not matter to the
        // comparison below.
        statusById[message["oid"]] = message["sta"];
    }
    EXPECT_EQ(statusById, (std::map<std::string, std::string>{{kMe, "1"}, {kOnlineColleague, "1"}, {kBusyColleague, "2"}}));
}

TEST_F(DemoSiteAnswers, EndingMyChatEndsItAtOnceAndOnlyMine)
{
    EXPECT_EQ(me->Command("cmd=309&visitorID=D1001&popSurvey=0"), "1");
    // The command was answered with "1" although nothing ended, so the poll is the proof, not the
    // reply.
    EXPECT_TRUE(me->Poll().empty()) << "a browsing visitor has no chat to end";

    EXPECT_EQ(me->Command("cmd=309&visitorID=D1000&popSurvey=1"), "1");
    const std::vector<Message> ended = me->Poll();
    ASSERT_EQ(Types(ended), std::vector<std::string>{"806"}) << "without waiting for a step";
    EXPECT_EQ(ended[0]["id"], "D1000");
    EXPECT_EQ(ended[0]["ptp"], "2") << "the chat ended; the visitor is still on the site";

    me->Command("cmd=309&visitorID=D1000&popSurvey=0");
    EXPECT_TRUE(me->Poll().empty()) << "an ended chat ends once";
}

TEST_F(DemoSiteAnswers, AColleagueAnswersATransferAfterAMoment)
{
    const struct
    {
        const char* to;
        const char* answer;
        const char* reason;
    } cases[] = {
        {kOnlineColleague, "802", ""},
        {kBusyColleague, "805", "不好意思，我这边正忙，请转给其他同事。"},
        {"op-nobody", "805", "对方不在线，无法接受传送。"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.to);
        // Each case has its own server and chatting visitor, so a chat that moved to a colleague
        // in one case cannot touch the next.
        CS::ChatSim server;
        ASSERT_TRUE(server.Start());
        CS::DemoSite crowd(server, kMe, CS::DemoSite::kStepMs, CS::DemoSite::Crowd{.visitors = 1, .chats = 1});
        crowd.Step();
        Operator op(server);
        op.Poll();

        EXPECT_EQ(op.Command(std::string("cmd=311&visitorID=D1000&operatorID=") + c.to), "1");
        for (int step = 1; step < CS::DemoSite::kStepsToAnswer; ++step) {
            crowd.Step();
            EXPECT_TRUE(op.Poll().empty());
        }
        crowd.Step();
        const std::vector<Message> answer = op.Poll();
        ASSERT_EQ(Types(answer), std::vector<std::string>{c.answer});
        // The transfer answers name the visitor in "vid", while the 806 of an ended chat names him
        // in "id".
        EXPECT_EQ(answer[0]["vid"], "D1000");
        if (std::string(c.answer) == "802") {
            EXPECT_EQ(answer[0]["oid"], c.to) << "the chat is the colleague's now";
            EXPECT_EQ(answer[0]["mid"], "MD1000") << "the same chat";
            op.Command("cmd=309&visitorID=D1000&popSurvey=0");
            EXPECT_TRUE(op.Poll().empty()) << "nor can I end it any more";
        } else {
            EXPECT_EQ(answer[0].inner, c.reason);
            op.Command("cmd=309&visitorID=D1000&popSurvey=0");
            EXPECT_EQ(Types(op.Poll()), std::vector<std::string>{"806"}) << "a refused chat stays mine";
        }
        // Four times the delay of one answer, so a repeated answer would have had time to come.
        for (int step = 0; step < 4 * CS::DemoSite::kStepsToAnswer; ++step)
            crowd.Step();
        EXPECT_TRUE(op.Poll().empty()) << "one answer per transfer";
    }
}

TEST_F(DemoSiteAnswers, AnEndedChatTakesNoTransferAnswer)
{
    // No step lies between the transfer and the end, so the colleague's answer is still due when
    // the chat is gone.
    me->Command("cmd=311&visitorID=D1000&operatorID=op-li");
    me->Command("cmd=309&visitorID=D1000&popSurvey=0");
    // Takes away the 806 of the ended chat, so that the last poll can be expected empty.
    me->Poll();
    for (int step = 0; step < 2 * CS::DemoSite::kStepsToAnswer; ++step)
        site->Step();
    EXPECT_TRUE(me->Poll().empty());
}

TEST_F(DemoSiteAnswers, InvitedVisitorsAcceptAndRefuseInTurn)
{
    // All three invitations go out before the next step, so their answers fall due in the same
    // step and come in one poll.
    EXPECT_EQ(me->Command("cmd=314&visitorID=D1000"), "1");
    EXPECT_EQ(me->Command("cmd=314&visitorID=D1001"), "1");
    EXPECT_EQ(me->Command("cmd=314&visitorID=D1002"), "1");
    const std::vector<Message> answers = StepsUntilAnswered();
    ASSERT_EQ(Types(answers), (std::vector<std::string>{"802", "826"})) << "the one already chatting gives no answer";
    EXPECT_EQ(answers[0]["vid"], "D1001");
    EXPECT_EQ(answers[0]["oid"], kMe) << "the first accepts: a chat with me";
    EXPECT_EQ(answers[1]["vid"], "D1002") << "the next refuses";

    me->Command("cmd=309&visitorID=D1001&popSurvey=0");
    EXPECT_EQ(Types(me->Poll()), std::vector<std::string>{"806"}) << "the accepted invitation is my chat";
}

// A chatting visitor of the living site, picked from the queue; nullopt when none asked in time.
std::optional<std::string> PickAWaitingVisitor(CS::DemoSite& site, Operator& op)
{
    for (int step = 0; step < 30; ++step) {
        site.Step();
        for (const Message& message : op.Poll())
            if (message.tp == "801") {
                // Returning here drops the rest of this poll, and lastTime_ has already passed it,
                // so those messages are not seen again.
                op.Command("cmd=308&visitorID=" + message["vid"]);
                return message["vid"];
            }
    }
    return std::nullopt;
}

// What the visitor does over the next `steps`, the operator answering every line.
std::vector<Message> Follow(CS::DemoSite& site, Operator& op, const std::string& visitor, int steps)
{
    std::vector<Message> seen;
    for (int step = 0; step < steps; ++step) {
        site.Step();
        for (Message& message : op.Poll()) {
            // Types name the visitor differently: 802 in "vid", 813 in "fid" as its writer, 806 in
            // "id".
            if (message["vid"] != visitor && message["fid"] != visitor && message["id"] != visitor)
                continue;
            // The answer goes out before the next Step, so the server has it when the site moves
            // on.
            if (message.tp == "813")
                op.Command("cmd=304&visitorID=" + visitor);
            seen.push_back(std::move(message));
        }
    }
    return seen;
}

TEST(DemoSiteInvitation, AnInvitedVisitorAnswersBeforeLeaving)
{
    CS::ChatSim sim;
    ASSERT_TRUE(sim.Start());
    CS::DemoSite site(sim, kMe);
    Operator me(sim);
    // The first visitor browses and would leave at the next step.
    for (int step = 0; step < 23; ++step)
        site.Step();
    me.Poll();
    me.Command("cmd=314&visitorID=D1000");
    std::vector<std::string> answers;
    for (int step = 0; step < CS::DemoSite::kStepsToAnswer; ++step) {
        site.Step();
        // Both attributes are looked at so that a departure, an 806 with "id", would show up
        // beside the 802 and fail the comparison.
        for (const Message& message : me.Poll())
            if (message["vid"] == "D1000" || message["id"] == "D1000")
                answers.push_back(message.tp);
    }
    EXPECT_EQ(answers, std::vector<std::string>{"802"});
}

// The living site with a visitor I picked from the queue, who has written his first line.
class DemoSiteLiving : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(sim.Start());
        site.emplace(sim, kMe);
        me.emplace(sim);
        const std::optional<std::string> picked = PickAWaitingVisitor(*site, *me);
        // A fatal failure in SetUp keeps the test body from running, and the optional is read only
        // once it is known to be set.
        ASSERT_TRUE(picked);
        visitor = *picked;
        // Two steps are enough for the chat to begin (802) and the first line to come (813); the
        // tests below start from there.
        ASSERT_EQ(Types(Follow(*site, *me, visitor, 2)), (std::vector<std::string>{"802", "813"}));
    }

    CS::ChatSim sim;
    std::optional<CS::DemoSite> site;
    std::optional<Operator> me;
    std::string visitor;
};

TEST_F(DemoSiteLiving, AVisitorWhoseChatIEndedWritesNoMoreAndLeaves)
{
    me->Command("cmd=309&visitorID=" + visitor + "&popSurvey=0");
    // The end was queued before the first step here, so it comes first; forty steps leave time for
    // the visitor to go.
    const std::vector<Message> after = Follow(*site, *me, visitor, 40);
    ASSERT_FALSE(after.empty());
    EXPECT_EQ(after.front().tp, "806");
    EXPECT_EQ(after.front()["ptp"], "2");
    EXPECT_EQ(after.back().tp, "806");
    EXPECT_EQ(after.back()["ptp"], "0") << "the visitor leaves in time";
    for (const Message& message : after)
        EXPECT_NE(message.tp, "813") << "no line after the end";
}

TEST_F(DemoSiteLiving, ATransferredVisitorStopsWritingToMeAndEndsWithTheColleague)
{
    me->Command("cmd=311&visitorID=" + visitor + "&operatorID=" + kOnlineColleague);
    std::vector<std::string> types;
    // An 806 is joined with its "ptp", so the end of a chat, "806:2", and the departure, "806:0",
    // can be told apart.
    for (const Message& message : Follow(*site, *me, visitor, 30))
        types.push_back(message.tp + (message.tp == "806" ? ":" + message["ptp"] : ""));
    // At most one line crossed the transfer; then the colleague's chat, its end, and the visitor goes.
    if (!types.empty() && types.front() == "813")
        types.erase(types.begin());
    EXPECT_EQ(types, (std::vector<std::string>{"802", "806:2", "806:0"}));
}

} // namespace

// The living site's online colleague: notes to me now and then, and a chat of hers offered to me that
// becomes mine only when I accept.
TEST(DemoSiteColleague, WritesToMeAndOffersAChatThatIsMineOnceAccepted)
{
    CS::ChatSim sim;
    ASSERT_TRUE(sim.Start());
    CS::DemoSite site(sim, kMe);
    Operator me(sim);
    std::vector<Message> seen;
    // Records every message up to the wanted one and returns at once, so after a true result
    // seen.back() is the match. What followed it in the same poll is lost.
    const auto stepUntil = [&](const std::function<bool(const Message&)>& wanted, std::int64_t steps) {
        for (std::int64_t step = 0; step < steps; ++step) {
            site.Step();
            for (Message& message : me.Poll()) {
                seen.push_back(message);
                if (wanted(message))
                    return true;
            }
        }
        return false;
    };
    ASSERT_TRUE(stepUntil([](const Message& m) { return m.tp == "825"; }, CS::DemoSite::kStepsBetweenNotes));
    EXPECT_EQ(seen.back()["fid"], kOnlineColleague);
    EXPECT_FALSE(seen.back().inner.empty());

    ASSERT_TRUE(stepUntil([](const Message& m) { return m.tp == "823"; }, CS::DemoSite::kStepsBetweenOffers));
    // A copy, since seen is cleared further down and a reference into it would dangle.
    const Message offer = seen.back();
    EXPECT_EQ(offer["oid"], kOnlineColleague);
    const std::string visitor = offer["vid"];
    // Searches from the first step on, as seen was not cleared after the note.
    const auto chat = std::find_if(seen.begin(), seen.end(),
                                   [&](const Message& m) { return m.tp == "802" && m["vid"] == visitor; });
    ASSERT_NE(chat, seen.end()) << "she chats with the visitor before she offers the chat";
    EXPECT_EQ((*chat)["oid"], kOnlineColleague);

    // The offer waits for me; the answer makes the chat mine.
    seen.clear();
    // The condition is never met, so this runs all ten steps and just collects.
    stepUntil([](const Message&) { return false; }, 10);
    EXPECT_TRUE(std::none_of(seen.begin(), seen.end(), [&](const Message& m) { return m["vid"] == visitor; }));
    EXPECT_EQ(me.Command("cmd=312&operatorID=" + std::string(kOnlineColleague) + "&visitorID=" + visitor +
                         "&accept=1&view=0"),
              "1");
    site.Step();
    const std::vector<Message> after = me.Poll();
    const auto mine = std::find_if(after.begin(), after.end(),
                                   [&](const Message& m) { return m.tp == "802" && m["vid"] == visitor; });
    ASSERT_NE(mine, after.end());
    EXPECT_EQ((*mine)["oid"], kMe);
}

// An offer nobody answers ends as a server ends it: the colleague takes the chat back (her 802), ends
// it and the visitor leaves, so no client keeps offering it.
TEST(DemoSiteColleague, TakesAnUnansweredOfferBackAndEndsTheChat)
{
    CS::ChatSim sim;
    ASSERT_TRUE(sim.Start());
    CS::DemoSite site(sim, kMe);
    Operator me(sim);
    std::string visitor;
    for (std::int64_t step = 0; step < CS::DemoSite::kStepsBetweenOffers && visitor.empty(); ++step) {
        site.Step();
        for (const Message& message : me.Poll())
            if (message.tp == "823")
                visitor = message["vid"];
    }
    ASSERT_FALSE(visitor.empty());
    std::vector<std::string> types;
    // Ten steps beyond the time the offer stays open leave room for the take-back, the end and the
    // departure.
    for (int step = 0; step < CS::DemoSite::kStepsOfferOpen + 10; ++step) {
        site.Step();
        for (const Message& message : me.Poll())
            if (message["vid"] == visitor || message["id"] == visitor)
                types.push_back(message.tp + (message.tp == "802" ? ":" + message["oid"] : "") +
                                (message.tp == "806" ? ":" + message["ptp"] : ""));
    }
    EXPECT_EQ(types, (std::vector<std::string>{std::string("802:") + kOnlineColleague, "806:2", "806:0"}));
}
