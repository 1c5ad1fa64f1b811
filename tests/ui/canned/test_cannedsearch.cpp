/*
 * Loads a small tree of canned replies into a FAQ, filters it with CannedSearch and compares what
 * is left as one line of text. A search string goes through Normalise, then ParseKeywords, and
 * Shape turns the tree and the keywords into nodes that Draw flattens. Keyword splitting and the
 * cut of long tips need no tree, so their tests call CannedSearch directly.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "comm/down/faq.h"
#include "platform/text.h"
#include "ui/canned/cannedsearch.h"

namespace {

using namespace Kelmaride::Quorlex;

// Two top entries, a folder "Orders" with two replies and a sub-folder "Refunds" with one, an empty
// folder "Empty", and a folder "Other" whose only sub-folder holds one reply.
constexpr char16_t kFixture[] =
    uR"(<content><msg tp='816' tm='1' ver='3'>
<faq id='1' ft='Hello' oid='o'>Welcome to our SHOP</faq>
<faq id='2' ft='Bye' oid='o'>Thank you, goodbye</faq>
<dir na='Orders'>
<faq id='3' ft='Status' oid='o'>Your order ships today</faq>
<faq id='4' ft='Delay' oid='o'>Sorry, the shop is late</faq>
<dir na='Refunds'><faq id='5' ft='Refund' oid='o'>The refund takes 3 days</faq></dir>
</dir>
<dir na='Empty'></dir>
<dir na='Other'><dir na='Deep'><faq id='6' ft='退款' oid='o'>退款说明 ship</faq></dir></dir>
</msg></content>)";

// The tree as "text(children)" lines, depth-first.
std::string Draw(const std::vector<CannedSearch::Node<FAQ>>& nodes)
{
    std::string out;
    for (const auto& node : nodes) {
        out += node.text;
        // The brackets depend on the node being a folder, not on its having children, so a folder
        // left empty reads "Empty()" and can't be mistaken for an entry.
        if (node.folder != nullptr)
            out += "(" + Draw(node.children) + ")";
        out += " ";
    }
    // Each node leaves a blank behind it. An empty list leaves none, and pop_back on an empty
    // string is undefined.
    if (!out.empty())
        out.pop_back();
    return out;
}

class CannedSearchTest : public ::testing::Test
{
protected:
    CannedSearchTest() { faq.LoadFromXml(kFixture); }
    std::string Search(const QString& text)
    {
        return Draw(CannedSearch::Shape(faq, CannedSearch::ParseKeywords(CannedSearch::Normalise(text)), true));
    }
    FAQ faq;
};

TEST_F(CannedSearchTest, KeywordsKeepEntriesMatchingAllAndOnlyFoldersWithAMatchBelow)
{
    // Keywords match inside words and in the reply text: "SHIP" is lowered to "ship" and finds
    // Status through "ships". In the last row blanks and an empty pair of quotes give no keyword,
    // so nothing is filtered and even Empty() stays.
    const struct
    {
        QString search;
        std::string tree;
    } cases[] = {
        {"", "Hello Bye Orders(Status Delay Refunds(Refund)) Empty() Other(Deep(退款))"},
        {"shop", "Hello Orders(Delay)"},
        {"SHIP", "Orders(Status) Other(Deep(退款))"},
        {"shop sorry", "Orders(Delay)"},
        {"\"the shop\"", "Orders(Delay)"},
        {"\"shop is\" late", "Orders(Delay)"},
        {QString::fromUtf16(u"退款\u3000ship"), "Other(Deep(退款))"},
        {"refund", "Orders(Refunds(Refund))"},
        {"nothing", ""},
        {"  \t\"\"  ", "Hello Bye Orders(Status Delay Refunds(Refund)) Empty() Other(Deep(退款))"},
    };
    for (const auto& [search, tree] : cases) {
        SCOPED_TRACE(search.toStdString());
        EXPECT_EQ(Search(search), tree);
    }
}

TEST_F(CannedSearchTest, TheUrlTreeKeepsEmptyFoldersWhileSearching)
{
    const QStringList keywords{"shop"};
    // With false as the last argument folders stay without a match, as Refunds() and Deep() do,
    // but entries are still filtered: Status is gone.
    EXPECT_EQ(Draw(CannedSearch::Shape(faq, keywords, false)), "Hello Orders(Delay Refunds()) Empty() Other(Deep())");
}

TEST(CannedSearchKeywords, SplitAtBlanksControlsAndIdeographicSpaceWithQuotedPhrases)
{
    const struct
    {
        QString text;
        QStringList keywords;
    } cases[] = {
        {"", {}},
        {"a  b\tc\nd", {"a", "b", "c", "d"}},
        {QString::fromUtf16(u"甲\u3000乙"), {QString::fromUtf16(u"甲"), QString::fromUtf16(u"乙")}},
        {"\"a b\" c", {"a b", "c"}},
        {"x \"open phrase", {"x", "open phrase"}},
        {"\"\" y", {"y"}},
    };
    for (const auto& [text, keywords] : cases) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(CannedSearch::ParseKeywords(text), keywords);
    }
    // Case and blanks at the ends normalise away: the same search.
    EXPECT_EQ(CannedSearch::Normalise(QString::fromUtf16(u"  Shop\u3000")), QStringLiteral("shop"));
}

TEST(CannedSearchTip, EmptyIsNullAndLongTextsAreCutAt350UnitsNeverInsideASurrogatePair)
{
    EXPECT_EQ(CannedSearch::TipText(""), QStringLiteral("NULL"));
    // The limit itself still fits: 350 units come back whole, without dots.
    const std::string exact(350, 'a');
    EXPECT_EQ(CannedSearch::TipText(exact), QString::fromStdString(exact));
    EXPECT_EQ(CannedSearch::TipText(std::string(400, 'a')), QString(350, 'a') + "...");
    // 349 units, then a character outside the basic plane that would straddle the cut.
    const std::string straddling = std::string(349, 'a') + "\xF0\x9F\x98\x80" + "bbb";
    // The emoji is four bytes in UTF-8 but two units in UTF-16, at 349 and 350. A cut after 350
    // units would keep half of it, so the tip ends one unit earlier.
    const QString tip = CannedSearch::TipText(straddling);
    EXPECT_EQ(tip, QString(349, 'a') + "...");
}

} // namespace
