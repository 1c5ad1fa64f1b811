// The current visitor's card pane: the card's fields, its three modes and the card requests.
#include "ui/main/unitmainform.h"

#include <algorithm>
#include <functional>
#include <utility>

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolButton>

#include "app/applanguage.h"
#include "app/functions.h"
#include "app/quorlexhelper.h"
#include "app/unixdatetimehelper.h"
#include "business/chatinfo.h"
#include "business/operator.h"
#include "business/visitor.h"
#include "crm/crmmanager.h"
#include "crm/region.h"
#include "platform/messagebox.h"
#include "platform/text.h"
#include "ui/common/components.h"
#include "ui/common/elidinglabel.h"
#include "ui/common/eventhook.h"
#include "ui/main/visitorqueuemodel.h"
#include "ui/records/recordedits.h"
#include "ui/records/searchforms.h"

namespace Kelmaride::Quorlex {

namespace {

using Ui::Q;

using Mode = CardPaneRules::Mode;
using Ui::Named;

// Length limits handed to the controls when the pane is built. The phone limit is not only for
// phone numbers: LabeledEditQQ uses it too.
constexpr int kMaxCardText = 50;
constexpr int kMaxPhoneText = 20;
constexpr int kMaxCardMemo = 200;
// OnSaveContactDoneImpl tells the two kinds of save apart by these values; a report with another
// value is ignored there.
constexpr int kSaveCardAction = 1;
constexpr int kSaveMemoAction = 5;
// Beside the category box, the last of the fields in the left column.
constexpr int kCategoryManagerRow = 7;
// The read-only fields take the panel's colour, so the operator sees at once that they are locked.
constexpr char kReadOnlyStyle[] = "background-color: palette(window);";

// The card's text fields and their controls, in the order of the pane.
struct CardTextField
{
    // The object name under which later code finds the control with findChild. Several names are
    // repeated as literals in this code, such as ComboBoxCountry, so a renamed entry must be
    // renamed there too.
    const char* name;
    int labelTag; // the Tag of the caption beside the control
    const char* caption;
    // The member of ContactDetail behind the control. CardOnScreen reads through it and
    // ShowContactCard writes through it, so one table entry keeps both directions in step.
    std::u16string ContactDetail::*field;
    int maxLength;
};

// The order decides the place in the grid: these ten take cells 0 to 9, two to a row, and so fill
// rows 0 to 4. An entry added or removed here moves everything below it, including the category
// box that kCategoryManagerRow must match.
constexpr CardTextField kCardEdits[] = {
    {"LabeledEditName", 60910, "姓    名:", &ContactDetail::na, kMaxCardText},
    {"LabeledEditNickname", 60911, "昵称:", &ContactDetail::nna, kMaxCardText},
    {"LabeledEditPhone1", 60912, "固定电话:", &ContactDetail::ph1, kMaxPhoneText},
    {"LabeledEditPhone2", 60913, "移动电话:", &ContactDetail::ph2, kMaxPhoneText},
    {"LabeledEditEmail", 60914, "Email：", &ContactDetail::em, kMaxCardText},
    {"LabeledEditQQ", 60915, "QQ:", &ContactDetail::qq, kMaxPhoneText},
    {"LabeledEditMSN", 60916, "MSN:", &ContactDetail::msn, kMaxCardText},
    {"LabeledEditAddress1", 60917, "地   址:", &ContactDetail::ad1, kMaxCardText},
    {"LabeledEditAddress2", 60918, "公   司:", &ContactDetail::ad2, kMaxCardText},
    {"LabeledEditHomePage", 60919, "网站URL:", &ContactDetail::hpg, kMaxCardText},
};

// These follow the edits in cells 10 to 14. The category box is cell 14, which gives row 14 / 2 =
// 7 in the left column, the value of kCategoryManagerRow.
constexpr CardTextField kCardCombos[] = {
    {"ComboBoxSex", 60920, "性别:", &ContactDetail::gen, kMaxCardText},
    {"ComboBoxCountry", 60921, "国   家:", &ContactDetail::cou, kMaxCardText},
    {"ComboBoxProvince", 60922, "省:", &ContactDetail::pvc, kMaxCardText},
    {"ComboBoxCity", 60923, "市:", &ContactDetail::ct, kMaxCardText},
    {"ComboBoxCategory", 60924, "分    类:", &ContactDetail::cgy, kMaxCardText},
};

// Suggestions only: the box is editable, so a card may hold other text and still be shown as
// stored.
constexpr const char* kSexItems[] = {"未知", "男", "女"};

// The labels of the card's bookkeeping, filled by ShowContactCard, and the Tags of their captions.
struct CardLabel
{
    const char* name;
    int captionTag;
    const char* caption;
};

constexpr CardLabel kCardLabels[] = {
    {"LabelCreator", 60925, "创建者:"},
    {"LabelCreateTime", 60926, "创建时间 :"},
    {"LabelUpdator", 60927, "最后修改者:"},
    {"LabelUpdateTime", 60928, "最后修改时间:"},
};

// The fields scroll up and down only: the view is never narrower than the fields, so the splitter or
// the window cannot put part of the right-hand column out of reach.
class FieldsView : public QScrollArea
{
public:
    using QScrollArea::QScrollArea;

    // Adds the frame and the vertical scroll bar to the panel's least width, even while the bar is
    // hidden, so its appearing does not cut into the fields. With a panel of 300, no frame and a
    // bar of 15 the result is at least 315. The height stays the scroll area's own, since that
    // direction scrolls.
    QSize minimumSizeHint() const override
    {
        QSize least = QScrollArea::minimumSizeHint();
        if (widget() != nullptr)
            least.setWidth(std::max(least.width(), widget()->minimumSizeHint().width() + 2 * frameWidth() +
                                                       verticalScrollBar()->sizeHint().width()));
        return least;
    }
};

// The text as it stands in the box, typed or picked, without outer blanks and in UTF-8. The
// province and city lists are looked up with it.
std::string TrimmedText(const QComboBox* box)
{
    return Platform::Trim(box->currentText().toStdString());
}

} // namespace

// The actions become children of the form, which is why findChild on the form reaches them from
// any pane. An entry without an execute method is created but not connected.
void TMainForm::AddPaneActions(std::initializer_list<PaneAction> actions, void (TMainForm::*update)())
{
    for (const PaneAction& entry : actions) {
        QAction* action = Named(new QAction(QString::fromUtf8(entry.caption), this), entry.name, entry.tag);
        if (entry.execute == nullptr)
            continue;
        // The method pointer is copied into the lambda because the entry belongs to the caller's
        // initializer list, which is gone long before the action is triggered.
        connect(action, &QAction::triggered, this, [this, action, update, execute = entry.execute] {
            (this->*update)();
            // The enabled state may be older than the latest change to the visitor or the card, so
            // it is worked out afresh first. If that disables the action, the trigger does
            // nothing.
            if (action->isEnabled())
                (this->*execute)();
        });
    }
}

// The action is looked up by name, so AddPaneActions must have created it before. With a null name
// the button has no action, and the caller gives it its text and menu, as for Button8.
QToolButton* TMainForm::NewActionButton(QWidget* parent, const char* name, const char* action)
{
    auto* button = Named(new QToolButton(parent), name);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    if (action != nullptr)
        button->setDefaultAction(findChild<QAction*>(action));
    return button;
}

void TMainForm::ShowRecordsNotice(std::int32_t textId, const char16_t* text)
{
    ShowMessageBox(Language::UserText(textId, text), u"", Platform::MB_OK | Platform::MB_ICONINFORMATION);
}

// True only for OK; any other way out of the box counts as a refusal. Messages from the server are
// handled while the box is open, so a caller must not use a Visitor pointer from before the
// question: it keeps the id and looks the visitor up again.
bool TMainForm::AskRecordsQuestion(std::int32_t textId, const char16_t* text)
{
    return ShowMessageBox(Language::UserText(textId, text), u"", Platform::MB_OKCANCEL | Platform::MB_ICONQUESTION) ==
           Platform::IDOK;
}

// Builds in a fixed order: the fields, then the actions, then the buttons that look those actions
// up, and last the connections for leaving the tab. The page must already have a layout, and
// PageControl_VisitorActivity must exist.
void TMainForm::BuildCardPane(QWidget* page)
{
    // Until every control exists, filling one updates nothing.
    FShowingCard = true;
    auto* notebook = Named(new QStackedWidget(page), "Notebook1");
    page->layout()->addWidget(notebook);
    auto* normal = Named(new QWidget(notebook), "NormalVisitorInfo");
    notebook->addWidget(normal);
    auto* trusted = Named(new QWidget(notebook), "TrustVisitorInfo");
    notebook->addWidget(trusted);
    BuildTrustedPane(trusted);
    auto* normalLayout = new QVBoxLayout(normal);
    normalLayout->setContentsMargins(0, 0, 0, 0);

    // The fields scroll rather than ask for their full height: with a chat open on a 768-pixel screen
    // the window would otherwise grow past the screen's bottom and hide the status bar.
    auto* scroller = new FieldsView(normal);
    scroller->setFrameShape(QFrame::NoFrame);
    // The panel follows the width of the view, so the stretching columns of the grid share any
    // extra room. With the horizontal bar switched off, the least width from FieldsView is what
    // keeps the right-hand column visible.
    scroller->setWidgetResizable(true);
    scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* panel = Named(new QWidget(scroller), "Panel31");
    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(2, 2, 2, 2);
    scroller->setWidget(panel);
    // Captions in another language change the fields' least width, and so the view's.
    EventHook::Install(panel, QEvent::LayoutRequest, [scroller] { scroller->updateGeometry(); });
    normalLayout->addWidget(scroller, 1);
    // Counts the places used so far; the edits, the combo boxes and the bookkeeping labels all
    // draw from it in turn.
    int cell = 0;
    // Two columns of labelled fields.
    auto place = [&](int captionTag, const char* caption, QWidget* field) {
        // Each field takes two grid columns, the caption and then the control. Cell 11, the
        // country, goes to row 5 with its caption in column 2 and its box in column 3.
        const int row = cell / 2;
        const int column = (cell % 2) * 2;
        grid->addWidget(Ui::NewLabel(panel, "", captionTag, QString::fromUtf8(caption)), row, column);
        grid->addWidget(field, row, column + 1);
        ++cell;
    };
    for (const CardTextField& edit : kCardEdits) {
        auto* box = Named(new QLineEdit(panel), edit.name);
        Ui::LimitEditLength(*box, edit.maxLength);
        connect(box, &QLineEdit::textChanged, this, [this] { ActionManagerContactCardUpdate(); });
        place(edit.labelTag, edit.caption, box);
    }
    for (const CardTextField& combo : kCardCombos) {
        auto* box = Named(new QComboBox(panel), combo.name);
        box->setEditable(true);
        Ui::LimitEditLength(*box->lineEdit(), combo.maxLength);
        // Without this, pressing Enter in an editable box would add the typed text to its list.
        box->setInsertPolicy(QComboBox::NoInsert);
        Ui::KeepComboNarrow(*box);
        // The grid's column gives the box its width, as it does the edits': a few characters of its own
        // in each column would push the right-hand column out of the pane on a narrow window.
        box->setMinimumContentsLength(0);
        connect(box, &QComboBox::editTextChanged, this, [this] { ActionManagerContactCardUpdate(); });
        place(combo.labelTag, combo.caption, box);
    }
    auto* sex = findChild<QComboBox*>("ComboBoxSex");
    for (const char* item : kSexItems)
        sex->addItem(QString::fromUtf8(item));
    // The first item added to an empty box becomes current and puts its text in the edit line. It
    // is cleared again because no card has supplied that value.
    sex->setEditText({});
    // These lists are filled each time the popup shows, not when the pane is built, so the
    // provinces match the country in the box at that moment and the cities match the province.
    const std::pair<const char*, void (TMainForm::*)()> dropDowns[] = {
        {"ComboBoxCountry", &TMainForm::ComboBoxCountryDropDown},
        {"ComboBoxProvince", &TMainForm::ComboBoxProvinceDropDown},
        {"ComboBoxCity", &TMainForm::ComboBoxCityDropDown},
        {"ComboBoxCategory", &TMainForm::ComboBoxCategoryDropDown},
    };
    for (const auto& [name, handler] : dropDowns)
        EventHook::Install(findChild<QComboBox*>(name)->view(), QEvent::Show, [this, handler] { (this->*handler)(); });

    // Carries the card's id through the pane: ShowContactCard writes it and CardOnScreen reads it
    // back. The operator never sees it, and its tag of 1 makes ActionManagerContactCardUpdate pass
    // it over when it locks or unlocks the fields.
    auto* cardId = Named(new QLineEdit(panel), "LabeledEditCardID");
    Ui::LimitEditLength(*cardId, kMaxCardText);
    cardId->setProperty(Ui::kTagProperty, 1);
    cardId->hide();
    for (const CardLabel& label : kCardLabels)
        place(label.captionTag, label.caption, Ui::NewElidingLabel(panel, label.name, 1));
    auto* memo = Named(new QPlainTextEdit(panel), "MemoMemo");
    Ui::LimitMemoLength(*memo, kMaxCardMemo);
    connect(memo, &QPlainTextEdit::textChanged, this, [this] { ActionManagerContactCardUpdate(); });
    // The first row below the fields, rounded up so that a half-filled row is not shared. Ten
    // edits, five combo boxes and four labels make 19 cells, the last of them in row 9, and (19 +
    // 1) / 2 gives row 10.
    const int memoRow = (cell + 1) / 2;
    grid->addWidget(Ui::NewLabel(panel, "", 60929, QStringLiteral("备    注:")), memoRow, 0, Qt::AlignTop);
    grid->addWidget(memo, memoRow, 1, 1, 3);
    // The memo takes the spare height, so the rows of single-line fields stay close together.
    grid->setRowStretch(memoRow, 1);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);

    // The pane's actions; the two mode buttons carry one of them each.
    AddPaneActions(
        {
            {"ActionContactCardUpdate", 60930, "刷新", &TMainForm::ActionContactCardUpdateExecute},
            {"ActionContactCardRelate2Card", 60931, "赋予", &TMainForm::ActionContactCardRelate2CardExecute},
            {"ActionContactCardDeleteRelation", 60932, "撤销", &TMainForm::ActionContactCardDeleteRelationExecute},
            {"ActionContactCardNew", 60933, "新建", &TMainForm::ActionContactCardNewExecute},
            {"ActionContactCardModify", 60934, "修改", &TMainForm::ActionContactCardModifyExecute},
            {"ActionContactCardSave", 60935, "保存", &TMainForm::ActionContactCardSaveExecute},
            {"ActionContactCardSaveNew", 60936, "保存", &TMainForm::ActionContactCardSaveNewExecute},
            {"ActionContactCardCancelSave", 60937, "取消", &TMainForm::ActionContactCardCancelSaveExecute},
            {"ActionManageCardCategory", 60938, "管理", &TMainForm::ActionManageCardCategoryExecute},
        },
        &TMainForm::ActionManagerContactCardUpdate);

    // Says whose edits the pane holds while their visitor is not the current one.
    auto* held = Ui::NewWrappingLabel(normal, "Label_CardHeld", 0);
    held->hide();
    normalLayout->addWidget(held);
    auto* buttons = new QHBoxLayout;
    normalLayout->addLayout(buttons);
    // These two begin with the New and Modify actions. SetCardMode swaps in the matching save
    // action while a card is being created or modified, so each button serves both steps.
    buttons->addWidget(NewActionButton(normal, "ButtonContactCardNewSave", "ActionContactCardNew"));
    buttons->addWidget(NewActionButton(normal, "ButtonContactCardModifySave", "ActionContactCardModify"));
    buttons->addWidget(NewActionButton(normal, "Button9", "ActionContactCardCancelSave"));
    auto* advanced = NewActionButton(normal, "Button8", nullptr);
    Ui::SetComponent(advanced, "Button8", 60939);
    advanced->setText(QStringLiteral("高级..."));
    auto* menu = Named(new QMenu(advanced), "PopupMenuCardAdvance");
    for (const char* name :
         {"ActionContactCardUpdate", "ActionContactCardRelate2Card", "ActionContactCardDeleteRelation"})
        menu->addAction(findChild<QAction*>(name));
    advanced->setMenu(menu);
    advanced->setPopupMode(QToolButton::InstantPopup);
    buttons->addWidget(advanced);
    buttons->addStretch();
    // The category manager's button sits among the fields it serves.
    grid->addWidget(NewActionButton(panel, "Button5", "ActionManageCardCategory"), kCategoryManagerRow, 4);
    findChild<QAction*>("ActionManageCardCategory")->setVisible(true);

    // Leaving the tab: the focus going to another control of the window, or the tabs switching.
    connect(qApp, &QApplication::focusChanged, this, [this, page](QWidget* old, QWidget* now) {
        // Focus must move from inside the page to a control outside it in this same window. A null
        // widget means the application itself lost or gained the focus, and the message box that
        // asks about the edits is another window; neither counts as leaving the tab.
        if (old != nullptr && now != nullptr && page->isAncestorOf(old) && !page->isAncestorOf(now) &&
            now->window() == this)
            TabSheetCardExit();
    });
    connect(PageControl_VisitorActivity, &QTabWidget::currentChanged, this, [this, page](int index) {
        // Covers a switch of tabs that moves no focus out of the page. In Viewing mode there are
        // no edits to ask about, so the call is spared.
        if (PageControl_VisitorActivity->widget(index) != page && FCardMode != Mode::Viewing)
            TabSheetCardExit();
    });
    // The first showing of either record tab loads the visitor's records.
    connect(PageControl_VisitorActivity, &QTabWidget::currentChanged, this, [this] { UpdateVisitorInfoTab(); });
    // Blanks the pane and, at its end, clears FShowingCard. The first real update of the actions
    // happens here, when all the controls it looks up exist.
    ShowContactCard(nullptr);
}

// Gathers only what the pane can hold: the fields of both tables, the memo and the id. The
// creator, the last editor and their times keep their defaults, so a card to be sent is first laid
// over a base card with WithEdits. The memo comes back with LF line breaks.
ContactDetail TMainForm::CardOnScreen() const
{
    ContactDetail card;
    for (const CardTextField& edit : kCardEdits)
        card.*edit.field = findChild<QLineEdit*>(edit.name)->text().toStdU16String();
    for (const CardTextField& combo : kCardCombos)
        card.*combo.field = findChild<QComboBox*>(combo.name)->currentText().toStdU16String();
    card.memo = findChild<QPlainTextEdit*>("MemoMemo")->toPlainText().toStdU16String();
    card.cid = findChild<QLineEdit*>("LabeledEditCardID")->text().toStdU16String();
    return card;
}

// Collects the facts that Decide works from. FCardVisitorId names the owner of the card in the
// pane, who need not be the current visitor. If the edits of A are held while B is current,
// hasVisitor is false and held is Savable; once A has left the model, held becomes OwnerGone and
// the stored card stays empty.
CardPaneRules::Input TMainForm::CardPaneInput() const
{
    CardPaneRules::Input input;
    const Visitor* visitor = agent_.FindVisitor(FCardVisitorId);
    input.hasVisitor = visitor != nullptr && visitor == agent_.GetCurVisitor();
    if (FCardHeld)
        input.held = visitor != nullptr ? CardPaneRules::Held::Savable : CardPaneRules::Held::OwnerGone;
    input.mode = FCardMode;
    if (visitor != nullptr)
        input.stored = visitor->card;
    input.shown = CardOnScreen();
    return input;
}

// Fills the pane without changing the mode. Each setText would otherwise trigger an update that
// compares half-filled fields with the stored card, so FShowingCard silences them and one update
// follows at the end. A null card blanks everything and sets the id to -1, while an empty
// ContactDetail shows its own id.
void TMainForm::ShowContactCard(const ContactDetail* card)
{
    FShowingCard = true;
    const ContactDetail empty;
    const ContactDetail& shown = card != nullptr ? *card : empty;
    for (const CardTextField& edit : kCardEdits)
        findChild<QLineEdit*>(edit.name)->setText(card ? Q(shown.*edit.field) : QString());
    // The edit text is set, not the index, so a value that is not in the list is still shown.
    for (const CardTextField& combo : kCardCombos)
        findChild<QComboBox*>(combo.name)->setEditText(card ? Q(shown.*combo.field) : QString());
    // An edit box shows line breaks as LF; the memo is compared and sent with CR LF again.
    findChild<QPlainTextEdit*>("MemoMemo")
        ->setPlainText(card ? Q(shown.memo).replace(QStringLiteral("\r\n"), QStringLiteral("\n")) : QString());
    findChild<QLineEdit*>("LabeledEditCardID")->setText(card ? Q(shown.cid) : QStringLiteral("-1"));
    // The names and times mean something only for a card that has an id. Without one the labels
    // stay blank instead of showing a default time.
    const bool hasId = card != nullptr && shown.cid != u"-1" && !shown.cid.empty();
    findChild<QLabel*>("LabelCreator")->setText(hasId ? Q(shown.cop) : QString());
    findChild<QLabel*>("LabelUpdator")->setText(hasId ? Q(shown.mop) : QString());
    findChild<QLabel*>("LabelCreateTime")->setText(hasId ? Q(RecordTimeText(shown.ctm)) : QString());
    findChild<QLabel*>("LabelUpdateTime")->setText(hasId ? Q(RecordTimeText(shown.mtm)) : QString());
    // Must come before the update below, which returns at once while the flag is set.
    FShowingCard = false;
    ActionManagerContactCardUpdate();
}

// Changes the mode, the two buttons and the enabled states, but not the text in the fields. A
// caller that wants another card shown calls ShowContactCard as well.
void TMainForm::SetCardMode(Mode mode)
{
    FCardMode = mode;
    findChild<QToolButton*>("ButtonContactCardNewSave")
        ->setDefaultAction(
            findChild<QAction*>(mode == Mode::Creating ? "ActionContactCardSaveNew" : "ActionContactCardNew"));
    findChild<QToolButton*>("ButtonContactCardModifySave")
        ->setDefaultAction(
            findChild<QAction*>(mode == Mode::Modifying ? "ActionContactCardSave" : "ActionContactCardModify"));
    ActionManagerContactCardUpdate();
}

// The one place that turns the pane's state into enabled actions and locked fields. It runs after
// text changes, mode changes and fillings, and again before a triggered action is carried out.
void TMainForm::ActionManagerContactCardUpdate()
{
    if (FShowingCard)
        return;
    const CardPaneRules::Input input = CardPaneInput();
    const CardPaneRules::Plan plan = CardPaneRules::Decide(input);
    auto* line = findChild<QLabel*>("Label_CardHeld");
    line->setText(HeldCardLine());
    line->setVisible(FCardHeld);
    const std::pair<const char*, bool> enabled[] = {
        {"ActionContactCardUpdate", plan.refresh},        {"ActionContactCardRelate2Card", plan.give},
        {"ActionContactCardDeleteRelation", plan.revoke}, {"ActionContactCardNew", plan.create},
        {"ActionContactCardModify", plan.modify},         {"ActionContactCardSave", plan.save},
        {"ActionContactCardSaveNew", plan.saveNew},       {"ActionContactCardCancelSave", plan.cancel},
    };
    for (const auto& [name, on] : enabled)
        findChild<QAction*>(name)->setEnabled(on);
    // Direct children only: the line edit inside a combo box is a child of that box and must
    // follow it, not be locked and coloured by itself.
    for (QWidget* child : findChild<QWidget*>("Panel31")->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (Ui::ComponentTag(child) == 1)
            continue;
        // A read-only edit still lets the operator select and copy its text. A combo box has no
        // such state, so it is disabled instead, as is the category button. Labels fall through
        // and keep their look.
        if (auto* edit = qobject_cast<QLineEdit*>(child))
            edit->setReadOnly(plan.readOnly);
        else if (auto* memo = qobject_cast<QPlainTextEdit*>(child))
            memo->setReadOnly(plan.readOnly);
        else if (qobject_cast<QComboBox*>(child) || qobject_cast<QToolButton*>(child))
            child->setEnabled(!plan.readOnly);
        else
            continue;
        child->setStyleSheet(plan.readOnly && !qobject_cast<QToolButton*>(child) ? QString::fromLatin1(kReadOnlyStyle)
                                                                                 : QString());
    }
}

// Settles any edits first, then shows the stored card and asks the server for a fresh one. The
// mode must be Viewing by the time the answer comes, because OnGetContactDetailImpl leaves the
// fields alone in the other modes.
void TMainForm::ActionContactCardUpdateExecute()
{
    const Visitor* visitor = agent_.GetCurVisitor();
    if (visitor == nullptr || manager_ == nullptr)
        return;
    // A copy, since the question in ResolveCardEdits may outlast the visitor object.
    const std::string id = visitor->visitorID;
    ResolveCardEdits();
    visitor = CurrentVisitorStill(id);
    if (visitor == nullptr)
        return;
    SetCardMode(Mode::Viewing);
    ShowContactCard(&visitor->card);
    manager_->GetVisitorContact(visitor->visitorID, Platform::Utf16ToUtf8(visitor->cookieID));
}

// The fields already show the stored card, so unlocking them is all that is needed.
void TMainForm::ActionContactCardModifyExecute()
{
    if (findChild<QAction*>("ActionContactCardModify")->isEnabled())
        SetCardMode(Mode::Modifying);
}

// Blanks the pane only. The visitor's stored card is untouched, so Cancel can bring it back.
void TMainForm::ActionContactCardNewExecute()
{
    if (!findChild<QAction*>("ActionContactCardNew")->isEnabled())
        return;
    const ContactDetail fresh;
    ShowContactCard(&fresh);
    SetCardMode(Mode::Creating);
}

// Sends the edits and leaves the mode as it is; the handlers of the result change it. The mode and
// the text are parameters because ResolveCardEdits saves a snapshot from before its question, when
// the pane may since have moved on. Viewing sends nothing.
void TMainForm::SaveCardEdits(const Visitor& owner, Mode mode, const ContactDetail& shown)
{
    if (manager_ == nullptr)
        return;
    const Operator* me = agent_.GetMyOperator();
    const std::u16string myName = me != nullptr ? me->name : std::u16string();
    // Stamped in the display zone, as the server's times are.
    const Platform::TDateTime now = UnixDateTimeHelper::UnixTimeToDateTime(UnixDateTimeHelper::NowUnixTime());
    const std::string cookie = Platform::Utf16ToUtf8(owner.cookieID);
    if (mode == Mode::Modifying) {
        // The edits are laid over the stored card, so what the pane cannot edit is kept, and only
        // the last editor and time are renewed.
        ContactDetail card = CardPaneRules::WithEdits(owner.card, shown);
        card.mop = myName;
        card.mtm = now;
        manager_->OnSaveContactDone = std::bind_front(&TMainForm::OnSaveContactDoneImpl, this);
        manager_->SaveContact(owner.visitorID, cookie, card);
    } else if (mode == Mode::Creating) {
        // The base is a blank card, so nothing of the visitor's present card slips into the new
        // one. The creator and creation time are stamped here.
        ContactDetail card = CardPaneRules::WithEdits(ContactDetail(), shown);
        card.cop = myName;
        card.ctm = now;
        manager_->OnSaveNewContactDone = std::bind_front(&TMainForm::OnSaveNewContactDoneImpl, this);
        manager_->SaveNewContact(owner.visitorID, cookie, card);
    }
}

// Saves for the owner of the edits, not for the current visitor, which is what lets held edits
// still reach the right card. If the owner has gone, nothing is sent and the text stays.
void TMainForm::ActionContactCardSaveExecute()
{
    if (const Visitor* visitor = agent_.FindVisitor(FCardVisitorId))
        SaveCardEdits(*visitor, Mode::Modifying, CardOnScreen());
}

void TMainForm::ActionContactCardSaveNewExecute()
{
    if (const Visitor* visitor = agent_.FindVisitor(FCardVisitorId))
        SaveCardEdits(*visitor, Mode::Creating, CardOnScreen());
}

// Drops the edits without asking. For held edits the pane passes to the current visitor; otherwise
// it returns to the owner's stored card.
void TMainForm::ActionContactCardCancelSaveExecute()
{
    if (FCardHeld) {
        ReleaseHeldCard();
        return;
    }
    SetCardMode(Mode::Viewing);
    const Visitor* visitor = agent_.FindVisitor(FCardVisitorId);
    ShowContactCard(visitor != nullptr ? &visitor->card : nullptr);
}

void TMainForm::ActionContactCardDeleteRelationExecute()
{
    const Visitor* asked = agent_.GetCurVisitor();
    if (asked == nullptr)
        return;
    const std::string id = asked->visitorID;
    if (!AskRecordsQuestion(50284, u"您确定要撤销此访客的名片吗？"))
        return;
    // Confirmed for this visitor: it may have gone, or another become current, meanwhile.
    Visitor* visitor = CurrentVisitorStill(id);
    if (visitor == nullptr)
        return;
    // A card with a valid id is related on the server, so the request goes there and the pane is
    // refreshed by CardRelationDone. Viewing is set because that handler refreshes in no other
    // mode.
    if (QuorlexHelper::IsValidCardId(Platform::Utf16ToUtf8(visitor->card.cid))) {
        if (manager_ == nullptr)
            return;
        manager_->OnDeleteContactRelationDone = std::bind_front(&TMainForm::OnDeleteContactRelationDoneImpl, this);
        manager_->DeleteContactRelation(visitor->visitorID, Platform::Utf16ToUtf8(visitor->cookieID));
        SetCardMode(Mode::Viewing);
        return;
    }
    // No valid id means there is no relation to revoke on the server, so the local card is simply
    // emptied.
    visitor->card = ContactDetail();
    ShowContactCard(&visitor->card);
}

// Asks whether to save, then acts on the state from before the question. If the edits belong to A
// and the pane has passed to B by the time the operator answers yes, they are saved for A and the
// pane of B is left alone. Answering no drops them.
void TMainForm::ResolveCardEdits()
{
    const std::string ownerId = FCardVisitorId;
    const Visitor* owner = agent_.FindVisitor(ownerId);
    // Taken before the box opens, because the fields may show another visitor's card when it
    // closes.
    const CardPaneRules::Input input = CardPaneInput();
    // Asked for the visitor the card belongs to, also when another one has just become current.
    if (FAskingEdits || owner == nullptr || !CardPaneRules::HasUnsavedEdits(input))
        return;
    const std::u16string ownerName = owner->GetDisplayName();
    // While the box is open, a change of tab or focus can lead back here; the flag stops a second
    // question about the same edits.
    FAskingEdits = true;
    const bool save = AskRecordsQuestion(50289, u"当前访客的名片信息已被修改，是否保存？");
    FAskingEdits = false;
    // The box ran the server's messages: the owner may have gone, another visitor's card may be shown.
    owner = agent_.FindVisitor(ownerId);
    if (save && owner == nullptr) {
        // Kept, not saved: nobody can take them now, and only the operator drops them.
        RestoreHeldCard(ownerId, ownerName, input);
        return;
    }
    if (save)
        SaveCardEdits(*owner, input.mode, input.shown);
    // The pane belongs to another visitor now, so neither its mode nor its text may be changed.
    if (FCardVisitorId != ownerId)
        return;
    if (FCardHeld) {
        ReleaseHeldCard();
        return;
    }
    // The fields show the stored card until the server confirms the save.
    SetCardMode(Mode::Viewing);
    ShowContactCard(owner != nullptr ? &owner->card : nullptr);
}

// Falls back to the id when the visitor is no longer in the model.
std::u16string TMainForm::CardOwnerName() const
{
    const Visitor* owner = agent_.FindVisitor(FCardVisitorId);
    return owner != nullptr ? owner->GetDisplayName() : Platform::Utf8ToUtf16(FCardVisitorId);
}

// Only the first call of a hold records the name and makes the connection; later calls just
// refresh the pane. The name is kept as a copy because the owner may be gone when HeldCardLine
// needs it.
void TMainForm::HoldCardEdits(const std::u16string& ownerName)
{
    if (!FCardHeld) {
        FCardHeldName = ownerName;
        FCardHeld = true;
        // A visitor who leaves is taken from the model only after her row has gone, maybe in the very
        // news that began the hold: the line follows once she has gone.
        connect(FQueueModel, &QAbstractItemModel::rowsRemoved, this, &TMainForm::ActionManagerContactCardUpdate,
                static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::UniqueConnection));
        // Serves the case where the row had already been removed before the connection was made.
        QMetaObject::invokeMethod(this, &TMainForm::ActionManagerContactCardUpdate, Qt::QueuedConnection);
    }
    ActionManagerContactCardUpdate();
}

// Puts the edits back after the box has closed on an owner who has left. The text comes from the
// snapshot, since the pane may show something else by now.
void TMainForm::RestoreHeldCard(const std::string& ownerId, const std::u16string& ownerName,
                                const CardPaneRules::Input& asked)
{
    // The stored card's bookkeeping beside the edits, as the pane showed them when asked.
    ContactDetail card = CardPaneRules::WithEdits(asked.stored, asked.shown);
    // The id is the one the pane had, because ShowContactCard decides by it whether the creator
    // and the times are shown.
    card.cid = asked.shown.cid;
    // Cleared so that HoldCardEdits below starts a new hold and records this owner's name.
    // FCardVisitorId is set before the filling, as the update at its end looks the owner up by it.
    FCardHeld = false;
    FCardVisitorId = ownerId;
    ShowContactCard(&card);
    SetCardMode(asked.mode);
    HoldCardEdits(ownerName);
}

// Ends the hold and hands the pane to the current visitor, or to nobody with an empty id. The new
// owner is set before the mode and the fields, because both of those calls run an update that
// reads it.
void TMainForm::ReleaseHeldCard()
{
    FCardHeld = false;
    const Visitor* visitor = agent_.GetCurVisitor();
    FCardVisitorId = visitor != nullptr ? visitor->visitorID : std::string();
    SetCardMode(Mode::Viewing);
    ShowContactCard(visitor != nullptr ? &visitor->card : nullptr);
    if (PageControl_VisitorActivity->currentWidget() == findChild<QWidget*>("TabSheetCard"))
        ShowCardTab(visitor);
}

// Empty without a hold. Otherwise the text depends on whether the owner is still in the model: if
// so, Save and Cancel are both offered, if not, only Cancel.
QString TMainForm::HeldCardLine() const
{
    if (!FCardHeld)
        return {};
    if (agent_.FindVisitor(FCardVisitorId) == nullptr)
        return Q(Language::AppLanguage::GetStringFormat(
            Language::UserText(50595, u"访客(0)已经离开，这张名片无法再保存。点“取消”放弃这些修改。"), FCardHeldName));
    return Q(Language::AppLanguage::GetStringFormat(
        Language::UserText(50596, u"这张名片属于访客(0)，该访客已不是当前访客。点“保存”仍会为其保存，点“取消”放弃这些修改。"),
        FCardHeldName));
}

void TMainForm::TabSheetCardExit()
{
    // Held edits wait for the operator's own Save or Cancel.
    if (FCardHeld)
        return;
    // This runs from Qt signals, and an exception must not pass through Qt's event handling.
    try {
        ResolveCardEdits();
    } catch (const std::exception&) {
        // Leaving the tab never fails.
    }
}

// Without a manager the list stays as it was, and a category can still be typed.
void TMainForm::ComboBoxCategoryDropDown()
{
    if (manager_ != nullptr)
        SearchForms::Refill(findChild<QComboBox*>("ComboBoxCategory"), CRMTextList(manager_->GetContactCategoryList()));
}

void TMainForm::ComboBoxCountryDropDown()
{
    SearchForms::Refill(findChild<QComboBox*>("ComboBoxCountry"), Region::GetCountryList());
}

void TMainForm::ComboBoxProvinceDropDown()
{
    SearchForms::Refill(findChild<QComboBox*>("ComboBoxProvince"),
              Region::GetProvinceList(TrimmedText(findChild<QComboBox*>("ComboBoxCountry"))));
}

void TMainForm::ComboBoxCityDropDown()
{
    // City lists are offered only under the two Chinese interface languages. Under others the list
    // is left alone and the city is typed.
    const std::int32_t language = Language::InterfaceLanguage();
    if (language != Language::LANG_CHS && language != Language::LANG_CHS_TW)
        return;
    SearchForms::Refill(findChild<QComboBox*>("ComboBoxCity"),
              Region::GetCityList(TrimmedText(findChild<QComboBox*>("ComboBoxProvince"))));
}

// The argument serves to tell whose answer this is; the text shown is taken from the visitor in
// the model. An answer for a visitor who is no longer current changes nothing.
void TMainForm::OnGetContactDetailImpl(ContactDetail card, bool ok)
{
    Visitor* visitor = agent_.GetCurVisitor();
    if (!ok) {
        // A failure is reported if it concerns the current visitor, or if its id is -1 and so
        // names no visitor.
        if (visitor != nullptr && (card.vid == u"-1" || Platform::Utf16ToUtf8(card.vid) == visitor->visitorID))
            ShowRecordsFailure();
        return;
    }
    if (visitor == nullptr || Platform::Utf16ToUtf8(card.vid) != visitor->visitorID)
        return;
    // The model holds the card now; fields being edited keep the operator's text.
    if (FCardMode == Mode::Viewing)
        ShowContactCard(&visitor->card);
    else
        ActionManagerContactCardUpdate();
}

// Shared end of both kinds of save. The mode the save was made in is compared with the present
// one, because the operator may have started something else before the answer came.
void TMainForm::CardSaveDone(const std::string& visitorId, bool ok, Mode savedIn, std::int32_t failureTextId,
                             const char16_t* failureText)
{
    // A failure keeps the mode, so the operator can try again.
    if (!ok) {
        ShowRecordsNotice(failureTextId, failureText);
        return;
    }
    // Only the answer to the held edits themselves ends the hold; one for another visitor or the
    // other kind of save must not discard them.
    if (FCardHeld && visitorId == FCardVisitorId && FCardMode == savedIn) {
        ReleaseHeldCard();
        return;
    }
    Visitor* visitor = agent_.GetCurVisitor();
    if (visitor == nullptr || visitor->visitorID != visitorId)
        return;
    // After a direct save the mode still equals savedIn, so editing ends and the card is shown.
    // After ResolveCardEdits it is already Viewing and only the display is renewed. If a Modifying
    // save is confirmed while a new card is being typed, both tests fail and the typed text
    // survives.
    if (FCardMode == savedIn)
        SetCardMode(Mode::Viewing);
    if (FCardMode == Mode::Viewing)
        ShowContactCard(&visitor->card);
}

void TMainForm::OnSaveContactDoneImpl(std::string visitorId, bool ok, std::int32_t action)
{
    // The same event reports the trusted visitor's memo (action 5).
    if (action == kSaveCardAction)
        CardSaveDone(visitorId, ok, Mode::Modifying, 50281, u"保存名片信息失败，请重试！");
    else if (action == kSaveMemoAction)
        MemoSaveDone(visitorId, ok);
}

void TMainForm::OnSaveNewContactDoneImpl(std::string visitorId, bool ok)
{
    // This handler serves one answer; SaveCardEdits sets it again with each new card it sends.
    if (manager_ != nullptr)
        manager_->OnSaveNewContactDone = nullptr;
    CardSaveDone(visitorId, ok, Mode::Creating, 50290, u"无法保存新建的名片信息，请重试！");
}

// Shared end of giving and revoking a card. The result names no visitor, so the current one's card
// is shown, and only in Viewing mode, to leave edits alone. The event is cleared first, on failure
// too, as each request sets its own handler.
void TMainForm::CardRelationDone(Event<bool>& event, bool ok, std::int32_t failureTextId, const char16_t* failureText)
{
    event = nullptr;
    if (!ok) {
        ShowRecordsNotice(failureTextId, failureText);
        return;
    }
    if (Visitor* visitor = agent_.GetCurVisitor(); visitor != nullptr && FCardMode == Mode::Viewing)
        ShowContactCard(&visitor->card);
}

void TMainForm::OnRelateContactDoneImpl(bool ok)
{
    if (manager_ != nullptr)
        CardRelationDone(manager_->OnRelateContactDone, ok, 50283, u"无法将名片信息赋予给访客，请重试！");
}

void TMainForm::OnDeleteContactRelationDoneImpl(bool ok)
{
    if (manager_ != nullptr)
        CardRelationDone(manager_->OnDeleteContactRelationDone, ok, 50285, u"无法撤销此访客的名片，请重试！");
}

} // namespace Kelmaride::Quorlex
