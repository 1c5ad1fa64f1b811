/*
 * Exercises the clock that runs over the visitor queue, from its text and spread helpers up to the
 * cells a view repaints. The first tests call QueueClock's functions on hand-built visitor maps,
 * with no form. The fixture tests then stop the form's own timer and raise its timeout by hand, so
 * a tick stands for one second and nothing waits for real time. Visitors, operator status and
 * settings are set up before a tick; afterwards the tests read the visitors' counters, the
 * commands sent, the queue model, the tray icon and the recorded sounds.
 */
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QMetaObject>
#include <QPaintEvent>
#include <QRegion>
#include <QTableView>
#include <QTimer>

#include <gtest/gtest.h>

#include "app/alertconfig.h"
#include "app/autoresponseconfigurator.h"
#include "app/filterconfig.h"
#include "business/activity.h"
#include "business/chatinfo.h"
#include "business/operator.h"
#include "business/visitor.h"
#include "comm/down/configmsg.h"
#include "comm/up/lmupcommanddefine.h"
#include "platform/fakesound.h"
#include "platform/qt/cooltrayicon.h"
#include "ui/common/eventhook.h"
#include "ui/main/queueclock.h"
#include "ui/main/visitorqueue.h"
#include "ui/main/visitorqueuemodel.h"
#include "mainformagentfixture.h"

using namespace Kelmaride::Quorlex;
namespace Platform = Kelmaride::Platform;

namespace {

using namespace MainFormTesting;

// An entry time that is easy to recognise: a borrowed page must carry this value, not the time of
// the tick.
constexpr std::int64_t kEntered = 1700000000000;

TEST(QueueClockTexts, ElapsedTimeStartsAgainAfterADayAndAStoppedCountShowsNothing)
{
    // The count wraps at 86400 seconds: 90061 is 86400 + 3661, so it reads like 3661. A count of
    // -1 means the count is stopped, and gives an empty text rather than zeros.
    const std::pair<std::int64_t, std::u16string> cases[] = {
        {0, u"00:00:00"},     {59, u"00:00:59"}, {3661, u"01:01:01"}, {86399, u"23:59:59"},
        {86400, u"00:00:00"}, {90061, u"01:01:01"}, {-1, u""},
    };
    for (const auto& [seconds, text] : cases)
        EXPECT_EQ(ElapsedText(seconds), text) << seconds;
}

TEST(QueueClockTexts, TheAutomaticPickSpreadsOverTheTimeOutUpToFiveSeconds)
{
    // Time-outs from 1 to 5 are their own spread. Below 1 and above 5 the spread is 5, so it is
    // never zero even for a zero or negative time-out.
    const std::pair<std::int32_t, int> cases[] = {{-2, 5}, {0, 5}, {1, 1}, {3, 3}, {5, 5}, {6, 5}, {30, 5}};
    for (const auto& [timeout, spread] : cases)
        EXPECT_EQ(QueueClock::AutoPickSpread(timeout), spread) << timeout;
}

// The passes as written: the counted visitors walked over the map again and again.
const Visitor* LenderAsWritten(const BusinessAgent::VisitorMap& map, const Visitor* visitor)
{
    const auto counted = [](const Visitor& v) { return v.state != VISITOR_STATE_CLOSINGOPERATOR; };
    // After the walk, a is one more than the counted visitors ahead of the given one, and b is one
    // more than all counted visitors.
    int a = 1, b = 1;
    bool before = true;
    for (const auto& [id, v] : map) {
        // Cleared before the test for counted visitors, so the visitor does not add itself to a,
        // and a closing visitor still marks its place in the map.
        if (v.get() == visitor)
            before = false;
        if (!counted(*v))
            continue;
        a += before ? 1 : 0;
        ++b;
    }
    // Positions start at 1. With a = 1 the target is 0, which no position equals, so this pass
    // finds nobody and the middle visitor decides.
    int i = 1, target = a / 2;
    for (const auto& [id, v] : map) {
        if (!counted(*v))
            continue;
        if (i == target) {
            if (!v->currentPageTitle.empty())
                return v.get();
            // An untitled visitor at the target moves it on by the same step: a = 4 tries
            // positions 2, 4, 6 and so on to the end of the map.
            target += a / 2;
        }
        ++i;
    }
    int j = 1;
    for (const auto& [id, v] : map) {
        if (!counted(*v))
            continue;
        // The middle visitor is the last chance. If it has no title the answer is null; the search
        // does not go on to its neighbours.
        if (j == b / 2)
            return v->currentPageTitle.empty() ? nullptr : v.get();
        ++j;
    }
    // Reached when no visitor is counted: b is then 1 and b / 2 is 0. With at least one counted
    // visitor, b / 2 lies between 1 and their number, so the loop above returns.
    return nullptr;
}

// One visitor per letter, in map order: T titled, - without a title, C closing for an operator, c the
// same with a title.
BusinessAgent::VisitorMap MapOf(const std::string& letters)
{
    BusinessAgent::VisitorMap map;
    for (std::size_t i = 0; i < letters.size(); ++i) {
        // Starting at 10 gives the IDs two digits, so their order as strings matches the order of
        // the letters.
        const std::string id = "v" + std::to_string(10 + i);
        auto visitor = std::make_unique<Visitor>(id);
        visitor->state = letters[i] == 'C' || letters[i] == 'c' ? VISITOR_STATE_CLOSINGOPERATOR : VISITOR_STATE_SURFER;
        if (letters[i] == 'T' || letters[i] == 'c') {
            visitor->currentPageTitle = u"page of " + Platform::Utf8ToUtf16(id);
            visitor->currentPageUrl = u"http://shop/" + Platform::Utf8ToUtf16(id);
        }
        map.emplace(id, std::move(visitor));
    }
    return map;
}

// Finds the visitor's index among all visitors, closing ones included, and turns it into a place
// among the counted ones with PlaceOf before asking PageLender. An empty result means no lender,
// while "?" means the ID is not in the map, so a mistyped case cannot pass as one without a
// lender.
std::string LenderOf(const BusinessAgent::VisitorMap& map, const std::string& id)
{
    const QueueClock::VisitorOrder order(map);
    for (std::size_t i = 0; i < order.All().size(); ++i)
        if (order.All()[i]->visitorID == id) {
            const Visitor* lender = QueueClock::PageLender(order.Counted(), order.PlaceOf(i));
            return lender != nullptr ? lender->visitorID : "";
        }
    return "?";
}

TEST(PageLender, TakesThePageOfTheVisitorThePassesReach)
{
    struct Case
    {
        std::string map;
        std::string visitor;
        std::string lender;
    };
    // Traced for "T----T--" and v13: three counted visitors come before it, so a = 4. Positions 2
    // and 4 are untitled, and position 6 is v15, which lends. In "T-----T-" the titles sit at
    // positions 1 and 7, which the step misses, and the middle, 9 / 2 = 4, is untitled.
    const Case cases[] = {
        // a = 1: only the third pass, the visitor at b / 2.
        {"-T--", "v10", "v11"},
        {"--T-", "v10", ""},
        // a = 2: every counted visitor in turn.
        {"---T", "v11", "v13"},
        {"----", "v11", ""},
        // a = 4: positions 2, 4, ...; then the middle.
        {"T----T--", "v13", "v15"},
        {"T-----T-", "v13", ""},
        {"--T---", "v13", "v12"},
        // Closing visitors count nowhere, titled or not.
        {"CcC-T", "v13", ""},
        {"-cT-", "v13", "v12"},
        // The visitor itself may lend: its page changed without a trail entry.
        {"-T", "v11", "v11"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.map + " " + c.visitor);
        const BusinessAgent::VisitorMap map = MapOf(c.map);
        EXPECT_EQ(LenderOf(map, c.visitor), c.lender);
        // The slow version is held to the same table, so it can serve as the yardstick for the
        // exhaustive test that follows.
        const Visitor* written = LenderAsWritten(map, map.at(c.visitor).get());
        EXPECT_EQ(written != nullptr ? written->visitorID : "", c.lender);
    }
}

TEST(PageLender, AgreesWithThePassesAsWrittenOnEverySmallMap)
{
    const std::string letters = "T-Cc";
    // Lengths 1 to 6 over four letters give 4 + 16 + 64 + 256 + 1024 + 4096 = 5460 maps, and each
    // visitor of each map is asked about.
    for (std::size_t length = 1; length <= 6; ++length) {
        std::size_t combinations = 1;
        for (std::size_t i = 0; i < length; ++i)
            combinations *= letters.size();
        for (std::size_t n = 0; n < combinations; ++n) {
            std::string text;
            // Reads n as a number in base 4, lowest digit first, so each n gives a different map.
            // For length 2, n = 6 has the digits 2 and 1, which makes "C-".
            for (std::size_t rest = n, i = 0; i < length; ++i, rest /= letters.size())
                text += letters[rest % letters.size()];
            const BusinessAgent::VisitorMap map = MapOf(text);
            const QueueClock::VisitorOrder order(map);
            // Both sides point into the same map, so comparing pointers compares the visitors
            // themselves.
            for (std::size_t i = 0; i < order.All().size(); ++i)
                ASSERT_EQ(QueueClock::PageLender(order.Counted(), order.PlaceOf(i)),
                          LenderAsWritten(map, order.All()[i]))
                    << text << " " << i;
        }
    }
}

TEST(TickVisitors, HoldsTheVisitorsWithWorkInMapOrderUntilOneComesGoesOrChangesState)
{
    BusinessAgent::VisitorMap map;
    const auto add = [&map](const std::string& id, std::int32_t state, bool trail) {
        auto visitor = std::make_unique<Visitor>(id);
        visitor->state = state;
        if (trail)
            visitor->tracingInfos.push_back(std::make_unique<Visitor::TracingInfo>(u"http://shop/", u"Shop", "1"));
        map.emplace(id, std::move(visitor));
    };
    add("a", VISITOR_STATE_SURFER, true);
    add("b", VISITOR_STATE_WAITFOR, true);
    add("c", VISITOR_STATE_SURFER, false);
    add("d", VISITOR_STATE_CHATWITHME, true);
    add("e", VISITOR_STATE_CHATWITHOTHERS, true);
    add("f", VISITOR_STATE_TRANSFERTOME, true);
    add("g", VISITOR_STATE_TRANSFERTOOTHERS, true);
    QueueClock::TickVisitors due;
    const auto entries = [&] {
        std::vector<std::pair<std::string, std::size_t>> found;
        for (const auto& [visitor, index] : due.Of(map))
            found.emplace_back(visitor->visitorID, index);
        return found;
    };
    using Entries = std::vector<std::pair<std::string, std::size_t>>;
    // The number beside each ID is the visitor's place in the whole map, not in this list. The
    // surfer a and the colleague's chat e have a trail and nothing to count, so they are left out;
    // c is a surfer too, but is listed because it has no trail.
    const Entries first = {{"b", 1}, {"c", 2}, {"d", 3}, {"f", 5}, {"g", 6}};
    EXPECT_EQ(entries(), first);

    // Nobody said a state changed: the list stands, without a walk over the map.
    map.at("a")->state = VISITOR_STATE_WAITFOR;
    EXPECT_EQ(entries(), first);
    due.Invalidate();
    EXPECT_EQ(entries(), (Entries{{"a", 0}, {"b", 1}, {"c", 2}, {"d", 3}, {"f", 5}, {"g", 6}}));

    // A visitor more moves the places after it, even unannounced.
    add("0", VISITOR_STATE_SURFER, true);
    // The new visitor sorts first and takes place 0. As a surfer with a trail it is not listed
    // itself, yet each listed place goes up by one, so indexes kept from before would point at the
    // wrong visitors.
    EXPECT_EQ(entries(), (Entries{{"a", 1}, {"b", 2}, {"c", 3}, {"d", 4}, {"f", 6}, {"g", 7}}));
}

class QueueClockTest : public MainFormAgentTest
{
protected:
    QueueClockTest()
    {
        // With the real timer stopped, the counters move when a test calls Tick and not while it
        // is busy with something else.
        form->Timer_Clock->stop();
        // A fixed seed makes the random part of the automatic pick repeatable from run to run.
        form->SeedClockRandom(7);
        agent.GetMyOperator()->status = OPERATOR_STATUS_ONLINE;
        std::string popups, audios;
        // Both settings take one line for each alert kind, so the strings are built to the full
        // number of kinds.
        for (std::size_t kind = 0; kind < AppConfig::kAlertKindCount; ++kind) {
            popups += "0\r\n";
            audios += "AudioType=1__OnVisitorWaitForChatting\r\n";
        }
        AppConfig::GetAlertConfig().SetPopups(popups);
        AppConfig::GetAlertConfig().SetAudios(audios);
        // Both automatic actions start switched off, so a test that does not ask for them sees no
        // pick or message caused by its ticks.
        responses().autoPick = false;
        responses().autoMessage = false;
    }
    AutoResponseConfigurator& responses() { return *form->FAutoResponse; }
    // Raises the timer's timeout by name through the meta-object system. In the same thread the
    // connected slots run before the call returns, so results can be read straight after.
    void Tick(int times = 1)
    {
        for (int i = 0; i < times; ++i)
            QMetaObject::invokeMethod(form->Timer_Clock, "timeout");
    }
    // Goes through the agent's message handler, as a configuration from the server would. In these
    // tests the value acts as the number of chats the operator can hold at once.
    void SetAbility(std::int32_t ability)
    {
        auto config = std::make_unique<ConfigMsg>();
        config->ability = ability;
        agent.LMDownMessageHandler(std::move(config));
    }
    // Reads the queue behind the model rather than the filtered proxy, so it works for a row the
    // filter hides and does not depend on the view's order.
    std::u16string WaitCell(const Visitor* visitor) const
    {
        return form->FQueueModel->Queue().CellText(form->FindQueueRowByVisitorId(visitor->visitorID),
                                                   kQueueColWaitTime);
    }
    int Icon(const Visitor* visitor) const
    {
        return form->FQueueModel->Queue().Row(form->FindQueueRowByVisitorId(visitor->visitorID)).icon;
    }
    // Counts over everything in sent, so a test that runs several rounds must clear sent before
    // each one.
    int Picks() const
    {
        int picks = 0;
        for (const auto& command : sent)
            picks += command->command == LM_U_CMD_PICKVISITOR;
        return picks;
    }

    Platform::RecordingSound sound;
};

TEST_F(QueueClockTest, AWaitingVisitorIsPickedAfterTheTimeOutPlusARandomSpreadOnlyWhenIAmFree)
{
    struct Case
    {
        std::int32_t timeout;
        std::int32_t status;
        int chatsOfMine; // the last one still being picked
        std::int32_t ability;
        bool picked;
    };
    // A pick needs the online status and fewer chats than the ability: 2 of 3 still picks, 3 of 3
    // and 1 of 1 do not, and an ability of 0 allows none even with no chat open.
    const Case cases[] = {
        {0, OPERATOR_STATUS_ONLINE, 0, 3, true},  {3, OPERATOR_STATUS_ONLINE, 2, 3, true},
        {8, OPERATOR_STATUS_ONLINE, 1, 3, true},  {30, OPERATOR_STATUS_ONLINE, 0, 1, true},
        {3, OPERATOR_STATUS_BUSY, 0, 3, false},   {3, OPERATOR_STATUS_AWAY, 0, 3, false},
        {3, OPERATOR_STATUS_HIDDEN, 0, 3, false}, {3, OPERATOR_STATUS_ONLINE, 3, 3, false},
        {0, OPERATOR_STATUS_ONLINE, 1, 1, false}, {8, OPERATOR_STATUS_ONLINE, 0, 0, false},
    };
    int round = 0;
    for (const Case& c : cases) {
        // The moment of the pick is random within the spread, so each case runs with several seeds
        // and checks the range, not one exact second.
        for (std::uint32_t seed = 1; seed <= 4; ++seed) {
            SCOPED_TRACE(testing::Message() << c.timeout << " status " << c.status << " chats " << c.chatsOfMine
                                            << "/" << c.ability << " seed " << seed);
            form->SeedClockRandom(seed);
            // Visitors of earlier rounds remain known to the agent as offline, so each round needs
            // IDs of its own.
            const std::string tag = std::to_string(++round) + "_";
            for (int chat = 0; chat < c.chatsOfMine; ++chat)
                Arrive("c" + tag + std::to_string(chat),
                       chat + 1 == c.chatsOfMine ? VISITOR_STATE_PICKING : VISITOR_STATE_CHATWITHME, true);
            Visitor* waiting = Arrive("w" + tag, VISITOR_STATE_WAITFOR);
            agent.GetMyOperator()->status = c.status;
            responses().autoPick = true;
            responses().autoPickTimeout = c.timeout;
            SetAbility(c.ability);
            // Cleared after the arrivals and the configuration, so the picks counted below come
            // from the ticks alone.
            sent.clear();

            // A time-out of 3 gives 3 + 3 = 6 as the last possible second; a time-out of 30 gives
            // 30 + 5 = 35.
            const int latest = c.timeout + QueueClock::AutoPickSpread(c.timeout);
            int pickedAt = 0;
            // Runs three seconds past the last possible pick, so a case that must not pick is
            // watched beyond the point where it could have. A pick ends the loop and leaves its
            // second in pickedAt; 0 means none happened.
            for (int second = 1; second <= latest + 3 && pickedAt == 0; ++second) {
                Tick();
                if (waiting->state == VISITOR_STATE_PICKING)
                    pickedAt = second;
            }
            if (c.picked) {
                // The time-out itself is too early: even the shortest random part adds a second.
                EXPECT_GT(pickedAt, c.timeout);
                EXPECT_LE(pickedAt, latest);
                EXPECT_EQ(waiting->waitingSeconds, 0);
                EXPECT_EQ(Picks(), 1);
            } else {
                EXPECT_EQ(pickedAt, 0);
                EXPECT_EQ(waiting->waitingSeconds, latest + 3);
                EXPECT_EQ(WaitCell(waiting), ElapsedText(latest + 3));
                EXPECT_EQ(Picks(), 0);
            }
            // The next case's visitors count alone.
            for (const auto& [id, visitor] : agent.GetVisitors())
                if (visitor->state != VISITOR_STATE_OFFLINE)
                    agent.SetVisitorState(visitor.get(), VISITOR_STATE_OFFLINE);
        }
    }
}

TEST_F(QueueClockTest, ATickPicksNoMoreThanTheChatsLeftFree)
{
    Arrive("c1", VISITOR_STATE_CHATWITHME, true);
    Visitor* first = Arrive("w1", VISITOR_STATE_WAITFOR);
    Visitor* second = Arrive("w2", VISITOR_STATE_WAITFOR);
    // 100 seconds exceed 3 plus a spread of at most 3, so both visitors are due in the same tick
    // whatever the random draw. The ability of 2 less the one open chat leaves a single place.
    first->waitingSeconds = second->waitingSeconds = 100;
    responses().autoPick = true;
    responses().autoPickTimeout = 3;
    SetAbility(2);

    Tick();
    EXPECT_EQ(Picks(), 1);
    EXPECT_EQ(first->state, VISITOR_STATE_PICKING);
    EXPECT_EQ(second->state, VISITOR_STATE_WAITFOR);
    // The one passed over keeps its state and goes on counting, so it is still due once a place
    // comes free.
    EXPECT_EQ(second->waitingSeconds, 101);
}

TEST_F(QueueClockTest, AnUnansweredChatGetsTheAutomaticMessageOncePerSilence)
{
    Visitor* ann = Arrive("v1", VISITOR_STATE_CHATWITHME, true);
    responses().autoMessage = true;
    responses().autoMessageTimeout = 60;
    // The tag checks that the message is escaped before it enters the chat's HTML, so the visitor
    // reads the characters and they do not act as markup.
    responses().message = "请稍等<b>";
    const auto myLines = [&] {
        std::vector<std::u16string> lines;
        for (const auto& item : ann->currentChat->GetItems())
            lines.push_back(item.html);
        return lines;
    };

    ann->unansweredSeconds = 0; // the visitor wrote
    // At exactly 60 the count equals the time-out and nothing is sent yet; the message goes on the
    // next tick, at 61.
    Tick(60);
    EXPECT_TRUE(myLines().empty());
    EXPECT_EQ(WaitCell(ann), u"00:01:00");
    Tick();
    ASSERT_EQ(myLines().size(), 1u);
    EXPECT_NE(myLines()[0].find(u"请稍等&lt;b&gt;"), std::u16string::npos);
    // Sending stops the count. The 120 ticks that follow leave it stopped, so no second message
    // goes out until something sets it back to 0.
    EXPECT_EQ(ann->unansweredSeconds, -1);
    Tick(120);
    EXPECT_EQ(myLines().size(), 1u);
    EXPECT_EQ(WaitCell(ann), u"");

    ann->unansweredSeconds = 0; // the visitor wrote again
    Tick(61);
    EXPECT_EQ(myLines().size(), 2u);
}

TEST_F(QueueClockTest, TheRotationWalksMyChatsByTheirWaitForMyAnswer)
{
    Visitor* shortest = Arrive("v1", VISITOR_STATE_CHATWITHME, true);
    Visitor* longest = Arrive("v2", VISITOR_STATE_CHATWITHME, true);
    Visitor* middle = Arrive("v3", VISITOR_STATE_CHATWITHME, true);
    shortest->unansweredSeconds = 5;
    longest->unansweredSeconds = 30;
    middle->unansweredSeconds = 10;
    Arrive("v4", VISITOR_STATE_WAITFOR);

    // The rotation keeps its position in this index between calls, so the test starts it from a
    // known place.
    form->FChatSwitchIndex = 0;
    std::vector<std::string> chosen;
    for (int call = 0; call < 4; ++call) {
        form->SelectNextChatByWaitRank();
        chosen.push_back(agent.GetCurVisitor() != nullptr ? agent.GetCurVisitor()->visitorID : "");
    }
    // Longest unanswered first: 30, 10, 5 seconds, then round to the longest again. The waiting
    // visitor v4 is no chat of the operator's and does not appear.
    EXPECT_EQ(chosen, (std::vector<std::string>{"v2", "v3", "v1", "v2"}));
}

TEST_F(QueueClockTest, AHiddenWaitingRowKeepsCountingAndShowsItsTimeWhenShown)
{
    Visitor* ann = Arrive("v1", VISITOR_STATE_WAITFOR);
    AppConfig::GetFilterConfig().SetViewWaitFor(false);
    form->InstallQueueFilter();
    ASSERT_FALSE(form->IsQueueRowShown("v1"));

    Tick(3);
    AppConfig::GetFilterConfig().SetViewWaitFor(true);
    form->InstallQueueFilter();
    ASSERT_TRUE(form->IsQueueRowShown("v1"));
    // Reads through the proxy, as the grid does, to show that the time counted while hidden
    // reaches the view.
    const QModelIndex shown =
        form->FQueueProxy->mapFromSource(form->FQueueModel->index(form->FindQueueRowByVisitorId("v1"), kQueueColWaitTime));
    EXPECT_EQ(shown.data().toString(), QStringLiteral("00:00:03"));
    EXPECT_EQ(ann->waitingSeconds, 3);
}

TEST_F(QueueClockTest, PendingWorkFlashesTheTrayAndRemindsUntilTakenThenAllStopsWithinATick)
{
    Platform::TCoolTrayIcon& tray = *form->CoolTrayIcon1;
    Visitor* ann = Arrive("v1", VISITOR_STATE_WAITFOR);
    Tick();
    EXPECT_TRUE(tray.CycleIcons());
    EXPECT_TRUE(form->Timer_RePlaySound->isActive());

    // A status report while flashing changes only the icon shown when it ends.
    agent.GetMyOperator()->status = OPERATOR_STATUS_BUSY;
    tray.SetIconIndex(OPERATOR_STATUS_BUSY);
    // The ticks do not advance the reminder's own timer, so its timeout is raised by hand. Three
    // rounds must give exactly three sounds; a tick that played one itself would break the count.
    for (int reminder = 0; reminder < 3; ++reminder) {
        Tick(15);
        EXPECT_TRUE(tray.CycleIcons());
        QMetaObject::invokeMethod(form->Timer_RePlaySound, "timeout");
    }
    EXPECT_EQ(sound.played, std::vector<std::string>(3, "resource:OnVisitorWaitForChatting"));

    Operator* lina = Colleague("op2", OPERATOR_STATUS_ONLINE);
    chats.push_back(std::make_unique<ChattingActivity>(0, ann, lina, false));
    // The colleague's chat is in place before the state changes, so whatever reacts to the change
    // finds it.
    ann->currentChat = chats.back().get();
    agent.SetVisitorState(ann, VISITOR_STATE_CHATWITHOTHERS);
    Tick();
    EXPECT_FALSE(tray.CycleIcons());
    // The status set during the flashing must survive it: the tray comes to rest on busy, not on
    // the icon it had when the flashing began.
    EXPECT_EQ(tray.IconIndex(), OPERATOR_STATUS_BUSY);
    EXPECT_FALSE(form->Timer_RePlaySound->isActive());
    EXPECT_EQ(sound.played.back(), "stop");
}

TEST_F(QueueClockTest, EveryKindOfPendingWorkFlashes)
{
    struct Case
    {
        const char* what;
        std::int32_t state;
        std::int32_t unread;
        bool flashes;
    };
    // Unread messages matter in chats of the operator's own, transfers she has offered included; a
    // surfer with 3 unread does not flash. Waiting visitors and offers flash with none unread.
    const Case cases[] = {
        {"waiting", VISITOR_STATE_WAITFOR, 0, true},
        {"offered to me", VISITOR_STATE_TRANSFERTOME, 0, true},
        {"my chat, unread", VISITOR_STATE_CHATWITHME, 2, true},
        {"my transfer, unread", VISITOR_STATE_TRANSFERTOOTHERS, 1, true},
        {"my chat, read", VISITOR_STATE_CHATWITHME, 0, false},
        {"browsing", VISITOR_STATE_SURFER, 3, false},
    };
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Visitor* visitor = Arrive("v" + std::to_string(++round), c.state, true);
        visitor->unreadCount = c.unread;
        Tick();
        EXPECT_EQ(form->CoolTrayIcon1->CycleIcons(), c.flashes);
        // Takes the case's visitor out of play and ticks once more, so the next case starts with a
        // tray at rest.
        agent.SetVisitorState(visitor, VISITOR_STATE_OFFLINE);
        Tick();
        EXPECT_FALSE(form->CoolTrayIcon1->CycleIcons());
    }
}

TEST_F(QueueClockTest, MarkingAVisitorAnsweredRedrawsItsOwnRowNotTheSelectedOne)
{
    Visitor* selected = Arrive("v1", VISITOR_STATE_CHATWITHME, true);
    Visitor* other = Arrive("v2", VISITOR_STATE_CHATWITHME, true);
    agent.SetCurVisitor(selected);
    ASSERT_EQ(form->SelectedQueueVisitor(), selected);
    selected->hasNewMessage = true;
    other->hasNewMessage = true;
    other->newChat = true;
    other->unreadCount = 4;
    other->unansweredSeconds = 12;
    // Gives the row of v2 something to lose. If the call worked on the selected row instead, this
    // icon would stay and v1 would lose its mark.
    form->FQueueModel->MutableQueue().SetIcon(form->FindQueueRowByVisitorId("v2"), kIconNewMessage);

    form->MarkVisitorAnswered(other);
    EXPECT_EQ(Icon(other), kIconChatWithMe);
    EXPECT_FALSE(other->hasNewMessage);
    EXPECT_FALSE(other->newChat);
    EXPECT_EQ(other->unreadCount, 0);
    EXPECT_EQ(other->unansweredSeconds, -1);
    // The selected row still has its news to blink with.
    EXPECT_EQ(Icon(selected), kIconChatWithMe);
    EXPECT_TRUE(selected->hasNewMessage);
}

TEST_F(QueueClockTest, AVisitorWithoutATrailTakesAPageOnTheTick)
{
    Visitor* lender = Arrive("v1", VISITOR_STATE_SURFER);
    lender->currentPageUrl = u"http://shop/shoes";
    lender->currentPageTitle = u"Shoes";
    // The trail entry keeps the lender from needing a page itself. For v2, one counted visitor
    // comes before it, so the step is 2 / 2 = 1 and the first position tried is v1.
    lender->tracingInfos.push_back(std::make_unique<Visitor::TracingInfo>(u"http://shop/shoes", u"Shoes", "1"));
    Visitor* alone = Arrive("v2", VISITOR_STATE_SURFER);
    alone->entryTime = kEntered;
    agent.SetCurVisitor(alone);

    Tick();
    EXPECT_EQ(alone->currentPageTitle, u"Shoes");
    EXPECT_EQ(alone->currentPageUrl, u"http://shop/shoes");
    ASSERT_EQ(alone->tracingInfos.size(), 1u);
    // The borrowed page is entered under the visitor's own entry time, in the trail and in the
    // visit alike.
    EXPECT_EQ(alone->tracingInfos.front()->time, kEntered);
    ASSERT_NE(alone->currentVisit, nullptr);
    ASSERT_EQ(alone->currentVisit->GetItems().size(), 1u);
    EXPECT_EQ(alone->currentVisit->GetItems().front().act, 1);
    EXPECT_EQ(alone->currentVisit->GetItems().front().time, kEntered);
    EXPECT_EQ(form->FQueueModel->Queue().CellText(form->FindQueueRowByVisitorId("v2"), kQueueColPage), u"Shoes");
    // The trail page follows the current visitor's new page.
    EXPECT_EQ(form->findChild<QTableView*>("AdvColumnGrid_TracingInfo")->model()->rowCount(), 1);

    // Nobody with a title: nothing changes, and the next tick tries again.
    Visitor* third = Arrive("v3", VISITOR_STATE_SURFER);
    lender->currentPageTitle.clear();
    // The borrower has a title by now and could lend in turn, so its title must go too. Its trail
    // entry stays, so it does not borrow again.
    alone->currentPageTitle.clear();
    Tick();
    EXPECT_TRUE(third->tracingInfos.empty());
    EXPECT_EQ(third->currentVisit, nullptr);
}

TEST_F(QueueClockTest, TheTickFollowsVisitorsThatArriveAndChangeState)
{
    Visitor* ann = Arrive("v1", VISITOR_STATE_SURFER);
    ann->tracingInfos.push_back(std::make_unique<Visitor::TracingInfo>(u"http://shop/", u"Shop", "1"));
    Tick();
    // A surfer with a trail is no work for the clock. The change of state has to make it rebuild
    // its list, or the two ticks below would not count.
    agent.SetVisitorState(ann, VISITOR_STATE_WAITFOR);
    Tick(2);
    EXPECT_EQ(ann->waitingSeconds, 2);
    EXPECT_EQ(WaitCell(ann), u"00:00:02");

    // The ID sorts before v1, so the arrival also moves v1 to another place in the map.
    Visitor* bob = Arrive("v0", VISITOR_STATE_CHATWITHME, true);
    bob->unansweredSeconds = 0;
    agent.SetVisitorState(ann, VISITOR_STATE_CHATWITHOTHERS);
    Tick();
    // Once a colleague has the chat, the waiting count stands where it was.
    EXPECT_EQ(ann->waitingSeconds, 2);
    EXPECT_EQ(WaitCell(bob), u"00:00:01");
    EXPECT_FALSE(form->CoolTrayIcon1->CycleIcons());
}

// The repaint a tick asks for, and the sort it keeps.
class QueueClockViewTest : public QueueClockTest
{
protected:
    std::vector<std::pair<int, int>> changedRows; // top and bottom row of each change told, in the wait column
    int otherColumns = 0;

    // Called after the arrivals, so the changes they cause are not recorded. A change that reaches
    // beyond the wait column is counted in otherColumns instead.
    void Record()
    {
        QObject::connect(form->FQueueModel, &QAbstractItemModel::dataChanged,
                         [this](const QModelIndex& top, const QModelIndex& bottom) {
                             if (top.column() == kQueueColWaitTime && bottom.column() == kQueueColWaitTime)
                                 changedRows.emplace_back(top.row(), bottom.row());
                             else
                                 ++otherColumns;
                         });
    }
    // Rows of the source model, the numbering dataChanged reports here; ShownIds follows the
    // proxy's sorted order instead.
    int Row(const std::string& id) const { return form->FindQueueRowByVisitorId(id); }
    std::vector<std::string> ShownIds() const
    {
        std::vector<std::string> ids;
        for (int row = 0; row < form->FQueueProxy->rowCount(); ++row)
            ids.push_back(form->FQueueProxy->index(row, kQueueColId).data().toString().toStdString());
        return ids;
    }
};

TEST_F(QueueClockViewTest, ATickTellsTheViewOfEachChangedWaitCellAloneNotOfTheRowsBetween)
{
    Arrive("v1", VISITOR_STATE_WAITFOR);
    for (const char* id : {"v2", "v3", "v4"})
        Arrive(id, VISITOR_STATE_SURFER);
    Visitor* chat = Arrive("v5", VISITOR_STATE_CHATWITHME, true);
    chat->unansweredSeconds = 0;
    Arrive("v6", VISITOR_STATE_CHATWITHME, true); // answered: its empty cell stays as it is
    Arrive("v7", VISITOR_STATE_WAITFOR);
    Record();

    Tick();
    // Three separate one-cell changes. A single range from v1 to v7 would make the view repaint
    // the surfers as well.
    const std::vector<std::pair<int, int>> cells = {{Row("v1"), Row("v1")}, {Row("v5"), Row("v5")}, {Row("v7"), Row("v7")}};
    EXPECT_EQ(changedRows, cells);
    EXPECT_EQ(otherColumns, 0);

    // Painted: the changed cells, not the surfers' rows between them.
    form->show();
    QTableView* grid = form->AdvColumnGrid_Queue;
    // Lets the first full paint happen before the hook is installed, so painted collects what the
    // next tick causes.
    QCoreApplication::processEvents();
    QRegion painted;
    EventHook::Install(grid->viewport(), QEvent::Paint,
                       [&](QEvent& event) { painted += static_cast<QPaintEvent&>(event).region(); });
    Tick();
    QCoreApplication::processEvents();
    const auto cellRect = [&](const char* id) {
        return grid->visualRect(form->FQueueProxy->mapFromSource(form->FQueueModel->index(Row(id), kQueueColWaitTime)));
    };
    const QRect waiting = cellRect("v1");
    ASSERT_FALSE(waiting.isEmpty());
    EXPECT_TRUE(painted.contains(waiting));
    EXPECT_FALSE(painted.intersects(cellRect("v3")));
    EXPECT_FALSE(painted.intersects(grid->visualRect(form->FQueueProxy->mapFromSource(form->FQueueModel->index(Row("v3"), kQueueColId)))));
}

TEST_F(QueueClockViewTest, AColumnWithMoreChangedRowsThanAScreenShowsIsToldOnce)
{
    // 70 waiting among 140.
    for (int i = 0; i < 140; ++i)
        Arrive("v" + std::to_string(100 + i), i % 2 == 0 ? VISITOR_STATE_WAITFOR : VISITOR_STATE_SURFER);
    Record();
    Tick();
    // One range from the first changed row to the last replaces 70 single changes. The last
    // waiting visitor has i = 138, hence v238; v239, a surfer, lies outside.
    EXPECT_EQ(changedRows, (std::vector<std::pair<int, int>>{{Row("v100"), Row("v238")}}));
    EXPECT_EQ(WaitCell(agent.FindVisitor("v238")), u"00:00:01");
}

TEST_F(QueueClockViewTest, SortedByTheWaitColumnATickReSortsItsChangedRowsOnce)
{
    Arrive("v1", VISITOR_STATE_WAITFOR);
    Arrive("v2", VISITOR_STATE_SURFER);
    // Puts v1 two seconds ahead of v3, which arrives next, so the two cannot tie in the sort.
    Tick(2);
    Arrive("v3", VISITOR_STATE_WAITFOR);
    Visitor* chat = Arrive("v4", VISITOR_STATE_CHATWITHME, true);
    chat->unansweredSeconds = 5;
    form->SortQueueByColumn(kQueueColWaitTime);
    ASSERT_EQ(form->FQueueModel->Queue().SortColumn(), kQueueColWaitTime);
    int sorts = 0;
    // Connected after the column was chosen, so the sort made by that choice is not counted.
    QObject::connect(form->FQueueProxy, &QAbstractItemModel::layoutChanged, [&sorts] { ++sorts; });
    Record();

    Tick();
    EXPECT_EQ(sorts, 1);
    // One range covers all changed rows, because each separate change in the sorted column could
    // start a sort of its own.
    EXPECT_EQ(changedRows, (std::vector<std::pair<int, int>>{{Row("v1"), Row("v4")}}));
    // Longest first; v2 shows no time.
    EXPECT_EQ(ShownIds(), (std::vector<std::string>{"v4", "v1", "v3", "v2"}));
}

} // namespace
