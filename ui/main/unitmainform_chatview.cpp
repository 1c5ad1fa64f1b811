// The chat views: the visitor's and the operators' transcript pages, live typing, message notices and
// the cancel link of a file a visitor sent.
#include "ui/main/unitmainform.h"

#include <optional>
#include <string_view>

#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QStringList>
#include <QTimer>
#include <QToolButton>

#include "app/applanguage.h"
#include "app/encodehelper.h"
#include "app/htmlhelper.h"
#include "business/activity.h"
#include "business/agentlines.h"
#include "business/chatinfo.h"
#include "business/operator.h"
#include "business/visitor.h"
#include "platform/qt/cppwebbrowser.h"
#include "platform/text.h"
#include "platform/xmldocument.h"
#include "ui/common/components.h"
#include "ui/common/eventhook.h"
#include "ui/main/visitorqueue.h"

namespace Kelmaride::Quorlex {

namespace {

using Ui::Q;

// Page templates for the two transcripts. BindChatViews ties each one to its browser control.
constexpr char kVisitorPageFile[] = "Data\\Chat\\VisitorsChatBox.html";
constexpr char kOperatorPageFile[] = "Data\\Chat\\OPSChatbox.html";

constexpr std::int32_t kLastMessageTimeId = 50204;
constexpr char16_t kLastMessageTime[] = u"最后一次收到消息的时间为: ";
// Shares its fallback text with kLastMessageTimeId. The list refresh uses that id, and the timer
// that ends the typing notice uses this one.
constexpr std::int32_t kLastMessageTimeAgainId = 50255;
constexpr std::int32_t kVisitorTypingId = 50236;
constexpr char16_t kVisitorTyping[] = u"访客正在输入消息......";
constexpr std::int32_t kFileCancelledId = 50295;
// (0) takes the visitor's display name and (1) the file name, in the order
// TimerCancelFileUpdateTimer passes them.
constexpr char16_t kFileCancelled[] = u"访客(0)给您传送的文件\"(1)\"已取消";
constexpr char16_t kCancelledColour[] = u"#999999";
constexpr std::int32_t kVisitorTitleId = 50003;
constexpr char16_t kVisitorTitle[] = u"访客 ";
constexpr std::int32_t kOperatorTitleId = 50191;
constexpr char16_t kOperatorTitle[] = u"客服 ";
constexpr std::int32_t kBroadcastId = 50207;
constexpr char16_t kBroadcast[] = u"广播消息:";

constexpr std::int32_t kFileKind = 17;
constexpr std::int32_t kVisitorMessageAlert = 11;
constexpr std::int32_t kOperatorMessageAlert = 16;
// Tab positions in AllTabs. The message handlers compare them with the current index to decide
// whether a message is already in view, so they must follow the order of the tabs.
constexpr int kVisitorChatPage = 0;
constexpr int kOperatorChatPage = 1;

constexpr char16_t kAnchorTag[] = u"A";
// OnChatPageClick puts this in front of the id and ClickedId takes it off again, so both must use
// the same constant.
constexpr char16_t kIdPrefix[] = u"id=\"";
constexpr char16_t kAnchorEnd[] = u"</a>";

// Object names for findChild. ChatTabHide skips a name that finds no button.
constexpr const char* kChatToolButtons[] = {
    "ToolButtonInvitedChating", "ToolButtonInitiatedChating", "ToolButtonPickVisitor",
    "ToolButtonEndChating",     "ToolButtonTransferChating",  "ToolButtonAcceptTransferChating",
    "ToolButton_Monitor",       "ToolButton_UnMonitor",       "ToolButton_CloseOperator"};

// The clicked anchor's own id back out of FClickedLinkId; empty when it holds none.
std::u16string ClickedId(const std::u16string& clickedLinkId)
{
    const std::u16string_view prefix = kIdPrefix;
    // The value needs the prefix, at least one character and the closing quote. For example,
    // id="7" has 6 characters against a limit of 5 and gives 7, while id="" has exactly 5 and
    // gives an empty result.
    if (clickedLinkId.size() <= prefix.size() + 1 || clickedLinkId.compare(0, prefix.size(), prefix) != 0 ||
        clickedLinkId.back() != u'"')
        return {};
    return clickedLinkId.substr(prefix.size(), clickedLinkId.size() - prefix.size() - 1);
}

} // namespace

// Creates the two page objects and hooks up their events. Until it has run both optionals are
// empty, and the refresh methods below skip their pages.
void TMainForm::BindChatViews()
{
    for (Platform::TCppWebBrowser* browser : {CppWebBrowser_Display, CppWebBrowser_OPMsgs})
        browser->SetScrollToEndOnLoad(true);
    FVisitorChatPage.emplace(*CppWebBrowser_Display, kVisitorPageFile);
    FOperatorChatPage.emplace(*CppWebBrowser_OPMsgs, kOperatorPageFile);
    CppWebBrowser_Display->OnClick = [this](const std::u16string& tag, const std::u16string& id,
                                            const std::u16string& name) { OnChatPageClick(tag, id, name); };
    // Only when another page of the work area takes its place: a hidden window hides it along with
    // the rest, and the page itself stays unhidden then.
    if (auto* chatTab = findChild<QWidget*>("ChatTab"))
        EventHook::Install(chatTab, QEvent::Hide, [this, chatTab] {
            // isHidden() tells the two cases apart: it is true only when the tab itself was
            // hidden, not when a parent was.
            if (chatTab->isHidden())
                ChatTabHide();
        });
}

void TMainForm::ShowChatPage(Platform::TCppWebBrowser* browser, const std::string& fileName, const std::u16string& body)
{
    // Everything but the visitor browser, null included, picks the operator page here. The test
    // that follows turns away null and foreign browsers before the page is used.
    std::optional<ChatPage>& page = browser == CppWebBrowser_Display ? FVisitorChatPage : FOperatorChatPage;
    if (browser == nullptr || (browser != CppWebBrowser_Display && browser != CppWebBrowser_OPMsgs) || !page)
        return;
    page->Show(fileName, body);
}

// Redraws the current visitor's transcript, then brings the time of the last message up to date in
// the tip label and in the visitor's queue row. TimerCancelFileUpdateTimer calls it too, after
// changing an item.
void TMainForm::OnCurChattingListChangedImpl()
{
    Visitor* visitor = agent_.GetCurVisitor();
    if (visitor == nullptr)
        return;
    if (FVisitorChatPage)
        FVisitorChatPage->ShowVisitor(*visitor);

    // A time of -1 means there is no last message to show, so the label and the queue cell keep
    // what they have.
    if (visitor->currentChat == nullptr || visitor->lastMessageTime == -1)
        return;
    const std::u16string time = ClockText(visitor->lastMessageTime);
    findChild<QLabel*>("Label_InstantTypingTip")
        ->setText(Q(Language::UserText(kLastMessageTimeId, kLastMessageTime) + time));
    // The visitor may have no row in the queue; a negative result then leaves the grid alone.
    const int row = FindQueueRowByVisitorId(visitor->visitorID);
    if (row >= 0)
        SetQueueCell(kQueueColLastMsgTime, row, time);
}

void TMainForm::OnOperatorChattingListChangedImpl()
{
    if (FOperatorChatPage)
        FOperatorChatPage->ShowOperators(agent_.GetOperatorTranscript());
}

void TMainForm::OnChatPageClick(const std::u16string& tag, const std::u16string& id, const std::u16string& name)
{
    const Visitor* visitor = agent_.GetCurVisitor();
    // The tag is compared exactly, so only an upper-case "A" counts as a link. Clicks without a
    // current chat are dropped here, and the timer handler checks again because the visitor can
    // change in between.
    if (visitor == nullptr || visitor->currentChat == nullptr || tag != kAnchorTag)
        return;
    // Kept in the form id="...", which ClickedId unwraps. A further click before the timer fires
    // overwrites both fields, so the latest link is the one handled.
    FClickedLinkId = kIdPrefix + id + u"\"";
    FClickedLinkName = name;
    // The work that replaces the item and redraws the page runs from the timer, not inside the
    // browser's own click callback.
    TimerCancelFileUpdate->start();
}

void TMainForm::TimerCancelFileUpdateTimer()
{
    // Stopped first, so one click leads to one run.
    TimerCancelFileUpdate->stop();
    Visitor* visitor = agent_.GetCurVisitor();
    if (visitor == nullptr || visitor->currentChat == nullptr)
        return;
    const std::u16string id = ClickedId(FClickedLinkId);
    if (id.empty())
        return;
    // Only the agent's own cancel link matches: its whole start tag, id and file name included, in a
    // system line. Visitors' lines cannot carry an id (the sanitiser drops it), and a link of another
    // file that happens to share the id has another name.
    std::u16string anchor = HtmlHelper::AnchorLink(u"", FClickedLinkName, id);
    // Cuts off as many characters as "</a>" has, four, so the search is for the opening part of
    // the link and whatever follows it in an item need not match. The subtraction is unsigned, so
    // the link must be at least that long.
    anchor.resize(anchor.size() - std::u16string_view(kAnchorEnd).size());
    ChattingActivity& chat = *visitor->currentChat;
    const auto& items = chat.GetItems();
    for (std::size_t index = 0; index < items.size(); ++index) {
        if (items[index].isSystem != 1 || items[index].html.find(anchor) == std::u16string::npos)
            continue;
        // Both names go into HTML, so they are encoded first; a file called a<b must not open a
        // tag in the transcript.
        const std::u16string text =
            AgentLines::Format(kFileCancelledId, kFileCancelled, EncodeHelper::HtmlEncode(visitor->GetDisplayName()),
                               EncodeHelper::HtmlEncode(FClickedLinkName));
        // The item's whole HTML gives way to the grey notice, the link included. The loop ends
        // right after this, so it does not go on through a list that has just been changed.
        chat.ReplaceItemHtml(index, HtmlHelper::ColorSpan(text, kCancelledColour, false));
        OnCurChattingListChangedImpl();
        return;
    }
}

// Sets up the live typing panel for the current visitor. The panel shows only while that visitor's
// chat has live viewing switched on.
void TMainForm::OnCurInstantTypingChangedImpl()
{
    auto* memo = findChild<QPlainTextEdit*>("Memo_InstantTypingMsg");
    auto* panel = findChild<QWidget*>("Panel_InstantMsg");
    auto* button = findChild<QToolButton*>("ToolButton_ViewInstantTyping");
    // Cleared before anything else, so text typed by the previous visitor never stays on show
    // under another one.
    memo->clear();
    const Visitor* visitor = agent_.GetCurVisitor();
    if (visitor != nullptr && visitor->currentChat != nullptr && visitor->currentChat->viewInstantTyping) {
        panel->show();
        button->setEnabled(true);
        return;
    }
    panel->hide();
    // With live viewing off the button stays usable only for a visitor who is chatting with me or
    // being transferred to others; without a visitor it is disabled.
    button->setEnabled(visitor != nullptr && (visitor->state == VISITOR_STATE_CHATWITHME ||
                                              visitor->state == VISITOR_STATE_TRANSFERTOOTHERS));
}

// Rebuilds the visitor's unsent text from the child nodes: text, "nbsp" for one space, and any
// other empty node as a line break. The children a, nbsp, nbsp, b, break, c give "a  b" and then
// "c".
void TMainForm::OnInstantTypingImpl(const Platform::XmlNode& node)
{
    QStringList lines;
    QString line;
    int spaces = 0;
    int breaks = 0;
    // After a break the next text starts a line of its own; only text on the same line is joined.
    bool lineOpen = false;
    bool first = true;
    for (Platform::XmlNode child = node.FirstChild(); child; child = child.NextSibling(), first = false) {
        const QString text = QString::fromStdString(child.Text());
        if (!text.isEmpty()) {
            breaks = 0;
            if (spaces == 0) {
                line = text;
                lines.append(line);
            } else {
                // The pending spaces come before the text. On a fresh line they become its indent,
                // since line is empty then; on an open line the entry already in the list is
                // replaced by the longer one.
                line += QString(spaces, u' ') + text;
                if (lineOpen)
                    lines.last() = line;
                else
                    lines.append(line);
                spaces = 0;
            }
            lineOpen = true;
        } else if (child.Name() == "nbsp") {
            ++spaces;
        } else {
            // Spaces still pending at a break are dropped. One break merely ends the line, and
            // each further one in a row adds an empty line: a, break, break, b gives a, an empty
            // line, b. A break as the very first child adds one as well.
            ++breaks;
            line.clear();
            spaces = 0;
            lineOpen = false;
            if (first || breaks > 1)
                lines.append(QString());
        }
    }
    findChild<QPlainTextEdit*>("Memo_InstantTypingMsg")->setPlainText(lines.join(u'\n'));
}

void TMainForm::OnChaterIsTypingImpl()
{
    findChild<QLabel*>("Label_InstantTypingTip")->setText(Q(Language::UserText(kVisitorTypingId, kVisitorTyping)));
    // The typing notice lasts until this timer fires; its handler puts the last message time back.
    Timer_ClearInstantTyping->start();
}

void TMainForm::Timer_ClearInstantTypingTimer()
{
    Timer_ClearInstantTyping->stop();
    const Visitor* visitor = agent_.GetCurVisitor();
    if (visitor == nullptr)
        return;
    auto* label = findChild<QLabel*>("Label_InstantTypingTip");
    // Without a last message there is nothing to return to, so the notice is simply removed.
    if (visitor->lastMessageTime == -1)
        label->clear();
    else
        label->setText(
            Q(Language::UserText(kLastMessageTimeAgainId, kLastMessageTime) + ClockText(visitor->lastMessageTime)));
}

void TMainForm::OnVisitorSendMsgToMeImpl(Visitor* visitor, const std::string& text, std::int32_t kind)
{
    if (visitor == nullptr)
        return;
    // The message counts as read only if all three hold: the application is active, its sender is
    // the current visitor and the visitor tab is in front. Otherwise an alert is raised.
    if (IsApplicationActive() && visitor == agent_.GetCurVisitor() && AllTabs->currentIndex() == kVisitorChatPage) {
        visitor->unreadCount = 0;
        UpdateChatWithMeEntry(visitor);
        return;
    }
    const std::u16string title = Language::UserText(kVisitorTitleId, kVisitorTitle) + visitor->GetDisplayName();
    // For a file the text is passed on as it stands; an ordinary message is HTML and is reduced to
    // plain text for the alert.
    if (kind == kFileKind)
        RaiseAlert(kFileKind, title, Platform::Utf8ToUtf16(text), visitor->visitorID);
    else
        RaiseAlert(kVisitorMessageAlert, title, Platform::Utf8ToUtf16(HtmlHelper::HtmlToText(text)),
                   visitor->visitorID);
    UpdateChatWithMeEntry(visitor);
}

void TMainForm::OnOperatorSendMsgToMeImpl(Operator* op, bool broadcast, const std::string& text, std::int32_t kind)
{
    // Unlike for visitors, the sender does not matter here: with the operator tab in front of an
    // active application no alert is raised for any colleague.
    if (op == nullptr || (AllTabs->currentIndex() == kOperatorChatPage && IsApplicationActive()))
        return;
    // Only my own operator carries a login ID: a colleague is named by the name the server gives.
    const std::u16string title =
        Language::UserText(kOperatorTitleId, kOperatorTitle) + (op->loginID.empty() ? op->name : op->loginID);
    const std::string serverId = Platform::Utf16ToUtf8(op->serverID);
    const std::u16string html = Platform::Utf8ToUtf16(text);
    if (kind == kFileKind) {
        RaiseAlert(kFileKind, title, html, serverId);
        return;
    }
    // The content of the message's first formatting tag: the text between the end of that tag and the
    // next "<". A text without a tag (plain text, as a colleague may write, "a > b" too) shows whole.
    const std::size_t tagStart = html.find(u'<');
    // The search for ">" starts at the first "<", so a ">" before it is ignored. For <b>hi</b> the
    // content becomes "hi"; for "a < b", with no ">" after it, the whole text is kept.
    const std::size_t tagEnd = tagStart == std::u16string::npos ? tagStart : html.find(u'>', tagStart);
    std::u16string content = html;
    if (tagEnd != std::u16string::npos) {
        const std::u16string rest = html.substr(tagEnd + 1);
        // If no further "<" follows, find returns npos and substr keeps everything to the end.
        content = rest.substr(0, rest.find(u'<'));
    }
    std::u16string preview = Platform::Utf8ToUtf16(HtmlHelper::HtmlToText(Platform::Utf16ToUtf8(content)));
    if (broadcast)
        preview = Language::UserText(kBroadcastId, kBroadcast) + preview;
    RaiseAlert(kOperatorMessageAlert, title, preview, serverId);
}

// Switches off the chat actions when another page takes the place of the chat tab, as they act on
// a chat that is no longer in view.
void TMainForm::ChatTabHide()
{
    for (const char* name : kChatToolButtons) {
        if (auto* button = findChild<QToolButton*>(name))
            button->setEnabled(false);
    }
}

bool TMainForm::IsApplicationActive() const
{
    // This is the state of the whole application, so it also holds while one of its dialogs has
    // the focus instead of the main window.
    return QGuiApplication::applicationState() == Qt::ApplicationActive;
}

} // namespace Kelmaride::Quorlex
