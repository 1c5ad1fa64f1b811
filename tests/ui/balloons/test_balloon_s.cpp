/*
 * Shows notices by type number and checks which of the four balloon windows appears, what the
 * history keeps and which clicks reach the target window. Timers are fired by hand, so fades and
 * closings are followed tick by tick without waiting. Clicks are posted to a queue and appear in
 * the list once Deliver has run. Tests place the pointer themselves where a window stays open
 * beneath it. HistoryWindowTest starts with seven pending entries and the history window open;
 * tests that read window properties from the X server skip themselves on other platforms.
 */
#include "ui/balloons/balloon_s.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <QCursor>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTimer>

#include <gtest/gtest.h>

#include "ui/balloons/balloonfixture.h"

// After Qt and gtest: Xlib defines macros that their headers use as names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

using namespace BalloonTesting;

TEST_F(BalloonComponentTest, WindowsNeverTakeFocusNorEndTheProgram)
{
    for (QWidget* window : std::initializer_list<QWidget*>{balloons->Dialog(), balloons->System(), balloons->Common(),
                                                           balloons->HistoryWindow()}) {
        SCOPED_TRACE(window->objectName().toStdString());
        EXPECT_EQ(window->parentWidget(), nullptr);
        // The windows exist from the start, hidden, so their flags can be checked before anything
        // is shown.
        EXPECT_FALSE(window->isVisible());
        const Qt::WindowFlags flags = window->windowFlags();
        for (Qt::WindowType flag : {Qt::Tool, Qt::FramelessWindowHint, Qt::WindowStaysOnTopHint,
                                    Qt::WindowDoesNotAcceptFocus})
            EXPECT_TRUE(flags.testFlag(flag));
        EXPECT_TRUE(window->testAttribute(Qt::WA_ShowWithoutActivating));
        // With this attribute on, closing the last visible balloon could end the application while
        // its main window is hidden.
        EXPECT_FALSE(window->testAttribute(Qt::WA_QuitOnClose));
        EXPECT_TRUE(window->testAttribute(Qt::WA_X11NetWmWindowTypeNotification));
        EXPECT_EQ(window->property("tag").toInt(), 99);
    }
    EXPECT_EQ(balloons->Dialog()->size(), QSize(197, 89));
    EXPECT_EQ(balloons->Common()->size(), QSize(293, 50));
    EXPECT_EQ(balloons->System()->size(), QSize(194, 50));
    // The dialog balloon has the outline of its picture.
    EXPECT_FALSE(balloons->Dialog()->mask().contains(QPoint(0, 0)));
    // The middle of the 197 by 89 window: 196 / 2 = 98 and 88 / 2 = 44. The corner is cut away,
    // the middle is not.
    EXPECT_TRUE(balloons->Dialog()->mask().contains(QPoint(98, 44)));
}

// What a shown window tells the window manager in one of its atom-list properties, by atom name.
std::vector<std::string> AtomNames(QWidget* window, const char* property)
{
    // This is null on platforms other than X11, so callers check the platform name first.
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    ::Display* display = x11->display();
    // Sends what is still buffered and waits until the X server has handled it; otherwise the
    // property could be read before a change just made to it.
    XSync(display, False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long left = 0;
    unsigned char* data = nullptr;
    std::vector<std::string> names;
    // Reads at most 64 atoms. If the window lacks the property or it holds another type, count
    // stays 0 and the list comes back empty.
    XGetWindowProperty(display, static_cast<::Window>(window->winId()), XInternAtom(display, property, False), 0, 64,
                       False, XA_ATOM, &type, &format, &count, &left, &data);
    for (unsigned long i = 0; data != nullptr && i < count; ++i) {
        // Xlib hands over 32-bit items as an array of long, also where long has 64 bits, so the
        // data is read as Atom and not as a 32-bit integer.
        char* name = XGetAtomName(display, reinterpret_cast<const Atom*>(data)[i]);
        // Copies the name before the next line frees it.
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
    // One notice for each window: -1 goes to the system balloon, 11 to the dialog balloon and 12
    // to the common one.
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
        // The property is a list without a fixed order, so each state is searched for rather than
        // compared by position.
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
    // The first round shows fresh windows; the second and third show them after the close at the
    // end of the loop.
    for (int round = 1; round <= 3; ++round) {
        showAll();
        for (QWidget* window : std::initializer_list<QWidget*>{balloons->Dialog(), balloons->Common(),
                                                               balloons->System(), balloons->HistoryWindow()}) {
            SCOPED_TRACE(window->objectName().toStdString() + " show " + std::to_string(round));
            ASSERT_TRUE(window->isVisible());
            const std::vector<std::string> types = AtomNames(window, "_NET_WM_WINDOW_TYPE");
            ASSERT_FALSE(types.empty());
            // The first type in the list is the one preferred, so finding the notification type
            // further back would not be enough.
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
        // Pending entries in the history after this one notice.
        int displayCount;
    };
    // Type 11 appears twice: with an empty message it leaves an entry, with the message "18" it
    // shows the same window but stores nothing. Type 20 neither shows nor stores.
    const Case cases[] = {
        {0, u"", "BalloonWnd_Dialog_Form", 1},  {1, u"", "BalloonWnd_Dialog_Form", 1},
        {7, u"", "BalloonWnd_Dialog_Form", 1},  {11, u"", "BalloonWnd_Dialog_Form", 1},
        {16, u"", "BalloonWnd_Dialog_Form", 1}, {11, u"18", "BalloonWnd_Dialog_Form", 0},
        {8, u"", "BalloonWnd_System_Form", 0},  {14, u"", "BalloonWnd_System_Form", 0},
        {-1, u"", "BalloonWnd_System_Form", 0}, {2, u"", "BallonWnd_Common_Form", 0},
        {12, u"", "BallonWnd_Common_Form", 0},  {15, u"", "BallonWnd_Common_Form", 0},
        {20, u"", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // A new component for each case, so that no window or entry is left over from the one
        // before.
        balloons = std::make_unique<Balloon_S>([this] { return target; }, [] { return QRect(); });
        balloons->ShowBalloonWnd(c.type, u"title", c.message, "v1");
        std::string shown;
        // The names of all visible windows are joined, so a second window showing by mistake fails
        // the comparison too.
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
    // Closed here so that the check after the next notice tells whether that notice opened the
    // window.
    Dialog().close();

    // Switching balloons off holds back the dialog and common windows, while the system balloon
    // still shows. The fourth notice is not seen but still raises the count of the merged entry
    // from 3 to 4.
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
    // The third row shows that one prefix goes and what follows stays: "file@visitorfile@op"
    // becomes "file@op". In the last two rows the prefix is not at the start and is left alone.
    // The kind goes with the type in each row, 11 for a visitor and 16 for an operator.
    const Case cases[] = {
        {11, u"file@visitorAnna", u"Anna", HistoryMsgKind::VisitorMessage},
        {16, u"file@opBob", u"Bob", HistoryMsgKind::OperatorMessage},
        {11, u"file@visitorfile@op", u"file@op", HistoryMsgKind::VisitorMessage},
        {11, u"Anna file@op", u"Anna file@op", HistoryMsgKind::VisitorMessage},
        {16, u"x file@visitor", u"x file@visitor", HistoryMsgKind::OperatorMessage},
    };
    for (const Case& c : cases) {
        // Narrows each character to a byte, which is fine for the ASCII titles of this table.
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
    // Markup, both kinds of line break and far more text than a line holds, all in one title.
    const std::u16string hostile = u"<img src=\"/etc/passwd\"><b>x</b>\r\nline two\n" + std::u16string(2000, u'W');
    Show(7, hostile);
    // A QLabel left to its automatic format would take such a title for rich text and render the
    // tags instead of showing them.
    EXPECT_EQ(Dialog().Label1->textFormat(), Qt::PlainText);
    EXPECT_FALSE(Dialog().Label1->text().contains('\n'));
    EXPECT_FALSE(Dialog().Label1->text().contains('\r'));
    // The beginning of the title survives, tags and all, shown as ordinary characters.
    EXPECT_TRUE(Dialog().Label1->text().startsWith("<img"));
    balloons->ShowHistoryWnd();
    // The same title was stored, so the history row has to treat it as plain text as well.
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
    // The end of the time shown starts the fade; it does not close the window.
    Fire(Dialog().findChild<QTimer*>("Timer1"));
    EXPECT_TRUE(timer2->isActive());
    // Each tick takes off 30: 210 - 2 * 30 = 150. Seven ticks use up the 210, about two seconds at
    // 300 ms each.
    Fire(timer2, 2);
    EXPECT_EQ(Dialog().AlphaBlendValue(), 150);
    // A second notice restarts the time shown and stops the fade.
    Show(0, u"again");
    EXPECT_FALSE(timer2->isActive());
    EXPECT_TRUE(Dialog().findChild<QTimer*>("Timer1")->isActive());
    EXPECT_EQ(Dialog().AlphaBlendValue(), 210);
    // The second fade starts again from 210 and not from the 150 the first had reached, so it
    // needs all seven ticks: the window is still visible after six and closes on the seventh.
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
    // From 30 up to 210 in steps of 30 takes (210 - 30) / 30 = 6 ticks, so after five the timer
    // must still run. The sixth reaches 210 and stops it.
    Fire(begin, 5);
    EXPECT_TRUE(begin->isActive());
    Fire(begin);
    EXPECT_EQ(Dialog().AlphaBlendValue(), 210);
    EXPECT_FALSE(begin->isActive());
}

TEST_F(BalloonComponentTest, PointerKeepsTheDialogBalloonOpaqueUntilItLeaves)
{
    Show(0, u"transfer");
    // The pointer has to be there before PointerOver, because the ticks of Timer3 go by the real
    // pointer position.
    QCursor::setPos(Dialog().frameGeometry().center());
    Dialog().PointerOver();
    EXPECT_FALSE(Dialog().AlphaBlend());
    EXPECT_DOUBLE_EQ(Dialog().windowOpacity(), 1.0);
    QTimer* timer3 = Dialog().findChild<QTimer*>("Timer3");
    EXPECT_EQ(timer3->interval(), 300);
    // The time shown is stopped as well, or the balloon would start to fade under the pointer.
    EXPECT_FALSE(Dialog().findChild<QTimer*>("Timer1")->isActive());
    // While the pointer stays, ticks change nothing, however many come.
    Fire(timer3, 10);
    EXPECT_TRUE(timer3->isActive());
    QCursor::setPos(0, 0);
    // The first tick with the pointer outside ends the watch, turns blending on again and goes
    // straight to the fade, without another six seconds.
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
        // The cast gives both branches a common type; the two window classes are unrelated
        // pointers to the conditional operator.
        QWidget* window = type == -1 ? static_cast<QWidget*>(balloons->System()) : balloons->Common();
        QTimer* timer1 = window->findChild<QTimer*>("Timer1");
        QTimer* timer2 = window->findChild<QTimer*>("Timer2");
        EXPECT_EQ(timer1->interval(), 5000);
        EXPECT_EQ(timer2->interval(), 100);
        Fire(timer1);
        // The same seven steps as the dialog balloon, but 100 ms apart: the window is gone 0.7
        // seconds after its five seconds are over.
        Fire(timer2, 6);
        EXPECT_TRUE(window->isVisible());
        Fire(timer2);
        EXPECT_FALSE(window->isVisible());
    }
}

TEST_F(BalloonComponentTest, RefusalMarkLastsWhileTheRefusalIsShown)
{
    Show(1, u"refused");
    // While the refusal is on show, this call must leave the balloon open.
    balloons->CloseOtherWnd(0);
    EXPECT_TRUE(Dialog().isVisible());
    EndMoment();
    Show(0, u"transfer");
    // The same call closes the balloon now that it shows a transfer. If the mark outlived the
    // refusal, this balloon would stay open as well.
    balloons->CloseOtherWnd(0);
    EXPECT_FALSE(Dialog().isVisible());
}

TEST_F(BalloonComponentTest, TextsFitTheirBoxWithoutCutGlyphs)
{
    QFont font;
    font.setPixelSize(12);
    const QFontMetrics metrics(font);
    const QString ellipsis(QChar(0x2026));
    // How many W fit on a line of 120 pixels, rounded down. With a W 11 pixels wide that is 10,
    // and the last case has 10 * 3 / 2 = 15 of them, which need two lines in whatever font the
    // machine has.
    const int perLine = 120 / metrics.horizontalAdvance(QChar('W'));
    struct Case
    {
        QString text;
        int maxLines;
        int lines;
        bool elided;
    };
    // The long Chinese name has no blanks, so the cut must work between any two characters and not
    // just between words.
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
        // The ellipsis marks text that was left out, so it must be missing where everything
        // fitted.
        EXPECT_EQ(lines.back().endsWith(ellipsis), c.elided);
        if (!c.elided) {
            // The texts that fit hold no blanks, so the joined lines must give back every
            // character.
            EXPECT_EQ(lines.join(QString()), c.text);
        }
    }
}

// A passing notice is a sentence around a visitor's name: in every language it shows whole, wrapped
// onto a second line where one is not enough.
TEST_F(BalloonComponentTest, PassingNoticesShowTheirSentenceWholeInEveryLanguage)
{
    const std::u16string name = u"V2026121403A7";
    const std::u16string sentences[] = {
        u"訪問者" + name + u"があなたとのチャットを開始しました。",
        u"訪問者" + name + u"とオペレーター李娜のチャットが始まりました。",
        u"訪問者" + name + u"がサイトに来訪しました。",
        u"Visitor " + name + u" started a chat with operator Anna.",
        u"访客" + name + u"与客服李娜开始对话。",
        u"訪客" + name + u"與客服李娜開始對話。",
    };
    for (const std::u16string& sentence : sentences) {
        const QString text = QString::fromStdU16String(sentence);
        SCOPED_TRACE(text.toStdString());
        Show(4, sentence, "");
        const QLabel& label = *balloons->Common()->Label1;
        ASSERT_TRUE(label.isVisible());
        const QRect box = label.contentsRect();
        const int lineSpacing = QFontMetrics(label.font()).lineSpacing();
        // As many lines as fit the height of the label: a box of 34 pixels with a spacing of 15
        // takes 2. Without word wrap there is just one, however high the box.
        const int lines = label.wordWrap() ? box.height() / lineSpacing : 1;
        // The lines lose the blanks they break at.
        QString shown = Balloon::FitLines(label.text(), label.font(), box.width(), lines).join(QString());
        QString whole = text;
        // Blanks are taken out of both texts, as it cannot be known here where a line broke. An
        // ellipsis or a lost character still makes them differ.
        EXPECT_EQ(shown.remove(QChar(' ')).toStdString(), whole.remove(QChar(' ')).toStdString());
        EXPECT_TRUE(label.window()->rect().contains(label.geometry()));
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
        // The pointer comparison takes each pair once and leaves out a part paired with itself.
        // Just siblings are compared: geometry is relative to the parent, and a child rightly lies
        // over its own parent.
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
        // With balloons off the notices go into the history without opening the dialog balloon.
        balloons->SetShowBalloon(false);
        Show(7, u"waiting", "w1");
        for (int i = 1; i <= 6; ++i)
            Show(11, u"visitor " + std::u16string(1, static_cast<char16_t>(u'0' + i)), "v" + std::to_string(i));
        QCursor::setPos(1300, 760);
        balloons->ShowHistoryWnd();
    }

    // Counts the panels on screen, not the entries. A child of a hidden window is not visible, so
    // the result is 0 once the history is closed.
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
    // The window opens on the first five entries, and paging up leads to the later ones. Seven
    // entries make a page of five and a page of two.
    EXPECT_TRUE(History().PageUpEnabled());
    EXPECT_FALSE(History().PageDownEnabled());
    const QRect before = History().geometry();
    History().ActionImage_PageUp_Execute();
    EXPECT_EQ(ShownRows(), 2);
    // Three rows fewer, each taking 17 + 3 = 20 pixels, make the window 60 pixels lower.
    EXPECT_EQ(History().height(), before.height() - 3 * (17 + 3));
    // The bottom stays where it was, so the upper edge has to move down by those 60 pixels.
    EXPECT_EQ(History().geometry().bottom(), before.bottom());
    EXPECT_FALSE(History().PageUpEnabled());
    EXPECT_TRUE(History().PageDownEnabled());
    History().ActionImage_PageDown_Execute();
    EXPECT_EQ(ShownRows(), 5);
    EXPECT_EQ(History().geometry(), before);
}

TEST_F(HistoryWindowTest, RowClicksPostAndRemoveAllButTheSummary)
{
    // Rows are numbered from 1 here, and row 1 is the summary. Taking it closes the window and
    // posts a click, but the entry stays.
    History().ActionLButtonDownlPanelExecute(1);
    EXPECT_FALSE(History().isVisible());
    EXPECT_EQ(balloons->History().WaitingSummary().count, 1);
    // Taking a row closed the window, so it is opened again for the next click.
    balloons->ShowHistoryWnd();
    History().ActionLButtonDownlPanelExecute(2);
    Deliver();
    // The summary stands for every request and names none of them.
    EXPECT_EQ(clicks, (std::vector<Clicked>{{HistoryMsgKind::Waiting, ""}, {HistoryMsgKind::VisitorMessage, "v1"}}));
    // Just the entry of v1 is gone: 7 - 1 = 6.
    EXPECT_EQ(balloons->History().GetDisplayCount(), 6);
}

TEST_F(HistoryWindowTest, OnlyTheLeftButtonTakesARow)
{
    for (Qt::MouseButton button : {Qt::RightButton, Qt::MiddleButton}) {
        // Panels counts from 0, so this is the second row, the one of v1.
        Click(History().Panels[1], button);
        EXPECT_TRUE(History().isVisible());
    }
    // Delivered before the check, or a click still waiting in the queue would go unnoticed.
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
    // v5 and v6 are all that the second page holds; with both deleted it has nothing left to show.
    balloons->DelMsg("v5", 11);
    balloons->DelMsg("v6", 11);
    ASSERT_TRUE(History().isVisible());
    EXPECT_EQ(ShownRows(), 5);
    // The remaining page holds the summary and v1 to v4, so row 5 is v4.
    EXPECT_EQ(History().RowRecord(5).id, "v4");
    // Checks that the click uses the refreshed rows: it must post the entry now shown in row 5,
    // not one from the page that emptied.
    History().ActionLButtonDownlPanelExecute(5);
    Deliver();
    EXPECT_EQ(clicks, (std::vector<Clicked>{{HistoryMsgKind::VisitorMessage, "v4"}}));
}

TEST_F(HistoryWindowTest, ClearClosesTheShownHistory)
{
    balloons->Clear();
    EXPECT_FALSE(History().isVisible());
    // The history was the one window open, so none may be left.
    EXPECT_FALSE(balloons->IsHaveWndShow());
}

// A language switch reaches every text of the four windows, shown or not, and keeps their weights.
TEST_F(HistoryWindowTest, ChangeLanguageReachesEveryTextOfTheWindows)
{
    const QString family = QStringLiteral("Tahoma");
    balloons->ChangeLanguage(QStringLiteral("Pending messages and chats:"), QStringLiteral("Waiting chat requests"),
                             family, 0);
    // The open window takes the new heading at once, without being shown again.
    EXPECT_EQ(History().Label2->text().toStdString(), "Pending messages and chats:");
    EXPECT_TRUE(History().Label2->font().bold());
    EXPECT_TRUE(History().RowCounts[0]->font().bold());
    // Closed and shown again, so the texts must come from the new language and not from the ones
    // the window was built with.
    History().close();
    balloons->ShowHistoryWnd();
    EXPECT_EQ(History().Label2->text().toStdString(), "Pending messages and chats:");
    // The first row is the summary, the one entry whose text belongs to the program and not to a
    // visitor.
    EXPECT_EQ(History().RowTexts[0]->text().toStdString(), "Waiting chat requests");

    // These notices come after the switch, so filling a window with new text must not bring the
    // old font back.
    Show(12, u"trail", "v1", u"page");
    Show(-1, u"notice");
    balloons->SetShowBalloon(true);
    Show(11, u"Anna", "v1", u"hello");
    for (QWidget* window : std::initializer_list<QWidget*>{balloons->Dialog(), balloons->System(), balloons->Common(),
                                                           balloons->HistoryWindow()})
        for (const QLabel* label : window->findChildren<QLabel*>()) {
            // A label with a picture has no text to draw, so its font does not matter.
            if (!label->pixmap().isNull())
                continue;
            EXPECT_EQ(label->font().family(), family)
                << window->objectName().toStdString() << " " << label->objectName().toStdString();
        }
}

TEST_F(HistoryWindowTest, ClosesOnceThePointerHasLeft)
{
    QCursor::setPos(History().frameGeometry().center());
    // Does not close the window at once: the timer looks each second whether the pointer is still
    // over it.
    balloons->HideHistoryWnd();
    QTimer* timer = History().findChild<QTimer*>("Timer1");
    EXPECT_EQ(timer->interval(), 1000);
    // The pointer is on the window, so this tick leaves it open.
    Fire(timer);
    EXPECT_TRUE(History().isVisible());
    QCursor::setPos(0, 0);
    Fire(timer);
    EXPECT_FALSE(History().isVisible());
    // The position is back at the start, so the next opening begins with the first page.
    EXPECT_EQ(History().Position(), 0);
}

} // namespace
