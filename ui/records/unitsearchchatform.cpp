/*
 * Runs a modal-style dialog that searches for chats, lists them page by page and previews the
 * current one. Criteria are copied from the widgets into condition_ and automatic_, a page request
 * goes to the manager, and the answer comes back through a handler that stores it in results_. The
 * list model and the preview both read from results_, so it must change before they are refreshed.
 * Making a row current may ask the manager for that chat's detail. FormShow() installs the two
 * handlers and done() gives them up, so answers reach the form between those calls.
 */
#include "ui/records/unitsearchchatform.h"

#include <algorithm>
#include <functional>

#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTreeView>
#include <QVBoxLayout>

#include "app/applanguage.h"
#include "app/functions.h"
#include "crm/crmmanager.h"
#include "platform/datetime.h"
#include "platform/messagebox.h"
#include "platform/modalresult.h"
#include "platform/qt/cppwebbrowser.h"
#include "platform/text.h"
#include "ui/common/components.h"
#include "ui/common/elidinglabel.h"
#include "ui/common/translateform.h"
#include "ui/records/recordedits.h"
#include "ui/records/searchforms.h"
#include "ui/records/searchrowsmodel.h"
#include "ui/records/transcriptpage.h"

namespace Kelmaride::Quorlex {

namespace {

using Ui::Named;
using Ui::Q;

constexpr char kDateFormat[] = "yyyy-MM-dd";
constexpr int kTimeColumnWidthPx = 130;
const TranscriptPage::Route kPreviewRoute{"Data\\Chat\\HistoryChat.html", "Data\\Chat\\HistoryChat.xml", "search",
                                          "/HistoryChat.xml"};

QDateEdit* DateEdit(QWidget* parent, const char* name)
{
    auto* edit = Named(new QDateEdit(parent), name);
    edit->setCalendarPopup(true);
    edit->setDisplayFormat(QString::fromLatin1(kDateFormat));
    return edit;
}

// Takes the day from the platform clock and drops the time of day, since the date edits work in
// whole days.
QDate Today()
{
    const Platform::DateTimeParts now = Platform::DecodeDateTime(Platform::Now());
    return {now.year, now.month, now.day};
}

} // namespace

TSearchChatForm::TSearchChatForm(TCRMManager& manager, SearchTarget target, ManagerEventsGuard::Rebind rebind,
                                 QWidget* owner)
    : QDialog(owner), manager_(manager), target_(std::move(target)), events_(std::move(rebind)),
      preview_(std::make_unique<TranscriptPage>(kPreviewRoute))
{
    Ui::SetComponent(this, "SearchChatForm", 83000);
    setWindowTitle(QStringLiteral("查找并添加对话到访客的历史对话列表中"));
    // This replaces the whole set of flags, so the title bar, system menu and close button have to
    // be named here. Minimise and maximise are left out.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);

    RadioButton1 = Named(new QRadioButton(QStringLiteral("系统自动推荐"), this), "RadioButton1", 83003);
    RadioButton2 = Named(new QRadioButton(QStringLiteral("自定义条件"), this), "RadioButton2", 83004);
    // Both buttons are created with the same parent, so Qt makes them exclusive and checking one
    // unchecks the other. CollectCriteria() depends on that, because it tests one button for the
    // date check and the other for automatic_.
    RadioButton1->setChecked(true);

    PanelAuto =
        SearchForms::NewExplanationPanel(this, {{"Label7", 83007, "系统根据下面两条原则进行查找:", nullptr},
                                                {"Label5", 83005, "1.来自同一IP地址的对话", nullptr},
                                                {"Label6", 83006, "2.访客访问您的网站留下的COOKIE信息", nullptr}});

    PanelCustom = Named(new QWidget(this), "PanelCustom");
    DateTimePicker1 = DateEdit(PanelCustom, "DateTimePicker1");
    DateTimePicker2 = DateEdit(PanelCustom, "DateTimePicker2");
    LabeledEditTitle = SearchForms::NewConditionEdit(PanelCustom, "LabeledEditTitle");
    LabeledEditArea = SearchForms::NewConditionEdit(PanelCustom, "LabeledEditArea");
    LabeledEditContent = SearchForms::NewConditionEdit(PanelCustom, "LabeledEditContent");
    LabeledEditMemo = SearchForms::NewConditionEdit(PanelCustom, "LabeledEditMemo");
    SearchForms::LayOutFields(PanelCustom, {
                                               {"Label1", 83008, "开始日期:", DateTimePicker1},
                                               {"Label2", 83009, "结束日期:", DateTimePicker2},
                                               {"LabelTitle", 83010, "主    题:", LabeledEditTitle},
                                               {"LabelArea", 83011, "地    区:", LabeledEditArea},
                                               {"LabelContent", 83012, "内    容:", LabeledEditContent},
                                               {"LabelMemo", 83013, "备    注:", LabeledEditMemo},
                                           });

    PageControl = Named(new QTabWidget(this), "PageControl1");
    auto* resultsPage = Named(new QWidget(PageControl), "TabSheet1", 83016);
    PageControl->addTab(resultsPage, QStringLiteral("查询结果"));
    ListView1 = Named(new QTreeView(resultsPage), "ListView1", 83101);
    ListView1->setRootIsDecorated(false);
    ListView1->setUniformRowHeights(true);
    ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Whole-row selection matters to SelectedRows(): selectedRows() reports a row when its columns
    // are all selected.
    ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The model keeps no copy of the chats; both lambdas read results_ on demand. After results_
    // changes, the model has to be told through Reset() or RowChanged(), or the view goes on
    // showing old text. The row is used as an index without a range check, so it must stay below
    // the count the first lambda returns.
    rows_ = new SearchRowsModel(
        {QStringLiteral("时间"), QStringLiteral("访客"), QStringLiteral("IP地址"), QStringLiteral("地理位置")},
        [this] { return static_cast<int>(results_.Items().size()); },
        [this](int row, int column) {
            const ChatDesc& desc = results_.Items()[static_cast<std::size_t>(row)].desc;
            switch (column) {
            case 0:
                return Q(RecordTimeText(desc.ctm));
            case 1:
                return Q(desc.na);
            case 2:
                return Q(desc.ip);
            default:
                return Q(desc.address);
            }
        },
        ListView1);
    ListView1->setModel(rows_);
    ListView1->header()->resizeSection(0, kTimeColumnWidthPx);
    CppWebBrowser1 = Named(new Platform::TCppWebBrowser(resultsPage), "CppWebBrowser1");
    LabelPage = Ui::NewLabel(resultsPage, "LabelPage", 83017, QStringLiteral("第0/0页"));
    Button2 = Named(new QPushButton(QStringLiteral("上一页"), resultsPage), "Button2", 83018);
    Button6 = Named(new QPushButton(QStringLiteral("下一页"), resultsPage), "Button6", 83019);
    auto* splitter = new QSplitter(Qt::Vertical, resultsPage);
    splitter->addWidget(ListView1);
    splitter->addWidget(CppWebBrowser1);
    splitter->setChildrenCollapsible(false);
    splitter->setSizes({200, 260});
    auto* paging = new QHBoxLayout;
    paging->addWidget(LabelPage);
    paging->addStretch();
    paging->addWidget(Button2);
    paging->addWidget(Button6);
    auto* resultsLayout = new QVBoxLayout(resultsPage);
    resultsLayout->addWidget(splitter, 1);
    resultsLayout->addLayout(paging);

    auto* help = Ui::NewLabel(this, "LabelChangeChatOwnerHelp", 83015,
                              QStringLiteral("点击添加则将选中的对话添加到访客的历史对话列表中"));
    Button1 = Named(new QPushButton(QStringLiteral("立即查找"), this), "Button1", 83020);
    Button3 = Named(new QPushButton(QStringLiteral("添加"), this), "Button3", 83001);
    Button4 = Named(new QPushButton(QStringLiteral("关闭"), this), "Button4", 83021);
    StatusBar1 = Named(new QStatusBar(this), "StatusBar1", 83002);

    SearchForms::LayOutSearchForm(this, {RadioButton1, RadioButton2, PanelAuto, PanelCustom, PageControl, help, Button1,
                                         Button3, Button4, StatusBar1});
    resize(760, 600);

    ConnectButtons(Button1, Button2, Button6, Button3, Button4);
    // These connections have to follow setModel(), which gives the view a new selection model. The
    // two signals do different work: a change of the current row may load a detail, while a change
    // of the selection just refreshes the buttons. Extending a selection over rows 2 to 5
    // therefore handles the row that becomes current, not the four of them.
    connect(ListView1->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { ListView1SelectItem(); });
    connect(ListView1->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { UpdateActions(); });
    UpdateActions();
}

TSearchChatForm::~TSearchChatForm()
{
    // Before Qt takes the form's children down: the engine may still reach a view while its page goes.
    Platform::DestroyBrowsersIn(*this);
}

void TSearchChatForm::showEvent(QShowEvent* event)
{
    // Spontaneous show events come from the window system, for instance when a minimised window is
    // restored. Skipping them keeps the results and dates the user already has.
    if (!event->spontaneous())
        FormShow();
    QDialog::showEvent(event);
}

void TSearchChatForm::FormShow()
{
    Language::TranslateToAppLanguage(this);
    // The handlers hold a bare pointer to this form, so they must be released before it is
    // destroyed; done() does that.
    events_.Take(manager_.OnSearchChatResult, std::bind_front(&TSearchChatForm::OnSearchChatResultImpl, this));
    events_.Take(manager_.OnGetChatDetail, std::bind_front(&TSearchChatForm::OnGetChatDetailImpl, this));
    RadioButton1->setChecked(true);
    // The default range is yesterday through today. On the first of a month addDays(-1) gives the
    // last day of the month before.
    const QDate today = Today();
    DateTimePicker2->setDate(today);
    DateTimePicker1->setDate(today.addDays(-1));
    setWindowTitle(Ui::TitleText(Q(Language::UserText(50154, u"查找并添加对话到访客 ") + target_.visitorName +
                                   Language::UserText(50155, u" 的历史对话列表中"))));
    results_.Reset();
    UpdateActions();
}

// Returns false with condition_ and automatic_ untouched when the range is reversed. The dates are
// checked just for a custom search; equal dates pass and cover that one day, from DayStart to
// DayEnd. In automatic mode the fields are still copied, but SendPageRequest() does not use them.
bool TSearchChatForm::CollectCriteria()
{
    if (RadioButton2->isChecked() && DateTimePicker1->date() > DateTimePicker2->date()) {
        ShowMessageBox(Language::UserText(50159, u"开始日期不能大于结束日期！"), u"",
                       Platform::MB_OK | Platform::MB_ICONINFORMATION);
        return false;
    }
    automatic_ = RadioButton1->isChecked();
    // Starting from an empty record keeps values of an earlier search out of the fields not filled
    // below.
    condition_ = ChatDetail{};
    condition_.adt = SearchForms::DayStart(DateTimePicker1->date());
    condition_.edt = SearchForms::DayEnd(DateTimePicker2->date());
    condition_.sbj = LabeledEditTitle->text().trimmed().toStdU16String();
    condition_.content = LabeledEditContent->text().trimmed().toStdU16String();
    condition_.memo = LabeledEditMemo->text().trimmed().toStdU16String();
    condition_.address = LabeledEditArea->text().trimmed().toStdU16String();
    return true;
}

void TSearchChatForm::ShowSearching()
{
    rows_->Reset();
    ShowChatDetail(nullptr);
    // A current page of 0 gives the general text; with 3, the text names page 3.
    const std::int32_t page = results_.Paging().current;
    SetStatus(page != 0 ? SearchForms::SearchingPageText(page) : Language::UserText(50160, u"正在查找对话..."));
}

// Uses the stored criteria rather than the widgets, so text edited after CollectCriteria() has no
// effect on the pages requested until it runs again.
void TSearchChatForm::SendPageRequest(std::int32_t page)
{
    if (automatic_)
        manager_.SearchChatsByVisitor(target_.visitorId, target_.cookieId, target_.ip, page);
    else
        manager_.SearchChats(target_.visitorId, page, condition_);
}

void TSearchChatForm::OnSearchChatResultImpl(std::int32_t records, std::int32_t pages, ChatDescList rows,
                                             std::int32_t page, bool ok)
{
    // An answer nobody is waiting for is dropped here, before it can touch the list, the paging or
    // the status text.
    if (!results_.PageAsked())
        return;
    // results_ takes the answer first, because the row, page and tab texts below are read back
    // from it. They are refreshed after a failure too, so they match whatever results_ then holds.
    const bool arrived = results_.PageArrived(records, pages, rows, page, ok);
    FillRows();
    const SearchPaging& paging = results_.Paging();
    LabelPage->setText(Q(SearchForms::PageLabelText(paging)));
    PageControl->setTabText(0, Q(SearchForms::ResultTabText(paging.records)));
    if (arrived)
        SetStatus(Language::UserText(50124, u"查找完毕，共找到 ") + Platform::Utf8ToUtf16(std::to_string(records)) +
                  Language::UserText(50163, u" 个对话"));
    else
        SetStatus(SearchForms::FailureText());
    UpdateActions();
}

void TSearchChatForm::FillRows()
{
    // Restoring the selection would otherwise fire currentChanged and run ListView1SelectItem(),
    // which could send a detail request and replace the status text. selectionChanged is silenced
    // as well, so the caller has to run UpdateActions() itself.
    const QSignalBlocker block(ListView1->selectionModel());
    rows_->Reset();
    // A negative value means there is no row to select.
    const int selected = results_.Selected();
    if (selected >= 0) {
        ListView1->selectionModel()->setCurrentIndex(rows_->index(selected, 0),
                                                     QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        ShowChatDetail(results_.Loaded(selected) ? &results_.Items()[static_cast<std::size_t>(selected)].detail
                                                 : nullptr);
    } else {
        ShowChatDetail(nullptr);
    }
}

// With no current row, -1 is passed to SelectRow(). The Request and Show branches index Items()
// with the row, so they rely on getting those results for a real row only.
void TSearchChatForm::ListView1SelectItem()
{
    const int row = CurrentRow();
    switch (results_.SelectRow(row)) {
    case Results::Select::None:
        break;
    case Results::Select::Request:
        ShowChatDetail(nullptr);
        SetStatus(Language::UserText(50162, u"正在获取对话详细信息..."));
        manager_.GetChatDetail(Platform::Utf16ToUtf8(results_.Items()[static_cast<std::size_t>(row)].desc.mid));
        break;
    // The detail is already on its way, so the display matches the Request branch but no second
    // request is sent.
    case Results::Select::Wait:
        ShowChatDetail(nullptr);
        SetStatus(Language::UserText(50162, u"正在获取对话详细信息..."));
        break;
    case Results::Select::Show:
        ShowChatDetail(&results_.Items()[static_cast<std::size_t>(row)].detail);
        SetStatus(Language::UserText(50150, u"就绪"));
        break;
    }
    UpdateActions();
}

// The answer may belong to a row the user has left. If row 2 was asked for and row 5 is now
// current, row 2 is refreshed in the list while the preview and status stay with row 5. A negative
// row means the answer matches nothing in the list.
void TSearchChatForm::OnGetChatDetailImpl(ChatDetail detail, bool ok)
{
    const int row = results_.DetailArrived(detail, ok);
    if (row < 0)
        return;
    rows_->RowChanged(row);
    if (row == CurrentRow()) {
        if (ok) {
            ShowChatDetail(&results_.Items()[static_cast<std::size_t>(row)].detail);
            SetStatus(Language::UserText(50156, u"已获取对话详细信息"));
        } else {
            SetStatus(SearchForms::FailureText());
        }
    }
    // Needed even when the row is not current: its arrival may complete the selection and enable
    // Button3.
    UpdateActions();
}

void TSearchChatForm::ShowChatDetail(const ChatDetail* detail)
{
    preview_->Show(*CppWebBrowser1, detail);
}

int TSearchChatForm::CurrentRow() const
{
    const QModelIndex current = ListView1->selectionModel()->currentIndex();
    return current.isValid() ? current.row() : -1;
}

std::vector<int> TSearchChatForm::SelectedRows() const
{
    std::vector<int> rows;
    for (const QModelIndex& index : ListView1->selectionModel()->selectedRows())
        rows.push_back(index.row());
    // The selection model does not promise list order, so the rows are sorted to make
    // GetCheckedChats() return chats from top to bottom.
    std::sort(rows.begin(), rows.end());
    return rows;
}

// Selected rows whose detail has not arrived are left out, so the list can be shorter than the
// selection. Button3 is enabled only when none would be skipped.
ChatDetailList TSearchChatForm::GetCheckedChats() const
{
    ChatDetailList chats;
    for (int row : SelectedRows())
        if (results_.Loaded(row))
            chats.push_back(results_.Items()[static_cast<std::size_t>(row)].detail);
    return chats;
}

void TSearchChatForm::UpdateActions()
{
    const bool busy = Busy();
    cursor_.Set(busy);
    Button1->setEnabled(!busy);
    Button2->setEnabled(results_.Paging().CanGoBack(busy));
    Button6->setEnabled(results_.Paging().CanGoForward(busy));
    const std::vector<int> selected = SelectedRows();
    // The empty check is needed because all_of is true for an empty range. With rows 1 and 3
    // selected and only row 1 loaded, the button stays disabled.
    Button3->setEnabled(!selected.empty() && std::all_of(selected.begin(), selected.end(),
                                                         [this](int row) { return results_.Loaded(row); }));
}

void TSearchChatForm::SetStatus(const std::u16string& text)
{
    StatusBar1->showMessage(Q(text));
}

// Accepting, rejecting and closing the dialog all end up here in Qt. The cursor and the manager's
// handlers are given back before the base call, which emits the finished signals, so code reacting
// to those finds them already restored.
void TSearchChatForm::done(int result)
{
    cursor_.Set(false);
    events_.Release();
    QDialog::done(result);
}

} // namespace Kelmaride::Quorlex
