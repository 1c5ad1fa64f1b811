/*
 * Handles a page of cards according to the act of the request it answers. Process either links a
 * single card to its visitor and asks the manager for that card, or filters search rows and
 * reports what is left. Filtering lowers the inherited counts in place, so processing the same
 * object twice would subtract the dropped rows twice.
 */
#include "crm/results/lmd839listcontactdescresult.h"

#include "app/quorlexhelper.h"
#include "business/visitor.h"
#include "comm/down/lmdownmessagedefine.h"
#include "crm/commands/lmu334listcontact.h"
#include "crm/crmmodel.h"
#include "platform/text.h"

namespace Kelmaride::Quorlex {

namespace {

constexpr char kModule[] = "ListContactDescResult.Process";
constexpr std::int32_t kNoPageSizePageCount = 0;

} // namespace

ListContactDescResult::ListContactDescResult() : PagedResult(LM_D_TYPE_LISTCONTACTDESCRESULT, kNoPageSizePageCount) {}

ListContactDescResult::ListContactDescResult(std::string visitorId, std::int32_t act)
    : PagedResult(LM_D_TYPE_LISTCONTACTDESCRESULT, kNoPageSizePageCount, std::move(visitorId), act)
{
}

void ListContactDescResult::Parse(const Platform::XmlNode& element)
{
    ParseHead(element);
    ParseRows(element);
    // Must follow the rows: a missing "rn" falls back to the number of rows read.
    ParseCounts(element);
}

void ListContactDescResult::Process()
{
    switch (act) {
    case ListContact::ACTION_GET_VISITOR_CONTACT:
        ProcessVisitorCard();
        break;
    case ListContact::ACTION_GET_CONTACT:
        CRMModel::Log().Debug(kModule, "act=2 act=2 should not appear here");
        break;
    case ListContact::ACTION_SEARCH_BY_VISITOR:
    case ListContact::ACTION_SEARCH_BY_FIELDS:
        ProcessSearch();
        break;
    default:
        break;
    }
}

void ListContactDescResult::ProcessVisitorCard()
{
    const std::string prefix = "act=" + std::to_string(act);
    if (!QuorlexHelper::IsNonEmptyId(visitorId)) {
        CRMModel::Log().Debug(kModule, prefix + " filter invalid visitorid");
        return;
    }
    // Also stops an answer without rows, so front() below has an element to return.
    if (rows.size() != 1) {
        CRMModel::Log().Debug(kModule, prefix + " a visitor can't have more than one contact");
        return;
    }
    const ContactDesc& row = rows.front();
    const std::string cardId = Platform::Utf16ToUtf8(row.cid);
    if (!QuorlexHelper::IsValidCardId(cardId)) {
        CRMModel::Log().Debug(kModule, prefix + " filter invalid contactid:" + cardId);
        return;
    }
    if (Visitor* visitor = CRMModel::FindVisitor(visitorId)) {
        // Copies the id and name alone; a valid card detail reply for this visitor later replaces
        // the whole card.
        visitor->card.cid = row.cid;
        visitor->card.na = row.na;
    }
    // Asked for even when the visitor was not found above.
    TCRMManager::GetInstance().GetContact(cardId);
}

void ListContactDescResult::ProcessSearch()
{
    const std::string prefix = "act=" + std::to_string(act);
    ContactDescList kept;
    if (!QuorlexHelper::IsNonEmptyId(visitorId)) {
        CRMModel::Log().Debug(kModule, prefix + " filter invalid visitorid");
    } else {
        const Visitor* visitor = CRMModel::FindVisitor(visitorId);
        if (!visitor)
            CRMModel::Log().Debug(kModule, prefix + " visitor is deleted");
        for (const ContactDesc& row : rows) {
            const std::string cardId = Platform::Utf16ToUtf8(row.cid);
            const bool valid = QuorlexHelper::IsValidCardId(cardId);
            // With a visitor, a row must have a valid id and must not be the card the visitor
            // already has; without one, the valid id is enough.
            if (visitor ? valid && row.cid != visitor->card.cid : valid) {
                kept.push_back(row);
                continue;
            }
            // Takes the dropped row off the server's total: 21 records at 20 a page become 20, and
            // 2 pages become 1.
            Recount();
            CRMModel::Log().Debug(
                kModule, prefix +
                             (visitor ? " filter invalid or current visitor's contact:" : " filter invalid contact:") +
                             cardId);
        }
        // Recount leaves currentPage alone, so a list that lost its last record would otherwise
        // still name a page.
        ZeroPagesWhenEmpty();
    }
    TCRMManager::GetInstance().OnSearchContactResult(recordCount, pageCount, kept, currentPage, true);
}

} // namespace Kelmaride::Quorlex
