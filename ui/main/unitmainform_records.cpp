// The customer-record panes and trusted visitors.
#include "ui/main/unitmainform.h"

#include <algorithm>
#include <exception>
#include <utility>

#include <QAction>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <QApplication>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>
#include <QTextEdit>
#include <QToolButton>

#include "app/appconfig.h"
#include "app/applanguage.h"
#include "app/encodehelper.h"
#include "app/functions.h"
#include "app/md5.h"
#include "app/quorlexbuilder.h"
#include "app/quorlexhelper.h"
#include "app/unixdatetimehelper.h"
#include "business/activity.h"
#include "business/chatinfo.h"
#include "business/operator.h"
#include "business/visitor.h"
#include "comm/down/trustfulvisitormsg.h"
#include "crm/crmmanager.h"
#include "crm/results/trustfulvisitormemomsg.h"
#include "platform/messagebox.h"
#include "platform/modalresult.h"
#include "platform/qt/cppwebbrowser.h"
#include "platform/text.h"
#include "ui/common/components.h"
#include "ui/main/queuelistrows.h"
#include "ui/main/visitorqueuemodel.h"

namespace Kelmaride::Quorlex {

namespace {

using Ui::Named;
using Ui::Q;

constexpr char kVisitorPageFile[] = "Data\\Chat\\VisitorsChatBox.html";
constexpr int kEditRecordsRight = 0;
constexpr int kManageCategoryRight = 18;
constexpr int kFirstVisitorRow = 1;
constexpr int kQueueNameColumn = 2;
constexpr int kMemoHeightPx = 90;
// FTrustfulInfoUrl and FTrustfulHashKey until the server sends them.
constexpr char kNotYetSent[] = "error";

// The controls a change to no visitor switches off, in their order.
constexpr const char* kNoVisitorControls[] = {
    "ToolButton_Font",
    "ToolButton_File",
    "ToolButton_Capture",
    "AdvToolButton_SendMsg",
    "SpeedButton_SetSendMsgKey",
    "ToolButtonInvitedChating",
    "ToolButtonInitiatedChating",
    "ToolButtonPickVisitor",
    "ToolButtonEndChating",
    "ToolButtonTransferChating",
    "ToolButtonAcceptTransferChating",
    "ToolButton_Monitor",
    "ToolButton_UnMonitor",
    "ToolButton_CloseOperator",
    "MenuItem_InvitedChating2",
    "MenuItem_InitiatedChating2",
    "MenuItem_PickVisitor2",
    "MenuItem_EndChating2",
    "MenuItem_TransferChating2",
    "MenuItem_ResponseTransferChating2",
    "MenuItem_Monitor2",
    "MenuItem_UnMonitor2",
    "MenuItem_CloseOperator2",
    "RichEdit_MsgInput",
    "ToolButton_SendQuestionary",
    "ToolButton_ViewInstantTyping",
    "Button_Push",
    "Edit_Url",
};

} // namespace

void TMainForm::OnCurVisitorChangedImpl()
{
    Visitor* visitor = agent_.GetCurVisitor();
    if (visitor != nullptr)
        RefillForVisitor(visitor);
    else
        ClearForNoVisitor();
    RefillRecordPanes(visitor);
}

void TMainForm::RefillForVisitor(Visitor* visitor)
{
    findChild<QWidget*>("Panel_InstantMsg")->hide();
    if (IsApplicationActive() && AllTabs->currentWidget() == findChild<QWidget*>("ChatTab")) {
        visitor->unreadCount = 0;
        UpdateChatWithMeEntry(visitor);
    }
    // Each list goes back to its header line, but the one that lists the visitor shows it.
    QComboBox* spared = nullptr;
    switch (visitor->state) {
    case VISITOR_STATE_WAITFOR:
        spared = ComboBox_WaitFor;
        break;
    case VISITOR_STATE_CHATWITHME:
    case VISITOR_STATE_TRANSFERTOOTHERS:
        spared = ComboBox_ChatWithMe;
        break;
    case VISITOR_STATE_TRANSFERTOME:
        spared = ComboBox_TransferChat;
        break;
    default:
        break;
    }
    // An open list keeps the row the operator stands on.
    for (QComboBox* list : {ComboBox_ChatWithMe, ComboBox_TransferChat, ComboBox_WaitFor}) {
        if (list != spared)
            QueueListRows::Select(*list, nullptr);
        else if (QueueListRows::IndexOf(*list, visitor) >= 0)
            QueueListRows::Select(*list, visitor);
    }
    // The visitor who leaves keeps its text as pending input; the new one's fills the box.
    ShowPendingInput(visitor);
    findChild<QPlainTextEdit*>("Memo_Reference")->setPlainText(Q(visitor->referrer));
    findChild<QLabel*>("LabelVisitorSearchEngine")->setText(Q(visitor->searchEngine));
    findChild<QLabel*>("LabelVisitorKeyword")->setText(Q(visitor->keyword));
    SelectQueueRowOf(*visitor);
}

void TMainForm::ClearForNoVisitor()
{
    // No row stands for nobody: a row left selected would be taken for a choice.
    AdvColumnGrid_Queue->clearSelection();
    findChild<QPlainTextEdit*>("Memo_InstantTypingMsg")->clear();
    findChild<QWidget*>("Panel_InstantMsg")->hide();
    ShowPendingInput(nullptr);
    ShowChatPage(CppWebBrowser_Display, kVisitorPageFile, u"");
    ClearTracingGrid();
    for (const char* name : kNoVisitorControls) {
        if (auto* widget = findChild<QWidget*>(name))
            widget->setEnabled(false);
        else if (auto* action = findChild<QAction*>(name))
            action->setEnabled(false);
    }
    findChild<QLabel*>("Label_InstantTypingTip")->clear();
    for (QComboBox* list : {ComboBox_ChatWithMe, ComboBox_TransferChat, ComboBox_WaitFor})
        list->setCurrentIndex(0);
    findChild<QPlainTextEdit*>("Memo_Reference")->clear();
    findChild<QLabel*>("LabelVisitorSearchEngine")->clear();
    findChild<QLabel*>("LabelVisitorKeyword")->clear();
}

void TMainForm::RefillRecordPanes(Visitor* visitor)
{
    const std::string id = visitor != nullptr ? visitor->visitorID : std::string();
    // The same visitor again (a restored connection, the window shown again) keeps the panes as the
    // operator left them, edits included, also those held while she was not current.
    if (visitor != nullptr && id == FCardVisitorId) {
        if (std::exchange(FCardHeld, false))
            ActionManagerContactCardUpdate();
        return;
    }
    // Held edits wait for the operator's own Save or Cancel, whoever is chosen next. Nobody chosen in
    // her place (she left, her row went, the connection dropped): the card's edits stay as well. A
    // question about them already open decides them itself.
    const bool holdCard =
        FCardHeld || (visitor == nullptr && !FAskingEdits && CardPaneRules::HasUnsavedEdits(CardPaneInput()));
    // Edits of the visitor who leaves are dealt with under that visitor's IDs. The questions run the
    // server's messages: when the current visitor changed meanwhile, that change refilled the panes.
    if (!holdCard)
        ResolveCardEdits();
    ResolveChatEdits();
    ResolveMemoEdits();
    visitor = agent_.GetCurVisitor();
    if ((visitor != nullptr ? visitor->visitorID : std::string()) != id)
        return;
    // The card's question may have held its edits: OK answered once their visitor had left.
    if (holdCard || FCardHeld) {
        HoldCardEdits(CardOwnerName());
    } else {
        FCardHeld = false;
        FCardVisitorId = id;
        SetCardMode(CardPaneRules::Mode::Viewing);
    }
    if (visitor != nullptr) {
        FHistoryRecordCount = visitor->historyRecordCount;
        FHistoryCurrentPage = visitor->historyCurrentPage;
        FHistoryPageCount = visitor->historyPageCount;
        FillHistoryChats(visitor->chatHistory, &visitor->chatDetails);
    } else {
        FHistoryRecordCount = FHistoryCurrentPage = FHistoryPageCount = 0;
        FHistoryChats.clear();
    }
    if (!FCardHeld)
        ShowContactCard(visitor != nullptr ? &visitor->card : nullptr);
    ShowRelatedChats();
    // A visitor made current while the records are in view (a pick, a list entry) loads its own.
    if (RecordTabShown())
        LoadRecordsOnce(visitor);
    // Whatever made it current: the card tab in front shows this visitor's page and memo.
    if (PageControl_VisitorActivity->currentWidget() == findChild<QWidget*>("TabSheetCard"))
        ShowCardTab(visitor);
}

bool TMainForm::RecordTabShown() const
{
    QWidget* shown = PageControl_VisitorActivity->currentWidget();
    return shown == findChild<QWidget*>("TabSheetCard") || shown == findChild<QWidget*>("TabSheetHistory");
}

void TMainForm::LoadRecordsOnce(Visitor* visitor)
{
    if (visitor == nullptr || visitor->cardLoaded || manager_ == nullptr)
        return;
    visitor->cardLoaded = true;
    const std::string cookie = Platform::Utf16ToUtf8(visitor->cookieID);
    manager_->GetVisitorContact(visitor->visitorID, cookie);
    if (visitor->trusted == 1)
        manager_->ListUserChats(visitor->visitorID, visitor->trustedUserID, 0);
    else
        manager_->ListVisitorChats(visitor->visitorID, cookie, 0);
}

void TMainForm::UpdateVisitorInfoTab()
{
    const Operator* me = agent_.GetMyOperator();
    const bool admin = me != nullptr && me->type == OPERATOR_TYPE_ADMIN;
    if (me != nullptr && !admin && !me->rights[kEditRecordsRight]) {
        for (const char* name : {"Button16", "Button17", "ButtonContactCardNewSave", "ButtonContactCardModifySave",
                                 "Button9", "Button6", "Button5"})
            findChild<QWidget*>(name)->hide();
        findChild<QAction*>("MenuItem5")->setVisible(false);
        ActionContactCardCancelSaveExecute();
    }
    if (me != nullptr && !admin)
        findChild<QWidget*>("Button5")->setVisible(me->rights[kManageCategoryRight]);

    QWidget* shown = PageControl_VisitorActivity->currentWidget();
    QWidget* cardTab = findChild<QWidget*>("TabSheetCard");
    QWidget* historyTab = findChild<QWidget*>("TabSheetHistory");
    Visitor* visitor = agent_.GetCurVisitor();
    if (shown == cardTab || shown == historyTab) {
        LoadRecordsOnce(visitor);
        const bool ordinary = visitor != nullptr && visitor->trusted != 1;
        const bool anyRow = FQueueModel != nullptr && FQueueModel->rowCount() >= kFirstVisitorRow;
        for (const char* menu : {"PopupMenu1", "PopupMenuRelateChatAdvance"}) {
            for (QAction* item : findChild<QMenu*>(menu)->actions())
                item->setVisible(visitor != nullptr && ordinary && anyRow);
        }
        findChild<QAction*>("MenuItem5")
            ->setEnabled(anyRow && ordinary && visitor->card.cid != u"-1" && !visitor->card.cid.empty());
    }
    if (shown == cardTab)
        ShowCardTab(visitor);
}

void TMainForm::ShowCardTab(const Visitor* visitor)
{
    // Held edits stay in sight until the operator saves or drops them, also beside a trusted visitor.
    const bool trusted = visitor != nullptr && visitor->trusted == 1 && !FCardHeld;
    PageControl_VisitorActivity->setTabText(
        PageControl_VisitorActivity->indexOf(findChild<QWidget*>("TabSheetCard")),
        Q(trusted ? Language::UserText(50256, u"客户信息") : Language::UserText(50257, u"访客名片")));
    findChild<QStackedWidget*>("Notebook1")
        ->setCurrentWidget(findChild<QWidget*>(trusted ? "TrustVisitorInfo" : "NormalVisitorInfo"));
    if (trusted)
        ShowTrustfulVisitorInfo();
}

// The trusted visitor's page and memo.

void TMainForm::BuildTrustedPane(QWidget* page)
{
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    CppWebBrowserWebPage =
        Named(new Platform::TCppWebBrowser(page, Platform::BrowserContent::WebPages), "CppWebBrowserWebPage");
    layout->addWidget(CppWebBrowserWebPage, 1);
    auto* memoPanel = Named(new QWidget(page), "Panel_TrasfulMemo");
    auto* memoLayout = new QVBoxLayout(memoPanel);
    memoLayout->setContentsMargins(2, 2, 2, 2);
    auto* memo = Named(new QPlainTextEdit(memoPanel), "Memo_memo");
    memo->setMaximumHeight(kMemoHeightPx);
    memo->setEnabled(false);
    memoLayout->addWidget(memo);
    auto newButtons = [memoPanel, memoLayout](const char* name) {
        auto* buttons = Named(new QWidget(memoPanel), name);
        auto* row = new QHBoxLayout(buttons);
        row->setContentsMargins(0, 0, 0, 0);
        row->addStretch(1);
        memoLayout->addWidget(buttons);
        return buttons;
    };
    auto newButton = [](QWidget* panel, const char* name, int tag, const char* caption) {
        auto* button = Named(new QPushButton(QString::fromUtf8(caption), panel), name, tag);
        panel->layout()->addWidget(button);
        return button;
    };
    QWidget* viewing = newButtons("Panel37");
    connect(newButton(viewing, "SpeedButton1", 60970, "刷新"), &QPushButton::clicked, this, [this] { SpeedButton1Click(); });
    connect(newButton(viewing, "Bt_MemoUpdate", 60971, "修改"), &QPushButton::clicked, this,
            [this] { Bt_MemoUpdateClick(); });
    QWidget* editing = newButtons("Panel12");
    QPushButton* save = newButton(editing, "Bt_MemoSave", 60972, "保存");
    save->setEnabled(false);
    connect(save, &QPushButton::clicked, this, [this] { Bt_MemoSaveClick(); });
    connect(newButton(editing, "Bt_MemoCancel", 60973, "取消"), &QPushButton::clicked, this,
            [this] { Bt_MemoCancelClick(); });
    editing->hide();
    connect(memo, &QPlainTextEdit::textChanged, this, [this] { Memo_memoChange(); });
    layout->addWidget(memoPanel);
}

void TMainForm::Timer_GetTrusfulURLTimer()
{
    Timer_GetTrusfulURL->stop();
    agent_.GetVisitorInfoUrl();
}

void TMainForm::OnTrustfulVisitorInfoUrlImpl(const TrustfulVisitorInfoUrlMsg& message)
{
    if (!message.url.empty())
        FTrustfulInfoUrl = message.url;
    if (!message.key.empty())
        FTrustfulHashKey = message.key;
}

std::string TMainForm::GetTimestampText()
{
    return std::to_string(UnixDateTimeHelper::NowUnixTime());
}

std::string TMainForm::TrustfulInfoAddress(const std::string& base, const std::string& userId,
                                           const std::string& timestamp, const std::string& key)
{
    // The address comes from the server: nothing but a web page is opened.
    const QUrl url(QString::fromStdString(base));
    if (!url.isValid() || url.host().isEmpty() || (url.scheme() != "http" && url.scheme() != "https"))
        return {};
    std::string address = base + "?userId=" + EncodeHelper::UrlEncodeUtf8(userId) +
                          "&timestamp=" + EncodeHelper::UrlEncodeUtf8(timestamp);
    if (!key.empty()) {
        CMd5A md5;
        address += "&hashCode=" + std::string(md5.MDString((userId + timestamp + key).c_str()));
    }
    return address;
}

void TMainForm::ShowTrustfulVisitorInfo()
{
    ResolveMemoEdits();
    const Visitor* visitor = agent_.GetCurVisitor();
    if (visitor != nullptr && FTrustfulInfoUrl != kNotYetSent && visitor->visitorID != FTrustfulShownVisitorId) {
        FTrustfulShownVisitorId = visitor->visitorID;
        const std::string address =
            TrustfulInfoAddress(FTrustfulInfoUrl, visitor->trustedUserID, GetTimestampText(),
                                FTrustfulHashKey != kNotYetSent ? FTrustfulHashKey : std::string());
        if (!address.empty())
            CppWebBrowserWebPage->Navigate(address);
    }
    if (visitor != nullptr && manager_ != nullptr)
        manager_->GetMemo(visitor->visitorID, visitor->trustedUserID);
    SetMemoEditing(false);
    FMemoVisitorId = visitor != nullptr ? visitor->visitorID : std::string();
    // Until the reply comes, the stored memo of this visitor, not the last one's.
    findChild<QPlainTextEdit*>("Memo_memo")->setPlainText(visitor != nullptr ? StoredMemoText(*visitor) : QString());
}

void TMainForm::ResolveMemoEdits()
{
    auto* memo = findChild<QPlainTextEdit*>("Memo_memo");
    const std::string ownerId = FMemoVisitorId;
    const Visitor* owner = agent_.FindVisitor(ownerId);
    const QString text = memo->toPlainText();
    if (FAskingEdits || owner == nullptr || !memo->isEnabled() || text == StoredMemoText(*owner))
        return;
    const std::u16string ownerName = owner->GetDisplayName();
    FAskingEdits = true;
    const bool save = AskRecordsQuestion(50470, u"当前访客的备注已被修改，是否保存？");
    FAskingEdits = false;
    // The box ran the server's messages: the owner may have gone, the pane may show another visitor.
    owner = agent_.FindVisitor(ownerId);
    if (save && owner != nullptr)
        SaveMemo(*owner, text);
    else if (save)
        TellMemoNotSaved(ownerName);
    if (FMemoVisitorId != ownerId)
        return;
    SetMemoEditing(false);
    memo->setPlainText(owner != nullptr ? StoredMemoText(*owner) : QString());
}

void TMainForm::TellMemoNotSaved(const std::u16string& ownerName)
{
    // Told once the handler that asked has returned: a box here would run the server's messages again.
    const std::u16string text = Language::AppLanguage::GetStringFormat(
        Language::UserText(50610, u"访客(0)已经离开，备注的修改没有保存。"), ownerName);
    FDeferredModals.Defer([text] { ShowMessageBox(text, u"", Platform::MB_OK | Platform::MB_ICONWARNING); });
}

QString TMainForm::StoredMemoText(const Visitor& visitor)
{
    // An edit box shows line breaks as LF.
    return Q(visitor.trustedMemo).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

void TMainForm::OnTrustfulVisitorImpl(const TrustfulVisitorMsg& message)
{
    Visitor* visitor = agent_.FindVisitor(message.vid);
    if (const int row = FindQueueRowByVisitorId(message.vid); row >= 0)
        SetQueueCell(kQueueNameColumn, row, Platform::Utf8ToUtf16(message.vna));
    if (visitor == nullptr || visitor != agent_.GetCurVisitor())
        return;
    PageControl_VisitorActivity->setTabText(PageControl_VisitorActivity->indexOf(findChild<QWidget*>("TabSheetCard")),
                                            Q(Language::UserText(50256, u"客户信息")));
    if (manager_ != nullptr)
        manager_->ListUserChats(message.vid, visitor->trustedUserID, 0);
    ShowTrustfulVisitorInfo();
}

void TMainForm::OnTrustfulVisitorClearedImpl(Visitor* visitor)
{
    if (visitor == nullptr)
        return;
    if (const int row = FindQueueRowByVisitorId(visitor->visitorID); row >= 0)
        SetQueueCell(kQueueNameColumn, row, visitor->card.na);
    // Trusted again later, the visitor's page opens anew.
    if (FTrustfulShownVisitorId == visitor->visitorID)
        FTrustfulShownVisitorId.clear();
    if (visitor != agent_.GetCurVisitor())
        return;
    PageControl_VisitorActivity->setTabText(PageControl_VisitorActivity->indexOf(findChild<QWidget*>("TabSheetCard")),
                                            Q(Language::UserText(50257, u"访客名片")));
    findChild<QStackedWidget*>("Notebook1")->setCurrentWidget(findChild<QWidget*>("NormalVisitorInfo"));
    if (manager_ != nullptr) {
        const std::string cookie = Platform::Utf16ToUtf8(visitor->cookieID);
        manager_->GetVisitorContact(visitor->visitorID, cookie);
        manager_->ListVisitorChats(visitor->visitorID, cookie, 0);
    }
}

void TMainForm::SetMemoEditing(bool editing)
{
    findChild<QWidget*>("Panel37")->setVisible(!editing);
    findChild<QWidget*>("Panel12")->setVisible(editing);
    findChild<QPlainTextEdit*>("Memo_memo")->setEnabled(editing);
    findChild<QPushButton*>("Bt_MemoSave")->setEnabled(false);
}

void TMainForm::OnGetMemoImpl(const TrustfulVisitorMemoMsg* message, bool ok)
{
    if (!ok || message == nullptr)
        return;
    Visitor* visitor = agent_.FindVisitorByUserId(message->uid);
    if (visitor == nullptr)
        return;
    visitor->trustedMemo = Platform::Utf8ToUtf16(message->memo);
    // Another visitor's memo stays in the model: shown, "保存" would store it onto the current one.
    auto* memo = findChild<QPlainTextEdit*>("Memo_memo");
    if (visitor == agent_.GetCurVisitor() && !memo->isEnabled())
        memo->setPlainText(StoredMemoText(*visitor));
}

void TMainForm::Memo_memoChange()
{
    if (findChild<QPlainTextEdit*>("Memo_memo")->isEnabled())
        findChild<QPushButton*>("Bt_MemoSave")->setEnabled(true);
}

void TMainForm::Bt_MemoUpdateClick()
{
    if (const Visitor* visitor = agent_.GetCurVisitor())
        FMemoVisitorId = visitor->visitorID;
    SetMemoEditing(true);
}

void TMainForm::Bt_MemoSaveClick()
{
    // The visitor whose memo is being edited.
    const Visitor* visitor = agent_.FindVisitor(FMemoVisitorId);
    if (visitor == nullptr)
        return;
    const QString text = findChild<QPlainTextEdit*>("Memo_memo")->toPlainText();
    SetMemoEditing(false);
    SaveMemo(*visitor, text);
}

void TMainForm::SaveMemo(const Visitor& visitor, const QString& text)
{
    if (manager_ == nullptr)
        return;
    FMemoSavingVisitorId = visitor.visitorID;
    FMemoSavingText = text;
    manager_->OnSaveContactDone = std::bind_front(&TMainForm::OnSaveContactDoneImpl, this);
    manager_->SaveMemo(visitor.visitorID, Platform::Utf16ToUtf8(visitor.cookieID), visitor.trustedUserID,
                       text.toStdString());
}

void TMainForm::Bt_MemoCancelClick()
{
    SetMemoEditing(false);
    const Visitor* visitor = agent_.GetCurVisitor();
    findChild<QPlainTextEdit*>("Memo_memo")->setPlainText(visitor != nullptr ? StoredMemoText(*visitor) : QString());
}

void TMainForm::SpeedButton1Click()
{
    ShowTrustfulVisitorInfo();
}

void TMainForm::MemoSaveDone(const std::string& visitorId, bool ok)
{
    Visitor* visitor = agent_.FindVisitor(visitorId);
    if (ok) {
        if (visitor != nullptr)
            visitor->trustedMemo = visitor->savedMemo;
        return;
    }
    Platform::ShowMessage(Language::UserText(50282, u"更新失败"));
    // The operator's text is not lost: back to editing it, while that visitor is the one shown. The box
    // ran the server's messages: she is found again by her ID.
    if (CurrentVisitorStill(visitorId) != nullptr && visitorId == FMemoSavingVisitorId) {
        SetMemoEditing(true);
        findChild<QPlainTextEdit*>("Memo_memo")->setPlainText(FMemoSavingText);
        findChild<QPushButton*>("Bt_MemoSave")->setEnabled(true);
    }
}

} // namespace Kelmaride::Quorlex
