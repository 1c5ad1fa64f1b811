/*
 * Feeds visitor events to a BusinessAgent and checks what the main form makes of them: alerts,
 * queue cells, the page trail grid and the count of waiting visitors. VisitorNoticesTest puts a
 * RecordingForm in the form's place, so the alerts can be read back as data. WaitingSummaryTest
 * sends down messages through the agent's dispatcher and reads the count from the balloon's own
 * history. In both, the agent, the form and the visitors are shared by the steps of one test, so a
 * step starts from the state its predecessors left.
 */
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <QTableView>

#include <gtest/gtest.h>

#include "app/alertconfig.h"
#include "app/evalueconfig.h"
#include "business/activity.h"
#include "business/chatinfo.h"
#include "business/operator.h"
#include "business/visitor.h"
#include "comm/down/waitforacceptinfo.h"
#include "comm/up/lmupcommand.h"
#include "comm/up/lmupcommanddefine.h"
#include "platform/text.h"
#include "ui/balloons/balloon_s.h"
#include "ui/main/visitorqueue.h"
#include "ui/main/visitorqueuemodel.h"
#include "mainformagentfixture.h"
#include "recordingform.h"

using namespace Kelmaride::Quorlex;
namespace Platform = Kelmaride::Platform;

namespace {

using namespace MainFormTesting;

constexpr std::int64_t kTime = 1700000000000; // 06:13 at UTC+8

class VisitorNoticesTest : public MainFormAgentTest
{
protected:
    VisitorNoticesTest()
        : MainFormAgentTest([](BusinessAgent& agent) { return std::make_unique<RecordingForm>(nullptr, &agent); })
    {
    }
    // The cast holds because the factory passed to the base constructor makes a RecordingForm; a
    // fixture with another factory could not use it.
    RecordingForm& Form() const { return static_cast<RecordingForm&>(*form); }
    // Looks the row up again on each call, so a row that has moved in the queue is still found.
    // The visitor must be listed.
    std::u16string Cell(const Visitor* visitor, int column) const
    {
        return form->FQueueModel->Queue().CellText(form->FindQueueRowByVisitorId(visitor->visitorID), column);
    }
    // Appends straight to the visitor's own trail and tells the form nothing; a test has to report
    // a page or change the current visitor before the result shows. Callers add the oldest page
    // first, and the time is stored as decimal text in milliseconds.
    static void AddPage(Visitor* visitor, const std::u16string& url, const std::u16string& title, std::int64_t time)
    {
        visitor->tracingInfos.push_back(std::make_unique<Visitor::TracingInfo>(url, title, std::to_string(time)));
    }
    QTableView* Trail() const { return form->findChild<QTableView*>("AdvColumnGrid_TracingInfo"); }
    // Reads the display text of each column, which is what the operator sees. The row must exist,
    // so tests assert the row count first.
    std::vector<std::u16string> TrailRow(int row) const
    {
        std::vector<std::u16string> cells;
        for (int column = 0; column < Trail()->model()->columnCount(); ++column)
            cells.push_back(Trail()->model()->index(row, column).data().toString().toStdU16String());
        return cells;
    }
};

// The cases run in order on the same two people, and the expected texts depend on the names set
// here. The offered transfer arrives with HTML entities in its reason and must come out as plain
// characters, while the angle brackets in the page URL must pass through unchanged.
TEST_F(VisitorNoticesTest, EachReportRaisesItsAlert)
{
    Visitor* ann = Arrive("v1", VISITOR_STATE_SURFER);
    ann->card.na = u"Ann";
    Operator* lina = Colleague("op2", OPERATOR_STATUS_ONLINE);
    lina->name = u"李娜";
    struct Case
    {
        const char* what;
        std::function<void()> report;
        std::int32_t kind;
        std::u16string title;
        std::u16string message;
        std::string id;
    };
    const Case cases[] = {
        {"offered", [&] { agent.OnOperatorTransferChatToMe(lina, ann, "please&nbsp;take&lt;it&gt;"); }, 0,
         u"客服 李娜", u"转接对话理由:please take<it>", "v1"},
        // No chat of hers went to a colleague the server named: the refusal names her alone.
        {"transfer refused", [&] { agent.OnMyTransferRefused(ann, "busy"); }, 1, u"访客Ann的转接请求被拒绝",
         u"理由:busy", ""},
        {"transfer refused, no reason", [&] { agent.OnMyTransferRefused(ann, ""); }, 1, u"访客Ann的转接请求被拒绝",
         u"理由:", ""},
        {"invitation refused", [&] { agent.OnMyInviteRefused(ann); }, 2, u"访客 Ann 拒绝了您的邀请。", u"", ""},
        {"entered", [&] { agent.OnVisitorVisitingWeb(ann); }, 3, u"访客Ann进入网站。", u"", ""},
        {"chat with me", [&] { agent.OnVisitorChattingWithMe(ann); }, 4, u"访客Ann开始与您对话。", u"", ""},
        {"chat with another", [&] { agent.OnVisitorChattingWithOthers(ann, lina); }, 5, u"访客Ann与客服李娜开始对话。",
         u"", ""},
        {"left", [&] { agent.OnVisitorOffline(ann); }, 6, u"访客Ann离线了。", u"", ""},
        {"waiting", [&] { agent.OnVisitorWaitForChatting(ann); }, 7, u"访客Ann请求对话。", u"7", "v1"},
        {"page", [&] { agent.OnVisitorTracingInfo(ann, "http://shop/a?b=<c>"); }, 12, u"访客Ann正在访问页面:",
         u"http://shop/a?b=<c>", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this the previous case's alert would still be counted and the size check below
        // would fail from the second case on.
        Form().alerts.clear();
        c.report();
        // Has to be an assert: front() on an empty list is undefined, and a second alert for one
        // report is an error too.
        ASSERT_EQ(Form().alerts.size(), 1u);
        const RecordingForm::Alert& alert = Form().alerts.front();
        EXPECT_EQ(alert.kind, c.kind);
        EXPECT_EQ(alert.title, c.title);
        EXPECT_EQ(alert.message, c.message);
        EXPECT_EQ(alert.id, c.id);
    }
}

// A visitor whose entry time the display zone cannot show is listed whole, entered at her arrival.
TEST_F(VisitorNoticesTest, AVisitorWhoseEntryTimeCannotBeShownIsListedWholeAtHerArrival)
{
    // Milliseconds since 1970: 300000000000000 is about 9,500 years later, near the year 11476,
    // and -70000000000000 about 2,200 years earlier, well before the year 1.
    const struct
    {
        const char* name;
        std::int64_t entry;
    } times[] = {{"past the year 9999", 300000000000000}, {"before the year 1", -70000000000000}};
    int round = 0;
    for (const auto& t : times) {
        SCOPED_TRACE(t.name);
        // Gives e1, then e2, so the second round cannot find the visitor left by the first.
        const std::u16string id = u"e" + Platform::Utf8ToUtf16(std::to_string(++round));
        auto waiting = std::make_unique<WaitForAcceptInfo>();
        waiting->vid = id;
        waiting->vna = u"Ann";
        waiting->vtp = 3;
        waiting->etm = t.entry;
        agent.LMDownMessageHandler(std::move(waiting));
        Visitor* visitor = agent.FindVisitor(Platform::Utf16ToUtf8(id));
        ASSERT_NE(visitor, nullptr);
        EXPECT_EQ(visitor->state, VISITOR_STATE_WAITFOR);
        ASSERT_GE(form->FindQueueRowByVisitorId(visitor->visitorID), 0);
        EXPECT_EQ(Cell(visitor, kQueueColName), u"Ann");
        // The sent time has no form to show, yet the cell must hold some text.
        EXPECT_FALSE(Cell(visitor, kQueueColEnterTime).empty());
    }
}

TEST_F(VisitorNoticesTest, APageReportShowsTheTitleElseTheNewestTrailUrl)
{
    Visitor* ann = Arrive("v1", VISITOR_STATE_SURFER);
    AddPage(ann, u"http://shop/old", u"Old", kTime);
    AddPage(ann, u"http://shop/new", u"New", kTime + 1000);

    // Set before the report, because the column's text is taken from the visitor when the report
    // comes in.
    ann->currentPageTitle = u"<b>Shoes</b>";
    agent.OnVisitorTracingInfo(ann, "http://shop/shoes");
    EXPECT_EQ(Cell(ann, kQueueColPage), u"<b>Shoes</b>");

    // The visitor left the page: no alert, and the column falls back to the trail.
    Form().alerts.clear();
    ann->currentPageTitle.clear();
    agent.OnVisitorTracingInfo(ann, "");
    EXPECT_TRUE(Form().alerts.empty());
    EXPECT_EQ(Cell(ann, kQueueColPage), u"http://shop/new");

    // Nothing to show: the column keeps what it had.
    ann->tracingInfos.clear();
    agent.OnVisitorTracingInfo(ann, "");
    EXPECT_EQ(Cell(ann, kQueueColPage), u"http://shop/new");
}

TEST_F(VisitorNoticesTest, TheTrailGridShowsTheCurrentVisitorsTrailNewestFirstAsText)
{
    Visitor* ann = Arrive("v1", VISITOR_STATE_SURFER);
    Visitor* bob = Arrive("v2", VISITOR_STATE_SURFER);
    AddPage(ann, u"http://shop/1", u"<img src=x onerror=alert(1)>", kTime);
    AddPage(ann, u"http://shop/2", u"Two", kTime + 3600000);
    AddPage(bob, u"http://shop/b", u"Bob's", kTime);

    agent.SetCurVisitor(ann);
    // Kept across the visitor changes below, so the grid has to refill this one model; a replaced
    // model would leave the pointer stale.
    QAbstractItemModel* model = Trail()->model();
    ASSERT_NE(model, nullptr);
    ASSERT_EQ(model->columnCount(), 3);
    EXPECT_EQ(model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("页面标题"));
    EXPECT_EQ(model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("访问时间"));
    EXPECT_EQ(model->headerData(2, Qt::Horizontal).toString(), QStringLiteral("页面URL"));
    ASSERT_EQ(model->rowCount(), 2);
    // One hour after kTime, 3600000 ms, turns 06:13 into 07:13, and this later page comes first
    // although it was added last.
    EXPECT_EQ(TrailRow(0), (std::vector<std::u16string>{u"Two", u"07:13", u"http://shop/2"}));
    EXPECT_EQ(TrailRow(1), (std::vector<std::u16string>{u"<img src=x onerror=alert(1)>", u"06:13", u"http://shop/1"}));
    EXPECT_EQ(Trail()->selectionBehavior(), QAbstractItemView::SelectRows);

    agent.SetCurVisitor(bob);
    ASSERT_EQ(model->rowCount(), 1);
    EXPECT_EQ(TrailRow(0)[0], u"Bob's");

    // A change to no visitor leaves none of the last one's pages; a list change without one adds none.
    agent.SetCurVisitor(nullptr);
    EXPECT_EQ(model->rowCount(), 0);
    form->OnCurTracingListChangedImpl();
    EXPECT_EQ(model->rowCount(), 0);
}

// The balloons' real waiting summary, with the messages going through the agent's dispatcher.
class WaitingSummaryTest : public MainFormAgentTest
{
protected:
    WaitingSummaryTest()
    {
        std::string popups, audios;
        // Both settings take one line per alert kind, ended by CRLF, so the loop must cover the
        // full kind count. All kinds get the same values.
        for (std::size_t kind = 0; kind < AppConfig::kAlertKindCount; ++kind) {
            popups += "1\r\n";
            audios += "AudioType=0__\r\n";
        }
        AppConfig::GetAlertConfig().SetPopups(popups);
        AppConfig::GetAlertConfig().SetAudios(audios);
        lina = Colleague("op2", OPERATOR_STATUS_ONLINE);
    }
    template <class Message> std::unique_ptr<Message> Make(const char16_t* vid)
    {
        auto message = std::make_unique<Message>();
        message->time = kTime;
        message->vid = vid;
        message->vna = vid;
        message->vtp = 3;
        return message;
    }
    void Waits(const char16_t* vid) { agent.LMDownMessageHandler(Make<WaitForAcceptInfo>(vid)); }
    // The chat id is built from the visitor id, v3 giving Mv3, so a second call for the same
    // visitor and operator repeats the same chat rather than opening a new one.
    void ChatBegins(const char16_t* vid, const char16_t* oid)
    {
        auto chat = Make<ChaterInfo>(vid);
        chat->oid = oid;
        chat->mid = std::u16string(u"M") + vid;
        agent.LMDownMessageHandler(std::move(chat));
    }
    int Summary() const { return form->Balloon_S1->History().WaitingSummary().count; }
    // A visitor being picked still counts as waiting until her chat begins. The summary may exceed
    // this number but must not fall below it.
    int Waiting() const
    {
        int waiting = 0;
        for (const auto& [id, visitor] : agent.GetVisitors())
            waiting += visitor->state == VISITOR_STATE_WAITFOR || visitor->state == VISITOR_STATE_PICKING;
        return waiting;
    }
    std::vector<std::string> TypingViewsAsked() const
    {
        std::vector<std::string> visitors;
        // Entries must not be null here. The command code is checked before the cast, since it
        // tells which type the entry really is.
        for (const auto& command : sent)
            if (command->command == LM_U_CMD_SETVIEWINSTANTTYPING)
                visitors.push_back(static_cast<const SetViewInstantTyping&>(*command).visitorID);
        return visitors;
    }

    Operator* lina = nullptr;
};

// The count goes 2, 1, 1, 1, 0. Only v1 and v2 ever waited, so the chat of the invited v3, begun
// and then announced again, must not take away the notice that still stands for v2.
TEST_F(WaitingSummaryTest, EachVisitorThatStopsWaitingTakesOneNoticeAndOnlyThat)
{
    Waits(u"v1");
    Waits(u"v2");
    EXPECT_EQ(Summary(), 2);

    struct Step
    {
        const char* what;
        std::function<void()> run;
        int summary;
    };
    const Step steps[] = {
        {"a colleague takes one", [&] { ChatBegins(u"v1", u"op2"); }, 1},
        {"an invited chat begins",
         [&] {
             agent.LMDownMessageHandler(Make<SurferInfo>(u"v3"));
             agent.SetVisitorState(agent.FindVisitor("v3"), VISITOR_STATE_INVITING);
             ChatBegins(u"v3", u"me");
         },
         1},
        {"a re-login announces my chat again", [&] { ChatBegins(u"v3", u"me"); }, 1},
        {"the one I picked starts",
         [&] {
             agent.PickVisitor(agent.FindVisitor("v2"));
             ChatBegins(u"v2", u"me");
         },
         0},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.run();
        EXPECT_EQ(Summary(), step.summary);
        EXPECT_GE(Summary(), Waiting());
    }
}

// A block during my pick takes her off the summary; lifting it, after the pick failed or before, counts her
// again, and a colleague's pick then takes her off once more: the summary never counts fewer than wait.
TEST_F(WaitingSummaryTest, ABlockDuringMyPickTakesHerOffAndItsLiftingCountsHerAgain)
{
    // Answers the pending pick with result 0. Each command is moved into its response, leaving a
    // null in the list; the nulls are erased after the loop, so the next round meets only its own
    // pick.
    const auto pickFails = [&] {
        for (auto& command : sent) {
            if (command && command->command == LM_U_CMD_PICKVISITOR)
                agent.LMUpResponseHander(std::make_unique<LMUpResponse>(std::move(command), 0));
        }
        std::erase(sent, nullptr);
    };
    const struct
    {
        const char* name;
        const char16_t* picked;
        const char16_t* other;
        bool failsWhileBlocked;
    } cases[] = {{"the pick fails while she is blocked", u"a1", u"a2", true},
                 {"the pick fails after the block is lifted", u"b1", u"b2", false}};
    // Each round runs 2 waiting, 1 once the picked one is blocked, 2 after the lift and the
    // failure in either order, then 1 and 0 as the colleague takes both.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string picked = Kelmaride::Platform::Utf16ToUtf8(c.picked);
        // Starts the round from an empty summary, whatever the previous one left.
        form->Balloon_S1->Clear();
        Waits(c.picked);
        Waits(c.other);
        ASSERT_EQ(Summary(), 2);
        agent.PickVisitor(agent.FindVisitor(picked));
        agent.AddPreventVID(picked);
        EXPECT_EQ(Summary(), 1);
        if (c.failsWhileBlocked)
            pickFails();
        agent.RemovePreventVID(picked);
        if (!c.failsWhileBlocked)
            pickFails();
        EXPECT_EQ(agent.FindVisitor(picked)->state, VISITOR_STATE_WAITFOR);
        EXPECT_EQ(Summary(), 2);
        EXPECT_GE(Summary(), Waiting());
        ChatBegins(c.picked, u"op2");
        EXPECT_EQ(Summary(), 1);
        EXPECT_GE(Summary(), Waiting());
        ChatBegins(c.other, u"op2");
        EXPECT_EQ(Summary(), 0);
    }
}

TEST_F(WaitingSummaryTest, TheTypingViewIsAskedOnlyForTheCurrentVisitorsChat)
{
    AppConfig::GetEvalueConfig().SetIsViewInstantTyping(true);
    Waits(u"v1");
    Waits(u"v2");
    agent.SetCurVisitor(agent.FindVisitor("v1"));

    // The other visitor's chat comes first, while the list is still empty, so a request made for
    // her would show at once. The last check compares the whole list, so a repeated request for v1
    // would fail as well.
    ChatBegins(u"v2", u"me");
    EXPECT_TRUE(TypingViewsAsked().empty());

    ChatBegins(u"v1", u"me");
    EXPECT_EQ(TypingViewsAsked(), std::vector<std::string>{"v1"});
}

} // namespace
