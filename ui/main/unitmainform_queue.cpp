// The visitor queue grid, the visitor states in it and the three queue lists with their flashing.
#include "ui/main/unitmainform.h"

#include <algorithm>
#include <exception>
#include <functional>
#include <optional>
#include <tuple>
#include <utility>
#include <random>

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>

#include "app/appconfig.h"
#include "app/applanguage.h"
#include "app/autoresponseconfigurator.h"
#include "app/evalueconfig.h"
#include "app/functions.h"
#include "app/filterconfig.h"
#include "app/htmlhelper.h"
#include "app/paramstring.h"
#include "app/quorlexbuilder.h"
#include "business/activity.h"
#include "business/chatinfo.h"
#include "business/chatnote.h"
#include "business/operator.h"
#include "business/visitor.h"
#include "business/waitforevaluelist.h"
#include "platform/messagebox.h"
#include "platform/qt/cooltrayicon.h"
#include "platform/sound.h"
#include "platform/text.h"
#include "ui/balloons/balloon_s.h"
#include "ui/common/components.h"
#include "ui/common/eventhook.h"
#include "ui/common/openlistchoice.h"
#include "ui/main/heldview.h"
#include "ui/main/mainformtext.h"
#include "ui/main/operatorrights.h"
#include "ui/main/popupplacement.h"
#include "ui/main/queuedoubleclick.h"
#include "ui/main/queueclock.h"
#include "ui/main/queuelistrows.h"
#include "ui/main/visitorqueuemodel.h"

namespace Kelmaride::Quorlex {

namespace {

using Ui::Q;

constexpr int kQueueRowHeight = 21;
constexpr int kQueueColumnWidth = 90;
constexpr int kQueueStateColumnWidth = 44;
constexpr QRgb kListWhite = 0xFFFFFF;
constexpr QRgb kListRed = 0xFF0000;
constexpr QRgb kListBlue = 0x00A3E4;
// With the header item, a list holds work from two items on.
constexpr int kListItemsWithWork = 2;

constexpr const char* kSortActions[kQueueColumnCount] = {
    "ActionSortByState",       "ActionSortByID",        "ActionSortByName",      "ActionSortByCount",
    "ActionSortByIP",          "ActionSortByArea",      "ActionSortByEnterTime", "ActionSortByWaitTime",
    "ActionSortByLastMsgTime", "ActionSortByLeaveTime", "ActionSortByOperator",  "ActionSortByCurrentPage",
    "ActionSortByLanguage",
};

// The header's text ID and built-in text; the item the list starts with, a window text by its Tag.
struct ListTexts
{
    QueueListRows::Header header;
    std::int32_t initialTag;
    const char16_t* initial;
};
constexpr ListTexts kChatWithMeTexts{QueueListRows::kChatWithMeHeader, 60990, u"与我对话的访客(0个)"};
constexpr ListTexts kTransferTexts{QueueListRows::kTransferHeader, 60991, u"未处理的对话传送请求(0个)"};
constexpr ListTexts kWaitForTexts{QueueListRows::kWaitForHeader, 60992, u"请求对话的访客(0个)"};

// The filter setting that shows a list's visitors in the queue.
struct ListFilter
{
    bool (AppConfig::FilterConfig::*shown)() const;
    void (AppConfig::FilterConfig::*show)(bool);
};
constexpr ListFilter kChatWithMeFilter{&AppConfig::FilterConfig::GetViewChatWithMe,
                                       &AppConfig::FilterConfig::SetViewChatWithMe};
constexpr ListFilter kTransferFilter{&AppConfig::FilterConfig::GetViewTransferToMe,
                                     &AppConfig::FilterConfig::SetViewTransferToMe};
constexpr ListFilter kWaitForFilter{&AppConfig::FilterConfig::GetViewWaitFor, &AppConfig::FilterConfig::SetViewWaitFor};

std::u16string Decimal(long long value)
{
    return Platform::Utf8ToUtf16(std::to_string(value));
}

void RemoveFromList(QComboBox* list, const ListTexts& texts, const Visitor* visitor)
{
    QueueListRows::Remove(*list, texts.header, visitor);
}

void AddToList(QComboBox* list, const ListTexts& texts, Visitor* visitor, const std::u16string& text,
               const Visitor* current)
{
    QueueListRows::Add(*list, texts.header, visitor, text, visitor == current);
}

std::u16string UnreadSuffix(const Visitor& visitor)
{
    if (visitor.unreadCount == 0)
        return {};
    return u" (" + Decimal(visitor.unreadCount) + Language::UserText(50216, u"条新消息") + u")";
}

std::u16string ChattingText(const Visitor& visitor)
{
    return Language::AppLanguage::GetStringFormat(Language::UserText(50215, u"与访客(0)对话中"),
                                                  visitor.GetDisplayName()) +
           UnreadSuffix(visitor);
}

std::u16string TransferringText(const Visitor& visitor)
{
    return Language::UserText(50003, u"访客 ") + visitor.GetDisplayName() + UnreadSuffix(visitor) +
           Language::UserText(50217, u"(正在传送对话)");
}

// A chat offered without a chat or operator shows an empty operator name.
std::u16string OfferedText(const Visitor& visitor)
{
    std::u16string operatorName;
    if (visitor.currentChat != nullptr && visitor.currentChat->chatOperator != nullptr)
        operatorName = visitor.currentChat->chatOperator->name;
    return Language::AppLanguage::GetStringFormat(Language::UserText(50218, u"访客(0)与(1)"),
                                                  visitor.GetDisplayName(), operatorName);
}

QRgb ListColour(const QComboBox* list)
{
    return list->palette().color(QPalette::Button).rgb() & 0xFFFFFF;
}

void SetListColour(QComboBox* list, QRgb colour)
{
    if (ListColour(list) == colour)
        return;
    QPalette palette = list->palette();
    palette.setColor(QPalette::Button, QColor::fromRgb(colour));
    palette.setColor(QPalette::Base, QColor::fromRgb(colour));
    list->setPalette(palette);
}

void FlashList(QComboBox* list, bool flashing, QRgb colour)
{
    SetListColour(list, flashing && ListColour(list) == kListWhite ? colour : kListWhite);
}

// A flashing list changes its colours twice a second and repaints itself alone: Qt's own handling of
// the change would make a menu each time to give the closed drop-down the menu's colours, which do
// not change.
class ListColourChange : public QObject
{
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::PaletteChange || !watched->isWidgetType())
            return false;
        static_cast<QWidget*>(watched)->update();
        return true;
    }
};

bool DroppedDown(const QComboBox* list)
{
    return list->view() != nullptr && list->view()->isVisible();
}

// The grid's arrow keys, reported when released.
class QueueKeyFilter : public QObject
{
public:
    QueueKeyFilter(TMainForm& form, QObject* parent) : QObject(parent), form_(form) {}

    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::KeyRelease)
            form_.AdvColumnGrid_QueueKeyUp(static_cast<QKeyEvent*>(event)->key());
        return false;
    }

private:
    TMainForm& form_;
};

} // namespace

void TMainForm::BuildQueueGrid()
{
    FQueueModel = new VisitorQueueModel(this);
    FQueueProxy = new VisitorQueueProxy(FQueueModel, this);
    AdvColumnGrid_Queue->setModel(FQueueProxy);
    AdvColumnGrid_Queue->setSelectionMode(QAbstractItemView::SingleSelection);
    AdvColumnGrid_Queue->setEditTriggers(QAbstractItemView::NoEditTriggers);
    AdvColumnGrid_Queue->verticalHeader()->setDefaultSectionSize(kQueueRowHeight);
    AdvColumnGrid_Queue->horizontalHeader()->setDefaultSectionSize(kQueueColumnWidth);
    AdvColumnGrid_Queue->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    AdvColumnGrid_Queue->horizontalHeader()->resizeSection(kQueueColState, kQueueStateColumnWidth);
    AdvColumnGrid_Queue->horizontalHeader()->setSectionResizeMode(kQueueColPage, QHeaderView::Stretch);
    AdvColumnGrid_Queue->horizontalHeader()->setSectionsClickable(true);
    AdvColumnGrid_Queue->horizontalHeader()->setSortIndicatorShown(true);
    // The state column shows an icon, yet its title must read whole in every language.
    connect(FQueueProxy, &QAbstractItemModel::headerDataChanged, this, [this] {
        QHeaderView* header = AdvColumnGrid_Queue->horizontalHeader();
        header->resizeSection(kQueueColState,
                              std::max(kQueueStateColumnWidth, header->sectionSizeHint(kQueueColState)));
    });
    AdvColumnGrid_Queue->installEventFilter(new QueueKeyFilter(*this, AdvColumnGrid_Queue));
    // After the grid has handled the release: a click has chosen its row by then.
    EventHook::Install(AdvColumnGrid_Queue->viewport(), QEvent::MouseButtonRelease,
                       [this] { QTimer::singleShot(0, this, [this] { ChooseSelectedQueueRow(); }); });
    QueueDoubleClick::Install(*AdvColumnGrid_Queue);
    // While the operator's hand is on the grid, its rows stay where he sees them.
    HeldView::Install(*AdvColumnGrid_Queue, [this](bool held) {
        // A drag let go off the grid lets go of it before the grid's own choice of the row the drag left
        // selected has run: that row is the operator's, chosen before the rows sort again.
        if (!held)
            ChooseSelectedQueueRow();
        FQueueProxy->Hold(held);
        if (!held)
            RestoreGridQueueSelectRow();
    });
    FQueueProxy->sort(kQueueColId, Qt::AscendingOrder);
    AdvColumnGrid_Queue->horizontalHeader()->setSortIndicator(kQueueColId, Qt::AscendingOrder);
    connect(AdvColumnGrid_Queue->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int column) { SortQueueByColumn(column); });
    connect(AdvColumnGrid_Queue, &QAbstractItemView::clicked, this,
            [this](const QModelIndex& index) { AdvColumnGrid_QueueClickCell(index.row(), index.column()); });

    for (int column = 0; column < kQueueColumnCount; ++column)
        if (auto* action = findChild<QAction*>(kSortActions[column]))
            connect(action, &QAction::triggered, this, [this, column] { SortQueueByColumn(column); });
    connect(AllTabs, &QStackedWidget::currentChanged, this, [this] { ActionSortByStateUpdate(); });
    ActionSortByStateUpdate();

    ComboBox_ChatWithMe = findChild<QComboBox*>("ComboBox_ChatWithMe");
    ComboBox_TransferChat = findChild<QComboBox*>("ComboBox_TransferChat");
    ComboBox_WaitFor = findChild<QComboBox*>("ComboBox_WaitFor");
    const std::pair<QComboBox*, const ListTexts*> lists[] = {
        {ComboBox_ChatWithMe, &kChatWithMeTexts},
        {ComboBox_TransferChat, &kTransferTexts},
        {ComboBox_WaitFor, &kWaitForTexts},
    };
    for (const auto& [list, texts] : lists) {
        list->addItem(Q(MainFormText(texts->initialTag, texts->initial)));
        list->setCurrentIndex(0);
        SetListColour(list, kListWhite);
    }
    SetListColour(ComboBox_WaitForEvalue, kListWhite);
    // A list acts only on a choice made in its open drop-down, never on a wheel turn or a key on the closed box.
    Ui::ConnectOpenListChoice(*ComboBox_ChatWithMe, this, [this](int) { ComboBox_ChatWithMeSelect(); });
    Ui::ConnectOpenListChoice(*ComboBox_TransferChat, this, [this](int) { ComboBox_TransferChatSelect(); });
    Ui::ConnectOpenListChoice(*ComboBox_WaitFor, this, [this](int index) {
        if (const std::optional<ChatNote> chosen = ChosenListEntry(*ComboBox_WaitFor, index))
            PickChosenWaitingVisitor(*chosen);
    });
    const std::tuple<QComboBox*, const ListTexts*, void (TMainForm::*)()> dropDowns[] = {
        {ComboBox_ChatWithMe, &kChatWithMeTexts, &TMainForm::ComboBox_ChatWithMeDropDown},
        {ComboBox_TransferChat, &kTransferTexts, &TMainForm::ComboBox_TransferChatDropDown},
        {ComboBox_WaitFor, &kWaitForTexts, &TMainForm::ComboBox_WaitForDropDown},
    };
    // An open list keeps the rows the operator sees until his choice in it has been acted on.
    for (const auto& [list, texts, handler] : dropDowns)
        QueueListRows::HoldWhileOpen(*list, texts->header, [this, handler = handler] { (this->*handler)(); });
    for (QComboBox* list : {ComboBox_ChatWithMe, ComboBox_TransferChat, ComboBox_WaitFor, ComboBox_WaitForEvalue}) {
        KeepDropDownOnScreen(list);
        list->installEventFilter(new ListColourChange(list));
    }
    InstallQueueFilter();
}

int TMainForm::FindQueueRowByVisitorId(const std::string& id) const
{
    return FQueueModel->Queue().FindRow(id);
}

void TMainForm::SetQueueCell(int column, int row, const std::u16string& text)
{
    if (FQueueModel->MutableQueue().SetCell(row, column, text))
        FQueueModel->CellChanged(row, column);
}

bool TMainForm::IsQueueRowShown(const std::string& id) const
{
    const int row = FindQueueRowByVisitorId(id);
    return row >= 0 && FQueueProxy->mapFromSource(FQueueModel->index(row, 0)).isValid();
}

bool TMainForm::SelectQueueRowOf(const Visitor& visitor)
{
    const int row = FindQueueRowByVisitorId(visitor.visitorID);
    // In the column now current: a jump to the first column would move the cells under the pointer.
    const int column = std::max(AdvColumnGrid_Queue->currentIndex().column(), 0);
    const QModelIndex shown = row < 0 ? QModelIndex() : FQueueProxy->mapFromSource(FQueueModel->index(row, column));
    if (!shown.isValid())
        return false;
    if (SelectedQueueVisitor() != &visitor)
        AdvColumnGrid_Queue->selectionModel()->setCurrentIndex(shown, QItemSelectionModel::ClearAndSelect |
                                                                          QItemSelectionModel::Rows);
    return true;
}

Visitor* TMainForm::SelectedQueueVisitor() const
{
    const QModelIndexList selected = AdvColumnGrid_Queue->selectionModel()->selectedRows();
    if (selected.isEmpty())
        return nullptr;
    return agent_.FindVisitor(selected.front().data(VisitorQueueModel::kVisitorIdRole).toString().toStdString());
}

std::string TMainForm::BuildQueueFilterCondition() const
{
    const AppConfig::FilterConfig& filter = AppConfig::GetFilterConfig();
    QueueFilterFlags flags;
    flags.surfer = filter.GetViewSurfer();
    flags.inviteNotResponse = filter.GetViewInviteNotResponse();
    flags.waitFor = filter.GetViewWaitFor();
    flags.chatWithMe = filter.GetViewChatWithMe();
    flags.chatWithOthers = filter.GetViewChatWithOthers();
    flags.transferToOthers = filter.GetViewTransferToOthers();
    flags.transferToMe = filter.GetViewTransferToMe();
    flags.offline = filter.GetViewOffline();
    return VisitorQueue::BuildFilterCondition(flags);
}

void TMainForm::InstallQueueFilter()
{
    FQueueProxy->SetFilter(BuildQueueFilterCondition());
    RestoreGridQueueSelectRow();
}

void TMainForm::SortQueueByColumn(int column)
{
    if (column < 0 || column >= kQueueColumnCount)
        return;
    VisitorQueue& queue = FQueueModel->MutableQueue();
    queue.SortBy(column);
    const Qt::SortOrder order = queue.Descending() ? Qt::DescendingOrder : Qt::AscendingOrder;
    FQueueProxy->sort(column, order);
    AdvColumnGrid_Queue->horizontalHeader()->setSortIndicator(column, order);
    ActionSortByStateUpdate();
}

// The sort actions act on the queue, so only while its tab shows.
void TMainForm::ActionSortByStateUpdate()
{
    const int sortColumn = FQueueModel->Queue().SortColumn();
    const bool queueShown = AllTabs->currentWidget() == findChild<QWidget*>("ChatTab");
    for (int column = 0; column < kQueueColumnCount; ++column) {
        if (auto* action = findChild<QAction*>(kSortActions[column])) {
            if (column == sortColumn)
                action->setChecked(true);
            action->setEnabled(queueShown);
        }
    }
}

void TMainForm::OnVisitorAddedImpl(Visitor* visitor)
{
    if (visitor == nullptr)
        return;
    FQueueModel->AddRow(visitor->visitorID, visitor);
    FTickVisitors.Invalidate();
    RestoreGridQueueSelectRow();
}

void TMainForm::OnVisitorRemovedImpl(Visitor* visitor)
{
    if (visitor == nullptr)
        return;
    FQueueModel->RemoveRow(visitor->visitorID);
    FTickVisitors.Invalidate();
    // The lists point at the visitor, which is deleted right after this.
    RemoveFromList(ComboBox_ChatWithMe, kChatWithMeTexts, visitor);
    RemoveFromList(ComboBox_TransferChat, kTransferTexts, visitor);
    RemoveFromList(ComboBox_WaitFor, kWaitForTexts, visitor);
    // The evaluation list's lines name chats: those of the leaving visitor go with a refill.
    if (TWaitForEvalueList* evaluations = agent_.GetWaitForEvalueList();
        evaluations != nullptr && evaluations->RemoveVisitor(Platform::Utf8ToUtf16(visitor->visitorID)) > 0)
        RefillWaitForEvalue();
    NoteChatsChanged();
    RestoreGridQueueSelectRow();
}

// A visitor hidden by the filter cannot become current.
void TMainForm::OnCurVisitorChangingImpl(Visitor*, Visitor* newVisitor, bool& allow)
{
    if (newVisitor != nullptr && !IsQueueRowShown(newVisitor->visitorID))
        allow = false;
}

void TMainForm::OnVisitorInfoChangedImpl(Visitor* visitor)
{
    if (visitor == nullptr)
        return;
    const int row = FindQueueRowByVisitorId(visitor->visitorID);
    if (row < 0)
        return;
    if (visitor == agent_.GetCurVisitor()) {
        findChild<QPlainTextEdit*>("Memo_Reference")->setPlainText(Q(visitor->referrer));
        findChild<QLabel*>("LabelVisitorSearchEngine")->setText(Q(visitor->searchEngine));
        findChild<QLabel*>("LabelVisitorKeyword")->setText(Q(visitor->keyword));
    }
    if (FQueueModel->MutableQueue().SetName(row, *visitor))
        FQueueModel->CellChanged(row, kQueueColName);
}

void TMainForm::OnChaterLanguageImpl(const std::string& visitorId, const std::u16string& language)
{
    const int row = FindQueueRowByVisitorId(visitorId);
    if (row >= 0)
        SetQueueCell(kQueueColLanguage, row, language);
}

void TMainForm::OnVisitorStateChangedImpl(Visitor* visitor)
{
    if (visitor == nullptr)
        return;
    FTickVisitors.Invalidate();
    try {
        // The visitor no longer waits, whoever took the chat or however it ended: that request's
        // balloon is stale; a balloon about anyone else stays.
        if (visitor->previousState == VISITOR_STATE_WAITFOR && visitor->state != VISITOR_STATE_WAITFOR &&
            Balloon_S1 != nullptr)
            Balloon_S1->EndMatter(Balloon::HistoryMsgKind::Waiting, visitor->visitorID);
        const int row = FindQueueRowByVisitorId(visitor->visitorID);
        if (row >= 0) {
            const StateDisplay* display = FQueueModel->MutableQueue().ApplyState(row, *visitor, FPickResumesChat);
            FQueueModel->RowChanged(row);
            if (display != nullptr) {
                Visitor* current = agent_.GetCurVisitor();
                switch (display->chatWithMe) {
                case ListAction::Add:
                    AddToList(ComboBox_ChatWithMe, kChatWithMeTexts, visitor, ChattingText(*visitor), current);
                    // An entry already there (a refused transfer) says chatting again.
                    UpdateChatWithMeEntry(visitor);
                    break;
                case ListAction::Remove:
                    RemoveFromList(ComboBox_ChatWithMe, kChatWithMeTexts, visitor);
                    break;
                case ListAction::Transferring:
                    if (const int index = QueueListRows::IndexOf(*ComboBox_ChatWithMe, visitor); index >= 0) {
                        ComboBox_ChatWithMe->setItemText(index, Q(TransferringText(*visitor)));
                        if (visitor == current)
                            QueueListRows::Select(*ComboBox_ChatWithMe, visitor);
                    } else {
                        AddToList(ComboBox_ChatWithMe, kChatWithMeTexts, visitor, TransferringText(*visitor), current);
                    }
                    break;
                case ListAction::Keep:
                    break;
                }
                if (display->offered == ListAction::Add)
                    AddToList(ComboBox_TransferChat, kTransferTexts, visitor, OfferedText(*visitor), current);
                else if (display->offered == ListAction::Remove)
                    RemoveFromList(ComboBox_TransferChat, kTransferTexts, visitor);
                if (display->waiting == ListAction::Add)
                    AddToList(ComboBox_WaitFor, kWaitForTexts, visitor,
                              Language::AppLanguage::GetStringFormat(Language::UserText(50213, u"访客(0)请求对话"),
                                                                     visitor->GetDisplayName()),
                              current);
                else if (display->waiting == ListAction::Remove)
                    RemoveFromList(ComboBox_WaitFor, kWaitForTexts, visitor);
            }
        }
    } catch (const std::exception& error) {
        QuorlexBuilder::GetInstance().GetLoger().Error("TMainForm::OnVisitorStateChangedImpl", error.what());
    }
    NoteChatsChanged();
    RestoreGridQueueSelectRow();
}

// A state other than chatting or transferring keeps the entry's text until the entry goes.
void TMainForm::UpdateChatWithMeEntry(Visitor* visitor)
{
    if (visitor == nullptr)
        return;
    const int index = QueueListRows::IndexOf(*ComboBox_ChatWithMe, visitor);
    if (index < 0)
        return;
    if (visitor->state == VISITOR_STATE_CHATWITHME)
        ComboBox_ChatWithMe->setItemText(index, Q(ChattingText(*visitor)));
    else if (visitor->state == VISITOR_STATE_TRANSFERTOOTHERS)
        ComboBox_ChatWithMe->setItemText(index, Q(TransferringText(*visitor)));
}

void TMainForm::RestoreGridQueueSelectRow()
{
    if (FQueueModel == nullptr)
        return;
    Visitor* selected = SelectedQueueVisitor();
    Visitor* current = agent_.GetCurVisitor();
    if (selected == current)
        return;
    if (current != nullptr && SelectQueueRowOf(*current))
        return;
    // The current visitor's row went or is hidden. The row the grid put in its place is nobody's choice:
    // nobody is current until the operator chooses, but text typed for an ended chat keeps its visitor.
    AdvColumnGrid_Queue->clearSelection();
    if (current == nullptr || !agent_.HoldsEndedChatDraft(*current))
        agent_.SetCurVisitor(nullptr);
}

// A row the operator's own gesture left selected without a click on it (a drag, a page or home key)
// is chosen as a click would choose it.
void TMainForm::ChooseSelectedQueueRow()
{
    const QModelIndexList selected = AdvColumnGrid_Queue->selectionModel()->selectedRows();
    if (selected.isEmpty() || SelectedQueueVisitor() == agent_.GetCurVisitor())
        return;
    AdvColumnGrid_QueueClickCell(selected.front().row(), std::max(AdvColumnGrid_Queue->currentIndex().column(), 0));
}

void TMainForm::AdvColumnGrid_QueueClickCell(int row, int column)
{
    const QModelIndex index = FQueueProxy->index(row, 0);
    if (!index.isValid())
        return;
    const std::string id = index.data(VisitorQueueModel::kVisitorIdRole).toString().toStdString();
    Visitor* visitor = agent_.FindVisitor(id);
    if (visitor == nullptr)
        return;
    // The cell clicked stays current and is not scrolled to here: the grid brings it into view itself once
    // the double-click time is over, so that no row moves under the pointer between the clicks.
    const QModelIndex cell = FQueueProxy->index(row, column);
    const bool autoScroll = AdvColumnGrid_Queue->hasAutoScroll();
    AdvColumnGrid_Queue->setAutoScroll(false);
    AdvColumnGrid_Queue->selectionModel()->setCurrentIndex(
        cell.isValid() ? cell : index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    AdvColumnGrid_Queue->setAutoScroll(autoScroll);
    // The change may ask about the edits of the visitor before; the news applied meanwhile may take her away.
    agent_.SetCurVisitor(visitor);
    UpdateVisitorInfoTab();
    visitor = CurrentVisitorStill(id);
    if (visitor != nullptr && visitor->state == VISITOR_STATE_CHATWITHME)
        MarkVisitorAnswered(visitor);
}

void TMainForm::AdvColumnGrid_QueueKeyUp(int key)
{
    if ((key != Qt::Key_Up && key != Qt::Key_Down) || FQueueProxy->rowCount() < 2) {
        ChooseSelectedQueueRow();
        return;
    }
    const QModelIndexList selected = AdvColumnGrid_Queue->selectionModel()->selectedRows();
    if (!selected.isEmpty())
        AdvColumnGrid_QueueClickCell(selected.front().row(), 0);
}

void TMainForm::ShowQueueChatPage()
{
    SelectChatTab();
    PageControl_VisitorActivity->setCurrentWidget(findChild<QWidget*>("TabSheet_Chat"));
}

void TMainForm::ShowEntryEnded()
{
    ShowMessageBox(Language::UserText(50588, u"这一项已经结束，没有执行任何操作。"), u"",
                   Platform::MB_OK | Platform::MB_ICONINFORMATION);
}

// A row whose entry ended while the list was open names nobody: choosing it changes nothing and says so.
std::optional<ChatNote> TMainForm::ChosenListEntry(const QComboBox& list, int index)
{
    if (QueueListRows::EndedAt(list, index)) {
        ShowEntryEnded();
        return std::nullopt;
    }
    const Visitor* visitor = QueueListRows::VisitorAt(list, index);
    if (visitor == nullptr)
        return std::nullopt;
    return ChatNote::Of(*visitor);
}

Visitor* TMainForm::ListedStill(const QComboBox& list, const ChatNote& chosen) const
{
    Visitor* visitor = agent_.FindNotedChat(chosen);
    return visitor != nullptr && QueueListRows::IndexOf(list, visitor) > 0 ? visitor : nullptr;
}

// The tab change and the change of the current visitor may ask about edits; the news applied while they
// ask may end the entry or take its visitor away: only the IDs noted at the choice are held across them.
Visitor* TMainForm::MakeListVisitorCurrent(const QComboBox& list, const ChatNote& chosen, bool sayWhenEnded)
{
    const ListFilter& filter = &list == ComboBox_ChatWithMe    ? kChatWithMeFilter
                               : &list == ComboBox_TransferChat ? kTransferFilter
                                                                : kWaitForFilter;
    ShowQueueChatPage();
    if (ListedStill(list, chosen) != nullptr && !(AppConfig::GetFilterConfig().*filter.shown)()) {
        (AppConfig::GetFilterConfig().*filter.show)(true);
        InstallQueueFilter();
    }
    Visitor* visitor = ListedStill(list, chosen);
    if (visitor != nullptr && visitor != agent_.GetCurVisitor()) {
        agent_.SetCurVisitor(visitor);
        visitor = ListedStill(list, chosen);
    }
    if (visitor == nullptr && sayWhenEnded)
        ShowEntryEnded();
    return visitor != nullptr && visitor == agent_.GetCurVisitor() ? visitor : nullptr;
}

void TMainForm::ComboBox_ChatWithMeSelect()
{
    const std::optional<ChatNote> chosen = ChosenListEntry(*ComboBox_ChatWithMe, ComboBox_ChatWithMe->currentIndex());
    if (!chosen)
        return;
    MarkVisitorAnswered(ListedStill(*ComboBox_ChatWithMe, *chosen));
    SelectNavigationItem(1, 0);
    MakeListVisitorCurrent(*ComboBox_ChatWithMe, *chosen, true);
}

void TMainForm::ComboBox_TransferChatSelect()
{
    if (const std::optional<ChatNote> chosen =
            ChosenListEntry(*ComboBox_TransferChat, ComboBox_TransferChat->currentIndex()))
        MakeListVisitorCurrent(*ComboBox_TransferChat, *chosen, true);
}

int TMainForm::WaitingListIndex(const Visitor* visitor) const { return QueueListRows::IndexOf(*ComboBox_WaitFor, visitor); }

void TMainForm::ComboBox_WaitForSelect()
{
    if (const std::optional<ChatNote> chosen = ChosenListEntry(*ComboBox_WaitFor, ComboBox_WaitFor->currentIndex()))
        MakeListVisitorCurrent(*ComboBox_WaitFor, *chosen, false);
}

// The visitor chosen in the waiting list becomes current and is picked, only while she still waits as
// chosen: never whoever else became current or came meanwhile.
void TMainForm::PickChosenWaitingVisitor(const ChatNote& chosen)
{
    Visitor* visitor = MakeListVisitorCurrent(*ComboBox_WaitFor, chosen, true);
    if (visitor == nullptr || visitor->state != VISITOR_STATE_WAITFOR || !HandlesChats(agent_.GetMyOperator()))
        return;
    SelectNavigationItem(1, 0);
    visitor = ListedStill(*ComboBox_WaitFor, chosen);
    if (visitor == nullptr)
        ShowEntryEnded();
    else if (visitor == agent_.GetCurVisitor() && visitor->state == VISITOR_STATE_WAITFOR)
        agent_.PickVisitor(visitor);
}

// The visitor's own row: the chats-with-me list marks a visitor before it becomes current.
void TMainForm::MarkVisitorAnswered(Visitor* visitor)
{
    if (visitor == nullptr)
        return;
    visitor->hasNewMessage = false;
    visitor->newChat = false;
    visitor->unreadCount = 0;
    visitor->unansweredSeconds = -1;
    OnVisitorStateChangedImpl(visitor);
    if (const int row = FindQueueRowByVisitorId(visitor->visitorID); row >= 0)
        if (FQueueModel->MutableQueue().RedrawChatRowIcon(row, *visitor, 0))
            FQueueModel->CellChanged(row, kQueueColState);
}

// An opened list stops flashing.
void TMainForm::ComboBox_ChatWithMeDropDown()
{
    SetListColour(ComboBox_ChatWithMe, kListWhite);
}

void TMainForm::ComboBox_TransferChatDropDown()
{
    SetListColour(ComboBox_TransferChat, kListWhite);
}

void TMainForm::ComboBox_WaitForDropDown()
{
    SetListColour(ComboBox_WaitFor, kListWhite);
}

void TMainForm::Timer_ComboBoxFlashTimer()
{
    try {
        const bool unread = std::any_of(agent_.GetVisitors().begin(), agent_.GetVisitors().end(), [](const auto& entry) {
            const Visitor& visitor = *entry.second;
            return (visitor.state == VISITOR_STATE_CHATWITHME || visitor.state == VISITOR_STATE_TRANSFERTOOTHERS) &&
                   visitor.unreadCount > 0;
        });
        FlashList(ComboBox_ChatWithMe, unread && !DroppedDown(ComboBox_ChatWithMe), kListRed);
        for (QComboBox* list : {ComboBox_TransferChat, ComboBox_WaitFor})
            FlashList(list, !DroppedDown(list) && list->count() >= kListItemsWithWork, kListRed);

        const AppConfig::EvalueConfig& evaluation = AppConfig::GetEvalueConfig();
        if (evaluation.GetIsCloseEvalueWnd() || ComboBox_WaitForEvalue->count() < kListItemsWithWork ||
            DroppedDown(ComboBox_WaitForEvalue))
            SetListColour(ComboBox_WaitForEvalue, kListWhite);
        else if (evaluation.GetSplashWaitEvalueBox())
            FlashList(ComboBox_WaitForEvalue, true, kListBlue);
        else
            SetListColour(ComboBox_WaitForEvalue, kListBlue);

        static std::minstd_rand random{std::random_device{}()};
        VisitorQueue& queue = FQueueModel->MutableQueue();
        for (int row = 0; row < queue.RowCount(); ++row) {
            // The row holds its visitor: rows go before their visitors do.
            Visitor* visitor = queue.Row(row).visitor;
            if (visitor == nullptr)
                continue;
            if (visitor->state != VISITOR_STATE_CHATWITHME) {
                visitor->hasNewMessage = false;
                visitor->newChat = false;
                // A transfer under way keeps its unread marker for the chat-with-me list.
                if (visitor->state != VISITOR_STATE_TRANSFERTOOTHERS)
                    visitor->unreadCount = 0;
            }
            if (queue.RedrawChatRowIcon(row, *visitor, static_cast<int>(random() % 10)))
                FQueueModel->CellChanged(row, kQueueColState);
        }
    } catch (...) {
        // The timer comes back in half a second.
    }
}

} // namespace Kelmaride::Quorlex
