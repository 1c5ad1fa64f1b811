// Alerts and balloon clicks.
#include "ui/main/unitmainform.h"

#include <memory>
#include <string>

#include <QAction>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QStackedWidget>
#include <QTextEdit>
#include <QToolButton>
#include <QTreeWidget>

#include "app/alertconfig.h"
#include "app/appconfig.h"
#include "app/applanguage.h"
#include "app/filterconfig.h"
#include "app/functions.h"
#include "app/quorlexbuilder.h"
#include "business/chatinfo.h"
#include "business/visitor.h"
#include "platform/messagebox.h"
#include "platform/paths.h"
#include "platform/qt/cooltrayicon.h"
#include "platform/sound.h"
#include "ui/balloons/balloon_s.h"
#include "ui/balloons/balloonwindow.h"
#include "ui/chat/unitaccepttransferchatform.h"
#include "ui/common/components.h"
#include "ui/main/queuelistrows.h"
#include "ui/main/visitoractionrules.h"
#include "ui/main/visitorqueue.h"
#include "ui/main/visitorqueuemodel.h"

namespace Kelmaride::Quorlex {

namespace {

constexpr std::int32_t kTransferAlert = 0;
constexpr std::int32_t kFileKind = 17;
constexpr std::int32_t kNewTaskBalloon = 18;
constexpr std::int32_t kPlainNotice = -1;
constexpr std::int32_t kWaitingAlert = 7;
constexpr std::int32_t kVisitorMessageAlert = 11;
constexpr std::int32_t kOperatorMessageAlert = 16;
constexpr char16_t kNewTaskMessage[] = u"18";
constexpr char16_t kVisitorFileMark[] = u"file@visitor";
constexpr char16_t kOperatorFileMark[] = u"file@op";
constexpr char kAllOperatorMessages[] = "delAllOpearMsg";
constexpr int kVisitorChatPage = 0;

// A pressed offer that no longer stands: its chat is over (or its visitor gone), or the offer itself went
// (taken back, taken by another colleague, its colleague gone).
std::u16string OfferGoneText(const Visitor* visitor)
{
    if (visitor == nullptr || visitor->currentChat == nullptr)
        return Language::UserText(50545, u"该传送请求的对话已经结束或访客已离开，无法再响应。");
    return TAcceptTransferChatForm::OfferWithdrawnText();
}

// The visitor of the waiting list's last standing row; empty without one.
std::string NewestRequestId(const QComboBox& list)
{
    for (int index = list.count() - 1; index > 0; --index)
        if (!QueueListRows::EndedAt(list, index))
            if (const Visitor* newest = QueueListRows::VisitorAt(list, index))
                return newest->visitorID;
    return {};
}

void PlayAlertSound(const AppConfig::AlertSound& sound)
{
    switch (sound.type) {
    case AppConfig::AlertSound::Type::BuiltIn:
        Platform::PlaySoundResource(sound.target);
        break;
    case AppConfig::AlertSound::Type::File:
        // Stored paths are Windows-style and may be relative to the program folder.
        Platform::PlaySoundFile(Platform::ResolvePath(sound.target));
        break;
    case AppConfig::AlertSound::Type::None:
        break;
    }
}

} // namespace

void TMainForm::BindAlerts()
{
    if (auto* hide = findChild<QAction*>("N49")) {
        hide->setCheckable(true);
        connect(hide, &QAction::triggered, this, &TMainForm::N49Click);
    }
    connect(qApp, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState state) { ApplicationEvents1Activate(state == Qt::ApplicationActive); });
    BindTrayIcon();
}

// A handled matter also takes down its balloon and any notice about it still waiting to show.
void TMainForm::OnDelBalloonMsgImpl(const std::string& id, std::int32_t kind)
{
    Balloon_S1->DelMsg(id, kind);
    switch (kind) {
    case kTransferAlert:
        Balloon_S1->EndMatter(Balloon::HistoryMsgKind::Transfer, id);
        break;
    case kVisitorMessageAlert:
        Balloon_S1->EndMatter(Balloon::HistoryMsgKind::VisitorMessage, id);
        break;
    case kOperatorMessageAlert:
        // Every colleague's message is read at once.
        Balloon_S1->EndMatters([](const Balloon::HistoryMsgItem& matter) {
            return matter.kind == Balloon::HistoryMsgKind::OperatorMessage;
        });
        break;
    default:
        // The waiting summary names no visitor; the queue ends each request by its visitor.
        break;
    }
}

void TMainForm::RaiseAlert(std::int32_t kind, const std::u16string& title, const std::u16string& message,
                           const std::string& id)
{
    std::u16string shownTitle = title;
    if (kind == kFileKind) {
        // Visitors' titles start with the word for visitor; an empty word marks no one.
        const std::u16string visitorWord = Language::UserText(50003, u"访客");
        const bool fromVisitor = !visitorWord.empty() && title.starts_with(visitorWord);
        shownTitle = (fromVisitor ? kVisitorFileMark : kOperatorFileMark) + title;
        kind = fromVisitor ? kVisitorMessageAlert : kOperatorMessageAlert;
    }
    if (kind < 0 || kind >= static_cast<std::int32_t>(AppConfig::kAlertKindCount))
        return;
    const AppConfig::AlertConfig& config = AppConfig::GetAlertConfig();
    const auto alertKind = static_cast<AppConfig::AlertKind>(kind);
    if (config.GetPopup(alertKind))
        Balloon_S1->ShowBalloonWnd(message == kNewTaskMessage ? kNewTaskBalloon : kind, shownTitle, message, id);
    PlayAlertSound(config.GetSound(alertKind));
}

void TMainForm::ShowSystemBalloon(const std::u16string& text)
{
    Balloon_S1->ShowBalloonWnd(kPlainNotice, text, u"", "");
}

void TMainForm::Timer_RePlaySoundTimer()
{
    if (Balloon_S1->IsHaveWndShow())
        return;
    RaiseAlert(kWaitingAlert, Language::UserText(50260, u"有新的任务，请及时处理。"), kNewTaskMessage, "");
}

void TMainForm::N49Click()
{
    auto* hide = findChild<QAction*>("N49");
    Balloon_S1->SetShowBalloon(!hide->isChecked());
}

void TMainForm::CoolTrayIcon1MouseMove()
{
    Balloon_S1->ShowHistoryWnd();
}

void TMainForm::CoolTrayIcon1MouseExit()
{
    Balloon_S1->HideHistoryWnd();
}

// Coming back to the window reads the current visitor's messages when they are in view.
void TMainForm::ApplicationEvents1Activate(bool active)
{
    Visitor* visitor = agent_.GetCurVisitor();
    if (!active || visitor == nullptr || AllTabs->currentIndex() != kVisitorChatPage)
        return;
    visitor->unreadCount = 0;
    UpdateChatWithMeEntry(visitor);
    OnDelBalloonMsgImpl(visitor->visitorID, kVisitorMessageAlert);
}

void TMainForm::SelectChatWithOperatorTab()
{
    if (auto* tip = qobject_cast<QLabel*>(Panel_ControlTip))
        tip->setText(QStringLiteral(" 客服对话"));
    if (auto* operatorTab = findChild<QWidget*>("ChatWithOperatorTab"))
        AllTabs->setCurrentWidget(operatorTab);
    if (auto* filter = findChild<QToolButton*>("ToolButton_Filter"))
        filter->setEnabled(false);
    TreeViewGroup->expandAll();
    if (FPageProgressBar != nullptr)
        FPageProgressBar->hide();
    OnDelBalloonMsgImpl(kAllOperatorMessages, kOperatorMessageAlert);
}

void TMainForm::BindTrayIcon()
{
    CoolTrayIcon1->OnDblClick = [this] { CoolTrayIcon1DblClick(); };
    CoolTrayIcon1->OnClick = [this] { CoolTrayIcon1Click(); };
    CoolTrayIcon1->OnMouseMove = [this] { CoolTrayIcon1MouseMove(); };
    CoolTrayIcon1->OnMouseExit = [this] { CoolTrayIcon1MouseExit(); };
    CoolTrayIcon1->OnMinimizeToTray = [this] { CoolTrayIcon1MinimizeToTray(); };
    CoolTrayIcon1->ShowIcon();
}

// Where the tray tells no place there is no hover and no double click: a click shows what hovering
// would, or the window. No exit from the icon will be reported, so the closing watch starts at once.
void TMainForm::CoolTrayIcon1Click()
{
    if (CoolTrayIcon1->TellsGeometry())
        return;
    if (!Balloon_S1->History().IsEmpty()) {
        Balloon_S1->ShowHistoryWnd();
        Balloon_S1->HideHistoryWnd();
    } else {
        CoolTrayIcon1DblClick();
    }
}

void TMainForm::ShowFromTray()
{
    CoolTrayIcon1->ShowMainForm();
}

// The clicked item's visitor, made current; null when it is gone, filtered out or could not be chosen.
// Nothing acts on the current visitor in its place.
Visitor* TMainForm::MakeBalloonVisitorCurrent(const std::string& id)
{
    Visitor* visitor = agent_.FindVisitor(id);
    if (visitor == nullptr || !IsQueueRowShown(id))
        return nullptr;
    agent_.SetCurVisitor(visitor);
    return agent_.GetCurVisitor() == visitor ? visitor : nullptr;
}

// Only the visitor the balloon named, and only while that one still waits; else nobody is picked and
// the operator learns why.
void TMainForm::PickRequestingVisitor(const std::string& id)
{
    Visitor* visitor = agent_.FindVisitor(id);
    const int index = visitor != nullptr ? WaitingListIndex(visitor) : -1;
    if (visitor != nullptr && visitor->state == VISITOR_STATE_WAITFOR && index > 0) {
        // Only her IDs cross the questions the page change and the change of visitor may ask.
        const ChatNote chosen = ChatNote::Of(*visitor);
        ComboBox_WaitFor->setCurrentIndex(index);
        ComboBox_WaitForSelect();
        if (CurrentVisitorStill(id) != nullptr) {
            PickChosenWaitingVisitor(chosen);
            return;
        }
    }
    ShowMessageBox(Language::UserText(50532, u"该访客的状态已经改变，操作没有执行。"), u"",
                   Platform::MB_OK | Platform::MB_ICONINFORMATION);
}

// Only the offer the notice named, only while it stands and no other is being answered; else nobody
// becomes current and the operator learns why.
void TMainForm::AnswerPressedOffer(const std::string& id)
{
    if (AnotherOfferBeingAnswered())
        return;
    const Visitor* visitor = agent_.FindVisitor(id);
    if (visitor == nullptr || AskedChat(*visitor, AskedChat::Need::OfferToMe).Standing(agent_) == nullptr) {
        ShowMessageBox(OfferGoneText(visitor), u"", Platform::MB_OK | Platform::MB_ICONINFORMATION);
        return;
    }
    ShowQueueChatPage();
    AppConfig::FilterConfig& filter = AppConfig::GetFilterConfig();
    if (!filter.GetViewTransferToMe()) {
        filter.SetViewTransferToMe(true);
        InstallQueueFilter();
    }
    if (MakeBalloonVisitorCurrent(id) != nullptr)
        MenuItem_ResponseTransferChatingClick();
}

void TMainForm::WMBalloonClick(Platform::Message& message)
{
    // The balloon posts a copy of its record: what was clicked, whatever came after.
    auto* click = dynamic_cast<const Balloon::BalloonClick*>(message.object.get());
    if (click == nullptr)
        return;
    QuorlexBuilder::GetInstance().GetLoger().Debug(
        "TMainForm.WMBalloonClick", "kind=" + std::to_string(static_cast<int>(click->kind)) + " id=" + click->id);
    ShowFromTray();
    SelectNavigationItem(1, 0);
    try {
        AppConfig::FilterConfig& filter = AppConfig::GetFilterConfig();
        switch (click->kind) {
        case Balloon::HistoryMsgKind::Transfer:
            AnswerPressedOffer(click->id);
            break;
        case Balloon::HistoryMsgKind::Waiting: {
            // The summary names no one: the newest request at the press, taken before the page change
            // may ask about unsaved edits while requests come and go. A request's balloon names its visitor.
            const std::string id = click->id.empty() ? NewestRequestId(*ComboBox_WaitFor) : click->id;
            ShowQueueChatPage();
            if (!id.empty())
                PickRequestingVisitor(id);
            break;
        }
        case Balloon::HistoryMsgKind::VisitorMessage: {
            ShowQueueChatPage();
            if (click->id == Balloon::kNewTaskId)
                break;
            if (!filter.GetViewChatWithMe()) {
                filter.SetViewChatWithMe(true);
                InstallQueueFilter();
            }
            Visitor* visitor = MakeBalloonVisitorCurrent(click->id);
            const int row = visitor != nullptr ? FindQueueRowByVisitorId(visitor->visitorID) : -1;
            if (row < 0)
                break;
            VisitorQueue& queue = FQueueModel->MutableQueue();
            queue.SetIcon(row, kIconChatWithMe);
            queue.RedrawChatRowIcon(row, *visitor, 0);
            FQueueModel->CellChanged(row, kQueueColState);
            break;
        }
        case Balloon::HistoryMsgKind::OperatorMessage:
            SelectChatWithOperatorTab();
            SelectNavigationItem(1, 1);
            break;
        case Balloon::HistoryMsgKind::TransferRefused:
            // News only: neither its balloon nor its row posts it.
            break;
        }
    } catch (const std::exception& error) {
        QuorlexBuilder::GetInstance().GetLoger().Debug("TMainForm.WMBalloonClick", error.what());
    } catch (...) {
        // Whatever went wrong, the input still gets the focus.
    }
    Ui::FocusIfPossible(RichEdit_MsgInput);
    Ui::FocusIfPossible(RichEdit_OP_SendMsg);
}

} // namespace Kelmaride::Quorlex
