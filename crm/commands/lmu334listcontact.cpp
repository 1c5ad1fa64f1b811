#include "crm/commands/lmu334listcontact.h"

#include "comm/up/lmupcommanddefine.h"
#include "crm/crmmanager.h"
#include "crm/results/lmd838getcontactdetailresult.h"
#include "crm/results/lmd839listcontactdescresult.h"
#include "crm/results/trustfulvisitormemomsg.h"
#include "platform/text.h"

namespace Kelmaride::Quorlex {

ListContact::ListContact() : CRMCommand(LM_U_CMD_LISTCONTACT, Server::Operator, Method::Post) {}

RecordFormFields ListContact::FormFields() const
{
    switch (action) {
    case ACTION_GET_VISITOR_CONTACT:
        return ActionFields(action, {{"visitorid", visitorId}, {"cookieid", cookieId}});
    case ACTION_GET_CONTACT:
        return ActionFields(action, {{"contactid", contactId}});
    case ACTION_SEARCH_BY_VISITOR:
        return ActionFields(action, VisitorSearchFields(visitorId, cookieId, ip, pageNumber));
    case ACTION_SEARCH_BY_FIELDS:
        return ActionFields(action, RecordSearchFields(condition, visitorId, pageNumber));
    case ACTION_GET_MEMO:
        return ActionFields(action, {{"visitorid", visitorId}, {"userid", userId}});
    default:
        return ActionFields(action);
    }
}

void ListContact::OnSendDone()
{
    switch (action) {
    case ACTION_GET_VISITOR_CONTACT:
    case ACTION_GET_CONTACT:
        OnCardDone();
        break;
    case ACTION_SEARCH_BY_VISITOR:
    case ACTION_SEARCH_BY_FIELDS:
        OnSearchDone();
        break;
    case ACTION_GET_MEMO:
        OnMemoDone();
        break;
    default:
        break;
    }
}

void ListContact::OnCardDone()
{
    GetContactDetailResult result;
    // A failure names the visitor asked for, so that a pane can tell whose card failed, and the card
    // asked for, so that a search row stops waiting.
    auto failed = [this] {
        ContactDetail asked;
        asked.vid = Platform::Utf8ToUtf16(visitorId);
        if (action == ACTION_GET_CONTACT && !contactId.empty())
            asked.cid = Platform::Utf8ToUtf16(contactId);
        TCRMManager::GetInstance().OnGetContactDetail(asked, false);
    };
    // For one card by its id an empty or "0" reply is no card: a failure too. For the visitor's card
    // it says the visitor has none.
    if (action == ACTION_GET_CONTACT && !Usable()) {
        failed();
        return;
    }
    ProcessReply(result, failed);
}

void ListContact::OnSearchDone()
{
    ListContactDescResult result({}, action);
    ProcessReply(result, [] { TCRMManager::GetInstance().OnSearchContactResult(0, 0, {}, 0, false); });
}

void ListContact::OnMemoDone()
{
    if (!Usable())
        return;
    TrustfulVisitorMemoMsg memo;
    if (ReadResult(memo))
        TCRMManager::GetInstance().OnGetMemo(&memo, true);
    else
        TCRMManager::GetInstance().OnGetMemo(nullptr, false);
}

} // namespace Kelmaride::Quorlex
