/*
 * Checks how chats, visits and operator conversations keep their lines and turn them into HTML:
 * the markup and time of each kind of line, the placing of names and language texts, and the
 * removal of markup that could run. ActivityTest provides settings, a language file, a standing
 * clock and four people; a test adds lines to an activity and compares ToHtml with text put
 * together from shared span constants. The last tests cover Generation and HeaderKey, which
 * together tell a view whether HTML it made earlier still holds.
 */
#include "business/activity.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <time.h>

#include <gtest/gtest.h>

#include "app/appconfig.h"
#include "app/applanguage.h"
#include "app/htmlhelper.h"
#include "business/operator.h"
#include "business/visitor.h"
#include "platform/clock.h"
#include "platform/fakeclock.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "support/files.h"
#include "support/htmlsafety.h"
#include "support/scopedenv.h"
#include "support/tempfolder.h"

namespace {

namespace Q = Kelmaride::Quorlex;
namespace Language = Kelmaride::Language;
namespace Platform = Kelmaride::Platform;
using Q::ChattingActivity;
using Q::Operator;
using Q::OperatorChattingActivity;
using Q::VisitingActivity;
using Q::Visitor;

// 2012-04-12 03:06:40 UTC, shown as 11:06:40 in the display zone UTC+8.
constexpr std::int64_t kServerTime = 1334200000000;
// FakeClock's start, 2024-01-15 00:00:00 UTC, shown as 08:00:00.
constexpr std::int64_t kNow = 1705276800000;
// The tick is separate from the wall time; a new chat stamps it into lastPushTick.
constexpr std::uint32_t kStartTick = 4321;

// Narrow streams cannot print a char16_t string, so failure messages and traces go through UTF-8.
std::string Utf8(const std::u16string& text)
{
    return Platform::Utf16ToUtf8(text);
}

// A program folder with the settings and a Simplified Chinese language file (built-in texts unless a test
// sets its own), the display zone UTC+8, the computer in UTC and a clock that stands still.
class ActivityTest : public ::testing::Test
{
protected:
    ActivityTest()
    {
        // The folder comes first because the settings live in it, and the failure handler before
        // the settings so that an error while they are made is collected as well.
        Platform::SetProgramFolder(folder.Path());
        Q::AppConfig::SetFailureHandler([this](const std::string& message) { failures.push_back(message); });
        singletons.emplace();
        Q::AppConfig::GetGeneralConfig().SetLanguage(Language::LANG_CHS);
        // The language setting and the file are in place before AppLanguage is made; with an empty
        // section the built-in texts apply.
        WriteTexts("");
        language = std::make_unique<Language::AppLanguage>();
        Language::TheAppLanguage = language.get();
        visitor.card.na = u"Ann";
        me.name = u"Me";
        olga.name = u"Olga";
        tom.name = u"Tom";
    }
    ~ActivityTest() override
    {
        // The global pointer is cleared before its object goes, so it is not left dangling. The
        // settings write files when destroyed, so they go while the folder and the failure handler
        // are still set. The handler holds a pointer to this fixture and is removed after that,
        // and failures is checked last to include what was reported on the way.
        Language::TheAppLanguage = nullptr;
        language.reset();
        singletons.reset();
        Q::AppConfig::SetFailureHandler({});
        Platform::SetProgramFolder("");
        EXPECT_TRUE(failures.empty());
    }

    // Writes the whole file anew, so the lines of an earlier call are replaced, not added to.
    void WriteTexts(const std::string& lines) const
    {
        std::filesystem::create_directories(folder / "Language");
        WriteFile(folder / "Language/QuorlexCHS.ini", "[String]\n" + lines);
    }
    // The language object is told to load again once the file has changed, so this comes before
    // the rendering that should show the new texts.
    void SetTexts(const std::string& lines)
    {
        WriteTexts(lines);
        language->LoadLanguage(Language::LANG_CHS);
    }

    // The chat holds pointers to visitor and olga, so a test may rename them after this call and
    // see the new names. The last argument is viewInstantTyping.
    ChattingActivity MakeChat() { return ChattingActivity(kServerTime, &visitor, &olga, false); }

    TempFolder folder;
    ScopedTimeZone zone{"UTC"};
    Platform::FakeClock clock{kStartTick};
    // Declared after clock because it refers to it; members are destroyed in reverse, so the clock
    // outlives its use.
    Platform::ScopedClock scopedClock{clock};
    std::vector<std::string> failures;
    std::optional<Q::AppConfig::ConfigSingletons> singletons;
    std::unique_ptr<Language::AppLanguage> language;
    Visitor visitor{"v1"};
    Operator me{u"me"};
    Operator olga{u"olga"};
    Operator tom{u"tom"};
};

// Expected markup is compared character for character, down to the letter case of the colours. The
// two Head constants have the same text as kOrangeBold and kBlueBold; the Head pair is used for
// chat headers and the other for names in operator lines.
const std::u16string kVisitorHead = u"<span style='font-size:11pt;font-weight:bold;color:#ff8833'>";
const std::u16string kOperatorHead = u"<span style='font-size:11pt;font-weight:bold;color:#0088FF'>";
const std::u16string kGreySpan = u"<span style='font-size:11pt;color:#999999'>";
const std::u16string kRedBoldSpan = u"<span style='font-size:11pt;font-weight:bold;color:#ff0000'>";
const std::u16string kOrangeSpan = u"<span style='font-size:11pt;color:#ff8833'>";
const std::u16string kBlackBold = u"<span style='font-size:11pt;font-weight:bold;color:#000000'>";
const std::u16string kBlueBold = u"<span style='font-size:11pt;font-weight:bold;color:#0088FF'>";
const std::u16string kOrangeBold = u"<span style='font-size:11pt;font-weight:bold;color:#ff8833'>";
const std::u16string kGreenBold = u"<span style='font-size:11pt;font-weight:bold;color:#008833'>";
const std::u16string kEnd = u"</span>";

// The kind decides how a line is dressed. Visitor and operator lines get a header with name and
// time; a visitor's text is wrapped in a span of its own, while the operator's html stands bare. A
// system line has no header, and its kind picks the colour, with 5 falling back to grey.
TEST_F(ActivityTest, ChatLinesRenderByKind)
{
    struct Case
    {
        const char* name;
        std::function<void(ChattingActivity&)> add;
        std::u16string expected;
    };
    // A time of 0 stands for now, so the line sent now shows the fake clock's 2024-01-15 08:00:00.
    // In AddHistoryItem the last number picks the sender: 0 the visitor, 1 the operator, 2
    // neither, which leaves the html alone. With 3 in the place before it, the line shows just its
    // break and not its text.
    const Case cases[] = {
        {"visitor line: the server's time in the display zone",
         [](ChattingActivity& chat) { chat.AddVisitorMsg(u"hello", kServerTime); },
         kVisitorHead + u"访客Ann于2012-04-12 11:06:40说:" + kEnd + u"<br><span style='font-size:11pt;'>hello" + kEnd +
             u"<br>"},
        {"operator line", [](ChattingActivity& chat) { chat.AddOperatorMsg(u"<b>hi</b>", kServerTime); },
         kOperatorHead + u"Olga于2012-04-12 11:06:40说:" + kEnd + u"<br><b>hi</b><br>"},
        {"operator line sent now", [](ChattingActivity& chat) { chat.AddOperatorMsg(u"sent", 0); },
         kOperatorHead + u"Olga于2024-01-15 08:00:00说:" + kEnd + u"<br>sent<br>"},
        {"system kind 0", [](ChattingActivity& chat) { chat.AddSystemMsg(0, u"x", kServerTime); },
         kGreySpan + u"x" + kEnd + u"<br>"},
        {"system kind 1", [](ChattingActivity& chat) { chat.AddSystemMsg(1, u"x", kServerTime); },
         kRedBoldSpan + u"x" + kEnd + u"<br>"},
        {"system kind 2", [](ChattingActivity& chat) { chat.AddSystemMsg(2, u"x", kServerTime); },
         kOrangeSpan + u"x" + kEnd + u"<br>"},
        {"system kind 5 is grey", [](ChattingActivity& chat) { chat.AddSystemMsg(5, u"x", kServerTime); },
         kGreySpan + u"x" + kEnd + u"<br>"},
        {"history line of the visitor", [](ChattingActivity& chat) { chat.AddHistoryItem(kServerTime, 0, 0, u"old"); },
         kVisitorHead + u"访客Ann于2012-04-12 11:06:40说:" + kEnd + u"<br>old<br>"},
        {"history line of the operator", [](ChattingActivity& chat) { chat.AddHistoryItem(kServerTime, 0, 1, u"old"); },
         kOperatorHead + u"Olga于2012-04-12 11:06:40说:" + kEnd + u"<br>old<br>"},
        {"other sender: the html alone", [](ChattingActivity& chat) { chat.AddHistoryItem(kServerTime, 0, 2, u"p"); },
         u"p<br>"},
        {"third party: an empty part", [](ChattingActivity& chat) { chat.AddHistoryItem(kServerTime, 3, 0, u"j"); },
         u"<br>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChattingActivity chat = MakeChat();
        c.add(chat);
        EXPECT_EQ(Utf8(chat.ToHtml()), Utf8(c.expected));
    }
}

TEST_F(ActivityTest, ChatRendersLinesInOrder)
{
    ChattingActivity chat = MakeChat();
    EXPECT_EQ(chat.ToHtml(), u"");
    chat.AddSystemMsg(2, u"start", kServerTime);
    chat.AddVisitorMsg(u"q", kServerTime);
    chat.AddOperatorMsg(u"a", kServerTime);
    EXPECT_EQ(Utf8(chat.ToHtml()),
              Utf8(kOrangeSpan + u"start" + kEnd + u"<br>" + kVisitorHead + u"访客Ann于2012-04-12 11:06:40说:" + kEnd +
                   u"<br><span style='font-size:11pt;'>q" + kEnd + u"<br>" + kOperatorHead +
                   u"Olga于2012-04-12 11:06:40说:" + kEnd + u"<br>a<br>"));
}

// A line made now keeps the moment it was made, as a real Unix time, however late the page is drawn.
TEST_F(ActivityTest, ALineMadeNowCarriesTheTimeItWasAppended)
{
    ChattingActivity chat = MakeChat();
    chat.AddOperatorMsg(u"sent", 0);
    // If the time were taken when the page is drawn, the 61 seconds would turn 08:00:00 into
    // 08:01:01.
    clock.Advance(61000);
    ASSERT_EQ(chat.GetItems().size(), 1u);
    EXPECT_EQ(chat.GetItems()[0].time, kNow);
    EXPECT_EQ(chat.GetItems()[0].timeText, u"2024-01-15 08:00:00");
    EXPECT_NE(chat.ToHtml().find(u"2024-01-15 08:00:00"), std::u16string::npos);

    const ChattingActivity::ChattingItem stamped(kServerTime, 1, 0, u"x");
    EXPECT_EQ(stamped.time, kServerTime);
    EXPECT_EQ(stamped.timeText, u"2012-04-12 11:06:40");
}

TEST_F(ActivityTest, NamesArePlacedOnceEvenWhenTheyHoldPlaceholders)
{
    // The name goes in at (0) and the time at (1) in a single pass. Replacing one after the other
    // would find the (1) inside the name and put the time there as well.
    visitor.card.na = u"A(1)(0)";
    olga.name = u"O(1)";
    ChattingActivity chat = MakeChat();
    chat.AddVisitorMsg(u"q", kServerTime);
    chat.AddOperatorMsg(u"a", kServerTime);
    const std::u16string html = chat.ToHtml();
    EXPECT_NE(html.find(u"访客A(1)(0)于2012-04-12 11:06:40说:"), std::u16string::npos) << Utf8(html);
    EXPECT_NE(html.find(u">O(1)于2012-04-12 11:06:40说:"), std::u16string::npos) << Utf8(html);
}

TEST_F(ActivityTest, ANewChatStartsEmptyWithThePushTickStamped)
{
    Operator op(u"op");
    const ChattingActivity chat(kServerTime, &visitor, &op, true);
    EXPECT_EQ(chat.beginTime, kServerTime);
    EXPECT_EQ(chat.endTime, -1);
    EXPECT_FALSE(chat.ended);
    EXPECT_EQ(chat.visitor, &visitor);
    EXPECT_EQ(chat.chatOperator, &op);
    EXPECT_TRUE(chat.viewInstantTyping);
    EXPECT_EQ(chat.lastPushTick, kStartTick);
    EXPECT_EQ(chat.chatID, u"-1");
    EXPECT_EQ(chat.transferSource, nullptr);
    EXPECT_EQ(chat.transferTarget, nullptr);
    EXPECT_TRUE(chat.transferReason.empty());
    EXPECT_TRUE(chat.GetItems().empty());
}

TEST_F(ActivityTest, OnlyTheNamedLineIsRewrittenAndClearingDropsEveryLine)
{
    ChattingActivity chat = MakeChat();
    chat.AddSystemMsg(0, u"first", kServerTime);
    chat.AddSystemMsg(0, u"second", kServerTime);
    // Indexes start at 0, so 1 is the second line and 2, equal to the line count, is ignored. The
    // new html replaces the stored one whole, its grey span included, while time and isSystem
    // stay.
    chat.ReplaceItemHtml(1, u"cancelled");
    chat.ReplaceItemHtml(2, u"out of range");
    ASSERT_EQ(chat.GetItems().size(), 2u);
    EXPECT_EQ(chat.GetItems()[0].html, kGreySpan + u"first" + kEnd);
    EXPECT_EQ(chat.GetItems()[1].html, u"cancelled");
    EXPECT_EQ(chat.GetItems()[1].time, kServerTime);
    EXPECT_EQ(chat.GetItems()[1].isSystem, 1);

    chat.ClearItems();
    EXPECT_TRUE(chat.GetItems().empty());
    EXPECT_EQ(chat.ToHtml(), u"");
}

TEST_F(ActivityTest, AVisitKeepsItsPagesInArrivalOrderUntilCleared)
{
    VisitingActivity visit(kServerTime, &visitor);
    EXPECT_EQ(visit.beginTime, kServerTime);
    EXPECT_EQ(visit.visitor, &visitor);
    EXPECT_FALSE(visit.ended);
    visit.AddItem({kServerTime, 0, u"http://a.example/", u"A", u"k", u"r"});
    visit.AddItem({kServerTime + 1, 1, u"http://b.example/", u"B", u"", u""});
    ASSERT_EQ(visit.GetItems().size(), 2u);
    EXPECT_EQ(visit.GetItems()[0].url, u"http://a.example/");
    EXPECT_EQ(visit.GetItems()[0].keyword, u"k");
    EXPECT_EQ(visit.GetItems()[1].act, 1);
    visit.ClearItems();
    EXPECT_TRUE(visit.GetItems().empty());
}

TEST_F(ActivityTest, OperatorLinesRenderByKind)
{
    const std::u16string time = u"[" + kBlackBold + u"08:00:00" + kEnd + u"] ";
    struct Case
    {
        const char* name;
        std::function<void(OperatorChattingActivity&)> add;
        std::u16string expected;
    };
    // Colours tell who is who: the sender is blue when it is the operator the activity was made
    // for and orange otherwise, a named recipient is green, and a null recipient becomes the blue
    // text for everyone. Notices carry no header, so the operators passed with them do not show.
    const Case cases[] = {
        {"my message to an operator",
         [&](OperatorChattingActivity& ops) { ops.AddMsg(u"hi", &me, kServerTime, &olga); },
         time + kBlueBold + u"Me" + kEnd + u" 对 " + kGreenBold + u"Olga" + kEnd + u" 说<br>hi<br>"},
        {"another's message to everyone",
         [&](OperatorChattingActivity& ops) { ops.AddMsg(u"hi", &olga, kServerTime, nullptr); },
         time + kOrangeBold + u"Olga" + kEnd + u" 对 " + kBlueBold + u"所有人" + kEnd + u" 说<br>hi<br>"},
        {"a monitored message between two others",
         [&](OperatorChattingActivity& ops) { ops.AddMonitoredMsg(u"m", &olga, kServerTime, &tom); },
         time + kOrangeBold + u"Olga" + kEnd + u" 对 " + kGreenBold + u"Tom" + kEnd + u" 说<br>m<br>"},
        {"notice, red", [&](OperatorChattingActivity& ops) { ops.AddSystemMsg(1, u"note", kServerTime, &me, &olga); },
         kRedBoldSpan + u"note" + kEnd + u"<br>"},
        {"notice, grey",
         [&](OperatorChattingActivity& ops) { ops.AddSystemMsg(0, u"note", kServerTime, &me, nullptr); },
         kGreySpan + u"note" + kEnd + u"<br>"},
        {"broadcast notice", [&](OperatorChattingActivity& ops) { ops.AddNotification(u"up", &me, &me); },
         u"<br><img src='Notify.bmp'><br>&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;<span "
         u"style='font-size:11pt;font-weight:bold;color:ff0000'>up" +
             kEnd + u"<br><br>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OperatorChattingActivity ops(&me);
        EXPECT_EQ(ops.ToHtml(), u"");
        c.add(ops);
        EXPECT_EQ(Utf8(ops.ToHtml()), Utf8(c.expected));
    }
}

// The header is one positional text: a language may reorder its parts, hold "%", and a name may hold
// a placeholder of its own.
TEST_F(ActivityTest, OperatorLineHeaderFollowsTheLanguagesOrder)
{
    // In this text (0) is the time, (1) the sender and (2) the recipient. The names hold (2) and
    // (0) themselves, which must stay as they are and not be filled in again.
    SetTexts("50490=(1) -> (2) 100% [(0)]\n");
    me.name = u"M(2)";
    olga.name = u"O(0)";
    OperatorChattingActivity ops(&me);
    ops.AddMsg(u"hi", &me, kServerTime, &olga);
    EXPECT_EQ(Utf8(ops.ToHtml()), Utf8(kBlueBold + u"M(2)" + kEnd + u" -> " + kGreenBold + u"O(0)" + kEnd + u" 100% [" +
                                       kBlackBold + u"08:00:00" + kEnd + u"]<br>hi<br>"));
}

TEST_F(ActivityTest, OperatorLinesAreStampedNowWhateverTimeIsPassed)
{
    OperatorChattingActivity ops(&me);
    // kServerTime is passed and ignored: the first two items carry the clock's start, and the
    // third is three seconds later.
    ops.AddMsg(u"a", &me, kServerTime, &olga);
    ops.AddSystemMsg(2, u"b", kServerTime, &me, &olga);
    clock.Advance(3000);
    // The call returns the index of the line it added, here 2 because two lines came before.
    EXPECT_EQ(ops.AddMonitoredMsg(u"c", &olga, kServerTime, &tom), 2u);
    ASSERT_EQ(ops.GetItems().size(), 3u);
    EXPECT_EQ(ops.GetItems()[0].time, kNow);
    EXPECT_EQ(ops.GetItems()[1].time, kNow);
    EXPECT_EQ(ops.GetItems()[2].time, kNow + 3000);
    EXPECT_EQ(ops.GetItems()[0].kind, OperatorChattingActivity::kMessage);
    EXPECT_EQ(ops.GetItems()[1].kind, OperatorChattingActivity::kNotice);
    EXPECT_NE(ops.ToHtml().find(u"08:00:03"), std::u16string::npos);
}

// The language file is data: what it holds is placed as it stands, never read as a format.
TEST_F(ActivityTest, LanguageTextsAreInsertedVerbatim)
{
    // 50490 is the operator line header, 50206 the word for everyone, 50345 the visitor's chat
    // header and 50346 the operator's. Read as a printf format, %s and %n would reach for
    // arguments that were never passed; here they come out unchanged, and %% stays two signs.
    SetTexts("50490=[(0)] (1) %s%n (2) %n%s%%\n50206=%s所有人%n\n50345=%s(0)%n(1)%d\n50346=%%(0)%s(1)\n");
    OperatorChattingActivity ops(&me);
    ops.AddMsg(u"hi", &me, kServerTime, &olga);
    ops.AddMsg(u"all", &olga, kServerTime, nullptr);
    const std::u16string opsHtml = ops.ToHtml();
    EXPECT_NE(opsHtml.find(u"Me" + kEnd + u" %s%n " + kGreenBold + u"Olga" + kEnd + u" %n%s%%<br>hi"),
              std::u16string::npos)
        << Utf8(opsHtml);
    EXPECT_NE(opsHtml.find(kBlueBold + u"%s所有人%n" + kEnd + u" %n%s%%<br>all"), std::u16string::npos)
        << Utf8(opsHtml);

    ChattingActivity chat = MakeChat();
    chat.AddVisitorMsg(u"q", kServerTime);
    chat.AddOperatorMsg(u"a", kServerTime);
    const std::u16string chatHtml = chat.ToHtml();
    EXPECT_NE(chatHtml.find(kVisitorHead + u"%sAnn%n2012-04-12 11:06:40%d" + kEnd), std::u16string::npos)
        << Utf8(chatHtml);
    EXPECT_NE(chatHtml.find(kOperatorHead + u"%%Olga%s2012-04-12 11:06:40" + kEnd), std::u16string::npos)
        << Utf8(chatHtml);
}

// The same strings serve as message, name, file name and URL, so some matter just in one place:
// those that begin with a quote try to end an attribute. Others vary the scheme with mixed case,
// an entity or a tab, leave tags unclosed or nested, or come already escaped and must not be
// turned back into markup.
const char16_t* const kHostile[] = {
    u"<script>alert(1)</script>",
    u"<SCRIPT SRC=http://evil.example/x.js></SCRIPT>",
    u"<img src=x onerror=alert(1)>",
    u"<svg onload=alert(1)>",
    u"<body onload=alert(1)>",
    u"<b onmouseover=alert(1)>bold</b>",
    u"<a href=\"javascript:alert(1)\">x</a>",
    u"<a href='JaVaScRiPt:alert(1)'>x</a>",
    u"<a href=\"&#106;avascript:alert(1)\">x</a>",
    u"<a href=\"java\tscript:alert(1)\">x</a>",
    u"<a href=\"vbscript:msgbox(1)\">x</a>",
    u"<img src=\"data:text/html;base64,PHNjcmlwdD5hbGVydCgxKTwvc2NyaXB0Pg==\">",
    u"<iframe src=\"javascript:alert(1)\"></iframe>",
    u"<object data=\"javascript:alert(1)\"></object>",
    u"<form action=javascript:alert(1)><input type=submit></form>",
    u"<div style=\"background:url(javascript:alert(1))\">x</div>",
    u"<span style=\"width:expression(alert(1))\">x</span>",
    u"\"><script>alert(1)</script>",
    u"'><img src=x onerror=alert(1)>",
    u"' onmouseover='alert(1)",
    u"\" onclick=\"alert(1)",
    u"<scr<script>ipt>alert(1)</script>",
    u"<p <script>alert(1)</script>",
    u"<<img src=x onerror=alert(1)//",
    u"<img src=x onerror=alert(1)",
    u"javascript:alert(1)",
    u"<a href=\"http://ok.example/\" onclick=\"alert(1)\">link</a>",
    u"<!--><script>alert(1)</script>-->",
    u"&lt;script&gt;alert(1)&lt;/script&gt;",
};

// Everything a visitor, an operator or the server puts into a transcript, through every way in.
TEST_F(ActivityTest, HostileValuesNeverBecomeScript)
{
    for (const char16_t* hostile : kHostile) {
        SCOPED_TRACE(Utf8(hostile));
        Visitor bad("v2");
        bad.card.na = hostile;
        Visitor trusted("v3");
        trusted.trusted = 1;
        // trustedName is a second source of a visitor's name beside card.na, so one visitor
        // carries the value in each.
        trusted.trustedName = hostile;
        Operator badOperator(u"bad");
        badOperator.name = hostile;

        for (Visitor* who : {&bad, &trusted}) {
            ChattingActivity chat(kServerTime, who, &badOperator, false);
            chat.AddVisitorMsg(hostile, kServerTime);
            chat.AddOperatorMsg(hostile, 0);
            chat.AddHistoryItem(kServerTime, 0, 0, hostile);
            chat.AddHistoryItem(kServerTime, 0, 1, hostile);
            chat.AddHistoryItem(kServerTime, 0, 2, hostile);
            // A file line as the agent builds it: file name and URL through the link snippets. The cancel
            // link's name is left plain: the shared check reads every attribute as a URL.
            chat.AddSystemMsg(0,
                              Q::HtmlHelper::Link(hostile, hostile) + Q::HtmlHelper::ImageLink(hostile) +
                                  Q::HtmlHelper::AnchorLink(u"取消", u"report.txt", u"div3"),
                              kServerTime);
            // All lines are checked as one page, so a tag left open by one line is judged together
            // with what follows it.
            const std::string html = Utf8(chat.ToHtml());
            EXPECT_EQ(HtmlSafety::Problem(html), "") << html;
        }

        OperatorChattingActivity ops(&me);
        ops.AddMsg(hostile, &badOperator, kServerTime, &badOperator);
        ops.AddMsg(hostile, &me, kServerTime, nullptr);
        ops.AddMonitoredMsg(hostile, &badOperator, kServerTime, &olga);
        ops.AddNotification(hostile, &me, &me);
        ops.AddSystemMsg(0, Q::HtmlHelper::Link(hostile, hostile), kServerTime, &me, &badOperator);
        const std::string html = Utf8(ops.ToHtml());
        EXPECT_EQ(HtmlSafety::Problem(html), "") << html;
    }
}

// Names are text: they are shown, escaped, not dropped.
TEST_F(ActivityTest, NamesAreShownAsText)
{
    // Angle brackets and the ampersand in a name must come out as entities, escaped exactly once;
    // message text is treated differently and keeps its formatting.
    visitor.card.na = u"<b>Ann & co</b>";
    olga.name = u"<i>Olga</i>";
    ChattingActivity chat = MakeChat();
    chat.AddVisitorMsg(u"q", kServerTime);
    chat.AddOperatorMsg(u"a", kServerTime);
    const std::u16string html = chat.ToHtml();
    EXPECT_NE(html.find(u"访客&lt;b&gt;Ann &amp; co&lt;/b&gt;于"), std::u16string::npos) << Utf8(html);
    EXPECT_NE(html.find(u"&lt;i&gt;Olga&lt;/i&gt;于"), std::u16string::npos) << Utf8(html);

    OperatorChattingActivity ops(&me);
    // Olga is sender and recipient at once, so a single line covers both places, orange and green.
    ops.AddMsg(u"x", &olga, kServerTime, &olga);
    const std::u16string opsHtml = ops.ToHtml();
    EXPECT_NE(opsHtml.find(kOrangeBold + u"&lt;i&gt;Olga&lt;/i&gt;" + kEnd), std::u16string::npos) << Utf8(opsHtml);
    EXPECT_NE(opsHtml.find(kGreenBold + u"&lt;i&gt;Olga&lt;/i&gt;" + kEnd), std::u16string::npos) << Utf8(opsHtml);
}

// Message content is markup by design: its formatting stays, only what could run goes.
TEST_F(ActivityTest, MessageFormattingSurvivesSanitising)
{
    ChattingActivity chat = MakeChat();
    chat.AddVisitorMsg(u"<b>bold</b> <a href=\"http://ok.example/\" onclick=\"alert(1)\">link</a><script>x</script>",
                       kServerTime);
    // Read from the stored item, not from ToHtml: the content is already sanitised when the line
    // is added, and rendering puts the header before it.
    const std::u16string html = chat.GetItems()[0].html;
    EXPECT_NE(html.find(u"<b>bold</b>"), std::u16string::npos) << Utf8(html);
    EXPECT_NE(html.find(u"http://ok.example/"), std::u16string::npos) << Utf8(html);
    EXPECT_EQ(html.find(u"onclick"), std::u16string::npos) << Utf8(html);
    EXPECT_EQ(html.find(u"script"), std::u16string::npos) << Utf8(html);
}

} // namespace

// A view that shows only what was added relies on these: the HTML from a line on is the end of the whole,
// and any change but lines added shows in the generation or the header key.
TEST_F(ActivityTest, WhatMadeTheHtmlOfEarlierLinesChangesWithEverythingButLinesAdded)
{
    ChattingActivity chat = MakeChat();
    chat.AddVisitorMsg(u"hello", kServerTime);
    chat.AddOperatorMsg(u"hi", kServerTime);
    struct Step
    {
        const char* what;
        std::function<void()> change;
        bool same; // the HTML made earlier of the first lines still holds
    };
    // The steps run on one chat and build on each other, so their order counts: four lines exist
    // when index 9 is tried, and the lines are dropped last. Copying the chat back onto itself
    // still has to count as a change.
    const Step steps[] = {
        {"a visitor line added", [&] { chat.AddVisitorMsg(u"more", kServerTime); }, true},
        {"a system line added", [&] { chat.AddSystemMsg(0, u"note", kServerTime); }, true},
        {"an index out of range", [&] { chat.ReplaceItemHtml(9, u"x"); }, true},
        {"a line rewritten", [&] { chat.ReplaceItemHtml(0, u"cancelled"); }, false},
        {"the visitor renamed", [&] { visitor.card.na = u"Bea"; }, false},
        {"the operator renamed", [&] { olga.name = u"Olivia"; }, false},
        {"a header text changed", [&] { SetTexts("50345=Visitor (0) at (1):\n"); }, false},
        {"the lines copied back", [&] { chat = ChattingActivity(chat); }, false},
        {"the lines dropped", [&] { chat.ClearItems(); }, false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        const std::uint64_t generation = chat.Generation();
        const std::u16string key = chat.HeaderKey();
        const std::size_t lines = chat.GetItems().size();
        const std::u16string before = chat.ToHtml();
        step.change();
        // Either value may show the change: a view has to compare both and may keep its HTML only
        // when neither moved.
        EXPECT_EQ(chat.Generation() == generation && chat.HeaderKey() == key, step.same);
        const std::u16string whole = chat.ToHtml();
        if (step.same) {
            ASSERT_GE(chat.GetItems().size(), lines);
            // ToHtml with a line number renders from that line to the end, so a view can append
            // this part to what it has.
            EXPECT_EQ(before + chat.ToHtml(lines), whole);
        }
        // The loop includes the line count itself, where the rest is empty and still a valid
        // ending.
        for (std::size_t first = 0; first <= chat.GetItems().size(); ++first)
            EXPECT_TRUE(whole.ends_with(chat.ToHtml(first))) << first;
    }
    // After the last step the chat is empty, and a start past the end gives an empty text instead
    // of failing.
    EXPECT_EQ(chat.ToHtml(5), u"");
}

TEST_F(ActivityTest, TheOperatorsHeaderKeyFollowsTheNamesOfEveryOperatorItShows)
{
    OperatorChattingActivity ops(&me);
    ops.AddMsg(u"one", &me, kServerTime, &olga);
    // Tom appears in nothing but this notice, whose text does not show his name; renaming him
    // changes the key all the same.
    ops.AddSystemMsg(0, u"note", kServerTime, &tom, nullptr);
    for (Operator* named : {&me, &olga, &tom}) {
        SCOPED_TRACE(Utf8(named->name));
        const std::u16string key = ops.HeaderKey();
        const std::u16string before = ops.ToHtml();
        // Olga is already part of the key and a null recipient adds no operator, so the new line
        // leaves the key as it was.
        ops.AddMsg(u"more", &olga, kServerTime, nullptr);
        EXPECT_EQ(ops.HeaderKey(), key);
        EXPECT_EQ(before + ops.ToHtml(ops.GetItems().size() - 1), ops.ToHtml());
        named->name += u"!";
        EXPECT_NE(ops.HeaderKey(), key);
    }
    const std::uint64_t generation = ops.Generation();
    // A copy gets a generation of its own, so HTML made from the source is not taken for the
    // copy's; making the copy leaves the source's generation alone.
    EXPECT_NE(OperatorChattingActivity(ops).Generation(), generation);
    EXPECT_EQ(ops.Generation(), generation);
}
