#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QMenu>
#include <QStackedWidget>
#include <QTableView>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include "app/appconfig.h"
#include "app/serverconfig.h"
#include "app/test_appconfig_fixture.h"
#include "business/activity.h"
#include "business/agentcommandfixture.h"
#include "business/agentcontrollerlink.h"
#include "business/blocklists.h"
#include "business/chatinfo.h"
#include "business/operator.h"
#include "business/visitor.h"
#include "comm/http/fastserverdetector.h"
#include "comm/http/httpglobal.h"
#include "comm/down/waitforacceptinfo.h"
#include "comm/up/lmupcommand.h"
#include "comm/up/pushfile.h"
#include "platform/fakemessagebox.h"
#include "platform/qt/qtuipump.h"
#include "platform/text.h"
#include "platform/thread.h"
#include "tools/chatsim/chatsim.h"
#include "ui/balloons/balloon_s.h"
#include "ui/balloons/balloonwnd_dialog.h"
#include "ui/chat/unitaccepttransferchatform.h"
#include "ui/chat/unittransferchatform.h"
#include "ui/main/unitmainform.h"
#include "ui/main/visitoractiondialogs.h"
#include "mainformagentfixture.h"
#include "support/patience.h"
#include "support/widgetclick.h"
#include "windowinput.h"
#include "windowinput.h"

namespace Quorlex = Kelmaride::Quorlex;
namespace ChatSim = Kelmaride::ChatSim;
using namespace Kelmaride::Quorlex;

namespace {

using namespace MainFormTesting;

TEST_F(MainFormAgentTest, TheActionsFollowTheCurrentVisitor)
{
    Visitor* surfer = Arrive("s", VISITOR_STATE_SURFER);
    Visitor* chatting = Arrive("c", VISITOR_STATE_CHATWITHME, true);
    Colleague("hidden", OPERATOR_STATUS_HIDDEN);

    agent.SetCurVisitor(surfer);
    EXPECT_TRUE(Enabled("ToolButtonInvitedChating"));
    EXPECT_TRUE(ItemEnabled("MenuItem_InitiatedChating2"));
    EXPECT_FALSE(Enabled("ToolButtonEndChating"));
    EXPECT_FALSE(form->RichEdit_MsgInput->isEnabled());
    EXPECT_TRUE(form->RichEdit_MsgInput->isHidden());

    // A hidden colleague can take a transfer only from an administrator.
    agent.SetCurVisitor(chatting);
    EXPECT_FALSE(Enabled("ToolButtonInvitedChating"));
    EXPECT_TRUE(Enabled("ToolButtonEndChating"));
    EXPECT_FALSE(Enabled("ToolButtonTransferChating"));
    EXPECT_TRUE(form->RichEdit_MsgInput->isEnabled());
    EXPECT_FALSE(form->RichEdit_MsgInput->isHidden());
    // The send button waits for text.
    EXPECT_FALSE(Enabled("AdvToolButton_SendMsg"));
    form->RichEdit_MsgInput->setPlainText("hello");
    EXPECT_TRUE(Enabled("AdvToolButton_SendMsg"));
    agent.GetMyOperator()->type = OPERATOR_TYPE_ADMIN;
    agent.SetVisitorState(chatting, VISITOR_STATE_CHATWITHME);
    EXPECT_TRUE(Enabled("ToolButtonTransferChating"));

    // Nothing changes while the connection is lost or another tab shows.
    form->FConnectionLost = true;
    agent.SetCurVisitor(surfer);
    EXPECT_TRUE(Enabled("ToolButtonEndChating"));
    form->FConnectionLost = false;
    form->AllTabs->setCurrentWidget(form->findChild<QWidget*>("ChatWithOperatorTab"));
    agent.SetVisitorState(surfer, VISITOR_STATE_SURFER);
    EXPECT_TRUE(Enabled("ToolButtonEndChating"));
}

TEST_F(MainFormAgentTest, InvitingAsksAndGoesOnLineFirstWhenAwayOrHidden)
{
    struct Case
    {
        std::int32_t status;
        int button;
        std::u16string question;
        std::vector<std::int32_t> sent;
    };
    const std::u16string plain = u"您确定要主动邀请访客对话吗？";
    const std::u16string goOnline = u"您现在的状态没有在\"联机\"状态，该操作将使你的状态置为\"联机\"，是否要继续操作？";
    const Case cases[] = {
        {OPERATOR_STATUS_BUSY, Kelmaride::Platform::IDOK, plain, {LM_U_CMD_INVITEDCHAT}},
        {OPERATOR_STATUS_AWAY, Kelmaride::Platform::IDOK, goOnline, {LM_U_CMD_SETSTATUS, LM_U_CMD_INVITEDCHAT}},
        {OPERATOR_STATUS_HIDDEN, Kelmaride::Platform::IDOK, goOnline, {LM_U_CMD_SETSTATUS, LM_U_CMD_INVITEDCHAT}},
        {OPERATOR_STATUS_AWAY, Kelmaride::Platform::IDCANCEL, goOnline, {}},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(index);
        Visitor* visitor = Arrive("v" + std::to_string(index++), VISITOR_STATE_SURFER);
        agent.SetCurVisitor(visitor);
        agent.GetMyOperator()->status = c.status;
        sent.clear();
        Kelmaride::Platform::RecordingMessageBox box(c.button);
        form->MenuItem_InvitedChatingClick();
        ASSERT_EQ(box.Shown().size(), 1u);
        EXPECT_EQ(box.Shown()[0].text, c.question);
        EXPECT_EQ(Sent(), c.sent);
        if (c.sent.size() == 2) {
            EXPECT_EQ(CommandAs<Quorlex::SetStatus>(*sent[0]).status, OPERATOR_STATUS_ONLINE);
        }
    }
}

TEST_F(MainFormAgentTest, EndingAChatSendsWhatTheDialogAnswered)
{
    struct Case
    {
        std::int32_t state;
        int answer;
        std::optional<bool> popSurvey; // none: nothing sent
        bool told;                     // a box says why nothing was sent
    };
    const Case cases[] = {
        {VISITOR_STATE_CHATWITHME, 2, true, false},
        {VISITOR_STATE_TRANSFERTOOTHERS, 1, false, false},
        {VISITOR_STATE_CHATWITHME, 0, std::nullopt, false},
        {VISITOR_STATE_CLOSING, 1, std::nullopt, true},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(index);
        Visitor* visitor = Arrive("v" + std::to_string(index++), c.state, true);
        agent.SetCurVisitor(visitor);
        sent.clear();
        script.shown.clear();
        script.endAnswer = c.answer;
        Kelmaride::Platform::RecordingMessageBox boxes;
        form->MenuItem_EndChatingClick();
        // The question names the visitor whose chat it ends.
        EXPECT_EQ(script.shown,
                  std::vector<std::string>{"end 1000 \r您确定要关闭与访客" +
                                           Kelmaride::Platform::Utf16ToUtf8(visitor->GetDisplayName()) + "的对话吗？"});
        if (c.popSurvey) {
            ASSERT_EQ(Sent(), std::vector<std::int32_t>{LM_U_CMD_CLOSEVISITORCHAT});
            EXPECT_EQ(CommandAs<CloseVisitorChat>(*sent[0]).popSurvey, *c.popSurvey);
        } else {
            EXPECT_TRUE(sent.empty());
        }
        EXPECT_EQ(boxes.Shown().size(), c.told ? 1u : 0u);
    }
}

TEST_F(MainFormAgentTest, TransfersSendOnlyAChosenColleague)
{
    Visitor* visitor = Arrive("v", VISITOR_STATE_CHATWITHME, true);
    visitor->card.na = u"陈先生";
    agent.SetCurVisitor(visitor);
    script.transfer = {true, "op7", "busy here"};
    form->MenuItem_TransferChatingClick();
    // The dialog names the visitor whose chat it hands over.
    EXPECT_EQ(script.shown, std::vector<std::string>{"transfer 陈先生"});
    ASSERT_EQ(Sent(), std::vector<std::int32_t>{LM_U_CMD_TRANSFERCHAT});
    EXPECT_EQ(CommandAs<TransferChat>(*sent[0]).operatorID, "op7");
    EXPECT_EQ(CommandAs<TransferChat>(*sent[0]).msgContent, "busy here");

    sent.clear();
    script.transfer = {true, "", ""}; // nobody to choose
    form->MenuItem_TransferChatingClick();
    script.transfer = {false, "op7", ""};
    form->MenuItem_TransferChatingClick();
    EXPECT_TRUE(sent.empty());
}

template <typename Command>
std::string VisitorOf(const LMUpMessage& command)
{
    return CommandAs<Command>(command).visitorID;
}

std::string FileReceiverOf(const LMUpMessage& command)
{
    return CommandAs<PushFile>(command).pid;
}

// What the box says when an action's chat no longer stands.
std::u16string NothingToEnd()
{
    return u"与该访客的对话已经结束，无需再关闭。";
}
std::u16string StateChanged()
{
    return u"该访客的状态已经改变，操作没有执行。";
}
std::u16string NothingPushed()
{
    return u"与该访客的对话已经结束，没有推送。";
}
std::u16string PushedNothingToAColleague()
{
    return u"与该访客的对话已经转给其他客服，没有推送。";
}

// The visitor actions that ask before they act, each on a visitor in the state it needs, pressed as the
// operator presses them: its tool button, and for the forms the item of the menu that button drops.
struct AskingAction
{
    const char* name;
    std::int32_t state;
    bool offered; // the chat is a colleague's, offered to me
    const char* button;
    const char* menuItem; // none: the button acts itself
    std::int32_t command;
    std::string (*visitorOf)(const LMUpMessage&);
    bool asksInABox; // else in an action dialog
    std::u16string (*nothingSent)();
    // What the box says when a colleague took the chat over meanwhile; none: as above.
    std::u16string (*nothingSentTaken)() = nullptr;
};

const AskingAction kAskingActions[] = {
    {"end", VISITOR_STATE_CHATWITHME, false, "ToolButtonEndChating", nullptr, LM_U_CMD_CLOSEVISITORCHAT,
     &VisitorOf<CloseVisitorChat>, false, &NothingToEnd},
    {"transfer", VISITOR_STATE_CHATWITHME, false, "ToolButtonTransferChating", nullptr, LM_U_CMD_TRANSFERCHAT,
     &VisitorOf<TransferChat>, false, &TTransferChatForm::ChatEndedText},
    {"answer a transfer", VISITOR_STATE_TRANSFERTOME, true, "ToolButtonAcceptTransferChating", nullptr,
     LM_U_CMD_ACCEPTTRANSFER, &VisitorOf<AcceptTransfer>, false, &TAcceptTransferChatForm::OfferWithdrawnText},
    {"invite", VISITOR_STATE_SURFER, false, "ToolButtonInvitedChating", nullptr, LM_U_CMD_INVITEDCHAT,
     &VisitorOf<InvitedChat>, true, &StateChanged},
    {"initiate", VISITOR_STATE_SURFER, false, "ToolButtonInitiatedChating", nullptr, LM_U_CMD_INITIATEDCHAT,
     &VisitorOf<InitiatedChat>, true, &StateChanged},
    {"push the questionnaire again", VISITOR_STATE_CHATWITHME, false, "ToolButton_SendQuestionary",
     "MenuItem_SendQuestionary", LM_U_CMD_SENDQUESTIONARY, &VisitorOf<SendQuestionary>, true, &NothingPushed,
     &PushedNothingToAColleague},
    {"push the information form again", VISITOR_STATE_CHATWITHME, false, "ToolButton_SendQuestionary",
     "MenuItem_SendCollectInfoTable", LM_U_CMD_SENDCOLLECTINFOTABLE, &VisitorOf<SendCollectInfoTable>, true,
     &NothingPushed, &PushedNothingToAColleague},
    {"push a file", VISITOR_STATE_CHATWITHME, false, "ToolButton_File", nullptr, LM_U_CMD_PUSHFILE,
     &FileReceiverOf, false, &NothingPushed, &PushedNothingToAColleague},
};

// The actions' dialogs answer OK; "b", chatting with me, writes while they are open.
class ActionWhileOpenTest : public MainFormAgentTest
{
protected:
    ActionWhileOpenTest()
    {
        agent.GetMyOperator()->status = OPERATOR_STATUS_ONLINE;
        offering = Colleague("op7", OPERATOR_STATUS_ONLINE);
        writer = Arrive("b", VISITOR_STATE_CHATWITHME, true);
        script.endAnswer = 1;
        script.transfer = {true, "op7", "busy"};
        script.answer = {true, true, false, ""};
        WriteFile("price list.txt", "X1: 999");
        script.file = PathOf("price list.txt");
    }

    // Each visitor's chat has an ID of its own, as the server gives it.
    Visitor* Asked(const AskingAction& action, const std::string& id)
    {
        Visitor* visitor = Arrive(id, action.state, action.state != VISITOR_STATE_SURFER,
                                  action.offered ? offering : nullptr);
        visitor->chatID = u"M" + Kelmaride::Platform::Utf8ToUtf16(id);
        if (visitor->currentChat != nullptr)
            visitor->currentChat->chatID = visitor->chatID;
        // Pushed once already: a second push asks first.
        visitor->questionnaireSent = true;
        visitor->infoTableSent = true;
        agent.SetCurVisitor(visitor);
        sent.clear();
        return visitor;
    }

    // Presses the action while hook runs as its question is open: its dialog, or its box.
    void Ask(const AskingAction& action, Kelmaride::Platform::RecordingMessageBox& boxes,
             const std::function<void()>& hook)
    {
        if (action.asksInABox)
            boxes.WhileNextOpen(hook);
        else
            script.whileOpen = hook;
        Press(action);
        script.whileOpen = nullptr;
    }

    void Press(const AskingAction& action)
    {
        auto* button = form->findChild<QToolButton*>(action.button);
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->isEnabled()) << action.button;
        ClickWidget(button);
        if (action.menuItem == nullptr)
            return;
        auto* item = form->findChild<QAction*>(action.menuItem);
        ASSERT_NE(item, nullptr);
        auto* menu = qobject_cast<QMenu*>(item->parent());
        ASSERT_NE(menu, nullptr);
        ASSERT_TRUE(PumpUntil([menu] { return menu->isVisible(); }));
        const QPoint at = menu->actionGeometry(item).center();
        QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, at);
    }

    // A colleague's 802 for the visitor's chat, as the server sends it when she takes the chat over (the
    // same chat ID): a transfer she accepted, an offer she took back, a browser she began a chat with.
    void ColleagueTakesTheChat(const Visitor& visitor)
    {
        auto message = std::make_unique<ChaterInfo>();
        message->vid = Kelmaride::Platform::Utf8ToUtf16(visitor.visitorID);
        message->vna = message->vid;
        message->vtp = 3;
        message->oid = u"op7";
        message->mid = visitor.chatID != u"-1" ? visitor.chatID : u"M" + message->vid;
        agent.LMDownMessageHandler(std::move(message));
    }

    // The writer's message balloon, clicked as the operator clicks it (press, then release) once it has
    // stood still long enough to be read: a press in the moment after it changed does not act.
    void ClickWritersBalloon()
    {
        auto* balloon = form->Balloon_S1->Dialog();
        form->Balloon_S1->ShowBalloonWnd(11, u"访客 b", u"hello", writer->visitorID);
        ASSERT_TRUE(balloon->isVisible());
        const auto* settle = balloon->findChild<QTimer*>("Timer_Settle");
        ASSERT_NE(settle, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([settle] { return !settle->isActive(); },
                                    std::chrono::milliseconds(kEventPatience).count()));
        ClickThroughWindow(*balloon->Label1);
        EXPECT_TRUE(QTest::qWaitFor([this] { return agent.GetCurVisitor() == writer; },
                                    std::chrono::milliseconds(kEventPatience).count()));
    }

    Operator* offering = nullptr;
    Visitor* writer = nullptr;
};

// A balloon click while a dialog is open makes another visitor current; the answer still goes to the
// visitor the dialog was opened for.
TEST_F(ActionWhileOpenTest, AnAnswerGoesToItsVisitorThoughABalloonClickMadeAnotherCurrent)
{
    int index = 0;
    for (const AskingAction& action : kAskingActions) {
        SCOPED_TRACE(action.name);
        Visitor* asked = Asked(action, "a" + std::to_string(index++));
        Kelmaride::Platform::RecordingMessageBox boxes;
        Ask(action, boxes, [&] { ClickWritersBalloon(); });
        EXPECT_EQ(agent.GetCurVisitor(), writer) << "the balloon click did not land";
        EXPECT_EQ(Sent(), std::vector<std::int32_t>{action.command});
        if (sent.size() == 1) {
            EXPECT_EQ(action.visitorOf(*sent[0]), asked->visitorID);
        }
        EXPECT_EQ(writer->state, VISITOR_STATE_CHATWITHME);
    }
}

// What the question was about is gone by the answer: nothing is sent, and a box says why.
TEST_F(ActionWhileOpenTest, AnAnswerThatCanNoLongerGoSaysWhyNothingWasSent)
{
    const auto chatEnds = [&](Visitor& v) {
        v.currentChat = nullptr;
        agent.SetVisitorState(&v, VISITOR_STATE_SURFER);
    };
    const auto colleagueTakes = [&](Visitor& v) { ColleagueTakesTheChat(v); };
    struct Case
    {
        const AskingAction* action;
        std::function<void(Visitor&)> meanwhile;
        bool taken = false; // the chat passed to a colleague
    };
    std::vector<Case> cases = {
        {&kAskingActions[0], [&](Visitor& v) { agent.SetVisitorState(&v, VISITOR_STATE_CLOSING); }},
        {&kAskingActions[2], [&](Visitor& v) { agent.SetVisitorState(&v, VISITOR_STATE_CHATWITHOTHERS); }},
        {&kAskingActions[3], [&](Visitor& v) { agent.SetVisitorState(&v, VISITOR_STATE_WAITFOR); }},
        {&kAskingActions[4], [&](Visitor& v) { agent.SetVisitorState(&v, VISITOR_STATE_OFFLINE); }},
    };
    // Every action when a colleague takes the chat over (or begins one with a browser), and those on a
    // chat when it ends.
    for (const AskingAction& action : kAskingActions) {
        if (action.state != VISITOR_STATE_SURFER)
            cases.push_back({&action, chatEnds});
        cases.push_back({&action, colleagueTakes, true});
    }
    int index = 0;
    for (const auto& [action, meanwhile, taken] : cases) {
        SCOPED_TRACE(std::string(action->name) + " #" + std::to_string(index));
        Visitor* asked = Asked(*action, "a" + std::to_string(index++));
        const std::string askedId = asked->visitorID;
        const std::size_t linesBefore = asked->currentChat != nullptr ? asked->currentChat->GetItems().size() : 0;
        const ChattingActivity* chatBefore = asked->currentChat;
        Kelmaride::Platform::RecordingMessageBox boxes;
        Ask(*action, boxes, [&] { meanwhile(*asked); });
        EXPECT_TRUE(sent.empty());
        const auto says = taken && action->nothingSentTaken != nullptr ? action->nothingSentTaken : action->nothingSent;
        EXPECT_EQ(boxes.Shown().empty() ? u"" : boxes.Shown().back().text, says());
        // Nothing of it is written into the chat, whoever's it is now.
        asked = agent.FindVisitor(askedId);
        if (asked != nullptr && asked->currentChat != nullptr && asked->currentChat != chatBefore) {
            EXPECT_EQ(asked->currentChat->GetItems().size(), 0u);
        } else if (asked != nullptr && asked->currentChat != nullptr) {
            EXPECT_EQ(asked->currentChat->GetItems().size(), linesBefore);
        }
    }
}

TEST_F(MainFormAgentTest, AnsweringATransferNeedsAnOfferWithItsChat)
{
    Operator* offering = Colleague("op7", OPERATOR_STATUS_ONLINE);
    // Offered state without a chat: a late balloon click, for instance.
    agent.SetCurVisitor(Arrive("bare", VISITOR_STATE_TRANSFERTOME));
    form->MenuItem_ResponseTransferChatingClick();
    EXPECT_TRUE(script.shown.empty());

    Visitor* offered = Arrive("v", VISITOR_STATE_TRANSFERTOME, true, offering);
    offered->currentChat->transferSource = offering;
    offered->currentChat->transferReason = u"Please take<br/>&lt;now&gt; &amp; help";
    agent.SetCurVisitor(offered);
    script.answer = {true, false, false, "no time"};
    form->MenuItem_ResponseTransferChatingClick();
    EXPECT_EQ(script.shown, std::vector<std::string>{"answer Please take\n<now> & help"});
    ASSERT_EQ(Sent(), std::vector<std::int32_t>{LM_U_CMD_ACCEPTTRANSFER});
    EXPECT_FALSE(CommandAs<AcceptTransfer>(*sent[0]).accept);

    sent.clear();
    agent.SetVisitorState(offered, VISITOR_STATE_TRANSFERTOME);
    script.answer = {true, true, true, ""};
    form->MenuItem_ResponseTransferChatingClick();
    ASSERT_EQ(Sent(), std::vector<std::int32_t>{LM_U_CMD_ACCEPTTRANSFER});
    EXPECT_TRUE(CommandAs<AcceptTransfer>(*sent[0]).accept);
    EXPECT_TRUE(CommandAs<AcceptTransfer>(*sent[0]).view);
}

TEST_F(MainFormAgentTest, ClosingTheWaitingListPicksOnlyAWaitingVisitor)
{
    agent.GetMyOperator()->type = OPERATOR_TYPE_ADMIN;
    Visitor* chatting = Arrive("c", VISITOR_STATE_CHATWITHME, true);
    Visitor* waiting = Arrive("w", VISITOR_STATE_WAITFOR);
    agent.SetCurVisitor(chatting);
    form->show();
    QComboBox& list = *form->ComboBox_WaitFor;
    ASSERT_EQ(list.count(), 2);
    const auto choose = [&](int row) {
        ClickThroughWindow(list);
        ASSERT_TRUE(PumpUntil([&] { return list.view()->isVisible(); }));
        ClickDropDownRow(list, row);
        ASSERT_TRUE(PumpUntil([&] { return !list.view()->isVisible(); }));
        QApplication::processEvents();
    };

    // Chosen on its header line: the current visitor is chatting, nothing is picked.
    choose(0);
    EXPECT_EQ(agent.GetCurVisitor(), chatting);
    EXPECT_TRUE(sent.empty());

    choose(1);
    EXPECT_EQ(agent.GetCurVisitor(), waiting);
    ASSERT_EQ(Sent(), std::vector<std::int32_t>{LM_U_CMD_PICKVISITOR});
}

TEST_F(MainFormAgentTest, DoubleClickActsByTheRowsState)
{
    agent.GetMyOperator()->type = OPERATOR_TYPE_ADMIN;
    Arrive("o", VISITOR_STATE_CHATWITHOTHERS, true, Colleague("op7", OPERATOR_STATUS_ONLINE));
    Arrive("w", VISITOR_STATE_WAITFOR);
    const auto doubleClick = [this](const std::string& id) {
        QAbstractItemModel* model = form->AdvColumnGrid_Queue->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            if (model->index(row, 1).data().toString().toStdString() == id) {
                form->AdvColumnGrid_QueueClickCell(row, 1);
                form->AdvColumnGrid_QueueDblClickCell(row, 1);
            }
        }
    };
    doubleClick("o");
    EXPECT_TRUE(sent.empty());
    doubleClick("w");
    EXPECT_EQ(Sent(), std::vector<std::int32_t>{LM_U_CMD_PICKVISITOR});
}

TEST_F(MainFormAgentTest, TheVisitorMenuOffersWhatIsNotBlockedYet)
{
    Visitor* visitor = Arrive("v", VISITOR_STATE_SURFER);
    agent.SetCurVisitor(visitor);
    // A hidden action reads as disabled; the layout hides the unblock item.
    form->findChild<QAction*>("MenuItem_UnPrevent")->setVisible(true);
    const auto items = [this] {
        form->PopupMenu_SendUpMessagePopup();
        return std::vector<bool>{ItemEnabled("MenuItem_PreventIP"), ItemEnabled("MenuItem_PreventVID"),
                                 ItemEnabled("MenuItem_UnPrevent")};
    };
    EXPECT_EQ(items(), (std::vector<bool>{true, true, false}));
    agent.AddPreventIP(visitor->ip);
    EXPECT_EQ(items(), (std::vector<bool>{false, true, true}));
    form->MenuItem_UnPreventClick();
    EXPECT_FALSE(IPPrevent::GetInstance().Contains(visitor->ip));
    EXPECT_EQ(items(), (std::vector<bool>{true, true, false}));
}

// Against the loopback server: going on line reaches the server before the invitation.
constexpr qint64 kLoopbackWaitMs = std::chrono::milliseconds(kEventPatience).count();

TEST_F(AppConfigTest, InvitingWhileAwayPutsMeOnLineBeforeTheInvitationOnTheWire)
{
    MakeFolder("data/chat");
    Start();
    Kelmaride::Net::HttpGlobal http;
    Kelmaride::Platform::UiThread ui;
    Kelmaride::Platform::QtUiPump pump{ui};
    ChatSim::ChatSim sim;
    ASSERT_TRUE(sim.Start());
    AppConfig::GetServerConfig().SetCurrentUrl(sim.BaseUrl());
    TFastServerDetector baseUrl;
    std::optional<BusinessAgent> agent;
    agent.emplace([](BusinessAgent& owner) { return std::make_unique<AgentControllerLink>(owner, [] { return true; }); });
    agent->SetMyOperatorServerID("42");
    ASSERT_TRUE(agent->EnterMyOperator());
    agent->GetMyOperator()->status = OPERATOR_STATUS_AWAY;
    {
        TMainForm form(nullptr, &*agent);
        Visitor* visitor = agent->AddVisitor(std::make_unique<Visitor>("v1"));
        agent->OnVisitorAdded(visitor);
        agent->SetVisitorState(visitor, VISITOR_STATE_SURFER);
        agent->SetCurVisitor(visitor);
        Kelmaride::Platform::RecordingMessageBox box(Kelmaride::Platform::IDOK);
        form.MenuItem_InvitedChatingClick();
        const auto commands = [&] {
            std::vector<int> numbers;
            for (const auto& request : sim.Requests())
                if (request.command == LM_U_CMD_SETSTATUS || request.command == LM_U_CMD_INVITEDCHAT)
                    numbers.push_back(request.command);
            return numbers;
        };
        // Bounded by time, not by rounds: a round ends at once when nothing is queued, and a loaded
        // machine takes longer to carry the commands to the server.
        QElapsedTimer waited;
        waited.start();
        while (commands().size() < 2 && waited.elapsed() < kLoopbackWaitMs) {
            QApplication::processEvents(QEventLoop::AllEvents, 5);
            ui.ProcessMessages();
        }
        EXPECT_EQ(commands(), (std::vector<int>{LM_U_CMD_SETSTATUS, LM_U_CMD_INVITEDCHAT}));
        dynamic_cast<AgentControllerLink*>(agent->GetSRAgentController())->Controller().Stop();
    }
    agent.reset();
}

} // namespace
