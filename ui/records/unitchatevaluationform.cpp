/*
 * Runs the dialog in which ended chats are graded. Prepare sets the mode and shows the first chat,
 * ShowItem copies a list entry and fills the fields from its visitor, and OK sends the fields
 * through replies_. A successful answer takes the chat off the waiting list and then moves on to
 * the next one or closes the dialog. Between sending and the answer busy_ blocks navigation and a
 * second send; closing ends that state too, so no answer reaches a closed dialog.
 */
#include "ui/records/unitchatevaluationform.h"

#include <functional>
#include <utility>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/appconfig.h"
#include "app/applanguage.h"
#include "app/cppwebbrowserhelper.h"
#include "app/evalueconfig.h"
#include "app/quorlexhelper.h"
#include "business/activity.h"
#include "business/chatinfo.h"
#include "business/visitor.h"
#include "crm/crmmanager.h"
#include "platform/messagebox.h"
#include "platform/modalresult.h"
#include "platform/qt/cppwebbrowser.h"
#include "platform/text.h"
#include "ui/common/components.h"
#include "ui/common/elidinglabel.h"
#include "ui/common/translateform.h"
#include "ui/records/evaluationreplies.h"

namespace Kelmaride::Quorlex {

namespace {

using Ui::Named;
using Ui::Q;

constexpr int kFormTag = 69000;
constexpr int kGradeTextTag = 69100;
constexpr int kMaxCommentLength = 200;
constexpr int kFormWidthPx = 460;
constexpr int kChatTextHeightPx = 260;
constexpr int kCommentLines = 4;

// The position in this array is the grade itself: ShowItem selects by visitor->chatGrade and OK
// sends the selected index as chat.gra. Inserting or reordering entries would change the meaning
// of grades already given.
constexpr const char16_t* kGrades[] = {u"待定", u"无价值", u"有价值", u"很有价值"};
constexpr int kGradeCount = static_cast<int>(std::size(kGrades));

// A drop-down list that tells before it drops down, so its items can be refilled first.
class DropDownList : public QComboBox
{
public:
    DropDownList(QWidget* parent, std::function<void()> dropDown) : QComboBox(parent), dropDown_(std::move(dropDown)) {}

    void showPopup() override
    {
        // Has to come first: the base class opens the popup with the items present at that moment.
        dropDown_();
        QComboBox::showPopup();
    }

private:
    std::function<void()> dropDown_;
};

QPushButton* NewButton(QWidget* parent, const char* name, int tag, const char16_t* text)
{
    return Named(new QPushButton(QString::fromUtf16(text), parent), name, tag);
}

} // namespace

// replies_ is bound to the object ownReplies_ points to, which works because the header declares
// ownReplies_ first and members are initialised in declaration order.
TChatEvaluationForm::TChatEvaluationForm(BusinessAgent& agent, TCRMManager& manager, QWidget* owner)
    : QDialog(owner), agent_(agent), manager_(manager), ownReplies_(std::make_unique<EvaluationReplies>(manager)),
      replies_(*ownReplies_)
{
    BuildLayout();
}

TChatEvaluationForm::TChatEvaluationForm(BusinessAgent& agent, TCRMManager& manager, EvaluationReplies& replies,
                                         QWidget* owner)
    : QDialog(owner), agent_(agent), manager_(manager), replies_(replies)
{
    BuildLayout();
}

// FormClose may update the buttons through SetBusy, so it has to run here, while the child widgets
// still exist.
TChatEvaluationForm::~TChatEvaluationForm()
{
    // Closed without done() (destroyed while shown): the reply and the cursor are still ours.
    FormClose();
    // Before Qt takes the form's children down: the engine may still reach a view while its page goes.
    Platform::DestroyBrowsersIn(*this);
}

void TChatEvaluationForm::BuildLayout()
{
    Ui::SetComponent(this, "ChatEvaluationForm", kFormTag);
    setWindowTitle(QStringLiteral("对话评估"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    auto* layout = new QVBoxLayout(this);
    // The dialog takes the size of what it shows: mode 0 is shorter by the chat text.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    GroupBox1 = Named(new QGroupBox(QStringLiteral("评估选项"), this), "GroupBox1", 69001);
    auto* grid = new QGridLayout(GroupBox1);
    auto* subjectLabel = Ui::NewLabel(GroupBox1, "Label23", 69004, QStringLiteral("主题:"));
    ComboBoxTitle = Named(new DropDownList(GroupBox1, [this] { ComboBoxTitleDropDown(); }), "ComboBoxTitle");
    ComboBoxTitle->setToolTip(QStringLiteral("对当前历史对话进行归类整理"));
    Ui::KeepComboNarrow(*ComboBoxTitle);
    subjectLabel->setBuddy(ComboBoxTitle);
    Button6 = NewButton(GroupBox1, "Button6", 69011, u"管理");
    auto* gradeLabel = Ui::NewLabel(GroupBox1, "Label16", 69002, QStringLiteral("评估:"));
    // Its items are translated by the Tag plus their index.
    ComboBoxValue = Named(new QComboBox(GroupBox1), "ComboBoxValue", kGradeTextTag);
    ComboBoxValue->setToolTip(QStringLiteral("对当前历史对话的重要性进行评估"));
    for (int index = 0; index < kGradeCount; ++index)
        ComboBoxValue->addItem(QString::fromUtf16(kGrades[index]));
    ComboBoxValue->setCurrentIndex(0);
    gradeLabel->setBuddy(ComboBoxValue);
    auto* commentLabel = Ui::NewLabel(GroupBox1, "Label11", 69003, QStringLiteral("备注:"));
    MemoChatMemo = Named(new QPlainTextEdit(GroupBox1), "MemoChatMemo");
    MemoChatMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Room for the comment lines, the frame above and below, and 8 pixels of margin: with a line
    // spacing of 16 and a frame of 1 this is 16 * 4 + 2 * 1 + 8 = 74 pixels.
    MemoChatMemo->setFixedHeight(MemoChatMemo->fontMetrics().lineSpacing() * kCommentLines +
                                 2 * MemoChatMemo->frameWidth() + 8);
    Ui::LimitMemoLength(*MemoChatMemo, kMaxCommentLength);
    commentLabel->setBuddy(MemoChatMemo);
    grid->addWidget(subjectLabel, 0, 0);
    grid->addWidget(ComboBoxTitle, 0, 1);
    grid->addWidget(Button6, 0, 2);
    grid->addWidget(gradeLabel, 1, 0);
    grid->addWidget(ComboBoxValue, 1, 1, 1, 2);
    grid->addWidget(commentLabel, 2, 0, Qt::AlignTop);
    grid->addWidget(MemoChatMemo, 2, 1, 1, 2);
    grid->setColumnStretch(1, 1);
    layout->addWidget(GroupBox1);

    GroupBox3 = Named(new QGroupBox(QStringLiteral("对话内容"), this), "GroupBox3", 69005);
    auto* chatLayout = new QVBoxLayout(GroupBox3);
    CppWebBrowser1 = Named(new Platform::TCppWebBrowser(GroupBox3), "CppWebBrowser1");
    CppWebBrowser1->SetScrollToEndOnLoad(true);
    CppWebBrowser1->setFixedSize(kFormWidthPx, kChatTextHeightPx);
    chatLayout->addWidget(CppWebBrowser1);
    layout->addWidget(GroupBox3);

    Panel_Navegation = Named(new QWidget(this), "Panel_Navegation");
    auto* navigation = new QHBoxLayout(Panel_Navegation);
    navigation->setContentsMargins(0, 0, 0, 0);
    Button_First = NewButton(Panel_Navegation, "Button_First", 69007, u"上一条");
    Button_Next = NewButton(Panel_Navegation, "Button_Next", 69008, u"下一条");
    navigation->addWidget(Button_First);
    navigation->addWidget(Button_Next);
    navigation->addStretch(1);
    layout->addWidget(Panel_Navegation);

    Panel_Enter = Named(new QWidget(this), "Panel_Enter");
    auto* enter = new QHBoxLayout(Panel_Enter);
    enter->setContentsMargins(0, 0, 0, 0);
    CheckBox1 = Named(new QCheckBox(QStringLiteral("对话结束时弹出该对话框"), Panel_Enter), "CheckBox1", 69009);
    Button_Enter = NewButton(Panel_Enter, "Button_Enter", 69012, u"确定");
    Button_Enter->setDefault(true);
    Button2 = NewButton(Panel_Enter, "Button2", 69013, u"取消");
    enter->addWidget(CheckBox1);
    enter->addStretch(1);
    enter->addWidget(Button_Enter);
    enter->addWidget(Button2);
    layout->addWidget(Panel_Enter);

    connect(Button6, &QPushButton::clicked, this, [this] { ActionManageChatSubjectExecute(); });
    connect(Button_First, &QPushButton::clicked, this, [this] { Button_First_Click(); });
    connect(Button_Next, &QPushButton::clicked, this, [this] { Button_Next_Click(); });
    connect(Button_Enter, &QPushButton::clicked, this, [this] { ActionOKExecute(); });
    connect(Button2, &QPushButton::clicked, this, [this] { ActionCancelExecute(); });
}

int TChatEvaluationForm::ShowEvaluation(const TWaitForEvalue& item, int mode)
{
    Prepare(item, mode);
    // exec runs an event loop of its own, so the evaluation's answer and ListChanged can come in
    // before this returns; the result is the value given to done.
    return exec();
}

void TChatEvaluationForm::Prepare(const TWaitForEvalue& item, int mode)
{
    // Any value other than kOneChat counts as the waiting list, so mode_ holds one of the two
    // constants.
    mode_ = mode == kOneChat ? kOneChat : kWaitingList;
    // Arms FormClose: from now on the first close stores the check box.
    closed_ = false;
    GroupBox3->setVisible(mode_ == kWaitingList);
    Panel_Navegation->setVisible(mode_ == kWaitingList);
    FillSubjects();
    CheckBox1->setChecked(AppConfig::GetEvalueConfig().GetChatEndBeginEvalue());
    Language::TranslateToAppLanguage(this);
    // Comes last because it depends on the steps above: ShowPage reads mode_, and the subject is
    // picked from the list just filled.
    ShowItem(&item);
}

void TChatEvaluationForm::ShowItem(const TWaitForEvalue* item)
{
    hasItem_ = item != nullptr;
    item_ = item != nullptr ? *item : TWaitForEvalue();
    const Visitor* visitor = hasItem_ ? agent_.FindVisitor(Platform::Utf16ToUtf8(item_.visitorID)) : nullptr;
    if (visitor == nullptr) {
        // Also reached when an item was given but its visitor is no longer found. With the flag
        // cleared ShownIndex returns -1, which disables both navigation buttons, and OK is
        // disabled as well.
        hasItem_ = false;
        setWindowTitle(Q(Language::UserText(50026, u"现在没有需要您评估的访客")));
        ComboBoxTitle->clear();
        ComboBoxValue->setCurrentIndex(-1);
        MemoChatMemo->clear();
        ShowPage(u"");
        UpdateButtons();
        return;
    }
    MemoChatMemo->setPlainText(Q(visitor->chatMemo));
    // A grade without an entry in the list shows as no selection: 0 to 3 select their item, while
    // 4 or -1 leave the box blank.
    ComboBoxValue->setCurrentIndex(visitor->chatGrade >= 0 && visitor->chatGrade < kGradeCount ? visitor->chatGrade
                                                                                                  : -1);
    ShowChatText(visitor);
    // The empty state clears the subjects, so a chat shown after it needs them again. When moving
    // from chat to chat the filled list is kept.
    if (ComboBoxTitle->count() == 0)
        FillSubjects();
    std::vector<std::string> subjects;
    for (int index = 0; index < ComboBoxTitle->count(); ++index)
        subjects.push_back(ComboBoxTitle->itemText(index).toStdString());
    ComboBoxTitle->setCurrentIndex(SubjectToSelect(subjects, visitor->chatSubject, visitor->question,
                                                   AppConfig::GetEvalueConfig().GetDefaultEvalueTopic()));
    // Only a listed chat has a caption in the waiting list; for another one the title is built
    // from its display name.
    const int index = ShownIndex();
    TWaitForEvalueList* list = agent_.GetWaitForEvalueList();
    if (index < 0 || list == nullptr)
        setWindowTitle(Ui::TitleText(Q(Language::AppLanguage::GetStringFormat(
            Language::UserText(50023, u"对访客(0)进行对话评估"), item_.displayName))));
    else
        setWindowTitle(Ui::TitleText(QString::fromStdString(list->GetCaption(index))));
    UpdateButtons();
}

int TChatEvaluationForm::SubjectToSelect(const std::vector<std::string>& subjects, const std::u16string& subject,
                                         const std::u16string& question, const std::string& defaultSubject)
{
    // The first non-empty text decides alone, and a later one is not tried when it is missing from
    // the list. With the subjects "Sales" and "Support", an empty subject and the question
    // "support" give 1; the subject "Other" gives -1 even if the question is "Sales".
    QString wanted = Q(subject);
    if (wanted.isEmpty())
        wanted = Q(question);
    if (wanted.isEmpty())
        wanted = QString::fromStdString(defaultSubject);
    if (wanted.isEmpty())
        return -1;
    for (std::size_t index = 0; index < subjects.size(); ++index)
        if (QString::fromStdString(subjects[index]).compare(wanted, Qt::CaseInsensitive) == 0)
            return static_cast<int>(index);
    return -1;
}

void TChatEvaluationForm::ShowChatText(const Visitor* visitor)
{
    // The page shows all the visitor's chats and not just the one being graded: the finished ones
    // in their stored order, then the current one if there is one. In mode 0 ShowPage drops the
    // text.
    std::u16string body;
    for (const ChattingActivity* chat : visitor->finishedChats)
        body += chat->ToHtml();
    if (visitor->currentChat != nullptr)
        body += visitor->currentChat->ToHtml();
    ShowPage(body);
}

void TChatEvaluationForm::ShowPage(const std::u16string& body)
{
    // Mode 0 shows no chat text: nothing to write.
    if (mode_ == kWaitingList)
        CppWebBrowserHelper::ShowHtml(*CppWebBrowser1, kChatTextFile, QuorlexHelper::WrapHtmlPage(body));
}

void TChatEvaluationForm::FillSubjects()
{
    // Qt makes the first item added to an empty combo box the current one, so a caller has to set
    // the index it wants after this.
    ComboBoxTitle->clear();
    for (const std::string& subject : manager_.GetChatSubjectList())
        ComboBoxTitle->addItem(QString::fromStdString(subject));
}

void TChatEvaluationForm::ComboBoxTitleDropDown()
{
    // The subject shown stays chosen when the refilled list still holds it.
    const QString shown = ComboBoxTitle->currentText();
    FillSubjects();
    // findText gives -1 for a subject that has gone from the list, which leaves nothing selected.
    // This match ignores case, as SubjectToSelect does.
    ComboBoxTitle->setCurrentIndex(shown.isEmpty() ? -1 : ComboBoxTitle->findText(shown, Qt::MatchFixedString));
}

int TChatEvaluationForm::ShownIndex() const
{
    const TWaitForEvalueList* list = agent_.GetWaitForEvalueList();
    // The empty state and a missing list both count as not listed.
    return hasItem_ && list != nullptr ? list->IndexOfChat(item_.chatID) : -1;
}

const TWaitForEvalue* TChatEvaluationForm::FirstWaiting() const
{
    // Without an OpenElsewhere handler no chat is skipped. The entry returned stays the list's own
    // and may be freed when the list changes, so it is to be passed to ShowItem at once, which
    // copies it.
    const TWaitForEvalueList* list = agent_.GetWaitForEvalueList();
    for (int index = 0; list != nullptr && index < list->Count(); ++index)
        if (!OpenElsewhere || !OpenElsewhere(list->GetChatId(index)))
            return list->GetItem(index);
    return nullptr;
}

// A chat that is still listed stays on display with what the user has typed, and just the buttons
// are updated, as its neighbours may have changed. The empty state has index -1 too, so a dialog
// with nothing to show picks up the first chat that comes in.
void TChatEvaluationForm::ListChanged()
{
    // While an evaluation is outstanding the chat shown is the one the reply is about.
    if (!busy_ && mode_ == kWaitingList && ShownIndex() < 0)
        ShowItem(FirstWaiting());
    else
        UpdateButtons();
}

void TChatEvaluationForm::UpdateButtons()
{
    const TWaitForEvalueList* list = agent_.GetWaitForEvalueList();
    // Button_First goes back by one chat, not to the start of the list. With three chats waiting
    // it is enabled at index 1 and 2, and Button_Next at 0 and 1; a chat that is not listed has -1
    // and enables neither.
    const int index = ShownIndex();
    // While an evaluation is outstanding the chat shown is the one the reply is about.
    Button_First->setEnabled(!busy_ && index > 0);
    Button_Next->setEnabled(!busy_ && index >= 0 && list != nullptr && index < list->Count() - 1);
    Button_Enter->setEnabled(!busy_ && hasItem_);
}

void TChatEvaluationForm::ShowListed(int index)
{
    const TWaitForEvalueList* list = agent_.GetWaitForEvalueList();
    if (list == nullptr)
        return;
    // When the list has no entry at the index, the chat on display stays.
    if (const TWaitForEvalue* item = list->GetItem(index))
        ShowItem(item);
}

void TChatEvaluationForm::Button_First_Click()
{
    // The button is disabled while busy, but this method is public and can be called without it;
    // changing the chat now would part the display from the evaluation sent.
    if (busy_)
        return;
    if (const int index = ShownIndex(); index >= 1)
        ShowListed(index - 1);
    // The list may have changed under the buttons (a visitor left).
    UpdateButtons();
}

void TChatEvaluationForm::Button_Next_Click()
{
    if (busy_)
        return;
    const TWaitForEvalueList* list = agent_.GetWaitForEvalueList();
    if (const int index = ShownIndex(); index >= 0 && list != nullptr && index < list->Count() - 1)
        ShowListed(index + 1);
    UpdateButtons();
}

void TChatEvaluationForm::ActionManageChatSubjectExecute()
{
    // The subject list is read again at the next drop-down.
    if (OnManageSubjects)
        OnManageSubjects();
}

void TChatEvaluationForm::ActionOKExecute()
{
    // Checked here as well as on the button, since a direct call could otherwise send a second
    // evaluation or one without a chat.
    if (busy_ || !hasItem_)
        return;
    ChatDetail chat;
    chat.mid = item_.chatID;
    chat.sbj = ComboBoxTitle->currentText().toStdU16String();
    chat.memo = MemoChatMemo->toPlainText().toStdU16String();
    // The index goes out as it is, so no selection is sent as -1.
    chat.gra = ComboBoxValue->currentIndex();
    // Set before sending, so OK and the navigation are already disabled when the request goes out.
    SetBusy(true);
    // The chat ID is captured by value, so the answer is applied to the chat that was sent. The
    // callback clears sent_ first, as its request is finished and must not be dropped again. It
    // also captures this, which is why FormClose has to drop a request still open.
    sent_ = replies_.Send(Platform::Utf16ToUtf8(item_.cookieID), chat,
                          [this, chatId = Platform::Utf16ToUtf8(chat.mid)](bool success) {
                              sent_ = 0;
                              OnEvaluateChatDoneImpl(chatId, success);
                          });
}

void TChatEvaluationForm::OnEvaluateChatDoneImpl(std::string chatId, bool success)
{
    // Ends the wait cursor before a message box can open. After a failure the chat and the fields
    // stay as they are, so the user can press OK again.
    SetBusy(false);
    // Does nothing when the answer came through the callback, where sent_ is already 0; a direct
    // call of this method drops the open request here.
    DropSent();
    if (!success) {
        Platform::MessageBox(Language::UserText(50025, u"设置对话评估信息失败，请重试！"), u"Quorlex",
                             Platform::MB_OK | Platform::MB_ICONINFORMATION);
        return;
    }
    // The saved chat has to leave the list before FirstWaiting is asked below, or the same chat
    // could be offered again.
    TWaitForEvalueList* list = agent_.GetWaitForEvalueList();
    if (list != nullptr)
        list->RemoveChat(Platform::Utf8ToUtf16(chatId));
    if (OnSaved)
        OnSaved();
    // Looked up after OnSaved, so changes its handler makes to the list count. One-chat mode
    // closes after its single evaluation, and the waiting list does so when no chat is left to
    // show.
    if (const TWaitForEvalue* next = mode_ == kWaitingList ? FirstWaiting() : nullptr)
        ShowItem(next);
    else
        done(Platform::mrOk);
}

void TChatEvaluationForm::ActionCancelExecute()
{
    done(Platform::mrCancel);
}

// Qt calls this for the Escape key and the window's close button, so both end like Button2,
// through done and FormClose.
void TChatEvaluationForm::reject()
{
    ActionCancelExecute();
}

void TChatEvaluationForm::done(int result)
{
    FormClose();
    QDialog::done(result);
}

void TChatEvaluationForm::FormClose()
{
    // Both steps do nothing when repeated, which matters because this runs from done and again
    // from the destructor.
    SetBusy(false);
    DropSent();
    // Only the first close after Prepare goes on to store the setting; the destructor's call then
    // stops here.
    if (std::exchange(closed_, true))
        return;
    AppConfig::GetEvalueConfig().SetChatEndBeginEvalue(CheckBox1->isChecked());
}

void TChatEvaluationForm::DropSent()
{
    // Zero means that nothing is outstanding, and swapping it in lets a request be dropped once at
    // most.
    if (const std::uint64_t sent = std::exchange(sent_, 0))
        replies_.Drop(sent);
}

void TChatEvaluationForm::SetBusy(bool busy)
{
    // Qt stacks override cursors, so each one set needs exactly one restore. Leaving when the
    // state is unchanged keeps them paired, for example when FormClose runs twice.
    if (busy == busy_)
        return;
    busy_ = busy;
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
    UpdateButtons();
}

} // namespace Kelmaride::Quorlex
