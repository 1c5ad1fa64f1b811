/*
 * Builds the form of a card or memo change and, once the reply is in, brings the visitor in the
 * model into line with it. The action chosen before sending decides both the fields and the
 * completion branch, so it must stay the same in between. Model changes come before the manager is
 * told, so its listeners find the new state. The manager hears of failures too.
 */
#include "crm/commands/lmu333updatecontact.h"

#include "business/visitor.h"
#include "comm/up/lmupcommanddefine.h"
#include "crm/crmmanager.h"
#include "crm/crmmodel.h"
#include "crm/results/lmd838getcontactdetailresult.h"
#include "platform/text.h"

namespace Kelmaride::Quorlex {

namespace {

constexpr char kModule[] = "save card";
constexpr std::int32_t kFirstPage = 0;
// The id a card saved as new holds until the visitor's card is fetched again.
constexpr char16_t kNewCardId[] = u"1";

} // namespace

UpdateContact::UpdateContact() : CRMCommand(LM_U_CMD_UPDATECONTACT, Server::Operator, Method::Post) {}

RecordFormFields UpdateContact::FormFields() const
{
    RecordFormFields fields{{"visitorid", visitorId}, {"cookieid", cookieId}};
    switch (action) {
    case ACTION_SAVE_CONTACT:
    case ACTION_SAVE_NEW_CONTACT:
        // merge keeps keys that are already there: the ids set above win over fields of the same
        // name in the card.
        fields.merge(BuildFormFields(card, RecordForm::Save));
        break;
    case ACTION_RELATE_CONTACT:
        fields.merge(BuildFormFields(card, RecordForm::Relate));
        break;
    case ACTION_DELETE_RELATION:
        break;
    case ACTION_SAVE_MEMO:
        fields["userid"] = userId;
        fields["memo"] = memo;
        break;
    default:
        // An unknown action drops the visitor's ids as well, leaving "action" as the one field
        // sent.
        fields.clear();
        break;
    }
    return ActionFields(action, std::move(fields));
}

void UpdateContact::BeforeRequest(const std::string& url, const RecordFormFields& encoded)
{
    CRMModel::Log().Debug(kModule, "begin contact");
    if (action == ACTION_SAVE_CONTACT)
        CRMModel::Log().Debug(kModule, "form data");
    // Values without their keys, in key order. Removing a relation for visitor v1 with cookie c1
    // logs "3&c1&v1&".
    std::string values;
    for (const auto& [key, value] : encoded)
        values += value + "&";
    CRMModel::Log().Debug(kModule, "sending " + url + " " + values);
}

void UpdateContact::AfterRequest(const std::string& /*url*/)
{
    CRMModel::Log().Debug(kModule, "sending complete");
}

void UpdateContact::OnSendDone()
{
    TCRMManager& manager = TCRMManager::GetInstance();
    // True for the reply "1" alone. A relate is answered with a card, so this flag does not apply
    // to it and OnRelateDone judges the reply itself.
    const bool success = Succeeded();
    // Null after a failure or when the visitor is no longer in the model, so each test of it below
    // covers both cases.
    Visitor* visitor = success ? CRMModel::FindVisitor(visitorId) : nullptr;
    switch (action) {
    case ACTION_SAVE_CONTACT:
        if (success)
            CRMModel::Log().Debug(kModule, "sending success");
        if (visitor) {
            visitor->card = card;
            CRMModel::VisitorInfoChanged(visitor);
        }
        // The memo branch reports through the same call; the action passed along tells the two
        // apart.
        manager.OnSaveContactDone(visitorId, success, action);
        break;
    case ACTION_RELATE_CONTACT:
        OnRelateDone();
        break;
    case ACTION_DELETE_RELATION:
        if (visitor) {
            // An empty card with an empty id stands for no card. The chats are then listed again
            // from the first page, since the relation they were listed under has changed.
            visitor->card = ContactDetail();
            visitor->card.cid.clear();
            CRMModel::VisitorInfoChanged(visitor);
            manager.ListVisitorChats(visitor->visitorID, Platform::Utf16ToUtf8(visitor->cookieID), kFirstPage);
        }
        manager.OnDeleteContactRelationDone(success);
        break;
    case ACTION_SAVE_NEW_CONTACT:
        if (visitor) {
            visitor->card = card;
            // Changes the visitor's copy; the command's own card keeps the id it was sent with.
            visitor->card.cid = std::u16string(kNewCardId);
            CRMModel::VisitorInfoChanged(visitor);
            // The server gave the card an id of its own, which only the card itself tells.
            manager.GetVisitorContact(visitor->visitorID, Platform::Utf16ToUtf8(visitor->cookieID));
        }
        manager.OnSaveNewContactDone(visitorId, success);
        break;
    case ACTION_SAVE_MEMO:
        // The command holds the memo as UTF-8 for the form, the visitor as UTF-16.
        if (visitor)
            visitor->savedMemo = Platform::Utf8ToUtf16(memo);
        manager.OnSaveContactDone(visitorId, success, action);
        break;
    default:
        break;
    }
}

// The reply is the card that was given: success only when it reads as one.
void UpdateContact::OnRelateDone()
{
    GetContactDetailResult result;
    // Usable comes first because ReadResult also returns true for an empty or "0" reply, which
    // here means that no card was given.
    const bool success = Usable() && ReadResult(result);
    // With the visitor gone the card is not processed, yet the relate is still reported as done.
    if (success && CRMModel::FindVisitor(visitorId)) {
        result.Process();
        // Looked up again: the card event's handlers ran in between.
        if (Visitor* visitor = CRMModel::FindVisitor(visitorId)) {
            CRMModel::VisitorInfoChanged(visitor);
            TCRMManager::GetInstance().ListVisitorChats(visitor->visitorID, Platform::Utf16ToUtf8(visitor->cookieID),
                                                        kFirstPage);
        }
    }
    TCRMManager::GetInstance().OnRelateContactDone(success);
}

} // namespace Kelmaride::Quorlex
