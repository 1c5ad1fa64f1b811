// What each customer-record command puts on the wire: path, method and the exact body.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "crm/commands/lmu333updatecontact.h"
#include "crm/commands/lmu334listcontact.h"
#include "crm/commands/lmu335updatechat.h"
#include "crm/commands/lmu336listchat.h"
#include "crm/commands/lmu337listchatsubject.h"
#include "crm/commands/lmu411updatechatsubject.h"
#include "platform/datetime.h"
#include "crmfixture.h"

namespace {

using namespace CRMTesting;
using Quorlex::CRMCommand;
using Quorlex::ListChat;
using Quorlex::ListContact;
using Quorlex::UpdateChat;
using Quorlex::UpdateContact;

// Only the path is fixed here; the command number travels in the query as "cmd=N", and the rows
// for 411 and 412 use the manager path.
constexpr char kOperatorServer[] = "/quorlex/OperatorServer";
constexpr char kManagerServer[] = "/quorlex/OperatorManagerServer";

// The values exercise the encoding: the blank in the e-mail becomes %20 while "@" stays, the line
// break becomes %0D%0A, and each Chinese character becomes three escaped UTF-8 bytes. Fields left
// unset show up in a save as empty values.
ContactDetail Card()
{
    ContactDetail card;
    card.cid = u"c9";
    card.na = u"\u5F20\u4E09"; // two Chinese characters
    card.em = u"a b@x.cn";
    card.memo = u"l1\r\nl2";
    return card;
}

// The fields reach the wire under other names: mid as msgid, cid as contactid, sbj as subject, gra
// as grade, em as chateremail and memo as comment.
ChatDetail Chat()
{
    ChatDetail chat;
    chat.mid = u"m1";
    chat.cid = u"c1";
    chat.sbj = u"\u552E\u524D";
    chat.gra = 4;
    chat.em = u"e";
    chat.memo = u"x";
    chat.flag = u"f";
    return chat;
}

// The optional fill runs last, so a row can override the defaults set here. An omitted one is an
// empty std::function, which must be tested first because calling it would throw.
std::unique_ptr<CRMCommand> Contact(std::int32_t action, std::function<void(UpdateContact&)> fill = {})
{
    auto command = std::make_unique<UpdateContact>();
    command->action = action;
    command->visitorId = "v1";
    command->cookieId = "k1";
    command->card = Card();
    if (fill)
        fill(*command);
    return command;
}

// Leaves pageNumber alone, which is why the search by fields expects pagenumber=0 unless a row
// sets another page.
std::unique_ptr<CRMCommand> Contacts(std::int32_t action, std::function<void(ListContact&)> fill = {})
{
    auto command = std::make_unique<ListContact>();
    command->action = action;
    command->visitorId = "v1";
    command->cookieId = "k1";
    if (fill)
        fill(*command);
    return command;
}

// Every field is filled whatever the action, so the exact bodies also prove what is left out:
// newcontactid goes only with action 2, and the visitor id with none of the five.
std::unique_ptr<CRMCommand> ChatUpdate(std::int32_t action)
{
    auto command = std::make_unique<UpdateChat>();
    command->action = action;
    command->visitorId = "v1";
    command->cookieId = "k1";
    command->newContactId = "c2";
    command->chat = Chat();
    return command;
}

// Page 1 is set for all actions, yet the detail request, action 2, must not send it.
std::unique_ptr<CRMCommand> Chats(std::int32_t action, std::function<void(ListChat&)> fill = {})
{
    auto command = std::make_unique<ListChat>();
    command->action = action;
    command->visitorId = "v1";
    command->cookieId = "k1";
    command->pageNumber = 1;
    if (fill)
        fill(*command);
    return command;
}

// One command and the request expected from it. The command is built by a function so that it
// comes into being when its row runs, inside the running fixture.
struct Row
{
    const char* name;
    std::function<std::unique_ptr<CRMCommand>()> make;
    const char* method;
    const char* path;
    int number;
    std::string body;
};

// Adds nothing to the base; a fixture class of its own gives these tests their own suite name.
class CRMCommandRequestTest : public CRMTest
{
};

// Keys in byte order, every value URL-encoded as UTF-8 (a blank as %20, CR LF as %0D%0A), each field
// followed by "&"; a time at midnight goes as a date alone; list entries are XML-escaped in their items.
TEST_F(CRMCommandRequestTest, SendsPathMethodAndExactBody)
{
    // Shared by save and save as new, which differ only in the action. The action can simply be
    // put in front because "action" sorts before "address1". The card's id c9 is in neither body.
    const std::string savedCard = "address1=&address2=&category=&city=&cookieid=k1&country=&email=a%20b@x.cn&flag=&"
                                  "gender=&homepage=&memo=l1%0D%0Al2&msn=&name=%E5%BC%A0%E4%B8%89&nickname=&phone1=&"
                                  "phone2=&province=&qq=&visitorid=v1&";
    // An action the command does not know, 9 here, still sends a request, but with the action as
    // its only field.
    const std::vector<Row> rows{
        {"333 save", [] { return Contact(1); }, "POST", kOperatorServer, 333, "action=1&" + savedCard},
        {"333 save as new", [] { return Contact(4); }, "POST", kOperatorServer, 333, "action=4&" + savedCard},
        {"333 give card", [] { return Contact(2); }, "POST", kOperatorServer, 333,
         "action=2&cookieid=k1&newcontactid=c9&visitorid=v1&"},
        {"333 take card", [] { return Contact(3); }, "POST", kOperatorServer, 333,
         "action=3&cookieid=k1&visitorid=v1&"},
        {"333 memo",
         [] {
             return Contact(5, [](UpdateContact& c) {
                 c.userId = "u 1";
                 // This is the command's own memo, not the card's, which holds the two-line text.
                 // Its "&" and "=" must go as %26 and %3D, or the server would split the value.
                 c.memo = "m&=";
             });
         },
         "POST", kOperatorServer, 333, "action=5&cookieid=k1&memo=m%26%3D&userid=u%201&visitorid=v1&"},
        {"333 unknown action", [] { return Contact(9); }, "POST", kOperatorServer, 333, "action=9&"},
        {"334 visitor's card", [] { return Contacts(1); }, "POST", kOperatorServer, 334,
         "action=1&cookieid=k1&visitorid=v1&"},
        {"334 one card", [] { return Contacts(2, [](ListContact& c) { c.contactId = "c9"; }); }, "POST",
         kOperatorServer, 334, "action=2&contactid=c9&"},
        {"334 for visitor",
         [] {
             return Contacts(3, [](ListContact& c) {
                 c.ip = "1.2.3.4";
                 c.pageNumber = 2;
             });
         },
         "POST", kOperatorServer, 334, "action=3&cookieid=k1&ip=1.2.3.4&pagenumber=2&visitorid=v1&"},
        {"334 by fields",
         [] {
             return Contacts(4, [](ListContact& c) {
                 // In a search by fields na goes as name, ph1 as phone and cop as createoperator;
                 // search fields left blank are still sent with empty values. The nickname in nna
                 // is filled only to show that it stays out of the body.
                 c.condition.na = u"A";
                 c.condition.ph1 = u"123";
                 c.condition.cop = u"op";
                 c.condition.nna = u"not sent";
             });
         },
         "POST", kOperatorServer, 334,
         "action=4&address=&category=&createoperator=op&email=&homepage=&memo=&modifyoperator=&name=A&"
         "pagenumber=0&phone=123&visitorid=v1&"},
        {"334 memo",
         [] {
             return Contacts(5, [](ListContact& c) {
                 // Replaces the "v1" that the helper has already set. The cookie id it also set
                 // does not belong to this action and is absent from the body.
                 c.visitorId = "abc";
                 c.userId = "u 1";
             });
         },
         "POST", kOperatorServer, 334, "action=5&userid=u%201&visitorid=abc&"},
        {"335 save", [] { return ChatUpdate(1); }, "POST", kOperatorServer, 335,
         "action=1&chateremail=e&comment=x&contactid=c1&flag=f&grade=4&msgid=m1&subject=%E5%94%AE%E5%89%8D&"},
        {"335 move", [] { return ChatUpdate(2); }, "POST", kOperatorServer, 335,
         "action=2&contactid=c1&msgid=m1&newcontactid=c2&"},
        {"335 untie", [] { return ChatUpdate(3); }, "POST", kOperatorServer, 335, "action=3&contactid=c1&msgid=m1&"},
        {"335 relate", [] { return ChatUpdate(4); }, "POST", kOperatorServer, 335,
         "action=4&contactid=c1&cookieid=k1&msgid=m1&"},
        {"335 evaluate", [] { return ChatUpdate(5); }, "POST", kOperatorServer, 335,
         "action=5&chateremail=e&comment=x&cookieid=k1&flag=f&grade=4&msgid=m1&subject=%E5%94%AE%E5%89%8D&"},
        {"336 related", [] { return Chats(1); }, "POST", kOperatorServer, 336,
         "action=1&cookieid=k1&pagenumber=1&visitorid=v1&"},
        {"336 detail", [] { return Chats(2, [](ListChat& c) { c.chatId = "m1"; }); }, "POST", kOperatorServer, 336,
         "action=2&msgid=m1&"},
        {"336 for visitor", [] { return Chats(3, [](ListChat& c) { c.ip = "1.2.3.4"; }); }, "POST", kOperatorServer,
         336, "action=3&cookieid=k1&ip=1.2.3.4&pagenumber=1&visitorid=v1&"},
        {"336 by fields",
         [] {
             return Chats(4, [](ListChat& c) {
                 c.condition.sbj = u"S";
                 // A date without a time is midnight, so it goes as 2024-01-15 alone, while the
                 // end time below goes in full, with its blank as %20 and its colons unescaped.
                 c.condition.adt = Platform::EncodeDate(2024, 1, 15);
                 c.condition.edt = Platform::EncodeDateTime(2024, 1, 15, 13, 5, 9, 0);
                 c.condition.ip = u"not sent";
             });
         },
         "POST", kOperatorServer, 336,
         "action=4&address=&chatcontent=&comment=&fromtime=2024-01-15&pagenumber=1&subject=S&"
         "totime=2024-01-15%2013:05:09&visitorid=v1&"},
        {"336 user's chats", [] { return Chats(5, [](ListChat& c) { c.userId = "u1"; }); }, "POST", kOperatorServer,
         336, "action=5&pagenumber=1&userid=u1&visitorid=v1&"},
        {"337", [] { return std::make_unique<Quorlex::ListChatSubject>(); }, "GET", kOperatorServer, 337, ""},
        {"338", [] { return std::make_unique<Quorlex::ListCardCategory>(); }, "GET", kOperatorServer, 338, ""},
        {"411",
         [] {
             return std::make_unique<Quorlex::UpdateChatSubject>(Quorlex::CRMTextList{"A", "B"});
         },
         "POST", kManagerServer, 411, "msgContent=%3Citem%3EA%3C/item%3E%3Citem%3EB%3C/item%3E&"},
        {"411 empty", [] { return std::make_unique<Quorlex::UpdateChatSubject>(Quorlex::CRMTextList{}); }, "POST",
         kManagerServer, 411, "msgContent=&"},
        {"412 markup",
         [] {
             // Two encodings apply in order, XML first and URL second: "a<b" becomes "a&lt;b" and
             // then "a%26lt;b". The other order would leave the server with markup it could not
             // tell from the item tags.
             return std::make_unique<Quorlex::UpdateContactCategory>(Quorlex::CRMTextList{"a<b", "R&D"});
         },
         "POST", kManagerServer, 412, "msgContent=%3Citem%3Ea%26lt;b%3C/item%3E%3Citem%3ER%26amp;D%3C/item%3E&"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Drops the earlier rows' requests, so that the count below is this row's alone.
        server.ClearRequests();
        // The temporary command lives until the end of this statement, after Send has returned.
        // Nothing is pumped before the requests are read, so the request must have arrived by
        // then.
        row.make()->Send();
        const std::vector<ChatSim::RecordedRequest> requests = server.Requests();
        // A fatal check, since the lines below index the first request; a failure here also ends
        // the remaining rows.
        ASSERT_EQ(requests.size(), 1U);
        EXPECT_EQ(requests[0].method, row.method);
        EXPECT_EQ(requests[0].path, row.path);
        // The number is expected in the query for POST and GET alike, and the comparison is exact,
        // so no other query parameter may appear.
        EXPECT_EQ(requests[0].query, "cmd=" + std::to_string(row.number));
        EXPECT_EQ(requests[0].body, row.body);
        // The id that Restart gave the agent; the commands are not handed it, so they have to
        // fetch it themselves.
        EXPECT_EQ(requests[0].sessionId, "S-1");
    }
}

} // namespace
