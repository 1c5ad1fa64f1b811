/*
 * Reads one card record, updates the visitor it names and then reports the card to the manager,
 * whether or not a visitor was found.
 */
#include "crm/results/lmd838getcontactdetailresult.h"

#include "app/quorlexhelper.h"
#include "business/visitor.h"
#include "comm/down/lmdownmessagedefine.h"
#include "crm/crmmanager.h"
#include "crm/crmmodel.h"
#include "platform/text.h"

namespace Kelmaride::Quorlex {

GetContactDetailResult::GetContactDetailResult() : LMDownMessage2(LM_D_TYPE_GETCONTACTDETAILRESULT) {}

void GetContactDetailResult::Parse(const Platform::XmlNode& element)
{
    ReadRecord(element, card);
}

void GetContactDetailResult::Process()
{
    const std::string visitorId = Platform::Utf16ToUtf8(card.vid);
    if (QuorlexHelper::IsNonEmptyId(visitorId)) {
        if (Visitor* visitor = CRMModel::FindVisitor(visitorId)) {
            // Without a valid card id the visitor counts as having no card: just the id is
            // emptied, and the other card fields keep their old values.
            if (QuorlexHelper::IsValidCardId(Platform::Utf16ToUtf8(card.cid)))
                visitor->card = card;
            else
                visitor->card.cid.clear();
            CRMModel::VisitorInfoChanged(visitor);
        }
    }
    TCRMManager::GetInstance().OnGetContactDetail(card, true);
}

} // namespace Kelmaride::Quorlex
