#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include <QAbstractItemView>
#include <QApplication>
#include <QEnterEvent>
#include <QHeaderView>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include "app/appconfig.h"
#include "app/filterconfig.h"
#include "business/operator.h"
#include "business/visitor.h"
#include "comm/down/groupinfo.h"
#include "ui/main/unitmainform.h"
#include "ui/main/visitorqueuemodel.h"
#include "mainformagentfixture.h"
#include "support/patience.h"

using namespace Kelmaride::Quorlex;

namespace {

using MainFormTesting::MainFormAgentTest;

// The operator's hand on the window's lists: the pointer brought onto a point of a view, pressed and
// released there, and taken off onto another part of the window.
class HeldViewTest : public MainFormAgentTest
{
protected:
    HeldViewTest()
    {
        form->resize(1000, 700);
        form->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        // The hand starts free: no menu left open, no button left down by an earlier window.
        while (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
        if (QGuiApplication::mouseButtons() != Qt::NoButton)
            QTest::mouseRelease(form->windowHandle(), Qt::LeftButton, Qt::NoModifier, QPoint(1, 1));
    }

    QPoint InWindow(const QAbstractItemView& view, QPoint inViewport) const
    {
        return view.viewport()->mapTo(form.get(), inViewport);
    }
    void Rest(const QAbstractItemView& view, QPoint inViewport)
    {
        // From another window, as the window system brings it: the window hears the pointer leave and
        // come at the point, whatever an earlier window left of where Qt thinks the pointer stands.
        QWindow* window = form->windowHandle();
        const QPoint at = InWindow(view, inViewport);
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(window, &leave);
        QEnterEvent enter(at, at, window->mapToGlobal(at));
        QCoreApplication::sendEvent(window, &enter);
        QTest::mouseMove(window, at);
        ASSERT_TRUE(PumpUntil([&] { return view.viewport()->underMouse(); }))
            << "the pointer never came; buttons " << QGuiApplication::mouseButtons().toInt() << ", modal "
            << (QApplication::activeModalWidget() != nullptr) << ", grabber " << (QWidget::mouseGrabber() != nullptr);
    }
    void Press(const QAbstractItemView& view, QPoint inViewport)
    {
        QTest::mousePress(form->windowHandle(), Qt::LeftButton, Qt::NoModifier, InWindow(view, inViewport));
    }
    void Release(const QAbstractItemView& view, QPoint inViewport)
    {
        QTest::mouseRelease(form->windowHandle(), Qt::LeftButton, Qt::NoModifier, InWindow(view, inViewport));
        // The next gesture long after this one.
        QTest::lastMouseTimestamp += 10 * QTest::mouseDoubleClickInterval;
    }
    void Click(const QAbstractItemView& view, QPoint inViewport)
    {
        Press(view, inViewport);
        Release(view, inViewport);
    }
    QPoint AwayPoint() const { return {form->width() / 2, form->height() - 2}; }
    // Onto the window's status bar, away from every list.
    void Away(const QAbstractItemView& view)
    {
        QTest::mouseMove(form->windowHandle(), AwayPoint());
        ASSERT_TRUE(PumpUntil([&] { return !view.viewport()->underMouse(); })) << "the pointer never left";
        QApplication::processEvents();
    }
    // The moment after a change under the pointer, in which a press does nothing, has passed.
    void Settled(const QAbstractItemView& view)
    {
        const auto* settle = view.viewport()->findChild<QTimer*>("Timer_Settle");
        ASSERT_TRUE(PumpUntil([&] { return settle == nullptr || !settle->isActive(); }));
    }
};

class QueueInHandTest : public HeldViewTest
{
protected:
    QueueInHandTest()
    {
        AppConfig::FilterConfig& filter = AppConfig::GetFilterConfig();
        filter.SetViewSurfer(true);
        filter.SetViewWaitFor(true);
        filter.SetViewChatWithOthers(false);
        filter.SetViewOffline(true);
        form->ApplyQueueFilter();
    }
    // The visitor IDs in the order the grid shows them.
    std::vector<std::string> Shown() const
    {
        std::vector<std::string> ids;
        const QAbstractItemModel* model = grid->model();
        for (int row = 0; row < model->rowCount(); ++row)
            ids.push_back(model->index(row, kQueueColId).data().toString().toStdString());
        return ids;
    }
    QPoint RowCentre(int row) const { return grid->visualRect(grid->model()->index(row, kQueueColName)).center(); }
    void SortAscending(int column)
    {
        for (int turn = 0; turn < 2; ++turn)
            if (form->FQueueModel->Queue().SortColumn() != column ||
                grid->horizontalHeader()->sortIndicatorOrder() != Qt::AscendingOrder)
                form->SortQueueByColumn(column);
        ASSERT_EQ(grid->horizontalHeader()->sortIndicatorOrder(), Qt::AscendingOrder);
    }

    QTableView* grid = form->AdvColumnGrid_Queue;
};

// News that would move the rows comes while the operator's hand rests on a row, or holds a button down
// on it: the rows he sees stay where they are (a new one comes last), and his click takes the visitor he
// aimed at. Once the pointer has left, the grid sorts and filters as before, her row still selected.
TEST_F(QueueInHandTest, NewsWaitsWhileTheHandIsOnTheGridAndTheClickTakesTheRowSeen)
{
    Colleague("op2", OPERATOR_STATUS_ONLINE);
    using Ids = std::vector<std::string>;
    struct Case
    {
        const char* what;
        bool byState;   // sorted by state, else by ID
        Ids before;     // each browsing unless its ID ends with "w"
        std::function<void(const std::string& prefix)> news;
        Ids after;      // once the pointer has left
    };
    const Case cases[] = {
        {"a visitor whose ID sorts first arrives", false, {"a2", "a3", "a4"},
         [&](const std::string& p) { Arrive(p + "a1", VISITOR_STATE_SURFER); }, {"a1", "a2", "a3", "a4"}},
        {"a browsing visitor asks for a chat and sorts below", true, {"b1", "b2", "b3", "b4"},
         [&](const std::string& p) { agent.SetVisitorState(agent.FindVisitor(p + "b1"), VISITOR_STATE_WAITFOR); },
         {"b2", "b3", "b4", "b1"}},
        {"a colleague takes the visitor above, and the filter hides chats with others", false, {"c1w", "c2", "c3"},
         [&](const std::string& p) { ChatBegins(p + "c1w", u"op2"); }, {"c2", "c3"}},
    };
    const auto prefixed = [](const std::string& prefix, const Ids& ids) {
        Ids out;
        for (const std::string& id : ids)
            out.push_back(prefix + id);
        return out;
    };
    for (const bool pressed : {false, true})
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.what << (pressed ? ", the button down" : ", the pointer resting"));
            const std::string prefix = pressed ? "p" : "";
            for (const std::string& id : c.before)
                Arrive(prefix + id, id.back() == 'w' ? VISITOR_STATE_WAITFOR : VISITOR_STATE_SURFER);
            SortAscending(c.byState ? kQueueColState : kQueueColId);
            const Ids before = prefixed(prefix, c.before);
            ASSERT_EQ(Shown(), before);
            const int row = 1;
            const std::string aimed = before[row];
            Rest(*grid, RowCentre(row));
            if (pressed)
                Press(*grid, RowCentre(row));
            c.news(prefix);
            QApplication::processEvents();
            const Ids seen = Shown();
            EXPECT_EQ(Ids(seen.begin(), seen.begin() + static_cast<long>(std::min(seen.size(), before.size()))), before)
                << "the rows moved under the hand";
            if (pressed) {
                Release(*grid, RowCentre(row));
            } else {
                Settled(*grid);
                Click(*grid, RowCentre(row));
            }
            EXPECT_TRUE(PumpUntil([&] { return agent.GetCurVisitor() == agent.FindVisitor(aimed); }))
                << "current: " << (agent.GetCurVisitor() ? agent.GetCurVisitor()->visitorID : "nobody");
            Away(*grid);
            EXPECT_EQ(Shown(), prefixed(prefix, c.after));
            EXPECT_EQ(form->SelectedQueueVisitor(), agent.FindVisitor(aimed)) << "her row stays selected";
            // The next case on a grid of its own.
            agent.SetCurVisitor(nullptr);
            for (const auto& [id, visitor] : agent.GetVisitors())
                form->OnVisitorRemovedImpl(visitor.get());
        }
}

// A row that comes below the bottom edge changes nothing the operator sees: his press acts at once. A
// visitor whose row stands above the resting pointer leaves: her row goes and those below move up. A
// press in the moment after does nothing; once it has passed, a click takes the row it lands on.
TEST_F(QueueInHandTest, APressRightAfterTheRowsMovedUnderThePointerDoesNothing)
{
    for (int i = 10; i < 40; ++i)
        Arrive("d" + std::to_string(i), VISITOR_STATE_SURFER);
    SortAscending(kQueueColId);
    ASSERT_FALSE(grid->viewport()->rect().contains(RowCentre(29)));
    Rest(*grid, RowCentre(1));
    Arrive("d99", VISITOR_STATE_SURFER);
    Click(*grid, RowCentre(1));
    ASSERT_TRUE(PumpUntil([&] { return agent.GetCurVisitor() == agent.FindVisitor("d11"); }));

    // The moment is stretched so that the press comes within it however busy the machine is.
    auto* settle = grid->viewport()->findChild<QTimer*>("Timer_Settle");
    ASSERT_NE(settle, nullptr);
    const int moment = settle->interval();
    settle->setInterval(static_cast<int>(std::chrono::milliseconds(kEventPatience).count()));
    Leaves("d10", 0);
    ASSERT_TRUE(settle->isActive());
    ASSERT_EQ(agent.FindVisitor("d10"), nullptr);
    ASSERT_EQ(Shown().front(), "d11");
    Click(*grid, RowCentre(1));
    QApplication::processEvents();
    EXPECT_EQ(agent.GetCurVisitor(), agent.FindVisitor("d11")) << "the press right after the change chose";
    EXPECT_EQ(form->SelectedQueueVisitor(), agent.FindVisitor("d11"));

    settle->setInterval(moment);
    settle->start();
    Settled(*grid);
    Click(*grid, RowCentre(1));
    EXPECT_TRUE(PumpUntil([&] { return agent.GetCurVisitor() == agent.FindVisitor("d12"); }));
}

class OperatorTreeInHandTest : public HeldViewTest
{
protected:
    OperatorTreeInHandTest()
    {
        form->SelectChatWithOperatorTab();
        agent.GetMyOperator()->name = u"Me";
    }
    static GroupInfo::GroupInfoItem Group(std::string id, std::string name,
                                          std::vector<GroupInfo::GroupInfoItem> children = {})
    {
        return {std::move(id), std::move(name), "", std::move(children)};
    }
    static GroupInfo Departments(std::vector<GroupInfo::GroupInfoItem> groups)
    {
        GroupInfo info;
        info.items.push_back(Group("", "", std::move(groups)));
        return info;
    }
    Operator* Named(const std::string& id, const char16_t* name, std::u16string group)
    {
        Operator* op = Colleague(id, OPERATOR_STATUS_ONLINE);
        op->name = name;
        op->groupID = std::move(group);
        form->OnOperatorAddedImpl(op);
        return op;
    }
    QTreeWidgetItem* NodeOf(const std::string& id) const
    {
        for (QTreeWidgetItem* node : tree->findItems(QStringLiteral("*"), Qt::MatchWildcard | Qt::MatchRecursive))
            if (node->data(0, TMainForm::kNodeIdRole).toString().toStdString() == id)
                return node;
        return nullptr;
    }
    QPoint OnText(const std::string& id) const { return tree->visualItemRect(NodeOf(id)).center(); }
    std::string CurrentId() const
    {
        const QTreeWidgetItem* node = tree->currentItem();
        return node == nullptr ? "none" : node->data(0, TMainForm::kNodeIdRole).toString().toStdString();
    }

    QTreeWidget* tree = form->TreeViewGroup;
};

// A new tree of departments or a colleague new to it comes while the operator's hand rests on a
// colleague's node, or holds a button down on it: the nodes stay where he sees them, his click takes the
// colleague he aimed at, and the tree shows the news once the pointer has left.
TEST_F(OperatorTreeInHandTest, TheTreeWaitsWhileTheHandIsOnItAndTheClickTakesTheNodeSeen)
{
    const std::vector<GroupInfo::GroupInfoItem> withSupport{Group("g1", "Sales"), Group("g3", "Support")};
    const std::vector<GroupInfo::GroupInfoItem> withNew{Group("g0", "New"), Group("g1", "Sales"),
                                                        Group("g3", "Support")};
    struct Case
    {
        const char* what;
        bool colleague; // a colleague comes into the department above, else a department comes first
    };
    const Case cases[] = {{"a department comes above", false}, {"a colleague comes above", true}};
    int round = 0;
    for (const bool pressed : {false, true})
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.what << (pressed ? ", the button down" : ", the pointer resting"));
            const std::string n = std::to_string(++round);
            Named("a" + n, u"Ann", u"g1");
            Named("b" + n, u"Bo", u"g3");
            form->OnGroupInfoImpl(Departments(withSupport));
            ASSERT_EQ(NodeOf("g0"), nullptr);
            tree->setCurrentItem(NodeOf("a" + n));
            const QPoint at = OnText("b" + n);
            Rest(*tree, at);
            if (pressed)
                Press(*tree, at);
            const std::string comes = c.colleague ? "n" + n : "g0";
            if (c.colleague)
                Named(comes, u"Newcomer", u"g1");
            else
                form->OnGroupInfoImpl(Departments(withNew));
            QApplication::processEvents();
            EXPECT_EQ(tree->visualItemRect(NodeOf("b" + n)).center(), at) << "the node moved under the hand";
            if (pressed) {
                Release(*tree, at);
            } else {
                Settled(*tree);
                Click(*tree, at);
            }
            EXPECT_EQ(CurrentId(), "b" + n);
            Away(*tree);
            EXPECT_NE(NodeOf(comes), nullptr) << "the news shows once the pointer has left";
        }
}

} // namespace
