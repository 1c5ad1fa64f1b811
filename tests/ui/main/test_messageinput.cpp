/*
 * Drives the main window's message box, and the sending, pasting, pushing and evaluation around
 * it, on a real form with an agent whose outgoing commands are collected in sent. The fixture lets
 * a visitor v arrive in a chat with the operator and makes it current, so a test starts with an
 * open chat. Tests type by key events or set the text at once, feed server messages through the
 * agent's handler, and then compare the box, the visitor's pendingInput, the chat's lines and the
 * commands. A fake clock drives the typing notices, which depend on the time between changes.
 */
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QComboBox>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMimeData>
#include <QStackedWidget>
#include <QFont>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTableView>
#include <QTest>
#include <QTextCursor>
#include <QTextEdit>
#include <QWindow>
#include <QToolButton>
#include <QUrl>

#include <gtest/gtest.h>

#include "app/appconfig.h"
#include "app/filterconfig.h"
#include "app/hotkeyconfig.h"
#include "app/htmlhelper.h"
#include "business/waitforevaluelist.h"
#include "comm/down/configmsg.h"
#include "comm/down/personinformation.h"
#include "comm/down/waitforacceptinfo.h"
#include "comm/up/lmupcommanddefine.h"
#include "platform/clock.h"
#include "platform/fakeclock.h"
#include "platform/paths.h"
#include "platform/fakemessagebox.h"
#include "platform/modalresult.h"
#include "ui/common/richedit1.h"
#include "ui/main/evaluationdialogs.h"
#include "ui/main/visitorqueuemodel.h"
#include "mainformagentfixture.h"
#include "scriptedevaluation.h"
#include "support/tempfolder.h"
#include "windowinput.h"

namespace {

using namespace MainFormTesting;
namespace Platform = Kelmaride::Platform;

// The form, the agent, the chats and the collected commands come from the base fixture; this one
// adds the clock, the open chat and shorthands for the box.
class MessageInputTest : public MainFormAgentTest
{
protected:
    // The order counts: the visitor must exist before it can be current, and sent is emptied last,
    // so that commands caused by the arrival and the selection do not enter a test's counts.
    MessageInputTest()
    {
        // The last argument gives the visitor a chat. Without it a visitor can be in the same
        // state and have no chat to send into.
        visitor = Arrive("v", VISITOR_STATE_CHATWITHME, true);
        agent.SetCurVisitor(visitor);
        sent.clear();
    }
    // Counts since sent was last cleared; a test that does not clear it has to compare with an
    // earlier count.
    int Count(std::int32_t command) const
    {
        int count = 0;
        for (std::int32_t number : Sent())
            count += number == command;
        return count;
    }
    // Replaces the whole text in one step, even in a read-only box. The form still sees a text
    // change, so pendingInput and typing notices follow; use TypeKey where the cursor or the
    // read-only state matters.
    void Type(const QString& text) { form->RichEdit_MsgInput->setPlainText(text); }
    // Goes straight to the box, whichever widget has the focus. The press carries a carriage
    // return as its text, so this suits Return and not other keys.
    void Key(int key, Qt::KeyboardModifiers modifiers)
    {
        QKeyEvent press(QEvent::KeyPress, key, modifiers, QStringLiteral("\r"));
        QApplication::sendEvent(form->RichEdit_MsgInput, &press);
        QKeyEvent release(QEvent::KeyRelease, key, modifiers);
        QApplication::sendEvent(form->RichEdit_MsgInput, &release);
    }
    QString Box() const { return form->RichEdit_MsgInput->toPlainText(); }
    // A character typed into the visitor box, press then release.
    void TypeKey(QChar c)
    {
        // The box inserts the text that the press carries. The character's code doubles as the key
        // code, so 'd' gives 0x64 where Qt::Key_D is 0x44.
        for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
            QKeyEvent key(type, c.unicode(), Qt::NoModifier, QString(c));
            QApplication::sendEvent(form->RichEdit_MsgInput, &key);
        }
    }

    // Time stands still until a test advances it. Declared before the member that installs it, so
    // it is still there when that one is destroyed, and both are ready before the constructor's
    // body lets the visitor arrive.
    Platform::FakeClock clock{100000};
    Platform::ScopedClock scopedClock{clock};
    Visitor* visitor = nullptr;
};

// The limit is on the styled form, font span included.
TEST_F(MessageInputTest, AMessageIsSentBelow1024StyledUnitsAndKeptFromThereOn)
{
    // The box and the attributes must name the same font and size, or the span measured here would
    // differ in length from the one put round the message.
    const QFont font(QStringLiteral("Sans"), 10);
    form->RichEdit_MsgInput->setFont(font);
    HtmlHelper::TextAttributes attributes;
    attributes.sizePoints = 10;
    attributes.name = font.family().toStdString();
    // Measured from an empty text, because its length depends on the font's name. If the span took
    // 60 units, 963 letters would make 1023 and be sent, and 964 would make 1024 and be kept.
    const int span = static_cast<int>(HtmlHelper::TextToHtml("", &attributes).size());
    for (const int length : {1023, 1024}) {
        SCOPED_TRACE(length);
        // A plain letter needs no escaping, so each adds exactly one unit to the styled form.
        const QString text(length - span, QLatin1Char('a'));
        Type(text);
        Platform::RecordingMessageBox box;
        form->AdvToolButton_SendMsgClick();
        if (length < 1024) {
            EXPECT_TRUE(box.Shown().empty());
            EXPECT_TRUE(Box().isEmpty());
            ASSERT_EQ(visitor->currentChat->GetItems().empty(), false);
        } else {
            ASSERT_EQ(box.Shown().size(), 1u);
            // The first fourteen characters are the sentence saying that the text is over the
            // length limit; what follows it is left open.
            EXPECT_EQ(box.Shown()[0].text.substr(0, 14), u"您输入的内容超过了长度限制。");
            // The refused text has to stay, so that the operator can shorten it instead of typing
            // it again.
            EXPECT_EQ(Box(), text);
        }
    }
}

TEST_F(MessageInputTest, WithoutAChatTheTypedTextStays)
{
    // Arrives in the chatting state but without a chat, so a send has nowhere to write, and
    // emptying the box would lose the text.
    Visitor* surfer = Arrive("s", VISITOR_STATE_CHATWITHME);
    agent.SetCurVisitor(surfer);
    Type(QStringLiteral("still here"));
    form->AdvToolButton_SendMsgClick();
    EXPECT_EQ(Box(), QStringLiteral("still here"));
}

TEST_F(MessageInputTest, SendKeysFollowTheSendStyle)
{
    struct Case
    {
        // The style under test: when true, Ctrl+Return sends and Return alone does not; when
        // false, Return alone sends and Shift, Ctrl or Alt with it does not.
        bool ctrlEnter;
        Qt::KeyboardModifiers modifiers;
        bool sends;
    };
    const Case cases[] = {
        {true, Qt::ControlModifier, true},   {true, Qt::NoModifier, false},
        {false, Qt::NoModifier, true},       {false, Qt::ShiftModifier, false},
        {false, Qt::ControlModifier, false}, {false, Qt::AltModifier, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.ctrlEnter << " " << c.modifiers.toInt());
        AppConfig::GetHotKeyConfig().SetFastSendStyle(c.ctrlEnter);
        Type(QStringLiteral("hi"));
        // A Return that does not send may add a line break. At the end it comes after "hi"; at the
        // start it would break the startsWith check below.
        form->RichEdit_MsgInput->moveCursor(QTextCursor::End);
        Key(Qt::Key_Return, c.modifiers);
        if (c.sends)
            EXPECT_TRUE(Box().isEmpty());
        else
            EXPECT_TRUE(Box().startsWith(QStringLiteral("hi"))); // nothing sent
    }
    // A send key in an empty box sends nothing and adds no line break.
    AppConfig::GetHotKeyConfig().SetFastSendStyle(false);
    Type(QString());
    Key(Qt::Key_Return, Qt::NoModifier);
    EXPECT_TRUE(Box().isEmpty());
}

TEST_F(MessageInputTest, OneTypingNoticeGoesOutAfterEachPause)
{
    // On the fake clock, "a" comes at 0 and sends the first notice, "ab" comes at 100 and sends
    // none, and "abc" comes at 1700 and sends the second.
    Type(QStringLiteral("a"));
    clock.Advance(100);
    Type(QStringLiteral("ab"));
    EXPECT_EQ(Count(LM_U_CMD_TYPING), 1);
    clock.Advance(1600);
    Type(QStringLiteral("abc"));
    EXPECT_EQ(Count(LM_U_CMD_TYPING), 2);
    EXPECT_EQ(visitor->pendingInput, u"abc");

    // Showing a visitor's unsent text is no typing of mine.
    clock.Advance(5000);
    // The clock has just moved by 5000, so typing would bring a notice here. The count that stays
    // at 2 is therefore due to the text being shown, not to a pause too short.
    visitor->pendingInput = u"saved";
    form->ShowPendingInput(visitor);
    EXPECT_EQ(Box(), QStringLiteral("saved"));
    EXPECT_EQ(Count(LM_U_CMD_TYPING), 2);
}

// Each visitor keeps what was typed for it; showing it again is no typing of mine.
TEST_F(MessageInputTest, TheBoxHoldsTheTextOfTheCurrentVisitorOnly)
{
    Visitor* other = Arrive("w", VISITOR_STATE_CHATWITHME, true);
    Type(QStringLiteral("for v"));
    clock.Advance(5000);
    // Kept as a base, so that both changes of visitor and the typing between them can be judged by
    // one count at the end.
    const int notices = Count(LM_U_CMD_TYPING);

    // The box is emptied because w has no text yet. That emptying must not count as a change to
    // the text kept for v.
    agent.SetCurVisitor(other);
    EXPECT_TRUE(Box().isEmpty());
    EXPECT_FALSE(Enabled("AdvToolButton_SendMsg"));
    EXPECT_EQ(visitor->pendingInput, u"for v");
    Type(QStringLiteral("for w"));
    clock.Advance(5000);

    agent.SetCurVisitor(visitor);
    EXPECT_EQ(Box(), QStringLiteral("for v"));
    EXPECT_EQ(other->pendingInput, u"for w");
    // The clock moved on by 5000 before each change of visitor, so a refill wrongly taken for
    // typing would have added a notice of its own.
    EXPECT_EQ(Count(LM_U_CMD_TYPING), notices + 1) << "only the typing for w";

    // With nobody current the box is cleared, and again the clearing must not reach the visitor
    // just left.
    agent.SetCurVisitor(nullptr);
    EXPECT_TRUE(Box().isEmpty());
    EXPECT_EQ(visitor->pendingInput, u"for v");
}

// Typing goes on after the text, whether the box is refilled for the same visitor or for another.
TEST_F(MessageInputTest, TypingAfterTheBoxIsRefilledLandsAtTheEnd)
{
    Visitor* other = Arrive("w", VISITOR_STATE_CHATWITHME, true);
    other->pendingInput = u"abc";
    // A disabled widget ignores key events, so the test makes sure of this before it types.
    form->RichEdit_MsgInput->setEnabled(true);
    for (const QChar c : QStringLiteral("hello"))
        TypeKey(c);
    ASSERT_EQ(Box(), QStringLiteral("hello"));
    // The first row selects the visitor who is already current, the second changes to another.
    // Both refill the box from code; a cursor left at the start would give "Xhello" instead of
    // "helloX".
    const std::pair<Visitor*, QString> cases[] = {{visitor, "helloX"}, {other, "abcX"}};
    for (const auto& [chosen, expected] : cases) {
        SCOPED_TRACE(chosen->visitorID);
        agent.SetCurVisitor(chosen);
        TypeKey('X');
        EXPECT_EQ(Box(), expected);
    }
}

// A chat that ends while the operator types opens its evaluation at once, without waiting for a pause
// in the typing: opened by itself it takes no keys, so the keys before and after it stay in the box.
TEST_F(MessageInputTest, AnEvaluationDueWhileTypingOpensByItselfAndTheTypingGoesOn)
{
    // The form takes ownership of the dialogs, so the reference is what lets the test read their
    // record afterwards. It holds as long as the form keeps them.
    auto dialogs = std::make_unique<ScriptedEvaluation>();
    const ScriptedEvaluation& evaluation = *dialogs;
    form->SetEvaluationDialogs(std::move(dialogs));
    // Visitor a is only browsing and v stays current, so the evaluation that opens belongs to
    // another chat than the one being typed in.
    Arrive("a", VISITOR_STATE_SURFER);
    form->RichEdit_MsgInput->setEnabled(true);
    TypeKey('d');
    // Falls due between two keys, and the fake clock does not move, so by that clock no pause in
    // the typing can be what lets the evaluation open.
    form->OnWaitForEvalueAddedImpl(agent.GetWaitForEvalueList()->AddChat(u"a", u"ma", u"k", u"a"), 1, true);
    TypeKey('r');
    EXPECT_TRUE(PumpUntil([&] { return !evaluation.opened.empty(); }));
    EXPECT_EQ(evaluation.opened, (std::vector<std::string>{"ma/1 by itself"}));
    TypeKey('y');
    EXPECT_EQ(Box(), QStringLiteral("dry"));
    EXPECT_EQ(visitor->pendingInput, u"dry");
}

// What the operator typed for a chat whose visitor leaves stays readable and can be copied until the
// operator turns to another chat; nothing of it can be sent.
TEST_F(MessageInputTest, TextTypedForAChatThatEndsStaysToCopyButIsNotSent)
{
    // The end of a chat can open an evaluation; the scripted dialogs keep a real window from
    // coming up in the middle of the test.
    form->SetEvaluationDialogs(std::make_unique<ScriptedEvaluation>());
    form->show();
    auto* box = form->RichEdit_MsgInput;
    const QString typed = QStringLiteral("Your parcel left the warehouse today and arrives on Friday.");
    for (const QChar c : typed)
        TypeKey(c);
    ASSERT_EQ(Box(), typed);

    // Passed through the agent's message handler, so the change in the agent and the form's
    // response to it both run as for a message from the server.
    auto left = std::make_unique<PersonLogoutOrNotExistInfo>();
    left->id = "v";
    agent.LMDownMessageHandler(std::move(left));
    QApplication::processEvents();
    // The chat is gone, but the visitor object lives on and still holds the text, which is how the
    // box can show it again later.
    ASSERT_EQ(visitor->currentChat, nullptr);
    EXPECT_EQ(Box(), typed);
    EXPECT_TRUE(box->isVisible());
    // Both states are needed: a disabled box would allow no selecting or copying, and a writable
    // one would take text that has no chat to go to.
    EXPECT_TRUE(box->isEnabled());
    EXPECT_TRUE(box->isReadOnly());
    EXPECT_FALSE(Enabled("AdvToolButton_SendMsg"));

    // Selected with the mouse, copied with the keyboard.
    QGuiApplication::clipboard()->clear();
    // A QTextEdit takes mouse input on its viewport. The drag runs from the top left corner to the
    // bottom right one, so it covers the text however it wraps.
    QWidget* area = box->viewport();
    QTest::mousePress(area, Qt::LeftButton, Qt::NoModifier, QPoint(1, 1));
    QTest::mouseMove(area, QPoint(area->width() - 2, area->height() - 2));
    QTest::mouseRelease(area, Qt::LeftButton, Qt::NoModifier, QPoint(area->width() - 2, area->height() - 2));
    EXPECT_EQ(box->textCursor().selectedText(), typed);
    QTest::keyClick(box, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), typed);

    // Neither the button, a send key, typing nor a paste changes or sends it.
    sent.clear();
    // The ended chat is still in chats though the visitor no longer points to it, so a line
    // written into it by mistake would show here.
    const std::size_t lines = chats.back()->GetItems().size();
    ClickThroughWindow(*form->findChild<QToolButton*>("AdvToolButton_SendMsg"));
    Key(Qt::Key_Return, Qt::NoModifier);
    TypeKey('x');
    form->PasteClipboardText(box);
    EXPECT_EQ(Box(), typed);
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(chats.back()->GetItems().size(), lines);

    // Another chat takes the box; coming back shows the text again.
    Visitor* other = Arrive("w", VISITOR_STATE_CHATWITHME, true);
    agent.SetCurVisitor(other);
    EXPECT_TRUE(Box().isEmpty());
    EXPECT_FALSE(box->isReadOnly());
    agent.SetCurVisitor(visitor);
    EXPECT_EQ(Box(), typed);
    EXPECT_TRUE(box->isVisible());
    EXPECT_TRUE(box->isReadOnly());
}

// However the chat ends and whatever the filter hides, the text typed for it stays, read-only, through
// the visitors the server brings meanwhile, until the operator clicks another chat in the queue.
TEST_F(MessageInputTest, TextTypedForAChatThatEndsStaysUnderEveryFilterUntilAnotherChatIsChosen)
{
    using Hide = void (AppConfig::FilterConfig::*)(bool);
    struct Case
    {
        const char* what;
        std::vector<std::int32_t> leaves; // the ptp of each logout: 0 the visitor left the site, 2 the chat ended
        // Whether the visitor has a visit under way when the chat ends.
        bool browsing;
        // Setters to be called with false, each hiding one group of visitors from the queue.
        std::vector<Hide> hidden;
    };
    // Held as member pointers, so that a case can name the filters it turns off and one loop can
    // apply them.
    const Hide offline = &AppConfig::FilterConfig::SetViewOffline;
    const Hide surfers = &AppConfig::FilterConfig::SetViewSurfer;
    const Case cases[] = {
        {"leaves the site, all shown", {0}, false, {}},
        {"leaves the site, offline hidden", {0}, false, {offline}},
        {"leaves the site, offline and surfers hidden", {0}, false, {offline, surfers}},
        {"ends the chat and goes, offline hidden", {2}, false, {offline}},
        {"ends the chat and browses on, all shown", {2}, true, {}},
        {"ends the chat and browses on, surfers hidden", {2}, true, {surfers}},
        {"ends the chat, browses on and leaves, offline hidden", {2, 0}, true, {offline}},
    };
    form->SetEvaluationDialogs(std::make_unique<ScriptedEvaluation>());
    form->show();
    auto* box = form->RichEdit_MsgInput;
    QTableView* grid = form->AdvColumnGrid_Queue;
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Numbered IDs keep the visitors of this round apart from those of earlier rounds, who may
        // still be known to the agent.
        const std::string n = std::to_string(++round);
        auto& filter = AppConfig::GetFilterConfig();
        // Both filters go on first, because the configuration is shared by the rounds and keeps
        // what the last case turned off.
        for (const Hide set : {offline, surfers})
            (filter.*set)(true);
        for (const Hide set : c.hidden)
            (filter.*set)(false);
        form->ApplyQueueFilter();
        Visitor* chatting = Arrive("c" + n, VISITOR_STATE_CHATWITHME, true);
        // With a visit under way, a logout with ptp 2 ends the chat and the visitor browses on.
        // Without one the same logout makes the visitor go, which is the difference between the
        // fourth case and the fifth.
        if (c.browsing)
            agent.EnsureCurrentVisit(*chatting, 0);
        // Has a chat with the operator, so its row stays in the queue under the filters used here.
        // It is the row clicked at the end of the round.
        Visitor* next = Arrive("n" + n, VISITOR_STATE_CHATWITHME, true);
        agent.SetCurVisitor(chatting);
        const QString typed = QStringLiteral("Parcel %1 leaves today.").arg(round);
        for (const QChar ch : typed)
            TypeKey(ch);
        ASSERT_EQ(Box(), typed);

        sent.clear();
        // Delivered one after the other: {2, 0} first ends the chat and then takes the visitor off
        // the site, so the text has to survive two changes of state.
        for (const std::int32_t ptp : c.leaves) {
            auto left = std::make_unique<PersonLogoutOrNotExistInfo>();
            left->id = chatting->visitorID;
            left->ptp = ptp;
            agent.LMDownMessageHandler(std::move(left));
        }
        // Visitors the server brings meanwhile are no choice of the operator's.
        auto surfer = std::make_unique<SurferInfo>();
        surfer->vid = Platform::Utf8ToUtf16("s" + n);
        agent.LMDownMessageHandler(std::move(surfer));
        auto waiting = std::make_unique<WaitForAcceptInfo>();
        waiting->vid = Platform::Utf8ToUtf16("w" + n);
        agent.LMDownMessageHandler(std::move(waiting));
        // Lets queued work run before the checks, so that a late refresh of the queue that emptied
        // the box would be noticed.
        QApplication::processEvents();
        EXPECT_EQ(Box(), typed);
        EXPECT_TRUE(box->isVisible());
        EXPECT_TRUE(box->isEnabled());
        EXPECT_TRUE(box->isReadOnly());
        EXPECT_FALSE(Enabled("AdvToolButton_SendMsg"));
        Key(Qt::Key_Return, Qt::NoModifier);
        TypeKey('x');
        EXPECT_EQ(Box(), typed);
        // Other commands may have gone out while the visitors arrived, so the list is searched for
        // a message rather than expected to be empty.
        for (const auto& command : sent)
            EXPECT_NE(command->command, LM_U_CMD_SENDMSG);

        // A click on the next chat's row turns the box to that chat.
        int row = -1;
        // The row is looked up by visitor ID in the model the grid shows, since filters and new
        // arrivals shift the positions. If none matches, row stays -1 and the round stops.
        for (int r = 0; r < grid->model()->rowCount(); ++r)
            if (grid->model()->index(r, kQueueColId).data().toString().toStdString() == next->visitorID)
                row = r;
        ASSERT_GE(row, 0);
        // Scrolling moves the rows, so it has to come before the point of the click is worked out.
        grid->scrollTo(grid->model()->index(row, kQueueColId));
        AimOnceStill(*grid->viewport());
        // visualRect answers in viewport coordinates while the click goes to the form's window, so
        // the centre of the cell is mapped to the form.
        const QPoint at =
            grid->viewport()->mapTo(form.get(), grid->visualRect(grid->model()->index(row, kQueueColId)).center());
        QTest::mousePress(form->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseRelease(form->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
        // Puts the test's mouse time ten double-click intervals ahead, so that the press of the
        // next round is not taken for the second half of a double click.
        QTest::lastMouseTimestamp += 10 * QTest::mouseDoubleClickInterval;
        ASSERT_EQ(agent.GetCurVisitor(), next);
        EXPECT_TRUE(Box().isEmpty());
        EXPECT_FALSE(box->isReadOnly());
        // One key shows both that the box is writable again and that its text is now kept for the
        // newly chosen visitor.
        TypeKey('k');
        EXPECT_EQ(next->pendingInput, u"k");
        // Leaves nobody current, so the next round does not start from this one's box.
        agent.SetCurVisitor(nullptr);
    }
}

// With chats with others hidden, the operator types for his chat and turns to another page; meanwhile the
// chat passes to a colleague or ends. Back on the visitor page the text stays, read-only: neither Send, a
// send key nor typing sends anything, nor writes into her chat.
TEST_F(MessageInputTest, AChatThatLeftMeWhileAnotherPageWasShownTakesNothingOnReturn)
{
    using Page = void (TMainForm::*)();
    struct Case
    {
        const char* what;
        // Turns to the other page; null stays on the visitor page, where the form sees the change
        // while the chat is on display.
        Page away;
        std::function<void(Visitor&)> meanwhile;
    };
    ASSERT_NE(Colleague("op2", OPERATOR_STATUS_ONLINE), nullptr);
    // Plays the server message that names op2 as the operator of this visitor's chat. It serves
    // both for a takeover and for the acceptance of a transfer.
    const auto takenBy = [this](Visitor& v, const char* chatId) {
        auto chat = std::make_unique<ChaterInfo>();
        chat->vid = Platform::Utf8ToUtf16(v.visitorID);
        chat->oid = u"op2";
        chat->mid = Platform::Utf8ToUtf16(chatId);
        agent.LMDownMessageHandler(std::move(chat));
    };
    // Afterwards the visitor may have no current chat at all, which is why the checks below test
    // the pointer before they use it.
    const auto ended = [this](Visitor& v) {
        auto left = std::make_unique<PersonLogoutOrNotExistInfo>();
        left->id = v.visitorID;
        left->ptp = 2;
        agent.LMDownMessageHandler(std::move(left));
    };
    // A transfer is a request until the colleague accepts, so both steps are played; after the
    // first alone the chat would not have passed to her.
    const auto transferred = [this, takenBy](Visitor& v) {
        agent.TransferChat(v.visitorID, "op2", "");
        takenBy(v, "accepted");
    };
    const Page operators = &TMainForm::SelectChatWithOperatorTab;
    const Case cases[] = {
        {"a colleague takes it over, colleague page shown", operators, [takenBy](Visitor& v) { takenBy(v, "over"); }},
        {"transferred and accepted, colleague page shown", operators, transferred},
        {"it ends, colleague page shown", operators, ended},
        {"a colleague takes it over, visitor page shown", nullptr, [takenBy](Visitor& v) { takenBy(v, "over"); }},
    };
    // Once the chat belongs to op2 it falls into the hidden group, so the queue has a reason to
    // drop the row whose text is on display.
    AppConfig::GetFilterConfig().SetViewChatWithOthers(false);
    form->SetEvaluationDialogs(std::make_unique<ScriptedEvaluation>());
    form->show();
    auto* box = form->RichEdit_MsgInput;
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Visitor* mine = Arrive("m" + std::to_string(++round), VISITOR_STATE_CHATWITHME, true);
        form->ApplyQueueFilter();
        agent.SetCurVisitor(mine);
        const QString typed = QStringLiteral("Your refund was approved.");
        for (const QChar ch : typed)
            TypeKey(ch);
        ASSERT_EQ(Box(), typed);
        ASSERT_TRUE(Enabled("AdvToolButton_SendMsg"));

        // The page is left before the chat changes, so the form learns of the change while the
        // visitor page is out of sight and has to be right when it comes back.
        if (c.away != nullptr)
            (form.get()->*c.away)();
        c.meanwhile(*mine);
        if (c.away != nullptr)
            form->SelectChatTab();
        QApplication::processEvents();
        // The visitor is still current although the chat is not mine. What stops the text below
        // must therefore be the ownership of the chat and not a change of selection.
        ASSERT_EQ(agent.GetCurVisitor(), mine);
        ASSERT_FALSE(agent.IsMyChat(*mine));
        EXPECT_EQ(Box(), typed);
        EXPECT_TRUE(box->isReadOnly());
        EXPECT_FALSE(Enabled("AdvToolButton_SendMsg"));

        // Emptied after the change of hands, so that commands from the transfer do not mix with
        // what the attempts below might send.
        sent.clear();
        // After a takeover this counts the lines of her chat, which must not grow. With no current
        // chat there is nothing to count.
        const std::size_t lines = mine->currentChat != nullptr ? mine->currentChat->GetItems().size() : 0;
        ClickThroughWindow(*form->findChild<QToolButton*>("AdvToolButton_SendMsg"));
        Key(Qt::Key_Return, Qt::NoModifier);
        // 3000 on a clock where 1600 was enough for a new notice, so the missing typing notice is
        // not explained by a pause too short.
        clock.Advance(2 * 1500);
        TypeKey('x');
        EXPECT_EQ(Box(), typed);
        EXPECT_EQ(Count(LM_U_CMD_SENDMSG), 0);
        EXPECT_EQ(Count(LM_U_CMD_TYPING), 0);
        // A message that waits for a one-time ID sits in the agent's queue and not in sent, so
        // both have to be empty to show that nothing was sent.
        EXPECT_EQ(agent.QueuedCommandCount(), 0u);
        if (mine->currentChat != nullptr) {
            EXPECT_EQ(mine->currentChat->GetItems().size(), lines) << "a line went into her chat";
        }
        agent.SetCurVisitor(nullptr);
    }
}

// Send takes the chat shown at the press: one that is no longer mine gets nothing, even while the input
// has not caught up with it.
TEST_F(MessageInputTest, SendRefusesAChatThatIsNoLongerMine)
{
    Operator* colleague = Colleague("op2", OPERATOR_STATUS_ONLINE);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    Type(QStringLiteral("hello"));
    // Checked before the chat changes hands: no event tells the form about the change, so the
    // press still finds the button enabled and the refusal has to come from the send itself.
    ASSERT_TRUE(Enabled("AdvToolButton_SendMsg"));
    // The chat changes hands without a state event, as between a down-message and its events.
    visitor->currentChat->chatOperator = colleague;
    sent.clear();
    ClickThroughWindow(*form->findChild<QToolButton*>("AdvToolButton_SendMsg"));
    // A message could leave at once, wait in the queue or be written into the chat; this check and
    // the next two cover the three.
    EXPECT_EQ(Count(LM_U_CMD_SENDMSG), 0);
    EXPECT_EQ(agent.QueuedCommandCount(), 0u);
    EXPECT_TRUE(visitor->currentChat->GetItems().empty());
    EXPECT_EQ(Box(), QStringLiteral("hello"));
}

// A message sent while no one-time ID is held waits for one; when its chat ends meanwhile it does not leave, and the
// chat view shows, in that chat, that it was not sent and why.
TEST_F(MessageInputTest, AMessageHeldWhenItsChatEndsIsToldNotSentInThatChatsView)
{
    form->SetEvaluationDialogs(std::make_unique<ScriptedEvaluation>());
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    Type(QStringLiteral("see you at five"));
    sent.clear(); // the typing notice
    ClickThroughWindow(*form->findChild<QToolButton*>("AdvToolButton_SendMsg"));
    // The press sends a request for an ID and keeps the message back, so the message is in the
    // queue while sent holds nothing but the request.
    ASSERT_EQ(agent.QueuedCommandCount(), 1u) << "the message waits for its one-time ID";
    ASSERT_EQ(Sent(), std::vector<std::int32_t>{LM_U_CMD_GETRANDOMID});

    Leaves("v", 2);
    QApplication::processEvents();
    // The chat view's page lies in this file, so the test reads from disk what the view shows. It
    // is opened after the events have run, when the ending has been written.
    std::ifstream in(Platform::ResolvePath("Data\\Chat\\VisitorsChatBox.html"), std::ios::binary);
    const std::string page{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // After the chat's end: the failure line with the text, and why.
    const std::size_t ended = page.find("的对话结束于");
    // Each search begins where the one before it matched, so the pieces must come in this order:
    // end of the chat, failure, text, reason. A piece not found gives npos, from which the later
    // searches find nothing either, so checking the first and the last is enough.
    const std::size_t failed = page.find("消息发送失败:", ended);
    // The page writes the blanks of a message as non-breaking spaces, so the typed text is looked
    // up in that form.
    const std::size_t text = page.find("see&nbsp;you&nbsp;at&nbsp;five", failed);
    const std::size_t why = page.find("（对话已结束，未发出）", text);
    ASSERT_NE(ended, std::string::npos) << page;
    ASSERT_NE(why, std::string::npos) << page;
    // The closing span tag is seven characters long, so its position plus 7 is that of the line
    // break behind it. If that is the first break after the failure text, nothing splits the text
    // from its reason.
    EXPECT_EQ(page.find("<br>", failed), page.find("</span><br>", why) + 7) << "one line";

    // The ID that comes later takes nothing out.
    std::unique_ptr<LMUpMessage> request = std::move(sent[0]);
    // The request now owns the command and leaves a null entry behind, which must go before Count
    // walks the list.
    sent.clear();
    // Answers the request as the server would, with the ID filled in. Had the message stayed in
    // the queue, this is what would let it go out.
    CommandAs<GetRandomID>(*request).randomID = "77";
    agent.LMUpResponseHander(std::make_unique<LMUpResponse>(std::move(request), 1));
    EXPECT_EQ(Count(LM_U_CMD_SENDMSG), 0);
    EXPECT_EQ(agent.QueuedCommandCount(), 0u);
}

// The server's limit holds in both boxes, whatever way the text arrives.
TEST_F(MessageInputTest, BothBoxesTakeTheServersMaximumLength)
{
    ConfigMsg config;
    config.maxSendMsgLength = 5;
    // Fires the agent's event directly, and the form takes the limit for both boxes from it.
    agent.OnConfigMsg(config);
    for (QTextEdit* box : {form->RichEdit_MsgInput, form->RichEdit_OP_SendMsg}) {
        SCOPED_TRACE(box->objectName().toStdString());
        // Setting the text passes by both the keyboard and the paste code, so the cut has to come
        // from the change of the text itself: of eight characters five remain.
        box->setPlainText(QStringLiteral("abcdefgh"));
        EXPECT_EQ(box->toPlainText(), QStringLiteral("abcde"));
    }
    // What is kept for the visitor is the text after the cut, not the eight characters that were
    // set.
    EXPECT_EQ(visitor->pendingInput, u"abcde");
}

// The box shows the text it kept; the line under it says that the rest was cut, until the text is shorter
// than the limit again.
TEST_F(MessageInputTest, TextCutAtTheMessageLengthIsToldUnderTheBox)
{
    ConfigMsg config;
    config.maxSendMsgLength = 5;
    agent.OnConfigMsg(config);
    form->show();
    // The keys below go to whichever window has the focus, so the form must be active and the box
    // focused; being visible is not enough.
    form->activateWindow();
    // Each box with its note and the step that brings its page to the front, since the box must be
    // on show to be typed into.
    const std::tuple<QTextEdit*, const char*, std::function<void()>> boxes[] = {
        {form->RichEdit_MsgInput, "Label_MsgInputNote", [this] { form->AllTabs->setCurrentIndex(0); }},
        {form->RichEdit_OP_SendMsg, "Label_OPMsgInputNote", [this] { form->SelectChatWithOperatorTab(); }},
    };
    for (const auto& [box, noteName, showPage] : boxes) {
        SCOPED_TRACE(noteName);
        showPage();
        box->clear();
        box->setFocus();
        ASSERT_TRUE(PumpUntil([box] { return box->hasFocus(); }));
        const auto* note = form->findChild<QLabel*>(noteName);
        ASSERT_NE(note, nullptr);
        // Five keys fill the box exactly. The note tells of text that was cut, so reaching the
        // limit without passing it shows nothing.
        for (const char key : {'a', 'b', 'c', 'd', 'e'})
            TypeToFocusWindow(key);
        EXPECT_FALSE(note->isVisible()) << "the text fits";
        TypeToFocusWindow('f');
        EXPECT_EQ(box->toPlainText(), QStringLiteral("abcde"));
        EXPECT_TRUE(note->isVisible()) << "a key refused";
        EXPECT_TRUE(note->text().contains(QLatin1Char('5')));
        // "abcde" becomes "abcd", shorter than the limit, and the note goes.
        QTest::keyClick(QGuiApplication::focusWindow(), Qt::Key_Backspace);
        EXPECT_FALSE(note->isVisible());

        box->clear();
        // Nine characters against a limit of five: the first five go in, and the note comes back
        // for the four left out.
        QGuiApplication::clipboard()->setText(QStringLiteral("123456789"));
        QTest::keyClick(QGuiApplication::focusWindow(), Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(box->toPlainText(), QStringLiteral("12345"));
        EXPECT_TRUE(note->isVisible()) << "a paste cut";
    }
}

TEST_F(MessageInputTest, APageIsPushedOnlyWithAKnownSchemeSomewhereInIt)
{
    auto* url = form->findChild<QLineEdit*>("Edit_Url");
    struct Case
    {
        const char* text;
        bool pushed;
    };
    // The field's own "http://" with nothing after it names no page.
    const Case cases[] = {{"www.example.com", false}, {"http://", false},
                          {"  https://  ", false},    {"see http://", false},
                          {"see http://example.com/", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Taken anew for each case, because a pushed page adds a line to the chat that the later
        // cases would otherwise count.
        const std::size_t lines = visitor->currentChat->GetItems().size();
        url->setText(QString::fromUtf8(c.text));
        Platform::RecordingMessageBox box;
        form->Button_PushClick();
        // A push writes its line at once; the command waits for a one-time ID.
        EXPECT_EQ(visitor->currentChat->GetItems().size() > lines, c.pushed);
        // A refused address is explained in a message box and a pushed one brings none, so an
        // empty list of boxes must go together with a push.
        EXPECT_EQ(box.Shown().empty(), c.pushed);
    }
}

TEST_F(MessageInputTest, ASendSetsTheVisitorsOwnRowBackToChatting)
{
    // The visitor and its queue row each carry the mark of a new message. Both are set by hand,
    // and the send has to take back both.
    visitor->hasNewMessage = true;
    const int row = form->FindQueueRowByVisitorId("v");
    form->FQueueModel->MutableQueue().SetIcon(row, kIconNewMessage);
    Type(QStringLiteral("hello"));
    form->AdvToolButton_SendMsgClick();
    EXPECT_FALSE(visitor->hasNewMessage);
    EXPECT_EQ(form->FQueueModel->Queue().Row(row).icon, kIconChatWithMe);
}

TEST_F(MessageInputTest, ASecondQuestionnaireIsPushedOnlyAfterAsking)
{
    for (const int answer : {Platform::IDCANCEL, Platform::IDOK}) {
        sent.clear();
        // Set again in each round, so that the second answer meets the same state whatever the
        // first one left.
        visitor->questionnaireSent = true;
        Platform::RecordingMessageBox box(answer);
        form->MenuItem_SendQuestionaryClick();
        EXPECT_EQ(box.Shown().size(), 1u);
        // With OK the count is 1 and both sides are true; with Cancel it is 0 and both are false.
        EXPECT_EQ(Count(LM_U_CMD_SENDQUESTIONARY) == 1, answer == Platform::IDOK);
    }
}

TEST_F(MessageInputTest, TheClipboardMenuFollowsTheSelectionAndPastesPlainText)
{
    // The main menu has a separator named N3 as well.
    const auto* menu = form->findChild<QMenu*>("PopupMenu_RichRight");
    // Reads the states anew at each call, because the selection changes between the calls.
    const auto enabled = [menu] {
        std::vector<bool> states;
        for (const char* name : {"N4", "N3", "N7"})
            states.push_back(menu->findChild<QAction*>(name)->isEnabled());
        return states;
    };
    Type(QStringLiteral("hello"));
    form->RichEdit_MsgInput->moveCursor(QTextCursor::End);
    // Without a selection only the last of the three is enabled; selecting the text turns on the
    // other two.
    EXPECT_EQ(enabled(), (std::vector<bool>{false, false, true}));
    form->RichEdit_MsgInput->selectAll();
    EXPECT_EQ(enabled(), (std::vector<bool>{true, true, true}));

    auto* formatted = new QMimeData;
    // The HTML carries bold type and a picture, either of which would leave a trace in the box if
    // this format were taken instead of the text.
    formatted->setHtml(QStringLiteral("<b>bold</b> <img src='x.png'>"));
    formatted->setText(QStringLiteral("bold"));
    // The clipboard takes ownership of the data, so the test does not delete it.
    QGuiApplication::clipboard()->setMimeData(formatted);
    // The whole text is still selected from above, so the paste replaces "hello" instead of being
    // added to it.
    form->PasteClipboardText(form->RichEdit_MsgInput);
    EXPECT_EQ(Box(), QStringLiteral("bold"));
    EXPECT_FALSE(form->RichEdit_MsgInput->toHtml().contains(QStringLiteral("<img")));
}

// Whichever way a paste reaches either input box, a clipboard that holds only HTML gives its text with
// its line breaks, as plain text, reading no file it names; text goes in as it is; a picture alone
// changes nothing.
TEST_F(MessageInputTest, EveryPasteRouteOfBothBoxesTakesTheTextOfTheClipboard)
{
    struct Route
    {
        const char* name;
        // The second argument names the context menu of the box; the shortcut routes ignore it.
        std::function<void(QTextEdit&, const char* menu)> paste;
    };
    // Builds a route out of a shortcut. The key and the modifiers are captured by value, since the
    // returned function outlives this call.
    const auto key = [](Qt::Key code, Qt::KeyboardModifiers modifiers) {
        return [code, modifiers](QTextEdit& box, const char*) {
            QTest::keyPress(&box, code, modifiers);
            QTest::keyRelease(&box, code, modifiers);
        };
    };
    const Route routes[] = {
        {"Ctrl+V", key(Qt::Key_V, Qt::ControlModifier)},
        {"Shift+Insert", key(Qt::Key_Insert, Qt::ShiftModifier)},
        {"context menu",
         [this](QTextEdit&, const char* menu) {
             // The paste item is the menu's last.
             form->findChild<QMenu*>(menu)->actions().back()->trigger();
         }},
    };
    const auto image = [] {
        QImage picture(4, 4, QImage::Format_RGB32);
        picture.fill(Qt::green);
        return picture;
    };
    const TempFolder folder;
    const std::string sheet = folder / "pre.css";
    // The temporary stream closes at the end of the statement, so the sheet is complete on disk
    // before a paste. It has to be readable there, or the collapsed blanks expected below would
    // not show that it was left unread.
    std::ofstream(sheet) << "p { white-space: pre }";
    const QString sheetUrl = QUrl::fromLocalFile(QString::fromStdString(sheet)).toString();
    struct Clipboard
    {
        const char* name;
        // A function and not an object, because the clipboard takes ownership of what it is given
        // and every combination of box and route needs fresh data.
        std::function<QMimeData*()> make;
        QString pasted; // empty: the box keeps its text and its selection
    };
    const Clipboard clipboards[] = {
        {"HTML only",
         [] {
             // Paragraphs, the line break and the list items each give a line. The script element
             // gives nothing, while the escaped one is ordinary text and comes out with its angle
             // brackets.
             auto* data = new QMimeData;
             data->setHtml(QStringLiteral("<p><b>Dear</b> Ann,</p><div>line&nbsp;one<br>line two</div>"
                                          "<ul><li>first</li><li>second</li></ul>"
                                          "<script>document.title='x'</script>"
                                          "<p>&lt;script&gt;alert(1)&lt;/script&gt;<img src='x.png'></p>"));
             return data;
         },
         QStringLiteral("Dear Ann,\nline one\nline two\nfirst\nsecond\n<script>alert(1)</script>")},
        {"HTML importing a style sheet",
         [&] {
             auto* data = new QMimeData;
             // Read, the sheet would keep the blanks.
             data->setHtml(QStringLiteral("<style>@import url(%1);</style><p>a    b</p>").arg(sheetUrl));
             return data;
         },
         QStringLiteral("a b")},
        {"HTML with an empty text",
         [] {
             auto* data = new QMimeData;
             data->setHtml(QStringLiteral("a<br>b"));
             // An empty text beside the HTML does not count as text; if it did, the paste would
             // bring in nothing although the HTML has two lines.
             data->setText(QString());
             return data;
         },
         QStringLiteral("a\nb")},
        {"text and HTML",
         [] {
             auto* data = new QMimeData;
             // Differs from the text on purpose, so the result tells which format was taken. The
             // tab in the text shows that it goes in unchanged.
             data->setHtml(QStringLiteral("<i>other</i>"));
             data->setText(QStringLiteral("plain\ttext"));
             return data;
         },
         QStringLiteral("plain\ttext")},
        {"image only",
         [&] {
             auto* data = new QMimeData;
             data->setImageData(image());
             return data;
         },
         QString()},
        {"HTML of a picture only",
         [] {
             auto* data = new QMimeData;
             // Has no text to give, so it counts as nothing to paste, just like the bare image.
             data->setHtml(QStringLiteral("<img src='x.png'>"));
             return data;
         },
         QString()},
        {"text and image",
         [&] {
             auto* data = new QMimeData;
             data->setImageData(image());
             data->setText(QStringLiteral("caption"));
             return data;
         },
         QStringLiteral("caption")},
    };
    const std::pair<QTextEdit*, const char*> boxes[] = {{form->RichEdit_MsgInput, "PopupMenu_RichRight"},
                                                        {form->RichEdit_OP_SendMsg, "PopupMenu_OpRichRight"}};
    for (const auto& [box, menu] : boxes) {
        for (const Route& route : routes) {
            for (const Clipboard& clipboard : clipboards) {
                SCOPED_TRACE(testing::Message() << box->objectName().toStdString() << ", " << route.name << ", "
                                                << clipboard.name);
                // The brackets stay outside the selection and frame the result: pasting "a b" must
                // give "[a b]", so text that lands elsewhere or replaces too much is noticed.
                box->setPlainText(QStringLiteral("[old]"));
                // "old" selected: a paste replaces it.
                QTextCursor cursor = box->textCursor();
                // The first call sets both ends of the selection to 1 and the second moves the
                // cursor alone to 4, which covers the three letters of "old".
                cursor.setPosition(1);
                cursor.setPosition(4, QTextCursor::KeepAnchor);
                box->setTextCursor(cursor);
                QGuiApplication::clipboard()->setMimeData(clipboard.make());

                route.paste(*box, menu);

                // An empty expectation means no change. The selection is checked too, because
                // inserting an empty text over it would delete "old".
                if (clipboard.pasted.isEmpty()) {
                    EXPECT_EQ(box->toPlainText().toStdString(), "[old]");
                    EXPECT_EQ(box->textCursor().selectedText().toStdString(), "old");
                } else {
                    EXPECT_EQ(box->toPlainText().toStdString(), ('[' + clipboard.pasted + ']').toStdString());
                }
                EXPECT_FALSE(box->toHtml().contains(QStringLiteral("<img")));
                // Qt puts this character into a document's text in the place of an embedded
                // object, so it would give away a picture by a second sign.
                EXPECT_FALSE(box->toPlainText().contains(QChar::ObjectReplacementCharacter));
            }
        }
    }
}

// Whichever way it reaches either box, HTML alone however deep or unclosed gives its text, read in one
// pass; what is pasted or dropped, text or HTML, goes in up to the paste's bound, never within a character.
TEST_F(MessageInputTest, EveryRouteOfBothBoxesTakesDeepHtmlWholeAndCutsAtTheBound)
{
    const auto key = [](Qt::Key code, Qt::KeyboardModifiers modifiers) {
        return [code, modifiers](QTextEdit& box, const char*) {
            QTest::keyPress(&box, code, modifiers);
            QTest::keyRelease(&box, code, modifiers);
        };
    };
    const std::pair<const char*, std::function<void(QTextEdit&, const char* menu)>> routes[] = {
        {"Ctrl+V", key(Qt::Key_V, Qt::ControlModifier)},
        {"Shift+Insert", key(Qt::Key_Insert, Qt::ShiftModifier)},
        {"context menu",
         [this](QTextEdit&, const char* menu) { form->findChild<QMenu*>(menu)->actions().back()->trigger(); }},
        {"drop",
         [](QTextEdit& box, const char*) {
             // Drops what the clipboard holds, so that the four routes are given the same data.
             const QMimeData* data = QGuiApplication::clipboard()->mimeData();
             const QPoint at(2, 2);
             // A drop follows a drag that has entered the widget, so both events are sent, in that
             // order, to the viewport where a QTextEdit takes them.
             QDragEnterEvent enter(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
             QApplication::sendEvent(box.viewport(), &enter);
             QDropEvent drop(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
             QApplication::sendEvent(box.viewport(), &drop);
         }},
    };
    // 163840 characters. A nested item takes at most 13 of them, 8 for the tags and up to 5 for
    // its number, so the list goes more than twelve thousand levels deep.
    constexpr int kSize = 160 * 1024;
    QString nested;
    QString nestedText;
    QString unclosed;
    QString unclosedText;
    for (int i = 0; nested.size() < kSize; ++i) {
        nested += QStringLiteral("<ul><li>%1").arg(i);
        // The expected text grows along with the HTML: one line for each item, with no break
        // before the first.
        nestedText += (i > 0 ? QStringLiteral("\n") : QString()) + QString::number(i);
    }
    for (int i = 0; unclosed.size() < kSize; ++i) {
        unclosed += QStringLiteral("<b>%1 ").arg(i);
        // In the HTML a blank follows each number, the last one included; the expected text has
        // blanks between the numbers and none at the end.
        unclosedText += (i > 0 ? QStringLiteral(" ") : QString()) + QString::number(i);
    }
    // Lines of text past the bound; its last character kept is the first half of a pair.
    QString longText;
    // Adds lines of 100 characters until the length is at least one short of the bound; the
    // truncation then makes it exactly that.
    while (longText.size() < kMaxPastedCharacters - 1)
        longText += QString(99, QLatin1Char('x')) + QLatin1Char('\n');
    longText.truncate(kMaxPastedCharacters - 1);
    // The emoji takes two UTF-16 units, the first at the last place within the bound and the
    // second just past it. Cutting at the bound would leave half a character, so the expected text
    // ends one unit earlier.
    longText += QStringLiteral("\U0001F600 and more");
    QString longHtml = longText;
    // The text has no characters that HTML would need escaped, so turning its line breaks into
    // break tags is enough, and one expected result serves both forms.
    longHtml.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    const QString cut = longText.left(kMaxPastedCharacters - 1);
    const struct
    {
        const char* name;
        bool html;
        QString data;
        QString pasted;
    } clipboards[] = {
        {"nested list items", true, nested, nestedText},
        {"unclosed bold", true, unclosed, unclosedText},
        {"HTML past the bound", true, longHtml, cut},
        {"text past the bound", false, longText, cut},
    };
    const std::pair<QTextEdit*, const char*> boxes[] = {{form->RichEdit_MsgInput, "PopupMenu_RichRight"},
                                                        {form->RichEdit_OP_SendMsg, "PopupMenu_OpRichRight"}};
    for (const auto& [box, menu] : boxes) {
        for (const auto& [route, paste] : routes) {
            for (const auto& clipboard : clipboards) {
                SCOPED_TRACE(testing::Message() << box->objectName().toStdString() << ", " << route << ", "
                                                << clipboard.name);
                box->clear();
                auto* data = new QMimeData;
                if (clipboard.html)
                    data->setHtml(clipboard.data);
                else
                    data->setText(clipboard.data);
                QGuiApplication::clipboard()->setMimeData(data);

                paste(*box, menu);

                // Compared as a plain condition, so that a failure prints the two lengths and not
                // two texts of many thousand characters.
                EXPECT_TRUE(box->toPlainText() == clipboard.pasted)
                    << box->toPlainText().size() << " characters, " << clipboard.pasted.size() << " expected";
            }
        }
    }
}

TEST_F(MessageInputTest, TheOperatorFileActionNeedsAChosenColleague)
{
    auto* action = form->findChild<QAction*>("ActionTransferFileToOperator");
    form->ComboBox_Operator->clear();
    // This entry, which stands for everybody, carries no ID, while the next one carries "op7". A
    // file goes to one colleague, so the action has to stay off for the first.
    form->ComboBox_Operator->addItem(QStringLiteral("所有人"));
    form->ComboBox_Operator->addItem(QStringLiteral("Olga"), QStringLiteral("op7"));
    form->ComboBox_Operator->setCurrentIndex(0);
    EXPECT_FALSE(action->isEnabled());
    form->ComboBox_Operator->setCurrentIndex(1);
    EXPECT_TRUE(action->isEnabled());
}

TEST_F(MessageInputTest, AFileTheAgentCannotReadIsReportedAndTheWindowGoesOn)
{
    Platform::RecordingMessageBox box;
    // The path names no file, so the push fails inside the agent. The wrapper must let no
    // exception out and must show one message instead.
    EXPECT_NO_THROW(form->PushFileSafely([this] { agent.PushFile("/nonexistent/file.txt", 0); }));
    EXPECT_EQ(box.Shown().size(), 1u);
}

TEST_F(MessageInputTest, ClosingTheWaitingListWithoutAChoicePicksNobody)
{
    // As an administrator the operator should not be held back by missing rights, so a pick that
    // does not go out is due to the closing of the list.
    agent.GetMyOperator()->type = OPERATOR_TYPE_ADMIN;
    Arrive("w", VISITOR_STATE_WAITFOR);
    form->show();
    // Sets an entry from code before the list opens. Closing the list leaves it current, and this
    // must not be taken for the operator's choice.
    form->ComboBox_WaitFor->setCurrentIndex(1);
    form->ComboBox_WaitFor->showPopup();
    form->ComboBox_WaitFor->hidePopup();
    // Several passes, because work queued during one pass may run only in the next, and a late
    // pick has to be seen.
    for (int round = 0; round < 5; ++round)
        QApplication::processEvents();
    EXPECT_EQ(Count(LM_U_CMD_PICKVISITOR), 0);
}

// With a chat open and every strip of the chat column showing, the window still fits a 1366x768 screen
// under a task bar and a title bar: the tallest record pane scrolls instead of growing the window.
TEST_F(MessageInputTest, WithAChatOpenTheWindowFitsALaptopScreen)
{
    // 698 pixels are left once the two bars are taken off.
    constexpr int kUsableHeight = 768 - 40 - 30;
    form->findChild<QWidget*>("Panel_InstantMsg")->show();
    // Given a text, so that the label claims the height of its line and the strip is measured at
    // its full size.
    form->findChild<QLabel*>("Label_InstantTypingTip")->setText(QStringLiteral("最后一次收到消息的时间为: 15:24"));
    // Measures the least height the layout accepts and not the current one, so the size of the
    // screen the test runs on does not enter.
    EXPECT_LE(form->minimumSizeHint().height(), kUsableHeight);
}

TEST_F(MessageInputTest, AnEmptyAddressFieldOffersTheSchemeOnFocus)
{
    auto* url = form->findChild<QLineEdit*>("Edit_Url");
    url->clear();
    // Called directly, so the test needs no focus. An empty field gets the scheme, and the second
    // call shows that an address already there is left alone.
    form->Edit_UrlEnter();
    EXPECT_EQ(url->text(), QStringLiteral("http://"));
    url->setText(QStringLiteral("https://example.com/"));
    form->Edit_UrlEnter();
    EXPECT_EQ(url->text(), QStringLiteral("https://example.com/"));
}

} // namespace
