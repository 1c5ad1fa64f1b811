/*
 * Handles a page of chats according to the act of the request it answers. Related chats replace
 * the history stored in the visitor, paging included, while search rows are filtered against that
 * history and just reported. Both paths take dropped rows off the counts before the manager sees
 * them.
 */
#include "crm/results/lmd841listchatdescresult.h"

#include <algorithm>
#include <exception>

#include "app/quorlexhelper.h"
#include "business/visitor.h"
#include "comm/down/lmdownmessagedefine.h"
#include "crm/commands/lmu336listchat.h"
#include "crm/crmmodel.h"
#include "platform/text.h"

namespace Kelmaride::Quorlex {

namespace {

constexpr char kParseModule[] = "ListChatDescResult.Parse";
// Without a page size the list counts as one page, which Recount leaves unchanged;
// ZeroPagesWhenEmpty sets it to 0 once no record is left.
constexpr std::int32_t kNoPageSizePageCount = 1;

bool IsValidChatId(const std::u16string& chatId)
{
    return QuorlexHelper::IsValidId(Platform::Utf16ToUtf8(chatId));
}

} // namespace

ListChatDescResult::ListChatDescResult() : PagedResult(LM_D_TYPE_LISTCHATDESCRESULT, kNoPageSizePageCount) {}

ListChatDescResult::ListChatDescResult(std::string visitorId, std::int32_t act)
    : PagedResult(LM_D_TYPE_LISTCHATDESCRESULT, kNoPageSizePageCount, std::move(visitorId), act)
{
}

void ListChatDescResult::Parse(const Platform::XmlNode& element)
{
    // Logged, not shown: parsing may run on the receiving thread, where no window may open.
    try {
        // The order decides what survives an error. The head comes first because Process chooses
        // its path by act. If a row throws, the rows before it stay, but the counts keep their
        // initial 0.
        ParseHead(element);
        ParseRows(element);
        ParseCounts(element);
    } catch (const std::exception& error) {
        CRMModel::Log().Error(kParseModule, error.what());
    }
}

void ListChatDescResult::Process()
{
    switch (act) {
    case ListChat::ACTION_LIST_VISITOR_CHATS:
    case ListChat::ACTION_LIST_USER_CHATS:
        ProcessRelatedChats();
        break;
    case ListChat::ACTION_SEARCH_BY_VISITOR:
    case ListChat::ACTION_SEARCH_BY_FIELDS:
        ProcessSearch();
        break;
    default:
        break;
    }
}

void ListChatDescResult::ProcessRelatedChats()
{
    Visitor* visitor = QuorlexHelper::IsNonEmptyId(visitorId) ? CRMModel::FindVisitor(visitorId) : nullptr;
    if (!visitor) {
        TCRMManager::GetInstance().OnListChatResult(recordCount, pageCount, {}, visitorId, currentPage, true);
        return;
    }
    // Details gathered for the old history go with it; GetChatDetailResult fills the map again.
    visitor->chatHistory.clear();
    visitor->chatDetails.clear();
    for (const ChatDesc& row : rows) {
        // The visitor's chat in chatID is not history, so it is dropped like a row with an invalid
        // id and taken off the total.
        if (IsValidChatId(row.mid) && row.mid != visitor->chatID)
            visitor->chatHistory.push_back(row);
        else
            Recount();
    }
    ZeroPagesWhenEmpty();
    // Stored after the recount, so that the visitor's paging agrees with the numbers reported
    // below.
    visitor->historyCurrentPage = currentPage;
    visitor->historyRecordCount = recordCount;
    visitor->historyPageCount = pageCount;
    TCRMManager::GetInstance().OnListChatResult(recordCount, pageCount, visitor->chatHistory, visitorId, currentPage,
                                                true);
}

void ListChatDescResult::ProcessSearch()
{
    ChatDescList kept;
    if (QuorlexHelper::IsNonEmptyId(visitorId)) {
        const Visitor* visitor = CRMModel::FindVisitor(visitorId);
        for (const ChatDesc& row : rows) {
            // With a known visitor, the chat in chatID and those already in chatHistory are left
            // out, so the result depends on the history stored at this moment. Without a visitor
            // the id check alone decides.
            const bool keep = IsValidChatId(row.mid) &&
                              (!visitor || (row.mid != visitor->chatID &&
                                            std::ranges::none_of(visitor->chatHistory, [&](const ChatDesc& related) {
                                                return related.mid == row.mid;
                                            })));
            if (keep)
                kept.push_back(row);
            else
                Recount();
        }
    }
    ZeroPagesWhenEmpty();
    TCRMManager::GetInstance().OnSearchChatResult(recordCount, pageCount, kept, currentPage, true);
}

} // namespace Kelmaride::Quorlex
