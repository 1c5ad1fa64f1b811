/*
 * Searches contact cards page by page and lets the user choose one, which GetSelectedContact then
 * hands out. The search and paging steps come from SearchSteps, which calls CollectCriteria,
 * ShowSearching, UpdateActions and SendPageRequest here. The manager answers through two
 * callbacks, taken when the dialog is shown and released in done: one brings a page of rows, the
 * other the details of a single card. Both put their data into results_, from which the list, the
 * memo, the page label and the buttons are then brought up to date.
 */
#include "ui/records/unitsearchcardform.h"

#include <functional>

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QItemSelectionModel>
#include <QListView>
#include <QSignalBlocker>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QStatusBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include "app/applanguage.h"
#include "app/functions.h"
#include "business/chatinfo.h"
#include "business/operator.h"
#include "crm/crmmanager.h"
#include "platform/messagebox.h"
#include "platform/modalresult.h"
#include "platform/text.h"
#include "ui/common/components.h"
#include "ui/common/elidinglabel.h"
#include "ui/common/translateform.h"
#include "ui/records/recordedits.h"
#include "ui/records/searchforms.h"
#include "ui/records/searchrowsmodel.h"

namespace Kelmaride::Quorlex {

namespace {

using Ui::Named;
using Ui::Q;

constexpr int kMaxCondition = 50;

QComboBox* ConditionBox(QWidget* parent, const char* name)
{
    auto* box = Named(new QComboBox(parent), name);
    // Editable, so a condition can be typed as well as picked; NoInsert keeps typed text from
    // being added to the items when Enter is pressed.
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    Ui::KeepComboNarrow(*box);
    Ui::LimitEditLength(*box->lineEdit(), kMaxCondition);
    return box;
}

std::u16string Trimmed(const QString& text)
{
    return text.trimmed().toStdU16String();
}

std::u16string CardName(const std::u16string& name)
{
    // A name of nothing but spaces counts as missing too, so the list shows the "not set" text and
    // not a blank row.
    const std::u16string trimmed = Trimmed(Q(name));
    return trimmed.empty() ? Language::UserText(50123, u"未设置") : trimmed;
}

} // namespace

// Only builds the widgets and connects them. The manager's callbacks are not taken until FormShow,
// so a dialog that was created but not shown receives no answers.
TSearchCardForm::TSearchCardForm(TCRMManager& manager, BusinessAgent& agent, Mode mode, SearchTarget target,
                                 ManagerEventsGuard::Rebind rebind, QWidget* owner)
    : QDialog(owner), manager_(manager), agent_(agent), mode_(mode), target_(std::move(target)),
      events_(std::move(rebind))
{
    Ui::SetComponent(this, "SearchCardForm", 82000);
    setWindowTitle(QStringLiteral("查找名片"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);

    RadioButton1 = Named(new QRadioButton(QStringLiteral("系统自动推荐"), this), "RadioButton1", 82018);
    RadioButton2 = Named(new QRadioButton(QStringLiteral("自定义条件"), this), "RadioButton2", 82019);
    RadioButton1->setChecked(true);

    PanelAuto =
        SearchForms::NewExplanationPanel(this, {{"Label6", 82008, "系统根据下面两条原则进行查找:", nullptr},
                                                {"Label3", 82006, "1.来自同一IP地址的访客", nullptr},
                                                {"Label4", 82007, "2.访客访问您的网站留下的COOKIE信息", nullptr}});

    PanelCustom = Named(new QWidget(this), "PanelCustom");
    LabeledEditName = SearchForms::NewConditionEdit(PanelCustom, "LabeledEditName");
    LabeledEditAddress = SearchForms::NewConditionEdit(PanelCustom, "LabeledEditAddress");
    LabeledEditEmail = SearchForms::NewConditionEdit(PanelCustom, "LabeledEditEmail");
    ComboBox1 = ConditionBox(PanelCustom, "ComboBox1");
    LabeledEditPhone = SearchForms::NewConditionEdit(PanelCustom, "LabeledEditPhone");
    LabeledEditHomePage = SearchForms::NewConditionEdit(PanelCustom, "LabeledEditHomePage");
    LabeledEditMemo = SearchForms::NewConditionEdit(PanelCustom, "LabeledEditMemo");
    ComboBoxCreator = ConditionBox(PanelCustom, "ComboBoxCreator");
    ComboBoxUpdater = ConditionBox(PanelCustom, "ComboBoxUpdater");
    SearchForms::LayOutFields(PanelCustom, {
                                               {"LabelName", 82012, "姓 名:", LabeledEditName},
                                               {"LabelAddress", 82013, "地 址:", LabeledEditAddress},
                                               {"LabelEmail", 0, "Email:", LabeledEditEmail},
                                               {"Label5", 82009, "分 类:", ComboBox1},
                                               {"LabelPhone", 82015, "电  话:", LabeledEditPhone},
                                               {"LabelHomePage", 82016, "网  站:", LabeledEditHomePage},
                                               {"LabelMemo", 82017, "备  注:", LabeledEditMemo},
                                               {"Label1", 82010, "创建者:", ComboBoxCreator},
                                               {"Label2", 82011, "修改者:", ComboBoxUpdater},
                                           });
    // The three boxes are filled when they drop down, so they offer the categories and operators
    // known at that moment and not those from when the dialog was built.
    SearchForms::FillOnDropDown(ComboBox1,
                                [this] { SearchForms::Refill(ComboBox1, manager_.GetContactCategoryList()); });
    SearchForms::FillOnDropDown(ComboBoxCreator, [this] { FillOperators(ComboBoxCreator); });
    SearchForms::FillOnDropDown(ComboBoxUpdater, [this] { FillOperators(ComboBoxUpdater); });

    PageControl = Named(new QTabWidget(this), "PageControl1");
    auto* resultsPage = Named(new QWidget(PageControl), "TabSheet3", 82004);
    PageControl->addTab(resultsPage, QStringLiteral("查询结果"));
    ListBox1 = Named(new QListView(resultsPage), "ListBox1");
    ListBox1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListBox1->setSelectionMode(QAbstractItemView::SingleSelection);
    // The single empty header gives the model one column. Both callbacks read results_ directly,
    // so a change there has to be followed by Reset or RowChanged on rows_.
    rows_ = new SearchRowsModel(
        {QString()}, [this] { return static_cast<int>(results_.Items().size()); },
        [this](int row, int) {
            const Results::Item& item = results_.Items()[static_cast<std::size_t>(row)];
            // The text follows the state of the row: a notice while its details are being fetched,
            // the name from the details once they are loaded, and otherwise the name that came
            // with the page.
            switch (item.state) {
            case SearchRowState::Requested:
                return Q(Language::UserText(50128, u"正在获取..."));
            case SearchRowState::Loaded:
                return Q(CardName(item.detail.na));
            case SearchRowState::NotRequested:
                break;
            }
            return Q(CardName(item.desc.na));
        },
        ListBox1);
    ListBox1->setModel(rows_);
    Memo1 = Named(new QPlainTextEdit(resultsPage), "Memo1");
    Memo1->setReadOnly(true);
    LabelPage = Ui::NewLabel(resultsPage, "LabelPage", 82005, QStringLiteral("第0/0页"));
    Button2 = Named(new QPushButton(QStringLiteral("上一页"), resultsPage), "Button2", 82022);
    Button6 = Named(new QPushButton(QStringLiteral("下一页"), resultsPage), "Button6", 82023);
    auto* resultsLayout = new QGridLayout(resultsPage);
    // The list sits above the paging row, and the memo beside them spans both and takes the spare
    // width.
    resultsLayout->addWidget(ListBox1, 0, 0);
    resultsLayout->addWidget(Memo1, 0, 1, 2, 1);
    auto* paging = new QHBoxLayout;
    paging->addWidget(LabelPage);
    paging->addStretch();
    paging->addWidget(Button2);
    paging->addWidget(Button6);
    resultsLayout->addLayout(paging, 1, 0);
    resultsLayout->setColumnStretch(1, 1);

    LabelHelp = Ui::NewLabel(this, mode == OwnChat ? "LabelChangeChatOwnerHelp" : "LabelAssignVisitorCardHelp",
                             mode == OwnChat ? 82001 : 82002,
                             mode == OwnChat ? QStringLiteral("点击更改所有者则将对话的所有者更改为所选名片对应的访客")
                                             : QStringLiteral("点击赋予则将选定的名片赋予给访客"));
    Button1 = Named(new QPushButton(QStringLiteral("立即查找"), this), "Button1", 82021);
    Button3 = Named(new QPushButton(QStringLiteral("确定"), this), "Button3", 82024);
    Button4 = Named(new QPushButton(QStringLiteral("关闭"), this), "Button4", 82025);
    StatusBar1 = Named(new QStatusBar(this), "StatusBar1", 82003);

    SearchForms::LayOutSearchForm(this, {RadioButton1, RadioButton2, PanelAuto, PanelCustom, PageControl, LabelHelp,
                                         Button1, Button3, Button4, StatusBar1});
    resize(620, 520);

    // The order of the arguments gives the buttons their roles: Button1 searches, Button2 goes
    // back, Button6 goes forward, Button3 accepts and Button4 closes.
    ConnectButtons(Button1, Button2, Button6, Button3, Button4);
    // setModel above created this selection model, so the connection has to come after it, and
    // setting another model later would lose it. The signal covers the keyboard as well as the
    // mouse.
    connect(ListBox1->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { ListBox1Click(); });
    UpdateActions();
}

TSearchCardForm::~TSearchCardForm() = default;

void TSearchCardForm::showEvent(QShowEvent* event)
{
    // Spontaneous show events come from the window system, for instance when a minimised window is
    // restored; running FormShow for those would throw away the results on display.
    if (!event->spontaneous())
        FormShow();
    QDialog::showEvent(event);
}

void TSearchCardForm::FormShow()
{
    Language::TranslateToAppLanguage(this);
    events_.Take(manager_.OnSearchContactResult, std::bind_front(&TSearchCardForm::OnSearchContactResultImpl, this));
    events_.Take(manager_.OnGetContactDetail, std::bind_front(&TSearchCardForm::OnGetContactDetailImpl, this));
    // Showing the dialog again goes back to the automatic search and resets results_, while the
    // texts in the condition fields are left alone.
    RadioButton1->setChecked(true);
    if (mode_ == GiveToVisitor) {
        Button3->setText(Q(Language::UserText(50131, u"赋予")));
        setWindowTitle(Ui::TitleText(Q(Language::UserText(50132, u"选择名片并赋予给访客 ") + target_.visitorName)));
    } else {
        Button3->setText(Q(Language::UserText(50133, u"更改所有者")));
        setWindowTitle(Q(Language::UserText(50134, u"更改对话的所有者")));
    }
    results_.Reset();
    UpdateActions();
}

bool TSearchCardForm::CollectCriteria()
{
    const QLineEdit* edits[] = {LabeledEditName, LabeledEditAddress, LabeledEditEmail,
                                LabeledEditMemo, LabeledEditPhone,   LabeledEditHomePage};
    const QComboBox* boxes[] = {ComboBox1, ComboBoxCreator, ComboBoxUpdater};
    bool any = false;
    for (const QLineEdit* edit : edits)
        any = any || !edit->text().trimmed().isEmpty();
    for (const QComboBox* box : boxes)
        any = any || !box->currentText().trimmed().isEmpty();
    // The automatic search needs no condition. A custom one needs at least one that is not just
    // spaces; without it, returning false makes ActionSearchExecute stop before it resets the
    // results, so the earlier ones stay.
    if (RadioButton2->isChecked() && !any) {
        ShowMessageBox(Language::UserText(50148, u"请输入查询条件！"), u"",
                       Platform::MB_OK | Platform::MB_ICONINFORMATION);
        return false;
    }
    // The choice and the conditions are copied here, and SendPageRequest uses these copies. Paging
    // therefore goes on with the search that was started, even if the user has edited the fields
    // since.
    automatic_ = RadioButton1->isChecked();
    // Starts from a fresh object, so nothing of the previous search is left in it.
    condition_ = ContactDetail{};
    condition_.na = Trimmed(LabeledEditName->text());
    condition_.ad1 = Trimmed(LabeledEditAddress->text());
    condition_.em = Trimmed(LabeledEditEmail->text());
    condition_.memo = Trimmed(LabeledEditMemo->text());
    condition_.ph1 = Trimmed(LabeledEditPhone->text());
    condition_.hpg = Trimmed(LabeledEditHomePage->text());
    condition_.cgy = Trimmed(ComboBox1->currentText());
    condition_.cop = Trimmed(ComboBoxCreator->currentText());
    condition_.mop = Trimmed(ComboBoxUpdater->currentText());
    return true;
}

void TSearchCardForm::ShowSearching()
{
    rows_->Reset();
    Memo1->clear();
    const std::int32_t page = results_.Paging().current;
    // Pages are counted from 0, where a new search starts; that page gets the general text, and a
    // later one a text made from its number.
    SetStatus(page != 0 ? SearchForms::SearchingPageText(page) : Language::UserText(50118, u"正在查找名片..."));
}

void TSearchCardForm::SendPageRequest(std::int32_t page)
{
    // The automatic search sends the visitor's ID, cookie and IP and ignores condition_, even when
    // the custom fields hold text.
    if (automatic_)
        manager_.SearchContactsByVisitor(target_.visitorId, target_.cookieId, target_.ip, page);
    else
        manager_.SearchContacts(target_.visitorId, page, condition_);
}

void TSearchCardForm::OnSearchContactResultImpl(std::int32_t records, std::int32_t pages, ContactDescList rows,
                                                std::int32_t page, bool ok)
{
    // An answer that comes while no page is awaited is ignored, so it cannot replace the rows on
    // display.
    if (!results_.PageAsked())
        return;
    const bool arrived = results_.PageArrived(records, pages, rows, page, ok);
    // The rows and the paging are redrawn after a failure as well, so they match whatever state
    // PageArrived left in results_.
    FillRows();
    ShowPaging();
    if (!arrived) {
        // After a page other than 0 or 1 the status names the page, and otherwise it gives the
        // number of cards found. With 3 from Shown() the untranslated text reads "已完成第 3 页查找"; for
        // the first page with 12 records it is "查找完毕，共找到 12 个名片".
        SetStatus(SearchForms::FailureText());
    } else if (const std::int32_t shown = results_.Paging().Shown(); shown != 0 && shown != 1) {
        SetStatus(Language::UserText(50126, u"已完成第 ") + Platform::Utf8ToUtf16(std::to_string(shown)) +
                  Language::UserText(50127, u" 页查找"));
    } else {
        SetStatus(Language::UserText(50124, u"查找完毕，共找到 ") + Platform::Utf8ToUtf16(std::to_string(records)) +
                  Language::UserText(50125, u" 个名片"));
    }
    UpdateActions();
}

void TSearchCardForm::FillRows()
{
    // Keeps the setCurrentIndex below from running ListBox1Click: the row comes from results_ here
    // and is not a new choice by the user.
    const QSignalBlocker block(ListBox1->selectionModel());
    rows_->Reset();
    Memo1->clear();
    // Restores the current row, which the model reset has cleared; a negative value means that no
    // row is selected.
    if (results_.Selected() >= 0)
        ListBox1->selectionModel()->setCurrentIndex(rows_->index(results_.Selected(), 0),
                                                    QItemSelectionModel::ClearAndSelect);
    // Loaded is asked even when the selected row is -1 and has to answer false then, because its
    // answer guards the access to Items().
    if (results_.Loaded(results_.Selected()))
        ShowContactDetail(results_.Items()[static_cast<std::size_t>(results_.Selected())].detail);
}

int TSearchCardForm::CurrentRow() const
{
    // This is the row current in the list view; results_ keeps its own, and ListBox1Click compares
    // the two to notice a change.
    const QModelIndex current = ListBox1->selectionModel()->currentIndex();
    return current.isValid() ? current.row() : -1;
}

void TSearchCardForm::ShowPaging()
{
    const SearchPaging& paging = results_.Paging();
    LabelPage->setText(Q(SearchForms::PageLabelText(paging)));
    PageControl->setTabText(0, Q(SearchForms::ResultTabText(paging.records)));
}

void TSearchCardForm::ListBox1Click()
{
    const int row = CurrentRow();
    // The row is already the selected one, so its details are neither asked for nor drawn a second
    // time.
    if (row == results_.Selected())
        return;
    // SelectRow records the choice and tells what is left to do. Request sends for the details,
    // Wait shows the same notice without sending again, and Show takes the details already held,
    // so going back to a loaded card costs no request.
    switch (results_.SelectRow(row)) {
    case Results::Select::None:
        return;
    case Results::Select::Request:
        manager_.GetContact(Platform::Utf16ToUtf8(results_.Items()[static_cast<std::size_t>(row)].desc.cid));
        // The row's text depends on its state, so the view has to read it again after SelectRow.
        rows_->RowChanged(row);
        Memo1->clear();
        SetStatus(Language::UserText(50129, u"正在获取名片详细信息..."));
        break;
    case Results::Select::Wait:
        Memo1->clear();
        SetStatus(Language::UserText(50129, u"正在获取名片详细信息..."));
        break;
    case Results::Select::Show:
        ShowContactDetail(results_.Items()[static_cast<std::size_t>(row)].detail);
        SetStatus(Language::UserText(50150, u"就绪"));
        break;
    }
    UpdateActions();
}

void TSearchCardForm::OnGetContactDetailImpl(ContactDetail card, bool ok)
{
    const int row = results_.DetailArrived(card, ok);
    // A negative row means that the card belongs to no row waiting for it, and nothing on display
    // changes.
    if (row < 0)
        return;
    const Results::Item& item = results_.Items()[static_cast<std::size_t>(row)];
    rows_->RowChanged(row);
    // The user may have moved on before the answer came. If row 2 was chosen and then row 5, the
    // details of row 2 update its entry in the list, while the memo and the status stay with row
    // 5.
    if (row == results_.Selected()) {
        if (ok) {
            ShowContactDetail(item.detail);
            SetStatus(Language::UserText(50130, u"已获取名片详细信息"));
        } else {
            SetStatus(SearchForms::FailureText());
        }
    }
    // Run for both outcomes, as the accept button depends on whether the details of the current
    // row are loaded.
    UpdateActions();
}

void TSearchCardForm::ShowContactDetail(const ContactDetail& card)
{
    Memo1->clear();
    // A card without an ID, or with the ID -1, leaves the memo empty.
    if (card.cid.empty() || card.cid == u"-1")
        return;
    auto time = [](Platform::TDateTime value) { return RecordTimeText(value); };
    // The country is left out when it is 中国, and the parts are joined without a separator: 中国, 广东
    // and 深圳 give "广东深圳", while another country's name stays in front.
    const std::u16string region = (card.cou == u"中国" ? std::u16string() : card.cou) + card.pvc + card.ct;
    // The order here is the order in the memo. A field without a value still gets its line, with
    // just the label on it.
    const std::pair<std::u16string, std::u16string> lines[] = {
        {Language::UserText(50151, u"姓名:"), card.na},
        {Language::UserText(50135, u"昵称:"), card.nna},
        {Language::UserText(50136, u"分类:"), card.cgy},
        {Language::UserText(50137, u"性别:"), card.gen},
        {Language::UserText(50138, u"地区:"), region},
        {Language::UserText(50140, u"固定电话:"), card.ph1},
        {Language::UserText(50141, u"移动电话:"), card.ph2},
        {Language::UserText(50142, u"地址1:"), card.ad1},
        {Language::UserText(50143, u"地址2:"), card.ad2},
        {u"QQ:", card.qq},
        {u"MSN:", card.msn},
        {u"Email:", card.em},
        {Language::UserText(50152, u"网站URL:"), card.hpg},
        {Language::UserText(50153, u"备注:"), card.memo},
        {Language::UserText(50144, u"创建者:"), card.cop},
        {Language::UserText(50145, u"创建时间:"), time(card.ctm)},
        {Language::UserText(50146, u"最后修改者:"), card.mop},
        {Language::UserText(50147, u"最后修改时间:"), time(card.mtm)},
    };
    QString text;
    // Windows line breaks inside a value, such as a memo of several lines, become the same single
    // character that ends each line here.
    for (const auto& [label, value] : lines)
        text += Q(label + value).replace(QStringLiteral("\r\n"), QStringLiteral("\n")) + u'\n';
    // Removes the break after the last line, so the memo does not end with an empty one.
    text.chop(1);
    Memo1->setPlainText(text);
}

ContactDetail TSearchCardForm::GetSelectedContact() const
{
    const int row = results_.Selected();
    // Without loaded details the result is a default ContactDetail, so a caller can tell by its
    // empty ID that no card was chosen. It is returned by value and stays valid when the results
    // change.
    return results_.Loaded(row) ? results_.Items()[static_cast<std::size_t>(row)].detail : ContactDetail{};
}

void TSearchCardForm::UpdateActions()
{
    // Sets the cursor and the buttons from the present state alone, so it can be called at any
    // time and has to be called after each change to the results or the current row.
    const bool busy = Busy();
    cursor_.Set(busy);
    Button1->setEnabled(!busy);
    Button2->setEnabled(results_.Paging().CanGoBack(busy));
    Button6->setEnabled(results_.Paging().CanGoForward(busy));
    // Accepting needs the details and not just a selected row, because GetSelectedContact hands
    // out the details.
    Button3->setEnabled(results_.Loaded(CurrentRow()));
}

void TSearchCardForm::FillOperators(QComboBox* box)
{
    std::vector<std::string> names;
    // The names keep the order in which GetOperators gives them; the key of the entry is not used.
    for (const auto& [serverId, op] : agent_.GetOperators())
        names.push_back(Platform::Utf16ToUtf8(op->name));
    SearchForms::Refill(box, names);
}

void TSearchCardForm::SetStatus(const std::u16string& text)
{
    StatusBar1->showMessage(Q(text));
}

void TSearchCardForm::done(int result)
{
    // The cursor and the callbacks are given back before the dialog closes, so a search still
    // running leaves no busy cursor behind and its answer does not come here. results_ is kept, so
    // GetSelectedContact still works after the dialog has closed.
    cursor_.Set(false);
    events_.Release();
    QDialog::done(result);
}

} // namespace Kelmaride::Quorlex
