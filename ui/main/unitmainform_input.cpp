// Message input and sending: the two input boxes, their send keys and buttons, and the pushes of
// pages, files, screenshots, questionnaires and forms to the current visitor.
#include "ui/main/unitmainform.h"

#include <array>
#include <cctype>
#include <optional>
#include <string_view>
#include <tuple>

#include <QAbstractItemView>
#include <QAction>
#include <QClipboard>
#include <QDateTime>
#include <QGuiApplication>
#include <QPixmap>
#include <QScopedValueRollback>
#include <QScreen>
#include <QTimer>
#include <QActionGroup>
#include <QComboBox>
#include <QEvent>
#include <QFontDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QToolButton>
#include <QTreeWidget>

#include "app/appconfig.h"
#include "app/applanguage.h"
#include "app/functions.h"
#include "app/hotkeyconfig.h"
#include "app/htmlhelper.h"
#include "app/quorlexbuilder.h"
#include "business/chatinfo.h"
#include "business/operator.h"
#include "business/visitor.h"
#include "comm/down/configmsg.h"
#include "platform/clock.h"
#include "platform/messagebox.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "ui/capture/unitscreencaptureform.h"
#include "ui/common/components.h"
#include "ui/common/openlistchoice.h"
#include "ui/common/eventhook.h"
#include "ui/common/richedit1.h"
#include "ui/main/operatortreerules.h"
#include "ui/main/visitoractiondialogs.h"
#include "ui/main/visitoractionrules.h"
#include "ui/main/visitorqueuemodel.h"

namespace Kelmaride::Quorlex {

namespace {

using Ui::Q;

// The styled form of a message to a visitor must stay below this many UTF-16 code units.
constexpr int kMaxStyledMessageUnits = 1024;
// A typing notice goes out on the first change after a pause longer than this.
constexpr std::uint32_t kTypingPauseMs = 1500;
constexpr int kBalloonVisitorMessages = 11;
constexpr int kBalloonOperatorMessages = 16;
constexpr char kAllOperatorMessages[] = "delAllOpearMsg";
// Tested in this order, anywhere in the text.
constexpr const char* kPushSchemes[] = {"file://",   "http://", "https://", "ftp://",    "gopher://",
                                        "mailto://", "news://", "res://",   "telnet://", "view-source://"};

// The chat a push was asked for ended or passed to a colleague while the operator chose: nothing went,
// and the box says which.
std::u16string NothingPushedText(const AskedChat& asked, const BusinessAgent& agent)
{
    if (asked.PassedToColleague(agent))
        return Language::UserText(50547, u"与该访客的对话已经转给其他客服，没有推送。");
    return Language::UserText(50533, u"与该访客的对话已经结束，没有推送。");
}

// A known scheme somewhere in the text with an address right after it: the field's own "http://"
// alone names no page.
bool NamesAPage(const std::string& text)
{
    for (const std::string_view scheme : kPushSchemes)
        for (auto at = text.find(scheme); at != std::string::npos; at = text.find(scheme, at + 1)) {
            const std::size_t next = at + scheme.size();
            if (next < text.size() && !std::isspace(static_cast<unsigned char>(text[next])))
                return true;
        }
    return false;
}

// Blanks and control characters at both ends do not count as text.
bool HoldsText(const QTextEdit* box)
{
    const QString text = box->toPlainText();
    for (const QChar c : text)
        if (!c.isSpace() && c.category() != QChar::Other_Control)
            return true;
    return false;
}

HtmlHelper::TextAttributes BoxAttributes(const QTextEdit* box)
{
    const QFont font = box->font();
    const QColor colour = box->palette().color(QPalette::Text);
    HtmlHelper::TextAttributes attributes;
    attributes.sizePoints = font.pointSize() > 0 ? font.pointSize() : attributes.sizePoints;
    attributes.name = font.family().toStdString();
    attributes.red = static_cast<std::uint8_t>(colour.red());
    attributes.green = static_cast<std::uint8_t>(colour.green());
    attributes.blue = static_cast<std::uint8_t>(colour.blue());
    attributes.bold = font.bold();
    attributes.italic = font.italic();
    attributes.underline = font.underline();
    attributes.strikeOut = font.strikeOut();
    return attributes;
}

constexpr int kCaptureDelayMs = 800;

// The key events of an input box, handed to the window's handlers.
class InputKeyFilter : public QObject
{
public:
    using KeyDown = std::function<void(QKeyEvent&)>;
    InputKeyFilter(KeyDown keyDown, bool& swallowEnter, QObject* parent)
        : QObject(parent), keyDown_(std::move(keyDown)), swallowEnter_(swallowEnter)
    {
    }

    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            keyDown_(*static_cast<QKeyEvent*>(event));
            // A handled send key never becomes a line break.
            if (swallowEnter_) {
                swallowEnter_ = false;
                return true;
            }
        } else if (event->type() == QEvent::KeyRelease) {
            swallowEnter_ = false;
        } else if (event->type() == QEvent::FocusIn) {
            // The caret goes to the end, after what was typed before.
            if (auto* box = qobject_cast<QTextEdit*>(parent()))
                box->moveCursor(QTextCursor::End);
        }
        return false;
    }

private:
    KeyDown keyDown_;
    bool& swallowEnter_;
};

// The note under an input box says that text went beyond the message length and was cut, until the
// text is shorter than the limit again; the box itself shows only the text it kept.
void BindLengthNote(TrichEdit1& box, QLabel& note)
{
    QObject::connect(&box, &TrichEdit1::TextCut, &note, [&box, &note] {
        note.setText(Q(Language::AppLanguage::GetStringFormat(
            Language::UserText(50641, u"消息最长(0)个字符，超出的部分没有输入。"),
            QString::number(box.MaxLength()).toStdU16String())));
        note.show();
    });
    QObject::connect(&box, &QTextEdit::textChanged, &note, [&box, &note] {
        if (box.MaxLength() <= 0 || box.document()->characterCount() - 1 < box.MaxLength())
            note.hide();
    });
}

} // namespace

void TMainForm::BindMessageInput()
{
    auto* send = findChild<QToolButton*>("AdvToolButton_SendMsg");
    connect(send, &QToolButton::clicked, this, [this] { AdvToolButton_SendMsgClick(); });
    connect(RichEdit_MsgInput, &QTextEdit::textChanged, this, [this] { RichEdit_MsgInputChange(); });
    RichEdit_MsgInput->installEventFilter(new InputKeyFilter(
        [this](QKeyEvent& key) { RichEdit_MsgInputKeyDown(key.key(), key.modifiers()); }, FSwallowEnter,
        RichEdit_MsgInput));

    auto* operatorSend = findChild<QToolButton*>("AdvToolButton_OPSendMsg");
    connect(operatorSend, &QToolButton::clicked, this, [this] { AdvToolButton_OPSendMsgClick(); });
    connect(RichEdit_OP_SendMsg, &QTextEdit::textChanged, this, [this] { RichEdit_OP_SendMsgChange(); });
    operatorSend->setEnabled(false);
    RichEdit_OP_SendMsg->installEventFilter(new InputKeyFilter(
        [this](QKeyEvent& key) { RichEdit_OP_SendMsgKeyDown(key.key(), key.modifiers()); }, FSwallowEnter,
        RichEdit_OP_SendMsg));
    BindClipboardMenu(RichEdit_MsgInput, "PopupMenu_RichRight", {"N4", "N3", "N7"});
    BindClipboardMenu(RichEdit_OP_SendMsg, "PopupMenu_OpRichRight", {"MenuItem1", "MenuItem2", "MenuItem3"});
    for (const auto& [box, note] :
         {std::pair{RichEdit_MsgInput, "Label_MsgInputNote"}, std::pair{RichEdit_OP_SendMsg, "Label_OPMsgInputNote"}}) {
        auto* input = qobject_cast<TrichEdit1*>(box);
        auto* label = findChild<QLabel*>(note);
        if (input != nullptr && label != nullptr)
            BindLengthNote(*input, *label);
    }
    auto* fileAction = findChild<QAction*>("ActionTransferFileToOperator");
    connect(fileAction, &QAction::triggered, this, [this] { ActionTransferFileToOperatorExecute(); });
    BindOperatorRecipient();
    connect(findChild<QToolButton*>("ToolButton_Capture"), &QToolButton::clicked, this,
            [this] { ToolButton_CaptureClick(); });

    // The send style, one of two radio items.
    auto* keys = new QMenu(this);
    Ui::SetComponent(keys, "PopupMenu_SetKey");
    auto* group = new QActionGroup(keys);
    for (const auto& [name, tag, caption, style] :
         {std::tuple{"MenuItem_Key_CtrlEnter1", 60167, "Ctrl+Enter发送", true},
          std::tuple{"MenuItem_Key_Enter1", 60168, "Enter发送", false}}) {
        QAction* item = keys->addAction(QString::fromUtf8(caption));
        Ui::SetComponent(item, name, tag);
        item->setCheckable(true);
        group->addAction(item);
        connect(item, &QAction::triggered, this, [style = style] { AppConfig::GetHotKeyConfig().SetFastSendStyle(style); });
    }
    auto* sendKey = findChild<QToolButton*>("SpeedButton_SetSendMsgKey");
    connect(sendKey, &QToolButton::clicked, this, [this, keys, sendKey] {
        const bool ctrlEnter = AppConfig::GetHotKeyConfig().GetFastSendStyle();
        findChild<QAction*>(ctrlEnter ? "MenuItem_Key_CtrlEnter1" : "MenuItem_Key_Enter1")->setChecked(true);
        keys->popup(sendKey->mapToGlobal(QPoint(0, sendKey->height())));
    });

    // The questionnaire and the information-collection form.
    auto* forms = new QMenu(this);
    Ui::SetComponent(forms, "PopupMenuGetVisitorInformation");
    QAction* questionnaire = forms->addAction(QStringLiteral("推送调查表"));
    Ui::SetComponent(questionnaire, "MenuItem_SendQuestionary", 60151);
    connect(questionnaire, &QAction::triggered, this, [this] { MenuItem_SendQuestionaryClick(); });
    QAction* collect = forms->addAction(QStringLiteral("推送访客信息收集表"));
    Ui::SetComponent(collect, "MenuItem_SendCollectInfoTable", 60152);
    connect(collect, &QAction::triggered, this, [this] { MenuItem_SendCollectInfoTableClick(); });
    auto* formsButton = findChild<QToolButton*>("ToolButton_SendQuestionary");
    connect(formsButton, &QToolButton::clicked, this, [forms, formsButton] {
        forms->popup(formsButton->mapToGlobal(QPoint(0, formsButton->height())));
    });

    connect(findChild<QToolButton*>("Button_Push"), &QToolButton::clicked, this, [this] { Button_PushClick(); });
    EventHook::Install(findChild<QLineEdit*>("Edit_Url"), QEvent::FocusIn, [this] { Edit_UrlEnter(); });
    connect(findChild<QToolButton*>("ToolButton_ViewInstantTyping"), &QToolButton::clicked, this,
            [this] { ToolButton5Click(); });
    connect(findChild<QToolButton*>("ToolButton_File"), &QToolButton::clicked, this, [this] { ToolButton_FileClick(); });
    connect(findChild<QToolButton*>("ToolButton_Font"), &QToolButton::clicked, this,
            [this] { ChooseBoxFont(RichEdit_MsgInput); });
    if (auto* operatorFont = findChild<QToolButton*>("ToolButton_OpFont"))
        connect(operatorFont, &QToolButton::clicked, this, [this] { ChooseBoxFont(RichEdit_OP_SendMsg); });
}

void TMainForm::AdvToolButton_SendMsgClick()
{
    // The chat shown at the press, and only while it is mine: one that passed to a colleague while
    // another page was shown brings the input in line instead.
    Visitor* visitor = agent_.GetCurVisitor();
    if (visitor == nullptr || !ChatInputOn())
        return;
    if (!agent_.IsMyChat(*visitor)) {
        OnCurVisitorStateChangedImpl();
        return;
    }
    const std::string text = RichEdit_MsgInput->toPlainText().toStdString();
    const HtmlHelper::TextAttributes attributes = BoxAttributes(RichEdit_MsgInput);
    const std::u16string styled = Platform::Utf8ToUtf16(HtmlHelper::TextToHtml(text, &attributes));
    if (styled.size() >= static_cast<std::size_t>(kMaxStyledMessageUnits)) {
        ShowMessageBox(Language::UserText(50188, u"您输入的内容超过了长度限制。\n\n请缩减输入的内容或将当前内容分多次发送。"),
                       u"", Platform::MB_OK | Platform::MB_ICONINFORMATION);
        Ui::FocusIfPossible(RichEdit_MsgInput);
        return;
    }
    const bool queued = agent_.SendMsg(visitor, styled, HtmlHelper::TextToHtml(text));
    OnDelBalloonMsgImpl(visitor->visitorID, kBalloonVisitorMessages);
    visitor->unansweredSeconds = -1;
    visitor->hasNewMessage = false;
    visitor->newChat = false;
    // The visitor's own row, by its state; the selection may stand elsewhere.
    if (const int row = FindQueueRowByVisitorId(visitor->visitorID); row >= 0) {
        VisitorQueue& queue = FQueueModel->MutableQueue();
        if (visitor->state == VISITOR_STATE_CHATWITHME)
            queue.SetIcon(row, kIconChatWithMe);
        queue.RedrawChatRowIcon(row, *visitor, 0);
        FQueueModel->CellChanged(row, kQueueColState);
    }
    if (queued) {
        RichEdit_MsgInput->clear();
        FChatSwitchIndex = 0;
        if (AppConfig::GetHotKeyConfig().GetShiftAfterSendMsg())
            SelectNextChatByWaitRank();
    }
    Ui::FocusIfPossible(RichEdit_MsgInput);
}

void TMainForm::AdvToolButton_OPSendMsgClick()
{
    // Only to the recipient chosen: while she cannot be written to, the text stays and the note says why.
    const std::optional<std::string> recipient = ChosenOperatorId();
    if (!recipient) {
        ShowOperatorRecipient();
        return;
    }
    const HtmlHelper::TextAttributes attributes = BoxAttributes(RichEdit_OP_SendMsg);
    const std::u16string styled =
        Platform::Utf8ToUtf16(HtmlHelper::TextToHtml(RichEdit_OP_SendMsg->toPlainText().toStdString(), &attributes));
    agent_.SendMsgToOperator(*recipient, styled);
    RichEdit_OP_SendMsg->clear();
    Ui::FocusIfPossible(RichEdit_OP_SendMsg);
    OnDelBalloonMsgImpl(kAllOperatorMessages, kBalloonOperatorMessages);
}

void TMainForm::RichEdit_MsgInputChange()
{
    // A visitor's own text put back into the box is neither typing nor new pending input.
    Visitor* visitor = agent_.GetCurVisitor();
    if (visitor != nullptr && !FLoadingPendingInput) {
        visitor->pendingInput = RichEdit_MsgInput->toPlainText().toStdU16String();
        const std::uint32_t now = Platform::GetTickCount();
        const std::uint32_t elapsed = now - FLastInputChangeTick;
        FLastInputChangeTick = now;
        if (elapsed > kTypingPauseMs)
            agent_.Typing();
    }
    UpdateSendMsgInterface();
}

// The send button works only while a chat takes the box's text; blanks and control characters do not count.
void TMainForm::UpdateSendMsgInterface()
{
    if (auto* send = findChild<QToolButton*>("AdvToolButton_SendMsg"))
        send->setEnabled(ChatInputOn() && HoldsText(RichEdit_MsgInput));
}

bool TMainForm::ChatInputOn() const
{
    return RichEdit_MsgInput->isEnabled() && !RichEdit_MsgInput->isReadOnly();
}

// Off, the box keeps what was typed for the chat that ended: read-only rather than disabled, so the
// text stays readable and can be selected and copied; nothing can be sent from it.
void TMainForm::SetMessageInputOn(bool on)
{
    const bool keep = !on && !RichEdit_MsgInput->document()->isEmpty();
    RichEdit_MsgInput->setReadOnly(!on);
    RichEdit_MsgInput->setEnabled(on || keep);
    RichEdit_MsgInput->viewport()->setBackgroundRole(on ? QPalette::Base : QPalette::Window);
    UpdateSendMsgInterface();
}

void TMainForm::RichEdit_OP_SendMsgChange()
{
    if (auto* send = findChild<QToolButton*>("AdvToolButton_OPSendMsg"))
        send->setEnabled(RichEdit_OP_SendMsg->isEnabled() && HoldsText(RichEdit_OP_SendMsg) &&
                         ChosenOperatorId().has_value());
}

void TMainForm::ShowPendingInput(const Visitor* visitor)
{
    const QString text = visitor != nullptr ? Q(visitor->pendingInput) : QString();
    // Refilling the box with what it holds would throw the caret back to the start mid-typing.
    if (RichEdit_MsgInput->toPlainText() == text)
        return;
    const QScopedValueRollback loading(FLoadingPendingInput, true);
    RichEdit_MsgInput->setPlainText(text);
    RichEdit_MsgInput->moveCursor(QTextCursor::End);
}

bool TMainForm::IsSendKey(int key, Qt::KeyboardModifiers modifiers) const
{
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return false;
    if (AppConfig::GetHotKeyConfig().GetFastSendStyle())
        return (modifiers & Qt::ControlModifier) != 0;
    return (modifiers & (Qt::ShiftModifier | Qt::AltModifier | Qt::ControlModifier)) == 0;
}

void TMainForm::RichEdit_MsgInputKeyDown(int key, Qt::KeyboardModifiers modifiers)
{
    HandleSendKey(key, modifiers, "AdvToolButton_SendMsg");
}

void TMainForm::RichEdit_OP_SendMsgKeyDown(int key, Qt::KeyboardModifiers modifiers)
{
    HandleSendKey(key, modifiers, "AdvToolButton_OPSendMsg");
}

// A send key clicks the box's send button when it is enabled, and never becomes a line break.
void TMainForm::HandleSendKey(int key, Qt::KeyboardModifiers modifiers, const char* sendButton)
{
    FSwallowEnter = false;
    if (!IsSendKey(key, modifiers))
        return;
    FSwallowEnter = true;
    if (auto* send = findChild<QToolButton*>(sendButton); send != nullptr && send->isEnabled())
        send->click();
}

void TMainForm::ChooseBoxFont(QTextEdit* box)
{
    bool chosen = false;
    const QFont font = QFontDialog::getFont(&chosen, box->font(), this);
    if (chosen)
        box->setFont(font);
}

void TMainForm::ToolButton_FileClick()
{
    Visitor* visitor = agent_.GetCurVisitor();
    MarkVisitorAnswered(visitor);
    if (visitor == nullptr)
        return;
    const AskedChat asked(*visitor, AskedChat::Need::MyChat);
    const std::string path = FActionDialogs->ChooseFile();
    if (path.empty())
        return;
    if (AskedChatStands(asked, NothingPushedText(asked, agent_)) != nullptr)
        PushFileSafely([&] { agent_.PushFileToVisitor(asked.VisitorId(), path); });
}

// A file that cannot be read (gone, a folder, too big, no rights) is refused with its reason; the
// client goes on.
void TMainForm::PushFileSafely(const std::function<void()>& push)
{
    try {
        push();
    } catch (const std::exception& error) {
        QuorlexBuilder::GetInstance().GetLoger().Error("TMainForm::PushFile", error.what());
        ShowMessageBox(Platform::Utf8ToUtf16(error.what()), u"", Platform::MB_OK | Platform::MB_ICONINFORMATION);
    }
}

void TMainForm::ToolButton5Click()
{
    auto* button = findChild<QToolButton*>("ToolButton_ViewInstantTyping");
    button->setEnabled(false);
    findChild<QPlainTextEdit*>("Memo_InstantTypingMsg")->clear();
    agent_.SetViewInstantTyping(findChild<QWidget*>("Panel_InstantMsg")->isHidden());
}

// Asks again before a second push of the same form to one visitor.
void TMainForm::PushVisitorForm(bool Visitor::*pushed, std::int32_t textId, const char16_t* text,
                                void (BusinessAgent::*send)(const std::string&))
{
    Visitor* visitor = agent_.GetCurVisitor();
    if (visitor == nullptr)
        return;
    const AskedChat asked(*visitor, AskedChat::Need::MyChat);
    if (visitor->*pushed &&
        ShowMessageBox(Language::UserText(textId, text), u"", Platform::MB_OKCANCEL | Platform::MB_ICONQUESTION) !=
            Platform::IDOK)
        return;
    visitor = AskedChatStands(asked, NothingPushedText(asked, agent_));
    if (visitor == nullptr)
        return;
    (agent_.*send)(asked.VisitorId());
    visitor->*pushed = true;
}

void TMainForm::MenuItem_SendQuestionaryClick()
{
    PushVisitorForm(&Visitor::questionnaireSent, 50301, u"您已给当前访客推送过调查表了，还需推送吗？",
                    &BusinessAgent::SendQuestionary);
}

void TMainForm::MenuItem_SendCollectInfoTableClick()
{
    PushVisitorForm(&Visitor::infoTableSent, 50302, u"您已给当前访客推送过信息收集表了，还需推送吗？",
                    &BusinessAgent::SendCollectInfoTable);
}

void TMainForm::Edit_UrlEnter()
{
    auto* url = findChild<QLineEdit*>("Edit_Url");
    if (url->text().isEmpty())
        url->setText(QStringLiteral("http://"));
}

void TMainForm::Button_PushClick()
{
    auto* url = findChild<QLineEdit*>("Edit_Url");
    if (!NamesAPage(url->text().toStdString())) {
        ShowMessageBox(Language::UserText(50201, u"请输入正确完整的URL！"), u"",
                       Platform::MB_OK | Platform::MB_ICONINFORMATION);
        return;
    }
    agent_.Push(url->text().toStdU16String());
    MarkVisitorAnswered(agent_.GetCurVisitor());
    Ui::FocusIfPossible(RichEdit_MsgInput);
}

void TMainForm::OnConfigMsgImpl(const ConfigMsg& message)
{
    for (QTextEdit* box : {RichEdit_MsgInput, RichEdit_OP_SendMsg})
        if (auto* input = qobject_cast<TrichEdit1*>(box))
            input->SetMaxLength(message.maxSendMsgLength);
}

// Cut, copy and paste of an input box; cut and copy need a selection, paste takes plain text only.
void TMainForm::BindClipboardMenu(QTextEdit* box, const char* menuName, std::array<const char*, 3> itemNames)
{
    auto* menu = new QMenu(box);
    Ui::SetComponent(menu, menuName);
    const std::tuple<const char*, int, const char*> items[] = {
        {itemNames[0], 60143, "剪切(&T)"}, {itemNames[1], 60144, "复制(&C)"}, {itemNames[2], 60145, "粘贴(&P)"}};
    std::array<QAction*, 3> actions{};
    for (std::size_t i = 0; i < actions.size(); ++i) {
        const auto& [name, tag, caption] = items[i];
        actions[i] = menu->addAction(QString::fromUtf8(caption));
        Ui::SetComponent(actions[i], name, tag);
    }
    connect(actions[0], &QAction::triggered, box, &QTextEdit::cut);
    connect(actions[1], &QAction::triggered, box, &QTextEdit::copy);
    connect(actions[2], &QAction::triggered, this, [box] { PasteClipboardText(box); });
    // A box kept read-only after its chat ended only copies.
    const auto selectionChange = [box, cut = actions[0], copy = actions[1], paste = actions[2]] {
        const bool selected = box->textCursor().hasSelection();
        cut->setEnabled(selected && !box->isReadOnly());
        copy->setEnabled(selected);
        paste->setEnabled(!box->isReadOnly());
    };
    connect(box, &QTextEdit::selectionChanged, this, selectionChange);
    selectionChange();
    box->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(box, &QWidget::customContextMenuRequested, this, [box, menu, selectionChange](const QPoint& point) {
        selectionChange();
        menu->popup(box->viewport()->mapToGlobal(point));
    });
}

void TMainForm::PasteClipboardText(QTextEdit* box)
{
    if (box->isReadOnly())
        return;
    // Nothing to insert leaves the selection as it is, as the box's own paste does.
    const QString text = PastedPlainText(QGuiApplication::clipboard()->mimeData());
    if (!text.isEmpty())
        box->insertPlainText(text);
}

void TMainForm::ComboBox_Operator__Change()
{
    Ui::FocusIfPossible(RichEdit_OP_SendMsg);
}

void TMainForm::BindOperatorRecipient()
{
    Ui::ConnectOpenListChoice(*ComboBox_Operator, this, [this](int index) {
        TakeOperatorRecipient(index);
        ComboBox_Operator__Change();
    });
    connect(ComboBox_Operator, &QComboBox::currentIndexChanged, this, [this](int index) {
        // Set from outside (the tree's click) while she can still be written to, the list shows the
        // recipient; its fall-back as she goes is nobody's choice.
        if (index >= 0 && OperatorRecipientReachable())
            TakeOperatorRecipient(index);
        ShowOperatorRecipient();
    });
    const QAbstractItemModel* rows = ComboBox_Operator->model();
    connect(rows, &QAbstractItemModel::rowsInserted, this, [this] { FollowOperatorList(); });
    connect(rows, &QAbstractItemModel::rowsRemoved, this, [this] {
        // The rows under the pointer moved: the open drop-down closes rather than take a click meant for
        // the row that was there.
        if (ComboBox_Operator->view()->isVisible())
            ComboBox_Operator->hidePopup();
        ShowOperatorRecipient();
    });
    // A click on a colleague in the tree chooses her, also when the list already shows her.
    const auto treeChoice = [this](const QTreeWidgetItem* node) {
        if (node == nullptr ||
            node->data(0, kNodeKindRole).toString() != QString::fromStdU16String(OperatorTreeRules::kOperatorKind))
            return;
        if (const int index = OperatorListIndex(node->data(0, kNodeIdRole).toString().toStdString()); index > 0)
            TakeOperatorRecipient(index);
    };
    connect(TreeViewGroup, &QTreeWidget::itemClicked, this, treeChoice);
    connect(TreeViewGroup, &QTreeWidget::itemDoubleClicked, this, treeChoice);
    ShowOperatorRecipient();
}

void TMainForm::TakeOperatorRecipient(int index)
{
    if (index < 0 || index >= ComboBox_Operator->count())
        return;
    FOperatorRecipient = {index > 0 ? ComboBox_Operator->itemData(index).toString().toStdString() : std::string(),
                          ComboBox_Operator->itemText(index)};
    ShowOperatorRecipient();
}

// Item 0 is everyone; a colleague from item 1 on, by her server ID. -1 when not listed.
int TMainForm::OperatorListIndex(const std::string& id) const
{
    if (id.empty())
        return ComboBox_Operator->count() > 0 ? 0 : -1;
    for (int index = 1; index < ComboBox_Operator->count(); ++index) {
        if (ComboBox_Operator->itemData(index).toString().toStdString() == id)
            return index;
    }
    return -1;
}

bool TMainForm::OperatorRecipientReachable() const
{
    if (OperatorListIndex(FOperatorRecipient.id) < 0)
        return false;
    if (FOperatorRecipient.id.empty())
        return true;
    // Still listed while the list falls back from her: her new status already tells she is going.
    const Operator* op = agent_.FindOperator(FOperatorRecipient.id);
    const Operator* me = agent_.GetMyOperator();
    return op == nullptr || me == nullptr ||
           OperatorTreeRules::OnStatus(op->status, true, me->type == OPERATOR_TYPE_ADMIN,
                                       op->type == OPERATOR_TYPE_ADMIN) != OperatorTreeRules::ListChange::Remove;
}

void TMainForm::FollowOperatorList()
{
    const int index = OperatorListIndex(FOperatorRecipient.id);
    if (index >= 0 && index != ComboBox_Operator->currentIndex() && OperatorRecipientReachable())
        ComboBox_Operator->setCurrentIndex(index);
    ShowOperatorRecipient();
}

void TMainForm::ShowOperatorRecipient()
{
    if (auto* note = findChild<QLabel*>("Label_OPRecipientNote")) {
        const bool reachable = OperatorRecipientReachable();
        note->setText(
            reachable ? QString()
                      : Q(Language::AppLanguage::GetStringFormat(
                            Language::UserText(50640, u"(0)现在不能接收消息：发送已停止，直到(0)回来或您另选接收人。"),
                            FOperatorRecipient.name.toStdU16String())));
        note->setVisible(!reachable);
    }
    RichEdit_OP_SendMsgChange();
    if (findChild<QAction*>("ActionTransferFileToOperator") != nullptr)
        ActionTransferFileToOperatorUpdate();
}

std::optional<std::string> TMainForm::ChosenOperatorId() const
{
    if (!OperatorRecipientReachable())
        return std::nullopt;
    return FOperatorRecipient.id;
}

void TMainForm::ActionTransferFileToOperatorUpdate()
{
    const std::optional<std::string> recipient = ChosenOperatorId();
    findChild<QAction*>("ActionTransferFileToOperator")->setEnabled(recipient && !recipient->empty());
}

// The file dialog runs the event loop: the file goes only to the colleague still chosen, and reachable,
// when it closes.
void TMainForm::ActionTransferFileToOperatorExecute()
{
    const std::optional<std::string> operatorId = ChosenOperatorId();
    if (!operatorId || operatorId->empty())
        return;
    const std::string path = FActionDialogs->ChooseFile();
    if (path.empty() || ChosenOperatorId() != operatorId)
        return;
    PushFileSafely([&] { agent_.PushFileToOperator(*operatorId, path); });
}

// The window steps out of the picture first; the capture window brings it back when it closes. The
// picture is for the chat current at the press, whichever is current when it is sent.
void TMainForm::ToolButton_CaptureClick()
{
    Visitor* visitor = agent_.GetCurVisitor();
    MarkVisitorAnswered(visitor);
    if (FCaptureForm.isNull())
        return;
    std::optional<ChatNote> chat;
    if (visitor != nullptr)
        chat = ChatNote::Of(*visitor);
    hide();
    QTimer::singleShot(kCaptureDelayMs, this, [this, chat] {
        if (!FCaptureForm.isNull())
            FCaptureForm->StartCapture(chat);
    });
}

void TMainForm::SetCaptureWindow(TScreenCaptureForm* capture)
{
    FCaptureForm = capture;
    if (capture != nullptr) {
        capture->SetAgent(&agent_);
        capture->SetOnClosed([this] { show(); });
    }
}

// From 0 the rotation gives ranks 1, 2, ... n, 1 again; after a send (0) the chat waiting longest.
void TMainForm::SelectNextChatByWaitRank()
{
    const std::int32_t chats = agent_.GetMyChatCount();
    if (chats == 0)
        return;
    FChatSwitchIndex = (FChatSwitchIndex + 1) % chats;
    if (FChatSwitchIndex == 0)
        FChatSwitchIndex = chats;
    if (Visitor* visitor = agent_.GetChatVisitorByWaitRank(FChatSwitchIndex))
        agent_.SetCurVisitor(visitor);
}

} // namespace Kelmaride::Quorlex
