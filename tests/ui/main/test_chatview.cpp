/*
 * Checks how the main form presents conversations: the HTML pages written for the visitor and
 * operator transcripts, the web views that display them, the cancel links inside them, the live
 * typing panel, and the alerts for incoming messages. A test typically changes a transcript, calls
 * the form's handler for that change, and then looks at the page file on disk, at the document
 * loaded in the view, or at both. The views work asynchronously, so the helpers run the event loop
 * until a result is there or a time limit is reached.
 */
#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <sys/stat.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>

#include <gtest/gtest.h>

#include "app/htmlhelper.h"
#include "app/quorlexhelper.h"
#include "app/test_appconfig_fixture.h"
#include "business/activity.h"
#include "business/chatinfo.h"
#include "business/operator.h"
#include "business/visitor.h"
#include "comm/down/havereceivedafile.h"
#include "comm/http/httpglobal.h"
#include "platform/paths.h"
#include "platform/qt/cppwebbrowser.h"
#include "platform/qt/qtuipump.h"
#include "platform/text.h"
#include "platform/thread.h"
#include "platform/xmldocument.h"
#include "support/htmlsafety.h"
#include "ui/main/unitmainform.h"
#include "ui/main/visitorqueue.h"
#include "ui/main/visitorqueuemodel.h"
#include "recordingform.h"
#include "support/patience.h"

using namespace Kelmaride::Quorlex;

namespace {

// Whole days taken off, 1700000000 seconds leave 80000, which is 22:13:20 UTC; eight hours on, it
// is 06:13:20, the time the label checks expect.
constexpr std::int64_t kLastMessageMs = 1700000000000; // 06:13 at UTC+8
// The bound for waits on a view, in the type that QElapsedTimer::elapsed() returns.
constexpr qint64 kViewWaitMs = std::chrono::milliseconds(kEventPatience).count();
// Two rows a message: far taller than the 50000 pixels the page head's own scroll reaches.
constexpr int kLongTranscriptLines = 2000;

using MainFormTesting::RecordingForm;

class ChatViewTest : public AppConfigTest
{
protected:
    ChatViewTest()
    {
        // The form writes its page files into this folder, so it has to exist before the first
        // page is shown.
        MakeFolder("data/chat");
        Start();
        agent.SetMyOperatorServerID("me");
        agent.EnterMyOperator();
        form = std::make_unique<RecordingForm>(nullptr, &agent);
    }
    // The form was built on the agent, so it is taken down while the agent and the UI pump are
    // still whole.
    ~ChatViewTest() override { form.reset(); }

    // The agent takes ownership and the returned pointer is only borrowed. The visitor ends up in
    // the state of chatting with me but gets no chat here; tests attach one with NewChat.
    Visitor* Arrive(const std::string& id, const std::u16string& name)
    {
        auto made = std::make_unique<Visitor>(id);
        made->card.na = name;
        Visitor* visitor = agent.AddVisitor(std::move(made));
        agent.OnVisitorAdded(visitor);
        agent.SetVisitorState(visitor, VISITOR_STATE_CHATWITHME);
        return visitor;
    }
    // The chat is made but not attached: the caller puts it into the visitor's currentChat or
    // finishedChats. Its first line carries kLastMessageMs, later ones whatever time the test
    // passes.
    ChattingActivity* NewChat(Visitor* visitor, const std::u16string& firstMessage)
    {
        chats.push_back(std::make_unique<ChattingActivity>(0, visitor, agent.GetMyOperator(), false));
        chats.back()->AddVisitorMsg(firstMessage, kLastMessageMs);
        return chats.back().get();
    }
    // A file offered by the visitor, as the server announces it.
    void OfferFile(Visitor* visitor, const std::string& name)
    {
        // The offer becomes a line with a cancel link in the chat that is the visitor's current
        // one at this moment, so a test has to set currentChat first.
        auto file = std::make_unique<HaveReceivedAFile>();
        file->pid = visitor->visitorID;
        file->ptp = 2;
        file->fna = name;
        file->furl = "http://files/" + name;
        agent.LMDownMessageHandler(std::move(file));
    }
    std::string PageFile(const char* name) const
    {
        // Read in binary, so the byte order mark and line ends come through unchanged. A file that
        // cannot be opened gives an empty string.
        std::ifstream in(Kelmaride::Platform::ResolvePath(std::string("Data\\Chat\\") + name), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    std::string Label() const { return form->findChild<QLabel*>("Label_InstantTypingTip")->text().toStdString(); }
    // Copies the lines, so that a snapshot taken before a change can be compared with the state
    // after it.
    static std::vector<std::u16string> Lines(const ChattingActivity& chat)
    {
        std::vector<std::u16string> lines;
        for (const auto& item : chat.GetItems())
            lines.push_back(item.html);
        return lines;
    }
    // The current visitor, with a transcript far longer than the view, in the window on screen.
    Visitor* LongChatInFront()
    {
        Visitor* visitor = Arrive("v1", u"Ann");
        visitor->currentChat = NewChat(visitor, u"start");
        for (int line = 0; line < kLongTranscriptLines; ++line)
            visitor->currentChat->AddVisitorMsg(u"line " + Kelmaride::Platform::Utf8ToUtf16(std::to_string(line)), 0);
        agent.SetCurVisitor(visitor);
        form->resize(800, 600);
        form->show();
        return visitor;
    }
    // Shows the current visitor's page, or the body given, and waits (bounded) until the view has loaded it.
    bool ShowAndWait(const std::u16string* body = nullptr)
    {
        // The signal is connected before the page is shown, so that a quick load is not missed.
        // Any finished load counts, successful or not. A change that the form puts into the shown
        // page without loading it gives no signal, and the result is then false after the full
        // wait.
        QWebEnginePage* page = form->CppWebBrowser_Display->View()->page();
        bool loaded = false;
        const auto connection =
            QObject::connect(page, &QWebEnginePage::loadFinished, page, [&loaded](bool) { loaded = true; });
        // A given body goes to the page as it is, past the transcript and whatever cleaning
        // happens on the way into it.
        if (body != nullptr)
            form->ShowChatPage(form->CppWebBrowser_Display, "Data\\Chat\\VisitorsChatBox.html", *body);
        else
            form->OnCurChattingListChangedImpl();
        QElapsedTimer waited;
        waited.start();
        while (!loaded && waited.elapsed() < kViewWaitMs)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // The lambda refers to a local variable, so it must not stay connected after the return.
        QObject::disconnect(connection);
        return loaded;
    }
    // A script's result in the client's own world of the visitor page, or of the view given.
    QString Evaluate(const QString& script, Kelmaride::Platform::TCppWebBrowser* browser = nullptr)
    {
        // The word "pending" marks a result that has not come yet, and is what the caller gets
        // when time runs out. Results arrive as text, so a boolean has to be compared with "true".
        // The script runs in the application world, apart from the page's own scripts, and so
        // works although those are switched off.
        QString result = QStringLiteral("pending");
        (browser ? browser : form->CppWebBrowser_Display)->View()->page()->runJavaScript(
            script, QWebEngineScript::ApplicationWorld,
            [&result](const QVariant& value) { result = value.toString(); });
        QElapsedTimer waited;
        waited.start();
        while (result == QStringLiteral("pending") && waited.elapsed() < kViewWaitMs)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return result;
    }
    // Waits (bounded) until the view shows the end of its page and the page's text ends with the line.
    bool ShowsNewest(Kelmaride::Platform::TCppWebBrowser* browser, const QString& line)
    {
        // Two pixels of slack allow for fractional scroll positions. The line is put between
        // single quotes in the script, so it must hold neither a single quote nor a backslash.
        const QString script =
            QStringLiteral("(function () { var e = document.scrollingElement; return e.scrollHeight > 0 && "
                           "window.scrollY + window.innerHeight >= e.scrollHeight - 2 && "
                           "document.body.textContent.trim().endsWith(%1); })()")
                .arg(QLatin1Char('\'') + line + QLatin1Char('\''));
        QElapsedTimer waited;
        waited.start();
        // Polls, because neither the load nor the scrolling is finished when the form's handler
        // returns. Evaluate has a limit of its own, so in the worst case the whole takes about
        // twice kViewWaitMs.
        while (waited.elapsed() < kViewWaitMs) {
            if (Evaluate(script, browser) == QStringLiteral("true"))
                return true;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        return false;
    }
    // The tick of the cancel timer, once the click has armed it.
    void FireCancelTimer() { QMetaObject::invokeMethod(form->TimerCancelFileUpdate, "timeout"); }

    // Members are destroyed from the bottom up: the form first, then the chats and the agent, and
    // last the UI thread and HTTP set-up that the agent works on.
    Kelmaride::Net::HttpGlobal http;
    Kelmaride::Platform::UiThread ui;
    Kelmaride::Platform::QtUiPump pump{ui};
    BusinessAgent agent;
    // Owns every chat a test makes. Visitors hold plain pointers, so a chat that a visitor has
    // dropped stays valid until the test ends.
    std::vector<std::unique_ptr<ChattingActivity>> chats;
    std::unique_ptr<RecordingForm> form;
};

bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

bool Contains(const std::u16string& text, const std::u16string& part)
{
    return text.find(part) != std::u16string::npos;
}

TEST_F(ChatViewTest, VisitorPageHoldsTheFinishedChatsThenTheCurrentOne)
{
    Visitor* visitor = Arrive("v1", u"Ann");
    visitor->finishedChats = {NewChat(visitor, u"first words"), NewChat(visitor, u"second words")};
    visitor->currentChat = NewChat(visitor, u"third words");
    visitor->lastMessageTime = kLastMessageMs;
    agent.SetCurVisitor(visitor);
    form->OnCurChattingListChangedImpl();

    const std::string page = PageFile("VisitorsChatBox.html");
    // Searching backwards from position 0 can match only at the very start, so this requires the
    // page to begin with the byte order mark and the head.
    ASSERT_EQ(page.rfind("\xEF\xBB\xBF<html><head><meta http-equiv=\"Content-Type\"", 0), 0u) << page.substr(0, 80);
    EXPECT_TRUE(Contains(page, "<body  onLoad='scroll(0, 50000)' style='border:0px;word-wrap:break-word' >"));
    const std::size_t first = page.find("first words");
    const std::size_t second = page.find("second words");
    const std::size_t third = page.find("third words");
    // Only the third position needs this check: a missing text gives npos, the largest value, so a
    // missing first or second one fails the comparisons below by itself.
    ASSERT_NE(third, std::string::npos);
    EXPECT_LT(first, second);
    EXPECT_LT(second, third);
    // The two closing tags are seven characters each, so the last 14 must be exactly these, with
    // nothing after them.
    EXPECT_EQ(page.substr(page.size() - 14), "</body></html>");

    EXPECT_EQ(Label(), "最后一次收到消息的时间为: 06:13");
    const int row = form->FindQueueRowByVisitorId("v1");
    ASSERT_GE(row, 0);
    EXPECT_EQ(form->FQueueModel->index(row, kQueueColLastMsgTime).data().toString().toStdString(), "06:13");

    // Without a current chat the finished ones still show and the label stays.
    form->findChild<QLabel*>("Label_InstantTypingTip")->setText("kept");
    // The label was just given a marker text; with no current chat the handler has to leave it
    // alone, although lastMessageTime is still set.
    visitor->currentChat = nullptr;
    form->OnCurChattingListChangedImpl();
    const std::string finishedOnly = PageFile("VisitorsChatBox.html");
    EXPECT_TRUE(Contains(finishedOnly, "second words"));
    EXPECT_FALSE(Contains(finishedOnly, "third words"));
    EXPECT_EQ(Label(), "kept");
}

TEST_F(ChatViewTest, OperatorPageHoldsTheOperatorTranscript)
{
    // An operator is added so that the line has a sender other than me.
    Operator* olga = agent.AddOperator(std::make_unique<Operator>(u"op2"));
    olga->name = u"Olga";
    agent.GetOperatorTranscript()->AddMsg(u"<span>morning all</span>", olga, 0, nullptr);
    form->OnOperatorChattingListChangedImpl();
    const std::string page = PageFile("OPSChatbox.html");
    EXPECT_EQ(page.rfind("\xEF\xBB\xBF<html><head>", 0), 0u);
    EXPECT_TRUE(Contains(page, "morning all"));
}

// The page is only as safe as what it is written from; in the view itself nothing of the page runs.
TEST_F(ChatViewTest, VisitorMarkupNeverRunsInTheView)
{
    Visitor* visitor = Arrive("v1", u"Ann");
    // Each of the four pieces would set a different title if it ran, so a failure names the one
    // that got through.
    visitor->currentChat = NewChat(visitor, u"<script>document.title='script'</script>"
                                            u"<img src='missing.png' onerror=\"document.title='onerror'\">"
                                            u"<a href=\"javascript:document.title='link'\">hi</a>"
                                            u"<b onclick=\"document.title='click'\">end</b>");
    agent.SetCurVisitor(visitor);
    ASSERT_TRUE(ShowAndWait());

    const std::string file = PageFile("VisitorsChatBox.html");
    // The head's own onLoad is inert with the page's scripts off; the body is what came from outside.
    const std::string bodyStart = "word-wrap:break-word' >";
    ASSERT_NE(file.find(bodyStart), std::string::npos);
    // Only what follows the opening body tag is judged, as the head brings an onLoad of its own.
    EXPECT_TRUE(HtmlSafety::IsSafe(file.substr(file.find(bodyStart) + bodyStart.size())));
    EXPECT_FALSE(Contains(file, "<script"));

    // The title any of the handlers would have set, and the text that shows the transcript did load.
    const QString title = Evaluate(QStringLiteral("document.title + '|' + document.body.textContent"));
    // An empty title leaves the separator as the first character, which shows that no handler ran.
    EXPECT_TRUE(title.startsWith(u'|')) << title.toStdString();
    // The texts of the link and of the bold part remain, so the markup was disarmed without losing
    // the words.
    EXPECT_TRUE(title.endsWith(QStringLiteral("hiend"))) << title.toStdString();

    // Were anything to slip past the sanitiser, the view runs none of the page's own scripts.
    const std::u16string raw = u"<script>document.title='script'</script>"
                               u"<img src='missing.png' onerror=\"document.title='onerror'\">raw";
    // This body reaches the page uncleaned. The title must still be empty, and the closing "raw"
    // shows that the page did load, as an empty title alone would also fit a blank view.
    ASSERT_TRUE(ShowAndWait(&raw));
    EXPECT_EQ(Evaluate(QStringLiteral("document.title + '|' + document.body.textContent.endsWith('raw')")),
              QStringLiteral("|true"));
}

TEST_F(ChatViewTest, VisitorPageOpensAtItsEndHoweverLong)
{
    LongChatInFront();
    ASSERT_TRUE(ShowAndWait());
    const QStringList metrics =
        Evaluate(QStringLiteral("[window.scrollY, window.innerHeight, document.documentElement.scrollHeight].join()"))
            .split(u',');
    ASSERT_EQ(metrics.size(), 3);
    const double top = metrics[0].toDouble();
    const double height = metrics[2].toDouble();
    // On a shorter page the head's own scroll to 50000 would already reach the end, and the check
    // below would pass without proving anything.
    EXPECT_GT(height, 50000 + metrics[1].toDouble()) << "the transcript is too short to tell";
    // Scroll offset plus view height is the lower edge of what is seen; it has to meet the page's
    // height to within two pixels.
    EXPECT_GE(top + metrics[1].toDouble(), height - 2);
}

// A line added goes into the shown page; anything else reloads the same file, which must not bring the
// old scroll offset back. Either way the newest line is in view, and the page is what the file holds.
TEST_F(ChatViewTest, BothViewsShowTheirNewestLineAfterEveryUpdate)
{
    Visitor* visitor = LongChatInFront();
    form->AllTabs->setCurrentIndex(0);
    ASSERT_TRUE(ShowAndWait());
    Kelmaride::Platform::TCppWebBrowser* display = form->CppWebBrowser_Display;
    ASSERT_TRUE(ShowsNewest(display, QStringLiteral("line 1999")));

    // Counting starts only after the first page is up, so each later load stands for a reload.
    int loads = 0;
    QObject::connect(display->View()->page(), &QWebEnginePage::loadFinished, [&loads](bool) { ++loads; });
    for (const char* added : {"added 1", "added 2", "added 3"}) {
        SCOPED_TRACE(added);
        // Scrolled to the top before each change, so that finding the end in view afterwards is
        // the update's doing and not a leftover. The trailing true gives Evaluate a value to
        // return.
        Evaluate(QStringLiteral("window.scrollTo(0, 0); true"));
        visitor->currentChat->AddVisitorMsg(Kelmaride::Platform::Utf8ToUtf16(added), 0);
        form->OnCurChattingListChangedImpl();
        EXPECT_TRUE(ShowsNewest(display, QString::fromUtf8(added)));
    }
    // Three lines were added and shown without a single load, so they went into the document
    // already on screen.
    EXPECT_EQ(loads, 0);

    // The lines put into the page make the same page as the file loaded whole, apart from the plain
    // blocks that hold the lines added after a break.
    const QString bodyWithoutBlocks = QStringLiteral("document.body.innerHTML.replace(/<\\/?div>/g, '')");
    // Taken from the page that grew line by line, and compared below with the same content after a
    // full load from the file.
    const QString grown = Evaluate(bodyWithoutBlocks);
    Evaluate(QStringLiteral("window.scrollTo(0, 0); true"));
    // Reloads the file from disk with no change to the transcript, starting from the top of the
    // page so that a restored scroll offset would be noticed.
    display->Refresh();
    QElapsedTimer waited;
    waited.start();
    while (loads == 0 && waited.elapsed() < kViewWaitMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_EQ(loads, 1);
    EXPECT_TRUE(ShowsNewest(display, QStringLiteral("added 3")));
    EXPECT_EQ(Evaluate(bodyWithoutBlocks), grown);

    for (const char* rewritten : {"rewritten 1", "rewritten 2", "rewritten 3"}) {
        SCOPED_TRACE(rewritten);
        Evaluate(QStringLiteral("window.scrollTo(0, 0); true"));
        visitor->currentChat->ReplaceItemHtml(1, Kelmaride::Platform::Utf8ToUtf16(rewritten));
        ASSERT_TRUE(ShowAndWait());
        EXPECT_TRUE(ShowsNewest(display, QStringLiteral("added 3")));
        EXPECT_TRUE(Evaluate(QStringLiteral("document.body.textContent")).contains(QString::fromUtf8(rewritten)));
    }

    Operator* olga = agent.AddOperator(std::make_unique<Operator>(u"op2"));
    olga->name = u"Olga";
    Kelmaride::Platform::TCppWebBrowser* operators = form->CppWebBrowser_OPMsgs;
    form->AllTabs->setCurrentIndex(1);
    // Enough lines to overflow the view, so that showing the last of them takes scrolling.
    for (int line = 0; line < 300; ++line)
        agent.GetOperatorTranscript()->AddMsg(u"<span>said " + Kelmaride::Platform::Utf8ToUtf16(std::to_string(line)) +
                                                  u"</span>",
                                              olga, 0, nullptr);
    form->OnOperatorChattingListChangedImpl();
    ASSERT_TRUE(ShowsNewest(operators, QStringLiteral("said 299")));
    // One more line on a page already shown, the case in which the operator view has to follow its
    // transcript to the new end.
    agent.GetOperatorTranscript()->AddMsg(u"<span>said last</span>", olga, 0, nullptr);
    form->OnOperatorChattingListChangedImpl();
    EXPECT_TRUE(ShowsNewest(operators, QStringLiteral("said last")));
}

// My own lines keep their leading blanks and tabs in both views, on every line of a message: a tab shows
// as the one blank it shows as within a line.
TEST_F(ChatViewTest, MyLinesKeepTheirLeadingBlanksAndTabsInBothViews)
{
    // Every tab counts as one blank: a blank and two tabs before "third line" give three blanks.
    // Each entry of shown is one whole line as displayed, so a blank too many fails just as one
    // too few does.
    const struct
    {
        const char* name;
        const char* typed;
        QStringList shown;
    } cases[] = {
        {"a tab", "\tone tab", {" one tab"}},
        {"two tabs", "\t\ttwo tabs", {"  two tabs"}},
        {"two blanks", "  two blanks", {"  two blanks"}},
        {"blank, tab", " \tblank and tab", {"  blank and tab"}},
        {"tab, blank", "\t blank after tab", {"  blank after tab"}},
        {"each line", "first line\n\tsecond line\n \t\tthird line", {"first line", " second line", "   third line"}},
        {"tab before a link", "\thttp://example.com/x", {" http://example.com/x"}},
        {"tab within a line", "within\ta line", {"within a line"}},
    };
    HtmlHelper::TextAttributes font;
    font.name = "Sans";
    Visitor* visitor = Arrive("v1", u"Ann");
    visitor->currentChat = NewChat(visitor, u"start");
    for (const auto& c : cases) {
        // The same HTML goes into both transcripts, so a difference between the views comes from
        // the pages and not from the conversion.
        const std::u16string line = Kelmaride::Platform::Utf8ToUtf16(HtmlHelper::TextToHtml(c.typed, &font));
        visitor->currentChat->AddOperatorMsg(line, 0);
        agent.GetOperatorTranscript()->AddMsg(line, agent.GetMyOperator(), 0, nullptr);
    }
    agent.SetCurVisitor(visitor);
    form->resize(800, 600);
    form->show();
    ASSERT_TRUE(ShowAndWait());
    form->OnOperatorChattingListChangedImpl();
    // The text each view shows, line by line, its fixed blanks as blanks.
    const QString shown = QStringLiteral("document.body.innerText.replace(/\\u00a0/g, ' ')");
    const std::pair<int, Kelmaride::Platform::TCppWebBrowser*> views[] = {{0, form->CppWebBrowser_Display},
                                                                          {1, form->CppWebBrowser_OPMsgs}};
    for (const auto& [tab, view] : views) {
        // The tab is brought to the front before its view is examined, as the scroll position is
        // part of what ShowsNewest waits for.
        form->AllTabs->setCurrentIndex(tab);
        // Its text has fixed blanks where blanks were typed: the last word alone tells it is there.
        ASSERT_TRUE(ShowsNewest(view, QStringLiteral("line"))) << tab;
        const QStringList lines = Evaluate(shown, view).split(u'\n');
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << "view " << tab << ": " << c.name);
            // Looks for the expected lines as an unbroken run, so the three lines of "each line"
            // have to follow each other directly.
            EXPECT_NE(std::search(lines.begin(), lines.end(), c.shown.begin(), c.shown.end()), lines.end())
                << lines.join(u'|').toStdString();
        }
    }
}

// Tells a file that was added to from one that was replaced: an addition in place keeps the inode,
// while a page written whole is expected to bring a new one. The result is 0 when the file cannot
// be examined.
ino_t PageInode(const char* name)
{
    struct stat st
    {
    };
    const std::string path = Kelmaride::Platform::ResolvePath(std::string("Data\\Chat\\") + name);
    return stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// The visitor page as it is made whole: the finished chats with their cancel links renamed, then the
// current chat.
std::string WholeVisitorPage(const Visitor& visitor)
{
    std::u16string body;
    for (const ChattingActivity* chat : visitor.finishedChats) {
        std::u16string html = chat->ToHtml();
        // The text searched for is seven characters long and ends at the quote, so the insertion
        // turns the id div1 into ended-div1. The search goes on one character further, past the
        // link just handled.
        for (std::size_t at = html.find(u"<a id=\""); at != std::u16string::npos; at = html.find(u"<a id=\"", at + 1))
            html.insert(at + 7, u"ended-");
        body += html;
    }
    if (visitor.currentChat != nullptr)
        body += visitor.currentChat->ToHtml();
    return "\xEF\xBB\xBF" + Kelmaride::Platform::Utf16ToUtf8(QuorlexHelper::WrapHtmlPage(body));
}

// A line added to a chat goes into the page file in place; every other change writes it whole. Either
// way the file is the page made whole from the transcripts.
TEST_F(ChatViewTest, BothPagesGrowInPlaceByTheLinesAddedAndAreMadeWholeOnAnyOtherChange)
{
    Visitor* visitor = Arrive("v1", u"Ann");
    visitor->finishedChats = {NewChat(visitor, u"earlier")};
    visitor->finishedChats[0]->AddSystemMsg(0, u"<a id=\"div1\" name=\"f.txt\">cancel</a>", kLastMessageMs);
    visitor->currentChat = NewChat(visitor, u"now");
    agent.SetCurVisitor(visitor);
    form->OnCurChattingListChangedImpl();
    ASSERT_EQ(PageFile("VisitorsChatBox.html"), WholeVisitorPage(*visitor));
    // Looks the chat up at each call, as one of the steps replaces it.
    const auto current = [&]() -> ChattingActivity& { return *visitor->currentChat; };
    const struct
    {
        // The steps build on each other and have to run in this order: each starts from the page
        // the one before has left.
        const char* what;
        std::function<void()> change;
        bool inPlace;
    } steps[] = {
        {"a visitor line", [&] { current().AddVisitorMsg(u"访客 a & b", 0); }, true},
        {"my line and a link",
         [&] {
             current().AddOperatorMsg(u"<span>mine</span>", 0);
             current().AddSystemMsg(0, u"<a id=\"div2\" name=\"g.txt\">cancel</a>", 0);
         },
         true},
        {"nothing new", [] {}, true},
        {"a line rewritten", [&] { current().ReplaceItemHtml(0, u"cancelled"); }, false},
        {"a line after the rewrite", [&] { current().AddVisitorMsg(u"c", 0); }, true},
        {"the visitor renamed", [&] { visitor->card.na = u"Bea"; }, false},
        {"the chat ended and another began",
         [&] {
             // The ended chat's links now need renaming, which alters text already in the page, so
             // adding to its end is not enough.
             visitor->finishedChats.push_back(visitor->currentChat);
             visitor->currentChat = NewChat(visitor, u"again");
         },
         false},
        {"a line in the new chat", [&] { current().AddVisitorMsg(u"d", 0); }, true},
        {"lines dropped and as many added",
         [&] {
             // The chat held two lines, "again" and "d", and holds two again afterwards, so a
             // comparison of line counts would miss this change.
             current().ClearItems();
             current().AddVisitorMsg(u"e", 0);
             current().AddVisitorMsg(u"f", 0);
         },
         false},
        {"no current chat", [&] { visitor->currentChat = nullptr; }, false},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        const ino_t before = PageInode("VisitorsChatBox.html");
        step.change();
        form->OnCurChattingListChangedImpl();
        // Compared after every step, so an addition in place must give byte for byte what writing
        // the whole page would.
        EXPECT_EQ(PageFile("VisitorsChatBox.html"), WholeVisitorPage(*visitor));
        // An unchanged inode is required where the step adds at most new lines, and a changed one
        // everywhere else.
        EXPECT_EQ(PageInode("VisitorsChatBox.html") == before, step.inPlace);
    }

    Operator* olga = agent.AddOperator(std::make_unique<Operator>(u"op2"));
    olga->name = u"Olga";
    OperatorChattingActivity& operators = *agent.GetOperatorTranscript();
    const auto wholeOperatorPage = [&] {
        return "\xEF\xBB\xBF" + Kelmaride::Platform::Utf16ToUtf8(QuorlexHelper::WrapHtmlPage(operators.ToHtml()));
    };
    operators.AddMsg(u"<span>one</span>", olga, 0, nullptr);
    form->OnOperatorChattingListChangedImpl();
    ASSERT_EQ(PageFile("OPSChatbox.html"), wholeOperatorPage());
    for (const bool renamed : {false, true}) {
        SCOPED_TRACE(renamed ? "renamed" : "a line added");
        const ino_t before = PageInode("OPSChatbox.html");
        // The name stands in lines already written, so the second round has to write the whole
        // page although it adds a line as the first one does.
        if (renamed)
            olga->name = u"Olivia";
        operators.AddMsg(u"<span>more</span>", olga, 0, nullptr);
        form->OnOperatorChattingListChangedImpl();
        EXPECT_EQ(PageFile("OPSChatbox.html"), wholeOperatorPage());
        EXPECT_EQ(PageInode("OPSChatbox.html") == before, !renamed);
    }
}

TEST_F(ChatViewTest, CancelLinkGreysExactlyItsOwnLine)
{
    Visitor* visitor = Arrive("v1", u"<b>Eve(1)</b>");
    agent.SetCurVisitor(visitor);
    // An ended chat whose cancel link has the same id and file name as one of the current chat.
    ChattingActivity* ended = NewChat(visitor, u"hello");
    // The chat is current while the first file is offered, so the offer lands in it, and only then
    // does it become a finished one.
    visitor->currentChat = ended;
    OfferFile(visitor, "same.txt");
    ChattingActivity* current = NewChat(visitor, u"again");
    visitor->finishedChats = {ended};
    visitor->currentChat = current;
    OfferFile(visitor, "same.txt");
    OfferFile(visitor, "<i>x\".txt");
    // One message and two offers. The links carry the ids div1 and div2, matching the lines at
    // index 1 and 2, and the ended chat has a div1 of its own.
    ASSERT_EQ(current->GetItems().size(), 3u);
    const std::vector<std::u16string> endedBefore = Lines(*ended);
    const std::vector<std::u16string> before = Lines(*current);

    // In the page, only the current chat's link answers to "div1".
    const std::string page = PageFile("VisitorsChatBox.html");
    ASSERT_NE(page.find("id=\"div1\""), std::string::npos);
    // First and last occurrence are the same, so the id appears exactly once in the page.
    EXPECT_EQ(page.find("id=\"div1\""), page.rfind("id=\"div1\""));
    EXPECT_TRUE(Contains(page, "id=\"ended-div1\""));

    struct Click
    {
        const char* what;
        std::u16string tag;
        std::u16string id;
        std::u16string name;
    };
    // Each of these arms the timer all the same; whether the link belongs to a line of the current
    // chat is settled only at the tick. The last row has a valid id, but the file name has to
    // match too.
    const Click ignored[] = {
        {"the ended chat's link", u"A", u"ended-div1", u"same.txt"},
        {"an anchor without attributes", u"A", u"", u""},
        {"a link with the id but another name", u"A", u"div2", u"same.txt"},
    };
    for (const Click& click : ignored) {
        SCOPED_TRACE(click.what);
        // Stopped first, so that an active timer afterwards is this click's doing.
        form->TimerCancelFileUpdate->stop();
        form->OnChatPageClick(click.tag, click.id, click.name);
        EXPECT_TRUE(form->TimerCancelFileUpdate->isActive());
        FireCancelTimer();
        EXPECT_FALSE(form->TimerCancelFileUpdate->isActive());
        EXPECT_EQ(Lines(*current), before);
        EXPECT_EQ(Lines(*ended), endedBefore);
    }

    // Anything but an anchor starts nothing.
    form->OnChatPageClick(u"SPAN", u"div2", u"<i>x\".txt");
    // The timer was stopped by the last tick, so it would be running here only if the click on the
    // span had started it.
    EXPECT_FALSE(form->TimerCancelFileUpdate->isActive());

    // The name is passed as plain text, the way the page reports an attribute, while the stored
    // line holds it escaped; the two still have to be recognised as the same.
    form->OnChatPageClick(u"A", u"div2", u"<i>x\".txt");
    // The id is kept as the attribute is written in the line's HTML, quotes included.
    EXPECT_EQ(form->FClickedLinkId, u"id=\"div2\"");
    FireCancelTimer();
    const std::vector<std::u16string> after = Lines(*current);
    EXPECT_EQ(after[0], before[0]);
    EXPECT_EQ(after[1], before[1]);
    // The rewritten line is grey and without a link. The visitor's name and the file's name both
    // hold markup characters and must come out escaped, as the line goes back into the page.
    const std::u16string cancelled = after[2];
    EXPECT_TRUE(Contains(cancelled, u"#999999"));
    EXPECT_TRUE(Contains(cancelled, u"访客&lt;b&gt;Eve(1)&lt;/b&gt;给您传送的文件\"&lt;i&gt;x"));
    EXPECT_TRUE(Contains(cancelled, u".txt\"已取消"));
    EXPECT_FALSE(Contains(cancelled, u"<i>"));
    EXPECT_FALSE(Contains(cancelled, u"<a "));
    EXPECT_TRUE(HtmlSafety::IsSafe(Kelmaride::Platform::Utf16ToUtf8(cancelled)));
    EXPECT_EQ(Lines(*ended), endedBefore);
    // No handler is called here for the change, so the tick itself has brought the page up to
    // date.
    EXPECT_TRUE(Contains(PageFile("VisitorsChatBox.html"), "已取消"));

    // The same link again finds its line already rewritten.
    form->OnChatPageClick(u"A", u"div2", u"<i>x\".txt");
    FireCancelTimer();
    // Nothing changes the second time: the link is gone from the line, so there is nothing left to
    // match.
    EXPECT_EQ(Lines(*current), after);
}

TEST_F(ChatViewTest, LiveTypingPanelLinesFollowTextSpacesAndBreaks)
{
    Visitor* visitor = Arrive("v1", u"Ann");
    agent.SetCurVisitor(visitor);
    // A break ends a line but opens no further one by itself: two breaks alone give two empty
    // lines, not three, while a break before text gives an empty line and then the text.
    const struct
    {
        const char* xml;
        QStringList lines;
    } cases[] = {
        {"<t>ab<nbsp/><nbsp/>cd</t>", {"ab  cd"}},
        {"<t>ab<br/>cd</t>", {"ab", "cd"}},
        {"<t><br/>ab</t>", {"", "ab"}},
        {"<t><br/><br/></t>", {"", ""}},
        {"<t>ab<br/><br/>cd</t>", {"ab", "", "cd"}},
        // Spaces that start a new line join nothing from the line before.
        {"<t>ab<br/><nbsp/>cd</t>", {"ab", " cd"}},
        {"<t><nbsp/>ab</t>", {" ab"}},
    };
    auto* memo = form->findChild<QPlainTextEdit*>("Memo_InstantTypingMsg");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.xml);
        const auto document = Kelmaride::Platform::XmlDocument::Parse(std::string(c.xml));
        // The same memo serves all rows, so each call has to replace the text of the one before
        // and not add to it.
        form->OnInstantTypingImpl(document.DocumentElement());
        EXPECT_EQ(memo->toPlainText().split(u'\n'), c.lines);
    }
}

TEST_F(ChatViewTest, TypingNoticeGivesWayToTheLastMessageTime)
{
    Visitor* visitor = Arrive("v1", u"Ann");
    agent.SetCurVisitor(visitor);
    // The value -1 stands for no message received yet; the label is then emptied instead of
    // showing a time.
    for (const std::int64_t last : {kLastMessageMs, std::int64_t{-1}}) {
        SCOPED_TRACE(last);
        visitor->lastMessageTime = last;
        form->OnChaterIsTypingImpl();
        EXPECT_EQ(Label(), "访客正在输入消息......");
        EXPECT_TRUE(form->Timer_ClearInstantTyping->isActive());
        // Emits the timer's signal directly instead of waiting for it; the handler has to stop the
        // timer, or the notice would be cleared again and again.
        QMetaObject::invokeMethod(form->Timer_ClearInstantTyping, "timeout");
        EXPECT_FALSE(form->Timer_ClearInstantTyping->isActive());
        EXPECT_EQ(Label(), last == -1 ? "" : "最后一次收到消息的时间为: 06:13");
    }
}

TEST_F(ChatViewTest, LiveTypingPanelShowsOnlyForAChatThatAllowsIt)
{
    Visitor* visitor = Arrive("v1", u"Ann");
    visitor->currentChat = NewChat(visitor, u"hi");
    agent.SetCurVisitor(visitor);
    auto* panel = form->findChild<QWidget*>("Panel_InstantMsg");
    auto* button = form->findChild<QToolButton*>("ToolButton_ViewInstantTyping");
    // The panel follows the chat's own flag alone. The button is enabled when that flag is set or
    // the visitor is in one of the two states of the middle rows, so only the last row disables
    // it.
    const struct
    {
        bool view;
        std::int32_t state;
        bool shown;
        bool enabled;
    } cases[] = {
        {true, VISITOR_STATE_WAITFOR, true, true},
        {false, VISITOR_STATE_CHATWITHME, false, true},
        {false, VISITOR_STATE_TRANSFERTOOTHERS, false, true},
        {false, VISITOR_STATE_WAITFOR, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        visitor->currentChat->viewInstantTyping = c.view;
        visitor->state = c.state;
        form->OnCurInstantTypingChangedImpl();
        // The form is never shown in this test, so isVisible() would be false throughout;
        // isHidden() reports the panel's own setting.
        EXPECT_EQ(!panel->isHidden(), c.shown);
        EXPECT_EQ(button->isEnabled(), c.enabled);
    }
}

TEST_F(ChatViewTest, VisitorMessageIsReadInFrontOrAlerted)
{
    Visitor* ann = Arrive("v1", u"Ann");
    Visitor* bob = Arrive("v2", u"Bob");
    agent.SetCurVisitor(ann);
    // A message counts as read only when three things hold together: the window is active, the
    // sender is the current visitor and the visitor page is in front. Rows two to four each break
    // one of them.
    const struct
    {
        const char* what;
        bool active;
        Visitor* from;
        int page;
        std::int32_t kind;
        int alertKind; // 0: none, the message counts as read
    } cases[] = {
        {"in front", true, ann, 0, 0, 0},
        {"window inactive", false, ann, 0, 0, 11},
        {"not the current visitor", true, bob, 0, 0, 11},
        {"operator page in front", true, ann, 1, 0, 11},
        {"a file", false, ann, 0, 17, 17},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        form->alerts.clear();
        form->active = c.active;
        form->AllTabs->setCurrentIndex(c.page);
        // A count other than zero makes both outcomes visible: reading resets it to 0, an alert
        // leaves it at 3.
        c.from->unreadCount = 3;
        form->OnVisitorSendMsgToMeImpl(c.from, "a&amp;b<br/>c", c.kind);
        if (c.alertKind == 0) {
            EXPECT_TRUE(form->alerts.empty());
            EXPECT_EQ(c.from->unreadCount, 0);
            continue;
        }
        ASSERT_EQ(form->alerts.size(), 1u);
        const RecordingForm::Alert& alert = form->alerts.front();
        EXPECT_EQ(alert.kind, c.alertKind);
        EXPECT_EQ(alert.title, u"访客 " + c.from->GetDisplayName());
        // For kind 17 the text is passed on as it came; otherwise entities are decoded and a break
        // becomes a line feed.
        EXPECT_EQ(alert.message, c.kind == 17 ? u"a&amp;b<br/>c" : u"a&b\nc");
        EXPECT_EQ(alert.id, c.from->visitorID);
        EXPECT_EQ(c.from->unreadCount, 3);
    }
}

TEST_F(ChatViewTest, OperatorMessageAlertPreviewsTheFirstTagsText)
{
    Operator* olga = agent.AddOperator(std::make_unique<Operator>(u"op2"));
    olga->loginID = u"olga";
    // The preview is the text of the first tag, even if that is never closed, and the whole text
    // if there is no tag. A lone greater-than or less-than sign does not make a tag, and entities
    // are decoded in either case. A broadcast gets its prefix in front.
    const struct
    {
        const char* text;
        bool broadcast;
        std::int32_t kind;
        std::u16string message;
        int alertKind;
    } cases[] = {
        {"<span style='font-size:11pt;'>hello</span>", true, 0, u"广播消息:hello", 16},
        {"<span>a&lt;b</span>", false, 0, u"a<b", 16},
        {"plain words", false, 0, u"plain words", 16},
        {"x &lt; y", true, 0, u"广播消息:x < y", 16},
        {"<span>hello", false, 0, u"hello", 16},
        // Without a tag the text is the message, whatever signs it holds.
        {"价格>100元的单子先别接", false, 0, u"价格>100元的单子先别接", 16},
        {"a > b", true, 0, u"广播消息:a > b", 16},
        {"a < b", false, 0, u"a < b", 16},
        {"<span style='font-family:SimSun;font-size:11pt;color:#000000;'>价格&gt;100元</span>", false, 0,
         u"价格>100元", 16},
        {"", false, 0, u"", 16},
        {"plan.doc", false, 17, u"plan.doc", 17},
    };
    // An active window with the visitor page in front: the operator page is not being looked at,
    // so every message has to raise an alert.
    form->active = true;
    form->AllTabs->setCurrentIndex(0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        form->alerts.clear();
        form->OnOperatorSendMsgToMeImpl(olga, c.broadcast, c.text, c.kind);
        ASSERT_EQ(form->alerts.size(), 1u);
        EXPECT_EQ(form->alerts.front().kind, c.alertKind);
        EXPECT_EQ(form->alerts.front().title, u"客服 olga");
        EXPECT_EQ(form->alerts.front().message, c.message);
        EXPECT_EQ(form->alerts.front().id, "op2");
    }

    // A colleague, as the server makes one known: no login ID, a name.
    Operator* li = agent.AddOperator(std::make_unique<Operator>(u"op-li"));
    li->name = u"李娜";
    form->alerts.clear();
    form->OnOperatorSendMsgToMeImpl(li, false, "下午三点开会，别忘了。", 0);
    ASSERT_EQ(form->alerts.size(), 1u);
    // The title shows the login ID where there is one, as with olga above, and here falls back to
    // the name.
    EXPECT_EQ(form->alerts.front().title, u"客服 李娜");
    EXPECT_EQ(form->alerts.front().message, u"下午三点开会，别忘了。");

    // With the operator page in front only an inactive window alerts.
    form->AllTabs->setCurrentIndex(1);
    for (const bool active : {true, false}) {
        form->alerts.clear();
        form->active = active;
        form->OnOperatorSendMsgToMeImpl(olga, false, "<span>hi</span>", 0);
        // An active window shows the message on the page in front, so no alert is due; an inactive
        // one still needs it.
        EXPECT_EQ(form->alerts.size(), active ? 0u : 1u);
    }
}

TEST_F(ChatViewTest, LeavingTheChatPageDisablesTheChatButtons)
{
    const char* buttons[] = {
        "ToolButtonInvitedChating", "ToolButtonInitiatedChating", "ToolButtonPickVisitor",
        "ToolButtonEndChating",     "ToolButtonTransferChating",  "ToolButtonAcceptTransferChating",
        "ToolButton_Monitor",       "ToolButton_UnMonitor",       "ToolButton_CloseOperator"};
    form->AllTabs->setCurrentIndex(0);
    form->show();
    // The buttons are enabled by force, whatever the form's own rules say for this state, so that
    // a disabled one later can only come from leaving the page.
    const auto enableAll = [&] {
        for (const char* name : buttons)
            form->findChild<QToolButton*>(name)->setEnabled(true);
    };
    // Hiding the window hides the page too, but the page stays in front.
    enableAll();
    form->hide();
    EXPECT_TRUE(form->findChild<QToolButton*>(buttons[0])->isEnabled());
    form->show();
    // Unlike hiding the window, this puts another page in front, and all nine buttons have to go
    // off.
    form->AllTabs->setCurrentIndex(1);
    for (const char* name : buttons)
        EXPECT_FALSE(form->findChild<QToolButton*>(name)->isEnabled()) << name;
}

} // namespace
