/*
 * Checks the visitor queue's rows without a window: the fixed table of state displays, row lookup,
 * sorting, icon tags and the icon-based filter. Most tests go through a fixture that creates a
 * visitor, appends a row for it and applies its state, so the row's icon, colour and cells come
 * from the same calls a state change uses. Sorting and filtering are then read back as lists of
 * visitor IDs. Where a test changes a visitor afterwards, it must call ApplyState, Refresh or
 * RedrawChatRowIcon before looking at the row.
 */
#include "ui/main/visitorqueue.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "business/activity.h"
#include "business/operator.h"
#include "business/visitor.h"

namespace Quorlex = Kelmaride::Quorlex;
using Quorlex::ListAction;

namespace {

// Every state's icon, colour and effect on the three lists (chat with me, offered, waiting).
TEST(VisitorQueueTest, EachStateHasItsIconColourAndLists)
{
    using enum ListAction;
    // Marks states that leave the row's present colour alone; AStateChangeWritesTheRow shows the
    // effect on a real row.
    constexpr std::uint32_t same = Quorlex::kRowUnchanged;
    struct Case
    {
        int state;
        int icon;
        std::uint32_t colour;
        ListAction chatWithMe, offered, waiting;
    };
    // Columns follow the fields of Case. State 4, for example, expects icon 8 and an orange row,
    // turns the chat-with-me entry into a transferring one and removes the visitor from the other
    // two lists.
    const Case cases[] = {
        {0, 1, Quorlex::kRowWhite, Remove, Remove, Remove},
        {1, 2, Quorlex::kRowRose, Remove, Remove, Add},
        {2, 3, Quorlex::kRowOrange, Add, Remove, Remove},
        {3, 4, Quorlex::kRowPaleGreen, Remove, Remove, Remove},
        {4, 8, Quorlex::kRowOrange, Transferring, Remove, Remove},
        {5, 5, same, Remove, Add, Remove},
        {6, 0, same, Keep, Remove, Keep},
        {7, 0, same, Keep, Remove, Keep},
        {8, 0, same, Keep, Remove, Keep},
        {9, 0, same, Keep, Remove, Keep},
        {10, 0, same, Keep, Remove, Keep},
        {11, 0, same, Keep, Remove, Keep},
        {12, 0, same, Keep, Remove, Keep},
        {13, 0, same, Keep, Remove, Keep},
        {14, 6, Quorlex::kRowPaleGreen, Remove, Remove, Remove},
        {15, 0, same, Keep, Remove, Keep},
        {16, 7, Quorlex::kRowGrey, Remove, Remove, Remove},
        {17, 9, same, Remove, Remove, Remove},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        const Quorlex::StateDisplay* display = Quorlex::StateDisplayOf(c.state);
        // Must be fatal, because the next lines dereference the pointer.
        ASSERT_NE(display, nullptr);
        EXPECT_EQ(display->icon, c.icon);
        EXPECT_EQ(display->colour, c.colour);
        EXPECT_EQ(display->chatWithMe, c.chatWithMe);
        EXPECT_EQ(display->offered, c.offered);
        EXPECT_EQ(display->waiting, c.waiting);
    }
    // The table covers states 0 to 17, so these are the nearest values outside it at either end;
    // both give null instead of a neighbouring entry.
    EXPECT_EQ(Quorlex::StateDisplayOf(-1), nullptr);
    EXPECT_EQ(Quorlex::StateDisplayOf(18), nullptr);
}

// Owns the visitors behind the queue's rows and offers two views of the rows: sorted by a column,
// or filtered.
class QueueWithVisitors : public ::testing::Test
{
protected:
    // Sets the state before ApplyState, which writes the row from it. The ID must be new to the
    // queue: Append gives -1 for a duplicate, and that is not checked here. The returned reference
    // stays valid through later calls, since the vector holds pointers and growing it does not
    // move the visitors.
    Quorlex::Visitor& Add(const std::string& id, int state)
    {
        visitors.push_back(std::make_unique<Quorlex::Visitor>(id));
        Quorlex::Visitor& visitor = *visitors.back();
        visitor.state = state;
        const int row = queue.Append(id, &visitor);
        bool picked = false;
        queue.ApplyState(row, visitor, picked);
        return visitor;
    }
    // Sorts a list of row numbers through Compare and leaves the queue's own rows where they are.
    std::vector<std::string> IdsInOrder(int column, bool descending) const
    {
        std::vector<int> rows;
        for (int row = 0; row < queue.RowCount(); ++row)
            rows.push_back(row);
        // Descending swaps the arguments instead of reversing the result, so with a stable sort
        // equal rows keep the order they were added in both directions.
        std::stable_sort(rows.begin(), rows.end(), [&](int a, int b) {
            return descending ? queue.Compare(b, a, column) < 0 : queue.Compare(a, b, column) < 0;
        });
        std::vector<std::string> ids;
        for (int row : rows)
            ids.push_back(queue.Row(row).id);
        return ids;
    }
    // Lists accepted rows in row order, without any sorting.
    std::vector<std::string> Shown() const
    {
        std::vector<std::string> ids;
        for (int row = 0; row < queue.RowCount(); ++row)
            if (queue.Accepts(row))
                ids.push_back(queue.Row(row).id);
        return ids;
    }

    std::vector<std::unique_ptr<Quorlex::Visitor>> visitors;
    Quorlex::VisitorQueue queue;
};

TEST_F(QueueWithVisitors, RowsAreFoundByIdAfterRemovals)
{
    for (const char* id : {"a", "b", "c", "d"})
        Add(id, Quorlex::VISITOR_STATE_SURFER);
    // A duplicate ID is refused and adds no row, so the numbers below still count from four rows.
    EXPECT_EQ(queue.Append("b", nullptr), -1);
    // Returns the row the visitor had. The rows behind it move up by one: "c" goes from 2 to 1 and
    // "d" from 3 to 2, and lookup by ID has to follow.
    EXPECT_EQ(queue.Remove("b"), 1);
    EXPECT_EQ(queue.Remove("b"), -1);
    EXPECT_EQ(queue.FindRow("a"), 0);
    EXPECT_EQ(queue.FindRow("c"), 1);
    EXPECT_EQ(queue.FindRow("d"), 2);
    EXPECT_EQ(queue.FindRow("b"), -1);
    // One past the last column, then one past the last row, as three rows are left after the
    // removal.
    EXPECT_FALSE(queue.SetCell(0, Quorlex::kQueueColumnCount, u"x"));
    EXPECT_FALSE(queue.SetCell(3, Quorlex::kQueueColName, u"x"));
}

// Ascending by state: left, busy, browsing, with others, monitored, invited, offered, waiting, my
// transfer, with me; the blinking variants stay with "with me".
TEST_F(QueueWithVisitors, TheStateColumnSortsByRank)
{
    using namespace Quorlex;
    // Added in an order unlike the expected one, so a sort that did nothing would fail.
    Add("me", VISITOR_STATE_CHATWITHME);
    Add("wait", VISITOR_STATE_WAITFOR);
    Add("left", VISITOR_STATE_OFFLINE);
    Add("surf", VISITOR_STATE_SURFER);
    Add("busy", VISITOR_STATE_PICKING);
    Add("others", VISITOR_STATE_CHATWITHOTHERS);
    Add("offered", VISITOR_STATE_TRANSFERTOME);
    Add("giving", VISITOR_STATE_TRANSFERTOOTHERS);
    Add("watched", VISITOR_STATE_MONITORED);
    Add("invited", VISITOR_STATE_INVITENOTRESPONSE);
    Quorlex::Visitor& blinking = Add("blink", VISITOR_STATE_CHATWITHME);
    // The blinking icon differs from the plain chat icon, yet the row must rank equal to "me".
    blinking.newChat = true;
    ASSERT_TRUE(queue.RedrawChatRowIcon(queue.FindRow("blink"), blinking, 0));
    EXPECT_EQ(queue.Row(queue.FindRow("blink")).icon, kIconNewChat);

    const std::vector<std::string> ascending = {"left",    "busy", "surf",   "others", "watched", "invited",
                                                "offered", "wait", "giving", "me",     "blink"};
    EXPECT_EQ(IdsInOrder(kQueueColState, false), ascending);
    // Not the exact mirror of the ascending list: "me" and "blink" tie, so "me" stays first both
    // times.
    EXPECT_EQ(IdsInOrder(kQueueColState, true),
              (std::vector<std::string>{"me", "blink", "giving", "wait", "offered", "invited", "watched", "others",
                                        "surf", "busy", "left"}));
}

TEST_F(QueueWithVisitors, EachColumnSortsItsWay)
{
    using namespace Quorlex;
    Quorlex::Visitor& x = Add("x", VISITOR_STATE_NONE);
    Quorlex::Visitor& y = Add("y", VISITOR_STATE_NONE);
    // Set after Add has written the rows, hence the Refresh calls below. Rows 0 and 1 are x and y
    // in the order they were added.
    x.visitCount = 10;
    y.visitCount = 9;
    x.ip = "10.0.0.1";
    y.ip = "9.0.0.1";
    queue.Refresh(0, x);
    queue.Refresh(1, y);
    struct Case
    {
        int column;
        std::vector<std::string> ascending;
    };
    const Case cases[] = {
        {kQueueColId, {"x", "y"}},
        {kQueueColVisits, {"y", "x"}}, // numeric: 9 before 10
        {kQueueColIp, {"x", "y"}},     // text: "10..." before "9..."
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        EXPECT_EQ(IdsInOrder(c.column, false), c.ascending);
    }
}

TEST(VisitorQueueSortTest, ChoosingAColumnTwiceReversesTheDirection)
{
    Quorlex::VisitorQueue queue;
    EXPECT_EQ(queue.SortColumn(), Quorlex::kQueueColId);
    queue.SortBy(Quorlex::kQueueColName);
    // Only the change of direction is checked, not which direction a newly chosen column starts
    // with.
    const bool first = queue.Descending();
    queue.SortBy(Quorlex::kQueueColName);
    EXPECT_EQ(queue.SortColumn(), Quorlex::kQueueColName);
    EXPECT_NE(queue.Descending(), first);
}

TEST(VisitorQueueTagTest, TheIconNumberIsReadFromTheTag)
{
    struct Case
    {
        std::string tag;
        int icon;
    };
    // A number counts only inside a whole tag, so the bare "idx:4" gives -1, as do a tag without
    // digits and an empty string. 13 checks that both digits are read.
    const Case cases[] = {
        {Quorlex::IconTag(3), 3}, {Quorlex::IconTag(13), 13}, {"<IMG src=\"idx:\">", -1}, {"", -1}, {"idx:4", -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Quorlex::IconOfTag(c.tag), c.icon) << c.tag;
}

TEST_F(QueueWithVisitors, TheFilterHidesTheGroupsSwitchedOff)
{
    using namespace Quorlex;
    Add("surf", VISITOR_STATE_SURFER);
    Add("wait", VISITOR_STATE_WAITFOR);
    Add("me", VISITOR_STATE_CHATWITHME);
    Add("left", VISITOR_STATE_OFFLINE);
    Add("busy", VISITOR_STATE_INVITING);
    Add("watched", VISITOR_STATE_MONITORED);

    EXPECT_EQ(Shown().size(), 6u); // no filter yet
    // Flags start with every group on; the default set at the end of this test shows all six rows
    // again.
    QueueFilterFlags flags;
    flags.surfer = false;
    flags.offline = false;
    flags.chatWithMe = false;
    queue.SetFilter(VisitorQueue::BuildFilterCondition(flags));
    EXPECT_EQ(Shown(), (std::vector<std::string>{"wait", "busy", "watched"}));

    // A row whose chat blinks is shown whatever the filter says.
    Quorlex::Visitor& me = *visitors[2];
    // Setting the flag alone does not touch the row. The redraw writes the new icon, and the
    // filter goes by the icon, so "me" reappears although its group is still off.
    me.hasNewMessage = true;
    queue.RedrawChatRowIcon(queue.FindRow("me"), me, 7);
    EXPECT_EQ(queue.Row(queue.FindRow("me")).icon, kIconNewMessage);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"wait", "me", "busy", "watched"}));

    queue.SetFilter(VisitorQueue::BuildFilterCondition(QueueFilterFlags{}));
    EXPECT_EQ(Shown().size(), 6u);
}

TEST(VisitorQueueFilterTest, TheConditionListsTheGroupsInOrder)
{
    Quorlex::QueueFilterFlags flags;
    flags.inviteNotResponse = false;
    flags.transferToMe = false;
    // Compared as exact text, spacing included. With these two flags off, icons 5 and 9 are the
    // ones missing between 0 and 9.
    EXPECT_EQ(Quorlex::VisitorQueue::BuildFilterCondition(flags),
              " *idx:11* |*idx:12* |*idx:13* |*idx:0* | *idx:6* | *idx:1* | *idx:2* | *idx:3* | *idx:4* "
              "| *idx:8* | *idx:7* ");
}

TEST_F(QueueWithVisitors, AStateChangeWritesTheRow)
{
    using namespace Quorlex;
    Quorlex::Visitor& v = Add("v", VISITOR_STATE_SURFER);
    Operator op(u"7");
    op.name = u"Lee";
    op.type = OPERATOR_TYPE_ADMIN;
    ChattingActivity chat(0, &v, &op, false);
    // The operator cell is filled through the current chat: the operator's name, followed by a
    // mark for the administrator type.
    v.currentChat = &chat;
    v.card.na = u"Ann";
    v.visitCount = 4;
    v.state = VISITOR_STATE_CHATWITHME;
    bool picked = false;
    queue.ApplyState(0, v, picked);
    EXPECT_EQ(queue.CellText(0, kQueueColName), u"Ann");
    EXPECT_EQ(queue.CellText(0, kQueueColVisits), u"4");
    EXPECT_EQ(queue.CellText(0, kQueueColOperator), u"Lee【管】");

    // A pick on a row that names an operator keeps the icon and resumes that chat.
    v.state = VISITOR_STATE_PICKING;
    // Relies on the ApplyState above having put an operator's name in the row; picked is the
    // output that reports the resumed chat.
    queue.ApplyState(0, v, picked);
    EXPECT_TRUE(picked);
    EXPECT_EQ(queue.Row(0).icon, kIconChatWithMe);

    // Without a chat the operator cell must be emptied, not left showing "Lee【管】".
    v.currentChat = nullptr;
    v.state = VISITOR_STATE_WAITFOR;
    queue.ApplyState(0, v, picked);
    EXPECT_EQ(queue.CellText(0, kQueueColWaitTime), u"00:00:00");
    EXPECT_EQ(queue.CellText(0, kQueueColOperator), u"");
    EXPECT_EQ(queue.Row(0).colour, kRowRose);

    // An offered chat keeps the row's colour.
    v.state = VISITOR_STATE_TRANSFERTOME;
    // The rose colour comes from the waiting state applied just before, so the order of these
    // steps matters.
    queue.ApplyState(0, v, picked);
    EXPECT_EQ(queue.Row(0).colour, kRowRose);
    EXPECT_EQ(queue.Row(0).icon, kIconTransferToMe);

    // Without a page title the newest page of the trail stands in the page column.
    v.tracingInfos.push_back(std::make_unique<Quorlex::Visitor::TracingInfo>(u"http://a/1", u"", "1"));
    v.state = VISITOR_STATE_OFFLINE;
    // A negative time stands for an unknown one and leaves the cell empty instead of showing a
    // formatted time.
    v.offlineTime = -1;
    queue.ApplyState(0, v, picked);
    EXPECT_EQ(queue.CellText(0, kQueueColLeaveTime), u"");
    EXPECT_EQ(queue.CellText(0, kQueueColPage), u"http://a/1");
}

} // namespace
