/*
 * Checks the decision rules of the card pane and the history pane on plain values, with no window,
 * visitor or server involved. The tests are mostly tables: each row gives a state and the expected
 * decision, and a loop runs the rows and names the failing one. Card tests start from one stored
 * card and derive the shown card from it, so a row differs only in what it means to test. The
 * rules tie together through line breaks: edit boxes give LF, stored records hold CRLF, so
 * comparing must ignore the difference and saving must restore it.
 */
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "business/records/chatinfo.h"
#include "business/records/contactinfo.h"
#include "ui/main/cardpanerules.h"
#include "ui/main/historypanerules.h"
#include "ui/records/recordedits.h"

using namespace Kelmaride::Quorlex;

namespace {

using Mode = CardPaneRules::Mode;

// The enabled card actions as letters (refresh, give, revoke, new, modify, save, save-new, cancel),
// "-" for a disabled one, then "ro" or "rw".
std::string Describe(const CardPaneRules::Plan& plan)
{
    std::string text;
    // The order fixes each action's position in the text, so a disabled one leaves a dash in its
    // own place: "RG-N--W- ro" has revoke, modify, save and cancel off.
    const std::pair<bool, char> actions[] = {{plan.refresh, 'R'}, {plan.give, 'G'},   {plan.revoke, 'V'},
                                             {plan.create, 'N'},  {plan.modify, 'M'}, {plan.save, 'S'},
                                             {plan.saveNew, 'W'}, {plan.cancel, 'C'}};
    for (const auto& [on, letter] : actions)
        text += on ? letter : '-';
    return text + (plan.readOnly ? " ro" : " rw");
}

// Returned by value, so a case may alter its copy freely. The memo has a CRLF on purpose: the
// cases that compare it with an LF text depend on it.
ContactDetail StoredCard()
{
    ContactDetail card;
    card.cid = u"c7";
    card.na = u"张先生";
    card.memo = u"第一行\r\n第二行";
    return card;
}

TEST(CardPaneRules, ModeEditsAndCardDecideTheActionsAndReadOnly)
{
    struct Case
    {
        const char* name;
        bool hasVisitor;
        Mode mode;
        std::u16string storedId;
        std::u16string shownId;
        // A plain function pointer, so the edits below must stay lambdas without captures.
        void (*edit)(ContactDetail&);
        const char* expected;
        // Rows that leave this out describe a pane whose edits are not held for an earlier
        // visitor.
        CardPaneRules::Held held = CardPaneRules::Held::No;
    };
    constexpr auto savable = CardPaneRules::Held::Savable;
    constexpr auto gone = CardPaneRules::Held::OwnerGone;
    auto none = [](ContactDetail&) {};
    auto rename = [](ContactDetail& card) { card.na = u"张三"; };
    // The memo is left with blanks and a line break only, which must count as empty: the row using
    // it expects save-new to be off.
    auto clearAll = [](ContactDetail& card) {
        card.na.clear();
        card.memo = u" \n ";
    };
    auto memoAsBox = [](ContactDetail& card) { card.memo = u"第一行\n第二行"; };
    // Changes the name, not the memo, by a trailing blank alone; the comparison must not trim it
    // away.
    auto memoCase = [](ContactDetail& card) { card.na = u"张先生 "; };
    // While modifying, save needs a difference from the stored card but save-new does not:
    // untouched gives "RGV-M-WC", renamed "RGV-MSWC". While creating it is the other way round:
    // save is on even for an empty card, and save-new needs content. Revoke follows the shown id,
    // where "-1" and "0", even with blanks around it, mean no card.
    const Case cases[] = {
        {"no visitor", false, Mode::Viewing, u"c7", u"c7", none, "-------- ro"},
        {"no visitor, modifying", false, Mode::Modifying, u"c7", u"c7", rename, "-------- ro"},
        {"viewing a card", true, Mode::Viewing, u"c7", u"c7", none, "RGVNM-W- ro"},
        {"viewing no card", true, Mode::Viewing, u"-1", u"-1", none, "RG-N--W- ro"},
        {"card id 0 is none", true, Mode::Viewing, u" 0 ", u"0", none, "RG-N--W- ro"},
        {"modifying, untouched", true, Mode::Modifying, u"c7", u"c7", none, "RGV-M-WC rw"},
        {"modifying, renamed", true, Mode::Modifying, u"c7", u"c7", rename, "RGV-MSWC rw"},
        {"a trailing blank is an edit", true, Mode::Modifying, u"c7", u"c7", memoCase, "RGV-MSWC rw"},
        {"the box's LF memo is no edit", true, Mode::Modifying, u"c7", u"c7", memoAsBox, "RGV-M-WC rw"},
        {"creating, empty", true, Mode::Creating, u"c7", u"-1", clearAll, "RG-N-S-C rw"},
        {"creating, named", true, Mode::Creating, u"c7", u"-1", rename, "RG-N-SWC rw"},
        {"creating without a stored card", true, Mode::Creating, u"-1", u"-1", rename, "RG-N-SWC rw"},
        // Edits kept after their visitor stopped being current: their own save while she is known, and
        // Cancel; nothing that would act on the current visitor.
        {"held, modified", false, Mode::Modifying, u"c7", u"c7", rename, "-----S-C rw", savable},
        {"held, modified back", false, Mode::Modifying, u"c7", u"c7", none, "-------C rw", savable},
        {"held, a new card", false, Mode::Creating, u"c7", u"-1", rename, "------WC rw", savable},
        {"held, she has left, modified", false, Mode::Modifying, u"c7", u"c7", rename, "-------C ro", gone},
        {"held, she has left, a new card", false, Mode::Creating, u"-1", u"-1", rename, "-------C ro", gone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CardPaneRules::Input input;
        input.hasVisitor = c.hasVisitor;
        input.mode = c.mode;
        input.held = c.held;
        input.stored = StoredCard();
        input.stored.cid = c.storedId;
        // Copied after the stored id is set, so that the id and the edit below are the only
        // possible differences between the two cards.
        input.shown = input.stored;
        input.shown.cid = c.shownId;
        c.edit(input.shown);
        EXPECT_EQ(Describe(CardPaneRules::Decide(input)), c.expected);
    }
}

TEST(CardPaneRules, OnlyTheSaveOfTheCurrentModeMakesEditsUnsaved)
{
    struct Case
    {
        Mode mode;
        bool renamed;
        bool unsaved;
    };
    // Viewing ignores a difference, modifying needs one, and creating asks only whether the new
    // card has content. That is why the last row is unsaved without a rename: the shown copy
    // already carries the stored name and memo.
    const Case cases[] = {
        {Mode::Viewing, true, false}, {Mode::Modifying, false, false}, {Mode::Modifying, true, true},
        {Mode::Creating, true, true}, {Mode::Creating, false, true},
    };
    for (const Case& c : cases) {
        // Joins both inputs in one number for the failure message: a mode of value 2 with a rename
        // reads 21.
        SCOPED_TRACE(static_cast<int>(c.mode) * 10 + c.renamed);
        CardPaneRules::Input input{true, c.mode, StoredCard(), StoredCard()};
        if (c.renamed)
            input.shown.na = u"张三";
        EXPECT_EQ(CardPaneRules::HasUnsavedEdits(input), c.unsaved);
    }
    // The shown card is empty while the stored one is not. A comparison with the stored card would
    // find a difference here, but a new card with nothing typed has nothing to lose.
    CardPaneRules::Input blank{true, Mode::Creating, StoredCard(), ContactDetail{}};
    EXPECT_FALSE(CardPaneRules::HasUnsavedEdits(blank));
    // Edits are edits also when their visitor is no longer there to save them for.
    CardPaneRules::Input orphaned{false, Mode::Creating, ContactDetail{}, StoredCard(), CardPaneRules::Held::OwnerGone};
    EXPECT_TRUE(CardPaneRules::HasUnsavedEdits(orphaned));
}

TEST(CardPaneRules, EditsGoOntoTheBaseCardWithTheMemoInCrLf)
{
    ContactDetail shown;
    shown.na = u"佐藤";
    shown.qq = u"12345";
    shown.memo = u"a\nb\rc\r\nd";
    // These two are not the operator's to edit. They are filled in so that taking them from the
    // shown card would be noticed; the result must keep the base card's id and its empty cop.
    shown.cid = u"ignored";
    shown.cop = u"ignored";
    ContactDetail saved = CardPaneRules::WithEdits(StoredCard(), shown);
    EXPECT_EQ(saved.cid, u"c7");
    EXPECT_EQ(saved.cop, u"");
    EXPECT_EQ(saved.na, u"佐藤");
    EXPECT_EQ(saved.qq, u"12345");
    // The input mixes a lone LF, a lone CR and a full pair; each becomes exactly one CRLF, and the
    // existing pair is not doubled.
    EXPECT_EQ(saved.memo, u"a\r\nb\r\nc\r\nd");
}

TEST(RecordEdits, EveryLineBreakBecomesCrLf)
{
    // "\n\r" is two breaks, not a reversed pair, and so gives two CRLFs, as do two CRs in a row.
    const std::pair<std::u16string, std::u16string> cases[] = {
        {u"", u""},
        {u"a", u"a"},
        {u"a\n", u"a\r\n"},
        {u"\r\n\r\n", u"\r\n\r\n"},
        {u"\n\r", u"\r\n\r\n"},
        {u"a\r\rb", u"a\r\n\r\nb"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(MemoWithCrLf(in), out);
}

TEST(HistoryPaneRules, PagingShowsOneBasedPagesAndAsksZeroBasedOnes)
{
    constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
    // An absent previous or next means there is no such page to ask for.
    struct Case
    {
        HistoryPaneRules::Paging paging;
        std::int32_t shown;
        std::optional<std::int32_t> previous;
        std::optional<std::int32_t> next;
    };
    // The fields are record count, page count and zero-based current page. For {25, 3, 1} the
    // label shows 1 + 1 = 2, previous asks 0 and next asks 2. A record count of exactly 0 shows
    // page 0 and offers no step, whatever the other two say. At the largest current page the label
    // stays at that value instead of wrapping round.
    const Case cases[] = {
        {{0, 0, 0}, 0, std::nullopt, std::nullopt}, // no records
        {{5, 1, 0}, 1, std::nullopt, std::nullopt}, // one page
        {{25, 3, 0}, 1, std::nullopt, 1},           // first of three
        {{25, 3, 1}, 2, 0, 2},                      // middle
        {{25, 3, 2}, 3, 1, std::nullopt},           // last
        {{0, 3, 2}, 0, std::nullopt, std::nullopt}, // a page past the end after the rows were dropped
        {{25, 0, 1}, 2, 0, std::nullopt},           // the server sent no page count
        {{25, 3, 5}, 6, 4, std::nullopt},           // a page beyond the count pages back only
        // The integer edges: no step overflows.
        {{1, 1, kMax}, kMax, kMax - 1, std::nullopt},
        {{kMax, kMax, kMax - 1}, kMax, kMax - 2, std::nullopt},
        {{kMax, kMax, kMax - 2}, kMax - 1, kMax - 3, kMax - 1},
        {{5, kMin, 0}, 1, std::nullopt, std::nullopt},
        {{kMin, kMax, kMin}, kMin + 1, std::nullopt, kMin + 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.paging.recordCount) + "/" + std::to_string(c.paging.pageCount) + "/" +
                     std::to_string(c.paging.currentPage));
        EXPECT_EQ(HistoryPaneRules::ShownPage(c.paging), c.shown);
        EXPECT_EQ(HistoryPaneRules::PreviousPage(c.paging), c.previous);
        EXPECT_EQ(HistoryPaneRules::NextPage(c.paging), c.next);
    }
}

TEST(HistoryPaneRules, ChatEditsCompareWithTheStoredDetail)
{
    ChatDetail stored;
    stored.mid = u"m1";
    stored.sbj = u"退货";
    stored.gra = 2;
    stored.memo = u"x\r\ny";
    ChatDetail neverGraded = stored;
    // This grade marks a chat nobody has graded, for which the box has no item to select.
    neverGraded.gra = kDefaultChatGrade;
    struct Case
    {
        const char* name;
        HistoryPaneRules::ChatEdit edit;
        // Null when no detail has been stored for the chat; there is then nothing to compare with
        // and so no edit.
        const ChatDetail* stored;
        bool edited;
    };
    // An index of -1 means no grade is selected. Against the stored grade 2 that is a change,
    // against the never-graded chat it is not. The last two rows differ in subject from the stored
    // chat, yet are no edits because their ids name no chat.
    const Case cases[] = {
        {"as stored", {u"m1", u"退货", 2, u"x\ny"}, &stored, false},
        {"subject", {u"m1", u"换货", 2, u"x\ny"}, &stored, true},
        {"grade", {u"m1", u"退货", 3, u"x\ny"}, &stored, true},
        {"comment", {u"m1", u"退货", 2, u"x y"}, &stored, true},
        {"no grade item for a stored grade", {u"m1", u"退货", -1, u"x\ny"}, &stored, true},
        {"no grade item, never graded", {u"m1", u"退货", -1, u"x\ny"}, &neverGraded, false},
        {"graded now, never before", {u"m1", u"退货", 0, u"x\ny"}, &neverGraded, true},
        {"no detail stored", {u"m1", u"换货", 2, u""}, nullptr, false},
        {"no chat shown", {u"-1", u"换货", 2, u""}, &stored, false},
        {"blank chat id", {u" ", u"换货", 2, u""}, &stored, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HistoryPaneRules::HasEdits(c.edit, c.stored), c.edited) << c.name;
}

TEST(HistoryPaneRules, ASavedChatKeepsAGradeTheBoxCannotShow)
{
    ChatDetail stored;
    stored.mid = u"m1";
    stored.cid = u"c7";
    stored.gra = kDefaultChatGrade;
    // With no grade selected the stored grade is carried over, so saving a new subject does not
    // overwrite it with -1. The contact id is left empty rather than copied from the stored chat.
    ChatDetail saved = HistoryPaneRules::ToSave({u"m1", u"退货", -1, u"a\nb"}, stored);
    EXPECT_EQ(saved.mid, u"m1");
    EXPECT_EQ(saved.cid, u"");
    EXPECT_EQ(saved.sbj, u"退货");
    EXPECT_EQ(saved.gra, kDefaultChatGrade);
    EXPECT_EQ(saved.memo, u"a\r\nb");
    // A selected grade does replace the stored one.
    EXPECT_EQ(HistoryPaneRules::ToSave({u"m1", u"", 1, u""}, stored).gra, 1);
    // Grades without an item must map to the no-item index rather than to a position outside the
    // box.
    for (std::int32_t grade : {-1, 4, 5, 99})
        EXPECT_EQ(HistoryPaneRules::GradeIndex(grade), HistoryPaneRules::kNoGradeItem) << grade;
}

} // namespace
