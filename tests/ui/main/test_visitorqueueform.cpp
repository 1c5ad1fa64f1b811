#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QMouseEvent>
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QTableView>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include "app/appconfig.h"
#include "app/evalueconfig.h"
#include "app/filterconfig.h"
#include "app/test_appconfig_fixture.h"
#include "business/activity.h"
#include "business/chatinfo.h"
#include "business/operator.h"
#include "business/visitor.h"
#include "comm/down/personinformation.h"
#include "comm/down/tracinginfo.h"
#include "comm/down/waitforacceptinfo.h"
#include "comm/http/httpglobal.h"
#include "platform/fakemessagebox.h"
#include "platform/qt/qtuipump.h"
#include "platform/text.h"
#include "platform/thread.h"
#include "ui/balloons/balloon_s.h"
#include "ui/balloons/balloonwnd_dialog.h"
#include "ui/main/unitmainform.h"
#include "ui/main/visitorqueuemodel.h"
#include "mainformagentfixture.h"
#include "windowinput.h"

namespace Quorlex = Kelmaride::Quorlex;
using namespace Kelmaride::Quorlex;

namespace {

// After a grace time and until stopped, keeps opening a FIFO for writing: each reader blocked on it
// is let go, and the test learns that something tried to read it instead of hanging for good.
class FifoWatchdog
{
public:
    explicit FifoWatchdog(std::string path)
        : path_(std::move(path)), thread_([this] {
              std::unique_lock lock(mutex_);
              if (stop_.wait_for(lock, kGrace, [this] { return stopped_; }))
                  return;
              fired_ = true;
              do {
                  // Succeeds only while a reader waits in open; that reader then sees the end at once.
                  const int fd = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK);
                  if (fd >= 0)
                      ::close(fd);
              } while (!stop_.wait_for(lock, kRetry, [this] { return stopped_; }));
          })
    {
    }
    ~FifoWatchdog() { Stop(); }

    // Whether it had to let a reader go.
    bool Stop()
    {
        {
            const std::lock_guard lock(mutex_);
            stopped_ = true;
        }
        stop_.notify_all();
        if (thread_.joinable())
            thread_.join();
        return fired_;
    }

private:
    static constexpr std::chrono::seconds kGrace{10};
    static constexpr std::chrono::milliseconds kRetry{20};
    std::string path_;
    std::mutex mutex_;
    std::condition_variable stop_;
    bool stopped_ = false;
    bool fired_ = false;
    std::thread thread_;
};

class QueueFormTest : public AppConfigTest
{
protected:
    QueueFormTest()
    {
        MakeFolder("data/chat");
        Start();
        form = std::make_unique<TMainForm>(nullptr, &agent);
    }
    ~QueueFormTest() override { form.reset(); }

    Visitor* Arrive(const std::string& id, int state, const std::u16string& name = {})
    {
        auto made = std::make_unique<Visitor>(id);
        made->card.na = name;
        Visitor* visitor = agent.AddVisitor(std::move(made));
        agent.OnVisitorAdded(visitor);
        agent.SetVisitorState(visitor, state);
        return visitor;
    }
    // The visitor IDs in the order the grid shows them.
    std::vector<std::string> Shown() const
    {
        std::vector<std::string> ids;
        QAbstractItemModel* model = form->AdvColumnGrid_Queue->model();
        for (int row = 0; row < model->rowCount(); ++row)
            ids.push_back(model->index(row, kQueueColId).data().toString().toStdString());
        return ids;
    }
    static std::vector<std::string> Texts(const QComboBox* list)
    {
        std::vector<std::string> texts;
        for (int index = 0; index < list->count(); ++index)
            texts.push_back(list->itemText(index).toStdString());
        return texts;
    }
    void Filter(bool surfer)
    {
        AppConfig::GetFilterConfig().SetViewSurfer(surfer);
        form->InstallQueueFilter();
    }

    Kelmaride::Net::HttpGlobal http;
    Platform::UiThread ui;
    Platform::QtUiPump pump{ui};
    BusinessAgent agent;
    std::unique_ptr<TMainForm> form;
};

TEST_F(QueueFormTest, RowsFollowTheAgentsEvents)
{
    Arrive("b", VISITOR_STATE_SURFER, u"Bo");
    Visitor* a = Arrive("a", VISITOR_STATE_WAITFOR, u"Al");
    EXPECT_EQ(Shown(), (std::vector<std::string>{"a", "b"}));
    const int row = form->FindQueueRowByVisitorId("a");
    ASSERT_GE(row, 0);
    EXPECT_EQ(form->FQueueModel->Queue().Row(row).icon, kIconWaitFor);
    EXPECT_EQ(form->FQueueModel->Queue().CellText(row, kQueueColName), u"Al");

    agent.OnVisitorRemoved(a);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"b"}));
    EXPECT_EQ(form->FindQueueRowByVisitorId("a"), -1);
    // Its waiting entry went with it: the list never points at a deleted visitor.
    EXPECT_EQ(Texts(form->ComboBox_WaitFor), (std::vector<std::string>{"请求对话的访客(0)个"}));
}

TEST_F(QueueFormTest, AStateChangeTellsTheViewOfItsRowOnly)
{
    for (const char* id : {"a", "b", "c"})
        Arrive(id, VISITOR_STATE_SURFER);
    std::vector<std::pair<int, int>> changed;
    QObject::connect(
        form->FQueueModel, &QAbstractItemModel::dataChanged,
        [&](const QModelIndex& top, const QModelIndex& bottom) { changed.emplace_back(top.row(), bottom.row()); });
    agent.SetVisitorState(agent.FindVisitor("b"), VISITOR_STATE_CHATWITHOTHERS);
    const int row = form->FindQueueRowByVisitorId("b");
    EXPECT_EQ(changed, (std::vector<std::pair<int, int>>{{row, row}}));
}

TEST_F(QueueFormTest, TheFilterHidesRowsThatStillChange)
{
    Visitor* surfer = Arrive("s", VISITOR_STATE_SURFER);
    Arrive("w", VISITOR_STATE_WAITFOR);
    Filter(false);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"w"}));

    // A hidden row is found and written, and shows once its state passes the filter.
    surfer->language = u"en";
    agent.SetVisitorState(surfer, VISITOR_STATE_WAITFOR);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"s", "w"}));
    agent.SetVisitorState(surfer, VISITOR_STATE_SURFER);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"w"}));
    EXPECT_EQ(form->FQueueModel->Queue().CellText(form->FindQueueRowByVisitorId("s"), kQueueColLanguage), u"en");

    Filter(true);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"s", "w"}));
}

TEST_F(QueueFormTest, AVisitorHiddenByTheFilterCannotBecomeCurrent)
{
    Visitor* surfer = Arrive("s", VISITOR_STATE_SURFER);
    Visitor* waiting = Arrive("w", VISITOR_STATE_WAITFOR);
    Filter(false);
    agent.SetCurVisitor(waiting);
    agent.SetCurVisitor(surfer);
    EXPECT_EQ(agent.GetCurVisitor(), waiting);
}

TEST_F(QueueFormTest, TheSelectionFollowsTheCurrentVisitorBothWays)
{
    Arrive("a", VISITOR_STATE_SURFER);
    Visitor* b = Arrive("b", VISITOR_STATE_SURFER);
    Visitor* c = Arrive("c", VISITOR_STATE_SURFER);
    agent.SetCurVisitor(b);
    EXPECT_EQ(form->SelectedQueueVisitor(), b);

    form->AdvColumnGrid_QueueClickCell(2, kQueueColName); // "c" in ID order
    EXPECT_EQ(agent.GetCurVisitor(), c);
    EXPECT_EQ(form->SelectedQueueVisitor(), c);
}

TEST_F(QueueFormTest, TheSameSortActionTwiceReversesTheRows)
{
    Arrive("a", VISITOR_STATE_WAITFOR, u"Cy");
    Arrive("b", VISITOR_STATE_SURFER, u"Al");
    Arrive("c", VISITOR_STATE_CHATWITHME, u"Bo");
    struct Case
    {
        const char* action;
        std::vector<std::string> descending;
    };
    const Case cases[] = {
        {"ActionSortByName", {"a", "c", "b"}},
        {"ActionSortByState", {"c", "a", "b"}},
        {"ActionSortByID", {"c", "b", "a"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        auto* action = form->findChild<QAction*>(c.action);
        ASSERT_NE(action, nullptr);
        action->trigger();
        const std::vector<std::string> once = Shown();
        action->trigger();
        EXPECT_EQ(std::vector<std::string>(once.rbegin(), once.rend()), Shown());
        EXPECT_TRUE(action->isChecked());
        // Each choice flips the direction, so every action here starts from ascending.
        EXPECT_EQ(once, c.descending);
    }
}

TEST_F(QueueFormTest, TheQueueListsFollowTheStates)
{
    Visitor* v = Arrive("v", VISITOR_STATE_SURFER, u"Ann");
    agent.SetCurVisitor(v);
    agent.SetVisitorState(v, VISITOR_STATE_WAITFOR);
    EXPECT_EQ(Texts(form->ComboBox_WaitFor), (std::vector<std::string>{"请求对话的访客(1)个", "访客Ann请求对话"}));
    EXPECT_EQ(form->ComboBox_WaitFor->currentIndex(), 1); // the current visitor's entry

    v->unreadCount = 2;
    agent.SetVisitorState(v, VISITOR_STATE_CHATWITHME);
    EXPECT_EQ(Texts(form->ComboBox_WaitFor), (std::vector<std::string>{"请求对话的访客(0)个"}));
    EXPECT_EQ(Texts(form->ComboBox_ChatWithMe),
              (std::vector<std::string>{"与我对话的访客(1)个", "与访客Ann对话中 (2条新消息)"}));

    agent.SetVisitorState(v, VISITOR_STATE_TRANSFERTOOTHERS);
    EXPECT_EQ(Texts(form->ComboBox_ChatWithMe),
              (std::vector<std::string>{"与我对话的访客(1)个", "访客 Ann (2条新消息)(正在传送对话)"}));
    // The transfer refused: chatting again, and the entry says so.
    agent.SetVisitorState(v, VISITOR_STATE_CHATWITHME);
    EXPECT_EQ(Texts(form->ComboBox_ChatWithMe),
              (std::vector<std::string>{"与我对话的访客(1)个", "与访客Ann对话中 (2条新消息)"}));
    agent.SetVisitorState(v, VISITOR_STATE_TRANSFERTOOTHERS);

    // Picking keeps the entry and its text.
    agent.SetVisitorState(v, VISITOR_STATE_PICKING);
    form->UpdateChatWithMeEntry(v);
    EXPECT_EQ(form->ComboBox_ChatWithMe->itemText(1).toStdString(), "访客 Ann (2条新消息)(正在传送对话)");

    // Offered without a chat: an empty operator name.
    agent.SetVisitorState(v, VISITOR_STATE_TRANSFERTOME);
    EXPECT_EQ(Texts(form->ComboBox_TransferChat), (std::vector<std::string>{"未处理的对话传送请求(1)个", "访客Ann与"}));
    EXPECT_EQ(Texts(form->ComboBox_ChatWithMe), (std::vector<std::string>{"与我对话的访客(0)个"}));

    agent.SetVisitorState(v, VISITOR_STATE_SURFER);
    EXPECT_EQ(form->ComboBox_TransferChat->count(), 1);
}

// The balloon offering a waiting visitor's chat goes once the visitor no longer waits, whoever took it.
TEST_F(QueueFormTest, AWaitingVisitorsBalloonGoesOnceTheVisitorNoLongerWaits)
{
    struct Case
    {
        int from;
        int to;
        bool closed;
    };
    const Case cases[] = {
        {VISITOR_STATE_WAITFOR, VISITOR_STATE_CHATWITHOTHERS, true},
        {VISITOR_STATE_SURFER, VISITOR_STATE_CHATWITHOTHERS, false},
        {VISITOR_STATE_WAITFOR, VISITOR_STATE_CHATWITHME, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(n);
        Visitor* v = Arrive("v" + std::to_string(++n), c.from);
        form->Balloon_S1->ShowBalloonWnd(7, u"waiting", u"", v->visitorID);
        ASSERT_TRUE(form->Balloon_S1->Dialog()->isVisible());
        agent.SetVisitorState(v, c.to);
        EXPECT_EQ(form->Balloon_S1->Dialog()->isVisible(), !c.closed);
        form->Balloon_S1->Dialog()->close();
    }
}

TEST_F(QueueFormTest, TheFlashTimerFlashesListsWithWorkAndClearsStrayUnread)
{
    Visitor* me = Arrive("me", VISITOR_STATE_CHATWITHME, u"Me");
    Visitor* other = Arrive("o", VISITOR_STATE_CHATWITHOTHERS);
    Arrive("w", VISITOR_STATE_WAITFOR);
    other->unreadCount = 3;
    other->hasNewMessage = true;
    me->unreadCount = 1;
    me->hasNewMessage = true;
    const auto colour = [](const QComboBox* list) { return list->palette().color(QPalette::Button).rgb() & 0xFFFFFF; };

    // The blink repaints the icon cell alone: the rest of the row, and the sort, stay as they are.
    std::vector<std::pair<int, int>> changedColumns;
    QObject::connect(form->FQueueModel, &QAbstractItemModel::dataChanged,
                     [&](const QModelIndex& top, const QModelIndex& bottom) {
                         changedColumns.emplace_back(top.column(), bottom.column());
                     });
    form->Timer_ComboBoxFlashTimer();
    EXPECT_EQ(changedColumns, (std::vector<std::pair<int, int>>{{kQueueColState, kQueueColState}}));
    EXPECT_EQ(other->unreadCount, 0);
    EXPECT_FALSE(other->hasNewMessage);
    EXPECT_EQ(colour(form->ComboBox_ChatWithMe), 0xFF0000u);
    EXPECT_EQ(colour(form->ComboBox_WaitFor), 0xFF0000u);
    EXPECT_EQ(colour(form->ComboBox_TransferChat), 0xFFFFFFu);
    const int row = form->FindQueueRowByVisitorId("me");
    const int blink = form->FQueueModel->Queue().Row(row).icon;
    EXPECT_TRUE(blink == kIconNewMessage || blink == kIconNewMessageAlt);

    form->Timer_ComboBoxFlashTimer();
    EXPECT_EQ(colour(form->ComboBox_ChatWithMe), 0xFFFFFFu);
    EXPECT_EQ(form->FQueueModel->Queue().Row(row).icon, kIconChatWithMe);

    // An opened list turns white at once and stays so while it is open.
    form->Timer_ComboBoxFlashTimer();
    ASSERT_EQ(colour(form->ComboBox_WaitFor), 0xFF0000u);
    form->show();
    form->ComboBox_WaitFor->showPopup();
    EXPECT_EQ(colour(form->ComboBox_WaitFor), 0xFFFFFFu);
    form->Timer_ComboBoxFlashTimer();
    EXPECT_EQ(colour(form->ComboBox_WaitFor), 0xFFFFFFu);
    form->ComboBox_WaitFor->hidePopup();
}

TEST_F(QueueFormTest, FlashingListsChangeTheirColoursWithoutMakingAMenuEachTime)
{
    Visitor* me = Arrive("me", VISITOR_STATE_CHATWITHME, u"Me");
    Arrive("w", VISITOR_STATE_WAITFOR);
    me->unreadCount = 1;
    // Every menu made is polished before it can be used.
    struct MenuCounter : QObject
    {
        int menus = 0;
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (event->type() == QEvent::Polish && qobject_cast<QMenu*>(watched) != nullptr)
                ++menus;
            return false;
        }
    } counter;
    qApp->installEventFilter(&counter);
    std::vector<QRgb> colours;
    for (int tick = 0; tick < 4; ++tick) {
        form->Timer_ComboBoxFlashTimer();
        colours.push_back(form->ComboBox_ChatWithMe->palette().color(QPalette::Button).rgb() & 0xFFFFFF);
    }
    qApp->removeEventFilter(&counter);
    EXPECT_EQ(colours, (std::vector<QRgb>{0xFF0000, 0xFFFFFF, 0xFF0000, 0xFFFFFF}));
    EXPECT_EQ(counter.menus, 0);
}

TEST_F(QueueFormTest, TheSortActionsActOnlyWhileTheQueueShows)
{
    const auto enabled = [this] {
        std::vector<bool> states;
        for (const char* name : {"ActionSortByState", "ActionSortByLanguage"})
            states.push_back(form->findChild<QAction*>(name)->isEnabled());
        return states;
    };
    EXPECT_EQ(enabled(), (std::vector<bool>{true, true}));
    form->AllTabs->setCurrentWidget(form->findChild<QWidget*>("ChatWithOperatorTab"));
    EXPECT_EQ(enabled(), (std::vector<bool>{false, false}));
    form->AllTabs->setCurrentWidget(form->findChild<QWidget*>("ChatTab"));
    EXPECT_EQ(enabled(), (std::vector<bool>{true, true}));
    // The grid starts sorted by visitor ID, and its action says so.
    EXPECT_TRUE(form->findChild<QAction*>("ActionSortByID")->isChecked());
}

TEST_F(QueueFormTest, NewVisitInformationReachesTheTrailPageOfTheCurrentVisitorOnly)
{
    Visitor* current = Arrive("c", VISITOR_STATE_SURFER);
    Visitor* other = Arrive("o", VISITOR_STATE_SURFER);
    agent.SetCurVisitor(current);
    const auto shown = [this] {
        return std::vector<std::string>{
            form->findChild<QPlainTextEdit*>("Memo_Reference")->toPlainText().toStdString(),
            form->findChild<QLabel*>("LabelVisitorSearchEngine")->text().toStdString(),
            form->findChild<QLabel*>("LabelVisitorKeyword")->text().toStdString()};
    };
    other->referrer = u"http://elsewhere/";
    other->card.na = u"Olga";
    form->OnVisitorInfoChangedImpl(other);
    EXPECT_EQ(shown(), (std::vector<std::string>{"", "", ""}));
    EXPECT_EQ(form->FQueueModel->Queue().CellText(form->FindQueueRowByVisitorId("o"), kQueueColName), u"Olga");

    current->referrer = u"http://search.example/?q=chat";
    current->searchEngine = u"example";
    current->keyword = u"chat";
    form->OnVisitorInfoChangedImpl(current);
    EXPECT_EQ(shown(), (std::vector<std::string>{"http://search.example/?q=chat", "example", "chat"}));
}

// A visitor's search words are shown as written: markup in them loads nothing from disk, not even
// from a FIFO that would block the window or /dev/zero that would exhaust its memory.
TEST_F(QueueFormTest, AVisitorsSearchWordsShowAsTextAndReadNoFile)
{
    const std::string fifo = PathOf("pipe");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::u16string fromFifo = u"<img src=\"" + Kelmaride::Platform::Utf8ToUtf16(fifo) + u"\">";
    const std::u16string fromZero = u"<img src=/dev/zero>";
    agent.SetCurVisitor(Arrive("v", VISITOR_STATE_SURFER));

    auto page = std::make_unique<TracingInfo>();
    page->vid = "v";
    page->act = 0;
    page->url = u"http://shop.example/";
    page->key = fromFifo;
    page->ser = fromZero;
    agent.LMDownMessageHandler(std::move(page));

    auto* keyword = form->findChild<QLabel*>("LabelVisitorKeyword");
    auto* engine = form->findChild<QLabel*>("LabelVisitorSearchEngine");
    EXPECT_EQ(keyword->text().toStdU16String(), fromFifo);
    EXPECT_EQ(engine->text().toStdU16String(), fromZero);
    FifoWatchdog watchdog(fifo);
    // Laying a label out is when a rich one loads its pictures.
    keyword->sizeHint();
    EXPECT_FALSE(watchdog.Stop()) << "the keyword label opened the FIFO";
    // A rich label would read /dev/zero until memory runs out: laid out only when it is plain.
    ASSERT_EQ(engine->textFormat(), Qt::PlainText);
    engine->sizeHint();
}

} // namespace

namespace {

using MainFormTesting::MainFormAgentTest;

// A double-click on the grid as the window system hands it on: pressed and released, then pressed
// again at the same point within the double-click time. Through the window, Qt hands on the double
// click in place of the second press; some window systems hand on that press as well, just before.
struct DoubleClickSteps
{
    bool secondPressToo = false;
    std::function<void()> whilePressed;  // between the first press and its release
    std::function<void()> betweenClicks; // between the first release and the second press
};

void DoubleClickAt(QWidget& form, QTableView& grid, QPoint inViewport, const DoubleClickSteps& steps)
{
    QWindow* window = form.windowHandle();
    const QPoint point = grid.viewport()->mapTo(&form, inViewport);
    MainFormTesting::AimOnceStill(*grid.viewport());
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, point);
    if (steps.whilePressed)
        steps.whilePressed();
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, point);
    if (steps.betweenClicks)
        steps.betweenClicks();
    if (steps.secondPressToo) {
        const auto send = [&](QEvent::Type type, Qt::MouseButtons buttons) {
            QMouseEvent event(type, inViewport, grid.viewport()->mapToGlobal(inViewport), Qt::LeftButton, buttons,
                              Qt::NoModifier);
            event.setTimestamp(QTest::lastMouseTimestamp);
            QApplication::sendEvent(grid.viewport(), &event);
        };
        send(QEvent::MouseButtonPress, Qt::LeftButton);
        send(QEvent::MouseButtonDblClick, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, Qt::NoButton);
    } else {
        // QTest keeps its clicks a double-click time apart: this one comes within it.
        QTest::lastMouseTimestamp -= QTest::mouseDoubleClickInterval;
        QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, point);
        QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, point);
    }
    // The next gesture long after this one.
    QTest::lastMouseTimestamp += 10 * QTest::mouseDoubleClickInterval;
}

// The rows move as visitors come and go. A double-click acts only when its first press and the double
// click itself, pressed and released through the window, are on the same visitor: one whose rows moved
// under the pointer in between acts on nobody, not on the current visitor that came under it.
TEST_F(MainFormAgentTest, ADoubleClickActsOnlyWhenBothClicksAreOnTheSameVisitor)
{
    agent.GetMyOperator()->type = OPERATOR_TYPE_ADMIN;
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    QTableView* grid = form->AdvColumnGrid_Queue;
    Kelmaride::Platform::RecordingMessageBox boxes;
    enum Moves
    {
        kNever,
        kWhilePressed, // between the first press and its release
        kBetweenClicks,
    };
    const struct
    {
        const char* browsing; // current before, its row right above the waiting one
        const char* waiting;  // aimed at
        Moves moves;          // a visitor whose row comes above both arrives
        std::size_t picks;
        // The second press is handed on before the double-click, as some window systems do.
        bool secondPressToo = false;
    } cases[] = {{"p1", "p2", kNever, 1},
                 {"q1", "q2", kWhilePressed, 0},
                 {"r1", "r2", kBetweenClicks, 0},
                 {"s1", "s2", kNever, 1, true},
                 {"t1", "t2", kWhilePressed, 0, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.waiting);
        sent.clear();
        agent.SetCurVisitor(Arrive(c.browsing, VISITOR_STATE_SURFER));
        Arrive(c.waiting, VISITOR_STATE_WAITFOR);
        int row = -1;
        for (int r = 0; r < grid->model()->rowCount(); ++r)
            if (grid->model()->index(r, kQueueColId).data().toString().toStdString() == c.waiting)
                row = r;
        ASSERT_GE(row, 0);
        const auto arrive = [&](Moves when) {
            return [&, when] {
                if (c.moves == when)
                    Arrive(std::string(c.waiting, 1) + "0", VISITOR_STATE_WAITFOR);
            };
        };
        DoubleClickAt(*form, *grid, grid->visualRect(grid->model()->index(row, kQueueColId)).center(),
                      {c.secondPressToo, arrive(kWhilePressed), arrive(kBetweenClicks)});
        EXPECT_EQ(Sent(), std::vector<std::int32_t>(c.picks, LM_U_CMD_PICKVISITOR));
        EXPECT_TRUE(boxes.Shown().empty()) << "no invitation asked for";
        // The next case on a grid of its own.
        agent.SetCurVisitor(nullptr);
        for (const auto& [id, visitor] : agent.GetVisitors())
            form->OnVisitorRemovedImpl(visitor.get());
    }
}

// A click makes its row current, and the grid brings a row cut off at its edge into view only once the
// double-click time is over: scrolled at once, the rows would move under the pointer between the clicks.
// A double-click on a row cut off at the bottom, or on a grid scrolled to its right-hand columns, acts
// on the visitor under both presses, whichever row was current before and whatever message comes in
// while the first press is held.
TEST_F(MainFormAgentTest, ADoubleClickOnARowPartlyInViewActsOnItsVisitor)
{
    agent.GetMyOperator()->type = OPERATOR_TYPE_ADMIN;
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    Kelmaride::Platform::RecordingMessageBox boxes;
    QTableView* grid = form->AdvColumnGrid_Queue;
    std::vector<Visitor*> rows; // in ID order, as the grid shows them
    for (int i = 0; i < 12; ++i)
        rows.push_back(Arrive("w" + std::to_string(10 + i), VISITOR_STATE_WAITFOR));
    // Wider than the grid, which then scrolls sideways as well; three rows and a half in view.
    grid->horizontalHeader()->resizeSection(kQueueColName, 3 * grid->viewport()->width());
    ASSERT_TRUE(PumpUntil([&] { return grid->horizontalScrollBar()->isVisible(); }));
    const int shown = 3 * grid->rowHeight(0) + grid->rowHeight(0) / 2;
    grid->setFixedHeight(grid->height() - grid->viewport()->height() + shown);
    ASSERT_TRUE(PumpUntil([&] { return grid->viewport()->height() == shown; }));

    enum Where
    {
        kInView,
        kCutOffBelow,
        kScrolledAside, // column 0 out of view
    };
    Visitor* bystander = rows.back();
    for (const Where where : {kInView, kCutOffBelow, kScrolledAside})
        for (const bool targetWasCurrent : {false, true})
            for (const bool messageWhilePressed : {false, true})
                for (const bool secondPressToo : {false, true}) {
                    SCOPED_TRACE(testing::Message() << "where " << where << ", target was current " << targetWasCurrent
                                                    << ", message while pressed " << messageWhilePressed
                                                    << ", second press too " << secondPressToo);
                    sent.clear();
                    const int row = where == kCutOffBelow ? 3 : 1;
                    Visitor* target = rows[row];
                    agent.SetCurVisitor(targetWasCurrent ? target : rows[0]);
                    // Made current, a row is brought into view; the operator has scrolled since.
                    grid->verticalScrollBar()->setValue(0);
                    QScrollBar* aside = grid->horizontalScrollBar();
                    aside->setValue(where == kScrolledAside ? aside->maximum() : 0);
                    const QRect cell =
                        grid->visualRect(grid->model()->index(row, grid->columnAt(grid->viewport()->width() / 2)))
                            .intersected(grid->viewport()->rect());
                    ASSERT_FALSE(cell.isEmpty());
                    if (where == kCutOffBelow) {
                        ASSERT_GT(grid->visualRect(grid->model()->index(row, 0)).bottom(), shown);
                    }
                    if (where == kScrolledAside) {
                        ASSERT_LT(grid->columnViewportPosition(0) + grid->columnWidth(0), 0);
                    }
                    // A state change re-selects the current visitor's row while the grid already
                    // shows the pressed one selected.
                    const auto message = [&] {
                        if (messageWhilePressed)
                            agent.SetVisitorState(bystander, VISITOR_STATE_SURFER);
                    };
                    DoubleClickAt(*form, *grid, cell.center(), {secondPressToo, message, {}});
                    EXPECT_EQ(Sent(), std::vector<std::int32_t>{LM_U_CMD_PICKVISITOR});
                    EXPECT_EQ(target->state, VISITOR_STATE_PICKING);
                    EXPECT_EQ(agent.GetCurVisitor(), target);
                    EXPECT_TRUE(boxes.Shown().empty());
                    agent.SetVisitorState(target, VISITOR_STATE_WAITFOR);
                    agent.SetVisitorState(bystander, VISITOR_STATE_WAITFOR);
                }
}

// The server's messages about visitors, and the operator's press and release on a row of the grid.
class ChosenVisitorTest : public MainFormAgentTest
{
protected:
    static constexpr std::int32_t kLeftSite = 0;
    static constexpr std::int32_t kChatEnded = 2;

    ChosenVisitorTest()
    {
        AppConfig::GetEvalueConfig().SetIsCloseEvalueWnd(true);
        Colleague("op2", OPERATOR_STATUS_ONLINE);
        form->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    }

    template <class Message> std::unique_ptr<Message> Make(const std::string& id)
    {
        auto message = std::make_unique<Message>();
        message->vid = Kelmaride::Platform::Utf8ToUtf16(id);
        message->vna = message->vid;
        message->vtp = 3;
        return message;
    }
    void Browses(const std::string& id) { agent.LMDownMessageHandler(Make<SurferInfo>(id)); }
    void Waits(const std::string& id) { agent.LMDownMessageHandler(Make<WaitForAcceptInfo>(id)); }
    void ShowAll()
    {
        AppConfig::FilterConfig& filter = AppConfig::GetFilterConfig();
        filter.SetViewSurfer(true);
        filter.SetViewWaitFor(true);
        filter.SetViewChatWithOthers(true);
        filter.SetViewOffline(true);
        form->ApplyQueueFilter();
    }
    // The visitor's row as the grid shows it; -1 when hidden or gone.
    int ShownRow(const std::string& id) const
    {
        const int row = form->FindQueueRowByVisitorId(id);
        return row < 0 ? -1 : form->FQueueProxy->mapFromSource(form->FQueueModel->index(row, 0)).row();
    }
    // Pressed and released through the window on the visitor's row.
    void ClickRow(const std::string& id)
    {
        QTableView* grid = form->AdvColumnGrid_Queue;
        const int row = ShownRow(id);
        ASSERT_GE(row, 0) << id << " has no row shown";
        const QModelIndex cell = grid->model()->index(row, kQueueColId);
        // The grid lays out rows added meanwhile only once its events run.
        ASSERT_TRUE(PumpUntil([&] {
            grid->scrollTo(cell);
            return grid->viewport()->rect().contains(grid->visualRect(cell).center());
        }));
        const QPoint at = grid->viewport()->mapTo(form.get(), grid->visualRect(cell).center());
        // A press in the moment after rows moved under a resting pointer does nothing: the operator aims anew.
        ASSERT_TRUE(PumpUntil([&] { return MainFormTesting::StoodStill(*grid->viewport()); }));
        QTest::mousePress(form->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseRelease(form->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::lastMouseTimestamp += 10 * QTest::mouseDoubleClickInterval;
    }
    std::string CardName() const
    {
        return form->findChild<QLineEdit*>("LabeledEditName")->text().toStdString();
    }
    // Nobody is current, no row stands selected for one, the card names nobody and no action finds
    // anyone to act on.
    void ExpectNobodyChosen()
    {
        EXPECT_EQ(agent.GetCurVisitor(), nullptr);
        EXPECT_TRUE(form->AdvColumnGrid_Queue->selectionModel()->selectedRows().isEmpty());
        EXPECT_EQ(form->SelectedQueueVisitor(), nullptr);
        EXPECT_EQ(CardName(), "");
        for (const char* button : {"ToolButtonInvitedChating", "ToolButtonInitiatedChating", "ToolButtonPickVisitor",
                                   "ToolButtonEndChating", "ToolButtonTransferChating"})
            EXPECT_FALSE(Enabled(button)) << button;
        sent.clear();
        Kelmaride::Platform::RecordingMessageBox boxes;
        form->MenuItem_InvitedChatingClick();
        form->MenuItem_InitiatedChatingClick();
        form->MenuItem_PickVisitorClick();
        form->MenuItem_EndChatingClick();
        form->MenuItem_TransferChatingClick();
        EXPECT_EQ(Sent(), std::vector<std::int32_t>{});
        EXPECT_TRUE(boxes.Shown().empty());
        EXPECT_TRUE(script.shown.empty());
    }
};

// The visitor the operator clicked goes from the grid while others stay and arrive: no other row is
// selected in its place and nobody is current until the operator chooses again.
TEST_F(ChosenVisitorTest, WhenTheChosenVisitorsRowGoesNobodyElseBecomesCurrent)
{
    using Hide = void (AppConfig::FilterConfig::*)(bool);
    struct Case
    {
        const char* what;
        Hide hidden;
        std::function<void(const std::string&)> arrives;
        std::function<void(const std::string&)> goes;
    };
    const Hide offline = &AppConfig::FilterConfig::SetViewOffline;
    const Hide surfers = &AppConfig::FilterConfig::SetViewSurfer;
    const Hide others = &AppConfig::FilterConfig::SetViewChatWithOthers;
    const auto browses = [&](const std::string& id) { Browses(id); };
    const auto chatsWithMe = [&](const std::string& id) {
        Browses(id);
        ChatBegins(id, u"me");
    };
    const Case cases[] = {
        {"a browsing visitor leaves, offline hidden", offline, browses,
         [&](const std::string& id) { Leaves(id, kLeftSite); }},
        {"a waiting visitor leaves, offline hidden", offline, [&](const std::string& id) { Waits(id); },
         [&](const std::string& id) { Leaves(id, kLeftSite); }},
        {"the filter comes to hide browsing visitors", nullptr, browses,
         [&](const std::string&) {
             AppConfig::GetFilterConfig().SetViewSurfer(false);
             form->ApplyQueueFilter();
         }},
        {"her chat with me ends and she leaves, offline hidden", offline, chatsWithMe,
         [&](const std::string& id) {
             Leaves(id, kChatEnded);
             Leaves(id, kLeftSite);
         }},
        {"her chat with me ends, surfers hidden", surfers, chatsWithMe,
         [&](const std::string& id) { Leaves(id, kChatEnded); }},
        {"a colleague takes her, chats with others hidden", others, [&](const std::string& id) { Waits(id); },
         [&](const std::string& id) { ChatBegins(id, u"op2"); }},
    };
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string n = std::to_string(++round);
        ShowAll();
        if (c.hidden != nullptr) {
            (AppConfig::GetFilterConfig().*c.hidden)(false);
            form->ApplyQueueFilter();
        }
        // Waiting neighbours above and below, shown under every filter of the table.
        Waits(n + "a");
        c.arrives(n + "m");
        Waits(n + "z");
        ClickRow(n + "m");
        ASSERT_EQ(agent.GetCurVisitor(), agent.FindVisitor(n + "m"));
        ASSERT_EQ(CardName(), n + "m");
        // Onto the grid's header: rows resting under the hand would wait for it to leave.
        QTest::mouseMove(form->windowHandle(),
                         form->AdvColumnGrid_Queue->viewport()->mapTo(form.get(), QPoint(10, -5)));
        ASSERT_TRUE(PumpUntil([&] { return !form->AdvColumnGrid_Queue->viewport()->underMouse(); }));

        c.goes(n + "m");
        ExpectNobodyChosen();
        Browses(n + "n");
        Waits(n + "w");
        ExpectNobodyChosen();

        // The operator's next choice is the one that counts.
        ClickRow(n + "z");
        EXPECT_EQ(agent.GetCurVisitor(), agent.FindVisitor(n + "z"));
        EXPECT_EQ(form->SelectedQueueVisitor(), agent.FindVisitor(n + "z"));
        EXPECT_EQ(CardName(), n + "z");
        agent.SetCurVisitor(nullptr);
    }
}

// A visitor the server brings while nobody is current stays a row among the others until the operator
// chooses one, however it comes.
TEST_F(ChosenVisitorTest, AVisitorWhoArrivesWhileNobodyIsCurrentIsNotChosen)
{
    struct Case
    {
        const char* what;
        std::function<void(const std::string&)> arrives;
    };
    const Case cases[] = {
        {"browses", [&](const std::string& id) { Browses(id); }},
        {"asks for a chat", [&](const std::string& id) { Waits(id); }},
        {"a chat the server starts with me", [&](const std::string& id) { ChatBegins(id, u"me"); }},
        {"browses, then the server starts a chat with me",
         [&](const std::string& id) {
             Browses(id);
             ChatBegins(id, u"me");
         }},
        {"a chat with a colleague", [&](const std::string& id) { ChatBegins(id, u"op2"); }},
    };
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string id = "v" + std::to_string(++round);
        ASSERT_EQ(agent.GetCurVisitor(), nullptr);
        c.arrives(id);
        ASSERT_GE(form->FindQueueRowByVisitorId(id), 0);
        ExpectNobodyChosen();
        ClickRow(id);
        EXPECT_EQ(agent.GetCurVisitor(), agent.FindVisitor(id));
        agent.SetCurVisitor(nullptr);
    }
}

// Whatever gesture in the grid leaves a row selected chooses its visitor at once; nothing waits for the
// next message to make it current.
TEST_F(ChosenVisitorTest, EachGestureInTheGridChoosesTheRowItLeavesSelected)
{
    for (const char* id : {"a", "b", "c", "d"})
        Browses(id);
    QTableView* grid = form->AdvColumnGrid_Queue;
    const auto centre = [&](const std::string& id) {
        const int row = ShownRow(id);
        return grid->viewport()->mapTo(form.get(), grid->visualRect(grid->model()->index(row, kQueueColId)).center());
    };
    const auto key = [&](Qt::Key pressed, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        grid->setFocus();
        QTest::keyClick(grid, pressed, modifiers);
    };
    struct Case
    {
        const char* what;
        const char* before;
        std::function<void()> gesture;
        const char* chosen;
    };
    const Case cases[] = {
        {"a click", "a", [&] { ClickRow("c"); }, "c"},
        {"the down key", "a", [&] { key(Qt::Key_Down); }, "b"},
        {"the page down key", "a", [&] { key(Qt::Key_PageDown); }, "d"},
        {"control and home", "c", [&] { key(Qt::Key_Home, Qt::ControlModifier); }, "a"},
        {"pressed on one row, released on another",
         "a",
         [&] {
             QTest::mousePress(form->windowHandle(), Qt::LeftButton, Qt::NoModifier, centre("b"));
             QTest::mouseMove(form->windowHandle(), centre("c"));
             QTest::mouseRelease(form->windowHandle(), Qt::LeftButton, Qt::NoModifier, centre("c"));
             QTest::lastMouseTimestamp += 10 * QTest::mouseDoubleClickInterval;
         },
         "c"},
        {"pressed on one row, dragged onto another and let go below the grid",
         "a",
         [&] {
             const QPoint below(form->width() / 2, form->height() - 2);
             QTest::mousePress(form->windowHandle(), Qt::LeftButton, Qt::NoModifier, centre("b"));
             QTest::mouseMove(form->windowHandle(), centre("c"));
             QTest::mouseMove(form->windowHandle(), below);
             QTest::mouseRelease(form->windowHandle(), Qt::LeftButton, Qt::NoModifier, below);
             QTest::lastMouseTimestamp += 10 * QTest::mouseDoubleClickInterval;
         },
         "c"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClickRow(c.before);
        ASSERT_EQ(agent.GetCurVisitor(), agent.FindVisitor(c.before));
        c.gesture();
        Visitor* chosen = agent.FindVisitor(c.chosen);
        EXPECT_TRUE(PumpUntil([&] { return agent.GetCurVisitor() == chosen; }));
        EXPECT_EQ(form->SelectedQueueVisitor(), chosen);
        EXPECT_EQ(CardName(), c.chosen);
    }
}

} // namespace
