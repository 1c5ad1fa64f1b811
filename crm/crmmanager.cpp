/*
 * Turns each window request into a command object and hands it to the sender the manager owns.
 * Small factories set the action and the common ids, the public methods add what their action
 * needs, and Post moves the command away, so it must be complete by then. The manager publishes
 * itself through a file-level pointer, by which the completions find it again to store lists and
 * fire events. Construction installs the record results; destruction stops the commands before
 * withdrawing them.
 */
#include "crm/crmmanager.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

#include "comm/threads/crmcommandsender.h"
#include "crm/commands/lmu333updatecontact.h"
#include "crm/commands/lmu334listcontact.h"
#include "crm/commands/lmu335updatechat.h"
#include "crm/commands/lmu336listchat.h"
#include "crm/commands/lmu337listchatsubject.h"
#include "crm/commands/lmu411updatechatsubject.h"
#include "crm/crmmodel.h"
#include "crm/results/crmresult.h"
#include "platform/text.h"

namespace Kelmaride::Quorlex {

namespace {

// Does not own the manager. The constructor sets it and the destructor clears it; a manager built
// later takes the place of an earlier one.
TCRMManager* current = nullptr;

// All five card updates pass a cookie id, so it is set here; card, userId and memo keep their
// defaults unless the caller fills them.
std::unique_ptr<UpdateContact> NewUpdateContact(std::int32_t action, const std::string& visitorId,
                                                const std::string& cookieId)
{
    auto command = std::make_unique<UpdateContact>();
    command->action = action;
    command->visitorId = visitorId;
    command->cookieId = cookieId;
    return command;
}

// The cookie id is left to the caller, since fetching a card by id, searching by fields and
// reading a memo go without one.
std::unique_ptr<ListContact> NewListContact(std::int32_t action, const std::string& visitorId)
{
    auto command = std::make_unique<ListContact>();
    command->action = action;
    command->visitorId = visitorId;
    return command;
}

// The chat is copied into the command, because the command is used after the caller has returned.
std::unique_ptr<UpdateChat> NewUpdateChat(std::int32_t action, const ChatDetail& chat)
{
    auto command = std::make_unique<UpdateChat>();
    command->action = action;
    command->chat = chat;
    return command;
}

std::unique_ptr<ListChat> NewListChat(std::int32_t action, const std::string& visitorId, std::int32_t pageNumber)
{
    auto command = std::make_unique<ListChat>();
    command->action = action;
    command->visitorId = visitorId;
    command->pageNumber = pageNumber;
    return command;
}

} // namespace

// The sender exists before the body runs, and current is set before the results are installed, so
// GetInstance already works when the first result can be created.
TCRMManager::TCRMManager() : commandSender_(std::make_unique<TCRMCommandSender>())
{
    current = this;
    InstallCRMResults();
}

TCRMManager::~TCRMManager()
{
    // Must come first: completions call GetInstance, which aborts once current is null.
    StopCommands();
    // If a second manager has taken over, destroying the first leaves the pointer and the
    // installed results to the second.
    if (current == this) {
        UninstallCRMResults();
        current = nullptr;
    }
}

// The destructor calls this too, so Shutdown runs twice when the commands were stopped earlier.
void TCRMManager::StopCommands()
{
    commandSender_->Shutdown();
}

// Never returns without a manager: a call before construction or after destruction ends the
// process, so callers need no null check.
TCRMManager& TCRMManager::GetInstance()
{
    if (!current) {
        std::fputs("TCRMManager: no manager exists\n", stderr);
        std::abort();
    }
    return *current;
}

// Takes ownership. The caller's pointer is empty afterwards, so nothing may be set on the command
// once it is posted.
void TCRMManager::Post(std::unique_ptr<CRMCommand> command)
{
    commandSender_->PostCommand(std::move(command));
}

// Only the command gets the new list here; the manager's own list changes in the completion, after
// the server has accepted it.
void TCRMManager::UpdateChatSubjects(const CRMTextList& subjects)
{
    CRMModel::Log().Debug("UpdateChatSubject.Send1", "tcrmmanger  send");
    Post(std::make_unique<UpdateChatSubject>(subjects));
}

void TCRMManager::UpdateContactCategories(const CRMTextList& categories)
{
    Post(std::make_unique<UpdateContactCategory>(categories));
}

void TCRMManager::ListChatSubjects()
{
    Post(std::make_unique<ListChatSubject>());
}

void TCRMManager::ListCardCategories()
{
    Post(std::make_unique<ListCardCategory>());
}

void TCRMManager::SaveContact(const std::string& visitorId, const std::string& cookieId, const ContactDetail& card)
{
    auto command = NewUpdateContact(UpdateContact::ACTION_SAVE_CONTACT, visitorId, cookieId);
    command->card = card;
    Post(std::move(command));
}

void TCRMManager::RelateContact(const std::string& visitorId, const std::string& cookieId, const ContactDetail& card)
{
    auto command = NewUpdateContact(UpdateContact::ACTION_RELATE_CONTACT, visitorId, cookieId);
    command->card = card;
    Post(std::move(command));
}

void TCRMManager::DeleteContactRelation(const std::string& visitorId, const std::string& cookieId)
{
    Post(NewUpdateContact(UpdateContact::ACTION_DELETE_RELATION, visitorId, cookieId));
}

void TCRMManager::SaveNewContact(const std::string& visitorId, const std::string& cookieId, const ContactDetail& card)
{
    auto command = NewUpdateContact(UpdateContact::ACTION_SAVE_NEW_CONTACT, visitorId, cookieId);
    command->card = card;
    Post(std::move(command));
}

void TCRMManager::SaveMemo(const std::string& visitorId, const std::string& cookieId, const std::string& userId,
                           const std::string& memo)
{
    auto command = NewUpdateContact(UpdateContact::ACTION_SAVE_MEMO, visitorId, cookieId);
    command->userId = userId;
    command->memo = memo;
    Post(std::move(command));
}

void TCRMManager::GetVisitorContact(const std::string& visitorId, const std::string& cookieId)
{
    auto command = NewListContact(ListContact::ACTION_GET_VISITOR_CONTACT, visitorId);
    command->cookieId = cookieId;
    Post(std::move(command));
}

// The visitor id stays empty, as the card is found by its own id.
void TCRMManager::GetContact(const std::string& contactId)
{
    auto command = NewListContact(ListContact::ACTION_GET_CONTACT, {});
    command->contactId = contactId;
    Post(std::move(command));
}

void TCRMManager::SearchContactsByVisitor(const std::string& visitorId, const std::string& cookieId,
                                          const std::string& ip, std::int32_t pageNumber)
{
    auto command = NewListContact(ListContact::ACTION_SEARCH_BY_VISITOR, visitorId);
    command->cookieId = cookieId;
    command->ip = ip;
    command->pageNumber = pageNumber;
    Post(std::move(command));
}

void TCRMManager::SearchContacts(const std::string& visitorId, std::int32_t pageNumber, const ContactDetail& condition)
{
    auto command = NewListContact(ListContact::ACTION_SEARCH_BY_FIELDS, visitorId);
    command->pageNumber = pageNumber;
    command->condition = condition;
    Post(std::move(command));
}

void TCRMManager::GetMemo(const std::string& visitorId, const std::string& userId)
{
    auto command = NewListContact(ListContact::ACTION_GET_MEMO, visitorId);
    command->userId = userId;
    Post(std::move(command));
}

void TCRMManager::SaveChat(const ChatDetail& chat)
{
    // Only what a chat record stores; the times, area and content keep their defaults.
    ChatDetail stored;
    // A field newly added to ChatDetail is left out of saves until it is copied here as well.
    stored.mid = chat.mid;
    stored.cid = chat.cid;
    stored.sbj = chat.sbj;
    stored.gra = chat.gra;
    stored.em = chat.em;
    stored.memo = chat.memo;
    stored.flag = chat.flag;
    Post(NewUpdateChat(UpdateChat::ACTION_SAVE_CHAT, stored));
}

// The two ids that go into the record become UTF-16, the form ChatDetail holds; newContactId is a
// field of the command and stays UTF-8.
void TCRMManager::RelateChatToContact(const std::string& msgId, const std::string& contactId,
                                      const std::string& newContactId)
{
    ChatDetail chat;
    chat.mid = Platform::Utf8ToUtf16(msgId);
    chat.cid = Platform::Utf8ToUtf16(contactId);
    auto command = NewUpdateChat(UpdateChat::ACTION_RELATE_TO_CONTACT, chat);
    command->newContactId = newContactId;
    Post(std::move(command));
}

void TCRMManager::DeleteChatRelation(const std::string& msgId, const std::string& contactId)
{
    ChatDetail chat;
    chat.mid = Platform::Utf8ToUtf16(msgId);
    chat.cid = Platform::Utf8ToUtf16(contactId);
    Post(NewUpdateChat(UpdateChat::ACTION_DELETE_RELATION, chat));
}

// Unlike SaveChat, passes the record whole, with its times, area and content.
void TCRMManager::RelateChat(const std::string& visitorId, const std::string& cookieId, const ChatDetail& chat)
{
    auto command = NewUpdateChat(UpdateChat::ACTION_RELATE_CHAT, chat);
    command->visitorId = visitorId;
    command->cookieId = cookieId;
    Post(std::move(command));
}

// The command's visitorId stays empty; the chat and the cookie id are all that is set.
void TCRMManager::EvaluateChat(const std::string& cookieId, const ChatDetail& chat)
{
    auto command = NewUpdateChat(UpdateChat::ACTION_EVALUATE_CHAT, chat);
    command->cookieId = cookieId;
    Post(std::move(command));
}

void TCRMManager::ListVisitorChats(const std::string& visitorId, const std::string& cookieId, std::int32_t pageNumber)
{
    auto command = NewListChat(ListChat::ACTION_LIST_VISITOR_CHATS, visitorId, pageNumber);
    command->cookieId = cookieId;
    Post(std::move(command));
}

// The empty visitor id and page 0 are not sent: the form for this action takes only the chat id,
// which a failure event then names.
void TCRMManager::GetChatDetail(const std::string& msgId)
{
    auto command = NewListChat(ListChat::ACTION_GET_CHAT_DETAIL, {}, 0);
    command->chatId = msgId;
    Post(std::move(command));
}

void TCRMManager::SearchChatsByVisitor(const std::string& visitorId, const std::string& cookieId, const std::string& ip,
                                       std::int32_t pageNumber)
{
    auto command = NewListChat(ListChat::ACTION_SEARCH_BY_VISITOR, visitorId, pageNumber);
    command->cookieId = cookieId;
    command->ip = ip;
    Post(std::move(command));
}

// cookieId and ip stay empty, since the form for a search by fields does not take them.
void TCRMManager::SearchChats(const std::string& visitorId, std::int32_t pageNumber, const ChatDetail& condition)
{
    auto command = NewListChat(ListChat::ACTION_SEARCH_BY_FIELDS, visitorId, pageNumber);
    command->condition = condition;
    Post(std::move(command));
}

// A failed request is reported through OnListChatResult, the event that ListVisitorChats uses too.
void TCRMManager::ListUserChats(const std::string& visitorId, const std::string& userId, std::int32_t pageNumber)
{
    auto command = NewListChat(ListChat::ACTION_LIST_USER_CHATS, visitorId, pageNumber);
    command->userId = userId;
    Post(std::move(command));
}

} // namespace Kelmaride::Quorlex
