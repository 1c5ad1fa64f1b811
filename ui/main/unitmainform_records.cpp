// The customer-record panes, the evaluation queue and trusted visitors.
// The evaluation queue's and trusted visitors' bodies come with the issue of that behaviour.
#include "ui/main/unitmainform.h"

#include <QAction>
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

#include "app/applanguage.h"
#include "app/quorlexhelper.h"
#include "business/chatinfo.h"
#include "business/operator.h"
#include "business/visitor.h"
#include "crm/crmmanager.h"
#include "platform/text.h"
#include "ui/common/components.h"
#include "ui/main/visitorqueuemodel.h"

namespace Kelmaride::Quorlex {

namespace {

using Ui::Q;

constexpr char kVisitorPageFile[] = "Data\\Chat\\VisitorsChatBox.html";
constexpr int kEditRecordsRight = 0;
constexpr int kManageCategoryRight = 18;
constexpr int kFirstVisitorRow = 1;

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
    for (QComboBox* list : {ComboBox_ChatWithMe, ComboBox_TransferChat, ComboBox_WaitFor}) {
        if (list != spared)
            list->setCurrentIndex(0);
        else if (const int index = QueueListIndexOf(list, visitor); index >= 0)
            list->setCurrentIndex(index);
    }
    // The visitor who leaves keeps its text as pending input; the new one's fills the box.
    ShowPendingInput(visitor);
    findChild<QPlainTextEdit*>("Memo_Reference")->setPlainText(Q(visitor->referrer));
    findChild<QLabel*>("LabelVisitorSearchEngine")->setText(Q(visitor->searchEngine));
    findChild<QLabel*>("LabelVisitorKeyword")->setText(Q(visitor->keyword));
    const int row = FindQueueRowByVisitorId(visitor->visitorID);
    if (row >= 0 && SelectedQueueVisitor() != visitor) {
        const QModelIndex index = FQueueProxy->mapFromSource(FQueueModel->index(row, 0));
        if (index.isValid())
            AdvColumnGrid_Queue->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                                              QItemSelectionModel::Rows);
    }
}

void TMainForm::ClearForNoVisitor()
{
    findChild<QPlainTextEdit*>("Memo_InstantTypingMsg")->clear();
    findChild<QWidget*>("Panel_InstantMsg")->hide();
    ShowPendingInput(nullptr);
    ShowChatPage(CppWebBrowser_Display, kVisitorPageFile, u"");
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
    // operator left them, edits included.
    if (visitor != nullptr && id == FCardVisitorId)
        return;
    // Edits of the visitor who leaves are dealt with under that visitor's IDs.
    ResolveCardEdits();
    ResolveChatEdits();
    FCardVisitorId = id;
    SetCardMode(CardPaneRules::Mode::Viewing);
    if (visitor != nullptr) {
        FHistoryRecordCount = visitor->historyRecordCount;
        FHistoryCurrentPage = visitor->historyCurrentPage;
        FHistoryPageCount = visitor->historyPageCount;
        FillHistoryChats(visitor->chatHistory, &visitor->chatDetails);
    } else {
        FHistoryRecordCount = FHistoryCurrentPage = FHistoryPageCount = 0;
        FHistoryChats.clear();
    }
    ShowContactCard(visitor != nullptr ? &visitor->card : nullptr);
    ShowRelatedChats();
    // A visitor made current while the records are in view (a pick, a list entry) loads its own.
    if (RecordTabShown())
        LoadRecordsOnce(visitor);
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
    if (shown == cardTab) {
        const bool trusted = visitor != nullptr && visitor->trusted == 1;
        PageControl_VisitorActivity->setTabText(
            PageControl_VisitorActivity->indexOf(cardTab),
            Q(trusted ? Language::UserText(50256, u"客户信息") : Language::UserText(50257, u"访客名片")));
        findChild<QStackedWidget*>("Notebook1")
            ->setCurrentWidget(findChild<QWidget*>(trusted ? "TrustVisitorInfo" : "NormalVisitorInfo"));
    }
}

void TMainForm::OnTrustfulVisitorImpl(const TrustfulVisitorMsg&) {}
void TMainForm::OnTrustfulVisitorInfoUrlImpl(const TrustfulVisitorInfoUrlMsg&) {}
void TMainForm::OnTrustfulVisitorClearedImpl(Visitor*) {}
void TMainForm::OnGetMemoImpl(const TrustfulVisitorMemoMsg*, bool) {}
void TMainForm::OnWaitForEvalueAddedImpl(TWaitForEvalue*, std::int32_t, bool) {}
void TMainForm::Timer_GetTrusfulURLTimer() {}

} // namespace Kelmaride::Quorlex
