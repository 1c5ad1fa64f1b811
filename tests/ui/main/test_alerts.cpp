/*
 * Follows an alert of the main window from being raised to the click that answers it. The settings
 * lines of its kind decide on balloon and sound, the balloon component keeps the pending entry,
 * and a click posted back to the form ends in a page, a current visitor, a dialog or a command
 * sent to the server. The tests read these ends through the recorded sounds, dialogs, message
 * boxes and sent commands. Balloon timers are fired by hand and posted events are pumped before
 * the checks, so each test fixes the order in which things happen. The pointer decides what a
 * balloon keeps showing, so tests that move it put it back in the corner afterwards.
 */
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QLabel>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "app/alertconfig.h"
#include "app/appconfig.h"
#include "app/applanguage.h"
#include "app/filterconfig.h"
#include "app/generalconfig.h"
#include "business/chatinfo.h"
#include "business/operator.h"
#include "business/visitor.h"
#include "comm/down/personinformation.h"
#include "comm/down/waitforacceptinfo.h"
#include "comm/up/lmupcommand.h"
#include "platform/fakemessagebox.h"
#include "platform/fakesound.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "platform/qt/cooltrayicon.h"
#include "ui/balloons/ballonwnd_common.h"
#include "ui/balloons/balloon_s.h"
#include "ui/balloons/balloonhiswnd.h"
#include "ui/balloons/balloonwindow.h"
#include "ui/balloons/balloonwnd_dialog.h"
#include "ui/balloons/balloonwnd_system.h"
#include "ui/main/visitorqueue.h"
#include "ui/main/visitorqueuemodel.h"
#include "mainformagentfixture.h"

using namespace Kelmaride::Quorlex;
namespace Platform = Kelmaride::Platform;
namespace Language = Kelmaride::Language;

namespace {

using namespace MainFormTesting;
using Balloon::HistoryMsgKind;

// The settings texts have a line for each kind, and a kind is the index of its line.
constexpr std::size_t kKinds = AppConfig::kAlertKindCount;

// One line per kind: the given one for kind, the other for every other kind.
std::string KindLines(std::int32_t kind, const std::string& line, const std::string& others)
{
    // KindLines(7, "1", "0") gives seven lines of 0, then a 1, then 0 for the rest. Passing the
    // same text twice sets all kinds alike. A kind outside the range matches no line, so the text
    // would hold the other line throughout.
    std::string text;
    for (std::size_t index = 0; index < kKinds; ++index)
        text += (static_cast<std::int32_t>(index) == kind ? line : others) + "\r\n";
    return text;
}

class AlertsTest : public MainFormAgentTest
{
protected:
    // What the balloon component shows: the pending entry, else which window is up.
    std::string Shown() const
    {
        // A pending entry is reported before any window, so "entry 0 t1" does not tell whether the
        // dialog is up; tests that care ask the window itself. Empty means no entry and none of
        // the three windows.
        Balloon_S& balloons = *form->Balloon_S1;
        Balloon::HistoryMsgItem item;
        if (balloons.History().Record(0, item))
            return "entry " + std::to_string(static_cast<int>(item.kind)) + " " + item.id;
        if (balloons.Dialog()->isVisible())
            return "dialog";
        if (balloons.Common()->isVisible())
            return "common";
        if (balloons.System()->isVisible())
            return "system";
        return "";
    }
    void Click(HistoryMsgKind kind, const std::string& id)
    {
        // The item carries a kind and an id but empty texts, as if a balloon had been pressed, and
        // no balloon has to be up for it. The click is only queued here; without the rounds below
        // the test would look before the form has handled it, and the later rounds give a turn to
        // what the handling queues itself.
        Balloon::PostBalloonClick([this] { return form->Handle(); }, Balloon::HistoryMsgItem{kind, {}, {}, id, 1});
        for (int round = 0; round < 3; ++round)
            QApplication::processEvents();
    }
    std::string Page() const { return form->AllTabs->currentWidget()->objectName().toStdString(); }
    int Icon(const Visitor* visitor) const
    {
        return form->FQueueModel->MutableQueue().Row(form->FindQueueRowByVisitorId(visitor->visitorID)).icon;
    }

    // Holds what was played, as "resource:" or "file:" and the name, so a test can tell the two
    // sources apart and see silence as an empty list.
    Platform::RecordingSound sound;
};

TEST_F(AlertsTest, TheKindsSettingLinesDecideBalloonAndSoundEachOnItsOwn)
{
    // A relative sound path is resolved against this folder and its backslashes become slashes;
    // the absolute path in the third case stays as it is.
    const std::string folder = Platform::ProgramFolder();
    struct Case
    {
        std::int32_t kind;       // as raised
        std::u16string title;
        std::int32_t settingsOf; // the kind whose lines apply
        std::string popup;
        std::string audio;
        std::string shown;
        std::vector<std::string> played;
    };
    // Balloon and sound are crossed: the second case has sound without a balloon, the "junk" one a
    // balloon without sound. In the third the word for visitor stands in the title but not at its
    // start, so the operator's line, 16, applies. The fourth switches on the visitor's line, 11,
    // for an operator's file, and nothing may happen. An empty popup line counts as off, and audio
    // types 0 and 3 and unreadable lines are silent.
    const Case cases[] = {
        {11, u"访客 Ann", 11, "1", "AudioType=1__OnVisitorSendMsgToMe", "entry 2 v1",
         {"resource:OnVisitorSendMsgToMe"}},
        // A file: the visitor's title starts with the word for visitor, anything else is an operator's.
        {17, u"访客 Ann", 11, "0", "AudioType=2__Media\\Sound\\ding.wav", "", {"file:" + folder + "/Media/Sound/ding.wav"}},
        {17, u"客服 op7 访客", 16, "1", "AudioType=2__/usr/share/sounds/x.wav", "entry 3 v1",
         {"file:/usr/share/sounds/x.wav"}},
        {17, u"客服 op7", 11, "1", "AudioType=1__OnVisitorSendMsgToMe", "", {}},
        {3, u"visiting", 3, "", "AudioType=0__", "", {}},
        {3, u"visiting", 3, "1", "AudioType=3__x.wav", "common", {}},
        {3, u"visiting", 3, "1", "junk", "common", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << " " << c.popup << " " << c.audio);
        // An entry or a window left from the case before would be read by Shown() as the result of
        // this one.
        form->Balloon_S1->Clear();
        form->Balloon_S1->Common()->hide();
        form->Balloon_S1->Dialog()->hide();
        sound.played.clear();
        // The other kinds are off and silent, so a balloon or sound can only come from the line
        // the case names.
        AppConfig::GetAlertConfig().SetPopups(KindLines(c.settingsOf, c.popup, "0"));
        AppConfig::GetAlertConfig().SetAudios(KindLines(c.settingsOf, c.audio, "AudioType=0__"));
        form->RaiseAlert(c.kind, c.title, u"hello", "v1");
        EXPECT_EQ(Shown(), c.shown);
        EXPECT_EQ(sound.played, c.played);
    }
}

TEST_F(AlertsTest, NoticesAndTheReminderLeaveThePendingWorkAlone)
{
    // Balloons are on for all kinds, but only kind 7 has a sound, so a sound heard here can only
    // be that of the waiting visitors. The system notice below must bring neither a sound nor a
    // pending entry: Shown() gets as far as "system" only when there is no entry.
    AppConfig::GetAlertConfig().SetPopups(KindLines(7, "1", "1"));
    AppConfig::GetAlertConfig().SetAudios(KindLines(7, "AudioType=1__OnVisitorWaitForChatting", "AudioType=0__"));
    form->ShowSystemBalloon(u"connection back");
    EXPECT_EQ(Shown(), "system");
    EXPECT_TRUE(sound.played.empty());

    // While a balloon is up the reminder is quiet.
    QMetaObject::invokeMethod(form->Timer_RePlaySound, "timeout");
    EXPECT_TRUE(sound.played.empty());
    // Hiding the notice is all that changes between the two timeouts, so it was the visible
    // balloon that kept the first one quiet.
    form->Balloon_S1->System()->hide();
    QMetaObject::invokeMethod(form->Timer_RePlaySound, "timeout");
    EXPECT_EQ(sound.played, std::vector<std::string>{"resource:OnVisitorWaitForChatting"});
    EXPECT_TRUE(form->Balloon_S1->Dialog()->isVisible());

    // Hiding balloons keeps the sound and the pending entries.
    form->findChild<QAction*>("N49")->trigger();
    // The check mark is the reverse of ShowBalloon(): checked means balloons are hidden, and a
    // second trigger brings them back.
    EXPECT_TRUE(form->findChild<QAction*>("N49")->isChecked());
    EXPECT_FALSE(form->Balloon_S1->ShowBalloon());
    // The reminder's dialog is still up from before; unless it is put away, the check after the
    // next alert would see that old window.
    form->Balloon_S1->Dialog()->hide();
    form->RaiseAlert(0, u"offer", u"", "t1");
    EXPECT_FALSE(form->Balloon_S1->Dialog()->isVisible());
    // The alert raised no window, yet its entry waits with kind 0 and id t1, so the work can still
    // be reached.
    EXPECT_EQ(Shown(), "entry 0 t1");
    form->findChild<QAction*>("N49")->trigger();
    EXPECT_TRUE(form->Balloon_S1->ShowBalloon());
}

TEST_F(AlertsTest, ComingBackReadsTheCurrentVisitorsMessagesOnlyOnTheVisitorPage)
{
    Visitor* visitor = Arrive("v1", VISITOR_STATE_CHATWITHME, true);
    agent.SetCurVisitor(visitor);
    form->RaiseAlert(11, u"访客 v1", u"hi", "v1");
    // Set after the alert, so the count starts from a known 2 whatever the alert did to it.
    visitor->unreadCount = 2;

    // Reading needs both the visitor page and an activation. Activating on the operator page
    // leaves 2, and so do changing to the visitor page and deactivating there; only the last
    // activation brings the count to 0 and takes the pending entry away.
    form->SelectChatWithOperatorTab();
    form->ApplicationEvents1Activate(true);
    EXPECT_EQ(visitor->unreadCount, 2);
    form->SelectChatTab();
    form->ApplicationEvents1Activate(false);
    EXPECT_EQ(visitor->unreadCount, 2);
    form->ApplicationEvents1Activate(true);
    EXPECT_EQ(visitor->unreadCount, 0);
    EXPECT_TRUE(form->Balloon_S1->History().IsEmpty());
}

TEST_F(AlertsTest, ATransferClickTurnsItsFilterOnAndAnswersThatOffer)
{
    Operator* offering = Colleague("op7", OPERATOR_STATUS_ONLINE);
    AppConfig::GetFilterConfig().SetViewTransferToMe(false);
    // The changed setting is applied to the queue before the offer arrives, so the click has to
    // turn the filter on before it can select the visitor.
    form->InstallQueueFilter();
    Visitor* offered = Arrive("t1", VISITOR_STATE_TRANSFERTOME, true, offering);
    // The dialog's record contains this reason, so "answer busy" below proves that the dialog was
    // opened for this chat.
    offered->currentChat->transferReason = u"busy";
    form->SelectChatWithOperatorTab();
    // Has to be in place before the click, as the dialog answers while the click is being handled.
    script.answer = {true, true, false, ""};

    Click(HistoryMsgKind::Transfer, "t1");
    EXPECT_TRUE(AppConfig::GetFilterConfig().GetViewTransferToMe());
    EXPECT_EQ(Page(), "ChatTab");
    EXPECT_EQ(agent.GetCurVisitor(), offered);
    EXPECT_EQ(script.shown, std::vector<std::string>{"answer busy"});
    EXPECT_EQ(Sent(), std::vector<std::int32_t>{LM_U_CMD_ACCEPTTRANSFER});
}

TEST_F(AlertsTest, AClickForAGoneOrHiddenVisitorNeverActsOnTheCurrentOne)
{
    Operator* offering = Colleague("op7", OPERATOR_STATUS_ONLINE);
    AppConfig::GetFilterConfig().SetViewChatWithOthers(false);
    form->InstallQueueFilter();
    // The current visitor is an offer too, and the scripted answer would accept it. A click that
    // fell through to the current visitor would therefore show up as a dialog and a sent command
    // instead of passing unnoticed.
    Visitor* current = Arrive("a", VISITOR_STATE_TRANSFERTOME, true, offering);
    Visitor* hidden = Arrive("b", VISITOR_STATE_CHATWITHOTHERS, true, offering);
    agent.SetCurVisitor(current);
    const int currentIcon = Icon(current);
    script.answer = {true, true, false, ""};

    // "gone" has never arrived, while "b" is known to the agent but filtered out of the queue.
    // Both kinds of click are tried for each, since they take different actions on a visitor they
    // find.
    for (const char* id : {"gone", "b"}) {
        SCOPED_TRACE(id);
        Click(HistoryMsgKind::Transfer, id);
        Click(HistoryMsgKind::VisitorMessage, id);
        EXPECT_TRUE(script.shown.empty());
        EXPECT_TRUE(sent.empty());
        EXPECT_EQ(agent.GetCurVisitor(), current);
        EXPECT_EQ(Icon(current), currentIcon);
    }
    // The message click must not mark the filtered visitor as read either.
    EXPECT_NE(Icon(hidden), kIconChatWithMe);
}

TEST_F(AlertsTest, MessageAndTaskClicksShowWhereTheWorkIs)
{
    Visitor* other = Arrive("o", VISITOR_STATE_CHATWITHME, true);
    Visitor* writer = Arrive("w", VISITOR_STATE_CHATWITHME, true);
    form->show();
    agent.SetCurVisitor(other);
    AppConfig::GetFilterConfig().SetViewChatWithMe(false);
    // Stands in for an unread message, so the change to the plain chat icon below can be put down
    // to the click.
    form->FQueueModel->MutableQueue().SetIcon(form->FindQueueRowByVisitorId("w"), kIconNewMessage);

    // The new-task notice only brings the visitor page forward.
    form->SelectChatWithOperatorTab();
    // This id names no visitor, so the filter stays off and the current visitor stays selected,
    // unlike with the click for "w" below.
    Click(HistoryMsgKind::VisitorMessage, Balloon::kNewTaskId);
    EXPECT_EQ(Page(), "ChatTab");
    EXPECT_FALSE(AppConfig::GetFilterConfig().GetViewChatWithMe());
    EXPECT_EQ(agent.GetCurVisitor(), other);

    Click(HistoryMsgKind::VisitorMessage, "w");
    EXPECT_TRUE(AppConfig::GetFilterConfig().GetViewChatWithMe());
    EXPECT_EQ(agent.GetCurVisitor(), writer);
    EXPECT_EQ(Icon(writer), kIconChatWithMe);

    form->RaiseAlert(16, u"客服 op7", u"hi", "op7");
    // Without an entry to begin with, the empty history after the click would prove nothing.
    ASSERT_FALSE(form->Balloon_S1->History().IsEmpty());
    // Here the id is a colleague's, so the click leads to the operator page and takes the entry
    // away.
    Click(HistoryMsgKind::OperatorMessage, "op7");
    EXPECT_EQ(Page(), "ChatWithOperatorTab");
    EXPECT_TRUE(form->Balloon_S1->History().IsEmpty());
}

TEST_F(AlertsTest, AWaitingClickPicksTheLastWaitingVisitor)
{
    agent.GetMyOperator()->type = OPERATOR_TYPE_ADMIN;
    Arrive("w1", VISITOR_STATE_WAITFOR);
    Visitor* last = Arrive("w2", VISITOR_STATE_WAITFOR);
    // Two visitors wait, and the list has one entry more than that; the click has to land on a
    // visitor, the last one.
    ASSERT_EQ(form->ComboBox_WaitFor->count(), 3);
    // An empty id names nobody, which leaves the choice to the form: w2, that arrived after w1.
    Click(HistoryMsgKind::Waiting, "");
    EXPECT_EQ(agent.GetCurVisitor(), last);
    EXPECT_EQ(Sent(), std::vector<std::int32_t>{LM_U_CMD_PICKVISITOR});
}

// The operator moves onto a request balloon as a colleague's message comes in: the press takes the
// request that was read, not the message.
TEST_F(AlertsTest, APressOnTheBalloonActsOnWhatItShowedWhenThePointerCame)
{
    agent.GetMyOperator()->type = OPERATOR_TYPE_ADMIN;
    AppConfig::GetAlertConfig().SetPopups(KindLines(7, "1", "1"));
    Visitor* waiting = Arrive("w1", VISITOR_STATE_WAITFOR);
    form->RaiseAlert(7, u"访客 w1 请求对话。", u"", "w1");
    TBalloonWnd_Dialog_Form& balloon = *form->Balloon_S1->Dialog();
    ASSERT_TRUE(balloon.isVisible());
    // Fired by hand, so the press comes after the balloon has settled without the test waiting for
    // it.
    QMetaObject::invokeMethod(balloon.findChild<QTimer*>("Timer_Settle"), "timeout");
    // The press goes to the balloon's window, so the middle of the label is needed in the
    // balloon's coordinates, and the pointer needs the same spot on the screen.
    const QPoint onText = balloon.Label1->mapTo(&balloon, balloon.Label1->rect().center());
    // The pointer has to be on the balloon before the colleague's message is raised: that is what
    // keeps the request on show.
    QCursor::setPos(balloon.mapToGlobal(onText));
    form->RaiseAlert(16, u"客服 李娜", u"在吗", "op-li");

    // Sent to the window and not to the label, so Qt itself finds the widget under the point, as
    // with a real press.
    QTest::mousePress(balloon.windowHandle(), Qt::LeftButton, {}, onText);
    QTest::mouseRelease(balloon.windowHandle(), Qt::LeftButton, {}, onText);
    for (int round = 0; round < 3; ++round)
        QApplication::processEvents();
    // The pointer's place outlives the test; left here, it could make the next balloon count as
    // being read.
    QCursor::setPos(0, 0);
    // Had the press taken the colleague's message, the operator page would be in front and nobody
    // picked.
    EXPECT_EQ(Page(), "ChatTab");
    EXPECT_EQ(agent.GetCurVisitor(), waiting);
    EXPECT_EQ(Sent(), std::vector<std::int32_t>{LM_U_CMD_PICKVISITOR});
}

// The operator presses X's request as news comes in: whatever arrives or ends its wait while the button
// is down, the release picks X, and the news comes up after it.
TEST_F(AlertsTest, WhatComesWhileTheButtonIsDownLeavesTheReleaseToTheRequestPressed)
{
    agent.GetMyOperator()->type = OPERATOR_TYPE_ADMIN;
    AppConfig::GetAlertConfig().SetPopups(KindLines(7, "1", "1"));
    struct Case
    {
        const char* name;
        // Whether the pointer moves from the tray's place onto the text before the press. Either
        // way the button being down has to protect the request.
        bool cameToRead;
        std::function<void()> whileDown;
        std::string shownAfter;
    };
    const Case cases[] = {
        {"a colleague writes", false, [&] { form->RaiseAlert(16, u"客服 李娜", u"在吗", "op-li"); }, "op-li"},
        {"a chat is offered", false, [&] { form->RaiseAlert(0, u"客服 李娜", u"请接待", "t9"); }, "t9"},
        {"a held message's wait ends", true,
         [&] {
             // The message comes first and is held back; the timeout then ends its wait while the
             // button is still down, the moment at which it could take the balloon over.
             form->RaiseAlert(16, u"客服 李娜", u"在吗", "op-li");
             QMetaObject::invokeMethod(form->Balloon_S1->Dialog()->findChild<QTimer*>("Timer_Hold"), "timeout");
         },
         "op-li"},
    };
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh visitor for each case, x1 to x3, so a pick from an earlier case cannot pass for
        // this one.
        Visitor* x = Arrive("x" + std::to_string(++round), VISITOR_STATE_WAITFOR);
        TBalloonWnd_Dialog_Form& balloon = *form->Balloon_S1->Dialog();
        QCursor::setPos(balloon.TrayGeometry().center());
        agent.OnVisitorWaitForChatting(x);
        ASSERT_TRUE(balloon.isVisible());
        QMetaObject::invokeMethod(balloon.findChild<QTimer*>("Timer_Settle"), "timeout");
        const QPoint onText = balloon.Label1->mapTo(&balloon, balloon.Label1->rect().center());
        if (c.cameToRead)
            QCursor::setPos(balloon.mapToGlobal(onText));
        // Arriving and asking are over, so what is recorded from here on comes from the press and
        // release.
        sent.clear();

        QTest::mousePress(balloon.windowHandle(), Qt::LeftButton, {}, onText);
        c.whileDown();
        QTest::mouseRelease(balloon.windowHandle(), Qt::LeftButton, {}, onText);
        for (int pass = 0; pass < 3; ++pass)
            QApplication::processEvents();
        QCursor::setPos(0, 0);
        EXPECT_EQ(Page(), "ChatTab");
        EXPECT_EQ(Sent(), std::vector<std::int32_t>{LM_U_CMD_PICKVISITOR});
        // The check above does not stop the test when it fails, and sent[0] must not be read from
        // an empty list.
        if (Sent() == std::vector<std::int32_t>{LM_U_CMD_PICKVISITOR}) {
            EXPECT_EQ(CommandAs<PickVisitor>(*sent[0]).visitorID, x->visitorID);
        }
        EXPECT_TRUE(balloon.isVisible());
        // The news was put off and not lost: after the release the balloon shows the colleague's
        // message or the offered chat.
        EXPECT_EQ(balloon.Record().id, c.shownAfter);
        balloon.hide();
    }
}

// The pointer rests on X's request as Y's comes, and the balloon keeps showing X: the press picks X. A
// press handled once X no longer waits (its copy was on the way as the news came) picks nobody, and
// the operator is told.
TEST_F(AlertsTest, ARequestBalloonsPressPicksTheVisitorItShowsOrNobody)
{
    agent.GetMyOperator()->type = OPERATOR_TYPE_ADMIN;
    AppConfig::GetAlertConfig().SetPopups(KindLines(7, "1", "1"));
    // Lives through all the cases and keeps their boxes, so each case compares with the count it
    // started from.
    Platform::RecordingMessageBox boxes;
    struct Case
    {
        const char* name;
        // Empty for the case that picks, where it is not called; calling an empty function would
        // throw.
        std::function<void(Visitor&)> meanwhile;
        bool picks;
    };
    const Case cases[] = {
        {"the request waits", {}, true},
        {"a colleague took the chat", [&](Visitor& x) { agent.SetVisitorState(&x, VISITOR_STATE_CHATWITHOTHERS); },
         false},
        {"the visitor left", [&](Visitor& x) { agent.SetVisitorState(&x, VISITOR_STATE_OFFLINE); }, false},
    };
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string suffix = std::to_string(++round);
        Visitor* x = Arrive("x" + suffix, VISITOR_STATE_WAITFOR);
        Visitor* y = Arrive("y" + suffix, VISITOR_STATE_WAITFOR);
        // Copied before the state changes, so the later lines do not depend on the visitor still
        // being there.
        const std::string xId = x->visitorID;
        QCursor::setPos(0, 0);
        agent.OnVisitorWaitForChatting(x);
        TBalloonWnd_Dialog_Form& balloon = *form->Balloon_S1->Dialog();
        ASSERT_TRUE(balloon.isVisible());
        QMetaObject::invokeMethod(balloon.findChild<QTimer*>("Timer_Settle"), "timeout");
        const QPoint onText = balloon.Label1->mapTo(&balloon, balloon.Label1->rect().center());
        QCursor::setPos(balloon.mapToGlobal(onText));
        // Comes while the pointer rests on the balloon, so the label must still name x. The
        // waiting y is also the wrong visitor that a careless pick would take.
        agent.OnVisitorWaitForChatting(y);
        const std::string shown = balloon.Label1->text().toStdString();
        EXPECT_NE(shown.find(xId), std::string::npos) << shown;
        sent.clear();
        const std::size_t boxesBefore = boxes.Shown().size();

        if (c.picks) {
            QTest::mousePress(balloon.windowHandle(), Qt::LeftButton, {}, onText);
            QTest::mouseRelease(balloon.windowHandle(), Qt::LeftButton, {}, onText);
        } else {
            // The state changes first and the click follows, as with a press already on its way; a
            // real press would meet a balloon that has since changed.
            c.meanwhile(*x);
            Click(HistoryMsgKind::Waiting, xId);
        }
        for (int pass = 0; pass < 3; ++pass)
            QApplication::processEvents();
        QCursor::setPos(0, 0);
        if (c.picks) {
            ASSERT_EQ(Sent(), std::vector<std::int32_t>{LM_U_CMD_PICKVISITOR});
            EXPECT_EQ(CommandAs<PickVisitor>(*sent[0]).visitorID, xId);
            EXPECT_EQ(boxes.Shown().size(), boxesBefore);
        } else {
            // The message is built only when the check fails, and then there is a first command to
            // read.
            EXPECT_TRUE(sent.empty()) << "picked " << CommandAs<PickVisitor>(*sent[0]).visitorID;
            EXPECT_EQ(boxes.Shown().size(), boxesBefore + 1);
            if (boxes.Shown().size() > boxesBefore) {
                EXPECT_EQ(boxes.Shown().back().text, u"该访客的状态已经改变，操作没有执行。");
            }
        }
        // Whether x was picked or nobody was, y's request must be left as it was.
        EXPECT_EQ(y->state, VISITOR_STATE_WAITFOR);
        form->Balloon_S1->Dialog()->hide();
    }
}

// What the balloon shows under the pointer goes only when its own matter ends: a colleague taking
// another waiting visitor leaves it; taking its visitor closes it, and the notice that waited comes up.
TEST_F(AlertsTest, ARequestBalloonClosesOnlyWhenItsOwnVisitorStopsWaiting)
{
    AppConfig::GetAlertConfig().SetPopups(KindLines(7, "1", "1"));
    Operator* colleague = Colleague("op7", OPERATOR_STATUS_ONLINE);
    colleague->name = u"李娜";
    Visitor* x = Arrive("x", VISITOR_STATE_WAITFOR);
    Visitor* y = Arrive("y", VISITOR_STATE_WAITFOR);
    TBalloonWnd_Dialog_Form& balloon = *form->Balloon_S1->Dialog();
    QCursor::setPos(0, 0);
    agent.OnVisitorWaitForChatting(y);
    // y's request has had its moment when x asks: x's takes its place.
    balloon.findChild<QTimer*>("Timer_Hold")->stop();
    // The timer was stopped first because firing the signal by hand does not stop it; its own
    // timeout could otherwise come again later in the test.
    QMetaObject::invokeMethod(balloon.findChild<QTimer*>("Timer_Hold"), "timeout");
    agent.OnVisitorWaitForChatting(x);
    QMetaObject::invokeMethod(balloon.findChild<QTimer*>("Timer_Settle"), "timeout");
    // After x's request and before the colleague's message: the pointer holds x in the balloon and
    // makes the message wait.
    QCursor::setPos(balloon.Label1->mapToGlobal(balloon.Label1->rect().center()));
    form->RaiseAlert(16, u"客服 李娜", u"在吗", "op7");
    const QString request = balloon.Label1->text();

    agent.SetVisitorState(y, VISITOR_STATE_CHATWITHOTHERS);
    // Delivers what the state change has queued; without it the balloon could look untouched
    // merely because its closing was still to come.
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(balloon.isVisible());
    EXPECT_EQ(balloon.Label1->text().toStdString(), request.toStdString());

    // Now the visitor on show stops waiting, and the balloon gives way although the pointer is
    // still on it.
    agent.SetVisitorState(x, VISITOR_STATE_CHATWITHOTHERS);
    QCoreApplication::sendPostedEvents();
    QCursor::setPos(0, 0);
    EXPECT_TRUE(balloon.isVisible());
    EXPECT_EQ(balloon.Label1->text().toStdString(), "在吗");
}

// The waiting summary counts the visitors that still wait: one that stops waiting, however it stops,
// takes exactly one off, and the one still waiting stays counted.
TEST_F(AlertsTest, TheWaitingSummaryLosesAVisitorThatStopsWaitingHoweverItStops)
{
    AppConfig::GetAlertConfig().SetPopups(KindLines(7, "1", "1"));
    Colleague("op7", OPERATOR_STATUS_ONLINE);
    const auto chatWith = [this](const std::string& id, const char16_t* operatorId) {
        auto chat = std::make_unique<ChaterInfo>();
        chat->vid = Platform::Utf8ToUtf16(id);
        chat->vtp = 3;
        chat->oid = operatorId;
        chat->mid = u"M" + chat->vid;
        agent.LMDownMessageHandler(std::move(chat));
    };
    // The three values of ptp used below are the three ways of going: 0 for the site, 1 for the
    // page, 2 for the request alone.
    const auto leaves = [this](const std::string& id, std::int32_t ptp) {
        auto left = std::make_unique<PersonLogoutOrNotExistInfo>();
        left->id = id;
        left->ptp = ptp;
        agent.LMDownMessageHandler(std::move(left));
    };
    struct Case
    {
        const char* name;
        std::function<void(const std::string&)> stops;
    };
    const Case cases[] = {
        {"leaves the site", [&](const std::string& id) { leaves(id, 0); }},
        {"leaves the page", [&](const std::string& id) { leaves(id, 1); }},
        {"its request ends", [&](const std::string& id) { leaves(id, 2); }},
        {"a colleague takes it", [&](const std::string& id) { chatWith(id, u"op7"); }},
        {"I take it", [&](const std::string& id) { chatWith(id, u"me"); }},
    };
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The y of each earlier case still waits and would stay in the summary: the second case
        // would start at 3 and not at 2.
        form->Balloon_S1->Clear();
        const std::string suffix = std::to_string(++round);
        // Both requests come in as server messages, so the summary is filled the same way as it is
        // later reduced.
        for (const std::string& id : {"x" + suffix, "y" + suffix}) {
            auto waiting = std::make_unique<WaitForAcceptInfo>();
            waiting->vid = Platform::Utf8ToUtf16(id);
            waiting->vtp = 3;
            agent.LMDownMessageHandler(std::move(waiting));
        }
        ASSERT_EQ(form->Balloon_S1->History().WaitingSummary().count, 2);

        c.stops("x" + suffix);
        // 2 less 1. A stop counted twice would give 0, one that was missed would leave 2.
        EXPECT_EQ(form->Balloon_S1->History().WaitingSummary().count, 1);
        // The count alone could be right with the wrong visitor taken off, so y itself is looked
        // up and must still wait.
        ASSERT_NE(agent.FindVisitor("y" + suffix), nullptr);
        EXPECT_EQ(agent.FindVisitor("y" + suffix)->state, VISITOR_STATE_WAITFOR);
    }
}

// Offscreen the tray tells no place: a click stands in for hovering.
TEST_F(AlertsTest, ATrayClickWithoutHoverShowsThePendingWorkElseTheWindow)
{
    form->hide();
    form->CoolTrayIcon1->OnClick();
    EXPECT_TRUE(form->isVisible());
    EXPECT_FALSE(form->Balloon_S1->HistoryWindow()->isVisible());

    // Hidden again, so a click that wrongly opened the window would be seen. With an entry
    // pending, the same click opens the history instead.
    form->hide();
    form->RaiseAlert(0, u"offer", u"", "t1");
    form->CoolTrayIcon1->OnClick();
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(form->Balloon_S1->HistoryWindow()->isVisible());
}

// No exit from the icon is ever reported there: the history closes by itself once the pointer is off it.
TEST_F(AlertsTest, AHistoryShownByATrayClickClosesOnceThePointerIsOffIt)
{
    form->RaiseAlert(0, u"offer", u"", "t1");
    TBallonWnd_History_Form& history = *form->Balloon_S1->HistoryWindow();
    form->CoolTrayIcon1->OnClick();
    ASSERT_TRUE(history.isVisible());
    auto* watch = history.findChild<QTimer*>("Timer1");
    // Showing the history has to start the watch, as nothing else would close it here.
    EXPECT_TRUE(watch->isActive());
    // The same timeout is fired twice and only the pointer's place differs: inside the frame the
    // history stays, outside it closes.
    QCursor::setPos(history.frameGeometry().center());
    QMetaObject::invokeMethod(watch, "timeout");
    EXPECT_TRUE(history.isVisible());
    QCursor::setPos(0, 0);
    QMetaObject::invokeMethod(watch, "timeout");
    EXPECT_FALSE(history.isVisible());
}

// Outside Chinese a missing text is empty: an empty word for visitor marks no file as a visitor's.
TEST_F(AlertsTest, WithoutAWordForVisitorAReceivedFileIsAnOperatorsFile)
{
    WriteFile("Language/QuorlexENG.ini", "[String]\n50002=Operator\n");
    // The file and the language are in place before the language object is made, as no later call
    // here loads them.
    AppConfig::GetGeneralConfig().SetLanguage(Language::LANG_ENG);
    Language::AppLanguage english;
    Language::TheAppLanguage = &english;
    ASSERT_EQ(Language::UserText(50003, u"访客"), u"");
    AppConfig::GetAlertConfig().SetPopups(KindLines(16, "1", "0"));
    form->RaiseAlert(17, u"Visitor Ann", u"file.txt", "v1");
    // The pointer is to a local object and must be cleared before that object goes.
    Language::TheAppLanguage = nullptr;
    EXPECT_EQ(Shown(), "entry 3 v1");
}

// The whole notice is the language's text: no Chinese stop after an English sentence.
TEST_F(AlertsTest, MonitoringNoticesAreWholeTextsOfTheLanguage)
{
    WriteFile("Language/QuorlexENG.ini",
              "[String]\n50245=Started monitoring operator (0).\n50246=Stopped monitoring operator (0).\n");
    AppConfig::GetGeneralConfig().SetLanguage(Language::LANG_ENG);
    Language::AppLanguage english;
    Language::TheAppLanguage = &english;
    AppConfig::GetAlertConfig().SetPopups(KindLines(16, "1", "1"));
    Operator op{u"o1"};
    // The name itself holds a number in brackets, like the (0) it replaces in the text, and has to
    // come out unchanged.
    op.name = u"Ann (1)";
    std::vector<std::string> shown;
    for (const bool start : {true, false}) {
        if (start)
            form->OnMonitoringOperatorImpl(&op);
        else
            form->OnUnMonitoringOperatorImpl(&op);
        // Which window carries the notice does not matter here, so all three are searched, hidden
        // labels included. The two expected texts also mean that each notice stands in one label
        // and that the second replaces the first.
        const QWidget* windows[] = {form->Balloon_S1->Common(), form->Balloon_S1->Dialog(), form->Balloon_S1->System()};
        for (const QWidget* window : windows)
            for (const QLabel* label : window->findChildren<QLabel*>())
                if (label->text().contains("monitoring"))
                    shown.push_back(label->text().toStdString());
    }
    Language::TheAppLanguage = nullptr;
    EXPECT_EQ(shown, (std::vector<std::string>{"Started monitoring operator Ann (1).",
                                               "Stopped monitoring operator Ann (1)."}));
}

} // namespace
