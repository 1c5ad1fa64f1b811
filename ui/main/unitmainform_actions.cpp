// The visitor actions: invite, initiate, pick, end, transfer, answer a transfer and block; their
// enabling follows the current visitor's state.
#include "ui/main/unitmainform.h"

#include <exception>

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScopedValueRollback>
#include <QStackedWidget>
#include <QTableView>
#include <QTextEdit>
#include <QToolButton>

#include "app/applanguage.h"
#include "app/functions.h"
#include "app/htmlhelper.h"
#include "business/activity.h"
#include "business/blocklists.h"
#include "business/chatinfo.h"
#include "business/operator.h"
#include "business/visitor.h"
#include "platform/messagebox.h"
#include "platform/text.h"
#include "ui/chat/unitaccepttransferchatform.h"
#include "ui/chat/unittransferchatform.h"
#include "ui/main/operatorrights.h"
#include "ui/main/queuelistrows.h"
#include "ui/main/settingsdialogs.h"
#include "ui/main/visitoractiondialogs.h"
#include "ui/main/visitoractionrules.h"
#include "ui/main/visitorqueuemodel.h"
#include "ui/update/unitwebupdatemodule.h"

namespace Kelmaride::Quorlex {

namespace {

// The end dialog's mode for ending one chat, and its answers.
constexpr int kEndOneChatMode = 1000;
constexpr int kEndNow = 1;
constexpr int kEndAndPushQuestionnaire = 2;

struct ActionControls
{
    const char* button;
    const char* item;
};
constexpr ActionControls kInvite{"ToolButtonInvitedChating", "MenuItem_InvitedChating2"};
constexpr ActionControls kInitiate{"ToolButtonInitiatedChating", "MenuItem_InitiatedChating2"};
constexpr ActionControls kPick{"ToolButtonPickVisitor", "MenuItem_PickVisitor2"};
constexpr ActionControls kEnd{"ToolButtonEndChating", "MenuItem_EndChating2"};
constexpr ActionControls kTransfer{"ToolButtonTransferChating", "MenuItem_TransferChating2"};
constexpr ActionControls kAnswerTransfer{"ToolButtonAcceptTransferChating", "MenuItem_ResponseTransferChating2"};
constexpr ActionControls kMonitor{"ToolButton_Monitor", "MenuItem_Monitor2"};
constexpr ActionControls kUnMonitor{"ToolButton_UnMonitor", "MenuItem_UnMonitor2"};
constexpr ActionControls kCloseOperator{"ToolButton_CloseOperator", "MenuItem_CloseOperator2"};

// The chat input group, the send button apart.
constexpr const char* kChatInputControls[] = {
    "ToolButton_Font", "ToolButton_File", "ToolButton_SendQuestionary", "ToolButton_Capture",           "RichEdit_MsgInput",
    "SpeedButton_SetSendMsgKey", "Button_Push", "Edit_Url",             "ToolButton_ViewInstantTyping",
};

void Enable(QObject* control, VisitorActionRules::Switch value)
{
    if (control == nullptr || value == VisitorActionRules::Switch::Keep)
        return;
    const bool on = value == VisitorActionRules::Switch::On;
    if (auto* widget = qobject_cast<QWidget*>(control))
        widget->setEnabled(on);
    else if (auto* action = qobject_cast<QAction*>(control))
        action->setEnabled(on);
}

} // namespace

void TMainForm::SetActionDialogs(std::unique_ptr<VisitorActionDialogs> dialogs)
{
    FActionDialogs = std::move(dialogs);
}

void TMainForm::BindVisitorActions()
{
    const std::pair<ActionControls, void (TMainForm::*)()> actions[] = {
        {kInvite, &TMainForm::MenuItem_InvitedChatingClick},
        {kInitiate, &TMainForm::MenuItem_InitiatedChatingClick},
        {kPick, &TMainForm::MenuItem_PickVisitorClick},
        {kEnd, &TMainForm::MenuItem_EndChatingClick},
        {kTransfer, &TMainForm::MenuItem_TransferChatingClick},
        {kAnswerTransfer, &TMainForm::MenuItem_ResponseTransferChatingClick},
        {kMonitor, &TMainForm::MenuItem_MonitorClick},
        {kUnMonitor, &TMainForm::MenuItem_UnMonitorClick},
        {kCloseOperator, &TMainForm::MenuItem_CloseOperatorClick},
    };
    for (const auto& [controls, handler] : actions) {
        if (auto* button = findChild<QToolButton*>(controls.button))
            connect(button, &QToolButton::clicked, this, [this, handler = handler] { (this->*handler)(); });
        if (auto* item = findChild<QAction*>(controls.item))
            connect(item, &QAction::triggered, this, [this, handler = handler] { (this->*handler)(); });
    }
    const std::pair<const char*, void (TMainForm::*)()> blocks[] = {
        {"MenuItem_PreventVID", &TMainForm::MenuItem_PreventVIDClick},
        {"MenuItem_PreventIP", &TMainForm::MenuItem_PreventIPClick},
        {"MenuItem_UnPrevent", &TMainForm::MenuItem_UnPreventClick},
    };
    for (const auto& [name, handler] : blocks)
        if (auto* item = findChild<QAction*>(name))
            connect(item, &QAction::triggered, this, [this, handler = handler] { (this->*handler)(); });

    // The table runs only while the visitor page is shown: a chat that passed to a colleague or came to me
    // meanwhile sets the input and the actions on return, also when the filter hides its row.
    connect(AllTabs, &QStackedWidget::currentChanged, this, [this] { OnCurVisitorStateChangedImpl(); });

    // The visitor menu opens on the queue's right click.
    connect(PopupMenu_SendUpMessage, &QMenu::aboutToShow, this, [this] { PopupMenu_SendUpMessagePopup(); });
    AdvColumnGrid_Queue->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(AdvColumnGrid_Queue, &QWidget::customContextMenuRequested, this, [this](const QPoint& point) {
        const QModelIndex index = AdvColumnGrid_Queue->indexAt(point);
        if (!index.isValid())
            return;
        AdvColumnGrid_QueueClickCell(index.row(), index.column());
        if (agent_.GetCurVisitor() != nullptr)
            PopupMenu_SendUpMessage->popup(AdvColumnGrid_Queue->viewport()->mapToGlobal(point));
    });
    connect(AdvColumnGrid_Queue, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex& index) { AdvColumnGrid_QueueDblClickCell(index.row(), index.column()); });
}

void TMainForm::OnCurVisitorStateChangedImpl()
{
    try {
        Visitor* visitor = agent_.GetCurVisitor();
        if (FConnectionLost || AllTabs->currentWidget() != findChild<QWidget*>("ChatTab") || visitor == nullptr)
            return;
        const Operator* me = agent_.GetMyOperator();
        VisitorActionRules::Input input;
        input.state = visitor->state;
        input.pickResumesChat = FPickResumesChat;
        if (me != nullptr) {
            input.myType = me->type;
            input.myRights = me->rights;
        }
        if (visitor->currentChat != nullptr && visitor->currentChat->chatOperator != nullptr)
            input.chatOperatorType = visitor->currentChat->chatOperator->type;
        input.othersPresent = VisitorActionRules::OthersPresent(agent_);
        const VisitorActionRules::Plan plan = VisitorActionRules::Decide(input);
        if (plan.applies) {
            const std::pair<ActionControls, VisitorActionRules::Switch> simple[] = {
                {kInvite, plan.invite}, {kInitiate, plan.initiate}, {kPick, plan.pick},
                {kEnd, plan.end},       {kTransfer, plan.transfer}, {kAnswerTransfer, plan.answerTransfer},
            };
            for (const auto& [controls, value] : simple) {
                Enable(findChild<QObject*>(controls.button), value);
                Enable(findChild<QObject*>(controls.item), value);
            }
            const std::pair<ActionControls, VisitorActionRules::Pair> paired[] = {
                {kMonitor, plan.monitor}, {kUnMonitor, plan.unmonitor}, {kCloseOperator, plan.closeOperator}};
            for (const auto& [controls, value] : paired) {
                Enable(findChild<QObject*>(controls.button), value.button);
                Enable(findChild<QObject*>(controls.item), value.item);
            }
            if (plan.clearPickResumesChat)
                FPickResumesChat = false;
            SetChatInput(plan.chatInput, visitor->currentChat != nullptr && visitor->currentChat->viewInstantTyping);
        }
        ShowChatInputBox();
    } catch (const std::exception&) {
        // The next state change runs the table again.
    }
}

void TMainForm::SetChatInput(bool on, bool viewInstantTyping)
{
    for (const char* name : kChatInputControls)
        if (auto* control = findChild<QWidget*>(name))
            control->setEnabled(on);
    SetMessageInputOn(on);
    findChild<QLabel*>("Label_InstantTypingTip")->clear();
    findChild<QPlainTextEdit*>("Memo_InstantTypingMsg")->clear();
    findChild<QWidget*>("Panel_InstantMsg")->setVisible(on && viewInstantTyping);
}

// Without a chat the input box goes, unless it keeps text typed for the chat, and its panels take the
// skin's colour.
void TMainForm::ShowChatInputBox()
{
    const bool on = ChatInputOn();
    RichEdit_MsgInput->setVisible(RichEdit_MsgInput->isEnabled());
    const QColor colour = on ? RichEdit_MsgInput->palette().color(QPalette::Base) : ChatInputPanelColour();
    for (const char* name : {"Panel_Chat_Send_All", "Panel_Chat_Send"}) {
        if (auto* panel = findChild<QWidget*>(name)) {
            QPalette palette = panel->palette();
            palette.setColor(QPalette::Window, colour);
            panel->setPalette(palette);
            panel->setAutoFillBackground(true);
        }
    }
    if (on && RichEdit_MsgInput->isVisibleTo(this))
        RichEdit_MsgInput->setFocus();
}

// The skin's colour; the window's own before the skin module exists.
QColor TMainForm::ChatInputPanelColour() const
{
    return WebUpdateModule != nullptr ? WebUpdateModule->PanelColor() : palette().color(QPalette::Window);
}

void TMainForm::MenuItem_PickVisitorClick()
{
    agent_.PickVisitor(agent_.GetCurVisitor());
}

// A dialog runs its own loop, in which down-messages go on: the current visitor may have left or
// another may have become current. The action goes on only for the visitor it was asked for.
Visitor* TMainForm::CurrentVisitorStill(const std::string& visitorId) const
{
    Visitor* visitor = agent_.GetCurVisitor();
    return visitor != nullptr && visitor->visitorID == visitorId ? visitor : nullptr;
}

// The one check of every action that asks first: on the answer, the chat it was asked for must still
// stand; otherwise nothing is sent and a box says why.
Visitor* TMainForm::AskedChatStands(const AskedChat& asked, const std::u16string& nothingSent)
{
    Visitor* visitor = asked.Standing(agent_);
    if (visitor == nullptr)
        ShowMessageBox(nothingSent, u"", Platform::MB_OK | Platform::MB_ICONINFORMATION);
    return visitor;
}

void TMainForm::MenuItem_EndChatingClick()
{
    const Visitor* visitor = agent_.GetCurVisitor();
    if (visitor == nullptr)
        return;
    const AskedChat asked(*visitor, AskedChat::Need::MyChatToEnd);
    const int answer = FActionDialogs->ConfirmEnd(
        "\r" + Platform::Utf16ToUtf8(Language::AppLanguage::GetStringFormat(
                   Language::UserText(50642, u"您确定要关闭与访客(0)的对话吗？"), visitor->GetDisplayName())),
        Platform::Utf16ToUtf8(Language::UserText(50001, u"Quorlex通知")), kEndOneChatMode, visitor->questionnaireSent);
    if (answer != kEndNow && answer != kEndAndPushQuestionnaire)
        return;
    if (AskedChatStands(asked, Language::UserText(50531, u"与该访客的对话已经结束，无需再关闭。")) == nullptr)
        return;
    agent_.CloseVisitorChat(asked.VisitorId(), answer == kEndAndPushQuestionnaire);
}

// Inviting and initiating both need me on line: away or hidden, I am asked to go on line first.
void TMainForm::ConfirmChatOffer(const std::u16string& question, void (BusinessAgent::*send)(const std::string&))
{
    const Visitor* visitor = agent_.GetCurVisitor();
    if (visitor == nullptr)
        return;
    // Only a visitor one may still invite: browsing, or not answering an earlier invitation.
    const AskedChat asked(*visitor, AskedChat::Need::NoChat);
    const Operator* me = agent_.GetMyOperator();
    const bool notOnline =
        me != nullptr && (me->status == OPERATOR_STATUS_AWAY || me->status == OPERATOR_STATUS_HIDDEN);
    const std::u16string text =
        notOnline ? Language::UserText(
                        50198, u"您现在的状态没有在\"联机\"状态，该操作将使你的状态置为\"联机\"，是否要继续操作？")
                  : question;
    if (ShowMessageBox(text, u"", Platform::MB_OKCANCEL | Platform::MB_ICONWARNING) != Platform::IDOK)
        return;
    if (AskedChatStands(asked, Language::UserText(50532, u"该访客的状态已经改变，操作没有执行。")) == nullptr)
        return;
    if (notOnline)
        MenuItem_MyStateOnlineClick();
    (agent_.*send)(asked.VisitorId());
}

void TMainForm::MenuItem_InvitedChatingClick()
{
    ConfirmChatOffer(Language::UserText(50199, u"您确定要主动邀请访客对话吗？"), &BusinessAgent::InvitedChat);
}

void TMainForm::MenuItem_InitiatedChatingClick()
{
    ConfirmChatOffer(Language::UserText(50200, u"您确定要进行主动对话操作吗？"), &BusinessAgent::InitiatedChat);
}

void TMainForm::MenuItem_TransferChatingClick()
{
    const Visitor* visitor = agent_.GetCurVisitor();
    if (visitor == nullptr)
        return;
    const AskedChat asked(*visitor, AskedChat::Need::MyChat);
    // Asked each time the chats change: the dialog says so once the chat is no longer mine.
    const auto chatGoesOn = [this, asked] { return asked.Standing(agent_) != nullptr; };
    const VisitorActionDialogs::TransferChoice choice =
        FActionDialogs->ChooseTransfer(agent_, visitor->GetDisplayName(), chatGoesOn);
    // No colleague to choose: nothing to send.
    if (!choice.ok || choice.operatorId.empty())
        return;
    // Ended after the dialog last looked: the operator learns why nothing went.
    if (AskedChatStands(asked, TTransferChatForm::ChatEndedText()) == nullptr)
        return;
    agent_.TransferChat(asked.VisitorId(), choice.operatorId, choice.reason);
}

// Called inside the agent's handlers: the dialog looks once the change (a visitor's removal) is done.
void TMainForm::NoteChatsChanged()
{
    QMetaObject::invokeMethod(
        this, [this] { FActionDialogs->ChatsChanged(); }, Qt::QueuedConnection);
}

// Only a chat that is offered to me can be answered; a balloon click can come after the offer is gone.
void TMainForm::MenuItem_ResponseTransferChatingClick()
{
    const Visitor* visitor = agent_.GetCurVisitor();
    if (visitor == nullptr || visitor->state != VISITOR_STATE_TRANSFERTOME || visitor->currentChat == nullptr)
        return;
    if (AnotherOfferBeingAnswered())
        return;
    const QScopedValueRollback answering(FAnsweringOffer, true);
    const AskedChat asked(*visitor, AskedChat::Need::OfferToMe);
    const std::string reason = HtmlHelper::HtmlToText(Platform::Utf16ToUtf8(visitor->currentChat->transferReason));
    // Asked each time the chats change: the colleague may take the offer back while the dialog is open.
    const auto offerStands = [this, asked] { return asked.Standing(agent_) != nullptr; };
    const VisitorActionDialogs::TransferAnswer answer = FActionDialogs->AnswerTransfer(reason, offerStands);
    if (!answer.ok)
        return;
    // Gone after the dialog last looked: the operator learns why nothing went.
    if (AskedChatStands(asked, TAcceptTransferChatForm::OfferWithdrawnText()) == nullptr)
        return;
    if (answer.accept)
        agent_.AcceptTransfer(asked.VisitorId(), answer.viewMessages);
    else
        agent_.RefuseTransfer(asked.VisitorId(), answer.refuseReason);
}

// The dialog runs its own loop, in which a press on another offer's notice comes: two dialogs would not
// tell which offer each answers. The other offer stays listed for its turn.
bool TMainForm::AnotherOfferBeingAnswered()
{
    if (FAnsweringOffer)
        ShowMessageBox(Language::UserText(50546, u"您正在响应另一个对话传送请求，请先完成它，再从传送请求列表中响应此请求。"),
                       u"", Platform::MB_OK | Platform::MB_ICONINFORMATION);
    return FAnsweringOffer;
}

void TMainForm::AdvColumnGrid_QueueDblClickCell(int row, int)
{
    if (!HandlesChats(agent_.GetMyOperator()))
        return;
    const QModelIndex index = FQueueProxy->index(row, 0);
    Visitor* visitor = index.isValid()
                           ? agent_.FindVisitor(index.data(VisitorQueueModel::kVisitorIdRole).toString().toStdString())
                           : nullptr;
    // The actions act on the current visitor: only a row that is current is acted on.
    if (visitor == nullptr || visitor != agent_.GetCurVisitor())
        return;
    switch (visitor->state) {
    case VISITOR_STATE_SURFER:
        MenuItem_InvitedChatingClick();
        break;
    case VISITOR_STATE_WAITFOR:
        MenuItem_PickVisitorClick();
        break;
    case VISITOR_STATE_TRANSFERTOME:
        MenuItem_ResponseTransferChatingClick();
        break;
    default:
        break;
    }
}

void TMainForm::PopupMenu_SendUpMessagePopup()
{
    const Visitor* visitor = agent_.GetCurVisitor();
    if (visitor == nullptr)
        return;
    const bool ipBlocked = IPPrevent::GetInstance().Contains(visitor->ip);
    const bool idBlocked = VIDPrevent::GetInstance().Contains(visitor->visitorID);
    findChild<QAction*>("MenuItem_PreventIP")->setEnabled(!ipBlocked);
    findChild<QAction*>("MenuItem_PreventVID")->setEnabled(!idBlocked);
    findChild<QAction*>("MenuItem_UnPrevent")->setEnabled(ipBlocked || idBlocked);
}

void TMainForm::MenuItem_PreventVIDClick()
{
    if (const Visitor* visitor = agent_.GetCurVisitor())
        agent_.AddPreventVID(visitor->visitorID);
}

// The dialog runs its own loop, in which the visitor may leave: it is given her address, not hers.
void TMainForm::MenuItem_PreventIPClick()
{
    const Visitor* visitor = agent_.GetCurVisitor();
    if (visitor == nullptr)
        return;
    const std::string ip = visitor->ip;
    FSettingsDialogs->Prevent(ip);
}

void TMainForm::MenuItem_UnPreventClick()
{
    const Visitor* visitor = agent_.GetCurVisitor();
    if (visitor == nullptr)
        return;
    const std::string ip = visitor->ip;
    agent_.RemovePreventVID(visitor->visitorID);
    agent_.RemovePreventIP(ip);
}

} // namespace Kelmaride::Quorlex
