// Leaving against the chat simulator over loopback HTTP, with the agent controller's real threads and
// the real clock: the logout's reply (or its absence) ends the program once, within its bounds.
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QApplication>
#include <QComboBox>
#include <QTextEdit>
#include <QTimer>

#include <httplib.h>

#include "app/appconfig.h"
#include "app/evalueconfig.h"
#include "app/generalconfig.h"
#include "app/serverconfig.h"
#include "business/agentcontrollerlink.h"
#include "business/chatinfo.h"
#include "business/visitor.h"
#include "comm/down/lmdownmessagedefine.h"
#include "comm/http/fastserverdetector.h"
#include "comm/http/httpglobal.h"
#include "comm/http/xmlhttprequestfixture.h"
#include "comm/threads/sragentcontroller.h"
#include "comm/up/lmupcommand.h"
#include "platform/fakeidletime.h"
#include "platform/qt/cooltrayicon.h"
#include "platform/qt/qtuipump.h"
#include "platform/thread.h"
#include "ui/main/unitmainform.h"
#include "ui/main/visitoractiondialogs.h"
#include "loopbackagentfixture.h"
#include "mainformagentfixture.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using Kelmaride::Quorlex::BusinessAgent;

// What a loaded machine may add to a wait our code bounds; the stalls set up here (10 s) stay beyond it.
constexpr auto kLoadedMachineMargin = 5s;

// The window whose end of the loop is noted instead of taken.
class EndNotingForm : public Quorlex::TMainForm
{
public:
    using TMainForm::TMainForm;
    void EndApplication() override
    {
        ++ends;
        endedAt = Clock::now();
    }
    int ends = 0;
    Clock::time_point endedAt;
};

class LeavingLoopbackTest : public LoopbackAgentTest
{
protected:
    void SetUp() override
    {
        SetUpServer();
        Quorlex::AppConfig::GetEvalueConfig().SetIsCloseEvalueWnd(false);
    }

    void TearDown() override
    {
        form.reset();
        StopAgent();
    }

    void Start()
    {
        LogIn();
        form = std::make_unique<EndNotingForm>(nullptr, &*agent);
        form->SetActionDialogs(std::make_unique<MainFormTesting::ScriptedDialogs>(script));
        form->show();
    }

    // As the login dialog leaves them, for a re-login; polls back to back, so that a dead server is
    // noticed at once.
    void StartWithCredentials()
    {
        Start();
        agent->SetCompanyID("c1");
        agent->SetMyOperatorLoginID("op1");
        agent->SetMyOperatorPassword("pw");
        link->Controller().GetReceivingAgent().SetRate(1000.0f);
    }

    void KillPolls()
    {
        server.InjectForCommand(Quorlex::LM_U_CMD_GETMSG, ChatSim::Fault{.reply = ChatSim::Reply{.status = 500}});
    }
    void RevivePolls() { server.InjectForCommand(Quorlex::LM_U_CMD_GETMSG, std::nullopt); }

    bool Enabled(const char* name) const
    {
        const auto* widget = form->findChild<QWidget*>(name);
        return widget && widget->isEnabled();
    }

    // The window's own promise: without a reply to the logout it ends itself after this long.
    QTimer* ForceClose() const { return form->findChild<QTimer*>(QStringLiteral("Timer_ForceClose")); }
    std::chrono::milliseconds ForceCloseAfter() const
    {
        return std::chrono::milliseconds(ForceClose() != nullptr ? ForceClose()->interval() : 0);
    }

    // Quits and returns how long until the end of the loop; -1 ms when it never came.
    std::chrono::milliseconds QuitToEnd()
    {
        const Clock::time_point quit = Clock::now();
        form->MenuItem_QuitClick();
        if (!PumpUntil([this] { return form->ends > 0; }))
            return -1ms;
        return std::chrono::duration_cast<std::chrono::milliseconds>(form->endedAt - quit);
    }

    MainFormTesting::ScriptedDialogs::Script script;
    std::unique_ptr<EndNotingForm> form;
};

TEST_F(LeavingLoopbackTest, QuitEndsOnceWhateverTheLogoutsFate)
{
    struct Case
    {
        const char* name;
        std::optional<ChatSim::Fault> fault;
        bool endsByTheReply;
    };
    const Case cases[] = {
        {"answered", std::nullopt, true},
        {"failed", ChatSim::Fault{.reply = ChatSim::Reply{.body = "0"}}, true},
        {"silent", ChatSim::Fault{.delay = 10s}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.InjectForCommand(Quorlex::LM_U_CMD_LOGOUT, c.fault);
        Start();
        ASSERT_NE(ForceClose(), nullptr);
        // A reply must end it by itself: the window's own limit is then put out of reach.
        if (c.endsByTheReply)
            ForceClose()->setInterval(std::chrono::hours(1));
        const std::chrono::milliseconds took = QuitToEnd();
        EXPECT_GE(took.count(), 0);
        EXPECT_LT(took, ForceCloseAfter() + kLoadedMachineMargin);
        // A second Quit, the timer after the reply or the reply after the timer: nothing more.
        form->MenuItem_QuitClick();
        PumpUntil([] { return false; }, 300ms);
        EXPECT_EQ(form->ends, 1);
        EXPECT_EQ(RequestsOf(Quorlex::LM_U_CMD_LOGOUT), 1u);
        TearDown();
        server.ClearRequests();
    }
}

TEST_F(LeavingLoopbackTest, BeingSentOffDuringTheQuitQuestionEndsEverything)
{
    Start();
    agent->GetMyOperator()->status = Quorlex::OPERATOR_STATUS_ONLINE;
    // The first item is the list's caption.
    if (form->ComboBox_WaitForEvalue->count() == 0)
        form->ComboBox_WaitForEvalue->addItem("caption");
    form->ComboBox_WaitForEvalue->addItem("pending");
    script.endAnswer = 1;
    script.whileOpen = [this] {
        server.QueueMessage(ChatSim::DownMessage{
            Quorlex::LM_D_TYPE_INFO, 1705300000000, {{"lev", "3"}, {"ptm", "1705300000000"}}, "away"});
        PumpUntil([this] { return form->ends > 0; });
    };
    form->MenuItem_QuitClick();
    ASSERT_EQ(script.shown.size(), 1u);
    EXPECT_EQ(form->ends, 1);
    PumpUntil([] { return false; }, 300ms);
    EXPECT_EQ(form->ends, 1);
    EXPECT_EQ(RequestsOf(Quorlex::LM_U_CMD_LOGOUT), 0u);
}

TEST_F(LeavingLoopbackTest, ALostConnectionKeepsTheTypedTextsAndDoesNotLoseTheMessageInFlight)
{
    StartWithCredentials();
    server.QueueMessage(ChatSim::DownMessage{
        Quorlex::LM_D_TYPE_CHATERINFO,
        1705300000000,
        {{"vid", "v1"}, {"vtp", "3"}, {"vna", "Ann"}, {"oid", kMe}, {"stm", "1705300000000"}, {"mid", "m1"}},
        ""});
    Quorlex::Visitor* visitor = nullptr;
    ASSERT_TRUE(PumpUntil([&] {
        visitor = agent->FindVisitor("v1");
        return visitor && visitor->currentChat;
    }));
    Quorlex::ChattingActivity* chat = visitor->currentChat;
    agent->SetCurVisitor(visitor);

    // The message leaves as the server dies: its answer comes late and says it failed.
    server.InjectForCommand(Quorlex::LM_U_CMD_SENDMSG,
                            ChatSim::Fault{.delay = 1500ms, .reply = ChatSim::Reply{.body = "0"}});
    form->RichEdit_MsgInput->setPlainText("farewell");
    form->AdvToolButton_SendMsgClick();
    ASSERT_TRUE(PumpUntil([this] { return RequestsOf(Quorlex::LM_U_CMD_SENDMSG) > 0; }));
    KillPolls();
    form->RichEdit_MsgInput->setPlainText("to the visitor");
    form->RichEdit_OP_SendMsg->setPlainText("to a colleague");

    ASSERT_TRUE(PumpUntil([this] { return form->FConnectionLost; }));
    for (const char* name :
         {"AdvToolButton_OPSendMsg", "AdvToolButton_SendMsg", "RichEdit_OP_SendMsg", "RichEdit_MsgInput"})
        EXPECT_FALSE(Enabled(name)) << name;

    RevivePolls();
    ASSERT_TRUE(PumpUntil([this] { return !form->FConnectionLost; }));
    EXPECT_EQ(form->RichEdit_OP_SendMsg->toPlainText().toStdString(), "to a colleague");
    EXPECT_EQ(form->RichEdit_MsgInput->toPlainText().toStdString(), "to the visitor");
    EXPECT_TRUE(Enabled("RichEdit_OP_SendMsg"));
    EXPECT_TRUE(Enabled("AdvToolButton_OPSendMsg"));

    // The message is sent again or shown as failed in its chat; never dropped unseen.
    const auto markedFailed = [&] {
        for (const auto& item : chat->GetItems())
            if (item.isSystem && item.html.find(u"farewell") != std::u16string::npos)
                return true;
        return false;
    };
    EXPECT_TRUE(PumpUntil([&] { return markedFailed() || RequestsOf(Quorlex::LM_U_CMD_SENDMSG) > 1; }, 5s));
}

// Away by idle time before the loss; still idle after the re-login.
TEST_F(LeavingLoopbackTest, AReLoginShowsMyStatusAgainAndIdleTimeDecidesAfresh)
{
    StartWithCredentials();
    // After the window is made: it installs the real idle time.
    Kelmaride::Platform::FakeIdleTime idle;
    idle.idleMs = 3600000;
    agent->GetMyOperator()->rights[0] = true;
    agent->GetMyOperator()->status = Quorlex::OPERATOR_STATUS_AWAY;
    form->FAutoAwayPending = true;
    form->OnMyStatusChangedImpl();
    ASSERT_TRUE(form->FAutoAwayActive);

    KillPolls();
    ASSERT_TRUE(PumpUntil([this] { return form->FConnectionLost; }));
    EXPECT_EQ(form->StatusPanelText(8).toStdString(), "离线");
    RevivePolls();
    ASSERT_TRUE(PumpUntil([this] { return !form->FConnectionLost; }));

    EXPECT_EQ(agent->GetMyOperator()->status, Quorlex::OPERATOR_STATUS_ONLINE);
    EXPECT_EQ(form->StatusPanelText(8).toStdString(), "联机");
    EXPECT_EQ(form->CoolTrayIcon1->Hint().toStdString(), "欢迎使用Quorlex，您的状态为：联机");
    EXPECT_EQ(form->CoolTrayIcon1->IconIndex(), Quorlex::OPERATOR_STATUS_ONLINE);
    server.ClearRequests();
    // The re-login has read my settings afresh.
    Quorlex::AppConfig::GetGeneralConfig().SetIsAutoStatus(true);
    Quorlex::AppConfig::GetGeneralConfig().SetAutoStatusTime(1);
    QMetaObject::invokeMethod(form->Timer_AudoStatus, "timeout");
    ASSERT_TRUE(PumpUntil([this] { return RequestsOf(Quorlex::LM_U_CMD_SETSTATUS) > 0; }, 5s));
    bool askedAway = false;
    for (const ChatSim::RecordedRequest& request : server.Requests())
        askedAway |= request.command == Quorlex::LM_U_CMD_SETSTATUS && request.QueryValue("status") == "3";
    EXPECT_TRUE(askedAway);
    EXPECT_TRUE(PumpUntil([this] { return form->StatusPanelText(8).toStdString() == "离开"; }, 5s));
}

TEST_F(LeavingLoopbackTest, QuitDuringAReLoginEndsOnceWithinItsBounds)
{
    StartWithCredentials();
    // The re-login hangs on a silent server.
    server.InjectForCommand(Quorlex::LM_U_CMD_LOGIN, ChatSim::Fault{.delay = 10s});
    KillPolls();
    ASSERT_TRUE(PumpUntil([this] { return form->FConnectionLost; }));
    // The login of Start was the first.
    ASSERT_TRUE(PumpUntil([this] { return RequestsOf(Quorlex::LM_U_CMD_LOGIN) > 1; }));

    const std::chrono::milliseconds took = QuitToEnd();
    EXPECT_GE(took.count(), 0);
    EXPECT_LT(took, ForceCloseAfter() + kLoadedMachineMargin);
    form->MenuItem_QuitClick();
    PumpUntil([] { return false; }, 300ms);
    EXPECT_EQ(form->ends, 1);
    const Clock::time_point stop = Clock::now();
    TearDown();
    EXPECT_LT(Clock::now() - stop, kLoadedMachineMargin) << "the threads, the hanging re-login's too, are joined at once";
}

} // namespace
