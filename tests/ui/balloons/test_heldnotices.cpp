// Notices that come while the operator reads the balloon or holds the button on it: each comes up in
// turn afterwards, or stands in the history by what it said, until its matter ends.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QCursor>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QRegularExpression>
#include <QTimer>

#include <gtest/gtest.h>

#include "ui/balloons/balloonfixture.h"

namespace {

using namespace BalloonTesting;

constexpr char16_t kRefused[] = u"客服拒绝了您的传送请求";

struct Notice
{
    int type;
    std::u16string title;
    std::string id;
    std::u16string message;
};

std::u16string Wide(const std::string& text) { return {text.begin(), text.end()}; }

// The i-th notice of a type, each about a matter of its own.
Notice NoticeOf(int type, int i)
{
    const std::string n = std::to_string(i);
    switch (type) {
    case 0:
        return {0, u"客服 Op" + Wide(n), "t" + n, u"转接对话理由:r" + Wide(n)};
    case 1:
        return {1, kRefused, "", u"理由:r" + Wide(n)};
    case 7:
        return {7, u"访客 V" + Wide(n) + u" 请求对话。", "v" + n, u"7"};
    case 11:
        return {11, u"访客 V" + Wide(n), "v" + n, u"hello " + Wide(n)};
    default:
        return {16, u"客服 O" + Wide(n), "op" + n, u"在吗 " + Wide(n)};
    }
}

// What the balloon gives to read of a notice: its title line, if it has one, and its text.
std::string ReadsOf(const Notice& notice)
{
    const bool titleLine = notice.type != 7;
    const std::u16string text = titleLine ? notice.title + u" / " + notice.message : notice.title;
    return QString::fromStdU16String(text).toStdString();
}

std::vector<std::string> ReadsOf(const std::vector<Notice>& notices)
{
    std::vector<std::string> reads;
    for (const Notice& notice : notices)
        reads.push_back(ReadsOf(notice));
    return reads;
}

// Two and three notices of each kind, and notices of several kinds, as they come, and what the balloon
// gives to read of them in turn, when the first comes up at once and when all wait behind a notice that
// stands: two of the same matter come up once, with the newer text; an offer goes ahead of the others; two
// wait at the most, what comes beyond stands in the history only; the reminder takes no turn.
struct NoticeRun
{
    std::string name;
    std::vector<Notice> come;
    std::vector<std::string> reads;
    std::vector<std::string> readsBehind;
};

std::vector<NoticeRun> Runs()
{
    std::vector<NoticeRun> runs;
    for (const int type : {0, 1, 7, 11, 16})
        for (const int count : {2, 3}) {
            NoticeRun run{std::to_string(count) + " of type " + std::to_string(type), {}, {}, {}};
            for (int i = 1; i <= count; ++i) {
                run.come.push_back(NoticeOf(type, i));
                run.reads.push_back(ReadsOf(run.come.back()));
                if (i <= 2)
                    run.readsBehind.push_back(ReadsOf(run.come.back()));
            }
            runs.push_back(run);
        }
    const Notice refusal = NoticeOf(1, 1);
    const Notice request = NoticeOf(7, 2);
    const Notice offer = NoticeOf(0, 3);
    runs.push_back({"a refusal, a request, an offer, a message",
                    {refusal, request, offer, NoticeOf(16, 4)},
                    ReadsOf({refusal, offer, request}),
                    ReadsOf({offer, refusal})});
    const Notice again{11, u"访客 V2", "v2", u"hello again"};
    runs.push_back({"a visitor writes again meanwhile",
                    {NoticeOf(11, 2), NoticeOf(11, 3), again},
                    ReadsOf({again, NoticeOf(11, 3)}),
                    ReadsOf({again, NoticeOf(11, 3)})});
    const Notice task{7, u"有新的任务，请及时处理。", "", u"18"};
    runs.push_back({"the new-task reminder thrice among requests",
                    {task, NoticeOf(7, 2), task, NoticeOf(7, 3), task},
                    ReadsOf({NoticeOf(7, 2), NoticeOf(7, 3)}),
                    ReadsOf({NoticeOf(7, 2), NoticeOf(7, 3)})});
    return runs;
}

// The windows raised, in the order they were: the last stands above the others.
class Raises : public QObject
{
public:
    std::vector<const QObject*> order;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::ZOrderChange)
            order.push_back(watched);
        return false;
    }
};

class HeldNoticesTest : public BalloonComponentTest
{
protected:
    void Put(const Notice& notice) { Show(notice.type, notice.title, notice.id, notice.message); }

    std::string Reads()
    {
        const QString text = Dialog().Label4->isHidden()
                                 ? Dialog().Label1->text()
                                 : Dialog().Label4->text() + QStringLiteral(" / ") + Dialog().Label1->text();
        return text.toStdString();
    }
    QTimer* Timer(const char* name) { return Dialog().findChild<QTimer*>(name); }
    QPoint OnText() { return Dialog().Label1->mapTo(&Dialog(), Dialog().Label1->rect().center()); }

    // A request on screen, held by the way given; the pointer rests on the balloon either way.
    enum class Hold { Reading, Pressed };
    void RequestOnScreen(Hold hold)
    {
        balloons = std::make_unique<Balloon_S>([this] { return target; }, [] { return QRect(); });
        clicks.clear();
        QCursor::setPos(Dialog().TrayGeometry().center());
        Show(7, u"Visitor Anna requests a chat.", "w0");
        Settle(&Dialog());
        if (hold == Hold::Reading)
            QCursor::setPos(Dialog().mapToGlobal(OnText()));
        else
            QTest::mousePress(Dialog().windowHandle(), Qt::LeftButton, {}, OnText());
    }

    // Each notice comes up in turn and stands its moment, the pointer away and the button up, neither
    // replaced nor fading; the last then stands as any other.
    void ExpectInTurn(const std::vector<std::string>& reads)
    {
        for (std::size_t i = 0; i < reads.size(); ++i) {
            SCOPED_TRACE("turn " + std::to_string(i + 1));
            ASSERT_TRUE(Dialog().isVisible());
            EXPECT_EQ(Reads(), reads[i]);
            if (i + 1 < reads.size()) {
                Fire(Timer("Timer3"));
                EXPECT_EQ(Reads(), reads[i]);
                EXPECT_FALSE(Timer("Timer2")->isActive());
            }
            EndMoment();
        }
        ASSERT_TRUE(Dialog().isVisible());
        EXPECT_EQ(Reads(), reads.back());
        EXPECT_TRUE(Timer("Timer1")->isActive());
    }

    // The history row that shows the notice; none when it shows on no row of the first page.
    QFrame* RowOf(const Notice& notice)
    {
        const QString text = QString::fromStdU16String(notice.title + u" " + notice.message);
        for (std::size_t i = 0; i < History().RowTexts.size(); ++i)
            if (History().Panels[i]->isVisible() && History().RowTexts[i]->text() == text)
                return History().Panels[i];
        return nullptr;
    }

    // How many notices the balloon counts as waiting in the history only; 0 when it shows no count.
    int MoreWaiting()
    {
        if (Dialog().Label_More->isHidden())
            return 0;
        static const QRegularExpression kNumber(QStringLiteral("\\d+"));
        return kNumber.match(Dialog().Label_More->text()).captured().toInt();
    }

    std::vector<Balloon::HistoryMsgItem> Refusals()
    {
        std::vector<Balloon::HistoryMsgItem> found;
        Balloon::HistoryMsgItem item;
        for (int position = 0; balloons->History().Record(position, item); ++position)
            if (item.displayText.starts_with(kRefused))
                found.push_back(item);
        return found;
    }
};

// The notices of every run held by a pointer that reads the balloon, by the wait of the pointer running
// out and by a pressed button: those that wait come up in turn.
TEST_F(HeldNoticesTest, EveryHeldNoticeComesUpInTurnInTheOrderTheyCame)
{
    const std::vector<NoticeRun> runs = Runs();
    struct Way
    {
        const char* name;
        Hold hold;
        std::function<void()> ends;
        std::vector<Clicked> posted;
    };
    const Way ways[] = {
        {"the pointer leaves", Hold::Reading,
         [this] {
             QCursor::setPos(0, 0);
             Fire(Timer("Timer3"));
         },
         {}},
        {"the wait runs out under the pointer", Hold::Reading, [this] { Fire(Timer("Timer_Hold")); }, {}},
        {"the button is released", Hold::Pressed,
         [this] { QTest::mouseRelease(Dialog().windowHandle(), Qt::LeftButton, {}, OnText()); },
         {{HistoryMsgKind::Waiting, "w0"}}},
    };
    for (const Way& way : ways)
        for (const NoticeRun& run : runs) {
            SCOPED_TRACE(std::string(way.name) + ": " + run.name);
            RequestOnScreen(way.hold);
            for (const Notice& notice : run.come)
                Put(notice);
            EXPECT_EQ(Dialog().Record().id, "w0");
            way.ends();
            QCoreApplication::sendPostedEvents();
            Deliver();
            EXPECT_EQ(clicks, way.posted);
            QCursor::setPos(0, 0);
            ExpectInTurn(run.readsBehind);
        }
    QCursor::setPos(0, 0);
}

// Notices that come together, as one poll brings them, while nothing holds the balloon back: they come
// up in turn, each for its moment, also behind one that came up just before them. Once what stands has
// had its moment, or fades, the first of them comes up at once.
TEST_F(HeldNoticesTest, NoticesComingTogetherComeUpInTurnEachForItsMoment)
{
    const std::string request = "Visitor Anna requests a chat.";
    const auto requestUp = [&] { Show(7, Wide(request), "w0"); };
    struct Way
    {
        const char* name;
        std::function<void()> before;
        std::vector<std::string> first; // what stands before the notices of the run
        bool behind;                    // the first of them waits too
    };
    const Way ways[] = {
        {"nothing on screen", [] {}, {}, false},
        {"a request just came up", requestUp, {request}, true},
        {"a request had its moment",
         [&] {
             requestUp();
             EndMoment();
         },
         {},
         false},
        {"a request was read and left",
         [&] {
             requestUp();
             QCursor::setPos(Dialog().mapToGlobal(OnText()));
             Dialog().PointerOver();
             QCursor::setPos(0, 0);
             Fire(Timer("Timer3"));
         },
         {},
         false},
    };
    for (const Way& way : ways)
        for (const NoticeRun& run : Runs()) {
            SCOPED_TRACE(std::string(way.name) + ": " + run.name);
            balloons = std::make_unique<Balloon_S>([this] { return target; }, [] { return QRect(); });
            QCursor::setPos(0, 0);
            way.before();
            for (const Notice& notice : run.come)
                Put(notice);
            std::vector<std::string> reads = way.first;
            const std::vector<std::string>& then = way.behind ? run.readsBehind : run.reads;
            reads.insert(reads.end(), then.begin(), then.end());
            ExpectInTurn(reads);
        }
}

// While notices wait their turn the balloon stands: a pointer that rests on it and leaves neither fades
// it nor hurries them. Read and left, clicked, closed by the operator, by the program or by a system
// notice, or its matter ended, the notice on screen makes way for the next at once. A notice about the
// matter on screen updates it in place; one whose matter ends while it waits is dropped; one that comes
// meanwhile waits behind the rest.
TEST_F(HeldNoticesTest, WhileNoticesWaitTheirTurnTheBalloonStandsAndEachGoesOnlyForTheNext)
{
    const Notice message = NoticeOf(11, 1);
    const Notice offer = NoticeOf(0, 2);
    const Notice request = NoticeOf(7, 3);
    const Notice again{11, u"访客 V1", "v1", u"hello again"};
    const Notice colleague = NoticeOf(16, 4);
    struct Case
    {
        const char* name;
        std::function<void()> meanwhile;
        std::vector<Notice> reads;
        std::vector<Clicked> posted = {};
    };
    const Case cases[] = {
        {"the pointer rests on it and leaves",
         [this] {
             Dialog().PointerOver();
             QCursor::setPos(0, 0);
             Fire(Timer("Timer3"));
         },
         {message, offer, request}},
        {"the pointer comes to read it and leaves",
         [this] {
             QCursor::setPos(Dialog().mapToGlobal(OnText()));
             Dialog().PointerOver();
             QCursor::setPos(0, 0);
             Fire(Timer("Timer3"));
         },
         {offer, request}},
        {"clicked",
         [this] {
             Settle(&Dialog());
             ClickThroughWindow(Dialog().Label1);
         },
         {offer, request},
         {{HistoryMsgKind::VisitorMessage, "v1"}}},
        {"closed by the operator",
         [this] {
             Settle(&Dialog());
             ClickThroughWindow(Dialog().Image_Close);
         },
         {offer, request}},
        {"closed by the program", [this] { balloons->CloseOtherWnd(-1); }, {offer, request}},
        // Switched off, no notice comes up any more; those that came before still do, one by one.
        {"balloons are switched off",
         [this] {
             balloons->SetShowBalloon(false);
             Put(NoticeOf(16, 5));
         },
         {message, offer, request}},
        {"a system notice takes its place",
         [this] {
             Show(-1, u"server notice", "");
             EXPECT_TRUE(balloons->System()->isVisible());
         },
         {offer, request}},
        {"its matter ends", [this] { balloons->EndMatter(HistoryMsgKind::VisitorMessage, "v1"); },
         {offer, request}},
        {"a waiting one's matter ends", [this] { balloons->EndMatter(HistoryMsgKind::Transfer, "t2"); },
         {message, request}},
        {"its visitor writes again", [&] { Put(again); }, {again, offer, request}},
        {"its visitor writes under a reading pointer, and again once it has gone",
         [&] {
             QCursor::setPos(Dialog().mapToGlobal(OnText()));
             Put(NoticeOf(11, 1));
             QCursor::setPos(0, 0);
             Put(again);
         },
         {again, offer, request}},
        {"another comes once the first that waited has come up",
         [&] {
             EndMoment();
             Put(colleague);
         },
         {offer, request, colleague}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        balloons = std::make_unique<Balloon_S>([this] { return target; }, [] { return QRect(); });
        clicks.clear();
        // Where the balloon comes up: the pointer rests on it, it did not come to read.
        QCursor::setPos(Dialog().TrayGeometry().center());
        for (const Notice& notice : {message, offer, request})
            Put(notice);
        ASSERT_EQ(Reads(), ReadsOf(message));
        c.meanwhile();
        QCoreApplication::sendPostedEvents();
        Deliver();
        EXPECT_EQ(clicks, c.posted);
        QCursor::setPos(0, 0);
        ExpectInTurn(ReadsOf(c.reads));
    }
    QCursor::setPos(0, 0);
}

// A notice that comes while held ones wait their turn comes after them, not before; an offer comes
// before all but offers, and what it pushes beyond its turn waits in the history only.
TEST_F(HeldNoticesTest, ANoticeComingWhileOthersWaitTheirTurnComesAfterThem)
{
    for (const Notice& late : {NoticeOf(16, 3), NoticeOf(0, 3)}) {
        SCOPED_TRACE(late.type);
        RequestOnScreen(Hold::Reading);
        Put(NoticeOf(11, 1));
        Put(NoticeOf(1, 2));
        QCursor::setPos(0, 0);
        Fire(Timer("Timer3"));
        ASSERT_EQ(Reads(), ReadsOf(NoticeOf(11, 1)));
        Put(late);
        // Behind the offer the refusal could not come up in time: it waits in the history only.
        ExpectInTurn(late.type == 0 ? ReadsOf({NoticeOf(11, 1), late})
                                    : ReadsOf({NoticeOf(11, 1), NoticeOf(1, 2), late}));
    }
}

// Whatever ends a matter drops the held notices about it, and its notice from those counted as waiting in
// the history, and no other: the rest come up in turn. A refusal's matter is not a visitor's: a lost
// connection leaves it, only the end of the session ends it.
TEST_F(HeldNoticesTest, OnlyTheHeldNoticesWhoseMatterEndedAreDropped)
{
    const Notice offer = NoticeOf(0, 1);
    const Notice refusal = NoticeOf(1, 2);
    const Notice request = NoticeOf(7, 3);
    const Notice message = NoticeOf(11, 4);
    const Notice colleague = NoticeOf(16, 5);
    struct Case
    {
        const char* name;
        std::function<void()> ends;
        std::vector<std::string> reads;
        int moreWaiting; // in the history only
    };
    const Case cases[] = {
        {"the offer ends", [this] { balloons->EndMatter(HistoryMsgKind::Transfer, "t1"); }, std::vector<std::string>{ReadsOf(refusal)}, 3},
        {"the request ends", [this] { balloons->EndMatter(HistoryMsgKind::Waiting, "v3"); },
         ReadsOf({offer, refusal}), 2},
        {"the colleagues' messages are read",
         [this] {
             balloons->EndMatters([](const Balloon::HistoryMsgItem& matter) {
                 return matter.kind == HistoryMsgKind::OperatorMessage;
             });
         },
         ReadsOf({offer, refusal}), 2},
        {"no visitor's work is pending",
         [this] {
             balloons->EndMatters([](const Balloon::HistoryMsgItem& matter) {
                 return matter.kind != HistoryMsgKind::OperatorMessage;
             });
         },
         std::vector<std::string>{ReadsOf(refusal)}, 1},
        {"the request on screen ends", [this] { balloons->EndMatter(HistoryMsgKind::Waiting, "w0"); },
         ReadsOf({offer, refusal}), 3},
        {"the balloon closes, then the offer ends before the next comes up",
         [this] {
             balloons->CloseOtherWnd(-1);
             balloons->EndMatter(HistoryMsgKind::Transfer, "t1");
         },
         std::vector<std::string>{ReadsOf(refusal)}, 3},
        {"the connection is lost", [this] { balloons->Clear(); }, std::vector<std::string>{ReadsOf(refusal)}, 0},
        {"the session ends", [this] { balloons->EndSession(); }, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RequestOnScreen(Hold::Reading);
        // Two wait their turn; the rest wait in the history only.
        for (const Notice& notice : {offer, refusal, request, message, colleague})
            Put(notice);
        c.ends();
        QCursor::setPos(0, 0);
        Fire(Timer("Timer3"));
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(MoreWaiting(), c.moreWaiting);
        if (c.reads.empty()) {
            EXPECT_FALSE(Timer("Timer_Hold")->isActive());
            EXPECT_FALSE(Dialog().isVisible());
            continue;
        }
        ExpectInTurn(c.reads);
    }
}

// A refusal with its reason stands in the history however its balloon went (replaced at once by the
// next notice, held behind another, never shown), until the operator reads it on the balloon or in the
// history, or the session ends. News about visitors leaves it; two refusals stand apart.
TEST_F(HeldNoticesTest, ARefusalStandsInTheHistoryWithItsReasonUntilItIsRead)
{
    const Notice refusal{1, kRefused, "", u"理由:<b>太忙</b>"};
    struct Case
    {
        const char* name;
        std::function<void()> comes;
    };
    const Case cases[] = {
        {"followed at once by another notice",
         [&] {
             Put(refusal);
             Put(NoticeOf(11, 1));
         }},
        {"held behind a request and followed by another notice",
         [&] {
             RequestOnScreen(Hold::Reading);
             Put(refusal);
             Put(NoticeOf(11, 1));
         }},
        {"balloons hidden",
         [&] {
             balloons->SetShowBalloon(false);
             Put(refusal);
         }},
        {"news about every visitor after it",
         [&] {
             Put(refusal);
             balloons->EndMatters([](const Balloon::HistoryMsgItem& matter) {
                 return matter.kind != HistoryMsgKind::OperatorMessage;
             });
             balloons->DelMsg("", 1);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        balloons = std::make_unique<Balloon_S>([this] { return target; }, [] { return QRect(); });
        clicks.clear();
        QCursor::setPos(0, 0);
        c.comes();
        const std::vector<Balloon::HistoryMsgItem> standing = Refusals();
        ASSERT_EQ(standing.size(), 1u);
        EXPECT_EQ(standing.front().displayText, std::u16string(kRefused) + u" 理由:<b>太忙</b>");
        QCursor::setPos(1300, 760);
        balloons->ShowHistoryWnd();
        ASSERT_TRUE(History().isVisible());
        std::size_t i = 0;
        while (i < History().RowTexts.size() &&
               !History().RowTexts[i]->text().startsWith(QString::fromStdU16String(kRefused)))
            ++i;
        ASSERT_LT(i, History().RowTexts.size());
        ASSERT_TRUE(History().Panels[i]->isVisible());
        // The whole of it, the reason as plain text, where the pointer rests on the row.
        EXPECT_TRUE(History().Panels[i]->toolTip().contains(QStringLiteral("理由:&lt;b&gt;太忙&lt;/b&gt;")))
            << History().Panels[i]->toolTip().toStdString();
        Settle(&History());
        Click(History().Panels[i]);
        Deliver();
        EXPECT_TRUE(clicks.empty());
        EXPECT_TRUE(Refusals().empty());
    }
    QCursor::setPos(0, 0);

    // Read on its balloon: a click on its text takes the refusal it shows out of the history, and posts
    // nothing; the one that came after it comes up then.
    balloons = std::make_unique<Balloon_S>([this] { return target; }, [] { return QRect(); });
    const Notice later{1, kRefused, "", u"理由:下班了"};
    Put(refusal);
    Put(later);
    ASSERT_EQ(Refusals().size(), 2u);
    Settle(&Dialog());
    Click(Dialog().Label1);
    QCoreApplication::sendPostedEvents();
    Deliver();
    EXPECT_TRUE(clicks.empty());
    ASSERT_EQ(Refusals().size(), 1u);
    EXPECT_EQ(Refusals().front().displayText, std::u16string(kRefused) + u" 理由:下班了");
    ASSERT_TRUE(Dialog().isVisible());
    EXPECT_EQ(Reads(), ReadsOf(later));
    // Closed unread, it stays, also when the connection is lost; the session's end takes it.
    Settle(&Dialog());
    ClickThroughWindow(Dialog().Image_Close);
    QCoreApplication::sendPostedEvents();
    EXPECT_FALSE(Dialog().isVisible());
    EXPECT_EQ(Refusals().size(), 1u);
    balloons->Clear();
    EXPECT_EQ(Refusals().size(), 1u);
    balloons->EndSession();
    EXPECT_TRUE(Refusals().empty());
}

// A press on the balloon that does nothing (too soon after it came up, another button, released off
// the text) leaves the notice on screen its moment: the one waiting its turn comes up after it, not at
// the release.
TEST_F(HeldNoticesTest, APressThatDoesNothingLeavesTheNoticeItsMoment)
{
    const Notice request = NoticeOf(7, 1);
    const Notice message = NoticeOf(11, 2);
    struct Press
    {
        const char* name;
        bool settled;
        Qt::MouseButton button;
        bool offText; // released beside the text
    };
    const Press presses[] = {
        {"pressed as it came up", false, Qt::LeftButton, false},
        {"the right button on its text", true, Qt::RightButton, false},
        {"released beside its text", true, Qt::LeftButton, true},
    };
    for (const Press& press : presses) {
        SCOPED_TRACE(press.name);
        balloons = std::make_unique<Balloon_S>([this] { return target; }, [] { return QRect(); });
        clicks.clear();
        // Resting where the balloon comes up: a press in its first moment was aimed at what stood there.
        QCursor::setPos(Dialog().TrayGeometry().center());
        Put(request);
        Put(message);
        if (press.settled)
            Settle(&Dialog());
        const QPoint beside = Dialog().Label1->geometry().bottomRight() + QPoint(2, 2);
        QTest::mousePress(Dialog().windowHandle(), press.button, {}, OnText());
        QTest::mouseRelease(Dialog().windowHandle(), press.button, {}, press.offText ? beside : OnText());
        QCoreApplication::sendPostedEvents();
        Deliver();
        EXPECT_TRUE(clicks.empty());
        ASSERT_TRUE(Dialog().isVisible());
        EXPECT_EQ(Reads(), ReadsOf(request));
        EndMoment();
        EXPECT_EQ(Reads(), ReadsOf(message));
    }
}

// A long stream of notices about matters of their own, one more coming each moment while one waits and
// while the operator reads: each comes up once, in the order they came, one a moment, so the balloon has
// shown them all after as many moments as there were notices.
TEST_F(HeldNoticesTest, ALongStreamComesUpWholeInOrderOneAMoment)
{
    std::vector<Notice> stream;
    for (int i = 1; i <= 15; ++i)
        stream.push_back(NoticeOf(std::vector<int>{1, 7, 11, 16}[static_cast<std::size_t>(i % 4)], i));
    QCursor::setPos(0, 0);
    for (std::size_t i = 0; i < 2; ++i)
        Put(stream[i]);
    std::size_t next = 2;
    for (std::size_t turn = 0; turn < stream.size(); ++turn) {
        SCOPED_TRACE("turn " + std::to_string(turn + 1));
        ASSERT_TRUE(Dialog().isVisible());
        EXPECT_EQ(Reads(), ReadsOf(stream[turn]));
        if (turn % 2 == 1) {
            // The operator comes to read while another comes, and leaves.
            QCursor::setPos(Dialog().mapToGlobal(OnText()));
            Dialog().PointerOver();
            if (next < stream.size())
                Put(stream[next++]);
            QCursor::setPos(0, 0);
            Fire(Timer("Timer3"));
        } else {
            if (next < stream.size())
                Put(stream[next++]);
            EndMoment();
        }
    }
    ASSERT_TRUE(Dialog().isVisible());
    EXPECT_EQ(Reads(), ReadsOf(stream.back()));
    EXPECT_TRUE(Timer("Timer1")->isActive());
}

// A refusal read in its history row is done with wherever its notice is: waiting its turn, held behind a
// reading pointer or on screen, it never comes up after, and the others come up in turn; a refusal
// not read still comes up.
TEST_F(HeldNoticesTest, ARefusalReadInItsHistoryRowNeverComesUpAfter)
{
    const Notice anna{7, u"Visitor Anna requests a chat.", "w0", u""};
    const Notice message = NoticeOf(11, 1);
    const Notice read = NoticeOf(1, 2);
    const Notice unread = NoticeOf(1, 3);
    const Notice offer = NoticeOf(0, 4);
    struct Case
    {
        const char* name;
        std::function<void()> comes;
        std::function<void()> after; // once the row is read
        std::vector<Notice> reads;
    };
    const Case cases[] = {
        {"waiting its turn",
         [&] {
             for (const Notice& notice : {message, read, offer})
                 Put(notice);
         },
         [] {},
         {message, offer}},
        {"waiting beside a refusal not read",
         [&] {
             for (const Notice& notice : {message, unread, read, offer})
                 Put(notice);
         },
         [] {},
         {message, offer, unread}},
        {"held behind a reading pointer",
         [&] {
             RequestOnScreen(Hold::Reading);
             Put(read);
             Put(offer);
         },
         // Read and left: the next comes up.
         [this] { Fire(Timer("Timer3")); },
         {offer}},
        {"on screen", [&] {
             for (const Notice& notice : {read, message, offer})
                 Put(notice);
         },
         [] {}, {offer, message}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        balloons = std::make_unique<Balloon_S>([this] { return target; }, [] { return QRect(); });
        clicks.clear();
        QCursor::setPos(0, 0);
        c.comes();
        QCursor::setPos(1300, 760);
        balloons->ShowHistoryWnd();
        QFrame* row = RowOf(read);
        ASSERT_NE(row, nullptr);
        Settle(&History());
        ClickThroughWindow(row);
        QCoreApplication::sendPostedEvents();
        Deliver();
        EXPECT_TRUE(clicks.empty());
        EXPECT_FALSE(History().isVisible());
        const std::u16string readText = std::u16string(kRefused) + u" " + read.message;
        for (const Balloon::HistoryMsgItem& refusal : Refusals())
            EXPECT_NE(refusal.displayText, readText);
        QCursor::setPos(0, 0);
        c.after();
        ExpectInTurn(ReadsOf(c.reads));
    }
}

// Whatever brings the next waiting notice up, the history window the operator has open stays above the
// balloon, as it does above a notice that comes up at once.
TEST_F(HeldNoticesTest, TheOpenHistoryStaysAboveEachNoticeThatComesUpInTurn)
{
    const Notice message = NoticeOf(11, 1);
    const Notice offer = NoticeOf(0, 2);
    struct Way
    {
        const char* name;
        Hold hold;
        std::function<void()> bringsNext;
    };
    const Way ways[] = {
        {"the moment ends", Hold::Reading, [this] { EndMoment(); }},
        {"read and left", Hold::Reading,
         [this] {
             QCursor::setPos(0, 0);
             Fire(Timer("Timer3"));
         }},
        {"closed by the program", Hold::Reading, [this] { balloons->CloseOtherWnd(-1); }},
        {"a system notice takes its place", Hold::Reading, [this] { Show(-1, u"server notice", ""); }},
        {"the button is released", Hold::Pressed,
         [this] { QTest::mouseRelease(Dialog().windowHandle(), Qt::LeftButton, {}, OnText()); }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        RequestOnScreen(way.hold);
        const QPoint reading = QCursor::pos();
        Put(message);
        QCursor::setPos(1300, 760);
        balloons->ShowHistoryWnd();
        ASSERT_TRUE(History().isVisible());
        QCursor::setPos(reading);
        Put(offer);
        Raises raises;
        Dialog().installEventFilter(&raises);
        History().installEventFilter(&raises);
        way.bringsNext();
        QCoreApplication::sendPostedEvents();
        EXPECT_NE(Dialog().Record().id, "w0");
        ASSERT_TRUE(Dialog().isVisible());
        ASSERT_FALSE(raises.order.empty());
        EXPECT_EQ(raises.order.back(), &History()) << "the balloon stands above the history";
    }
    QCursor::setPos(0, 0);
}

} // namespace
