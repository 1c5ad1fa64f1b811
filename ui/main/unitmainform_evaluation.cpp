// The evaluation queue: the waiting list's lines, its dialog and the current chat's evaluation.
#include "ui/main/unitmainform.h"

#include <algorithm>
#include <exception>
#include <utility>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>

#include "app/appconfig.h"
#include "app/applanguage.h"
#include "app/evalueconfig.h"
#include "app/quorlexbuilder.h"
#include "business/activity.h"
#include "business/chatinfo.h"
#include "business/operator.h"
#include "business/visitor.h"
#include "business/waitforevaluelist.h"
#include "platform/modalresult.h"
#include "platform/text.h"
#include "ui/common/components.h"
#include "ui/common/elidinglabel.h"
#include "ui/common/openlistchoice.h"
#include "ui/main/dialogfocusreturn.h"
#include "ui/main/evaluationdialogs.h"
#include "ui/main/queuelistrows.h"
#include "ui/records/unitchatevaluationform.h"

namespace Kelmaride::Quorlex {

namespace {

using Ui::Named;
using Ui::Q;

// While another dialog is open, an evaluation due to open by itself looks again this often.
constexpr int kDialogRecheckMs = 250;

constexpr QueueListRows::Header kEvaluationHeader{50189, u"等待我评估的访客((0))个"};

} // namespace

void TMainForm::SetEvaluationDialogs(std::unique_ptr<EvaluationDialogs> dialogs)
{
    FEvaluationDialogs = std::move(dialogs);
}

void TMainForm::BindEvaluationQueue()
{
    FEvaluationDialogs = MakeEvaluationDialogs(agent_, manager_, this);
    // An evaluation coming up by itself as a dialog closes must not leave the keyboard nowhere.
    DialogFocusReturn::Install(*this);
    // Only a line chosen in the open list opens its chat: a wheel turn over the closed list opens nothing.
    Ui::ConnectOpenListChoice(*ComboBox_WaitForEvalue, this, [this](int) { ComboBox_WaitForEvalueSelect(); });
    QueueListRows::HoldWhileOpen(*ComboBox_WaitForEvalue, kEvaluationHeader);
    auto* evaluate = Named(new QAction(QStringLiteral("对话评估"), this), "ActionEvaluateChat", 60974);
    connect(evaluate, &QAction::triggered, this, [this] { ActionEvaluateChatExecute(); });
    QWidget* tools = findChild<QWidget*>("Panel_ChatTools");
    auto* button = Named(new QToolButton(tools), "ToolButton31");
    button->setDefaultAction(evaluate);
    button->setAutoRaise(true);
    // Before the stretch that closes the row.
    auto* row = static_cast<QHBoxLayout*>(tools->layout());
    row->insertWidget(row->count() - 1, button);
    // The action's enabling follows the current visitor's chats and state; checked as the clock ticks.
    connect(Timer_Clock, &QTimer::timeout, this, [this] { ActionEvaluateChatUpdate(); });
    ActionEvaluateChatUpdate();
    RefillWaitForEvalue();
}

void TMainForm::RefillWaitForEvalue()
{
    // The open dialog steps through the list: it follows every change.
    if (FEvaluationDialogs != nullptr)
        FEvaluationDialogs->ListChanged();
    const TWaitForEvalueList* list = agent_.GetWaitForEvalueList();
    if (QueueListRows::Held(*ComboBox_WaitForEvalue)) {
        FollowWaitForEvalue(list);
        return;
    }
    ComboBox_WaitForEvalue->clear();
    const int count = list != nullptr ? list->Count() : 0;
    const QString closed = Q(Language::UserText(50187, u"您已经关闭了评估提示！"));
    const QString heading = Q(Language::AppLanguage::GetStringFormat(
        Language::UserText(kEvaluationHeader.id, kEvaluationHeader.text), Platform::Utf8ToUtf16(std::to_string(count))));
    // Either line shows whole, the bar's other lists giving way; the chats' captions never widen it.
    Ui::FitComboToOwnTexts(*ComboBox_WaitForEvalue, {closed, heading});
    if (AppConfig::GetEvalueConfig().GetIsCloseEvalueWnd()) {
        ComboBox_WaitForEvalue->addItem(closed);
        ComboBox_WaitForEvalue->setCurrentIndex(0);
        ComboBox_WaitForEvalue->setEnabled(false);
        return;
    }
    ComboBox_WaitForEvalue->addItem(heading);
    // Each line carries its chat ID: a line stays after its entry is gone, until the next refill.
    for (int index = 0; index < count; ++index)
        ComboBox_WaitForEvalue->addItem(QString::fromStdString(list->GetCaption(index)),
                                        Q(list->GetChatId(index)));
    ComboBox_WaitForEvalue->setCurrentIndex(0);
    ComboBox_WaitForEvalue->setEnabled(true);
}

// While the operator chooses in the open list, its lines stay where he sees them: a chat whose evaluation
// went is marked as ended, a new one comes at the end.
void TMainForm::FollowWaitForEvalue(const TWaitForEvalueList* list)
{
    QComboBox& lines = *ComboBox_WaitForEvalue;
    for (int index = 1; index < lines.count(); ++index)
        if (list == nullptr || list->IndexOfChat(lines.itemData(index).toString().toStdU16String()) < 0)
            QueueListRows::MarkEnded(lines, index);
    for (int index = 0; list != nullptr && index < list->Count(); ++index)
        if (const QString chatId = Q(list->GetChatId(index)); lines.findData(chatId) < 0)
            QueueListRows::Append(lines, QString::fromStdString(list->GetCaption(index)), chatId);
    QueueListRows::RewriteHeader(lines, kEvaluationHeader);
}

void TMainForm::ComboBox_WaitForEvalueSelect()
{
    const int position = ComboBox_WaitForEvalue->currentIndex();
    if (position < 1)
        return;
    OpenEvaluation(ComboBox_WaitForEvalue->itemData(position).toString().toStdU16String(), true);
}

void TMainForm::OnWaitForEvalueAddedImpl(TWaitForEvalue* item, std::int32_t, bool beginNow)
{
    RefillWaitForEvalue();
    // An open dialog has the new chat in its list already.
    if (!beginNow || item == nullptr || FEvaluationDialogs == nullptr || FEvaluationDialogs->IsOpen())
        return;
    // Raised while a down-message is dispatched: the dialog opens later, and the entry may be gone by
    // then, so it is found again by its chat ID. Chats ending together open one dialog, at the first.
    FEvaluationsDue.push_back(item->chatID);
    if (FEvaluationsDue.size() == 1)
        QTimer::singleShot(0, this, [this] { OpenDueEvaluation(); });
}

// Opening by itself, the dialog must not come between the operator and a dialog being answered (a click
// meant for it would land in this one): it waits until no other dialog is open, and then takes no keys.
void TMainForm::OpenDueEvaluation()
{
    if (FEvaluationsDue.empty())
        return;
    const bool dialogOpen =
        QApplication::activeModalWidget() != nullptr || FRefreshingWaitForEvalue || FDeferredModals.Pending() > 0;
    // Once a dialog has closed, the window system first gives the focus back to the window under it; a
    // window shown in that moment can leave the focus nowhere. It waits one more round.
    const bool heldBack = std::exchange(FEvaluationHeldBack, dialogOpen);
    if (dialogOpen || heldBack) {
        QTimer::singleShot(kDialogRecheckMs, this, [this] { OpenDueEvaluation(); });
        return;
    }
    const std::vector<std::u16string> due = std::exchange(FEvaluationsDue, {});
    const TWaitForEvalueList* list = agent_.GetWaitForEvalueList();
    if (list == nullptr || FEvaluationDialogs == nullptr || FEvaluationDialogs->IsOpen())
        return;
    const auto listed = std::find_if(due.begin(), due.end(),
                                     [list](const std::u16string& chatId) { return list->IndexOfChat(chatId) >= 0; });
    if (listed != due.end())
        OpenEvaluation(*listed, false);
    else
        RefillWaitForEvalue();
}

void TMainForm::OpenEvaluation(const std::u16string& chatId, bool asked)
{
    TWaitForEvalueList* list = agent_.GetWaitForEvalueList();
    const int index = list != nullptr ? list->IndexOfChat(chatId) : -1;
    if (index < 0 || FEvaluationDialogs == nullptr) {
        // A line the operator chose whose chat went meanwhile.
        if (asked && index < 0)
            ShowEntryEnded();
        RefillWaitForEvalue();
        return;
    }
    try {
        FEvaluationDialogs->Open(*list->GetItem(index), asked, [this] { RefillWaitForEvalue(); });
    } catch (const std::exception& error) {
        QuorlexBuilder::GetInstance().GetLoger().Error("TMainForm.OpenEvaluation", error.what());
    }
}

void TMainForm::ActionEvaluateChatUpdate()
{
    auto* action = findChild<QAction*>("ActionEvaluateChat");
    if (action == nullptr)
        return;
    const Visitor* visitor = agent_.GetCurVisitor();
    const Operator* me = agent_.GetMyOperator();
    bool mine = false;
    if (visitor != nullptr && me != nullptr) {
        auto byMe = [me](const ChattingActivity* chat) {
            return chat != nullptr && chat->chatOperator != nullptr && chat->chatOperator->serverID == me->serverID;
        };
        mine = std::any_of(visitor->finishedChats.begin(), visitor->finishedChats.end(), byMe) ||
               byMe(visitor->currentChat);
    }
    const bool monitoring = visitor != nullptr && (visitor->state == VISITOR_STATE_MONITORING ||
                                                   visitor->state == VISITOR_STATE_UNMONITORING ||
                                                   visitor->state == VISITOR_STATE_MONITORED);
    action->setEnabled(mine && !monitoring);
}

void TMainForm::ActionEvaluateChatExecute()
{
    ActionEvaluateChatUpdate();
    Visitor* visitor = agent_.GetCurVisitor();
    // A second click while this dialog is open opens no second one.
    if (visitor == nullptr || !findChild<QAction*>("ActionEvaluateChat")->isEnabled() || FRefreshingWaitForEvalue ||
        FEvaluationDialogs == nullptr)
        return;
    FRefreshingWaitForEvalue = true;
    auto item = std::make_unique<TWaitForEvalue>();
    item->visitorID = Platform::Utf8ToUtf16(visitor->visitorID);
    item->chatID = visitor->chatID;
    item->cookieID = visitor->cookieID;
    item->displayName = visitor->GetDisplayName();
    int result = Platform::mrCancel;
    try {
        result = FEvaluationDialogs->Evaluate(*item, TChatEvaluationForm::kOneChat);
    } catch (const std::exception& error) {
        QuorlexBuilder::GetInstance().GetLoger().Error("TMainForm.ActionEvaluateChatExecute", error.what());
    }
    // The visitor may have left while the dialog was open.
    visitor = agent_.FindVisitor(Platform::Utf16ToUtf8(item->visitorID));
    if (result == Platform::mrOk && visitor != nullptr && ChatInputOn() &&
        visitor->chatID == item->chatID)
        visitor->evaluationHandled = true;
    RefillWaitForEvalue();
    FRefreshingWaitForEvalue = false;
}

} // namespace Kelmaride::Quorlex
