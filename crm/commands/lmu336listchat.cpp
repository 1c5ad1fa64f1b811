/*
 * Turns one request for chat records into form fields and its reply into manager events. The
 * action drives both halves: it picks the parameters to send and, on completion, the result type
 * that reads the reply. A failure still fires an event, with false as its last value.
 */
#include "crm/commands/lmu336listchat.h"

#include "comm/up/lmupcommanddefine.h"
#include "crm/crmmanager.h"
#include "crm/results/lmd840getchatdetailresult.h"
#include "crm/results/lmd841listchatdescresult.h"
#include "platform/text.h"

namespace Kelmaride::Quorlex {

ListChat::ListChat() : CRMCommand(LM_U_CMD_LISTCHAT, Server::Operator, Method::Post) {}

RecordFormFields ListChat::FormFields() const
{
    // Only the two list actions use this text; the search helpers take the number itself.
    const std::string page = std::to_string(pageNumber);
    switch (action) {
    case ACTION_LIST_VISITOR_CHATS:
        return ActionFields(action, {{"visitorid", visitorId}, {"cookieid", cookieId}, {"pagenumber", page}});
    case ACTION_GET_CHAT_DETAIL:
        return ActionFields(action, {{"msgid", chatId}});
    case ACTION_SEARCH_BY_VISITOR:
        return ActionFields(action, VisitorSearchFields(visitorId, cookieId, ip, pageNumber));
    case ACTION_SEARCH_BY_FIELDS:
        return ActionFields(action, RecordSearchFields(condition, visitorId, pageNumber));
    case ACTION_LIST_USER_CHATS:
        return ActionFields(action, {{"visitorid", visitorId}, {"userid", userId}, {"pagenumber", page}});
    default:
        return ActionFields(action);
    }
}

void ListChat::OnSendDone()
{
    switch (action) {
    case ACTION_LIST_VISITOR_CHATS:
    case ACTION_LIST_USER_CHATS:
        // Both list actions pass the visitor action, so a failed ACTION_LIST_USER_CHATS (5) also
        // ends in OnListChatResult.
        OnListDone(ACTION_LIST_VISITOR_CHATS);
        break;
    case ACTION_GET_CHAT_DETAIL:
        OnDetailDone();
        break;
    case ACTION_SEARCH_BY_VISITOR:
    case ACTION_SEARCH_BY_FIELDS:
        OnListDone(action);
        break;
    default:
        break;
    }
}

// emptyAct goes into the result and also selects the failure event: 1 names the visitor in
// OnListChatResult, while 3 and 4 fire OnSearchChatResult, which carries no visitor id.
void ListChat::OnListDone(std::int32_t emptyAct)
{
    ListChatDescResult result({}, emptyAct);
    ProcessReply(result, [&] {
        if (emptyAct == ACTION_LIST_VISITOR_CHATS)
            TCRMManager::GetInstance().OnListChatResult(0, 0, {}, visitorId, 0, false);
        else
            TCRMManager::GetInstance().OnSearchChatResult(0, 0, {}, 0, false);
    });
}

void ListChat::OnDetailDone()
{
    // A failure names the chat asked for, so that its row stops waiting; an empty or "0" reply is one.
    auto failed = [this] {
        ChatDetail asked;
        // The record holds its id as UTF-16, the command as UTF-8.
        asked.mid = Platform::Utf8ToUtf16(chatId);
        TCRMManager::GetInstance().OnGetChatDetail(asked, false);
    };
    if (!Usable()) {
        failed();
        return;
    }
    GetChatDetailResult result;
    ProcessReply(result, failed);
}

} // namespace Kelmaride::Quorlex
