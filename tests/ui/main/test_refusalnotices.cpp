// A colleague's refusal of my transfer: its notice names the visitor and, where known, the colleague, and it
// stands in the balloons' history until the operator reads it or the session ends, whatever befalls the
// connection, the visitor or my status meanwhile.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QCursor>
#include <QFrame>
#include <QLabel>
#include <QTimer>

#include <gtest/gtest.h>

#include "business/chatinfo.h"
#include "business/operator.h"
#include "business/visitor.h"
#include "comm/down/chatertooperatormsg.h"
#include "comm/up/lmupcommand.h"
#include "ui/balloons/balloon_s.h"
#include "ui/balloons/balloonhiswnd.h"
#include "ui/balloons/balloonwnd_dialog.h"
#include "mainformagentfixture.h"
#include "windowinput.h"

using namespace Kelmaride::Quorlex;

namespace {

using namespace MainFormTesting;
using Balloon::HistoryMsgKind;

constexpr std::int32_t kSucceeded = 1;
// "ptp" of 806.
constexpr std::int32_t kLeftSite = 0;

// The window whose end of the application's loop is left out: the test goes on after it.
class StayingForm : public TMainForm
{
public:
    using TMainForm::TMainForm;
    void EndApplication() override {}
};

class RefusalNoticesTest : public MainFormAgentTest
{
protected:
    RefusalNoticesTest()
        : MainFormAgentTest([](BusinessAgent& agent) { return std::make_unique<StayingForm>(nullptr, &agent); })
    {
        lina = Colleague("op7", OPERATOR_STATUS_ONLINE);
        lina->name = u"李娜";
        QCursor::setPos(0, 0);
    }
    ~RefusalNoticesTest() override { QCursor::setPos(0, 0); }

    // My chat with a new visitor, transferred to Lina and, once the server has taken the transfer (or
    // before it answered), refused by her.
    Visitor* Refused(const std::string& id, const std::string& reason, bool answered = true)
    {
        Visitor* visitor = Arrive(id, VISITOR_STATE_CHATWITHME, true);
        visitor->card.na = u"Ann";
        agent.SetCurVisitor(visitor);
        sent.clear();
        script.transfer = {true, "op7", "please"};
        form->MenuItem_TransferChatingClick();
        EXPECT_EQ(sent.size(), 1u);
        if (answered && !sent.empty())
            agent.LMUpResponseHander(std::make_unique<LMUpResponse>(std::move(sent.front()), kSucceeded));
        sent.clear();
        auto refusal = std::make_unique<RefuseTransferInfo>();
        refusal->vid = id;
        refusal->content = reason;
        agent.LMDownMessageHandler(std::move(refusal));
        return visitor;
    }

    std::vector<std::u16string> RefusalRows() const
    {
        std::vector<std::u16string> rows;
        Balloon::HistoryMsgItem item;
        for (int position = 0; form->Balloon_S1->History().Record(position, item); ++position)
            if (item.kind == HistoryMsgKind::TransferRefused)
                rows.push_back(item.displayText);
        return rows;
    }

    // A window of its own for a case: the one before may have ended its session.
    void NewForm()
    {
        // The one before lets go of the agent's events first.
        form.reset();
        form = std::make_unique<StayingForm>(nullptr, &agent);
        form->SetActionDialogs(std::make_unique<ScriptedDialogs>(script));
    }

    TBalloonWnd_Dialog_Form& Dialog() const { return *form->Balloon_S1->Dialog(); }
    static void Settle(QWidget& window) { QMetaObject::invokeMethod(window.findChild<QTimer*>("Timer_Settle"), "timeout"); }

    Operator* lina = nullptr;
};

// The balloon's title line and the history row name the visitor and the colleague the chat went to;
// refused before the server had taken the transfer, the colleague is not known and the notice names the
// visitor alone.
TEST_F(RefusalNoticesTest, TheRefusalNamesTheVisitorAndTheColleague)
{
    struct Case
    {
        const char* name;
        bool answered;
        std::u16string title;
    };
    const Case cases[] = {
        {"the server had taken the transfer", true, u"客服李娜拒绝接受访客Ann的转接"},
        {"refused before the server answered", false, u"访客Ann的转接请求被拒绝"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewForm();
        Refused(std::string("v-") + c.name, "下班了", c.answered);
        EXPECT_EQ(RefusalRows(), std::vector<std::u16string>{c.title + u" 理由:下班了"});
        ASSERT_TRUE(Dialog().isVisible());
        EXPECT_EQ(Dialog().Label4->text().toStdU16String(), c.title);
        EXPECT_EQ(Dialog().Label1->text().toStdU16String(), u"理由:下班了");
    }
}

// Every way the session may change or end, and the two ways of reading: an unread refusal outlives a
// lost connection, the re-login, the visitor's going and my status, and ends only when read or when the
// session ends.
TEST_F(RefusalNoticesTest, AnUnreadRefusalEndsOnlyWhenReadOrWhenTheSessionEnds)
{
    struct Path
    {
        const char* name;
        std::function<void(const std::string& visitor)> happens;
        bool stays;
    };
    const Path paths[] = {
        {"the connection is lost", [this](const std::string&) { agent.OnConnectionLost(); }, true},
        {"the connection is lost and the re-login brings it back",
         [this](const std::string&) {
             agent.OnConnectionLost();
             agent.OnConnectionRestored();
         },
         true},
        {"the connection is lost again after the re-login",
         [this](const std::string&) {
             for (int i = 0; i < 2; ++i) {
                 agent.OnConnectionLost();
                 agent.OnConnectionRestored();
             }
         },
         true},
        {"the visitor leaves", [this](const std::string& visitor) { Leaves(visitor, kLeftSite); }, true},
        {"I go away",
         [this](const std::string&) { agent.SetOperatorStatus(agent.GetMyOperator(), OPERATOR_STATUS_AWAY); }, true},
        {"I go off line",
         [this](const std::string&) { agent.SetOperatorStatus(agent.GetMyOperator(), OPERATOR_STATUS_OFFLINE); },
         true},
        {"read on its balloon",
         [this](const std::string&) {
             ASSERT_TRUE(Dialog().isVisible());
             ASSERT_EQ(Dialog().Record().kind, HistoryMsgKind::TransferRefused);
             Settle(Dialog());
             ClickThroughWindow(*Dialog().Label1);
         },
         false},
        {"read on its history row",
         [this](const std::string&) {
             QCursor::setPos(1300, 760);
             form->Balloon_S1->ShowHistoryWnd();
             TBallonWnd_History_Form& history = *form->Balloon_S1->HistoryWindow();
             ASSERT_TRUE(history.isVisible());
             ASSERT_TRUE(history.Panels[0]->isVisible());
             Settle(history);
             ClickThroughWindow(*history.Panels[0]);
         },
         false},
        {"I quit and the logout is answered",
         [this](const std::string&) {
             script.endAnswer = 1;
             form->MenuItem_QuitClick();
             form->OnForceCloseImpl(1, "");
         },
         false},
        {"I quit and the logout is never answered",
         [this](const std::string&) {
             script.endAnswer = 1;
             form->MenuItem_QuitClick();
             QMetaObject::invokeMethod(form->Timer_ForceClose, "timeout");
         },
         false},
        {"the server sends me off", [this](const std::string&) { form->OnForceCloseImpl(3, "elsewhere"); }, false},
    };
    int round = 0;
    for (const Path& path : paths) {
        SCOPED_TRACE(path.name);
        NewForm();
        agent.SetOperatorStatus(agent.GetMyOperator(), OPERATOR_STATUS_ONLINE);
        agent.SetOperatorStatus(lina, OPERATOR_STATUS_ONLINE);
        const std::string visitor = "v" + std::to_string(++round);
        Refused(visitor, "忙");
        ASSERT_EQ(RefusalRows().size(), 1u);
        path.happens(visitor);
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(RefusalRows().size(), path.stays ? 1u : 0u);
        QCursor::setPos(0, 0);
    }
}

} // namespace
