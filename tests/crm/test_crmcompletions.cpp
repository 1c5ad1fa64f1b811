// How each command's completion judges its reply: the events it fires and what it leaves in the model,
// with the visitor present and gone.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "crm/commands/lmu333updatecontact.h"
#include "crm/commands/lmu334listcontact.h"
#include "crm/commands/lmu335updatechat.h"
#include "crm/commands/lmu336listchat.h"
#include "crm/commands/lmu337listchatsubject.h"
#include "crm/commands/lmu411updatechatsubject.h"
#include "crmfixture.h"

namespace {

using namespace CRMTesting;
using Quorlex::CRMCommand;
using Quorlex::ListChat;
using Quorlex::ListContact;
using Quorlex::UpdateChat;
using Quorlex::UpdateContact;

// Both id and name differ from the prepared card c0/Old, so the model shows whether the card in
// the reply was taken over.
const std::u16string kCard = u"<c><m tp='838' tm='1' vid='v1' cid='c9' na='New'/></c>";
const std::u16string kMemo = u"<c><m tp='0' tm='1' uid='u1' memo='hello'/></c>";
// The two rows m5 and m6 share no id with the prepared m2 and m3, which tells a replaced list from
// a merged one.
const std::u16string kChats =
    u"<c><m tp='841' tm='1' vid='v1' act='1' rn='2' pn='10'><r mid='m5'/><r mid='m6'/></m></c>";
// Holds a plain entry, one of blanks only and one with blanks around it; the expected result is
// "A" and " B ".
const std::u16string kSubjects = u"<c><m tp='836' tm='1'><s>A</s><s>  </s><s> B </s></m></c>";
// Well-formed XML with no message inside. The completions treat it as a failure, unlike "0" or an
// empty reply, which can mean that there is nothing to list.
const std::u16string kNoMessage = u"<c/>";

// Card and memo are both filled for every action, so the model shows which of them the action
// stores: a save takes the card and leaves the memo, and action 5 does the reverse.
std::unique_ptr<CRMCommand> Contact(std::int32_t action)
{
    auto command = std::make_unique<UpdateContact>();
    command->action = action;
    command->visitorId = "v1";
    command->cookieId = "k1";
    command->card.cid = u"c9";
    command->card.na = u"New";
    command->memo = "m";
    return command;
}

// Sets no contact id, so a card that does not come is reported with the id -1, even when the
// action asks for one card.
std::unique_ptr<CRMCommand> Contacts(std::int32_t action)
{
    auto command = std::make_unique<ListContact>();
    command->action = action;
    command->visitorId = "v1";
    return command;
}

// One card asked for by its id.
std::unique_ptr<CRMCommand> OneCard(const char* contactId)
{
    auto command = std::make_unique<ListContact>();
    command->action = ListContact::ACTION_GET_CONTACT;
    // The id comes back in the failure event as "card c7", so a listener can tell which request
    // failed. No visitor is set.
    command->contactId = contactId;
    return command;
}

// The chat id picks the case: m1 is the visitor's current chat, m2 is related and fetched, m3 is
// related but not fetched, and m9 is unknown to the model. Grade 3 differs from the prepared
// model's 5, so an applied evaluation is visible.
std::unique_ptr<CRMCommand> ChatUpdate(std::int32_t action, const char16_t* chatId, const char16_t* subject = u"S")
{
    auto command = std::make_unique<UpdateChat>();
    command->action = action;
    command->visitorId = "v1";
    command->chat.mid = chatId;
    command->chat.sbj = subject;
    command->chat.gra = 3;
    return command;
}

// The id m9 is not among the prepared chats, so a failed detail that names it must have taken it
// from the command.
std::unique_ptr<CRMCommand> Chats(std::int32_t action)
{
    auto command = std::make_unique<ListChat>();
    command->action = action;
    command->visitorId = "v1";
    command->chatId = "m9";
    return command;
}

// One reply given to one command, with the events and the model it must leave. The model is
// compared as a single line of text, so a change to a part that should have stayed put fails too.
struct Row
{
    const char* name;
    std::function<std::unique_ptr<CRMCommand>()> make;
    std::u16string reply;
    // When false, the agent has no visitors at all, as when the visitor left while the command was
    // under way.
    bool visitorPresent;
    Strings events;
    // The visitor's card, memo, related chats, fetched details and current chat; "" without visitor.
    std::string model;
};

// A suite name of its own over the shared fixture, with no added state.
class CRMCompletionTest : public CRMTest
{
};

// An update succeeds on "1"; "0", an error or an empty reply leaves the model as it was. Saving a
// new card also takes the reply as the card's id, so "1" gives card 1/New. Giving a card is the
// exception: it needs a card in the reply, and there even "1" is a failure. With the visitor gone
// the result is still reported, but no model is touched.
TEST_F(CRMCompletionTest, EventsAndModelByReply)
{
    // For reads, "0" and an empty reply mean "none": a visitor's card or a search then succeeds
    // with card -1 or an empty list. One card or chat asked for by id must exist, so the same
    // replies are failures there. A memo read answered with "0" fires nothing. A list of related
    // chats replaces the old rows and drops the fetched details, while "0" leaves both in place.
    const std::vector<Row> rows{
        {"save, 1",
         [] { return Contact(1); },
         u"1",
         true,
         {"OnSaveContactDone('v1', true, 1)"},
         "card c9/New, memo '', chats [m2 m3], details {m2:s2}, current 'old' 5"},
        {"save, 0", [] { return Contact(1); }, u"0", true, {"OnSaveContactDone('v1', false, 1)"}, kUnchanged},
        {"save, error", [] { return Contact(1); }, u"error", true, {"OnSaveContactDone('v1', false, 1)"}, kUnchanged},
        {"save, empty", [] { return Contact(1); }, u"", true, {"OnSaveContactDone('v1', false, 1)"}, kUnchanged},
        {"save, gone", [] { return Contact(1); }, u"1", false, {"OnSaveContactDone('v1', true, 1)"}, ""},
        {"give card, card",
         [] { return Contact(2); },
         kCard,
         true,
         {"OnGetContactDetail(card c9, true)", "OnRelateContactDone(true)"},
         "card c9/New, memo '', chats [m2 m3], details {m2:s2}, current 'old' 5"},
        {"give card, error", [] { return Contact(2); }, u"error", true, {"OnRelateContactDone(false)"}, kUnchanged},
        {"give card, 1", [] { return Contact(2); }, u"1", true, {"OnRelateContactDone(false)"}, kUnchanged},
        {"give card, 0", [] { return Contact(2); }, u"0", true, {"OnRelateContactDone(false)"}, kUnchanged},
        {"give card, gone", [] { return Contact(2); }, kCard, false, {"OnRelateContactDone(true)"}, ""},
        {"give card, gone, error", [] { return Contact(2); }, u"error", false, {"OnRelateContactDone(false)"}, ""},
        {"take card, 1",
         [] { return Contact(3); },
         u"1",
         true,
         {"OnDeleteContactRelationDone(true)"},
         "card /, memo '', chats [m2 m3], details {m2:s2}, current 'old' 5"},
        {"take card, 0", [] { return Contact(3); }, u"0", true, {"OnDeleteContactRelationDone(false)"}, kUnchanged},
        {"save new, 1",
         [] { return Contact(4); },
         u"1",
         true,
         {"OnSaveNewContactDone('v1', true)"},
         "card 1/New, memo '', chats [m2 m3], details {m2:s2}, current 'old' 5"},
        {"save new, error",
         [] { return Contact(4); },
         u"error",
         true,
         {"OnSaveNewContactDone('v1', false)"},
         kUnchanged},
        {"memo, 1",
         [] { return Contact(5); },
         u"1",
         true,
         {"OnSaveContactDone('v1', true, 5)"},
         "card c0/Old, memo 'm', chats [m2 m3], details {m2:s2}, current 'old' 5"},
        {"memo, 0", [] { return Contact(5); }, u"0", true, {"OnSaveContactDone('v1', false, 5)"}, kUnchanged},
        {"visitor's card, card",
         [] { return Contacts(1); },
         kCard,
         true,
         {"OnGetContactDetail(card c9, true)"},
         "card c9/New, memo '', chats [m2 m3], details {m2:s2}, current 'old' 5"},
        {"visitor's card, 0",
         [] { return Contacts(1); },
         u"0",
         true,
         {"OnGetContactDetail(card -1, true)"},
         kUnchanged},
        {"visitor's card, empty",
         [] { return Contacts(1); },
         u"",
         true,
         {"OnGetContactDetail(card -1, true)"},
         kUnchanged},
        {"visitor's card, error",
         [] { return Contacts(1); },
         u"error",
         true,
         {"OnGetContactDetail(card -1, false)"},
         kUnchanged},
        {"one card, no message",
         [] { return Contacts(2); },
         kNoMessage,
         true,
         {"OnGetContactDetail(card -1, false)"},
         kUnchanged},
        {"one card, 0",
         [] { return OneCard("c7"); },
         u"0",
         true,
         {"OnGetContactDetail(card c7, false)"},
         kUnchanged},
        {"one card, empty",
         [] { return OneCard("c7"); },
         u"",
         true,
         {"OnGetContactDetail(card c7, false)"},
         kUnchanged},
        {"card search, 0",
         [] { return Contacts(3); },
         u"0",
         true,
         {"OnSearchContactResult(0, 0, [], 0, true)"},
         kUnchanged},
        {"card search, error",
         [] { return Contacts(4); },
         u"error",
         true,
         {"OnSearchContactResult(0, 0, [], 0, false)"},
         kUnchanged},
        {"memo, read", [] { return Contacts(5); }, kMemo, true, {"OnGetMemo(memo u1 hello, true)"}, kUnchanged},
        {"memo, 0", [] { return Contacts(5); }, u"0", true, {}, kUnchanged},
        {"memo, error", [] { return Contacts(5); }, u"error", true, {"OnGetMemo(no memo, false)"}, kUnchanged},
        {"save chat, 1",
         [] { return ChatUpdate(1, u"m2"); },
         u"1",
         true,
         {"OnSaveChatDone('m2', true)"},
         "card c0/Old, memo '', chats [m2 m3], details {m2:S}, current 'old' 5"},
        {"save chat, error",
         [] { return ChatUpdate(1, u"m2"); },
         u"error",
         true,
         {"OnSaveChatDone('m2', false)"},
         kUnchanged},
        {"move chat, 1",
         [] { return ChatUpdate(2, u"m2"); },
         u"1",
         true,
         {"OnRelateChatToContactDone('v1', 'm2', true)"},
         "card c0/Old, memo '', chats [m3], details {}, current 'old' 5"},
        {"move chat, 0",
         [] { return ChatUpdate(2, u"m2"); },
         u"0",
         true,
         {"OnRelateChatToContactDone('v1', 'm2', false)"},
         kUnchanged},
        {"move chat, gone",
         [] { return ChatUpdate(2, u"m2"); },
         u"1",
         false,
         {"OnRelateChatToContactDone('', 'm2', true)"},
         ""},
        {"untie chat, 1",
         [] { return ChatUpdate(3, u"m3"); },
         u"1",
         true,
         {"OnDeleteChatRelationDone('v1', 'm3', true)"},
         "card c0/Old, memo '', chats [m2], details {m2:s2}, current 'old' 5"},
        {"relate chat, 1",
         [] { return ChatUpdate(4, u"m9"); },
         u"1",
         true,
         {"OnRelateChatDone('v1', true, row m9, chat m9)"},
         "card c0/Old, memo '', chats [m2 m3 m9], details {m2:s2 m9:S}, current 'old' 5"},
        {"relate chat, 0",
         [] { return ChatUpdate(4, u"m9"); },
         u"0",
         true,
         {"OnRelateChatDone('v1', false, row m9, chat m9)"},
         kUnchanged},
        {"relate chat, gone",
         [] { return ChatUpdate(4, u"m9"); },
         u"1",
         false,
         {"OnRelateChatDone('', true, row -1, chat m9)"},
         ""},
        {"evaluate, no subject",
         [] { return ChatUpdate(5, u"m1", u""); },
         u"1",
         true,
         {"OnEvaluateChatDone('m1', true)"},
         "card c0/Old, memo '', chats [m2 m3], details {m2:s2}, current ' ' 3"},
        {"evaluate, other chat",
         [] { return ChatUpdate(5, u"m2"); },
         u"1",
         true,
         {"OnEvaluateChatDone('m2', true)"},
         kUnchanged},
        {"evaluate, empty",
         [] { return ChatUpdate(5, u"m1"); },
         u"",
         true,
         {"OnEvaluateChatDone('m1', false)"},
         kUnchanged},
        {"related chats, list",
         [] { return Chats(1); },
         kChats,
         true,
         {"OnListChatResult(2, 1, [m5 m6], 'v1', 0, true)"},
         "card c0/Old, memo '', chats [m5 m6], details {}, current 'old' 5"},
        {"related chats, 0",
         [] { return Chats(1); },
         u"0",
         true,
         {"OnListChatResult(0, 0, [], '', 0, true)"},
         kUnchanged},
        {"related chats, error",
         [] { return Chats(5); },
         u"error",
         true,
         {"OnListChatResult(0, 0, [], 'v1', 0, false)"},
         kUnchanged},
        // A detail that does not come names the chat asked for.
        {"chat detail, 0", [] { return Chats(2); }, u"0", true, {"OnGetChatDetail(chat m9, false)"}, kUnchanged},
        {"chat detail, empty", [] { return Chats(2); }, u"", true, {"OnGetChatDetail(chat m9, false)"}, kUnchanged},
        {"chat detail, error",
         [] { return Chats(2); },
         u"error",
         true,
         {"OnGetChatDetail(chat m9, false)"},
         kUnchanged},
        {"chat search, empty",
         [] { return Chats(3); },
         u"",
         true,
         {"OnSearchChatResult(0, 0, [], 0, true)"},
         kUnchanged},
        {"chat search, error",
         [] { return Chats(4); },
         u"error",
         true,
         {"OnSearchChatResult(0, 0, [], 0, false)"},
         kUnchanged},
    };
    // The rows change the model, so none may see what an earlier one left; their order does not
    // matter.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Has to come before PrepareVisitor, because it replaces the agent that owns the visitors.
        Restart();
        if (row.visitorPresent)
            PrepareVisitor();
        // Discards whatever fired during the setup, so that only the completion's own events are
        // compared.
        events->Take();
        // Made after the restart. The command is handed neither manager nor agent, so its
        // completion has to find the ones alive now.
        std::unique_ptr<CRMCommand> command = row.make();
        // The reply is planted and the completion called directly, without Send, so no request,
        // command thread or message pumping is involved and the events must have fired when the
        // call returns.
        command->reply = row.reply;
        command->OnSendDone();
        // Compares the whole list, so a missing, extra or reordered event fails. Giving a card
        // must report the card before the relation, for example.
        EXPECT_EQ(events->Take(), row.events);
        EXPECT_EQ(Model(), row.model);
    }
}

// A card that cannot be read names the visitor it was asked for, so a pane can tell whose it was.
TEST_F(CRMCompletionTest, AFailedCardNamesTheVisitorAskedFor)
{
    ContactDetail failed;
    // Starts as true so that the check for false also proves that the handler ran.
    bool ok = true;
    // The recorder writes a card as its cid alone, so the vid has to be read from the card itself.
    // The handler refers to locals of this test and is only good while the body runs.
    manager->OnGetContactDetail = [&](ContactDetail card, bool success) {
        failed = card;
        ok = success;
    };
    // No visitor has been added in this test, so "v1" can only come from the command, not from the
    // model.
    std::unique_ptr<CRMCommand> command = Contacts(1);
    command->reply = u"error";
    command->OnSendDone();
    EXPECT_FALSE(ok);
    EXPECT_EQ(N(failed.vid), "v1");
    EXPECT_EQ(N(failed.cid), "-1");
}

// A pick list is replaced by a readable reply (blank entries left out, the others untrimmed), emptied by
// an empty answer, kept when the reply cannot be read; an upload replaces it only on success.
TEST_F(CRMCompletionTest, PickListsByReply)
{
    // Pick lists belong to the manager and not to a visitor, so a row has the expected list in
    // place of a visitor flag and a model.
    struct ListRow
    {
        const char* name;
        std::function<std::unique_ptr<CRMCommand>()> make;
        std::u16string reply;
        Quorlex::CRMTextList subjects;
        Strings events;
    };
    // "X" occurs in none of the replies or uploads, so a list that was kept, emptied or replaced
    // can be told apart.
    const Quorlex::CRMTextList before{"X"};
    // The two lambdas return pointers to different command types; std::function converts both to
    // the base pointer, which lets them share one column.
    const auto list = [] { return std::make_unique<Quorlex::ListChatSubject>(); };
    // The reply to an upload says only whether it worked, so the new list, "U", has to come from
    // the command itself.
    const auto upload = [] { return std::make_unique<Quorlex::UpdateChatSubject>(Quorlex::CRMTextList{"U"}); };
    // Downloading the list fires none of the recorded events, whether it succeeds or fails; only
    // an upload reports its outcome.
    const std::vector<ListRow> rows{
        {"list", list, kSubjects, {"A", " B "}, {}},
        {"list, 0", list, u"0", {}, {}},
        {"list, empty", list, u"", {}, {}},
        {"list, error", list, u"error", before, {}},
        {"list, no message", list, kNoMessage, before, {}},
        {"upload, 1", upload, u"1", {"U"}, {"OnUpdateChatSubjectDone(true)"}},
        {"upload, error", upload, u"error", before, {"OnUpdateChatSubjectDone(false)"}},
    };
    for (const ListRow& row : rows) {
        SCOPED_TRACE(row.name);
        // The manager is not restarted between rows, so the list is put back by hand; otherwise
        // the row that empties it would decide what the next one starts from.
        manager->SetChatSubjectList(before);
        // Clears the record after the list is set, so that anything this setup might fire is not
        // counted as the command's.
        events->Take();
        std::unique_ptr<CRMCommand> command = row.make();
        command->reply = row.reply;
        command->OnSendDone();
        // An error must leave "X" here: losing the list to one unreadable reply would leave
        // nothing to pick from.
        EXPECT_EQ(manager->GetChatSubjectList(), row.subjects);
        EXPECT_EQ(events->Take(), row.events);
    }
}

} // namespace
