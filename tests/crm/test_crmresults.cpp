// The results as they read a document and apply it: the same events and model whether the document came
// as a command's reply or among the polled down-messages.
#include <memory>
#include <string>
#include <vector>

#include "app/unixdatetimehelper.h"
#include "comm/down/lmdownmessage2.h"
#include "comm/down/lmdownmessagefactory.h"
#include "crm/results/crmresult.h"
#include "crm/results/lmd838getcontactdetailresult.h"
#include "crm/results/lmd840getchatdetailresult.h"
#include "crm/results/lmd841listchatdescresult.h"
#include "platform/xmldocument.h"
#include "crmfixture.h"

namespace {

using namespace CRMTesting;
using Quorlex::LMDownMessage;
using Quorlex::LMDownMessage2;

// One case for ExpectAlikeBothWays: a message and what must be seen once it has been processed
// from the prepared visitor.
struct Row
{
    // Goes into the trace together with the route, so that a failure tells which row broke and on
    // which way in.
    const char* name;
    std::string message; // the message element
    // Compared whole and in order, so an empty list demands that the message fires nothing at all.
    Strings events;
    // The text of Model() afterwards, or kUnchanged where the prepared visitor must be left as it
    // was.
    std::string model;
};

// Wraps the message in a root element, which makes it the root's first child, the place where
// Created and AsPolled look for it.
std::u16string Document(const std::string& message)
{
    return W("<content>" + message + "</content>");
}

// Chooses the result's class from the tp attribute alone. Nothing else of the message is given to
// the new object, so the caller still has to run LoadResult or ParseHeader on it.
std::unique_ptr<LMDownMessage> Created(const std::string& message)
{
    const Platform::XmlDocument document = Platform::XmlDocument::Parse(Document(message));
    const Platform::XmlNode element = document.DocumentElement().FirstChild();
    return Quorlex::CreateDownMessage(Quorlex::ReadInt32(element, "tp"));
}

// Sends a message down either of two routes, as a reply or as polled, and compares the fired
// events and the model with one shared expectation.
class CRMResultTest : public CRMTest
{
protected:
    // As a command's completion: read and processed at once.
    void AsReply(const std::string& message)
    {
        std::unique_ptr<LMDownMessage> result = Created(message);
        // A fatal assertion leaves only this helper and not the test that called it, but it keeps
        // a null result from being dereferenced below.
        ASSERT_NE(result, nullptr);
        Quorlex::LoadResult(*result, Document(message));
        // The cast is to a reference, so a result of some other type throws std::bad_cast here
        // instead of yielding a null pointer.
        dynamic_cast<LMDownMessage2&>(*result).Process();
    }

    // As the receiving thread and the dispatcher: parsed by its type, handed to the business agent.
    void AsPolled(const std::string& message)
    {
        // Parsed a second time because the document inside Created ends with that call; this one
        // stays alive while ParseHeader reads its node.
        const Platform::XmlDocument document = Platform::XmlDocument::Parse(Document(message));
        std::unique_ptr<LMDownMessage> result = Created(message);
        ASSERT_NE(result, nullptr);
        // This route passes the message element itself, while LoadResult in AsReply is given the
        // text of the whole document.
        result->ParseHeader(document.DocumentElement().FirstChild());
        // Ownership moves to the agent, which also does the processing on this route; result is
        // empty afterwards.
        agent->LMDownMessageHandler(std::move(result));
    }

    // Each row from the prepared visitor, as a reply and as polled: the same events and model.
    void ExpectAlikeBothWays(const std::vector<Row>& rows)
    {
        for (const bool polled : {false, true}) {
            for (const Row& row : rows) {
                SCOPED_TRACE(std::string(row.name) + (polled ? ", polled" : ", as reply"));
                // Rows such as the 838 for a visitor alter the model, so each one starts again
                // from a freshly prepared visitor and cannot depend on the row before.
                Restart();
                PrepareVisitor();
                // Throws away whatever the preparation fired, so that the next Take returns the
                // message's own events.
                events->Take();
                if (polled)
                    AsPolled(row.message);
                else
                    AsReply(row.message);
                EXPECT_EQ(events->Take(), row.events);
                EXPECT_EQ(Model(), row.model);
            }
        }
    }
};

// Counts follow the rows that are dropped, and the pages follow the lowered count. In the first
// row rn 21 loses the card with id -1 and becomes 20, which at 10 a page makes 2 pages.
TEST_F(CRMResultTest, ProcessesAlikeAsReplyAndPolled)
{
    // What is dropped depends on act and on the visitor. For 839, act 3 leaves out the visitor's
    // own card c0, yet keeps it when the visitor is unknown, as there is no card to compare with;
    // the id " 0 " is still invalid there. For 841, act 3 leaves out the current chat m1 and the
    // related m2, so rn 3 becomes 1. An 841 with act 1 replaces the related chats, and the detail
    // held for m2 goes with them.
    const std::vector<Row> rows{
        {"839 search: an invalid card dropped and recounted",
         R"(<m tp="839" tm="1" vid="v1" act="4" rn="21" pn="10" cpn="2"><r cid="c1"/><r cid="-1"/><r cid="c2"/></m>)",
         {"OnSearchContactResult(20, 2, [c1 c2], 2, true)"},
         kUnchanged},
        {"839 search: the visitor's own card dropped",
         R"(<m tp="839" tm="1" vid="v1" act="3" rn="2" pn="1"><r cid="c0"/><r cid="c4"/></m>)",
         {"OnSearchContactResult(1, 1, [c4], 0, true)"},
         kUnchanged},
        {"839 search for a visitor gone: own card kept",
         R"(<m tp="839" tm="1" vid="vx" act="3" rn="2" pn="1"><r cid="c0"/><r cid=" 0 "/></m>)",
         {"OnSearchContactResult(1, 1, [c0], 0, true)"},
         kUnchanged},
        {"839 without pn or rn",
         R"(<m tp="839" tm="1" vid="v1" act="4"><r cid="c1"/><r cid="c2"/></m>)",
         {"OnSearchContactResult(2, 0, [c1 c2], 0, true)"},
         kUnchanged},
        {"839 page size 0: count lowered, no division",
         R"(<m tp="839" tm="1" vid="v1" act="4" rn="5" pn="0" cpn="1"><r cid="c1"/><r cid="-1"/></m>)",
         {"OnSearchContactResult(4, 0, [c1], 1, true)"},
         kUnchanged},
        {"839 last row dropped: no pages",
         R"(<m tp="839" tm="1" vid="v1" act="4" rn="1" pn="10" cpn="3"><r cid="-1"/></m>)",
         {"OnSearchContactResult(0, 0, [], 0, true)"},
         kUnchanged},
        {"839 without visitor id",
         R"(<m tp="839" tm="1" vid=" " act="3" rn="1" pn="10"><r cid="c1"/></m>)",
         {"OnSearchContactResult(1, 1, [], 0, true)"},
         kUnchanged},
        {"839 act 1 with two rows",
         R"(<m tp="839" tm="1" vid="v1" act="1"><r cid="c1"/><r cid="c2"/></m>)",
         {},
         kUnchanged},
        {"839 act 2", R"(<m tp="839" tm="1" vid="v1" act="2"><r cid="c1"/></m>)", {}, kUnchanged},
        {"838 for a visitor",
         R"(<m tp="838" tm="1" vid="v1" cid="c9" na="N"/>)",
         {"OnGetContactDetail(card c9, true)"},
         "card c9/N, memo '', chats [m2 m3], details {m2:s2}, current 'old' 5"},
        {"838 invalid card",
         R"(<m tp="838" tm="1" vid="v1" cid="0" na="N"/>)",
         {"OnGetContactDetail(card 0, true)"},
         "card /Old, memo '', chats [m2 m3], details {m2:s2}, current 'old' 5"},
        {"838 for no known visitor",
         R"(<m tp="838" tm="1" vid="vx" cid="c9"/>)",
         {"OnGetContactDetail(card c9, true)"},
         kUnchanged},
        {"840 invalid chat id", R"(<m tp="840" tm="1" mid="0" gra="1"/>)", {}, kUnchanged},
        {"840 a related chat",
         R"(<m tp="840" tm="1" mid="m3" sbj="S3" gra="2"/>)",
         {"OnGetChatDetail(chat m3, true)"},
         "card c0/Old, memo '', chats [m2 m3], details {m2:s2 m3:S3}, current 'old' 5"},
        {"840 the current chat",
         R"(<m tp="840" tm="1" mid="m1" sbj="Now" gra="2"/>)",
         {"OnGetChatDetail(chat m1, true)"},
         "card c0/Old, memo '', chats [m2 m3], details {m2:s2}, current 'Now' 2"},
        {"841 related: the current chat left out",
         R"(<m tp="841" tm="1" vid="v1" act="1" rn="3" pn="10"><r mid="m1"/><r mid="m5"/><r mid="m6"/></m>)",
         {"OnListChatResult(2, 1, [m5 m6], 'v1', 0, true)"},
         "card c0/Old, memo '', chats [m5 m6], details {}, current 'old' 5"},
        {"841 related for a visitor gone",
         R"(<m tp="841" tm="1" vid="vx" act="5" rn="1"><r mid="m5"/></m>)",
         {"OnListChatResult(1, 1, [], 'vx', 0, true)"},
         kUnchanged},
        {"841 search: current and related chats left out",
         R"(<m tp="841" tm="1" vid="v1" act="3" rn="3" pn="2"><r mid="m2"/><r mid="m1"/><r mid="m8"/></m>)",
         {"OnSearchChatResult(1, 1, [m8], 0, true)"},
         kUnchanged},
        {"841 without pn",
         R"(<m tp="841" tm="1" vid="vx" act="4" cpn="x"><r mid="m7"/></m>)",
         {"OnSearchChatResult(1, 1, [m7], 0, true)"},
         kUnchanged},
        {"841 last row dropped",
         R"(<m tp="841" tm="1" vid="v1" act="4" rn="1"><r mid="-1"/></m>)",
         {"OnSearchChatResult(0, 0, [], 0, true)"},
         kUnchanged},
        {"841 unknown act", R"(<m tp="841" tm="1" vid="v1" act="x"><r mid="m7"/></m>)", {}, kUnchanged},
    };
    // A page size that cannot divide is expected to end differently by type: 839 without pn, or
    // with pn 0, reports 0 pages, while 841 without pn reports 1 page for its one row. Keep this
    // difference in mind before merging the two calculations.
    ExpectAlikeBothWays(rows);
}

// Page and record numbers at the integer edges: read into range, so no count or step can overflow.
TEST_F(CRMResultTest, PagingNumbersAtTheIntegerEdgesAreTakenIntoRange)
{
    // A page number is held between 0 and 2147483646, one below the largest integer, so that a
    // step to the next page still fits. A negative count becomes 0 and stays 0 when a row is
    // dropped, where -2147483648 less one would overflow.
    const std::vector<Row> rows{
        {"841 related on the largest page",
         R"(<m tp="841" tm="1" vid="v1" act="1" rn="25" pn="10" cpn="2147483647"><r mid="m5"/></m>)",
         {"OnListChatResult(25, 3, [m5], 'v1', 2147483646, true)"},
         "card c0/Old, memo '', chats [m5], details {}, current 'old' 5"},
        {"841 related on the smallest page",
         R"(<m tp="841" tm="1" vid="v1" act="1" rn="25" pn="10" cpn="-2147483648"><r mid="m5"/></m>)",
         {"OnListChatResult(25, 3, [m5], 'v1', 0, true)"},
         "card c0/Old, memo '', chats [m5], details {}, current 'old' 5"},
        {"841 related: the smallest count and the current chat dropped",
         R"(<m tp="841" tm="1" vid="v1" act="1" rn="-2147483648" pn="10" cpn="-1"><r mid="m1"/></m>)",
         {"OnListChatResult(0, 0, [], 'v1', 0, true)"},
         "card c0/Old, memo '', chats [], details {}, current 'old' 5"},
        {"841 search: the smallest count and a row dropped",
         R"(<m tp="841" tm="1" vid="v1" act="4" rn="-2147483648" pn="10"><r mid="-1"/></m>)",
         {"OnSearchChatResult(0, 0, [], 0, true)"},
         kUnchanged},
        {"841 search: the largest counts stay",
         R"(<m tp="841" tm="1" vid="v1" act="4" rn="2147483647" pn="1" cpn="2147483646"><r mid="m7"/></m>)",
         {"OnSearchChatResult(2147483647, 2147483647, [m7], 2147483646, true)"},
         kUnchanged},
        {"841 search: the largest count, a row dropped, the smallest page size",
         R"(<m tp="841" tm="1" vid="v1" act="4" rn="2147483647" pn="-2147483648"><r mid="-1"/></m>)",
         {"OnSearchChatResult(2147483646, 1, [], 0, true)"},
         kUnchanged},
        {"839 search: the smallest count and page",
         R"(<m tp="839" tm="1" vid="v1" act="4" rn="-2147483648" pn="10" cpn="-2147483648"><r cid="c1"/></m>)",
         {"OnSearchContactResult(0, 0, [c1], 0, true)"},
         kUnchanged},
        {"839 search: the largest page size and page",
         R"(<m tp="839" tm="1" vid="v1" act="4" rn="5" pn="2147483647" cpn="2147483647"><r cid="c1"/></m>)",
         {"OnSearchContactResult(5, 1, [c1], 2147483646, true)"},
         kUnchanged},
    };
    // Pages are rounded up: 25 records at 10 a page make 3. With 5 records and a page size of
    // 2147483647 the answer is 1, though adding the two numbers first would already overflow.
    ExpectAlikeBothWays(rows);
}

// A polled pick list replaces the manager's, as a reply does.
TEST_F(CRMResultTest, PolledPickListsReplaceTheManagersLists)
{
    // The blank entry is left out, but the spaces around B are kept: blankness decides whether an
    // entry stays, and its text is not trimmed.
    AsPolled(R"(<m tp="836" tm="1"><s>A</s><s>  </s><s> B </s></m>)");
    AsPolled(R"(<m tp="837" tm="1"><s>C</s></m>)");
    EXPECT_EQ(manager->GetChatSubjectList(), (Quorlex::CRMTextList{"A", " B "}));
    EXPECT_EQ(manager->GetContactCategoryList(), (Quorlex::CRMTextList{"C"}));
}

// Times: a missing or malformed one is the epoch, for that field alone; memos get CR LF.
TEST_F(CRMResultTest, CardFieldsReadTimesAndMemos)
{
    // Too large for 32 bits, so a time cut to an int on the way would fail the comparisons below.
    constexpr std::int64_t kCreated = 1705300000000;
    Quorlex::GetContactDetailResult result;
    // Only loaded and never processed, so the fields are checked as they were read, before any
    // model is involved. The line feed is written as a character reference because XML turns a
    // literal one inside an attribute into a space.
    Quorlex::LoadResult(result, Document(R"(<m tp="838" tm="1" vid="v1" cid="c1" ctm=")" + std::to_string(kCreated) +
                                         R"(" mtm="" memo="a&#10;b"/>)"));
    EXPECT_EQ(result.card.ctm, Quorlex::UnixDateTimeHelper::UnixTimeToDateTime(kCreated));
    EXPECT_TRUE(Quorlex::UnixDateTimeHelper::IsNoTime(result.card.mtm));
    EXPECT_EQ(result.card.memo, u"a\r\nb");

    // The bad field is now the other one: ctm fails as a whole, not read as 12, and mtm after it
    // must still be read.
    Quorlex::GetContactDetailResult badTime;
    Quorlex::LoadResult(
        badTime, Document(R"(<m tp="838" tm="1" cid="c1" ctm="12x" mtm=")" + std::to_string(kCreated) + R"("/>)"));
    EXPECT_TRUE(Quorlex::UnixDateTimeHelper::IsNoTime(badTime.card.ctm));
    EXPECT_EQ(badTime.card.mtm, Quorlex::UnixDateTimeHelper::UnixTimeToDateTime(kCreated));
}

// What cannot be read as a result fails; an 841's own trouble never does.
TEST_F(CRMResultTest, UnreadableRepliesFail)
{
    // Three stages of failure: text that is no XML, a root without a message element, and a
    // message that carries nothing but tm.
    for (const std::u16string& reply :
         {std::u16string(u"error"), std::u16string(u"<content/>"), std::u16string(u"<content><m tm='1'/></content>")}) {
        // A new object for each reply, so nothing left by a failed load can affect the next.
        Quorlex::GetContactDetailResult card;
        EXPECT_ANY_THROW(Quorlex::LoadResult(card, reply)) << N(reply);
    }
    Quorlex::GetChatDetailResult chat;
    // A gra that is no number makes the whole 840 fail, whereas the 841 row above with cpn "x" is
    // still reported, as page 0.
    EXPECT_ANY_THROW(Quorlex::LoadResult(chat, Document(R"(<m tp="840" tm="1" mid="m1" gra="x"/>)")));
    Quorlex::ListChatDescResult chats;
    // Neither rn nor pn is present, yet the load must succeed and keep the row.
    EXPECT_NO_THROW(Quorlex::LoadResult(chats, Document(R"(<m tp="841" tm="1" vid="v1" act="1"><r mid="m5"/></m>)")));
    EXPECT_EQ(chats.rows.size(), 1U);
}

} // namespace
