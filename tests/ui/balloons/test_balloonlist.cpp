/*
 * Checks the tray history list and the placement of balloon windows through tables of cases. In
 * the list tests each case starts with a fresh list, feeds it items through Add and Del, then
 * reads it back through Record as short strings, so that one comparison covers kind, id, count and
 * display order. The placement tests pass fixed screen, panel and window sizes to the positioning
 * functions, and need no window on screen.
 */
#include "ui/balloons/balloonlist.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace Balloon = Kelmaride::Quorlex::Balloon;

namespace {

using Balloon::HistoryMsgItem;
using Balloon::HistoryMsgKind;
using Balloon::HistoryMsgList;

// The one text fills both the title and the display text, so a test that must tell them apart has
// to change one of them through the list. The count starts at 0 because the list does the
// counting: the first Add of an item already returns 1.
HistoryMsgItem Item(HistoryMsgKind kind, const std::string& id, const std::u16string& text = u"text")
{
    return HistoryMsgItem{kind, text, text, id, 0};
}

// "kind:id:count" for each displayed entry, in display order.
std::vector<std::string> Shown(HistoryMsgList& list)
{
    // The kind is written as its enum number, as the cases expect it: 0 transfer, 1 waiting, 2
    // visitor message, 3 operator message, 4 refusal. Renumbering the enum breaks the expected
    // strings even if the list behaves as before.
    std::vector<std::string> rows;
    HistoryMsgItem item;
    // Record returns false past the last entry, which ends the loop. The display count is not used
    // here, so the tests can check it separately against the number of rows.
    for (int i = 0; list.Record(i, item); ++i)
        rows.push_back(std::to_string(static_cast<int>(item.kind)) + ":" + item.id + ":" + std::to_string(item.count));
    return rows;
}

TEST(HistoryMsgListTest, AddMergesPerKindAndReturnsTheEntrysCount)
{
    struct Case
    {
        const char* name;
        std::vector<HistoryMsgItem> added;
        // What each Add returned, in the order of the added items.
        std::vector<int> counts;
        std::vector<std::string> shown;
    };
    // Merging differs by kind. Two waiting visitors, v1 then v2, become one summary with count 2
    // that carries the later id, v2. A repeated transfer also stays one entry, but its count
    // remains 1. The display order does not follow the enum numbers: it is 1, 0, 4, 3, 2.
    const Case cases[] = {
        {"one visitor three times", {Item(HistoryMsgKind::VisitorMessage, "v1"), Item(HistoryMsgKind::VisitorMessage, "v1"),
                                     Item(HistoryMsgKind::VisitorMessage, "v1")},
         {1, 2, 3}, {"2:v1:3"}},
        {"two visitors", {Item(HistoryMsgKind::VisitorMessage, "v1"), Item(HistoryMsgKind::VisitorMessage, "v2")},
         {1, 1}, {"2:v1:1", "2:v2:1"}},
        {"transfer offered again is reset to 1",
         {Item(HistoryMsgKind::Transfer, "v1"), Item(HistoryMsgKind::Transfer, "v1")}, {1, 1}, {"0:v1:1"}},
        {"waiting visitors share the summary",
         {Item(HistoryMsgKind::Waiting, "v1"), Item(HistoryMsgKind::Waiting, "v2")}, {1, 2}, {"1:v2:2"}},
        {"same id, different kinds stay apart",
         {Item(HistoryMsgKind::VisitorMessage, "x"), Item(HistoryMsgKind::OperatorMessage, "x")}, {1, 1},
         {"3:x:1", "2:x:1"}},
        {"display order: summary, transfers, refusals, operators, visitors",
         {Item(HistoryMsgKind::VisitorMessage, "v"), Item(HistoryMsgKind::OperatorMessage, "o"),
          Item(HistoryMsgKind::TransferRefused, "r"), Item(HistoryMsgKind::Transfer, "t"),
          Item(HistoryMsgKind::Waiting, "w")},
         {1, 1, 1, 1, 1}, {"1:w:1", "0:t:1", "4:r:1", "3:o:1", "2:v:1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HistoryMsgList list;
        std::vector<int> counts;
        for (const HistoryMsgItem& item : c.added)
            counts.push_back(list.Add(item));
        EXPECT_EQ(counts, c.counts);
        EXPECT_EQ(Shown(list), c.shown);
        EXPECT_EQ(list.GetDisplayCount(), static_cast<int>(c.shown.size()));
    }
}

TEST(HistoryMsgListTest, DelRemovesByKind)
{
    struct Case
    {
        const char* name;
        std::vector<HistoryMsgItem> added;
        std::vector<HistoryMsgItem> deleted;
        std::vector<std::string> shown;
    };
    // What the id means to Del depends on the kind. The summary ignores it and loses one from its
    // count: a and b give 2, and one Del leaves "1:b:1". Operator entries all go, even for an id
    // that matches none of them. Deleting transfer abcde1 also takes its neighbour abcde2, while
    // v77 stays although its text contains "abcde".
    const Case cases[] = {
        {"summary counts down, then empties",
         {Item(HistoryMsgKind::Waiting, "a"), Item(HistoryMsgKind::Waiting, "b")}, {Item(HistoryMsgKind::Waiting, "")},
         {"1:b:1"}},
        {"summary emptied", {Item(HistoryMsgKind::Waiting, "a"), Item(HistoryMsgKind::Waiting, "b")},
         {Item(HistoryMsgKind::Waiting, ""), Item(HistoryMsgKind::Waiting, "")}, {}},
        {"visitor entry by id", {Item(HistoryMsgKind::VisitorMessage, "v1"), Item(HistoryMsgKind::VisitorMessage, "v2")},
         {Item(HistoryMsgKind::VisitorMessage, "v2")}, {"2:v1:1"}},
        {"every operator entry, whatever the id",
         {Item(HistoryMsgKind::OperatorMessage, "o1"), Item(HistoryMsgKind::OperatorMessage, "o2")},
         {Item(HistoryMsgKind::OperatorMessage, "delAllOpearMsg")}, {}},
        {"adjacent transfers that qualify go together",
         {Item(HistoryMsgKind::Transfer, "abcde1", u"from abcde1"), Item(HistoryMsgKind::Transfer, "abcde2", u"abcde2"),
          Item(HistoryMsgKind::Transfer, "zz", u"zz")},
         {Item(HistoryMsgKind::Transfer, "abcde1")}, {"0:zz:1"}},
        {"an offer about another visitor stays, whoever its colleague is named after",
         {Item(HistoryMsgKind::Transfer, "abcde1", u"Agent Ann"), Item(HistoryMsgKind::Transfer, "v77", u"Agent abcde"),
          Item(HistoryMsgKind::Transfer, "v78", u"Agent Bob")},
         {Item(HistoryMsgKind::Transfer, "abcde1")}, {"0:v77:1", "0:v78:1"}},
        {"an empty id removes no transfer",
         {Item(HistoryMsgKind::Transfer, "t1", u"t1"), Item(HistoryMsgKind::Transfer, "t2", u"t2")},
         {Item(HistoryMsgKind::Transfer, "")}, {"0:t1:1", "0:t2:1"}},
        {"an empty id removes no visitor entry", {Item(HistoryMsgKind::VisitorMessage, "v1")},
         {Item(HistoryMsgKind::VisitorMessage, "")}, {"2:v1:1"}},
        {"a refusal by its own id, and no other",
         {Item(HistoryMsgKind::TransferRefused, "refusal:1"), Item(HistoryMsgKind::TransferRefused, "refusal:2")},
         {Item(HistoryMsgKind::TransferRefused, "refusal:1"), Item(HistoryMsgKind::TransferRefused, "")},
         {"4:refusal:2:1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HistoryMsgList list;
        for (const HistoryMsgItem& item : c.added)
            list.Add(item);
        // Deletions run in order after all the additions, so a case can count the summary down
        // step by step.
        for (const HistoryMsgItem& item : c.deleted)
            list.Del(item);
        EXPECT_EQ(Shown(list), c.shown);
        EXPECT_EQ(list.IsEmpty(), c.shown.empty());
    }
}

TEST(HistoryMsgListTest, RecordAtItsBoundsAndTheSummaryTakesTheCaption)
{
    HistoryMsgList list;
    HistoryMsgItem item;
    // On an empty list even position 0 is out of range.
    EXPECT_FALSE(list.Record(0, item));
    list.SetWaitingCaption(u"Waiting");
    list.Add(Item(HistoryMsgKind::Waiting, "w", u"first"));
    list.Add(Item(HistoryMsgKind::VisitorMessage, "v"));
    EXPECT_FALSE(list.Record(-1, item));
    // Positions run from 0 to the display count minus 1, so the count itself is already refused.
    EXPECT_FALSE(list.Record(list.GetDisplayCount(), item));
    // ASSERT stops the test here, because the checks below would otherwise read an item that
    // Record had not filled.
    ASSERT_TRUE(list.Record(0, item));
    EXPECT_EQ(item.kind, HistoryMsgKind::Waiting);
    EXPECT_EQ(item.title, u"first");
    // The caption replaces only the display text; the title keeps the text the item was added
    // with.
    EXPECT_EQ(item.displayText, u"Waiting");
    ASSERT_TRUE(list.Record(1, item));
    EXPECT_EQ(item.id, "v");
    list.ClearAll();
    EXPECT_TRUE(list.IsEmpty());
}

TEST(HistoryMsgListTest, StripLineBreaksLeavesOneLine)
{
    // Breaks are dropped, not turned into spaces, whether they come as CR LF, LF or CR alone.
    EXPECT_EQ(Balloon::StripLineBreaks(u"a\r\nb\nc\rd"), u"abcd");
}

TEST(GetTrayNotifyRectTest, PlacesBalloonsBesideTheNotificationArea)
{
    const QRect screen(0, 0, 1366, 768);
    const QSize balloon(197, 89);
    struct Case
    {
        const char* name;
        QRect tray;
        QRect available;
        QRect notify;
        QPoint balloonAt;
    };
    // An empty tray rectangle means the icon's place is unknown, and the area is then worked out
    // from what the panel leaves of the screen. The balloon sits in the corner of the available
    // area: for a bottom panel x is 1366 - 197 = 1169 and y is 740 - 89 = 651. With a top panel it
    // hangs from the available top, 28. A known icon is returned unchanged, yet the balloon still
    // keeps to the right edge.
    const Case cases[] = {
        {"bottom panel", {}, QRect(0, 0, 1366, 740), QRect(0, 740, 1366, 28), QPoint(1169, 651)},
        {"top panel", {}, QRect(0, 28, 1366, 740), QRect(0, 0, 1366, 28), QPoint(1169, 28)},
        {"right-hand panel", {}, QRect(0, 0, 1300, 768), QRect(0, 768, 1300, 0), QPoint(1103, 679)},
        {"no panel", {}, screen, QRect(0, 768, 1366, 0), QPoint(1169, 679)},
        {"tray icon known", QRect(1300, 744, 22, 22), QRect(0, 0, 1366, 740), QRect(1300, 744, 22, 22),
         QPoint(1169, 651)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QRect notify = Balloon::GetTrayNotifyRect(c.tray, screen, c.available);
        EXPECT_EQ(notify, c.notify);
        // Uses the rectangle just computed, so an error in it can show up in both checks.
        EXPECT_EQ(Balloon::BalloonPosition(notify, balloon, c.available), c.balloonAt);
    }
}

TEST(GetTrayNotifyRectTest, HistoryWindowStaysOnScreen)
{
    const QRect available(0, 28, 1366, 740);
    // The window's right edge meets the pointer: 1300 - 208 = 1092.
    const QSize size(208, 141);
    // A top panel: 10 pixels below the screen's top edge, then kept inside the available area.
    EXPECT_EQ(Balloon::HistoryPosition(QRect(0, 0, 1366, 28), QPoint(1300, 5), size, available), QPoint(1092, 28));
    // A bottom panel; a pointer at the left edge does not push the window off screen.
    const QRect bottom(0, 0, 1366, 740);
    // Here x would be 10 - 208 = -198 and is held at 0, while y is 740 - 141 = 599, which puts the
    // window directly above the panel.
    EXPECT_EQ(Balloon::HistoryPosition(QRect(0, 740, 1366, 28), QPoint(10, 760), size, bottom), QPoint(0, 599));
}

} // namespace
