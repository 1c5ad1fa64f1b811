// The plain rules of the record dialogs: result rows and paging, pick-list edits, search dates.
#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "business/operator.h"
#include "business/records/chatinfo.h"
#include "business/records/recordfields.h"
#include "support/scopedenv.h"
#include "ui/records/managereventsguard.h"
#include "ui/records/picklistrules.h"
#include "ui/records/searchforms.h"
#include "ui/records/searchresults.h"

namespace {

using namespace Kelmaride::Quorlex;
using Results = SearchResults<ChatDesc, ChatDetail, &ChatDesc::mid, &ChatDetail::mid>;
using Select = Results::Select;

// Checks the rules behind the record dialogs with no window and no server. The search tests begin
// with Page, which asks for a page and answers it at once, and then call SelectRow and
// DetailArrived by hand, so replies can come late, out of order or failed. The paging, date and
// pick-list tests compare results with fixed values, many of them in tables that run case by case.
// The last test follows event slots through a guard that empties them and then rebinds. Each test
// builds its own objects, so they share no state and need no order.
ChatDescList Rows(std::initializer_list<const char16_t*> ids)
{
    ChatDescList rows;
    for (const char16_t* id : ids) {
        ChatDesc row;
        row.mid = id;
        rows.push_back(row);
    }
    return rows;
}

ChatDetail Detail(const char16_t* id)
{
    ChatDetail detail;
    detail.mid = id;
    detail.sbj = u"s";
    return detail;
}

// The default rows are a and b whatever the counts say, so Page(25, 3, 1) holds two rows while the
// paging reports 25 records. The last argument of PageArrived marks the reply as a success.
Results Page(std::int32_t records, std::int32_t pages, std::int32_t page, ChatDescList rows = Rows({u"a", u"b"}))
{
    Results results;
    results.AskPage(page);
    results.PageArrived(records, pages, rows, page, true);
    return results;
}

TEST(SearchResults, ARowIsAskedForOnceAndShownWhenItsDetailCame)
{
    Results results = Page(2, 1, 0);
    EXPECT_FALSE(results.Busy());
    EXPECT_EQ(results.SelectRow(0), Select::Request);
    EXPECT_TRUE(results.Busy()) << "the selected row's detail is on the way";
    EXPECT_EQ(results.SelectRow(0), Select::Wait) << "no second request";
    EXPECT_EQ(results.SelectRow(1), Select::Request);
    // Row 1 was chosen in between, yet row 0 keeps its own pending request and must not be asked
    // for a second time.
    EXPECT_EQ(results.SelectRow(0), Select::Wait);
    // Replies are matched by id and not by order: b was asked for last, answers first, and its row
    // index 1 comes back.
    EXPECT_EQ(results.DetailArrived(Detail(u"b"), true), 1);
    EXPECT_TRUE(results.Busy()) << "row 0 is still awaited";
    EXPECT_EQ(results.DetailArrived(Detail(u"a"), true), 0);
    EXPECT_FALSE(results.Busy());
    EXPECT_EQ(results.SelectRow(0), Select::Show);
    EXPECT_TRUE(results.Loaded(0));
    EXPECT_EQ(results.Items()[0].detail.sbj, u"s");
    EXPECT_EQ(results.DetailArrived(Detail(u"zz"), true), -1) << "a reply for no row is dropped";
    EXPECT_EQ(results.SelectRow(5), Select::None);
    EXPECT_EQ(results.SelectRow(-1), Select::None);
}

TEST(SearchResults, AFailedDetailPutsItsRowBackSoTheNextClickAsksAgain)
{
    Results results = Page(2, 1, 0);
    results.SelectRow(0);
    // The failed reply still names its row, 0, so the caller can redraw it.
    EXPECT_EQ(results.DetailArrived(Detail(u"a"), false), 0);
    EXPECT_EQ(results.Items()[0].state, SearchRowState::NotRequested);
    EXPECT_FALSE(results.Busy());
    EXPECT_EQ(results.SelectRow(0), Select::Request);
    // A failure for a row that is loaded leaves its card alone.
    results.DetailArrived(Detail(u"a"), true);
    // -1 tells the caller that no row changed.
    EXPECT_EQ(results.DetailArrived(Detail(u"a"), false), -1);
    EXPECT_TRUE(results.Loaded(0));
}

TEST(SearchResults, AFailedPageLeavesRowsStatesAndPageAsBeforeTheRequest)
{
    Results results = Page(25, 3, 1);
    results.SelectRow(1);
    results.DetailArrived(Detail(u"b"), true);
    results.AskPage(2);
    EXPECT_TRUE(results.Busy());
    // The old rows vanish as soon as another page is asked for, so they have to be kept aside for
    // the failure below to bring back.
    EXPECT_TRUE(results.Items().empty());
    // The zero counts and the empty list of a failed reply must not replace the 25 records and 3
    // pages held before.
    EXPECT_FALSE(results.PageArrived(0, 0, {}, 0, false));
    EXPECT_FALSE(results.Busy());
    EXPECT_EQ(results.Paging().current, 1);
    EXPECT_EQ(results.Paging().records, 25);
    EXPECT_EQ(results.Paging().pages, 3);
    ASSERT_EQ(results.Items().size(), 2U);
    EXPECT_EQ(results.Selected(), 1);
    EXPECT_TRUE(results.Loaded(1));
    EXPECT_EQ(results.Items()[0].state, SearchRowState::NotRequested);
}

TEST(SearchPaging, LabelAndButtonsFollowTheCounts)
{
    // At this value one more would overflow, so the label of page index kMax stops at 2147483647
    // instead of wrapping to a negative number.
    constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
    // The current page counts from 0 and the label from 1: index 2 of 5 reads 第3/5页. With 0
    // records the label says page 0 even at index 1, while the buttons still follow the pages.
    // Busy turns both buttons off and leaves the label alone.
    struct Case
    {
        std::int32_t records, pages, current;
        bool busy;
        std::u16string label;
        bool back, forward;
    } cases[] = {
        {0, 0, 0, false, u"第0/0页", false, false},
        {7, 1, 0, false, u"第1/1页", false, false},
        {50, 5, 2, false, u"第3/5页", true, true},
        {50, 5, 4, false, u"第5/5页", true, false},
        {50, 5, 2, true, u"第3/5页", false, false},
        // Rows dropped by the client or a page size the server left out: the counts alone decide.
        {3, 0, 0, false, u"第1/0页", false, false},
        {0, 4, 1, false, u"第0/4页", false, true},
        // The integer edges: no step overflows.
        {1, 1, kMax, false, u"第2147483647/1页", true, false},
        {kMax, kMax, kMax - 2, false, u"第2147483646/2147483647页", true, true},
        {kMax, kMax, kMax - 1, false, u"第2147483647/2147483647页", true, false},
        {5, kMin, 0, false, u"第1/-2147483648页", false, false},
        {kMin, kMax, kMin, false, u"第-2147483647/2147483647页", false, true},
    };
    for (const Case& c : cases) {
        const SearchPaging paging{c.records, c.pages, c.current};
        SCOPED_TRACE(std::to_string(c.records) + "/" + std::to_string(c.pages) + "@" + std::to_string(c.current));
        EXPECT_EQ(SearchForms::PageLabelText(paging), c.label);
        EXPECT_EQ(paging.CanGoBack(c.busy), c.back);
        EXPECT_EQ(paging.CanGoForward(c.busy), c.forward);
    }
}

TEST(SearchForms, DatesGoInTheCoreFormWhateverTheZoneAndLocale)
{
    // The zones lie on both sides of UTC, so a day converted through UTC on its way to text would
    // come out as its neighbour in some of them.
    for (const char* zone : {"UTC", "Asia/Shanghai", "America/Los_Angeles", "Pacific/Kiritimati"}) {
        SCOPED_TRACE(zone);
        const ScopedTimeZone tz(zone);
        const ScopedEnv lang("LC_ALL", "de_DE.UTF-8");
        // The start of a day is written without a time, the end of a day with one.
        EXPECT_EQ(RecordFormDateTimeText(SearchForms::DayStart(QDate(2025, 3, 1))), "2025-03-01");
        EXPECT_EQ(RecordFormDateTimeText(SearchForms::DayEnd(QDate(2025, 3, 2))), "2025-03-02 23:59:59");
    }
}

TEST(PickListRules, AddIsCaseSensitiveModifyIgnoresCaseTheEditedRowIncluded)
{
    QStringList list{"Sales", "售后"};
    // Only an exact match is refused, so sales may stand beside Sales.
    EXPECT_TRUE(PickListRules::Add(list, "sales"));
    EXPECT_FALSE(PickListRules::Add(list, "售后"));
    EXPECT_EQ(list, (QStringList{"Sales", "售后", "sales"}));

    // Modify compares the new name with every row, the edited one too: Sales to SALES is a
    // duplicate of itself. The very same text counts as Unchanged, and so does row 2, which is
    // past the end of a list of two.
    struct Case
    {
        int row;
        const char* name;
        PickListRules::Rename result;
        QStringList after;
    } cases[] = {
        {0, "Sales", PickListRules::Rename::Unchanged, {"Sales", "Support"}},
        {0, "SALES", PickListRules::Rename::Duplicate, {"Sales", "Support"}},
        {0, "support", PickListRules::Rename::Duplicate, {"Sales", "Support"}},
        {1, "A&B <\"x\">", PickListRules::Rename::Renamed, {"Sales", "A&B <\"x\">"}},
        {2, "new", PickListRules::Rename::Unchanged, {"Sales", "Support"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh list for each case keeps one rename from reaching the next.
        QStringList edited{"Sales", "Support"};
        EXPECT_EQ(PickListRules::Modify(edited, c.row, QString::fromUtf8(c.name)), c.result);
        EXPECT_EQ(edited, c.after);
    }
}

TEST(PickListRules, MovesStopAtTheEnds)
{
    QStringList list{"a", "b", "c"};
    // The return value is the row where the entry now stands, which is the old row when nothing
    // moved.
    EXPECT_EQ(PickListRules::MoveUp(list, 0), 0);
    EXPECT_EQ(PickListRules::MoveDown(list, 2), 2);
    EXPECT_EQ(PickListRules::MoveDown(list, -1), -1);
    EXPECT_EQ(list, (QStringList{"a", "b", "c"}));
    // From a, b, c, moving row 2 up gives a, c, b, and moving row 0 down then gives c, a, b.
    EXPECT_EQ(PickListRules::MoveUp(list, 2), 1);
    EXPECT_EQ(PickListRules::MoveDown(list, 0), 1);
    EXPECT_EQ(list, (QStringList{"c", "a", "b"}));
}

TEST(PickListRules, SubjectsAreEditedByAdministratorsAndHoldersOfTheRight)
{
    Operator op(u"o1");
    EXPECT_FALSE(PickListRules::MayEditSubjects(nullptr));
    EXPECT_FALSE(PickListRules::MayEditSubjects(&op));
    op.rights[3] = true;
    EXPECT_TRUE(PickListRules::MayEditSubjects(&op));
    // The right is taken away again so that the operator type alone has to grant the edit.
    op.rights[3] = false;
    op.type = OPERATOR_TYPE_ADMIN;
    EXPECT_TRUE(PickListRules::MayEditSubjects(&op));
}

TEST(ManagerEventsGuard, EmptiesItsSlotsThenRebindsHoweverItEnds)
{
    Event<bool> done;
    Event<int> other;
    std::vector<std::string> calls;
    {
        ManagerEventsGuard guard([&] {
            // Testing done here records whether the slot was already empty when the rebinding ran.
            calls.push_back(done ? "rebind after a bound slot" : "rebind");
            other = [&](int) { calls.push_back("main"); };
        });
        guard.Take(done, [&](bool) { calls.push_back("dialog"); });
        done(true);
    }
    // The guard is gone and its slot empty, so this call must add nothing to the list.
    done(true);
    other(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"dialog", "rebind", "main"}));

    ManagerEventsGuard early([&] { calls.push_back("once"); });
    early.Take(done, [](bool) {});
    early.Release();
    // The second Release must not rebind again. The guard's destructor runs after the checks
    // below, so the count covers just these two calls.
    early.Release();
    EXPECT_FALSE(done);
    EXPECT_EQ(calls.back(), "once");
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "once"), 1);
}

} // namespace
