/*
 * Provides two dialogs that serve either chat subjects or card categories, chosen by a kind: one
 * edits a single entry, the other the whole list. The manager form loads the record manager's list
 * into its widget when shown, and add, delete, rename and move change only that widget. OK uploads
 * all rows at once if the operator may edit them, and the form stays open until the reply: success
 * closes it, failure shows a notice and allows another try. While uploading_ is set, adding,
 * deleting, renaming and a second OK are refused.
 */
#include "ui/records/picklistforms.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/appconfig.h"
#include "app/applanguage.h"
#include "app/evalueconfig.h"
#include "app/functions.h"
#include "app/quorlexbuilder.h"
#include "crm/crmmanager.h"
#include "platform/messagebox.h"
#include "platform/modalresult.h"
#include "ui/common/components.h"
#include "ui/common/translateform.h"
#include "ui/records/picklistrules.h"

namespace Kelmaride::Quorlex {

namespace {

using Ui::Named;
using Ui::Q;

// Length limit for an entry, applied where it is typed, in the view form's field.
constexpr int kMaxEntry = 50;

// What tells the two lists apart.
struct KindTexts
{
    const char* viewName;
    int viewTag;
    const char* viewCaption;
    int labelTag;
    const char* labelText;
    // OK comes before cancel by position, though the numbers do not run the same way in both
    // lists: 70203 and 70202 for subjects, 66002 and 66003 for categories.
    int viewOkTag;
    int viewCancelTag;
    // Used both as the form's component name and as the section FormShow passes to the translator.
    const char* managerName;
    int managerTag;
    const char* managerCaption;
    // In the order of the manager form's Button1 to Button5.
    int addTag, deleteTag, updateTag, okTag, cancelTag;
    // An ID and its built-in text go to Language::UserText as a pair: first the name suggested for
    // a new entry, then the notice for a failed upload.
    int presetId;
    const char16_t* preset;
    int failureId;
    const char16_t* failure;
};

// The values are matched to the fields by position. A field inserted in the middle of KindTexts
// shifts all that follow, and between neighbouring ints the compiler would not notice.
constexpr KindTexts kSubjectTexts{"ChatTitleViewForm",
                                  70200,
                                  "对话主题",
                                  70201,
                                  "主题:",
                                  70203,
                                  70202,
                                  "ChatTitleManagerForm",
                                  70000,
                                  "对话主题管理",
                                  70003,
                                  70004,
                                  70005,
                                  70006,
                                  70007,
                                  50028,
                                  u"新建对话主题",
                                  50027,
                                  u"设置对话主题失败，请重试！"};
constexpr KindTexts kCategoryTexts{"CardCategoryViewForm",
                                   66000,
                                   "名片分类",
                                   66001,
                                   "分类:",
                                   66002,
                                   66003,
                                   "CardCategoryManagerForm",
                                   65000,
                                   "名片分类管理",
                                   65001,
                                   65002,
                                   65003,
                                   65004,
                                   65005,
                                   50014,
                                   u"新建名片分类",
                                   50013,
                                   u"无法保存名片分类信息，请重试！"};

// Any kind other than ChatSubject gets the category texts, so a third kind would need its own
// branch here. The reference is to a constant and stays valid for the whole run.
const KindTexts& TextsOf(TPickListViewForm::Kind kind)
{
    return kind == TPickListViewForm::Kind::ChatSubject ? kSubjectTexts : kCategoryTexts;
}

std::u16string Quoted(const QString& name)
{
    return u"\"" + name.toStdU16String() + u"\"";
}

// Keeps the order, because a row's position in the widget is its position in the list that OK
// uploads.
QStringList ToQt(const CRMTextList& list)
{
    QStringList out;
    for (const std::string& entry : list)
        out.append(QString::fromStdString(entry));
    return out;
}

// The manager form's initial ask_ function. It runs the view form modally and returns the trimmed
// text; cancel, Escape and the window's close button all give nullopt, which callers take as no
// change.
std::optional<QString> AskWithViewForm(TPickListViewForm::Kind kind, const QString& preset, QWidget* owner)
{
    TPickListViewForm view(kind, owner);
    view.SetText(preset);
    if (view.exec() != Platform::mrOk)
        return std::nullopt;
    return view.GetText();
}

// Without a language object the built-in captions stay. The section is widened from Latin-1, which
// suits the ASCII component names passed in.
void Translate(QWidget* form, const char* section)
{
    if (Language::TheAppLanguage != nullptr)
        Language::TranslateForm(*Language::TheAppLanguage, form, QString::fromLatin1(section).toStdU16String());
}

} // namespace

TPickListViewForm::TPickListViewForm(Kind kind, QWidget* owner) : QDialog(owner)
{
    const KindTexts& texts = TextsOf(kind);
    Ui::SetComponent(this, texts.viewName, texts.viewTag);
    setWindowTitle(QString::fromUtf8(texts.viewCaption));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    auto* label = Ui::NewLabel(this, "LabeledEdit15Label", texts.labelTag, QString::fromUtf8(texts.labelText));
    LabeledEdit15 = Named(new QLineEdit(this), "LabeledEdit15");
    Ui::LimitEditLength(*LabeledEdit15, kMaxEntry);
    LabeledEdit15->setMinimumWidth(260);
    label->setBuddy(LabeledEdit15);
    Button1 = Named(new QPushButton(QStringLiteral("确定"), this), "Button1", texts.viewOkTag);
    Button1->setDefault(true);
    Button2 = Named(new QPushButton(QStringLiteral("取消"), this), "Button2", texts.viewCancelTag);
    auto* layout = new QVBoxLayout(this);
    // Ties the dialog's size to the layout's size hint, so a longer translated caption enlarges it
    // and the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(label);
    layout->addWidget(LabeledEdit15);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    layout->addLayout(buttons);
    connect(LabeledEdit15, &QLineEdit::textChanged, this,
            [this] { Button1->setEnabled(!LabeledEdit15->text().trimmed().isEmpty()); });
    // Repeats the blank test on the trimmed text, so this click cannot end in mrOk with an empty
    // entry.
    connect(Button1, &QPushButton::clicked, this, [this] {
        if (!GetText().isEmpty())
            done(Platform::mrOk);
    });
    connect(Button2, &QPushButton::clicked, this, [this] { done(Platform::mrCancel); });
    // The field starts empty and textChanged has not fired yet, so the button is disabled by hand.
    // SetText with a non-blank preset then enables it through the connection above.
    Button1->setEnabled(false);
    // showEvent translates with this section. It repeats viewName from KindTexts as a UTF-16
    // literal, so a rename has to change both.
    section_ = kind == Kind::ChatSubject ? u"ChatTitleViewForm" : u"CardCategoryViewForm";
}

void TPickListViewForm::showEvent(QShowEvent* event)
{
    if (!event->spontaneous() && Language::TheAppLanguage != nullptr)
        Language::TranslateForm(*Language::TheAppLanguage, this, section_);
    QDialog::showEvent(event);
}

// Trimmed here and again in GetText, so blanks around an entry do not reach the caller.
void TPickListViewForm::SetText(const QString& text)
{
    LabeledEdit15->setText(text.trimmed());
}

QString TPickListViewForm::GetText() const
{
    return LabeledEdit15->text().trimmed();
}

// UP, Down, Edit1 and Button6 are created only for subjects, so code that uses them must first
// know that Subjects() holds. The manager has to outlive the form, because events_ clears a slot
// inside it when released.
TPickListManagerForm::TPickListManagerForm(Kind kind, TCRMManager& manager, const Operator* me, QWidget* owner)
    : QDialog(owner), kind_(kind), manager_(manager), me_(me), ask_(AskWithViewForm)
{
    const KindTexts& texts = TextsOf(kind);
    Ui::SetComponent(this, texts.managerName, texts.managerTag);
    setWindowTitle(QString::fromUtf8(texts.managerCaption));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    ListBox1 = Named(new QListWidget(this), "ListBox1");
    Button1 = Named(new QPushButton(QStringLiteral("添加"), this), "Button1", texts.addTag);
    Button2 = Named(new QPushButton(QStringLiteral("删除"), this), "Button2", texts.deleteTag);
    Button3 = Named(new QPushButton(QStringLiteral("修改"), this), "Button3", texts.updateTag);
    Button4 = Named(new QPushButton(QStringLiteral("确定"), this), "Button4", texts.okTag);
    Button4->setDefault(true);
    Button5 = Named(new QPushButton(QStringLiteral("取消"), this), "Button5", texts.cancelTag);

    auto* side = new QVBoxLayout;
    side->addWidget(Button1);
    side->addWidget(Button2);
    side->addWidget(Button3);
    if (Subjects()) {
        UP = Named(new QToolButton(this), "UP");
        UP->setArrowType(Qt::UpArrow);
        Down = Named(new QToolButton(this), "Down");
        Down->setArrowType(Qt::DownArrow);
        auto* moves = new QHBoxLayout;
        moves->addWidget(UP);
        moves->addWidget(Down);
        side->addLayout(moves);
        connect(UP, &QToolButton::clicked, this, [this] { UpClick(); });
        connect(Down, &QToolButton::clicked, this, [this] { DownClick(); });
    }
    side->addStretch();
    auto* top = new QHBoxLayout;
    top->addWidget(ListBox1, 1);
    top->addLayout(side);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    if (Subjects()) {
        Edit1 = Named(new QLineEdit(this), "Edit1");
        Button6 = Named(new QPushButton(QStringLiteral("设为默认"), this), "Button6", 70002);
        auto* defaults = new QHBoxLayout;
        defaults->addWidget(Ui::NewLabel(this, "Label1", 70001, QStringLiteral("默认主题")));
        defaults->addWidget(Edit1, 1);
        defaults->addWidget(Button6);
        layout->addLayout(defaults);
        connect(Button6, &QPushButton::clicked, this, [this] { Button6Click(); });
        // FormCreate: the buttons that change the list only for those who may, and the stored default.
        for (QPushButton* button : {Button1, Button2, Button3})
            button->setVisible(MayEdit());
        Edit1->setText(QString::fromStdString(AppConfig::GetEvalueConfig().GetDefaultEvalueTopic()));
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button4);
    buttons->addWidget(Button5);
    layout->addLayout(buttons);
    resize(360, 320);

    connect(Button1, &QPushButton::clicked, this, [this] { ActionAddExecute(); });
    connect(Button2, &QPushButton::clicked, this, [this] { ActionDeleteExecute(); });
    connect(Button3, &QPushButton::clicked, this, [this] { ActionUpdateExecute(); });
    connect(Button4, &QPushButton::clicked, this, [this] { ActionOKExecute(); });
    connect(Button5, &QPushButton::clicked, this, [this] { done(Platform::mrCancel); });
    connect(ListBox1, &QListWidget::currentRowChanged, this, [this] { UpdateActions(); });
    // A double click bypasses the button, so its conditions are tested here. UpdateActions first
    // brings Button3 in line with the current row; MayEdit is asked separately because a hidden
    // button can still be enabled.
    connect(ListBox1, &QListWidget::itemDoubleClicked, this, [this] {
        UpdateActions();
        if (Button3->isEnabled() && MayEdit())
            ActionUpdateExecute();
    });
    // No row is selected yet, so delete and rename start out disabled.
    UpdateActions();
}

// The members still have work to do here: if the form is destroyed without passing through done,
// their destructors give back the manager's slot and the wait cursor.
TPickListManagerForm::~TPickListManagerForm() = default;

void TPickListManagerForm::showEvent(QShowEvent* event)
{
    if (!event->spontaneous())
        FormShow();
    QDialog::showEvent(event);
}

// Takes the upload reply slot for this kind, which done releases on closing, and replaces the rows
// with the manager's current list. Edits left over from an earlier show are discarded and nothing
// is selected.
void TPickListManagerForm::FormShow()
{
    Translate(this, TextsOf(kind_).managerName);
    if (Subjects())
        events_.Take(manager_.OnUpdateChatSubjectDone, [this](bool ok) { OnUploadDoneImpl(ok); });
    else
        events_.Take(manager_.OnUpdateContactCategoryDone, [this](bool ok) { OnUploadDoneImpl(ok); });
    SetEntries(ToQt(Subjects() ? manager_.GetChatSubjectList() : manager_.GetContactCategoryList()), -1);
    UpdateActions();
}

// Categories may be edited by everyone; for subjects the rules decide from the operator.
bool TPickListManagerForm::MayEdit() const
{
    return !Subjects() || PickListRules::MayEditSubjects(me_);
}

// The widget is the only store of the working list. Add, rename and move take this copy, change it
// and write it back through SetEntries.
QStringList TPickListManagerForm::Entries() const
{
    QStringList entries;
    for (int row = 0; row < ListBox1->count(); ++row)
        entries.append(ListBox1->item(row)->text());
    return entries;
}

// Gives -1 when no row is current, which the handlers treat as no selection.
int TPickListManagerForm::SelectedRow() const
{
    return ListBox1->currentRow();
}

// clear loses the current row, so the row to select is passed in and set last; -1 selects nothing.
// A caller passing SelectedRow() is fine, since the argument is evaluated before clear runs.
void TPickListManagerForm::SetEntries(const QStringList& entries, int selected)
{
    ListBox1->clear();
    ListBox1->addItems(entries);
    ListBox1->setCurrentRow(selected);
}

void TPickListManagerForm::Notice(const std::u16string& text)
{
    ShowMessageBox(text, u"", Platform::MB_OK | Platform::MB_ICONINFORMATION);
}

void TPickListManagerForm::ActionAddExecute()
{
    if (uploading_ || !MayEdit())
        return;
    const KindTexts& texts = TextsOf(kind_);
    const std::optional<QString> name = ask_(kind_, Q(Language::UserText(texts.presetId, texts.preset)), this);
    if (!name || name->trimmed().isEmpty())
        return;
    QStringList entries = Entries();
    // False means the name is already in the list. Only the copy was handed over, so the widget
    // still shows the old rows.
    if (!PickListRules::Add(entries, name->trimmed())) {
        Notice(Quoted(name->trimmed()) + Language::UserText(50015, u"已存在！"));
        return;
    }
    // The selection stays on the row it was on and does not jump to the new entry.
    SetEntries(entries, SelectedRow());
    UpdateActions();
}

void TPickListManagerForm::ActionDeleteExecute()
{
    const int row = SelectedRow();
    if (uploading_ || !MayEdit() || row < 0)
        return;
    const std::u16string question = Language::UserText(50016, u"确定删除") + Quoted(ListBox1->item(row)->text()) + u"?";
    if (ShowMessageBox(question, u"", Platform::MB_OKCANCEL | Platform::MB_ICONQUESTION) != Platform::IDOK)
        return;
    // Removes the row from the widget only; the record manager learns of it when OK uploads the
    // list.
    delete ListBox1->takeItem(row);
    UpdateActions();
}

void TPickListManagerForm::ActionUpdateExecute()
{
    const int row = SelectedRow();
    if (uploading_ || !MayEdit() || row < 0)
        return;
    const std::optional<QString> name = ask_(kind_, ListBox1->item(row)->text(), this);
    // The list may have changed under a reply that came while the view dialog was open.
    if (!name || name->trimmed().isEmpty() || row >= ListBox1->count())
        return;
    QStringList entries = Entries();
    // Only a duplicate is reported. Any other result goes on to rewrite the rows, with the
    // selection back on the edited row.
    if (PickListRules::Modify(entries, row, name->trimmed()) == PickListRules::Rename::Duplicate) {
        Notice(Quoted(name->trimmed()) + Language::UserText(50015, u"已存在！"));
        return;
    }
    SetEntries(entries, row);
    UpdateActions();
}

void TPickListManagerForm::UpClick()
{
    QStringList entries = Entries();
    // MoveUp reorders entries in place and returns the row to select. SetEntries takes entries by
    // reference, so it sees the new order whichever argument is evaluated first.
    SetEntries(entries, PickListRules::MoveUp(entries, SelectedRow()));
}

// Mirror of UpClick: the selection follows the moved entry to the row MoveDown returns.
void TPickListManagerForm::DownClick()
{
    QStringList entries = Entries();
    SetEntries(entries, PickListRules::MoveDown(entries, SelectedRow()));
}

// Only copies the selected subject into the default field; it is stored when OK runs, and cancel
// leaves the stored default as it was.
void TPickListManagerForm::Button6Click()
{
    const int row = SelectedRow();
    if (row < 0) {
        Notice(Language::UserText(50031, u"请选择一个主题项"));
        return;
    }
    Edit1->setText(ListBox1->item(row)->text());
}

void TPickListManagerForm::ActionOKExecute()
{
    if (uploading_)
        return;
    CRMTextList list;
    for (const QString& entry : Entries())
        list.push_back(entry.toStdString());
    if (Subjects()) {
        // Stored before the rights check, so an operator who may not edit the subjects can still
        // change the default; the form then closes without an upload. The new default also stays
        // when a later upload fails.
        AppConfig::GetEvalueConfig().SetDefaultEvalueTopic(Edit1->text().toStdString());
        QuorlexBuilder::GetInstance().GetLoger().Debug("UpdateChatSubject.Send1", "onsend");
        if (!MayEdit()) {
            done(Platform::mrOk);
            return;
        }
    }
    // Set before the manager is called: OnUploadDoneImpl ignores replies while the flag is clear,
    // so one delivered during the call would otherwise be lost.
    uploading_ = true;
    UpdateActions();
    if (Subjects())
        manager_.UpdateChatSubjects(list);
    else
        manager_.UpdateContactCategories(list);
}

// Ignores a reply the form is not waiting for. On failure the form stays open with its rows
// intact, so OK can be pressed again.
void TPickListManagerForm::OnUploadDoneImpl(bool ok)
{
    if (!uploading_)
        return;
    // Cleared first, so the wait cursor is gone and the buttons are back before the failure notice
    // opens.
    uploading_ = false;
    UpdateActions();
    if (ok) {
        done(Platform::mrOk);
        return;
    }
    const KindTexts& texts = TextsOf(kind_);
    Notice(Language::UserText(texts.failureId, texts.failure));
}

// Derives cursor and buttons from uploading_ and the selection. During an upload all four buttons
// are off; otherwise add and OK are on, and delete and rename need a row. Button5 is left alone,
// so the user can still cancel while waiting.
void TPickListManagerForm::UpdateActions()
{
    cursor_.Set(uploading_);
    const bool row = SelectedRow() >= 0;
    Button1->setEnabled(!uploading_);
    Button4->setEnabled(!uploading_);
    Button2->setEnabled(row && !uploading_);
    Button3->setEnabled(row && !uploading_);
}

// Escape and the window's close button also arrive here, through QDialog's reject. The slot is
// released before the base call, so the opener's handlers can be bound again before exec returns.
// Closing does not recall an upload already sent; its reply no longer reaches this form.
void TPickListManagerForm::done(int result)
{
    uploading_ = false;
    cursor_.Set(false);
    events_.Release();
    QDialog::done(result);
}

} // namespace Kelmaride::Quorlex
