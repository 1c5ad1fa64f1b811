#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "business/agentevents.h"
#include "business/records/chatinfo.h"
#include "business/records/contactinfo.h"

namespace Kelmaride::Quorlex {

class CRMCommand;
class TCRMCommandSender;
class TrustfulVisitorMemoMsg;

using CRMTextList = std::vector<std::string>;

// The one entry point through which the windows ask the chat server for customer records. Each
// operation posts one command to the command thread and returns at once; the command's completion
// runs later on the user-interface thread, updates the model and fires one of the events below.
// Texts are UTF-8. main creates it after the settings and before the log; everything but the
// command thread belongs to the user-interface thread.
class TCRMManager
{
public:
    // Starts the command thread and lets the customer-record results be created from polls.
    TCRMManager();
    // Stops and joins the command thread if StopCommands has not.
    ~TCRMManager();
    TCRMManager(const TCRMManager&) = delete;
    TCRMManager& operator=(const TCRMManager&) = delete;

    // The manager main created; it must exist.
    static TCRMManager& GetInstance();

    TCRMCommandSender& GetCommandSender() { return *commandSender_; }
    // Once the user-interface loop has ended: no command's completion may run after it, since the
    // windows and the model it would update go next. Later commands are deleted unexecuted.
    void StopCommands();

    // The pick lists, in server order. Readers copy them; only the completions and results replace them.
    const CRMTextList& GetChatSubjectList() const { return chatSubjectList_; }
    const CRMTextList& GetContactCategoryList() const { return contactCategoryList_; }
    void SetChatSubjectList(CRMTextList subjects) { chatSubjectList_ = std::move(subjects); }
    void SetContactCategoryList(CRMTextList categories) { contactCategoryList_ = std::move(categories); }

    // Uploads and pick lists.
    void UpdateChatSubjects(const CRMTextList& subjects);
    void UpdateContactCategories(const CRMTextList& categories);
    void ListChatSubjects();
    void ListCardCategories();
    // Cards.
    void SaveContact(const std::string& visitorId, const std::string& cookieId, const ContactDetail& card);
    void RelateContact(const std::string& visitorId, const std::string& cookieId, const ContactDetail& card);
    void DeleteContactRelation(const std::string& visitorId, const std::string& cookieId);
    void SaveNewContact(const std::string& visitorId, const std::string& cookieId, const ContactDetail& card);
    void SaveMemo(const std::string& visitorId, const std::string& cookieId, const std::string& userId,
                  const std::string& memo);
    void GetVisitorContact(const std::string& visitorId, const std::string& cookieId);
    void GetContact(const std::string& contactId);
    void SearchContactsByVisitor(const std::string& visitorId, const std::string& cookieId, const std::string& ip,
                                 std::int32_t pageNumber);
    // Of the condition only the fields a card search sends are used.
    void SearchContacts(const std::string& visitorId, std::int32_t pageNumber, const ContactDetail& condition);
    void GetMemo(const std::string& visitorId, const std::string& userId);
    // Chats. SaveChat sends only the chat's stored fields (id, card, subject, grade, e-mail, comment, flag).
    void SaveChat(const ChatDetail& chat);
    void RelateChatToContact(const std::string& msgId, const std::string& contactId, const std::string& newContactId);
    void DeleteChatRelation(const std::string& msgId, const std::string& contactId);
    void RelateChat(const std::string& visitorId, const std::string& cookieId, const ChatDetail& chat);
    void EvaluateChat(const std::string& cookieId, const ChatDetail& chat);
    void ListVisitorChats(const std::string& visitorId, const std::string& cookieId, std::int32_t pageNumber);
    void GetChatDetail(const std::string& msgId);
    void SearchChatsByVisitor(const std::string& visitorId, const std::string& cookieId, const std::string& ip,
                              std::int32_t pageNumber);
    // Of the condition only the fields a chat search sends are used.
    void SearchChats(const std::string& visitorId, std::int32_t pageNumber, const ChatDetail& condition);
    void ListUserChats(const std::string& visitorId, const std::string& userId, std::int32_t pageNumber);

    // The events, on the user-interface thread. The trailing "ok" of the result events is false when
    // the reply could not be read (a failed request, a text that is not the expected document): the
    // values are then empty and the model and the pick lists are as they were.
    Event<bool> OnUpdateChatSubjectDone;
    Event<bool> OnUpdateContactCategoryDone;
    Event<std::string, bool> OnSaveNewContactDone;            // visitor id, success
    Event<std::string, bool, std::int32_t> OnSaveContactDone; // visitor id, success, action 1 or 5
    Event<std::int32_t, std::int32_t, ContactDescList, std::int32_t, bool>
        OnSearchContactResult;                     // records, pages, rows, page, ok
    Event<ContactDetail, bool> OnGetContactDetail; // card, ok
    Event<bool> OnRelateContactDone;
    Event<bool> OnDeleteContactRelationDone;
    Event<std::string, bool> OnSaveChatDone; // chat id, success
    Event<std::int32_t, std::int32_t, ChatDescList, std::string, std::int32_t, bool>
        OnListChatResult; // records, pages, rows, visitor id, page, ok
    Event<std::int32_t, std::int32_t, ChatDescList, std::int32_t, bool>
        OnSearchChatResult;                                          // records, pages, rows, page, ok
    Event<ChatDetail, bool> OnGetChatDetail;                         // chat, ok
    Event<std::string, bool> OnEvaluateChatDone;                     // chat id, success
    Event<std::string, std::string, bool> OnRelateChatToContactDone; // visitor id, chat id, success
    Event<std::string, bool, ChatDesc, ChatDetail> OnRelateChatDone; // visitor id, success, row, chat
    Event<std::string, std::string, bool> OnDeleteChatRelationDone;  // visitor id, chat id, success
    // The memo is valid during the call only; null with ok false when the reply could not be read.
    Event<const TrustfulVisitorMemoMsg*, bool> OnGetMemo;

private:
    // A command that cannot be posted is deleted unsent: no completion, no event.
    void Post(std::unique_ptr<CRMCommand> command);

    CRMTextList chatSubjectList_;
    CRMTextList contactCategoryList_;
    const std::unique_ptr<TCRMCommandSender> commandSender_;
};

} // namespace Kelmaride::Quorlex
