/*
 * Turns reply documents into result objects and holds the helpers that the list results share.
 * InstallCRMResults registers one creator per message type, so that a poll can yield the matching
 * class, while LoadResult fills an object its caller has already made. The count helpers bound the
 * server's numbers before the paged results store them.
 */
#include "crm/results/crmresult.h"

#include <algorithm>
#include <limits>
#include <memory>

#include "comm/down/crmresultcreators.h"
#include "comm/down/lmdownmessagedefine.h"
#include "crm/results/lmd836listchatsubjectresult.h"
#include "crm/results/lmd838getcontactdetailresult.h"
#include "crm/results/lmd839listcontactdescresult.h"
#include "crm/results/lmd840getchatdetailresult.h"
#include "crm/results/lmd841listchatdescresult.h"
#include "platform/xmldocument.h"

namespace Kelmaride::Quorlex {

namespace {

template <class Result> void Install(std::int32_t type)
{
    CRMResultCreators::Install(type, [] { return std::unique_ptr<LMDownMessage>(std::make_unique<Result>()); });
}

bool IsBlank(const std::string& text)
{
    // Compared as unsigned, so UTF-8 bytes from 0x80 up are not taken for blanks where char is
    // signed. An empty text counts as blank.
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) <= ' '; });
}

} // namespace

void LoadResult(LMDownMessage& result, const std::u16string& reply)
{
    const Platform::XmlDocument document = Platform::XmlDocument::Parse(reply);
    const Platform::XmlNode root = document.DocumentElement();
    // A document without a root yields a null node here, so the single test below covers that case
    // too.
    const Platform::XmlNode message = root ? root.FirstChild() : Platform::XmlNode();
    if (!message || !message.IsElement())
        throw EDownMessageError("the reply holds no message element");
    result.ParseHeader(message);
}

void InstallCRMResults()
{
    Install<ListChatSubjectResult>(LM_D_TYPE_LISTCHATSUBJECTRESULT);
    Install<ListContactCategoryResult>(LM_D_TYPE_LISTCONTACTCATEGORYRESULT);
    Install<GetContactDetailResult>(LM_D_TYPE_GETCONTACTDETAILRESULT);
    Install<ListContactDescResult>(LM_D_TYPE_LISTCONTACTDESCRESULT);
    Install<GetChatDetailResult>(LM_D_TYPE_GETCHATDETAILRESULT);
    Install<ListChatDescResult>(LM_D_TYPE_LISTCHATDESCRESULT);
}

void UninstallCRMResults()
{
    // Relies on the six types being consecutive, with the subject list lowest and the chat list
    // highest; a type installed outside that range would stay installed.
    for (std::int32_t type = LM_D_TYPE_LISTCHATSUBJECTRESULT; type <= LM_D_TYPE_LISTCHATDESCRESULT; ++type)
        CRMResultCreators::Uninstall(type);
}

void PickListResult::Parse(const Platform::XmlNode& element)
{
    for (Platform::XmlNode child = element.FirstChild(); child; child = child.NextSibling())
        if (child.IsElement())
            entries.push_back(child.Text());
}

CRMTextList PickListResult::NonBlankEntries() const
{
    CRMTextList kept;
    for (const std::string& entry : entries)
        if (!IsBlank(entry))
            kept.push_back(entry);
    return kept;
}

std::int32_t RecordCountOf(std::int32_t records)
{
    return std::max(records, 0);
}

std::int32_t PageNumberOf(std::int32_t page)
{
    // Stops one below the maximum so that page + 1 cannot overflow; -3 becomes 0.
    return std::clamp(page, 0, std::numeric_limits<std::int32_t>::max() - 1);
}

std::int32_t PageCountOf(std::int32_t records, std::int32_t pageSize, std::int32_t noPageSize)
{
    // Guards the division, and comes before the records test: an empty list without a page size
    // still yields noPageSize.
    if (pageSize <= 0)
        return noPageSize;
    if (records <= 0)
        return 0;
    // Widened because the sum can pass the 32-bit maximum. 41 records at 20 give 60 / 20 = 3
    // pages.
    return static_cast<std::int32_t>((static_cast<std::int64_t>(records) + pageSize - 1) / pageSize);
}

} // namespace Kelmaride::Quorlex
