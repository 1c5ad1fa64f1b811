// What a click on a balloon acts on, and where the balloons stand so that a click finds the one meant.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QCursor>
#include <QDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include "ui/balloons/balloonfixture.h"

namespace {

using namespace BalloonTesting;

TEST_F(BalloonComponentTest, ClickPostsACopyThatLaterNoticesLeaveAlone)
{
    Show(11, u"Anna", "visitor-1");
    Click(Dialog().Label1);
    EXPECT_FALSE(Dialog().isVisible());
    Show(16, u"Bob", "operator-2");
    Deliver();
    EXPECT_EQ(clicks, (std::vector<Clicked>{{HistoryMsgKind::VisitorMessage, "visitor-1"}}));

    // A refusal is not clickable: closed, nothing posted.
    EndMoment();
    Show(1, u"refused");
    Click(Dialog().Label1);
    Deliver();
    EXPECT_FALSE(Dialog().isVisible());
    EXPECT_EQ(clicks.size(), 1u);
}

// The press leaves the balloon standing, or the release would land on no window and post nothing.
TEST_F(BalloonComponentTest, OnlyALeftClickOnTheTextPostsAndTheBalloonClosesAfterIt)
{
    struct Case
    {
        const char* part;
        Qt::MouseButton button;
        bool posts;
        bool closes;
    };
    for (const Case& c : {Case{"Label1", Qt::LeftButton, true, true}, Case{"Label1", Qt::RightButton, false, false},
                          Case{"Label1", Qt::MiddleButton, false, false}, Case{"Image_Icon", Qt::LeftButton, false, true},
                          Case{"Image_Close", Qt::LeftButton, false, true}}) {
        SCOPED_TRACE(std::string(c.part) + " button " + std::to_string(c.button));
        clicks.clear();
        Show(11, u"Anna", "visitor-1", u"hello");
        auto* part = Dialog().findChild<QWidget*>(c.part);
        ASSERT_NE(part, nullptr);
        QTest::mousePress(part, c.button);
        EXPECT_TRUE(Dialog().isVisible());
        QTest::mouseRelease(part, c.button);
        Deliver();
        EXPECT_EQ(clicks.size(), c.posts ? 1u : 0u);
        EXPECT_EQ(Dialog().isVisible(), !c.closes);
        Dialog().close();
    }
}

// Whatever dialog of the client is open, modal to the application or to a window, one over another
// or opened before the balloon, a click on the balloon's text takes the operator to the matter.
TEST_F(BalloonComponentTest, ClickOnTheTextActsWhileAModalDialogIsOpen)
{
    QWidget owner;
    owner.show();
    struct Case
    {
        const char* name;
        Qt::WindowModality modality;
        bool boxOverIt; // a second dialog opened over the first and closed again before the click
        bool balloonFirst;
    };
    for (const Case& c : {Case{"application-modal", Qt::ApplicationModal, false, true},
                          Case{"window-modal", Qt::WindowModal, false, true},
                          Case{"after a box over it closed", Qt::ApplicationModal, true, true},
                          Case{"balloon shown while it is open", Qt::ApplicationModal, false, false}}) {
        SCOPED_TRACE(c.name);
        clicks.clear();
        if (c.balloonFirst)
            Show(7, u"Anna asks for a chat", "v1");
        QDialog modal(&owner);
        modal.setWindowModality(c.modality);
        InsideModalLoop(modal, [&] {
            if (!c.balloonFirst)
                Show(7, u"Anna asks for a chat", "v1");
            if (c.boxOverIt) {
                QDialog box(&modal);
                box.setWindowModality(Qt::ApplicationModal);
                InsideModalLoop(box, [] {});
                QCoreApplication::sendPostedEvents();
            }
            QCoreApplication::sendPostedEvents();
            Settle(&Dialog());
            ClickThroughWindow(Dialog().Label1);
        });
        Deliver();
        EXPECT_EQ(clicks, (std::vector<Clicked>{{HistoryMsgKind::Waiting, "v1"}}));
        EXPECT_FALSE(Dialog().isVisible());
    }
}

// The passing balloons stand by the dialog balloon, never over its text, whichever came first and
// wherever the taskbar is.
TEST_F(BalloonComponentTest, BalloonsShownTogetherNeverCoverEachOther)
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QRect trays[] = {QRect(), QRect(screen.right() - 200, 0, 200, 30)};
    const std::vector<int> orders[] = {{7, 12}, {12, 7}, {-1, 7, 12}, {-1, 12}, {7, -1, 12, 3, 7}};
    for (const QRect& tray : trays)
        for (const std::vector<int>& order : orders) {
            std::string trace = tray.isNull() ? "tray unknown:" : "tray at the top:";
            for (const int type : order)
                trace += " " + std::to_string(type);
            SCOPED_TRACE(trace);
            balloons = std::make_unique<Balloon_S>([this] { return target; }, [tray] { return tray; });
            for (const int type : order)
                Show(type, u"notice", "v" + std::to_string(type), u"page");
            std::vector<QWidget*> shown;
            for (QWidget* window : std::initializer_list<QWidget*>{balloons->Dialog(), balloons->System(),
                                                                   balloons->Common()})
                if (window->isVisible())
                    shown.push_back(window);
            ASSERT_GE(shown.size(), 2u);
            for (QWidget* a : shown) {
                EXPECT_TRUE(QGuiApplication::primaryScreen()->availableGeometry().contains(a->frameGeometry()))
                    << a->objectName().toStdString();
                for (QWidget* b : shown)
                    if (a < b) {
                        EXPECT_FALSE(a->frameGeometry().intersects(b->frameGeometry()))
                            << a->objectName().toStdString() << " and " << b->objectName().toStdString();
                    }
            }
        }
}

// The operator reads the balloon and moves onto it; whatever comes then waits, so the press acts on
// what was read. The notice that waited shows once the pointer leaves, or once the balloon is closed.
TEST_F(BalloonComponentTest, ANoticeArrivingUnderThePointerWaitsForThePointerToLeave)
{
    struct Case
    {
        int type;
        std::string id;
        Clicked then; // what a press acts on once the waiting notice shows
    };
    const Case cases[] = {
        {0, "t2", {HistoryMsgKind::Transfer, "t2"}},
        {16, "op-li", {HistoryMsgKind::OperatorMessage, "op-li"}},
        {11, "v2", {HistoryMsgKind::VisitorMessage, "v2"}},
        {7, "v3", {HistoryMsgKind::Waiting, "v3"}},
    };
    const QString request = QStringLiteral("Visitor Anna requests a chat.");
    const Clicked requested{HistoryMsgKind::Waiting, "v1"};
    for (const Case& c : cases)
        for (const bool leaves : {true, false}) {
            SCOPED_TRACE(std::to_string(c.type) + (leaves ? " pointer leaves" : " balloon clicked"));
            balloons = std::make_unique<Balloon_S>([this] { return target; }, [] { return QRect(); });
            clicks.clear();
            QCursor::setPos(0, 0);
            Show(7, request.toStdU16String(), "v1");
            Settle(&Dialog());
            const QPoint onText = Dialog().Label1->mapToGlobal(Dialog().Label1->rect().center());
            QCursor::setPos(onText);
            Show(c.type, u"news", c.id, u"new text");
            EXPECT_EQ(Dialog().Label1->text().toStdString(), request.toStdString());
            std::vector<Clicked> expected;
            if (leaves) {
                QCursor::setPos(0, 0);
                Fire(Dialog().findChild<QTimer*>("Timer3"));
                EXPECT_NE(Dialog().Label1->text().toStdString(), request.toStdString());
                QCursor::setPos(onText);
            } else {
                ClickThroughWindow(Dialog().Label1);
                Deliver();
                EXPECT_EQ(clicks, std::vector<Clicked>{requested});
                expected.push_back(requested);
                QCoreApplication::sendPostedEvents();
                ASSERT_TRUE(Dialog().isVisible());
            }
            Settle(&Dialog());
            ClickThroughWindow(Dialog().Label1);
            Deliver();
            expected.push_back(c.then);
            EXPECT_EQ(clicks, expected);
        }
    QCursor::setPos(0, 0);
}

// The operator reads on while a notice waits: whichever way the balloon goes, the notice comes up then.
TEST_F(BalloonComponentTest, ANoticeThatWaitedShowsWhenItsBalloonClosesForAnyReason)
{
    struct Case
    {
        const char* name;
        std::function<void()> close;
    };
    const Case cases[] = {
        {"close image pressed", [this] { ClickThroughWindow(Dialog().Image_Close); }},
        {"a system notice in its place", [this] { Show(-1, u"server notice", ""); }},
        {"closed by the program", [this] { balloons->CloseOtherWnd(-1); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        balloons = std::make_unique<Balloon_S>([this] { return target; }, [] { return QRect(); });
        QCursor::setPos(0, 0);
        Show(7, u"Visitor Anna requests a chat.", "v1");
        Settle(&Dialog());
        QCursor::setPos(Dialog().Label1->mapToGlobal(Dialog().Label1->rect().center()));
        Show(16, u"客服 李娜", "op-li", u"在吗");
        ASSERT_EQ(Dialog().Record().id, "v1");
        c.close();
        QCoreApplication::sendPostedEvents();
        EXPECT_TRUE(Dialog().isVisible());
        EXPECT_EQ(Dialog().Record().id, "op-li");
        EXPECT_EQ(Dialog().Label1->text().toStdString(), "在吗");
    }
    QCursor::setPos(0, 0);
}

// Once the notice on screen has had its moment, a notice waits behind the balloon under the pointer
// only when the pointer came there to read, not when it rests where the balloon came up or where a press
// left it; and then only for the moment from its own arrival, also while the balloon fades, while
// another notice waits, or after a press whose release the balloon never saw.
TEST_F(BalloonComponentTest, EveryNoticeShowsWithinTheMomentFromItsOwnArrival)
{
    QWidget elsewhere;
    elsewhere.setGeometry(0, 0, 40, 40);
    elsewhere.show();
    const auto onText = [this] { return Dialog().Label1->mapToGlobal(Dialog().Label1->rect().center()); };
    const auto timer = [this](const char* name) { return Dialog().findChild<QTimer*>(name); };
    struct Case
    {
        const char* name;
        std::function<void()> before; // the request on screen, the pointer where the case puts it
        bool atOnce;
        std::function<void()> after = [] {}; // once the notice has come
        // What comes up once the moment is over, in turn: a notice that waited before it comes first.
        std::vector<std::string> comesUp = {"op-li"};
    };
    const Case cases[] = {
        {"the pointer rests where a press left it",
         [&] {
             Show(7, u"Visitor Bob requests a chat.", "v0");
             Settle(&Dialog());
             QCursor::setPos(onText());
             ClickThroughWindow(Dialog().Label1);
             Show(7, u"Visitor Anna requests a chat.", "v1");
             EndMoment();
         },
         true},
        {"the balloon came up under the resting pointer",
         [&] {
             QCursor::setPos(Dialog().TrayGeometry().center());
             Show(7, u"Visitor Anna requests a chat.", "v1");
             EndMoment();
         },
         true},
        {"the balloon fades under a resting pointer",
         [&] {
             QCursor::setPos(Dialog().TrayGeometry().center());
             Show(7, u"Visitor Anna requests a chat.", "v1");
             Fire(timer("Timer1"));
         },
         true},
        {"the pointer came to read", [&] {
             Show(7, u"Visitor Anna requests a chat.", "v1");
             QCursor::setPos(onText());
         },
         false},
        {"the balloon fades as the pointer comes to read",
         [&] {
             Show(7, u"Visitor Anna requests a chat.", "v1");
             Fire(timer("Timer1"));
             Fire(timer("Timer2"), 3);
             QCursor::setPos(onText());
         },
         false},
        {"another notice waits",
         [&] {
             Show(7, u"Visitor Anna requests a chat.", "v1");
             QCursor::setPos(onText());
             Show(11, u"访客 Carl", "v2", u"hello");
         },
         false,
         [] {},
         {"v2", "op-li"}},
        {"a press's release went to another window",
         [&] {
             QCursor::setPos(Dialog().TrayGeometry().center());
             Show(7, u"Visitor Anna requests a chat.", "v1");
             Settle(&Dialog());
             QTest::mousePress(Dialog().windowHandle(), Qt::LeftButton, {},
                               Dialog().Label1->mapTo(&Dialog(), Dialog().Label1->rect().center()));
         },
         false,
         [&] { QTest::mouseRelease(elsewhere.windowHandle(), Qt::LeftButton, {}, QPoint(5, 5)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        balloons = std::make_unique<Balloon_S>([this] { return target; }, [] { return QRect(); });
        QCursor::setPos(0, 0);
        c.before();
        ASSERT_TRUE(Dialog().isVisible());
        ASSERT_TRUE(Dialog().frameGeometry().contains(QCursor::pos()));
        Show(16, u"客服 李娜", "op-li", u"在吗");
        c.after();
        if (c.atOnce) {
            EXPECT_EQ(Dialog().Record().id, "op-li");
            continue;
        }
        EXPECT_EQ(Dialog().Record().id, "v1");
        // The balloon stands while the notice waits, and the moment left is no longer than a moment.
        EXPECT_FALSE(timer("Timer2")->isActive());
        QTimer* hold = timer("Timer_Hold");
        ASSERT_TRUE(hold->isActive());
        // A coarse timer may run up to 5% over.
        EXPECT_LE(hold->remainingTime(), 3000 * 105 / 100);
        hold->stop();
        Fire(hold);
        // The pointer watch brings up a notice whose moment is over once no button is down.
        Fire(timer("Timer3"));
        for (std::size_t turn = 0; turn < c.comesUp.size(); ++turn) {
            EXPECT_EQ(Dialog().Record().id, c.comesUp[turn]);
            if (turn + 1 < c.comesUp.size())
                Fire(hold);
        }
    }
    QCursor::setPos(0, 0);
}

// A press whose release went to another window leaves the next press on the balloon free: it starts
// afresh and acts on what stands there then. The release went elsewhere because the pressed balloon went
// (closed by the program, faded, closed by a system notice), or it just did while the balloon stood on,
// pressed in its first moment or later, and changed afterwards or not.
TEST_F(BalloonComponentTest, APressWhoseReleaseWentElsewhereLeavesTheNextPressFree)
{
    QWidget elsewhere;
    elsewhere.setGeometry(0, 0, 40, 40);
    elsewhere.show();
    const auto request = [this] {
        Show(7, u"Visitor Anna requests a chat.", "v1");
        return static_cast<QWidget*>(Dialog().Label1);
    };
    struct Case
    {
        const char* name;
        std::function<QWidget*()> show; // returns the part pressed
        bool pressSettled;              // the first press came after the moment
        bool balloonGoes;               // the balloon goes before the release, shown again after it
        std::function<void()> go;       // before the release when the balloon goes, after it otherwise
        std::vector<Clicked> acted;     // what the next press acts on
    };
    const Case cases[] = {
        {"dialog balloon closed by the program",
         request,
         false,
         true,
         [this] { balloons->CloseOtherWnd(-1); },
         {{HistoryMsgKind::Waiting, "v1"}}},
        {"dialog balloon faded out",
         request,
         false,
         true,
         [this] {
             Fire(Dialog().findChild<QTimer*>("Timer1"));
             Fire(Dialog().findChild<QTimer*>("Timer2"), 10);
         },
         {{HistoryMsgKind::Waiting, "v1"}}},
        {"common balloon closed by a system notice",
         [this] {
             Show(12, u"trail", "v1", u"page");
             return static_cast<QWidget*>(balloons->Common()->Label3);
         },
         false,
         true,
         [this] { Show(-1, u"server notice", ""); },
         {}},
        {"dialog balloon standing, a notice comes up in its place",
         request,
         true,
         false,
         [this] {
             EndMoment();
             Show(16, u"客服 李娜", "op-li", u"在吗");
         },
         {{HistoryMsgKind::OperatorMessage, "op-li"}}},
        {"dialog balloon standing, pressed in its first moment", request, false, false, [] {},
         {{HistoryMsgKind::Waiting, "v1"}}},
        {"history row standing, pressed in its first moment",
         [this] {
             Show(11, u"访客 Carl", "v2", u"hello");
             balloons->ShowHistoryWnd();
             return static_cast<QWidget*>(History().Panels[0]);
         },
         false,
         false,
         [] {},
         {{HistoryMsgKind::VisitorMessage, "v2"}}},
        {"common balloon standing, pressed in its first moment",
         [this] {
             Show(12, u"trail", "v1", u"page");
             return static_cast<QWidget*>(balloons->Common()->Label3);
         },
         false,
         false,
         [] {},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        balloons = std::make_unique<Balloon_S>([this] { return target; }, [] { return QRect(); });
        clicks.clear();
        // Resting where the balloons come up: a press in their first moment was aimed at what stood there.
        QCursor::setPos(Dialog().TrayGeometry().center());
        QWidget* part = c.show();
        QWidget* window = part->window();
        if (c.pressSettled)
            Settle(window);
        QTest::mousePress(window->windowHandle(), Qt::LeftButton, {}, part->mapTo(window, part->rect().center()));
        if (c.balloonGoes) {
            c.go();
            ASSERT_FALSE(window->isVisible());
        }
        QTest::mouseRelease(elsewhere.windowHandle(), Qt::LeftButton, {}, QPoint(5, 5));
        QCoreApplication::sendPostedEvents();
        Deliver();
        ASSERT_TRUE(clicks.empty());
        if (c.balloonGoes) {
            c.show();
        } else {
            ASSERT_TRUE(window->isVisible());
            c.go();
        }
        Settle(window);
        ClickThroughWindow(part);
        QCoreApplication::sendPostedEvents();
        Deliver();
        EXPECT_EQ(clicks, c.acted);
        EXPECT_FALSE(window->isVisible());
    }
}

// A press from a pointer that rested where a balloon appeared, moved or changed was aimed at what stood
// there before: it does nothing, and the balloon stays to be read; a moment later it acts. A pointer that
// came onto the balloon after the change, also one that left and came back, aims at what the balloon
// shows: its press acts at once. Rows of the history that changed are new to any pointer for a moment.
TEST_F(BalloonComponentTest, APressActsAtOnceUnlessItsPointerRestedThereAsTheBalloonChanged)
{
    enum class Pointer { Rested, CameAfter, LeftAndCameBack };
    // The pointer rests at the point given, or off every window, as the balloon changes.
    Pointer pointer = Pointer::Rested;
    const auto restAt = [&](const QPoint& place) { QCursor::setPos(pointer == Pointer::CameAfter ? kAway : place); };
    const auto atTray = [this] { return Dialog().TrayGeometry().center(); };
    struct Case
    {
        const char* name;
        std::function<QWidget*()> change; // returns the part pressed
        std::vector<Clicked> acted;
        bool history = false; // the pointer cannot rest there as its rows change
    };
    const Case cases[] = {
        {"shown",
         [&] {
             restAt(atTray());
             Show(7, u"Anna asks for a chat", "v1");
             return Dialog().Label1;
         },
         {{HistoryMsgKind::Waiting, "v1"}}},
        {"text replaced",
         [&] {
             restAt(atTray());
             Show(7, u"Anna asks for a chat", "v1");
             Settle(&Dialog());
             EndMoment();
             Show(16, u"客服 李娜", "op-li", u"在吗");
             return Dialog().Label1;
         },
         {{HistoryMsgKind::OperatorMessage, "op-li"}}},
        {"the next waiting notice came up by itself",
         [&] {
             restAt(atTray());
             Show(7, u"Anna asks for a chat", "v1");
             Show(16, u"客服 李娜", "op-li", u"在吗");
             Settle(&Dialog());
             EndMoment();
             return Dialog().Label1;
         },
         {{HistoryMsgKind::OperatorMessage, "op-li"}}},
        {"moved by a balloon shown",
         [&] {
             Show(12, u"trail", "v1", u"page");
             Settle(balloons->Common());
             // Where the dialog balloon pushes it.
             restAt(balloons->Common()->geometry().center() - QPoint(0, Dialog().height()));
             Show(7, u"Anna asks for a chat", "v1");
             return balloons->Common()->Label3;
         },
         {}},
        {"moved by a balloon closed",
         [&] {
             Show(7, u"Anna asks for a chat", "v1");
             Show(12, u"trail", "v1", u"page");
             Settle(balloons->Common());
             restAt(balloons->Common()->TrayGeometry().center());
             Dialog().close();
             return balloons->Common()->Label3;
         },
         {}},
        {"history rows refreshed",
         [this] {
             balloons->SetShowBalloon(false);
             Show(11, u"Anna", "v1");
             QCursor::setPos(1300, 760);
             balloons->ShowHistoryWnd();
             QCursor::setPos(kAway);
             Settle(&History());
             Show(0, u"offer", "t1");
             return History().Panels[0];
         },
         {{HistoryMsgKind::Transfer, "t1"}},
         true},
    };
    for (const Case& c : cases)
        for (const Pointer way : {Pointer::Rested, Pointer::CameAfter, Pointer::LeftAndCameBack}) {
            if (c.history && way != Pointer::CameAfter)
                continue;
            SCOPED_TRACE(std::string(c.name) + (way == Pointer::Rested      ? ", the pointer rested there"
                                                : way == Pointer::CameAfter ? ", the pointer came after"
                                                                            : ", the pointer left and came back"));
            balloons = std::make_unique<Balloon_S>([this] { return target; }, [] { return QRect(); });
            clicks.clear();
            QCursor::setPos(kAway);
            pointer = way;
            QWidget* part = c.change();
            QWidget* window = part->window();
            ASSERT_TRUE(window->isVisible());
            ASSERT_EQ(window->frameGeometry().contains(QCursor::pos()), way != Pointer::CameAfter);
            if (way == Pointer::LeftAndCameBack) {
                // Within the balloon first, as a hand moves; then off it.
                PointerOnto(part);
                PointerAway(window);
            }
            if (way != Pointer::Rested)
                PointerOnto(part);
            ClickThroughWindow(part);
            Deliver();
            if (way == Pointer::Rested || c.history) {
                EXPECT_TRUE(clicks.empty());
                EXPECT_TRUE(window->isVisible());
                Settle(window);
                ClickThroughWindow(part);
                Deliver();
            }
            EXPECT_EQ(clicks, c.acted);
            EXPECT_FALSE(window->isVisible());
        }
    QCursor::setPos(kAway);
}

// A release acts on the notice that was on screen when the button went down, and only while that one
// still stands: whatever comes while the button is down waits for the release; whatever takes the
// pressed notice away makes the release do nothing, and what comes up in its place stands still for
// its moment like any other. The pointer rests on the text, as after a press it does.
TEST_F(BalloonComponentTest, AReleaseActsOnlyOnTheNoticePressedWhileItStillStands)
{
    const Clicked request{HistoryMsgKind::Waiting, "v1"};
    const Clicked message{HistoryMsgKind::OperatorMessage, "op-li"};
    const auto colleagueWrites = [this] { Show(16, u"客服 李娜", "op-li", u"在吗"); };
    struct Case
    {
        const char* name;
        bool cameToRead; // the pointer moved onto the balloon after it came up, so notices wait
        std::function<void()> whileDown;
        std::vector<Clicked> released; // what the release acts on
        const char* shownAfter;        // what is on screen once the button is up; none when gone
        // It comes up under the resting pointer; else beside the balloon in hand there, which keeps its place.
        bool shownUnderPointer = true;
    };
    const Case cases[] = {
        {"a notice arrives", false, colleagueWrites, {request}, "op-li"},
        {"a notice arrives while the pointer reads", true, colleagueWrites, {request}, "op-li"},
        {"the wait of a held notice ends",
         true,
         [&] {
             colleagueWrites();
             Fire(Dialog().findChild<QTimer*>("Timer_Hold"));
         },
         {request},
         "op-li"},
        {"the pointer leaves with the button down",
         true,
         [&] {
             colleagueWrites();
             QCursor::setPos(0, 0);
             Fire(Dialog().findChild<QTimer*>("Timer3"));
             QCursor::setPos(Dialog().Label1->mapToGlobal(Dialog().Label1->rect().center()));
         },
         {request},
         "op-li"},
        {"it fades out",
         false,
         [&] {
             Fire(Dialog().findChild<QTimer*>("Timer1"));
             Fire(Dialog().findChild<QTimer*>("Timer2"), 10);
         },
         {},
         nullptr},
        {"it moves",
         false,
         [&] { Dialog().PlaceAt(Dialog().pos() + QPoint(0, -20)); },
         {},
         "v1"},
        {"its matter ends",
         false,
         [&] {
             colleagueWrites();
             balloons->EndMatter(HistoryMsgKind::Waiting, "v1");
         },
         {},
         "op-li"},
        {"a system notice takes its place",
         false,
         [&] {
             colleagueWrites();
             Show(-1, u"server notice", "");
         },
         {},
         "op-li",
         false},
        {"the program closes it",
         false,
         [&] {
             colleagueWrites();
             balloons->CloseOtherWnd(-1);
         },
         {},
         "op-li"},
        {"the session is lost",
         false,
         [&] {
             colleagueWrites();
             balloons->Clear();
         },
         {},
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        balloons = std::make_unique<Balloon_S>([this] { return target; }, [] { return QRect(); });
        clicks.clear();
        QCursor::setPos(Dialog().TrayGeometry().center());
        Show(7, u"Visitor 佐藤 requests a chat.", "v1");
        Settle(&Dialog());
        const QPoint onText = Dialog().Label1->mapTo(&Dialog(), Dialog().Label1->rect().center());
        if (c.cameToRead)
            QCursor::setPos(Dialog().mapToGlobal(onText));
        ASSERT_EQ(Dialog().frameGeometry().contains(QCursor::pos()), true);
        QWindow* window = Dialog().windowHandle();
        QTest::mousePress(window, Qt::LeftButton, {}, onText);
        c.whileDown();
        QCoreApplication::sendPostedEvents();
        if (!c.released.empty()) {
            EXPECT_EQ(Dialog().Record().id, "v1");
        }
        QTest::mouseRelease(window, Qt::LeftButton, {}, onText);
        QCoreApplication::sendPostedEvents();
        Deliver();
        EXPECT_EQ(clicks, c.released);
        EXPECT_EQ(Dialog().isVisible(), c.shownAfter != nullptr);
        if (c.shownAfter == nullptr || !Dialog().isVisible())
            continue;
        EXPECT_EQ(Dialog().Record().id, c.shownAfter);
        // What stands then under the resting pointer is still for its moment, then a press acts on it; what
        // stands away from it acts at once.
        EXPECT_EQ(Dialog().frameGeometry().contains(QCursor::pos()), c.shownUnderPointer);
        clicks.clear();
        if (c.shownUnderPointer) {
            ClickThroughWindow(Dialog().Label1);
            Deliver();
            EXPECT_TRUE(clicks.empty());
            Settle(&Dialog());
        }
        ClickThroughWindow(Dialog().Label1);
        Deliver();
        EXPECT_EQ(clicks, std::vector<Clicked>{Dialog().Record().id == "v1" ? request : message});
    }
    QCursor::setPos(0, 0);
}

// Every balloon is in its place before it is mapped, and the column closes up when one goes: at no
// moment does one lie over another, and none stands apart from the notification area.
class OverlapAtShow : public QObject
{
public:
    explicit OverlapAtShow(std::vector<QWidget*> windows) : windows_(std::move(windows))
    {
        for (QWidget* window : windows_)
            window->installEventFilter(this);
    }
    std::vector<std::string> found;

    // Names of shown windows lying over one another.
    static std::vector<std::string> Overlaps(const std::vector<QWidget*>& windows)
    {
        std::vector<std::string> overlaps;
        for (const QWidget* a : windows)
            for (const QWidget* b : windows)
                if (a < b && a->isVisible() && b->isVisible() && a->frameGeometry().intersects(b->frameGeometry()))
                    overlaps.push_back(a->objectName().toStdString() + " over " + b->objectName().toStdString());
        return overlaps;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show)
            for (const std::string& overlap : Overlaps(windows_))
                found.push_back("at the show of " + watched->objectName().toStdString() + ": " + overlap);
        return false;
    }

private:
    std::vector<QWidget*> windows_;
};

TEST_F(BalloonComponentTest, BalloonsStandInAColumnFromTheTrayWhenShownAndWhenOneCloses)
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QRect trays[] = {QRect(), QRect(screen.right() - 200, 0, 200, 30)};
    const std::vector<std::string> runs[] = {
        {"12", "7", "close dialog", "7"},
        {"-1", "12", "7", "close system", "close dialog", "12", "-1"},
        {"7", "-1", "12", "close dialog", "close system", "7"},
        {"-1", "12", "close common", "7", "close system", "12"},
    };
    for (const QRect& tray : trays)
        for (const std::vector<std::string>& run : runs) {
            balloons = std::make_unique<Balloon_S>([this] { return target; }, [tray] { return tray; });
            // Nearest the notification area first.
            const std::vector<QWidget*> column{balloons->Dialog(), balloons->System(), balloons->Common()};
            OverlapAtShow watch(column);
            std::string trace = tray.isNull() ? "tray unknown:" : "tray at the top:";
            for (const std::string& step : run) {
                trace += " " + step;
                SCOPED_TRACE(trace);
                if (step.starts_with("close ")) {
                    for (QWidget* window : column)
                        if (window->objectName().contains(QString::fromStdString(step.substr(6)), Qt::CaseInsensitive))
                            window->close();
                } else {
                    Show(std::stoi(step), u"notice", "v" + step, u"page");
                }
                EXPECT_EQ(watch.found, std::vector<std::string>{});
                EXPECT_EQ(OverlapAtShow::Overlaps(column), std::vector<std::string>{});
                // No gap: the nearest shown balloon at the tray, the others close up behind it.
                std::vector<QWidget*> shown;
                for (QWidget* window : column)
                    if (window->isVisible())
                        shown.push_back(window);
                ASSERT_FALSE(shown.empty());
                const auto* nearest = static_cast<Balloon::BalloonWindow*>(shown.front());
                EXPECT_EQ(nearest->frameGeometry(), nearest->TrayGeometry());
                QRect span;
                int heights = 0;
                for (const QWidget* window : shown) {
                    span |= window->frameGeometry();
                    heights += window->height();
                }
                EXPECT_EQ(span.height(), heights);
            }
        }
}

TEST_F(BalloonComponentTest, NewTaskClickCarriesItsMark)
{
    Show(7, u"new task", "", u"18");
    Click(Dialog().Label1);
    Deliver();
    EXPECT_EQ(clicks, (std::vector<Clicked>{{HistoryMsgKind::VisitorMessage, "NEWSHIJIAN"}}));
    EXPECT_TRUE(balloons->History().IsEmpty());
}

} // namespace
