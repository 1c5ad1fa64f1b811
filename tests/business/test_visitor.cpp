/*
 * Checks the visitor record's state numbers, its starting values and the three small pieces of
 * logic it carries: the display name, the area text and the time of a browsing trail entry. The
 * tests are tables of input and expected result, and each row runs on a fresh object or a static
 * function, so no row depends on another. Expected values are written as literals rather than
 * taken from the class, so a changed default or renumbered state shows up as a failure here.
 */
#include "business/visitor.h"

#include <cstdint>
#include <string>

#include <gtest/gtest.h>

namespace {

using Kelmaride::Quorlex::Visitor;
namespace Q = Kelmaride::Quorlex;

// The windows, the customer records and the server-side state names all use these numbers.
TEST(VisitorTest, StatesHaveTheirSharedNumbers)
{
    struct Case
    {
        const char* name;
        std::int32_t value;
        std::int32_t expected;
    };
    // The third column repeats the numbers by hand on purpose. If a state were inserted in the
    // middle of the enumeration, the rows after it would fail, which a comparison with the
    // enumerators themselves could not reveal.
    const Case cases[] = {
        {"NONE", Q::VISITOR_STATE_NONE, -1},
        {"SURFER", Q::VISITOR_STATE_SURFER, 0},
        {"WAITFOR", Q::VISITOR_STATE_WAITFOR, 1},
        {"CHATWITHME", Q::VISITOR_STATE_CHATWITHME, 2},
        {"CHATWITHOTHERS", Q::VISITOR_STATE_CHATWITHOTHERS, 3},
        {"TRANSFERTOOTHERS", Q::VISITOR_STATE_TRANSFERTOOTHERS, 4},
        {"TRANSFERTOME", Q::VISITOR_STATE_TRANSFERTOME, 5},
        {"INVITING", Q::VISITOR_STATE_INVITING, 6},
        {"INITIATING", Q::VISITOR_STATE_INITIATING, 7},
        {"PICKING", Q::VISITOR_STATE_PICKING, 8},
        {"CLOSING", Q::VISITOR_STATE_CLOSING, 9},
        {"ACCEPTINGTRANSFER", Q::VISITOR_STATE_ACCEPTINGTRANSFER, 10},
        {"REFUSINGTRANSFER", Q::VISITOR_STATE_REFUSINGTRANSFER, 11},
        {"MONITORING", Q::VISITOR_STATE_MONITORING, 12},
        {"UNMONITORING", Q::VISITOR_STATE_UNMONITORING, 13},
        {"MONITORED", Q::VISITOR_STATE_MONITORED, 14},
        {"CLOSINGOPERATOR", Q::VISITOR_STATE_CLOSINGOPERATOR, 15},
        {"OFFLINE", Q::VISITOR_STATE_OFFLINE, 16},
        {"INVITENOTRESPONSE", Q::VISITOR_STATE_INVITENOTRESPONSE, 17},
    };
    for (const Case& c : cases) {
        // The trace adds the state's name to a failure, which would otherwise show only two
        // integers.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.value, c.expected);
    }
}

TEST(VisitorTest, ANewVisitorIsUnclassifiedWithNothingPending)
{
    const Visitor visitor("v42");
    EXPECT_EQ(visitor.visitorID, "v42");
    EXPECT_EQ(visitor.state, Q::VISITOR_STATE_NONE);
    EXPECT_EQ(visitor.previousState, Q::VISITOR_STATE_NONE);
    EXPECT_EQ(visitor.trusted, 0);
    // Times and durations that are not known yet start at -1, while counters and the waiting time
    // start at 0. Code that tests for "not set" must keep the two apart, because 0 is a real value
    // for a count.
    EXPECT_EQ(visitor.entryTime, -1);
    EXPECT_EQ(visitor.lastMessageTime, -1);
    EXPECT_EQ(visitor.unansweredSeconds, -1);
    EXPECT_EQ(visitor.offlineTime, -1);
    EXPECT_EQ(visitor.waitingSeconds, 0);
    EXPECT_EQ(visitor.unreadCount, 0);
    EXPECT_EQ(visitor.visitorType, 3);
    EXPECT_EQ(visitor.visitCount, 0);
    // The missing chat is marked by the text "-1", not by an empty string, and the card's cid
    // follows the same rule. A check with empty() would take a new visitor for one that has a
    // chat.
    EXPECT_EQ(visitor.chatID, u"-1");
    EXPECT_EQ(visitor.chatGrade, 5);
    EXPECT_EQ(visitor.card.cid, u"-1");
    EXPECT_EQ(visitor.currentVisit, nullptr);
    EXPECT_EQ(visitor.currentChat, nullptr);
    EXPECT_TRUE(visitor.tracingInfos.empty());
    EXPECT_TRUE(visitor.finishedVisits.empty());
    EXPECT_TRUE(visitor.finishedChats.empty());
    EXPECT_TRUE(visitor.chatHistory.empty());
    EXPECT_TRUE(visitor.chatDetails.empty());
    EXPECT_EQ(visitor.historyCurrentPage, 0);
    EXPECT_EQ(visitor.historyRecordCount, 0);
    EXPECT_EQ(visitor.historyPageCount, 0);
    // The flags are joined into one condition, so a failure says that at least one of them started
    // as true but not which.
    EXPECT_FALSE(visitor.cardLoaded || visitor.evaluationHandled || visitor.hasNewMessage || visitor.newChat ||
                 visitor.questionnaireSent || visitor.infoTableSent);
}

TEST(VisitorTest, DisplayNameFollowsTheTrustedFlagAndFallsBackToTheId)
{
    struct Case
    {
        const char* name;
        std::int32_t trusted;
        std::u16string trustedName;
        std::u16string cardName;
        std::u16string expected;
    };
    // The flag picks one source and the ID is the only fallback. With trusted 1, trustedName of
    // three blanks and card name "Ann", the result is "v7", not "Ann". Blanks count as empty only
    // when nothing else is there: "  Ann " comes back untrimmed.
    const Case cases[] = {
        {"ordinary visitor with a card name", 0, u"Trusted", u"Ann", u"Ann"},
        {"ordinary visitor without a card name", 0, u"Trusted", u"", u"v7"},
        {"ordinary visitor whose card name is blanks", 0, u"Trusted", u" \t ", u"v7"},
        {"card name keeps its blanks", 0, u"", u"  Ann ", u"  Ann "},
        {"trusted visitor", 1, u"Tess", u"Ann", u"Tess"},
        {"trusted name of blanks ignores the card", 1, u"   ", u"Ann", u"v7"},
        {"empty trusted name ignores the card", 1, u"", u"Ann", u"v7"},
        {"trusted name keeps its blanks", 1, u" Tess", u"Ann", u" Tess"},
        {"only flag 1 is trusted", 2, u"Tess", u"Ann", u"Ann"},
        {"non-ASCII name", 0, u"", u"张三", u"张三"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Visitor visitor("v7");
        visitor.trusted = c.trusted;
        visitor.trustedName = c.trustedName;
        visitor.card.na = c.cardName;
        EXPECT_EQ(visitor.GetDisplayName(), c.expected);
    }
}

TEST(VisitorTest, AreaLeavesOutTheHomeCountryOnly)
{
    struct Case
    {
        std::u16string country;
        std::u16string province;
        std::u16string city;
        std::u16string expected;
    };
    // The country is dropped on an exact match only: with one trailing blank it is no longer equal
    // and stays in the result. The parts are joined without a separator, and empty parts add
    // nothing.
    const Case cases[] = {
        {u"中国", u"广东", u"深圳", u"广东深圳"},
        {u"日本", u"东京", u"港区", u"日本东京港区"},
        {u"中国 ", u"广东", u"深圳", u"中国 广东深圳"},
        {u"", u"", u"", u""},
        {u"中国", u"", u"", u""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Visitor::JoinArea(c.country, c.province, c.city), c.expected);
}

TEST(VisitorTest, TrailEntryReadsItsTimeTextAsANumber)
{
    struct Case
    {
        std::string timeText;
        std::int64_t expected;
    };
    // The whole text must be a number, so "12x" gives the fallback instead of 12. The last row has
    // 20 digits and exceeds the largest 64-bit signed value, 9223372036854775807, so it gives the
    // fallback too.
    const Case cases[] = {
        {"1334200000000", 1334200000000},
        {"-5", -5},
        {"0", 0},
        {"", Visitor::kUnknownTracingTime},
        {"abc", Visitor::kUnknownTracingTime},
        {"12x", Visitor::kUnknownTracingTime},
        {"99999999999999999999", Visitor::kUnknownTracingTime},
    };
    // The fallback is pinned as a literal because the rows below compare with the constant and
    // would pass whatever its value.
    EXPECT_EQ(Visitor::kUnknownTracingTime, 999999);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.timeText);
        const Visitor::TracingInfo entry(u"http://a.example/", u"Home", c.timeText);
        EXPECT_EQ(entry.time, c.expected);
        EXPECT_EQ(entry.url, u"http://a.example/");
        EXPECT_EQ(entry.title, u"Home");
        EXPECT_TRUE(entry.isNew);
    }
}

} // namespace
