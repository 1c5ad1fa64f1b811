// The chat history pane: the current visitor's related chats, page by page, and the chosen chat.
#include "ui/main/unitmainform.h"

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string_view>
#include <tuple>

#include <QAbstractTableModel>
#include <QByteArray>
#include <QApplication>
#include <QGridLayout>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QTreeView>
#include <QUrl>
#include <QVBoxLayout>

#include "app/applanguage.h"
#include "app/cppwebbrowserhelper.h"
#include "app/functions.h"
#include "app/quorlexhelper.h"
#include "app/xmlsanitizer.h"
#include "business/chatinfo.h"
#include "business/operator.h"
#include "business/visitor.h"
#include "comm/http/fastserverdetector.h"
#include "comm/http/httprequest.h"
#include "comm/http/httprequestfactory.h"
#include "crm/crmmanager.h"
#include "platform/messagebox.h"
#include "platform/qt/clientpagescheme.h"
#include "platform/qt/cppwebbrowser.h"
#include "platform/text.h"
#include "ui/common/components.h"
#include "ui/common/elidinglabel.h"
#include "ui/common/eventhook.h"
#include "ui/common/headertitles.h"
#include "ui/main/mainformtext.h"
#include "ui/records/recordedits.h"
#include "ui/records/transcriptpage.h"

namespace Kelmaride::Quorlex {

namespace {

using Ui::Q;

using Ui::Named;

// The "more" button shows its window text when the extra fields are hidden.
constexpr int kMoreTag = 60037;
constexpr char16_t kMoreText[] = u"更多>>";
// The chats list's column titles: this Tag and the next; the grade box's items: from this Tag on.
constexpr int kListTag = 60201;
constexpr int kGradeTag = 60702;
constexpr int kMaxSubjectText = 50;
constexpr int kMaxChatComment = 200;
// Both columns of the chats list start at this width. BuildHistoryPane applies it once with
// resizeSection, so it is a starting size and no limit on how wide a column can be dragged.
constexpr int kMaxColumnWidthPx = 143;
// An index into Operator::rights, looked up by MayEditRecords.
constexpr int kEditRecordsRight = 0;
constexpr int kFirstStatusPanel = 0;
constexpr char kHistoryHtmlFile[] = "Data\\Chat\\CurHistoryChat.html";
constexpr char kHistoryXmlFile[] = "Data\\Chat\\CurHistoryChat.xml";
constexpr char kHistoryPageHost[] = "history";
constexpr char kHistoryPagePath[] = "/CurHistoryChat.xml";
// The position counts: ChatOnScreen reports the box's index as the grade, and ShowHistoryChat
// picks an item by the index it gets from the record's grade. An item put in the middle would
// shift the meaning of those after it.
constexpr const char* kGradeItems[] = {"待定", "无价值", "有价值", "很有价值"};

// Builds the text of LabelPage. In the built-in wording (0) stands for the page shown and (1) for
// the number of pages, so page 2 of 5 reads "第2/5页". The two arguments must keep this order.
std::u16string LabelPageText(std::int32_t shown, std::int32_t pages)
{
    return Language::AppLanguage::GetStringFormat(Language::UserText(50347, u"第(0)/(1)页"),
                                                  Platform::Utf8ToUtf16(std::to_string(shown)),
                                                  Platform::Utf8ToUtf16(std::to_string(pages)));
}

// ResolveChatEdits asks about saving only when this holds. An administrator passes without a look
// at the rights, and with no operator at hand the answer is no.
bool MayEditRecords(const Operator* me)
{
    return me != nullptr && (me->type == OPERATOR_TYPE_ADMIN || me->rights[kEditRecordsRight]);
}

} // namespace

// ListViewChat's rows: the elements of FHistoryChats, in order. A row whose detail is being fetched
// shows that in its address column.
class HistoryChatModel : public QAbstractTableModel
{
public:
    HistoryChatModel(const std::vector<TMainForm::THistoryChat>& chats, QObject* parent)
        : QAbstractTableModel(parent), chats_(chats)
    {
    }

    // Reads the form's vector directly, so the count changes the moment FHistoryChats does. That
    // is why an insertion or removal has to stand between the matching Begin and End calls, and a
    // rebuild has to be followed by Reset. A valid parent gives 0 because the table is flat.
    int rowCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : static_cast<int>(chats_.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 2; }

    QVariant data(const QModelIndex& index, int role) const override
    {
        // A row past the end yields an empty value instead of reading beyond the vector.
        if (role != Qt::DisplayRole || !index.isValid() || index.row() >= rowCount())
            return {};
        const TMainForm::THistoryChat& chat = chats_[static_cast<std::size_t>(index.row())];
        if (index.column() == 0)
            return Q(RecordTimeText(chat.ChatDesc.ctm));
        // The mark is looked up by chat ID and hides the address while it stands. The address
        // comes back once SetFetching takes the mark away.
        if (fetching_.contains(chat.ChatDesc.mid))
            return Q(Language::UserText(50128, u"正在获取..."));
        return Q(chat.ChatDesc.address);
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= columnCount())
            return {};
        return titles_[section];
    }

    // The window's translation sets the column titles.
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role) override
    {
        return Ui::SetHeaderTitle(*this, titles_, section, orientation, value, role);
    }

    // After FHistoryChats was rebuilt.
    void Reset()
    {
        beginResetModel();
        fetching_.clear();
        endResetModel();
    }

    // Sets or clears the fetching mark of a row and has the view repaint its address cell. A row
    // out of range, such as the -1 that SelectedHistoryRow gives for no selection, is ignored.
    void SetFetching(int row, bool on)
    {
        if (row < 0 || row >= rowCount())
            return;
        const std::u16string& id = chats_[static_cast<std::size_t>(row)].ChatDesc.mid;
        if (on)
            fetching_.insert(id);
        else
            fetching_.erase(id);
        emit dataChanged(index(row, 1), index(row, 1));
    }

    // Around a change of FHistoryChats' rows.
    void BeginRemove(int row) { beginRemoveRows({}, row, row); }
    void EndRemove() { endRemoveRows(); }
    // The count is taken before the new element exists: with 4 rows it announces row 4. So this
    // comes before the push_back and EndAppend after it.
    void BeginAppend() { beginInsertRows({}, rowCount(), rowCount()); }
    void EndAppend() { endInsertRows(); }

private:
    // The form's own vector, not a copy. It must outlive the model, and replacing its contents
    // does not tell the view anything by itself.
    const std::vector<TMainForm::THistoryChat>& chats_;
    // Holds chat IDs and not row numbers, so a mark stays with its chat when RemoveHistoryChat
    // moves the later rows up.
    std::set<std::u16string> fetching_;
    QStringList titles_{QStringLiteral("时间"), QStringLiteral("地理位置")};
};

// Builds the pane from top to bottom: the actions, the list with its paging beside the chosen
// chat's fields, the extra fields that start hidden, and the transcript browser. The other methods
// find these widgets by object name with findChild and mostly use the result unchecked, so a name
// changed here must change there too.
void TMainForm::BuildHistoryPane(QWidget* page)
{
    auto* layout = static_cast<QVBoxLayout*>(page->layout());
    layout->setContentsMargins(2, 2, 2, 2);
    // The actions come first because the menus and buttons below look them up by name while they
    // are being built.
    AddPaneActions(
        {
            {"ActionRelateChatSave", 60950, "保存", &TMainForm::ActionRelateChatSaveExecute},
            {"ActionRelateChatCancelSave", 60951, "取消", &TMainForm::ActionRelateChatCancelSaveExecute},
            {"ActionRelateChatRelate2Card", 60952, "更改所有者", &TMainForm::ActionRelateChatRelate2CardExecute},
            {"ActionRelateChatDeleteRelation", 60953, "撤销所有者", &TMainForm::ActionRelateChatDeleteRelationExecute},
            {"ActionRelateChatRelateChat", 60954, "添加对话", &TMainForm::ActionRelateChatRelateChatExecute},
            {"ActionRelateChatUpdate", 60955, "刷新列表", &TMainForm::ActionRelateChatUpdateExecute},
            {"ActionRelateChatLastPage", 60956, "上一页", &TMainForm::ActionRelateChatLastPageExecute},
            {"ActionRelateChatNextPage", 60957, "下一页", &TMainForm::ActionRelateChatNextPageExecute},
            {"ActionManageChatTitle", 60958, "对话主题管理", &TMainForm::ActionManageChatTitleExecute},
        },
        &TMainForm::ActionManagerRelateChatUpdate);
    // Makes a button that opens a menu of existing actions as soon as it is pressed. The menu
    // shares the action objects, so enabling an action in ActionManagerRelateChatUpdate also
    // enables its menu entry.
    auto menuButton = [&](const char* name, const char* menuName, std::initializer_list<const char*> items) {
        auto* tool = NewActionButton(page, name, nullptr);
        Ui::SetComponent(tool, name, 60959);
        tool->setText(QStringLiteral("高级..."));
        auto* menu = Named(new QMenu(tool), menuName);
        for (const char* item : items)
            menu->addAction(findChild<QAction*>(item));
        tool->setMenu(menu);
        tool->setPopupMode(QToolButton::InstantPopup);
        return tool;
    };

    // The list with its paging.
    auto* top = new QHBoxLayout;
    layout->addLayout(top, 1);
    auto* listColumn = new QVBoxLayout;
    top->addLayout(listColumn, 1);
    auto* list = Named(new QTreeView(page), "ListViewChat", kListTag);
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    // The model belongs to the list but reads FHistoryChats, which stays with the form.
    FHistoryModel = new HistoryChatModel(FHistoryChats, list);
    list->setModel(FHistoryModel);
    for (int column = 0; column < 2; ++column)
        list->header()->resizeSection(column, kMaxColumnWidthPx);
    auto* popup = Named(new QMenu(list), "PopupMenu1");
    popup->addAction(findChild<QAction*>("ActionRelateChatRelate2Card"));
    popup->addAction(findChild<QAction*>("ActionRelateChatDeleteRelation"));
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(list, &QWidget::customContextMenuRequested, this,
            [list, popup](const QPoint& at) { popup->popup(list->viewport()->mapToGlobal(at)); });
    // This has to follow setModel, which gives the view a new selection model. A connection made
    // earlier would hang on the old one and selecting a row would show nothing.
    connect(list->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { ListViewChatSelectItem(); });
    listColumn->addWidget(list, 1);
    auto* paging = new QHBoxLayout;
    paging->addWidget(Ui::NewLabel(page, "LabelPage"));
    paging->addStretch();
    paging->addWidget(NewActionButton(page, "Button11", "ActionRelateChatLastPage"));
    paging->addWidget(NewActionButton(page, "Button10", "ActionRelateChatNextPage"));
    paging->addWidget(menuButton("Button12", "PopupMenuRelateChatAdvance2", {"ActionRelateChatUpdate"}));
    // "添加对话" is an item of its own: the records' rights and the visitor's card switch it apart
    // from its action.
    QAction* addChats = findChild<QAction*>("ActionRelateChatRelateChat");
    auto* addItem = Named(new QAction(addChats->text(), findChild<QMenu*>("PopupMenuRelateChatAdvance2")), "MenuItem5",
                          Ui::ComponentTag(addChats));
    findChild<QMenu*>("PopupMenuRelateChatAdvance2")->addAction(addItem);
    connect(addItem, &QAction::triggered, addChats, &QAction::trigger);
    listColumn->addLayout(paging);

    // The chosen chat's fields.
    auto* fields = Named(new QWidget(page), "Panel28");
    auto* grid = new QGridLayout(fields);
    grid->setContentsMargins(0, 0, 0, 0);
    auto* subject = Named(new QComboBox(fields), "ComboBoxTitle");
    subject->setEditable(true);
    subject->setInsertPolicy(QComboBox::NoInsert);
    Ui::KeepComboNarrow(*subject);
    Ui::LimitEditLength(*subject->lineEdit(), kMaxSubjectText);
    // The popup's view being shown serves as the drop-down event, so the subjects are read afresh
    // each time the list opens.
    EventHook::Install(subject->view(), QEvent::Show, [this] { ComboBoxTitleDropDown(); });
    auto* grade = Named(new QComboBox(fields), "ComboBoxValue", kGradeTag);
    for (const char* item : kGradeItems)
        grade->addItem(QString::fromUtf8(item));
    auto* comment = Named(new QPlainTextEdit(fields), "MemoChatMemo");
    Ui::LimitMemoLength(*comment, kMaxChatComment);
    // Hidden from the operator, but it ties the fields to a record: it holds the ID of the chat
    // whose text is on screen, which after a change of selection is still the former chat until
    // ShowHistoryChat runs.
    auto* chatId = Named(new QLineEdit(fields), "LabeledEditChatID");
    chatId->hide();
    grid->addWidget(Ui::NewLabel(fields, "", 60940, QStringLiteral("主题:")), 0, 0);
    grid->addWidget(subject, 0, 1);
    grid->addWidget(NewActionButton(fields, "Button6", "ActionManageChatTitle"), 0, 2);
    grid->addWidget(Ui::NewLabel(fields, "", 60941, QStringLiteral("价值:")), 1, 0);
    grid->addWidget(grade, 1, 1);
    grid->addWidget(Ui::NewLabel(fields, "", 60942, QStringLiteral("备注:")), 2, 0, Qt::AlignTop);
    grid->addWidget(comment, 2, 1, 1, 2);
    grid->addWidget(chatId, 3, 1);
    auto* fieldButtons = new QHBoxLayout;
    fieldButtons->addWidget(NewActionButton(fields, "Button3", nullptr));
    Ui::SetComponent(findChild<QToolButton*>("Button3"), "Button3", kMoreTag);
    findChild<QToolButton*>("Button3")->setText(Q(MainFormText(kMoreTag, kMoreText)));
    connect(findChild<QToolButton*>("Button3"), &QToolButton::clicked, this, [this] { Button3Click(); });
    fieldButtons->addStretch();
    fieldButtons->addWidget(NewActionButton(fields, "Button16", "ActionRelateChatSave"));
    fieldButtons->addWidget(NewActionButton(fields, "Button17", "ActionRelateChatCancelSave"));
    fieldButtons->addWidget(menuButton("Button7", "PopupMenuRelateChatAdvance",
                                       {"ActionRelateChatRelate2Card", "ActionRelateChatDeleteRelation"}));
    grid->addLayout(fieldButtons, 4, 0, 1, 3);
    grid->setColumnStretch(1, 1);
    top->addWidget(fields, 1);
    // These three keep the save and cancel actions in step with typing. The slot also looks up
    // Panel29, which is made further down, so nothing may change the fields before the pane is
    // complete.
    connect(subject, &QComboBox::editTextChanged, this, [this] { ActionManagerRelateChatUpdate(); });
    connect(grade, &QComboBox::currentIndexChanged, this, [this] { ActionManagerRelateChatUpdate(); });
    connect(comment, &QPlainTextEdit::textChanged, this, [this] { ActionManagerRelateChatUpdate(); });

    // More about the chat, shown on request.
    auto* more = Named(new QWidget(page), "Panel27");
    auto* moreGrid = new QGridLayout(more);
    moreGrid->setContentsMargins(0, 0, 0, 0);
    // Each value's label, the Tag of its caption and the caption.
    const std::tuple<const char*, int, const char*> labels[] = {
        {"LabelWaitForTime", 60944, "呼叫:"}, {"LabelPickTime", 60945, "应答:"},
        {"LabelEndTime", 60946, "结束:"},     {"LabelIP", 60947, "IP:"},
        {"LabelArea", 60948, "地理位置:"},    {"LabelKeyword", 60949, "关键词:"},
    };
    // Three caption and value pairs go in a row of six columns. Cell 4, the address, lands in row
    // 4 / 3 = 1 with its caption in column (4 % 3) * 2 = 2 and its value in column 3.
    int cell = 0;
    for (const auto& [name, tag, caption] : labels) {
        moreGrid->addWidget(Ui::NewLabel(more, "", tag, QString::fromUtf8(caption)), cell / 3, (cell % 3) * 2);
        moreGrid->addWidget(Ui::NewElidingLabel(more, name), cell / 3, (cell % 3) * 2 + 1);
        ++cell;
    }
    auto* reference = Named(new QPlainTextEdit(more), "MemoReference");
    reference->setReadOnly(true);
    // Room for two lines of text, the frame above and below, and 8 pixels to spare.
    reference->setMaximumHeight(reference->fontMetrics().lineSpacing() * 2 + 2 * reference->frameWidth() + 8);
    moreGrid->addWidget(Ui::NewLabel(more, "", 60943, QStringLiteral("来源:")), 2, 0, Qt::AlignTop);
    moreGrid->addWidget(reference, 2, 1, 1, 5);
    more->hide();
    layout->addWidget(more);

    auto* transcript = Named(new QWidget(page), "Panel29");
    transcript->setLayout(new QVBoxLayout);
    transcript->layout()->setContentsMargins(0, 0, 0, 0);
    auto* browser = Named(new Platform::TCppWebBrowser(transcript), "CppWebBrowserChatHistory");
    transcript->layout()->addWidget(browser);
    layout->addWidget(transcript, 2);

    // Focus moving from the pane to another widget of this window counts as leaving it. A move to
    // a dialog, or out of the application where the new widget is null, does not, so the question
    // about unsaved edits cannot set itself off.
    connect(qApp, &QApplication::focusChanged, this, [this, page](QWidget* old, QWidget* now) {
        if (old != nullptr && now != nullptr && page->isAncestorOf(old) && !page->isAncestorOf(now) &&
            now->window() == this)
            TabSheetHistoryExit();
    });
    // Covers a change of tab that moves no focus out of the pane. When both signals come for one
    // departure, FAskingEdits keeps a second question from opening over the first.
    connect(PageControl_VisitorActivity, &QTabWidget::currentChanged, this, [this, page](int index) {
        if (PageControl_VisitorActivity->widget(index) != page)
            TabSheetHistoryExit();
    });
    // Comes last because it reaches for nearly everything built above: the list, the fields, the
    // browser and the actions.
    ShowRelatedChats();
}

// Returns the selected row, or -1 when nothing is selected. Single selection by whole rows means
// the first entry is the one that counts.
int TMainForm::SelectedHistoryRow() const
{
    const auto* list = findChild<QTreeView*>("ListViewChat");
    const QModelIndexList rows = list->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.front().row();
}

// Returns null without a selection. The pointer goes into FHistoryChats and is void once the
// vector is refilled, appended to or erased from, so callers that ask a question first copy what
// they need.
TMainForm::THistoryChat* TMainForm::SelectedHistoryChat()
{
    const int row = SelectedHistoryRow();
    return row >= 0 && row < static_cast<int>(FHistoryChats.size()) ? &FHistoryChats[static_cast<std::size_t>(row)]
                                                                    : nullptr;
}

// Rebuilds the rows from the server's descriptions. A row whose detail is found in the map is
// marked LoadState 2, meaning that selecting it needs no request. The model is not told here: the
// caller goes on to ShowRelatedChats, which resets it.
void TMainForm::FillHistoryChats(const ChatDescList& rows, const ChatDetailMap* details)
{
    FHistoryChats.clear();
    for (const ChatDesc& row : rows) {
        THistoryChat chat;
        chat.ChatDesc = row;
        if (details != nullptr) {
            if (auto found = details->find(Platform::Utf16ToUtf8(row.mid)); found != details->end()) {
                chat.ChatDetail = found->second;
                chat.LoadState = 2;
            }
        }
        FHistoryChats.push_back(std::move(chat));
    }
}

// Puts FHistoryChats on screen after a refill. Edits in the fields must be resolved before the
// refill, because afterwards their record may no longer be among the rows and StoredChatDetail
// would find nothing to compare them with.
void TMainForm::ShowRelatedChats()
{
    const HistoryPaneRules::Paging paging{FHistoryRecordCount, FHistoryPageCount, FHistoryCurrentPage};
    findChild<QLabel*>("LabelPage")->setText(Q(LabelPageText(HistoryPaneRules::ShownPage(paging), FHistoryPageCount)));
    auto* list = findChild<QTreeView*>("ListViewChat");
    // The rows go with their selection; showing the empty selection is no change of row.
    {
        const QSignalBlocker quiet(list->selectionModel());
        FHistoryModel->Reset();
    }
    // Selecting the first row fires selectionChanged, so ListViewChatSelectItem fills the fields
    // and requests the detail. An empty list fires nothing, hence the direct call that clears the
    // fields.
    if (FHistoryModel->rowCount() > 0)
        list->selectionModel()->setCurrentIndex(FHistoryModel->index(0, 0),
                                                QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    else
        ShowHistoryChat();
    ActionManagerRelateChatUpdate();
}

void TMainForm::ShowHistoryPage(const ChatDetail* chat)
{
    // Created at the first use and kept, so later chats go through the same page object and route.
    if (!FHistoryPage)
        FHistoryPage = std::make_unique<TranscriptPage>(
            TranscriptPage::Route{kHistoryHtmlFile, kHistoryXmlFile, kHistoryPageHost, kHistoryPagePath});
    FHistoryPage->Show(*findChild<Platform::TCppWebBrowser*>("CppWebBrowserChatHistory"), chat);
}

// Fills the fields, the extra labels and the transcript from the selected row, or clears them when
// there is none. Whatever was typed is overwritten, so callers deal with edits first or mean to
// drop them.
void TMainForm::ShowHistoryChat()
{
    const THistoryChat* chat = SelectedHistoryChat();
    const ChatDetail empty;
    // Both choices are existing objects, so this refers to the stored record without copying it;
    // the empty one has to live as long as the reference.
    const ChatDetail& shown = chat != nullptr ? chat->ChatDetail : empty;
    const bool any = chat != nullptr;
    findChild<QLineEdit*>("LabeledEditChatID")->setText(any ? Q(shown.mid) : QString());
    findChild<QComboBox*>("ComboBoxTitle")->setEditText(any ? Q(shown.sbj) : QString());
    findChild<QComboBox*>("ComboBoxValue")->setCurrentIndex(any ? HistoryPaneRules::GradeIndex(shown.gra) : 0);
    // Line ends become single line feeds, "a\r\nb" showing as "a\nb". That is also the form in
    // which toPlainText hands the text back to ChatOnScreen.
    findChild<QPlainTextEdit*>("MemoChatMemo")
        ->setPlainText(any ? Q(shown.memo).replace(QStringLiteral("\r\n"), QStringLiteral("\n")) : QString());
    const std::pair<const char*, std::u16string> labels[] = {
        {"LabelWaitForTime", any ? RecordTimeText(shown.cdt) : u""},
        {"LabelPickTime", any ? RecordTimeText(shown.adt) : u""},
        {"LabelEndTime", any ? RecordTimeText(shown.edt) : u""},
        {"LabelIP", any ? shown.ip : u""},
        {"LabelArea", any ? shown.address : u""},
        {"LabelKeyword", any ? shown.key : u""},
    };
    for (const auto& [name, text] : labels)
        findChild<QLabel*>(name)->setText(Q(text));
    findChild<QPlainTextEdit*>("MemoReference")->setPlainText(any ? Q(shown.ref) : QString());
    ShowHistoryPage(any ? &shown : nullptr);
    // The setters above already trigger this through their change signals, but with the fields
    // half filled. The last run sees the complete record and settles the enabling.
    ActionManagerRelateChatUpdate();
}

// Runs on each change of selection: settles the edits of the former chat, shows the new one, and
// requests its detail if that has not arrived. The answer comes back through OnGetChatDetailImpl.
void TMainForm::ListViewChatSelectItem()
{
    // The fields still show the chat that was selected: its edits are dealt with first.
    ResolveChatEdits();
    ShowHistoryChat();
    // Read after ResolveChatEdits, not before: its question can let server messages through, and
    // those may have changed the rows.
    const int row = SelectedHistoryRow();
    THistoryChat* chat = SelectedHistoryChat();
    if (chat == nullptr)
        return;
    // The state is not changed by asking, so a chat selected again before its detail arrives is
    // requested again. Until then the fields show the still unfilled detail.
    if (chat->LoadState == 0) {
        if (manager_ != nullptr)
            manager_->GetChatDetail(Platform::Utf16ToUtf8(chat->ChatDesc.mid));
        FHistoryModel->SetFetching(row, true);
        SetStatusPanelText(kFirstStatusPanel, Q(Language::UserText(50292, u"正在获取历史对话详细信息...")));
    } else {
        FHistoryModel->SetFetching(row, false);
        SetStatusPanelText(kFirstStatusPanel, Q(Language::UserText(50150, u"就绪")));
    }
}

// Gathers what the operator sees, with the hidden chat ID telling which record it belongs to.
// Comparing it with StoredChatDetail is how the pane recognises edits; no separate flag is kept.
HistoryPaneRules::ChatEdit TMainForm::ChatOnScreen() const
{
    return {findChild<QLineEdit*>("LabeledEditChatID")->text().toStdU16String(),
            findChild<QComboBox*>("ComboBoxTitle")->currentText().toStdU16String(),
            findChild<QComboBox*>("ComboBoxValue")->currentIndex(),
            findChild<QPlainTextEdit*>("MemoChatMemo")->toPlainText().toStdU16String()};
}

// Finds the record by chat ID rather than by selection, because during a change of selection the
// fields still belong to the former row. Null means that the chat is not listed or its detail has
// not been loaded.
const ChatDetail* TMainForm::StoredChatDetail(const std::u16string& chatId) const
{
    for (const THistoryChat& chat : FHistoryChats) {
        if (chat.LoadState == 2 && chat.ChatDesc.mid == chatId)
            return &chat.ChatDetail;
    }
    return nullptr;
}

// Works out which actions and fields are usable from the visitor, the selection and the text on
// screen. The paging comes from the visitor's own numbers and not from the form's copies, which
// ShowRelatedChats uses for the label.
void TMainForm::ActionManagerRelateChatUpdate()
{
    const Visitor* visitor = agent_.GetCurVisitor();
    const bool selected = SelectedHistoryRow() >= 0;
    const bool card = visitor != nullptr && QuorlexHelper::IsValidCardId(Platform::Utf16ToUtf8(visitor->card.cid));
    const HistoryPaneRules::ChatEdit edit = ChatOnScreen();
    const bool edited = visitor != nullptr && HistoryPaneRules::HasEdits(edit, StoredChatDetail(edit.chatId));
    HistoryPaneRules::Paging paging;
    if (visitor != nullptr)
        paging = {visitor->historyRecordCount, visitor->historyPageCount, visitor->historyCurrentPage};
    const std::pair<const char*, bool> enabled[] = {
        {"ActionRelateChatSave", edited},
        {"ActionRelateChatCancelSave", edited},
        {"ActionRelateChatRelate2Card", card && selected},
        {"ActionRelateChatDeleteRelation", card && selected},
        {"ActionRelateChatRelateChat", card},
        {"ActionRelateChatUpdate", visitor != nullptr},
        {"ActionRelateChatLastPage", visitor != nullptr && HistoryPaneRules::PreviousPage(paging).has_value()},
        {"ActionRelateChatNextPage", visitor != nullptr && HistoryPaneRules::NextPage(paging).has_value()},
    };
    for (const auto& [name, on] : enabled)
        findChild<QAction*>(name)->setEnabled(on);
    // This follows the loop over the actions, since the buttons take their state from them. With a
    // chat selected and nothing edited, the subject box is enabled while a button carrying the
    // save action stays disabled.
    for (const char* panel : {"Panel28", "Panel29"}) {
        for (QWidget* child : findChild<QWidget*>(panel)->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            // A button that carries an action stays as its action allows.
            const auto* button = qobject_cast<QToolButton*>(child);
            const QAction* action = button != nullptr ? button->defaultAction() : nullptr;
            child->setEnabled(selected && (action == nullptr || action->isEnabled()));
        }
    }
}

// Requests a page of chats for the current visitor, after settling the edits that the new page
// would wipe out. The rows arrive in OnListChatResultImpl.
void TMainForm::AskChatPage(std::int32_t page)
{
    const Visitor* visitor = agent_.GetCurVisitor();
    if (visitor == nullptr || manager_ == nullptr)
        return;
    // The ID is copied because the question in ResolveChatEdits can let messages through that
    // remove the visitor or make another one current. The old pointer is not used after it, and
    // the request is dropped if the visitor changed.
    const std::string id = visitor->visitorID;
    ResolveChatEdits();
    visitor = CurrentVisitorStill(id);
    if (visitor == nullptr)
        return;
    // A trusted visitor's chats are listed by user ID, the others' by the cookie ID.
    if (visitor->trusted == 1)
        manager_->ListUserChats(visitor->visitorID, visitor->trustedUserID, page);
    else
        manager_->ListVisitorChats(visitor->visitorID, Platform::Utf16ToUtf8(visitor->cookieID), page);
}

// Goes to the previous page, despite the name. PreviousPage gives no value when there is none, and
// then nothing is requested.
void TMainForm::ActionRelateChatLastPageExecute()
{
    if (const Visitor* visitor = agent_.GetCurVisitor()) {
        if (auto page = HistoryPaneRules::PreviousPage(
                {visitor->historyRecordCount, visitor->historyPageCount, visitor->historyCurrentPage}))
            AskChatPage(*page);
    }
}

void TMainForm::ActionRelateChatNextPageExecute()
{
    if (const Visitor* visitor = agent_.GetCurVisitor()) {
        if (auto page = HistoryPaneRules::NextPage(
                {visitor->historyRecordCount, visitor->historyPageCount, visitor->historyCurrentPage}))
            AskChatPage(*page);
    }
}

// Asks for page 0 whatever page is on display, so a refresh does not keep the operator's place.
void TMainForm::ActionRelateChatUpdateExecute()
{
    AskChatPage(0);
}

// Sends the edited record and leaves both the fields and FHistoryChats as they are. The stored
// copy changes in OnSaveChatDoneImpl once the server has confirmed, so until then the text still
// counts as edited.
void TMainForm::ActionRelateChatSaveExecute()
{
    const HistoryPaneRules::ChatEdit edit = ChatOnScreen();
    const ChatDetail* stored = StoredChatDetail(edit.chatId);
    if (stored == nullptr || manager_ == nullptr || !HistoryPaneRules::HasEdits(edit, stored))
        return;
    manager_->OnSaveChatDone = std::bind_front(&TMainForm::OnSaveChatDoneImpl, this);
    manager_->SaveChat(HistoryPaneRules::ToSave(edit, *stored));
}

// Edits live in the widgets alone, so showing the stored record again is enough to undo them.
void TMainForm::ActionRelateChatCancelSaveExecute()
{
    ShowHistoryChat();
}

// Asks whether to save edited fields before something replaces them. Returns true when the
// question was put, whatever the answer, and false when there was nothing to ask, the operator may
// not edit, or a question is already open. Callers must look up rows and visitors again
// afterwards.
bool TMainForm::ResolveChatEdits()
{
    const HistoryPaneRules::ChatEdit edit = ChatOnScreen();
    const ChatDetail* stored = StoredChatDetail(edit.chatId);
    // HasEdits has to be false for a null record, because the next step dereferences it.
    if (FAskingEdits || !HistoryPaneRules::HasEdits(edit, stored) || !MayEditRecords(agent_.GetMyOperator()))
        return false;
    // Taken before the question: while it is open the rows may be refilled, which would leave the
    // stored pointer dangling and the fields showing another chat.
    const ChatDetail chat = HistoryPaneRules::ToSave(edit, *stored);
    // The question can bring this method up again, for instance through a page arriving in
    // OnListChatResultImpl. The flag makes such a call return at once.
    FAskingEdits = true;
    const bool save = AskRecordsQuestion(50291, u"当前访客相关对话信息已被修改，是否保存？");
    FAskingEdits = false;
    if (save && manager_ != nullptr) {
        manager_->OnSaveChatDone = std::bind_front(&TMainForm::OnSaveChatDoneImpl, this);
        manager_->SaveChat(chat);
    }
    // The fields show the record until the server confirms the save.
    ShowHistoryChat();
    return true;
}

void TMainForm::TabSheetHistoryExit()
{
    try {
        ResolveChatEdits();
    } catch (const std::exception&) {
        // Leaving the tab never fails.
    }
}

void TMainForm::Button3Click()
{
    auto* more = findChild<QWidget*>("Panel27");
    // Asked of the panel itself: a window not yet shown reports every child invisible.
    more->setVisible(more->isHidden());
    findChild<QToolButton*>("Button3")->setText(!more->isHidden() ? Q(Language::UserText(50287, u"简化<<"))
                                                                  : Q(MainFormText(kMoreTag, kMoreText)));
}

// Refills the subject list while keeping what the operator has typed.
void TMainForm::ComboBoxTitleDropDown()
{
    if (manager_ == nullptr)
        return;
    auto* box = findChild<QComboBox*>("ComboBoxTitle");
    const QString text = box->currentText();
    // Clearing empties the edit line too, and the first item added to an empty box becomes the
    // current one. Hence the text is saved before this and put back at the end.
    box->clear();
    for (const std::string& subject : CRMTextList(manager_->GetChatSubjectList()))
        box->addItem(QString::fromStdString(subject));
    box->setEditText(text);
}

// Asks, then requests the removal of the chat's owner. The row stays in the list until
// OnDeleteChatRelationDoneImpl hears that the server agreed; the transcript is cleared at once if
// this chat is still selected.
void TMainForm::ActionRelateChatDeleteRelationExecute()
{
    const THistoryChat* chat = SelectedHistoryChat();
    if (chat == nullptr || manager_ == nullptr)
        return;
    // A copy, since the chat pointer may not survive the question: messages handled meanwhile can
    // rebuild FHistoryChats.
    const ChatDesc row = chat->ChatDesc;
    if (!AskRecordsQuestion(50279, u"您确定要撤销此对话的所有者吗？"))
        return;
    manager_->OnDeleteChatRelationDone = std::bind_front(&TMainForm::OnDeleteChatRelationDoneImpl, this);
    manager_->DeleteChatRelation(Platform::Utf16ToUtf8(row.mid), Platform::Utf16ToUtf8(row.cid));
    // Another visitor's chat may be on display by now.
    if (const THistoryChat* shown = SelectedHistoryChat(); shown != nullptr && shown->ChatDesc.mid == row.mid)
        findChild<Platform::TCppWebBrowser*>("CppWebBrowserChatHistory")->Navigate("");
}

// Takes a chat out of the list once the server has changed or removed its owner. The answer may
// come after the operator moved to another visitor, whose rows are then left alone. An ID that is
// not listed changes nothing.
void TMainForm::RemoveHistoryChat(const std::string& visitorId, const std::string& chatId)
{
    const Visitor* visitor = agent_.GetCurVisitor();
    if (visitor == nullptr || visitor->visitorID != visitorId)
        return;
    const std::u16string id = Platform::Utf8ToUtf16(chatId);
    for (std::size_t i = 0; i < FHistoryChats.size(); ++i) {
        if (FHistoryChats[i].ChatDesc.mid != id)
            continue;
        const int row = static_cast<int>(i);
        // The view has to hear of the removal before the vector shrinks, as rowCount reads the
        // vector directly.
        FHistoryModel->BeginRemove(row);
        FHistoryChats.erase(FHistoryChats.begin() + static_cast<std::ptrdiff_t>(i));
        FHistoryModel->EndRemove();
        // The row before takes the selection; the new first row when the first went.
        if (!FHistoryChats.empty())
            findChild<QTreeView*>("ListViewChat")
                ->selectionModel()
                ->setCurrentIndex(FHistoryModel->index(row > 0 ? row - 1 : 0, 0),
                                  QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        else
            ShowHistoryChat();
        // The loop ends at the first match; its index no longer fits the vector after the erase.
        return;
    }
}

// The handler serves one request and is taken off as soon as the answer is in, whether it
// succeeded or not. The row goes only on success.
void TMainForm::OnDeleteChatRelationDoneImpl(std::string visitorId, std::string chatId, bool ok)
{
    if (manager_ != nullptr)
        manager_->OnDeleteChatRelationDone = nullptr;
    if (!ok)
        ShowRecordsNotice(50280, u"无法撤销对话所有者，请重试！");
    else
        RemoveHistoryChat(visitorId, chatId);
}

// A chat given to another owner leaves this visitor's list just as one whose owner was revoked
// does.
void TMainForm::OnRelateChatToContactDoneImpl(std::string visitorId, std::string chatId, bool ok)
{
    if (manager_ != nullptr)
        manager_->OnRelateChatToContactDone = nullptr;
    if (!ok)
        ShowRecordsNotice(50278, u"无法更改对话所有者，请重试！");
    else
        RemoveHistoryChat(visitorId, chatId);
}

// Adds a newly related chat at the end of the list if its visitor is still the current one. A
// failure is reported in either case, before the visitor is compared.
void TMainForm::OnRelateChatDoneImpl(std::string visitorId, bool ok, ChatDesc row, ChatDetail detail)
{
    if (!ok) {
        ShowRecordsNotice(50277, u"无法添加对话到列表中，请重试！");
        return;
    }
    const Visitor* visitor = agent_.GetCurVisitor();
    if (visitor == nullptr || visitor->visitorID != visitorId)
        return;
    // Appended to the page on display; the paging stays as it was.
    FHistoryModel->BeginAppend();
    // The detail came with the answer, so the row starts at LoadState 2 and selecting it sends no
    // request.
    FHistoryChats.push_back({std::move(row), std::move(detail), 2});
    FHistoryModel->EndAppend();
    ActionManagerRelateChatUpdate();
}

// Brings the list up to date after a save. The new text is read from the owner's chatDetails and
// not from the answer, which carries just the chat ID, so that map must hold the saved version by
// now.
void TMainForm::OnSaveChatDoneImpl(std::string chatId, bool ok)
{
    if (manager_ != nullptr)
        manager_->OnSaveChatDone = nullptr;
    if (!ok) {
        ShowRecordsNotice(50286, u"保存修改对话信息失败，请重试！");
        return;
    }
    // The chat's visitor may no longer be the current one; the rows on display then belong to
    // somebody else and stay untouched.
    const Visitor* owner = agent_.FindVisitorByChatId(chatId);
    if (owner == nullptr || owner != agent_.GetCurVisitor())
        return;
    const auto stored = owner->chatDetails.find(chatId);
    if (stored == owner->chatDetails.end())
        return;
    const std::u16string id = Platform::Utf8ToUtf16(chatId);
    for (THistoryChat& chat : FHistoryChats) {
        if (chat.ChatDetail.mid == id)
            chat.ChatDetail = stored->second;
    }
    const THistoryChat* selected = SelectedHistoryChat();
    if (selected != nullptr && selected->ChatDesc.mid == id) {
        SelectedHistoryChat()->ChatDetail = stored->second;
        ShowHistoryChat();
    }
}

// Files an arriving detail under its chat ID, wherever that row stands by now, and refreshes the
// fields if the row is selected. A chat no longer listed is passed over. A failed answer must
// carry the ID as well, or its row could not be found to clear the mark.
void TMainForm::OnGetChatDetailImpl(ChatDetail detail, bool ok)
{
    const int selectedRow = SelectedHistoryRow();
    for (std::size_t i = 0; i < FHistoryChats.size(); ++i) {
        THistoryChat& chat = FHistoryChats[i];
        if (chat.ChatDesc.mid != detail.mid)
            continue;
        const int row = static_cast<int>(i);
        if (!ok) {
            // The row waits no more; it asks again when selected again.
            FHistoryModel->SetFetching(row, false);
            ShowRecordsFailure();
            return;
        }
        // The detail and its state are set before the edits are checked, because the comparison
        // below is made against the new record.
        chat.ChatDetail = detail;
        chat.LoadState = 2;
        if (row == selectedRow) {
            // Fields being edited keep the operator's text; the stored record is updated.
            const HistoryPaneRules::ChatEdit edit = ChatOnScreen();
            // The fields are refilled if they show another chat or none, or if they hold no edits
            // against the new record. A chat whose detail arrives twice while the operator is
            // typing thus keeps his text.
            if (edit.chatId != detail.mid || !HistoryPaneRules::HasEdits(edit, &chat.ChatDetail))
                ShowHistoryChat();
            FHistoryModel->SetFetching(row, false);
            SetStatusPanelText(kFirstStatusPanel, Q(Language::UserText(50276, u"已获取历史对话详细信息")));
        }
        ActionManagerRelateChatUpdate();
        return;
    }
}

// Takes in a page of the visitor's chats. Answers for a visitor who is no longer current are
// dropped first, failures included, so they put nothing in the status bar.
void TMainForm::OnListChatResultImpl(std::int32_t recordCount, std::int32_t pageCount, ChatDescList rows,
                                     std::string visitorId, std::int32_t currentPage, bool ok)
{
    const Visitor* visitor = agent_.GetCurVisitor();
    if (visitor == nullptr || visitor->visitorID != visitorId)
        return;
    if (!ok) {
        ShowRecordsFailure();
        return;
    }
    // Must come before the refill: the edits are compared with records that FillHistoryChats
    // throws away.
    ResolveChatEdits();
    // The question ran the server's messages: the rows are for this visitor only.
    if (CurrentVisitorStill(visitorId) == nullptr)
        return;
    FHistoryRecordCount = recordCount;
    FHistoryPageCount = pageCount;
    FHistoryCurrentPage = currentPage;
    // The page brings descriptions without details. ShowRelatedChats then selects the first row,
    // which requests that chat's detail; the others are fetched as they are selected.
    FillHistoryChats(rows, nullptr);
    ShowRelatedChats();
}

void TMainForm::ShowRecordsFailure()
{
    SetStatusPanelText(kFirstStatusPanel, Q(Language::UserText(50380, u"无法获取访客名片或对话记录，请重试！")));
}

} // namespace Kelmaride::Quorlex
