#include "ui/balloons/balloon_s.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <QCursor>
#include <QDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include "comm/threads/threadmessages.h"
#include "platform/messages.h"
#include "ui/balloons/ballonwnd_common.h"
#include "ui/balloons/balloonhiswnd.h"
#include "ui/balloons/balloonwnd_dialog.h"
#include "ui/balloons/balloonwnd_system.h"

// After Qt and gtest: Xlib defines macros that their headers use as names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace Quorlex = Kelmaride::Quorlex;
namespace Platform = Kelmaride::Platform;
namespace Balloon = Kelmaride::Quorlex::Balloon;

namespace {

using Balloon::HistoryMsgKind;
using Quorlex::Balloon_S;

struct Clicked
{
    HistoryMsgKind kind;
    std::string id;
    bool operator==(const Clicked&) const = default;
};

void PrintTo(const Clicked& click, std::ostream* out)
{
    *out << "kind " << static_cast<int>(click.kind) << " id " << click.id;
}

// The component over a window that records the clicks it is posted.
class BalloonComponentTest : public ::testing::Test
{
protected:
    BalloonComponentTest()
    {
        target = Platform::CreateWindowHandle(queue, [this](Platform::Message& message) {
            if (message.message == Quorlex::WM_BALLOONCLICK)
                if (auto* click = dynamic_cast<Balloon::BalloonClick*>(message.object.get()))
                    clicks.push_back({click->kind, click->id});
            return Platform::LRESULT{0};
        });
        balloons = std::make_unique<Balloon_S>([this] { return target; }, [] { return QRect(); });
        // Far from every balloon, unless a test puts it on one.
        QCursor::setPos(0, 0);
    }
    ~BalloonComponentTest() override { Platform::DestroyWindowHandle(target); }

    void Deliver()
    {
        Platform::Message message;
        while (queue.PeekMessage(message))
            Platform::DispatchMessage(message);
    }

    static void Fire(QTimer* timer, int times = 1)
    {
        for (int i = 0; i < times; ++i)
            QMetaObject::invokeMethod(timer, "timeout");
    }

    void Show(int type, const std::u16string& title, const std::string& id = "v1", const std::u16string& message = u"")
    {
        balloons->ShowBalloonWnd(type, title, message, id);
    }

    // The moment after a change has passed: presses on the window act again.
    static void Settle(QWidget* window) { Fire(window->findChild<QTimer*>("Timer_Settle")); }

    // As the operator clicks: a press, then a release over the same spot.
    static void Click(QWidget* widget, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mousePress(widget, button);
        QTest::mouseRelease(widget, button);
    }

    Quorlex::TBalloonWnd_Dialog_Form& Dialog() { return *balloons->Dialog(); }
    Quorlex::TBallonWnd_History_Form& History() { return *balloons->HistoryWindow(); }

    Platform::MessageQueue queue;
    Platform::HWND target = 0;
    std::vector<Clicked> clicks;
    std::unique_ptr<Balloon_S> balloons;
};

TEST_F(BalloonComponentTest, WindowsNeverTakeFocusNorEndTheProgram)
{
    for (QWidget* window : std::initializer_list<QWidget*>{balloons->Dialog(), balloons->System(), balloons->Common(),
                                                           balloons->HistoryWindow()}) {
        SCOPED_TRACE(window->objectName().toStdString());
        EXPECT_EQ(window->parentWidget(), nullptr);
        EXPECT_FALSE(window->isVisible());
        const Qt::WindowFlags flags = window->windowFlags();
        for (Qt::WindowType flag : {Qt::Tool, Qt::FramelessWindowHint, Qt::WindowStaysOnTopHint,
                                    Qt::WindowDoesNotAcceptFocus})
            EXPECT_TRUE(flags.testFlag(flag));
        EXPECT_TRUE(window->testAttribute(Qt::WA_ShowWithoutActivating));
        EXPECT_FALSE(window->testAttribute(Qt::WA_QuitOnClose));
        EXPECT_TRUE(window->testAttribute(Qt::WA_X11NetWmWindowTypeNotification));
        EXPECT_EQ(window->property("tag").toInt(), 99);
    }
    EXPECT_EQ(balloons->Dialog()->size(), QSize(197, 89));
    EXPECT_EQ(balloons->Common()->size(), QSize(293, 50));
    EXPECT_EQ(balloons->System()->size(), QSize(194, 50));
    // The dialog balloon has the outline of its picture.
    EXPECT_FALSE(balloons->Dialog()->mask().contains(QPoint(0, 0)));
    EXPECT_TRUE(balloons->Dialog()->mask().contains(QPoint(98, 44)));
}

// What a shown window tells the window manager in one of its atom-list properties, by atom name.
std::vector<std::string> AtomNames(QWidget* window, const char* property)
{
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    ::Display* display = x11->display();
    XSync(display, False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long left = 0;
    unsigned char* data = nullptr;
    std::vector<std::string> names;
    XGetWindowProperty(display, static_cast<::Window>(window->winId()), XInternAtom(display, property, False), 0, 64,
                       False, XA_ATOM, &type, &format, &count, &left, &data);
    for (unsigned long i = 0; data != nullptr && i < count; ++i) {
        char* name = XGetAtomName(display, reinterpret_cast<const Atom*>(data)[i]);
        names.emplace_back(name);
        XFree(name);
    }
    if (data != nullptr)
        XFree(data);
    return names;
}

// Offscreen there is no window manager to tell; run on an X display (QT_QPA_PLATFORM=xcb) it is checked.
TEST_F(BalloonComponentTest, ShownWindowsAskForNoTaskBarEntry)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs an X display";
    Show(-1, u"notice");
    Show(11, u"Anna", "v1", u"hello");
    Show(12, u"trail", "v1", u"page");
    QCursor::setPos(1300, 760);
    balloons->ShowHistoryWnd();
    for (QWidget* window : std::initializer_list<QWidget*>{balloons->Dialog(), balloons->Common(), balloons->System(),
                                                           balloons->HistoryWindow()}) {
        SCOPED_TRACE(window->objectName().toStdString());
        ASSERT_TRUE(window->isVisible());
        const std::vector<std::string> states = AtomNames(window, "_NET_WM_STATE");
        for (const char* wanted : {"_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER",
                                   "_NET_WM_STATE_ABOVE"}) // Qt's own state is kept
            EXPECT_NE(std::find(states.begin(), states.end(), wanted), states.end()) << wanted;
    }
}

// Closing a window lets Qt drop its native window; the next show makes a new one, which must be
// typed as the first was, or the window manager gives it a task-bar button.
TEST_F(BalloonComponentTest, EveryShowIsANotificationWindow)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs an X display";
    const auto showAll = [this] {
        Show(-1, u"notice");
        Show(11, u"Anna", "v1", u"hello");
        Show(12, u"trail", "v1", u"page");
        QCursor::setPos(1300, 760);
        balloons->ShowHistoryWnd();
    };
    for (int round = 1; round <= 3; ++round) {
        showAll();
        for (QWidget* window : std::initializer_list<QWidget*>{balloons->Dialog(), balloons->Common(),
                                                               balloons->System(), balloons->HistoryWindow()}) {
            SCOPED_TRACE(window->objectName().toStdString() + " show " + std::to_string(round));
            ASSERT_TRUE(window->isVisible());
            const std::vector<std::string> types = AtomNames(window, "_NET_WM_WINDOW_TYPE");
            ASSERT_FALSE(types.empty());
            EXPECT_EQ(types.front(), "_NET_WM_WINDOW_TYPE_NOTIFICATION");
            const std::vector<std::string> states = AtomNames(window, "_NET_WM_STATE");
            EXPECT_NE(std::find(states.begin(), states.end(), "_NET_WM_STATE_SKIP_TASKBAR"), states.end());
            window->close();
        }
    }
}

TEST_F(BalloonComponentTest, RoutesEachTypeToItsWindowAndStoresWhatWaits)
{
    struct Case
    {
        int type;
        std::u16string message;
        const char* window; // objectName of the window shown, or "" for none
        int displayCount;
    };
    const Case cases[] = {
        {0, u"", "BalloonWnd_Dialog_Form", 1},  {1, u"", "BalloonWnd_Dialog_Form", 0},
        {7, u"", "BalloonWnd_Dialog_Form", 1},  {11, u"", "BalloonWnd_Dialog_Form", 1},
        {16, u"", "BalloonWnd_Dialog_Form", 1}, {11, u"18", "BalloonWnd_Dialog_Form", 0},
        {8, u"", "BalloonWnd_System_Form", 0},  {14, u"", "BalloonWnd_System_Form", 0},
        {-1, u"", "BalloonWnd_System_Form", 0}, {2, u"", "BallonWnd_Common_Form", 0},
        {12, u"", "BallonWnd_Common_Form", 0},  {15, u"", "BallonWnd_Common_Form", 0},
        {20, u"", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        balloons = std::make_unique<Balloon_S>([this] { return target; }, [] { return QRect(); });
        balloons->ShowBalloonWnd(c.type, u"title", c.message, "v1");
        std::string shown;
        for (QWidget* window : std::initializer_list<QWidget*>{balloons->Dialog(), balloons->System(),
                                                               balloons->Common()})
            if (window->isVisible())
                shown += window->objectName().toStdString();
        EXPECT_EQ(shown, c.window);
        EXPECT_EQ(balloons->History().GetDisplayCount(), c.displayCount);
    }
}

TEST_F(BalloonComponentTest, CountsMergedNoticesAndHidingStillRecords)
{
    Show(11, u"Anna");
    Show(11, u"Anna");
    Show(11, u"Anna");
    EXPECT_EQ(Dialog().Label2->text(), "(3)");
    Dialog().close();

    balloons->SetShowBalloon(false);
    Show(11, u"Anna");
    EXPECT_FALSE(Dialog().isVisible());
    Balloon::HistoryMsgItem item;
    ASSERT_TRUE(balloons->History().Record(0, item));
    EXPECT_EQ(item.count, 4);
    Show(-1, u"server notice");
    EXPECT_TRUE(balloons->System()->isVisible());
    Show(3, u"browsing");
    EXPECT_FALSE(balloons->Common()->isVisible());
}

TEST_F(BalloonComponentTest, FilePrefixesCountOnlyAtTheStartAndOnlyOne)
{
    struct Case
    {
        int type;
        std::u16string title;
        std::u16string shownTitle;
        HistoryMsgKind kind;
    };
    const Case cases[] = {
        {11, u"file@visitorAnna", u"Anna", HistoryMsgKind::VisitorMessage},
        {16, u"file@opBob", u"Bob", HistoryMsgKind::OperatorMessage},
        {11, u"file@visitorfile@op", u"file@op", HistoryMsgKind::VisitorMessage},
        {11, u"Anna file@op", u"Anna file@op", HistoryMsgKind::VisitorMessage},
        {16, u"x file@visitor", u"x file@visitor", HistoryMsgKind::OperatorMessage},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.title.begin(), c.title.end()));
        balloons = std::make_unique<Balloon_S>([this] { return target; }, [] { return QRect(); });
        Show(c.type, c.title);
        Balloon::HistoryMsgItem item;
        ASSERT_TRUE(balloons->History().Record(0, item));
        EXPECT_EQ(item.kind, c.kind);
        EXPECT_EQ(item.title, c.shownTitle);
        EXPECT_EQ(Dialog().Label4->text().toStdU16String(), c.shownTitle);
    }
}

TEST_F(BalloonComponentTest, HostileTitleIsOnePlainLine)
{
    const std::u16string hostile = u"<img src=\"/etc/passwd\"><b>x</b>\r\nline two\n" + std::u16string(2000, u'W');
    Show(7, hostile);
    EXPECT_EQ(Dialog().Label1->textFormat(), Qt::PlainText);
    EXPECT_FALSE(Dialog().Label1->text().contains('\n'));
    EXPECT_FALSE(Dialog().Label1->text().contains('\r'));
    EXPECT_TRUE(Dialog().Label1->text().startsWith("<img"));
    balloons->ShowHistoryWnd();
    EXPECT_EQ(History().RowTexts[0]->textFormat(), Qt::PlainText);
    Show(-1, hostile);
    EXPECT_FALSE(balloons->System()->Label1->text().contains('\n'));
}

TEST_F(BalloonComponentTest, DialogBalloonShowsSixSecondsThenFadesInSevenSteps)
{
    Show(0, u"transfer");
    EXPECT_EQ(Dialog().AlphaBlendValue(), 210);
    EXPECT_EQ(Dialog().findChild<QTimer*>("Timer1")->interval(), 6000);
    EXPECT_TRUE(Dialog().findChild<QTimer*>("Timer1")->isActive());
    QTimer* timer2 = Dialog().findChild<QTimer*>("Timer2");
    EXPECT_EQ(timer2->interval(), 300);
    Fire(Dialog().findChild<QTimer*>("Timer1"));
    EXPECT_TRUE(timer2->isActive());
    Fire(timer2, 2);
    EXPECT_EQ(Dialog().AlphaBlendValue(), 150);
    // A second notice restarts the time shown and stops the fade.
    Show(0, u"again");
    EXPECT_FALSE(timer2->isActive());
    EXPECT_TRUE(Dialog().findChild<QTimer*>("Timer1")->isActive());
    EXPECT_EQ(Dialog().AlphaBlendValue(), 210);
    Fire(Dialog().findChild<QTimer*>("Timer1"));
    Fire(timer2, 6);
    EXPECT_TRUE(Dialog().isVisible());
    Fire(timer2);
    EXPECT_FALSE(Dialog().isVisible());
    EXPECT_FALSE(timer2->isActive());
}

TEST_F(BalloonComponentTest, MessageBalloonFadesInFromThirty)
{
    Show(11, u"Anna", "v1", u"hello");
    QTimer* begin = Dialog().findChild<QTimer*>("Timer_Begin");
    EXPECT_EQ(begin->interval(), 250);
    EXPECT_EQ(Dialog().AlphaBlendValue(), 30);
    Fire(begin, 5);
    EXPECT_TRUE(begin->isActive());
    Fire(begin);
    EXPECT_EQ(Dialog().AlphaBlendValue(), 210);
    EXPECT_FALSE(begin->isActive());
}

TEST_F(BalloonComponentTest, PointerKeepsTheDialogBalloonOpaqueUntilItLeaves)
{
    Show(0, u"transfer");
    QCursor::setPos(Dialog().frameGeometry().center());
    Dialog().PointerOver();
    EXPECT_FALSE(Dialog().AlphaBlend());
    EXPECT_DOUBLE_EQ(Dialog().windowOpacity(), 1.0);
    QTimer* timer3 = Dialog().findChild<QTimer*>("Timer3");
    EXPECT_EQ(timer3->interval(), 300);
    EXPECT_FALSE(Dialog().findChild<QTimer*>("Timer1")->isActive());
    Fire(timer3, 10);
    EXPECT_TRUE(timer3->isActive());
    QCursor::setPos(0, 0);
    Fire(timer3);
    EXPECT_FALSE(timer3->isActive());
    EXPECT_TRUE(Dialog().AlphaBlend());
    EXPECT_TRUE(Dialog().findChild<QTimer*>("Timer2")->isActive());
}

TEST_F(BalloonComponentTest, PassingBalloonsShowFiveSecondsThenFadeInSevenSteps)
{
    for (const int type : {3, -1}) {
        SCOPED_TRACE(type);
        Show(type, u"notice");
        QWidget* window = type == -1 ? static_cast<QWidget*>(balloons->System()) : balloons->Common();
        QTimer* timer1 = window->findChild<QTimer*>("Timer1");
        QTimer* timer2 = window->findChild<QTimer*>("Timer2");
        EXPECT_EQ(timer1->interval(), 5000);
        EXPECT_EQ(timer2->interval(), 100);
        Fire(timer1);
        Fire(timer2, 6);
        EXPECT_TRUE(window->isVisible());
        Fire(timer2);
        EXPECT_FALSE(window->isVisible());
    }
}

TEST_F(BalloonComponentTest, RefusalMarkLastsWhileTheRefusalIsShown)
{
    Show(1, u"refused");
    balloons->CloseOtherWnd(0);
    EXPECT_TRUE(Dialog().isVisible());
    Show(0, u"transfer");
    balloons->CloseOtherWnd(0);
    EXPECT_FALSE(Dialog().isVisible());
}

TEST_F(BalloonComponentTest, ClickPostsACopyThatLaterNoticesLeaveAlone)
{
    Show(11, u"Anna", "visitor-1");
    Click(Dialog().Label1);
    EXPECT_FALSE(Dialog().isVisible());
    Show(16, u"Bob", "operator-2");
    Deliver();
    EXPECT_EQ(clicks, (std::vector<Clicked>{{HistoryMsgKind::VisitorMessage, "visitor-1"}}));

    // A refusal is not clickable: closed, nothing posted.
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

// As the window system delivers a click: to the window, where a modal dialog may hold it back.
void ClickThroughWindow(QWidget* part)
{
    QWindow* window = part->window()->windowHandle();
    ASSERT_NE(window, nullptr);
    const QPoint at = part->mapTo(part->window(), part->rect().center());
    QTest::mousePress(window, Qt::LeftButton, {}, at);
    QTest::mouseRelease(window, Qt::LeftButton, {}, at);
}

// Runs the action inside the dialog's own loop, once what its opening started is done, as when the
// operator acts while it waits; then closes the dialog.
void InsideModalLoop(QDialog& dialog, const std::function<void()>& action)
{
    bool ran = false;
    QTimer::singleShot(0, &dialog, [&] {
        QCoreApplication::sendPostedEvents();
        action();
        ran = true;
        dialog.reject();
    });
    dialog.exec();
    ASSERT_TRUE(ran);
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

// A press that comes right after the balloon under it appeared, moved or changed was aimed at what
// stood there before: it does nothing, and the balloon stays to be read. A moment later it acts.
TEST_F(BalloonComponentTest, APressRightAfterABalloonShowedMovedOrChangedDoesNothing)
{
    struct Case
    {
        const char* name;
        std::function<QWidget*()> change; // returns the part pressed
        std::vector<Clicked> acted;       // once settled
    };
    const Case cases[] = {
        {"shown",
         [this] {
             Show(7, u"Anna asks for a chat", "v1");
             return Dialog().Label1;
         },
         {{HistoryMsgKind::Waiting, "v1"}}},
        {"text replaced",
         [this] {
             Show(7, u"Anna asks for a chat", "v1");
             Settle(&Dialog());
             Show(16, u"客服 李娜", "op-li", u"在吗");
             return Dialog().Label1;
         },
         {{HistoryMsgKind::OperatorMessage, "op-li"}}},
        {"moved by a balloon shown",
         [this] {
             Show(12, u"trail", "v1", u"page");
             Settle(balloons->Common());
             Show(7, u"Anna asks for a chat", "v1");
             return balloons->Common()->Label3;
         },
         {}},
        {"history rows refreshed",
         [this] {
             balloons->SetShowBalloon(false);
             Show(11, u"Anna", "v1");
             QCursor::setPos(1300, 760);
             balloons->ShowHistoryWnd();
             QCursor::setPos(0, 0);
             Settle(&History());
             Show(0, u"offer", "t1");
             return History().Panels[0];
         },
         {{HistoryMsgKind::Transfer, "t1"}}},
        {"moved by a balloon closed",
         [this] {
             Show(7, u"Anna asks for a chat", "v1");
             Show(12, u"trail", "v1", u"page");
             Settle(balloons->Common());
             Dialog().close();
             return balloons->Common()->Label3;
         },
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        balloons = std::make_unique<Balloon_S>([this] { return target; }, [] { return QRect(); });
        clicks.clear();
        QWidget* part = c.change();
        ClickThroughWindow(part);
        Deliver();
        EXPECT_TRUE(clicks.empty());
        EXPECT_TRUE(part->window()->isVisible());
        Settle(part->window());
        ClickThroughWindow(part);
        Deliver();
        EXPECT_EQ(clicks, c.acted);
        EXPECT_FALSE(part->window()->isVisible());
    }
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

TEST_F(BalloonComponentTest, TextsFitTheirBoxWithoutCutGlyphs)
{
    QFont font;
    font.setPixelSize(12);
    const QFontMetrics metrics(font);
    const QString ellipsis(QChar(0x2026));
    const int perLine = 120 / metrics.horizontalAdvance(QChar('W'));
    struct Case
    {
        QString text;
        int maxLines;
        int lines;
        bool elided;
    };
    const Case cases[] = {
        {QStringLiteral("Anna"), 3, 1, false},
        {QString(2000, QChar('W')), 3, 3, true},
        {QString(2000, QChar('W')), 1, 1, true},
        {QString::fromUtf16(u"一位名字非常非常长的访客来自遥远的地方一位名字非常非常长的访客"), 1, 1, true},
        {QString(perLine * 3 / 2, QChar('W')), 3, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.left(20).toStdString());
        const QStringList lines = Balloon::FitLines(c.text, font, 120, c.maxLines);
        EXPECT_EQ(lines.size(), c.lines);
        for (const QString& line : lines)
            EXPECT_LE(metrics.horizontalAdvance(line), 120) << line.toStdString();
        EXPECT_EQ(lines.back().endsWith(ellipsis), c.elided);
        if (!c.elided) {
            EXPECT_EQ(lines.join(QString()), c.text);
        }
    }
}

// Parts of a window that show at the same time never lie over one another.
TEST_F(BalloonComponentTest, NoShownPartsOfAWindowOverlap)
{
    Show(-1, u"notice");
    Show(11, u"Anna", "v1", u"hello");
    Show(12, u"trail", "v1", u"page");
    balloons->ShowHistoryWnd();
    for (QWidget* window : std::initializer_list<QWidget*>{balloons->Dialog(), balloons->System(), balloons->Common(),
                                                           balloons->HistoryWindow()}) {
        ASSERT_TRUE(window->isVisible()) << window->objectName().toStdString();
        const QList<QWidget*> parts = window->findChildren<QWidget*>();
        for (const QWidget* a : parts)
            for (const QWidget* b : parts)
                if (a < b && a->parentWidget() == b->parentWidget() && a->isVisible() && b->isVisible()) {
                    EXPECT_FALSE(a->geometry().intersects(b->geometry()))
                        << window->objectName().toStdString() << ": " << a->objectName().toStdString() << " and "
                        << b->objectName().toStdString();
                }
    }
}

// Seven pending entries: the summary, then six visitors.
class HistoryWindowTest : public BalloonComponentTest
{
protected:
    HistoryWindowTest()
    {
        balloons->SetShowBalloon(false);
        Show(7, u"waiting", "w1");
        for (int i = 1; i <= 6; ++i)
            Show(11, u"visitor " + std::u16string(1, static_cast<char16_t>(u'0' + i)), "v" + std::to_string(i));
        QCursor::setPos(1300, 760);
        balloons->ShowHistoryWnd();
    }

    int ShownRows()
    {
        int rows = 0;
        for (QFrame* panel : History().Panels)
            rows += panel->isVisible() ? 1 : 0;
        return rows;
    }
};

TEST_F(HistoryWindowTest, SecondPageShrinksAndKeepsTheBottomEdge)
{
    ASSERT_TRUE(History().isVisible());
    EXPECT_EQ(ShownRows(), 5);
    EXPECT_TRUE(History().PageUpEnabled());
    EXPECT_FALSE(History().PageDownEnabled());
    const QRect before = History().geometry();
    History().ActionImage_PageUp_Execute();
    EXPECT_EQ(ShownRows(), 2);
    EXPECT_EQ(History().height(), before.height() - 3 * (17 + 3));
    EXPECT_EQ(History().geometry().bottom(), before.bottom());
    EXPECT_FALSE(History().PageUpEnabled());
    EXPECT_TRUE(History().PageDownEnabled());
    History().ActionImage_PageDown_Execute();
    EXPECT_EQ(ShownRows(), 5);
    EXPECT_EQ(History().geometry(), before);
}

TEST_F(HistoryWindowTest, RowClicksPostAndRemoveAllButTheSummary)
{
    History().ActionLButtonDownlPanelExecute(1);
    EXPECT_FALSE(History().isVisible());
    EXPECT_EQ(balloons->History().WaitingSummary().count, 1);
    balloons->ShowHistoryWnd();
    History().ActionLButtonDownlPanelExecute(2);
    Deliver();
    EXPECT_EQ(clicks, (std::vector<Clicked>{{HistoryMsgKind::Waiting, "w1"}, {HistoryMsgKind::VisitorMessage, "v1"}}));
    EXPECT_EQ(balloons->History().GetDisplayCount(), 6);
}

TEST_F(HistoryWindowTest, OnlyTheLeftButtonTakesARow)
{
    for (Qt::MouseButton button : {Qt::RightButton, Qt::MiddleButton}) {
        Click(History().Panels[1], button);
        EXPECT_TRUE(History().isVisible());
    }
    Deliver();
    EXPECT_TRUE(clicks.empty());
    EXPECT_EQ(balloons->History().GetDisplayCount(), 7);
    Click(History().Panels[1]);
    Deliver();
    EXPECT_FALSE(History().isVisible());
    EXPECT_EQ(clicks, (std::vector<Clicked>{{HistoryMsgKind::VisitorMessage, "v1"}}));
}

TEST_F(HistoryWindowTest, RefreshOfAnEmptiedPageStepsBack)
{
    History().ActionImage_PageUp_Execute();
    balloons->DelMsg("v5", 11);
    balloons->DelMsg("v6", 11);
    ASSERT_TRUE(History().isVisible());
    EXPECT_EQ(ShownRows(), 5);
    EXPECT_EQ(History().RowRecord(5).id, "v4");
    History().ActionLButtonDownlPanelExecute(5);
    Deliver();
    EXPECT_EQ(clicks, (std::vector<Clicked>{{HistoryMsgKind::VisitorMessage, "v4"}}));
}

TEST_F(HistoryWindowTest, ClearClosesTheShownHistory)
{
    balloons->Clear();
    EXPECT_FALSE(History().isVisible());
    EXPECT_FALSE(balloons->IsHaveWndShow());
}

// A language switch reaches every text of the four windows, shown or not, and keeps their weights.
TEST_F(HistoryWindowTest, ChangeLanguageReachesEveryTextOfTheWindows)
{
    const QString family = QStringLiteral("Tahoma");
    balloons->ChangeLanguage(QStringLiteral("Pending messages and chats:"), QStringLiteral("Waiting chat requests"),
                             family, 0);
    EXPECT_EQ(History().Label2->text().toStdString(), "Pending messages and chats:");
    EXPECT_TRUE(History().Label2->font().bold());
    EXPECT_TRUE(History().RowCounts[0]->font().bold());
    History().close();
    balloons->ShowHistoryWnd();
    EXPECT_EQ(History().Label2->text().toStdString(), "Pending messages and chats:");
    EXPECT_EQ(History().RowTexts[0]->text().toStdString(), "Waiting chat requests");

    Show(12, u"trail", "v1", u"page");
    Show(-1, u"notice");
    balloons->SetShowBalloon(true);
    Show(11, u"Anna", "v1", u"hello");
    for (QWidget* window : std::initializer_list<QWidget*>{balloons->Dialog(), balloons->System(), balloons->Common(),
                                                           balloons->HistoryWindow()})
        for (const QLabel* label : window->findChildren<QLabel*>()) {
            if (!label->pixmap().isNull())
                continue;
            EXPECT_EQ(label->font().family(), family)
                << window->objectName().toStdString() << " " << label->objectName().toStdString();
        }
}

TEST_F(HistoryWindowTest, ClosesOnceThePointerHasLeft)
{
    QCursor::setPos(History().frameGeometry().center());
    balloons->HideHistoryWnd();
    QTimer* timer = History().findChild<QTimer*>("Timer1");
    EXPECT_EQ(timer->interval(), 1000);
    Fire(timer);
    EXPECT_TRUE(History().isVisible());
    QCursor::setPos(0, 0);
    Fire(timer);
    EXPECT_FALSE(History().isVisible());
    EXPECT_EQ(History().Position(), 0);
}

} // namespace
