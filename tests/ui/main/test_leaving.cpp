/*
 * Drives the main window through leaving and through the changes of the operator's status, without
 * a server and without waiting for a clock. The tests call the window's handlers directly, as the
 * agent would on news from the server, and fire its timers by invoking their timeout signal. What
 * the window asks for is then read from the commands in `sent`, what it shows from its widgets,
 * the recorded message boxes and the scripted quit question. A window that counts the end of the
 * application instead of ending it lets a test go on past that point and prove that the end comes
 * once.
 */
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QSystemTrayIcon>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include "app/appconfig.h"
#include "app/evalueconfig.h"
#include "app/generalconfig.h"
#include "business/chatinfo.h"
#include "business/operator.h"
#include "business/visitor.h"
#include "comm/up/lmupcommand.h"
#include "platform/fakeidletime.h"
#include "platform/fakemessagebox.h"
#include "platform/qt/cooltrayicon.h"
#include "ui/balloons/balloon_s.h"
#include "ui/balloons/balloonwnd_system.h"
#include "mainformagentfixture.h"

using namespace Kelmaride::Quorlex;
namespace Platform = Kelmaride::Platform;

namespace {

using namespace MainFormTesting;

// The window whose end of the application's loop is counted instead of taken.
class EndCountingForm : public TMainForm
{
public:
    using TMainForm::TMainForm;
    void EndApplication() override
    {
        // Counted before the callback runs, so `atEnd` already sees this end in `ends`.
        ++ends;
        if (atEnd)
            atEnd();
    }
    int ends = 0;
    // Runs at the very moment of the end, for a test that must know what had happened by then;
    // left empty, it is skipped.
    std::function<void()> atEnd;
};

// Puts the counting window in place of the fixture's own, on the same agent and with the same
// script for its dialogs.
class LeavingTest : public MainFormAgentTest
{
protected:
    LeavingTest()
    {
        // The fixture's window goes first, so that two windows never stand on one agent.
        form.reset();
        auto counting = std::make_unique<EndCountingForm>(nullptr, &agent);
        // Taken before the move below empties `counting`. `form` owns the window, so this pointer
        // is good only until a test replaces or resets `form`.
        ending = counting.get();
        form = std::move(counting);
        form->SetActionDialogs(std::make_unique<ScriptedDialogs>(script));
    }
    std::string Strip() const { return form->findChild<QLabel*>("Panel_ConnectionStatus")->text().toStdString(); }
    QAction* Item(const std::string& name) const { return form->findChild<QAction*>(QString::fromStdString(name)); }
    void AddPendingEvaluations(int count)
    {
        // The first item is the list's caption and does not count as a chat: a count of 2 makes
        // three items.
        form->ComboBox_WaitForEvalue->clear();
        form->ComboBox_WaitForEvalue->addItem("caption");
        for (int index = 0; index < count; ++index)
            form->ComboBox_WaitForEvalue->addItem("chat");
    }

    EndCountingForm* ending = nullptr;
};

// The delay is named in minutes from 60000 ms on and in whole seconds below that, so 59999 ms
// reads as 59. The timer takes over for the rest after the first second: 59000 ms for a delay of
// 60000. A delay of 1000 ms leaves no rest, and the timer stays off.
TEST_F(LeavingTest, TheReLoginCountdownNamesItsDelayAndAttempt)
{
    struct Case
    {
        int delayMs;
        int attempt;
        std::string strip;
        bool timer;
    };
    const Case cases[] = {
        {60000, 3, "1 分钟后将进行第3次重新登录，请稍候...", true},
        {59999, 2, "59 秒后将进行第2次重新登录，请稍候...", true},
        {1000, 1, "1 秒后将进行第1次重新登录，请稍候...", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.delayMs);
        form->OnReLoginTimesImpl(c.delayMs, c.attempt);
        EXPECT_EQ(Strip(), c.strip);
        EXPECT_EQ(form->Timer_ReLogin->isActive(), c.timer);
        if (c.timer) {
            EXPECT_EQ(form->Timer_ReLogin->interval(), c.delayMs - 1000);
        }
    }
    form->OnReLoginTimesImpl(5000, 4);
    // Fired by hand, long before its interval is over. The signal alone does not stop a QTimer, so
    // the inactive timer checked below shows that the handler stopped it.
    QMetaObject::invokeMethod(form->Timer_ReLogin, "timeout");
    EXPECT_EQ(Strip(), "正在进行第4次登录，请稍候...");
    EXPECT_FALSE(form->Timer_ReLogin->isActive());
}

// The rows share one window and run in order, since the last one expects the menus as the row
// before left them. It is an administrator's row, yet the hide items stay disabled there, because
// the row before was a colleague's.
TEST_F(LeavingTest, MyStatusShowsInTheThreeMenusThePanelAndTheTrayHint)
{
    struct Case
    {
        std::int32_t status;
        bool admin;
        const char* checked; // among on line, busy, away, hidden; "" none
        bool hideEnabled;
        std::string word;
    };
    const Case cases[] = {
        // A colleague's hidden items stay as the rights left them.
        {OPERATOR_STATUS_ONLINE, false, "MenuItem_MyStateOnline", false, "联机"},
        {OPERATOR_STATUS_BUSY, true, "MenuItem_MyStateBusy", true, "忙碌"},
        {OPERATOR_STATUS_AWAY, false, "MenuItem_MyStateAway", false, "离开"},
        {OPERATOR_STATUS_HIDDEN, true, "MenuItem_MyStateHide", true, "隐身"},
        {OPERATOR_STATUS_HIDDEN, false, "", false, "隐身"},
        // Off line changes no menu: the last row's state stays.
        {OPERATOR_STATUS_OFFLINE, true, "", false, "离线"},
    };
    Platform::RecordingMessageBox boxes;
    // With the notice pending, the row of a colleague who is away could open a box, and the check
    // for no boxes at the end would fail.
    form->FAwayOnlyNoticePending = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.status << " admin " << c.admin);
        agent.GetMyOperator()->status = c.status;
        agent.GetMyOperator()->type = c.admin ? OPERATOR_TYPE_ADMIN : OPERATOR_TYPE_NORMAL;
        // The rights follow the operator's type, so the type is set before this, and the rights
        // are applied before the status is shown.
        form->ApplyOperatorRights();
        form->OnMyStatusChangedImpl();
        for (const char* suffix : {"", "2", "3"}) {
            // An empty `checked` equals none of these names, so such a row expects all four items
            // unchecked.
            for (const char* name :
                 {"MenuItem_MyStateOnline", "MenuItem_MyStateBusy", "MenuItem_MyStateAway", "MenuItem_MyStateHide"})
                EXPECT_EQ(Item(std::string(name) + suffix)->isChecked(), std::string(name) == c.checked)
                    << name << suffix;
            EXPECT_EQ(Item(std::string("MenuItem_MyStateHide") + suffix)->isEnabled(), c.hideEnabled) << suffix;
        }
        EXPECT_EQ(form->StatusPanelText(8).toStdString(), c.word);
        EXPECT_EQ(form->CoolTrayIcon1->Hint().toStdString(), "欢迎使用Quorlex，您的状态为：" + c.word);
        // The icon's index is the status value itself, so the tray's images have to keep the order
        // of the status constants.
        EXPECT_EQ(form->CoolTrayIcon1->IconIndex(), c.status);
    }
    EXPECT_TRUE(boxes.Shown().empty());
}

// The handler only posts the notice, and the box opens when the event loop next runs. The first
// check therefore finds no box, and the second report of the same status must not add another.
TEST_F(LeavingTest, TheAwayOnlyNoticeOpensOnceAfterTheReportingHandler)
{
    Platform::RecordingMessageBox boxes;
    agent.GetMyOperator()->type = OPERATOR_TYPE_NORMAL;
    agent.GetMyOperator()->status = OPERATOR_STATUS_AWAY;
    form->FAwayOnlyNoticePending = true;
    form->OnMyStatusChangedImpl();
    EXPECT_TRUE(boxes.Shown().empty());
    QApplication::processEvents();
    form->OnMyStatusChangedImpl();
    QApplication::processEvents();
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, u"由于没有接对话的权限，您的状态只能为\"离开\"。");
}

TEST_F(LeavingTest, EveryStatusItemAsksForItsStatusAndEndsAutomaticAway)
{
    const std::pair<const char*, std::int32_t> items[] = {{"MenuItem_MyStateOnline", OPERATOR_STATUS_ONLINE},
                                                          {"MenuItem_MyStateBusy", OPERATOR_STATUS_BUSY},
                                                          {"MenuItem_MyStateAway", OPERATOR_STATUS_AWAY},
                                                          {"MenuItem_MyStateHide", OPERATOR_STATUS_HIDDEN}};
    for (const auto& [name, status] : items) {
        for (const char* suffix : {"", "2", "3"}) {
            SCOPED_TRACE(std::string(name) + suffix);
            sent.clear();
            // All three flags are set, whatever their usual combinations, to show that a choice by
            // hand clears each of them.
            form->FAutoAwayActive = form->FAutoAwayPending = form->FAutoAwayReturning = true;
            // A disabled QAction ignores trigger(), and the operator's rights may have disabled
            // the hide items.
            Item(std::string(name) + suffix)->setEnabled(true);
            Item(std::string(name) + suffix)->trigger();
            ASSERT_EQ(Sent(), std::vector<std::int32_t>{LM_U_CMD_SETSTATUS});
            EXPECT_EQ(CommandAs<SetStatus>(*sent[0]).status, status);
            EXPECT_FALSE(form->FAutoAwayActive || form->FAutoAwayPending || form->FAutoAwayReturning);
        }
    }
}

// The flags move on what the server reports, not on what was asked: a reported away turns pending
// into active, and another status reported while returning ends both active and returning.
TEST_F(LeavingTest, AutomaticAwayFollowsTheServersConfirmation)
{
    agent.GetMyOperator()->status = OPERATOR_STATUS_AWAY;
    form->FAutoAwayPending = true;
    form->OnMyStatusChangedImpl();
    EXPECT_TRUE(form->FAutoAwayActive);
    EXPECT_FALSE(form->FAutoAwayPending);

    form->FAutoAwayReturning = true;
    agent.GetMyOperator()->status = OPERATOR_STATUS_BUSY;
    form->OnMyStatusChangedImpl();
    EXPECT_FALSE(form->FAutoAwayActive || form->FAutoAwayReturning);
}

TEST_F(LeavingTest, TheQuitQuestionCountsWhatIsLeftAndOnlyOneAnswerLeaves)
{
    struct Case
    {
        // When true, the chats waiting for evaluation are left out of the question, so two of them
        // alone let the window leave unasked.
        bool evaluationClosed;
        int pending;
        int chats;
        // Of the answers used here only 1 leaves; 0 and 2 both stay. It has no effect in the rows
        // where no question is shown.
        int answer;
        // The number after "end" is 0 in the rows whose text counts evaluations and 1 in those
        // that count chats alone.
        std::vector<std::string> shown;
        bool leaves;
    };
    const Case cases[] = {
        {false, 0, 0, 0, {}, true},
        {true, 2, 0, 0, {}, true},
        {false, 2, 0, 0, {"end 0 现在还有2个对话等待您评估\r\n"}, false},
        {false, 2, 1, 1, {"end 0 现在还有2个对话等待您评估\r\n现在还有1个访客正与您对话\r\n"}, true},
        {true, 2, 1, 2, {"end 1 现在还有1个访客正与您对话\r\n"}, false},
        {false, 0, 1, 1, {"end 1 现在还有1个访客正与您对话\r\n"}, true},
    };
    // Numbers the visitors across all rounds, because the agent outlives the windows and still
    // knows those of earlier rounds.
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.evaluationClosed << " " << c.pending << " " << c.chats);
        // A new window each round: leaving happens once in a window's life.
        form.reset();
        auto counting = std::make_unique<EndCountingForm>(nullptr, &agent);
        form = std::move(counting);
        form->SetActionDialogs(std::make_unique<ScriptedDialogs>(script));
        for (int chat = 0; chat < c.chats; ++chat)
            Arrive("c" + std::to_string(++round), VISITOR_STATE_CHATWITHME, true);
        AppConfig::GetEvalueConfig().SetIsCloseEvalueWnd(c.evaluationClosed);
        AddPendingEvaluations(c.pending);
        script.shown.clear();
        script.endAnswer = c.answer;
        // Cleared after the setup, so that the logout is the only command expected from a Quit
        // that leaves.
        sent.clear();
        form->show();

        form->MenuItem_QuitClick();
        EXPECT_EQ(script.shown, c.shown);
        EXPECT_EQ(Sent(), c.leaves ? std::vector<std::int32_t>{LM_U_CMD_LOGOUT} : std::vector<std::int32_t>{});
        EXPECT_EQ(form->isVisible(), !c.leaves);
        // Leaving hides the window at once but does not end the program yet; this timer bounds the
        // wait for the logout's reply.
        EXPECT_EQ(form->Timer_ForceClose->isActive(), c.leaves);
        // The agent is shared by the rounds: a visitor left in its chat would be counted in the
        // next round's question.
        for (const auto& [id, visitor] : agent.GetVisitors())
            if (visitor->state == VISITOR_STATE_CHATWITHME)
                agent.SetVisitorState(visitor.get(), VISITOR_STATE_SURFER);
    }
}

TEST_F(LeavingTest, LeavingAndTheForcedCloseHappenOnce)
{
    form->show();
    form->MenuItem_QuitClick();
    form->MenuItem_QuitClick();
    EXPECT_EQ(Sent(), std::vector<std::int32_t>{LM_U_CMD_LOGOUT});

    // The reply, then the timer: one end.
    form->OnForceCloseImpl(1, "");
    // The timer comes too late here, as do the second forced close and the third Quit below; none
    // of them may add an end or a logout.
    QMetaObject::invokeMethod(form->Timer_ForceClose, "timeout");
    form->OnForceCloseImpl(3, "elsewhere");
    form->MenuItem_QuitClick();
    EXPECT_EQ(ending->ends, 1);
    EXPECT_EQ(Sent(), std::vector<std::int32_t>{LM_U_CMD_LOGOUT});
    EXPECT_FALSE(form->isVisible());
    EXPECT_FALSE(form->Timer_ForceClose->isActive());
}

// The opposite order to the test above: the timer ends the program, and the reply that comes after
// it changes nothing.
TEST_F(LeavingTest, AnUnansweredLogoutEndsByTheTimer)
{
    form->show();
    form->MenuItem_QuitClick();
    QMetaObject::invokeMethod(form->Timer_ForceClose, "timeout");
    form->OnForceCloseImpl(1, "");
    EXPECT_EQ(ending->ends, 1);
}

TEST_F(LeavingTest, AForcedCloseDuringTheQuitQuestionEndsTheLeaving)
{
    Arrive("c", VISITOR_STATE_CHATWITHME, true);
    form->show();
    script.endAnswer = 1;
    // Runs while the question is still open. The answer to leave then returns to a window that has
    // already ended, so it must send no logout and start no timer.
    script.whileOpen = [this] { form->OnForceCloseImpl(3, "closed by the administrator"); };
    form->MenuItem_QuitClick();
    EXPECT_EQ(script.shown.size(), 1u);
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(ending->ends, 1);
    EXPECT_FALSE(form->Timer_ForceClose->isActive());
}

// Sent off by the server (an administrator, a login elsewhere): its reason is read before the end.
TEST_F(LeavingTest, TheServersReasonForSendingMeOffShowsBeforeTheProgramEnds)
{
    Platform::RecordingMessageBox boxes;
    std::vector<std::u16string> shownAtEnd;
    // Copies the texts at the moment of the end; a box opened only afterwards would be missing
    // from the list.
    ending->atEnd = [&] {
        for (const auto& box : boxes.Shown())
            shownAtEnd.push_back(box.text);
    };
    form->show();
    // As the agent tells a forced close.
    agent.OnSystemInfo(false, "closed by the administrator");
    agent.OnForceClose(3, "forced off");
    EXPECT_EQ(ending->ends, 1);
    // Only the system message is shown. The text that comes with the forced close itself opens no
    // second box.
    EXPECT_EQ(shownAtEnd, std::vector<std::u16string>{u"closed by the administrator"});
    EXPECT_FALSE(form->isVisible());
}

TEST_F(LeavingTest, ClosingHidesUntilTheForcedClose)
{
    form->show();
    // close() returns false because the window refuses the close event: closing puts it out of the
    // way and does not leave.
    EXPECT_FALSE(form->close());
    EXPECT_TRUE(form->Balloon_S1->System()->isVisible());
    // Without a tray there would be no icon to bring the window back, so it is minimized instead
    // of hidden.
    if (QSystemTrayIcon::isSystemTrayAvailable())
        EXPECT_FALSE(form->isVisible());
    else
        EXPECT_TRUE(form->isMinimized());
    EXPECT_EQ(ending->ends, 0);

    form->findChild<QAction*>("TIMenuItem_MainForm")->trigger();
    EXPECT_TRUE(form->isVisible());
    EXPECT_FALSE(form->isMinimized());

    form->OnForceCloseImpl(0, "");
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(ending->ends, 1);
}

TEST_F(LeavingTest, ALostConnectionStopsSendingUntilItIsBack)
{
    // A current visitor in a chat and text in both boxes make the send buttons enabled, so that
    // finding them disabled later is the work of the lost connection.
    agent.SetCurVisitor(Arrive("c", VISITOR_STATE_CHATWITHME, true));
    form->RichEdit_OP_SendMsg->setPlainText("to a colleague");
    form->RichEdit_MsgInput->setPlainText("to the visitor");
    ASSERT_TRUE(Enabled("AdvToolButton_OPSendMsg"));
    ASSERT_TRUE(Enabled("AdvToolButton_SendMsg"));

    form->OnConnectionStatusChangedImpl(false);
    EXPECT_TRUE(form->FConnectionLost);
    // The window is never shown in this test, so isVisible() would be false in either case;
    // isVisibleTo() asks about the panel's own state.
    EXPECT_TRUE(form->Panel_ConnectionStatus->isVisibleTo(form.get()));
    for (const char* name : {"AdvToolButton_OPSendMsg", "AdvToolButton_SendMsg", "ToolButton_MyState2"})
        EXPECT_FALSE(Enabled(name)) << name;
    EXPECT_FALSE(form->RichEdit_OP_SendMsg->isEnabled());
    EXPECT_FALSE(form->RichEdit_MsgInput->isEnabled());
    EXPECT_FALSE(ItemEnabled("MenuItem_MyState3"));
    sent.clear();
    // The same tick is fired again once the connection is back, and there it must send the
    // connectivity test.
    QMetaObject::invokeMethod(form->Timer_KeepSession, "timeout");
    EXPECT_TRUE(sent.empty());

    form->OnConnectionStatusChangedImpl(true);
    EXPECT_FALSE(form->FConnectionLost);
    EXPECT_FALSE(form->Panel_ConnectionStatus->isVisibleTo(form.get()));
    EXPECT_TRUE(form->RichEdit_OP_SendMsg->isEnabled());
    EXPECT_EQ(form->RichEdit_OP_SendMsg->toPlainText().toStdString(), "to a colleague");
    // The typed texts can go at once, without an edit.
    EXPECT_TRUE(Enabled("AdvToolButton_OPSendMsg"));
    EXPECT_EQ(form->RichEdit_MsgInput->toPlainText().toStdString(), "to the visitor");
    EXPECT_TRUE(form->RichEdit_MsgInput->isEnabled());
    EXPECT_TRUE(Enabled("AdvToolButton_SendMsg"));
    EXPECT_TRUE(ItemEnabled("MenuItem_MyState3"));
    EXPECT_TRUE(Enabled("ToolButton_MyState2"));
    QMetaObject::invokeMethod(form->Timer_KeepSession, "timeout");
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(Sent().front(), LM_U_CMD_CONNECTIVITYTEST);
}

// One minute of allowed idle time; each step: the idle time, what the server reports afterwards (-1:
// nothing), and the status asked for on that tick (-1: none).
TEST_F(LeavingTest, AutomaticAwayComesAfterTheIdleTimeAndGoesBackToTheStatusBefore)
{
    Platform::FakeIdleTime idle;
    AppConfig::GetGeneralConfig().SetIsAutoStatus(true);
    AppConfig::GetGeneralConfig().SetAutoStatusTime(1);
    // Busy rather than on line, so that the way back proves the earlier status was remembered and
    // not replaced by a default.
    agent.GetMyOperator()->status = OPERATOR_STATUS_BUSY;
    struct Step
    {
        std::uint32_t idleMs;
        std::int32_t asked;
        std::int32_t reported;
    };
    // The limit is one minute and must be exceeded: 60000 ms asks for nothing, 60001 asks for
    // away. Each request is repeated on the next tick until the server confirms it, then the ticks
    // fall silent, at 120000 ms when away and at 20 ms when back to busy.
    const Step steps[] = {
        {60000, -1, -1},
        {60001, OPERATOR_STATUS_AWAY, -1},
        // Not confirmed yet: asked again.
        {90000, OPERATOR_STATUS_AWAY, OPERATOR_STATUS_AWAY},
        {120000, -1, -1},
        // Input again: back to busy, until the server says so.
        {0, OPERATOR_STATUS_BUSY, -1},
        {10, OPERATOR_STATUS_BUSY, OPERATOR_STATUS_BUSY},
        {20, -1, -1},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.idleMs);
        sent.clear();
        idle.idleMs = step.idleMs;
        QMetaObject::invokeMethod(form->Timer_AudoStatus, "timeout");
        if (step.asked < 0) {
            EXPECT_TRUE(sent.empty());
        } else {
            ASSERT_EQ(Sent(), std::vector<std::int32_t>{LM_U_CMD_SETSTATUS});
            EXPECT_EQ(CommandAs<SetStatus>(*sent[0]).status, step.asked);
        }
        // The report comes after the tick, as the server's answer would, so it takes effect from
        // the next step on.
        if (step.reported >= 0) {
            agent.GetMyOperator()->status = step.reported;
            form->OnMyStatusChangedImpl();
        }
    }
}

TEST_F(LeavingTest, AutomaticAwayKeepsOutOfTheWay)
{
    Platform::FakeIdleTime idle;
    // An hour against a limit of one minute: where a tick sends nothing, it is not for lack of
    // idle time.
    idle.idleMs = 3600000;
    AppConfig::GetGeneralConfig().SetAutoStatusTime(1);
    agent.GetMyOperator()->status = OPERATOR_STATUS_ONLINE;
    // Fires one tick and returns how many commands that tick alone sent.
    const auto tick = [this] {
        sent.clear();
        QMetaObject::invokeMethod(form->Timer_AudoStatus, "timeout");
        return sent.size();
    };
    AppConfig::GetGeneralConfig().SetIsAutoStatus(false);
    EXPECT_EQ(tick(), 0u);
    AppConfig::GetGeneralConfig().SetIsAutoStatus(true);
    form->FConnectionLost = true;
    EXPECT_EQ(tick(), 0u);
    // Taken back, or the request for away expected further down would be held up too.
    form->FConnectionLost = false;
    // Hidden or already away by hand: nothing to do.
    for (std::int32_t status : {OPERATOR_STATUS_HIDDEN, OPERATOR_STATUS_AWAY}) {
        agent.GetMyOperator()->status = status;
        EXPECT_EQ(tick(), 0u);
    }
    // Away by the idle time, then a choice of mine: no way back to the old status.
    agent.GetMyOperator()->status = OPERATOR_STATUS_ONLINE;
    EXPECT_EQ(tick(), 1u);
    agent.GetMyOperator()->status = OPERATOR_STATUS_AWAY;
    form->OnMyStatusChangedImpl();
    ASSERT_TRUE(form->FAutoAwayActive);
    // Choosing away by hand clears the automatic flag although the status stays the same. With the
    // idle time then at 0, the tick would otherwise ask for on line again.
    form->findChild<QAction*>("MenuItem_MyStateAway")->trigger();
    idle.idleMs = 0;
    EXPECT_EQ(tick(), 0u);
}

} // namespace
