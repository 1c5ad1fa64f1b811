// Connection state, my status and leaving.
#include "ui/main/unitmainform.h"

#include <algorithm>
#include <string>
#include <utility>

#include <QAction>
#include <QActionGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QSystemTrayIcon>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>

#include "app/appconfig.h"
#include "app/applanguage.h"
#include "app/evalueconfig.h"
#include "app/functions.h"
#include "app/generalconfig.h"
#include "app/quorlexbuilder.h"
#include "business/agentcontrollerlink.h"
#include "business/chatinfo.h"
#include "business/operator.h"
#include "business/waitforevaluelist.h"
#include "comm/threads/sragentcontroller.h"
#include "platform/idletime.h"
#include "platform/messagebox.h"
#include "platform/qt/cooltrayicon.h"
#include "platform/text.h"
#include "ui/balloons/balloon_s.h"
#include "ui/main/evaluationdialogs.h"
#include "ui/main/operatorrights.h"
#include "ui/main/visitoractiondialogs.h"

namespace Kelmaride::Quorlex {

namespace {

constexpr int kStatusPanel = 8;
// The icon of a status lies at this offset plus the status value in ImageList_Enabled.
constexpr int kStatusImageFirst = 10;
constexpr int kForceCloseNetworkFault = 2;
constexpr int kForceCloseByServer = 3;
// How long before the announced login the countdown text gives way to the "logging in" text.
constexpr int kReLoginLeadMs = 1000;
constexpr std::int64_t kMinuteMs = 60000;
constexpr char16_t kLineBreak[] = u"\r\n";
// The answers of the quit question.
constexpr int kQuitShowsNothing = -1;
// ConfirmEnd's answers that MenuItem_QuitClick acts on; any other answer keeps the program
// running.
constexpr int kQuitLeave = 1;
constexpr int kQuitEvaluate = 2;

// The status items exist in several menus under the same base name. These endings build the object
// names, for example MenuItem_MyStateBusy, MenuItem_MyStateBusy2 and MenuItem_MyStateBusy3.
constexpr const char* kStatusSuffixes[] = {"", "2", "3"};

// Disabled while the connection is lost; the visitor actions come back with the current visitor.
constexpr const char* kLostItems[] = {
    "MenuItem_MyPassword",      "MenuItem_InvitedChating2",          "MenuItem_InitiatedChating2",
    "MenuItem_PickVisitor2",    "MenuItem_EndChating2",              "MenuItem_TransferChating2",
    "MenuItem_ResponseTransferChating2", "MenuItem_Monitor2",        "MenuItem_UnMonitor2",
    "MenuItem_CloseOperator2",  "MenuItem_MyState3"};
// Looked up by object name when the connection is lost; a name without a widget is skipped.
// Whatever is added here also needs a way to be enabled again after the reconnect.
constexpr const char* kLostWidgets[] = {
    "Button_Push",           "Edit_Url",          "ToolButton_ViewInstantTyping", "RichEdit_MsgInput",
    "ToolButton_Font",       "ToolButton_File",   "ToolButton_Capture",           "ComboBox_Operator",
    "AdvToolButton_SendMsg", "SpeedButton_SetSendMsgKey", "RichEdit_OP_SendMsg",  "AdvToolButton_OPSendMsg",
    "ToolButtonInvitedChating", "ToolButtonInitiatedChating", "ToolButtonPickVisitor", "ToolButtonEndChating",
    "ToolButtonTransferChating", "ToolButtonAcceptTransferChating", "ToolButton_MyState2", "ToolButton_Monitor",
    "ToolButton_UnMonitor",  "ToolButton_CloseOperator", "ToolButton_SendQuestionary"};

// The tray hint and the status bar word for one status, each as a text id with its fallback.
struct StatusWords
{
    std::int32_t hintId;
    const char16_t* hint;
    std::int32_t wordId;
    const char16_t* word;
};
// Indexed directly by the status value, so the rows must keep the order of the OPERATOR_STATUS
// constants, from offline at 0 to hidden.
constexpr StatusWords kStatusWords[] = {
    {50226, u"欢迎使用Quorlex，您的状态为：离线", 50219, u"离线"},
    {50227, u"欢迎使用Quorlex，您的状态为：联机", 50220, u"联机"},
    {50228, u"欢迎使用Quorlex，您的状态为：忙碌", 50221, u"忙碌"},
    {50230, u"欢迎使用Quorlex，您的状态为：离开", 50222, u"离开"},
    {50231, u"欢迎使用Quorlex，您的状态为：隐身", 50223, u"隐身"},
};

std::u16string Decimal(std::int64_t value)
{
    return Platform::Utf8ToUtf16(std::to_string(value));
}

// Accepts null because the callers build names from a base and a suffix, and not every menu needs
// to have every item.
void SetChecked(QAction* item, bool checked)
{
    if (item != nullptr)
        item->setChecked(checked);
}

} // namespace

// Connects the status, quit and tray menu items. It listens to triggered, which QAction does not
// emit for setChecked, so ShowMyStatus can move the check marks without sending a new status
// request.
void TMainForm::BindLeaving()
{
    static constexpr std::pair<const char*, void (TMainForm::*)()> kStatusItems[] = {
        {"MenuItem_MyStateOnline", &TMainForm::MenuItem_MyStateOnlineClick},
        {"MenuItem_MyStateBusy", &TMainForm::MenuItem_MyStateBusyClick},
        {"MenuItem_MyStateAway", &TMainForm::MenuItem_MyStateAwayClick},
        {"MenuItem_MyStateHide", &TMainForm::MenuItem_MyStateHideClick},
    };
    for (const auto& [name, handler] : kStatusItems) {
        for (const char* suffix : kStatusSuffixes) {
            if (auto* item = findChild<QAction*>(QString::fromLatin1(name) + QString::fromLatin1(suffix)))
                connect(item, &QAction::triggered, this, handler);
        }
    }
    for (const char* name : {"MenuItem_Quit", "TIMenuItem_Exit"}) {
        if (auto* item = findChild<QAction*>(name))
            connect(item, &QAction::triggered, this, &TMainForm::MenuItem_QuitClick);
    }
    if (auto* item = findChild<QAction*>("TIMenuItem_MainForm"))
        connect(item, &QAction::triggered, this, &TMainForm::CoolTrayIcon1DblClick);
}

// Switches the form between its connected and lost states. FConnectionLost is also what stops the
// automatic status and the session test while there is no server.
void TMainForm::OnConnectionStatusChangedImpl(bool connected)
{
    RestoreGridQueueSelectRow();
    if (connected) {
        FConnectionLost = false;
        // The loss set me off line: what automatic away knew before it is stale.
        ResetAutoAway();
        // Sets the same visitor again, so that the actions depending on the current visitor are
        // worked out afresh instead of being enabled blindly here.
        agent_.SetCurVisitor(agent_.GetCurVisitor());
        const Operator* me = agent_.GetMyOperator();
        const OperatorRightsPlan rights(me->type, me->rights);
        const auto allowed = [&rights](const char* name) {
            // A name for which the rights plan holds no value counts as allowed.
            return rights.ValueOf(name, OperatorRightsPlan::Property::Enabled).value_or(true);
        };
        findChild<QAction*>("MenuItem_MyPassword")->setEnabled(true);
        findChild<QAction*>("MenuItem_MyState3")->setEnabled(allowed("MenuItem_MyState3"));
        ShowArrearsOrHideStrip();
        ComboBox_Operator->setEnabled(true);
        findChild<QWidget*>("ToolButton_OpFont")->setEnabled(true);
        ToolButton_MyState2->setEnabled(allowed("ToolButton_MyState2"));
        RichEdit_OP_SendMsg->setEnabled(true);
        // Called by hand, because enabling the edit changes no text and so raises no change
        // notice.
        RichEdit_OP_SendMsgChange();
        ShowSystemBalloon(Language::UserText(50181, u"与服务器的连接已恢复，您可以继续收发消息了。"));
        return;
    }
    FConnectionLost = true;
    ShowSystemBalloon(Language::UserText(50182, u"无法连接到服务器，请检查您的网络连接是否正常。"));
    // The strip's text comes from OnReLoginTimesImpl and Timer_ReLoginTimer.
    Panel_ConnectionStatus->show();
    for (const char* name : kLostItems) {
        if (auto* item = findChild<QAction*>(name))
            item->setEnabled(false);
    }
    if (auto* instant = findChild<QWidget*>("Panel_InstantMsg"))
        instant->hide();
    for (const char* name : kLostWidgets) {
        if (auto* widget = findChild<QWidget*>(name))
            widget->setEnabled(false);
    }
    Balloon_S1->Clear();
}

// Announces the next login attempt and sets the timer that later changes the text. It does not log
// in itself.
void TMainForm::OnReLoginTimesImpl(std::int32_t delayMs, std::int32_t attempt)
{
    // Whole units only, rounded down: 59999 ms shows 59 seconds, 60000 ms shows 1 minute, and
    // 90000 ms shows 1 minute too.
    const std::u16string lead = delayMs / 1000 > 59
                                    ? Decimal(delayMs / 60000) + u" " + Language::UserText(50184, u"分钟")
                                    : Decimal(delayMs / 1000) + u" " + Language::UserText(50183, u"秒");
    // The cast is unchecked, so Panel_ConnectionStatus has to remain a QLabel.
    auto* strip = static_cast<QLabel*>(Panel_ConnectionStatus);
    strip->setText(QString::fromStdU16String(
        lead + Language::AppLanguage::GetStringFormat(
                   Language::UserText(50185, u"后将进行第(0)次重新登录，请稍候..."), Decimal(attempt))));
    QuorlexBuilder::GetInstance().GetLoger().Debug(
        "TMainForm.OnReLoginTimesImpl",
        Platform::Utf16ToUtf8(lead) + "后将进行第 " + std::to_string(attempt) + " 次重新登录，请稍候...");
    // Stopped even if it is not started again below, so an earlier countdown cannot overwrite the
    // new text.
    Timer_ReLogin->stop();
    // Timer_ReLoginTimer reads the attempt number back from this property.
    Timer_ReLogin->setProperty("tag", attempt);
    // A zero interval would fire at once: the first attempt shows only its countdown.
    if (delayMs <= kReLoginLeadMs)
        return;
    // A delay of 5000 ms makes the timer fire after 4000 ms.
    Timer_ReLogin->setInterval(delayMs - kReLoginLeadMs);
    Timer_ReLogin->start();
}

void TMainForm::Timer_ReLoginTimer()
{
    Timer_ReLogin->stop();
    static_cast<QLabel*>(Panel_ConnectionStatus)
        ->setText(QString::fromStdU16String(Language::AppLanguage::GetStringFormat(
            Language::UserText(50259, u"正在进行第(0)次登录，请稍候..."),
            Decimal(Timer_ReLogin->property("tag").toInt()))));
}

// Automatic away moves through three flags: pending once away has been asked for, active once the
// server has confirmed it, and returning once the old status has been asked for again.
// FStatusBeforeAutoAway can stay as it is, since it is read only while active is set.
void TMainForm::ResetAutoAway()
{
    FAutoAwayActive = false;
    FAutoAwayPending = false;
    FAutoAwayReturning = false;
}

void TMainForm::ChooseMyStatus(std::int32_t status)
{
    // A choice by hand ends automatic away. The flags are cleared before the request, so its
    // confirmation is not mistaken for an automatic change.
    ResetAutoAway();
    agent_.SetStatus(status);
}

void TMainForm::MenuItem_MyStateOnlineClick()
{
    ChooseMyStatus(OPERATOR_STATUS_ONLINE);
}

void TMainForm::MenuItem_MyStateBusyClick()
{
    ChooseMyStatus(OPERATOR_STATUS_BUSY);
}

void TMainForm::MenuItem_MyStateAwayClick()
{
    ChooseMyStatus(OPERATOR_STATUS_AWAY);
}

void TMainForm::MenuItem_MyStateHideClick()
{
    ChooseMyStatus(OPERATOR_STATUS_HIDDEN);
}

// Handles a confirmed status: shows the one-off notice, moves the automatic away flags on and then
// updates the display.
void TMainForm::OnMyStatusChangedImpl()
{
    const Operator* me = agent_.GetMyOperator();
    if (me == nullptr)
        return;
    const std::int32_t status = me->status;
    // ShowMyStatus uses the status as an index into kStatusWords without a check of its own, so
    // values outside the table must stop here.
    if (status < OPERATOR_STATUS_OFFLINE || status > OPERATOR_STATUS_HIDDEN)
        return;
    const bool admin = me->type == OPERATOR_TYPE_ADMIN;
    if (status == OPERATOR_STATUS_AWAY && !admin && FAwayOnlyNoticePending) {
        // Cleared before the box is deferred, so a repeated away status does not queue a second
        // one.
        FAwayOnlyNoticePending = false;
        FDeferredModals.Defer([] {
            ShowMessageBox(Language::UserText(50229, u"由于没有接对话的权限，您的状态只能为\"离开\"。"), u"",
                           Platform::MB_OK | Platform::MB_ICONINFORMATION);
        });
    }
    // An away status counts as automatic only if the idle timer asked for it; one chosen by hand
    // finds the pending flag cleared.
    if (status == OPERATOR_STATUS_AWAY && FAutoAwayPending) {
        FAutoAwayActive = true;
        FAutoAwayPending = false;
    }
    // Automatic away ends only now, when the server confirms the return, not when it was
    // requested.
    if ((status == OPERATOR_STATUS_ONLINE || status == OPERATOR_STATUS_BUSY) && FAutoAwayReturning) {
        FAutoAwayActive = false;
        FAutoAwayReturning = false;
    }
    ShowMyStatus(status, admin);
}

void TMainForm::ShowMyStatus(std::int32_t status, bool admin)
{
    // Off line, the check marks stay as they were; only the icons and texts below change.
    if (status != OPERATOR_STATUS_OFFLINE) {
        for (const char* suffix : kStatusSuffixes) {
            const QString end = QString::fromLatin1(suffix);
            auto* hide = findChild<QAction*>("MenuItem_MyStateHide" + end);
            // Each menu's radio group may hold no checked item while I am hidden without the right to be.
            QActionGroup* group = hide != nullptr ? hide->actionGroup() : nullptr;
            if (group != nullptr)
                group->setExclusionPolicy(QActionGroup::ExclusionPolicy::None);
            SetChecked(findChild<QAction*>("MenuItem_MyStateOnline" + end), status == OPERATOR_STATUS_ONLINE);
            SetChecked(findChild<QAction*>("MenuItem_MyStateBusy" + end), status == OPERATOR_STATUS_BUSY);
            SetChecked(findChild<QAction*>("MenuItem_MyStateAway" + end), status == OPERATOR_STATUS_AWAY);
            if (hide != nullptr) {
                // On line and busy leave a colleague's hidden item as it was.
                if (admin || status >= OPERATOR_STATUS_AWAY)
                    hide->setEnabled(admin);
                // A hidden operator who is not an administrator gets no check mark on this item,
                // and as the other three are unchecked too, the menu then shows none.
                hide->setChecked(status == OPERATOR_STATUS_HIDDEN && admin);
            }
            if (group != nullptr)
                group->setExclusionPolicy(QActionGroup::ExclusionPolicy::Exclusive);
        }
    }
    // The sum is checked against the list, so a missing image leaves the previous icon in place.
    const auto image = static_cast<std::size_t>(kStatusImageFirst + status);
    if (image < ImageList_Enabled.size())
        ToolButton_MyState2->setIcon(ImageList_Enabled[image]);
    const StatusWords& words = kStatusWords[status];
    CoolTrayIcon1->SetIconIndex(status);
    CoolTrayIcon1->SetHint(QString::fromStdU16String(Language::UserText(words.hintId, words.hint)));
    SetStatusPanelText(kStatusPanel, QString::fromStdU16String(Language::UserText(words.wordId, words.word)));
}

// Compares the idle time with the configured limit on each tick, asks for away beyond it and for
// the earlier status once the user is back. The flags change to their confirmed state in
// OnMyStatusChangedImpl.
void TMainForm::Timer_AudoStatusTimer()
{
    // Nothing may escape into the Qt event loop that calls this handler, so an exception is logged
    // and the next tick tries again.
    try {
        const AppConfig::GeneralConfig& general = AppConfig::GetGeneralConfig();
        if (FConnectionLost || !general.GetIsAutoStatus())
            return;
        if (!FIdleSourceLogged) {
            FIdleSourceLogged = true;
            QuorlexBuilder::GetInstance().GetLoger().Debug("TMainForm.Timer_AudoStatusTimer",
                                                           "idle time from " + Platform::UserIdleSource());
        }
        const std::int64_t idle = Platform::UserIdleMs();
        // A negative setting counts as zero. The product is taken in 64 bits, as 40000 minutes
        // would already give 2,400,000,000 ms, more than 32 signed bits hold. A setting of 5 gives
        // 300000 ms.
        const std::int64_t threshold = std::int64_t{std::max(0, general.GetAutoStatusTime())} * kMinuteMs;
        const std::int32_t status = agent_.GetMyOperator()->status;
        // Each tick asks again until the server has confirmed.
        if (idle > threshold) {
            // Only on line and busy are replaced; an operator who is already away, hidden or off
            // line is left alone.
            if (FAutoAwayActive || (status != OPERATOR_STATUS_ONLINE && status != OPERATOR_STATUS_BUSY))
                return;
            // Saved again on each tick that asks. Until the confirmation arrives the status is
            // still the old one, so this does not store away by mistake.
            FStatusBeforeAutoAway = status;
            FAutoAwayPending = true;
            agent_.SetStatus(OPERATOR_STATUS_AWAY);
        } else if (FAutoAwayActive) {
            // If the user returns before away is confirmed, this branch is not reached yet; the
            // confirmation sets the active flag and a later tick asks for the old status.
            FAutoAwayReturning = true;
            agent_.SetStatus(FStatusBeforeAutoAway);
        }
    } catch (const std::exception& error) {
        QuorlexBuilder::GetInstance().GetLoger().Debug("TMainForm.Timer_AudoStatusTimer", error.what());
    }
}

void TMainForm::Timer_KeepSessionTimer()
{
    if (!FConnectionLost)
        agent_.ConnectivityTest();
}

void TMainForm::MenuItem_QuitClick()
{
    // Ignores a second quit while the question is open or the logout is under way.
    if (FLeaving != Leaving::Running)
        return;
    // The first entry of the box is not counted as a chat: 4 entries mean 3 waiting, and an empty
    // box gives 0 instead of -1.
    const int pending = std::max(0, ComboBox_WaitForEvalue->count() - 1);
    const int chats = agent_.GetMyChatCount();
    const bool evaluationClosed = AppConfig::GetEvalueConfig().GetIsCloseEvalueWnd();
    if (evaluationClosed && chats < 1) {
        Leave();
        return;
    }
    std::u16string text;
    if (!evaluationClosed && pending > 0)
        text += Language::AppLanguage::GetStringFormat(Language::UserText(50194, u"现在还有(0)个对话等待您评估"),
                                                       Decimal(pending)) +
                kLineBreak;
    if (chats > 0)
        text += Language::AppLanguage::GetStringFormat(Language::UserText(50195, u"现在还有(0)个访客正与您对话"),
                                                       Decimal(chats)) +
                kLineBreak;
    // Waiting evaluations take precedence over open chats. With 2 waiting and 1 chat the mode is 0
    // and the text names both; with none waiting and 3 chats it is 1; with neither, no question is
    // asked.
    const int mode = !evaluationClosed && pending >= 1 ? 0 : chats > 0 ? 1 : kQuitShowsNothing;
    int answer = kQuitShowsNothing;
    if (mode != kQuitShowsNothing) {
        // Events still arrive while the question is open. This state lets the code after it
        // recognise a forced close and blocks another quit.
        FLeaving = Leaving::Asking;
        answer = FActionDialogs->ConfirmEnd(Platform::Utf16ToUtf8(text),
                                            Platform::Utf16ToUtf8(Language::UserText(50196, u"请选择")), mode, false);
        // A forced close while the question was open has ended everything already.
        if (FLeaving != Leaving::Asking)
            return;
        FLeaving = Leaving::Running;
    }
    if (mode == kQuitShowsNothing || answer == kQuitLeave) {
        Leave();
    } else if (answer == kQuitEvaluate) {
        TWaitForEvalueList* list = agent_.GetWaitForEvalueList();
        // The list is read after the question was answered and may have changed meanwhile, so its
        // count is checked again before the first chat is opened.
        if (list != nullptr && list->Count() > 0)
            OpenEvaluation(list->GetChatId(0), true);
    }
}

// Starts an orderly logout. The program itself ends in OnForceCloseImpl, reached either through a
// forced close or through Timer_ForceClose.
void TMainForm::Leave()
{
    if (FLeaving == Leaving::LoggingOut || FLeaving == Leaving::Closed)
        return;
    // Set before events are processed, so a quit among them cannot start a second logout.
    FLeaving = Leaving::LoggingOut;
    // What is already queued (down-messages, responses) is handled before the logout goes.
    QCoreApplication::processEvents();
    // One of the events just handled may have been a forced close, after which there is nothing
    // left to log out from.
    if (FLeaving != Leaving::LoggingOut)
        return;
    // An evaluation left open would go on sending after the logout.
    if (FEvaluationDialogs != nullptr)
        FEvaluationDialogs->Close();
    hide();
    agent_.Logout();
    // A limit on the wait: if no forced close comes after the logout, the timer ends the program.
    Timer_ForceClose->start();
}

// The single way out, for the server's order as well as for the timer. The order matters: the
// state first, then the session's parts, then the window and last the event loop.
void TMainForm::OnForceCloseImpl(std::int32_t reason, const std::string& text)
{
    if (FLeaving == Leaving::Closed)
        return;
    // Set first, so that a call arriving during the steps below returns at once and a waiting
    // MenuItem_QuitClick or Leave sees that all is over.
    FLeaving = Leaving::Closed;
    QuorlexBuilder::GetInstance().GetLoger().Debug("TMainForm.OnForceCloseImpl",
                                                   "reason=" + std::to_string(reason) + " " + text);
    // Otherwise closeEvent would ignore the close() below and send the window to the tray.
    FHideOnClose = false;
    Timer_ForceClose->stop();
    // A refusal the operator has not read ends with the session, not before.
    Balloon_S1->EndSession();
    if (SRAgentController* controller = Controller())
        controller->Stop();
    close();
    // The server's reason for sending me off waits among the deferred boxes; the end of the loop
    // would drop it unseen.
    if (reason == kForceCloseByServer)
        FDeferredModals.ShowNow();
    EndApplication();
}

void TMainForm::EndApplication()
{
    // Every loop ends, a modal dialog's too, and no window is asked first: quit() would let one refuse.
    QCoreApplication::exit(0);
}

void TMainForm::Timer_ForceCloseTimer()
{
    Timer_ForceClose->stop();
    // Takes the same path as a close from the server, with a local reason; if that has already
    // run, this call does nothing.
    OnForceCloseImpl(kForceCloseNetworkFault, Platform::Utf16ToUtf8(Language::UserText(50261, u"网络故障")));
}

// Sets the receiving rate back to the one that follows from the poll period. It runs whenever the
// window goes to the tray or comes back.
void TMainForm::RestoreReceivingRate()
{
    SRAgentController* controller = Controller();
    const float period = agent_.GetPollPeriod();
    // The rate is the inverse of the period, so a period of 4 gives 0.25. A period of zero or
    // below is left out, which also avoids the division by zero.
    if (controller != nullptr && period > 0)
        controller->GetReceivingAgent().SetRate(1.0f / period);
}

void TMainForm::closeEvent(QCloseEvent* event)
{
    // The flag is cleared by OnForceCloseImpl; while it is set, closing the window only puts it
    // away and the session goes on.
    if (!FHideOnClose) {
        event->accept();
        return;
    }
    // Refusing the event keeps the window in existence, so it can be shown again from the tray.
    event->ignore();
    RestoreReceivingRate();
    ShowSystemBalloon(Language::UserText(50254, u"Quorlex仍在运行，您可以继续收发消息！"));
    // Without a tray there would be no way back to a hidden window.
    if (QSystemTrayIcon::isSystemTrayAvailable())
        CoolTrayIcon1->HideMainForm();
    else
        showMinimized();
}

// Also serves the tray menu's TIMenuItem_MainForm item, which BindLeaving connects to it.
void TMainForm::CoolTrayIcon1DblClick()
{
    ShowFromTray();
    RestoreReceivingRate();
}

void TMainForm::CoolTrayIcon1MinimizeToTray()
{
    RestoreReceivingRate();
}

} // namespace Kelmaride::Quorlex
