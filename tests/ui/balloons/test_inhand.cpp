// What the operator rests the pointer on, or holds a button down on, stays where it is while notices come
// and go: a click aimed at what he read lands on it.
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QCursor>
#include <QFrame>
#include <QLabel>
#include <QRect>
#include <QWidget>

#include <gtest/gtest.h>

#include "ui/balloons/balloonfixture.h"

namespace {

using namespace BalloonTesting;

QRect OnScreen(const QWidget* part) { return {part->mapToGlobal(QPoint(0, 0)), part->size()}; }

// As the window system delivers a press and a release where the pointer is: to the window under it.
void ClickAtPointer(const std::vector<QWidget*>& windows)
{
    const QPoint at = QCursor::pos();
    for (QWidget* window : windows)
        if (window->isVisible() && window->frameGeometry().contains(at)) {
            QTest::mousePress(window->windowHandle(), Qt::LeftButton, {}, window->mapFromGlobal(at));
            QTest::mouseRelease(window->windowHandle(), Qt::LeftButton, {}, window->mapFromGlobal(at));
            return;
        }
    ADD_FAILURE() << "no window under the pointer";
}

// The history with the waiting summary and two visitors' messages, three rows, the balloons hidden so
// that the history stands alone.
class InHandTest : public BalloonComponentTest
{
protected:
    void OpenHistory()
    {
        balloons = std::make_unique<Balloon_S>([this] { return target; }, [] { return QRect(); });
        clicks.clear();
        balloons->SetShowBalloon(false);
        Show(7, u"Visitor Anna requests a chat.", "w1");
        Show(11, u"visitor 1", "v1");
        Show(11, u"visitor 2", "v2");
        QCursor::setPos(1300, 760);
        balloons->ShowHistoryWnd();
        ASSERT_TRUE(History().isVisible());
    }

    struct Row
    {
        QRect place;
        std::string id;
        std::string text;
        bool operator==(const Row&) const = default;
    };

    std::vector<Row> ShownRows()
    {
        std::vector<Row> rows;
        for (std::size_t i = 0; i < History().Panels.size(); ++i)
            if (History().Panels[i]->isVisible())
                rows.push_back({OnScreen(History().Panels[i]), History().RowRecord(static_cast<int>(i + 1)).id,
                                History().RowTexts[i]->text().toStdString()});
        return rows;
    }

    // The texts of the first page as the history stands.
    std::vector<std::string> FirstPageNow()
    {
        std::vector<std::string> texts;
        Balloon::HistoryMsgItem item;
        for (int position = 0; position < Quorlex::TBallonWnd_History_Form::kRows &&
                               balloons->History().Record(position, item);
             ++position)
            texts.push_back(QString::fromStdU16String(item.displayText).toStdString());
        return texts;
    }

    std::vector<std::string> ShownTexts()
    {
        std::vector<std::string> texts;
        for (const Row& row : ShownRows())
            texts.push_back(row.text);
        return texts;
    }
};

// Rows move as entries come before them, as the window grows or shrinks, or go with the window: none of
// that while the pointer rests on the history or a button is down on it. A row keeps its entry with the
// newer count, or goes blank when its entry went, and a click aimed at the close box closes the history.
// Once the pointer has left and the button is up, the page shows the history as it stands, by the tray,
// and a press right then does nothing.
TEST_F(InHandTest, TheHistoryRowsStayInHandWhileNoticesComeAndGo)
{
    struct News
    {
        const char* name;
        std::function<void()> comes;
        std::vector<std::string> gone; // ids of the rows that go blank
    };
    const News news[] = {
        {"a visitor writes", [this] { Show(11, u"visitor 3", "v3"); }, {}},
        {"a colleague offers a chat", [this] { Show(0, u"客服 Op", "t1", u"转接对话理由:r"); }, {}},
        {"another visitor asks for a chat", [this] { Show(7, u"Visitor Bob requests a chat.", "w2"); }, {}},
        {"a message is answered", [this] { balloons->DelMsg("v1", 11); }, {"v1"}},
        {"the connection is lost", [this] { balloons->Clear(); }, {"", "v1", "v2"}},
    };
    enum class Hand { RestsThenClosesIt, RestsThenLeaves, PressesTheCloseBox, PressesThenDragsOff };
    const std::pair<Hand, const char*> hands[] = {
        {Hand::RestsThenClosesIt, "resting, then clicks the close box"},
        {Hand::RestsThenLeaves, "resting, then leaves"},
        {Hand::PressesTheCloseBox, "pressing the close box, then releasing it"},
        {Hand::PressesThenDragsOff, "pressing the close box, then dragging off and releasing"},
    };
    for (const News& n : news)
        for (const auto& [hand, handName] : hands) {
            SCOPED_TRACE(std::string(n.name) + ", " + handName);
            OpenHistory();
            PointerOnto(History().Image_Close);
            Settle(&History());
            const QPoint closeBox = History().Image_Close->mapTo(&History(), History().Image_Close->rect().center());
            const bool presses = hand == Hand::PressesTheCloseBox || hand == Hand::PressesThenDragsOff;
            if (presses)
                QTest::mousePress(History().windowHandle(), Qt::LeftButton, {}, closeBox);
            if (hand == Hand::PressesThenDragsOff)
                QCursor::setPos(kAway);
            const QRect window = History().geometry();
            const QRect closeImage = OnScreen(History().Image_Close);
            std::vector<Row> rows = ShownRows();
            ASSERT_EQ(rows.size(), 3u);

            n.comes();
            ASSERT_TRUE(History().isVisible());
            EXPECT_EQ(History().geometry(), window);
            EXPECT_EQ(OnScreen(History().Image_Close), closeImage);
            // A row whose entry went shows nothing.
            for (Row& row : rows)
                if (std::find(n.gone.begin(), n.gone.end(), row.id) != n.gone.end())
                    row.text.clear();
            const std::vector<Row> stayed = ShownRows();
            EXPECT_EQ(stayed.size(), rows.size());
            for (std::size_t i = 0; i < std::min(rows.size(), stayed.size()); ++i) {
                EXPECT_EQ(stayed[i].place, rows[i].place) << "row " << i + 1;
                EXPECT_EQ(stayed[i].id, rows[i].id) << "row " << i + 1;
                if (rows[i].text.empty()) {
                    EXPECT_EQ(stayed[i].text, "") << "row " << i + 1;
                }
            }

            // A blank row takes no click.
            for (std::size_t i = 0; hand == Hand::RestsThenClosesIt && i < stayed.size(); ++i)
                if (stayed[i].text.empty()) {
                    Settle(&History());
                    ClickThroughWindow(History().Panels[i]);
                    Deliver();
                    EXPECT_TRUE(clicks.empty()) << "row " << i + 1;
                    ASSERT_TRUE(History().isVisible());
                }
            switch (hand) {
            case Hand::RestsThenClosesIt:
                // Seconds later, the moment long over.
                Settle(&History());
                QTest::mousePress(History().windowHandle(), Qt::LeftButton, {},
                                  History().mapFromGlobal(QCursor::pos()));
                QTest::mouseRelease(History().windowHandle(), Qt::LeftButton, {},
                                    History().mapFromGlobal(QCursor::pos()));
                break;
            case Hand::PressesTheCloseBox:
                QTest::mouseRelease(History().windowHandle(), Qt::LeftButton, {},
                                    History().mapFromGlobal(QCursor::pos()));
                break;
            case Hand::RestsThenLeaves:
                PointerAway(&History());
                break;
            case Hand::PressesThenDragsOff:
                // The window that took the press takes its release, wherever the pointer is.
                QTest::mouseRelease(History().windowHandle(), Qt::LeftButton, {}, QPoint(-20, -20));
                break;
            }
            Deliver();
            EXPECT_TRUE(clicks.empty());
            if (hand == Hand::RestsThenClosesIt || hand == Hand::PressesTheCloseBox) {
                EXPECT_FALSE(History().isVisible());
                continue;
            }
            const std::vector<std::string> page = FirstPageNow();
            ASSERT_TRUE(PumpQtUntil([&] { return !History().isVisible() || ShownTexts() == page; }));
            if (page.empty()) {
                EXPECT_FALSE(History().isVisible());
                continue;
            }
            ASSERT_TRUE(History().isVisible());
            EXPECT_EQ(History().geometry().bottom(), window.bottom());
            EXPECT_EQ(History().height(), window.height() + (static_cast<int>(page.size()) - 3) * 20);
            ClickThroughWindow(History().Panels[1]);
            Deliver();
            EXPECT_TRUE(clicks.empty());
            EXPECT_TRUE(History().isVisible());
            const Balloon::HistoryMsgItem second = History().RowRecord(2);
            Settle(&History());
            ClickThroughWindow(History().Panels[1]);
            Deliver();
            EXPECT_EQ(clicks, (std::vector<Clicked>{{second.kind, second.id}}));
        }
    QCursor::setPos(kAway);
}

// A page turned under the pointer shows other entries on the rows, and the window stands as it stood: the
// page images and the close box stay under the pointer. It fits its rows by the tray once the pointer has
// left.
TEST_F(InHandTest, APageTurnedInHandLeavesTheWindowWhereItStands)
{
    balloons->SetShowBalloon(false);
    Show(7, u"Visitor Anna requests a chat.", "w1");
    for (int i = 1; i <= 6; ++i)
        Show(11, u"visitor " + std::u16string(1, static_cast<char16_t>(u'0' + i)), "v" + std::to_string(i));
    QCursor::setPos(1300, 760);
    balloons->ShowHistoryWnd();
    ASSERT_TRUE(History().isVisible());
    const QRect window = History().geometry();
    const QRect images[] = {OnScreen(History().Image_PageUp), OnScreen(History().Image_PageDown),
                            OnScreen(History().Image_Close)};
    const auto turn = [this](QLabel* image) {
        PointerOnto(image);
        Settle(&History());
        ClickThroughWindow(image);
    };
    turn(History().Image_PageUp);
    ASSERT_TRUE(History().PageDownEnabled());
    EXPECT_EQ(ShownTexts(), (std::vector<std::string>{"visitor 5", "visitor 6"}));
    EXPECT_EQ(History().geometry(), window);
    EXPECT_EQ(OnScreen(History().Image_PageUp), images[0]);
    EXPECT_EQ(OnScreen(History().Image_PageDown), images[1]);
    EXPECT_EQ(OnScreen(History().Image_Close), images[2]);
    turn(History().Image_PageDown);
    EXPECT_EQ(ShownTexts().size(), 5u);
    EXPECT_EQ(History().geometry(), window);
    turn(History().Image_PageUp);
    PointerAway(&History());
    ASSERT_TRUE(PumpQtUntil([&] { return History().height() == window.height() - 3 * 20; }));
    EXPECT_EQ(History().geometry().bottom(), window.bottom());
    EXPECT_EQ(ShownTexts(), (std::vector<std::string>{"visitor 5", "visitor 6"}));
    QCursor::setPos(kAway);
}

// Away from the pointer the history fits its rows and keeps the edge it has by the tray: its bottom over a
// tray at the bottom of the screen, its top under a tray at the top, so the rows it shows stay on screen
// and in their places as notices come and go.
TEST_F(InHandTest, TheHistoryKeepsItsEdgeByTheTrayAsRowsComeAndGo)
{
    struct Tray
    {
        const char* name;
        QRect icon; // empty: the strip the screen leaves at its bottom
        bool top;
    };
    const Tray trays[] = {{"at the bottom", QRect(), false}, {"at the top", QRect(1200, 0, 24, 24), true}};
    for (const Tray& tray : trays) {
        SCOPED_TRACE(tray.name);
        balloons = std::make_unique<Balloon_S>([this] { return target; }, [&tray] { return tray.icon; });
        balloons->SetShowBalloon(false);
        Show(11, u"visitor 1", "v1");
        Show(11, u"visitor 2", "v2");
        QCursor::setPos(1300, tray.top ? 10 : 760);
        balloons->ShowHistoryWnd();
        ASSERT_TRUE(History().isVisible());
        QCursor::setPos(kAway);
        ASSERT_FALSE(History().geometry().contains(kAway));
        const QRect window = History().geometry();
        const QRect first = OnScreen(History().Panels[0]);

        Show(11, u"visitor 3", "v3");
        ASSERT_EQ(ShownTexts().size(), 3u);
        EXPECT_EQ(History().height(), window.height() + 20);
        EXPECT_EQ(tray.top ? History().geometry().top() : History().geometry().bottom(),
                  tray.top ? window.top() : window.bottom());
        if (tray.top) {
            EXPECT_EQ(OnScreen(History().Panels[0]), first);
        }
        balloons->DelMsg("v3", 11);
        ASSERT_EQ(ShownTexts().size(), 2u);
        EXPECT_EQ(History().geometry(), window);
        History().close();
    }
    QCursor::setPos(kAway);
}

// A balloon the pointer rests on keeps its place when another comes up or goes: the one that comes takes
// the first free place beside it, and none slides under the pointer. Seconds later a click there lands on
// the balloon read.
TEST_F(BalloonComponentTest, ABalloonInHandKeepsItsPlaceAsOthersComeAndGo)
{
    struct Case
    {
        const char* name;
        std::function<QWidget*()> before; // returns the part the pointer rests on
        std::function<void()> then;
        std::vector<Clicked> clicked; // what the click at the pointer acts on
    };
    const Case cases[] = {
        {"a request comes over a page trail",
         [this] {
             Show(12, u"trail", "v9", u"page");
             return balloons->Common()->Label3;
         },
         [this] { Show(7, u"Visitor Anna requests a chat.", "v1"); },
         {}},
        {"a visitor's message comes over a colleague's status",
         [this] {
             Show(15, u"客服 李娜 上线了", "op-li");
             return balloons->Common()->Label1;
         },
         [this] { Show(11, u"访客 Carl", "v2", u"hello"); },
         {}},
        {"a request under a page trail goes",
         [this] {
             Show(7, u"Visitor Anna requests a chat.", "v1");
             Show(12, u"trail", "v9", u"page");
             return balloons->Common()->Label3;
         },
         [this] { balloons->EndMatter(HistoryMsgKind::Waiting, "v1"); },
         {}},
        {"a page trail comes over the request read",
         [this] {
             Show(7, u"Visitor Anna requests a chat.", "v1");
             return Dialog().Label1;
         },
         [this] { Show(12, u"trail", "v9", u"page"); },
         {{HistoryMsgKind::Waiting, "v1"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        balloons = std::make_unique<Balloon_S>([this] { return target; }, [] { return QRect(); });
        const std::vector<QWidget*> shown{balloons->Dialog(), balloons->System(), balloons->Common()};
        clicks.clear();
        QCursor::setPos(kAway);
        QWidget* part = c.before();
        PointerOnto(part);
        QWidget* read = part->window();
        const QRect place = read->geometry();
        c.then();
        EXPECT_EQ(read->geometry(), place);
        for (QWidget* other : shown)
            if (other != read && other->isVisible()) {
                EXPECT_FALSE(other->geometry().intersects(place)) << other->objectName().toStdString();
            }
        for (QWidget* window : shown)
            Settle(window);
        ClickAtPointer(shown);
        QCoreApplication::sendPostedEvents();
        Deliver();
        EXPECT_EQ(clicks, c.clicked);
        EXPECT_FALSE(read->isVisible());
    }
    QCursor::setPos(kAway);
}

// More notices come than can wait their turn behind the request read: the balloon counts those that wait
// in the history on a line under its text, but under the reading pointer the text keeps its box, so a
// click aimed at its last line still takes the request. The count takes its room once the pointer left.
TEST_F(BalloonComponentTest, TheTextReadKeepsItsBoxAsTheCountOfNoticesInTheHistoryComes)
{
    for (const bool leaves : {false, true}) {
        SCOPED_TRACE(leaves ? "the pointer leaves" : "a click on the last line");
        balloons = std::make_unique<Balloon_S>([this] { return target; }, [] { return QRect(); });
        clicks.clear();
        QCursor::setPos(kAway);
        Show(7, u"Visitor Anna requests a chat.", "v1");
        Settle(&Dialog());
        PointerOnto(Dialog().Label1);
        const QRect text = OnScreen(Dialog().Label1);
        for (const char* id : {"v2", "v3", "v4"})
            Show(11, u"访客", id, u"hello");
        ASSERT_EQ(Dialog().Record().id, "v1");
        EXPECT_EQ(OnScreen(Dialog().Label1), text);
        EXPECT_TRUE(Dialog().Label_More->isHidden());
        if (leaves) {
            PointerAway(&Dialog());
            ASSERT_TRUE(PumpQtUntil([&] { return Dialog().Label_More->isVisible(); }));
            EXPECT_FALSE(Dialog().Label_More->geometry().intersects(Dialog().Label1->geometry()));
            continue;
        }
        const QPoint lastLine =
            Dialog().Label1->mapTo(&Dialog(), QPoint(Dialog().Label1->width() / 2, text.height() - 4));
        QTest::mousePress(Dialog().windowHandle(), Qt::LeftButton, {}, lastLine);
        QTest::mouseRelease(Dialog().windowHandle(), Qt::LeftButton, {}, lastLine);
        Deliver();
        EXPECT_EQ(clicks, (std::vector<Clicked>{{HistoryMsgKind::Waiting, "v1"}}));
    }
    QCursor::setPos(kAway);
}

} // namespace
