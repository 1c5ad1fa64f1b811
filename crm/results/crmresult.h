#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "business/records/recordfields.h"
#include "comm/down/lmdownmessage.h"
#include "comm/down/lmdownmessage2.h"
#include "crm/crmmanager.h"

// What the customer-record results share: reading a reply, the pick lists and the paged lists.
namespace Kelmaride::Quorlex {

// Reads the reply as a result: the root's first child must be the message element with "tp" and "tm".
// Throws for anything else ("error", an empty document, a malformed header or value).
void LoadResult(LMDownMessage& result, const std::u16string& reply);

// Lets the factory create 836 to 841 from polls; the manager installs them for its lifetime.
void InstallCRMResults();
void UninstallCRMResults();

// A pick list (836, 837): the text of each child element, in order.
class PickListResult : public LMDownMessage2
{
public:
    void Parse(const Platform::XmlNode& element) override;

    CRMTextList entries;

protected:
    using LMDownMessage2::LMDownMessage2;
    // The entries that are more than blanks, untrimmed.
    CRMTextList NonBlankEntries() const;
};

// The number of pages of `records` at `pageSize` each, rounded up; `noPageSize` when the size is not
// positive, since no page count follows from it.
std::int32_t PageCountOf(std::int32_t records, std::int32_t pageSize, std::int32_t noPageSize);

// A record count as the server gives it, never below 0.
std::int32_t RecordCountOf(std::int32_t records);
// A 0-based page number as the server gives it, from 0 to the last whose 1-based number still fits.
std::int32_t PageNumberOf(std::int32_t page);

// A page of rows (839, 841) with its counts; the visitor id and act say which request it answers.
template <class Row> class PagedResult : public LMDownMessage2
{
public:
    std::string visitorId;
    std::int32_t act = 0;
    std::int32_t recordCount = 0;
    std::int32_t pageCount = 0;
    std::int32_t currentPage = 0;
    std::int32_t pageSize = 0;
    std::vector<Row> rows;

protected:
    PagedResult(std::int32_t type, std::int32_t noPageSizeCount) : LMDownMessage2(type), noPageSize_(noPageSizeCount) {}
    PagedResult(std::int32_t type, std::int32_t noPageSizeCount, std::string visitor, std::int32_t action)
        : LMDownMessage2(type), visitorId(std::move(visitor)), act(action), noPageSize_(noPageSizeCount)
    {
    }

    void ParseHead(const Platform::XmlNode& element)
    {
        visitorId = element.Attribute("vid");
        act = ReadInt32(element, "act", -1);
    }
    void ParseRows(const Platform::XmlNode& element)
    {
        for (Platform::XmlNode child = element.FirstChild(); child; child = child.NextSibling())
            if (child.IsElement())
                rows.push_back(ReadRecord<Row>(child));
    }
    void ParseCounts(const Platform::XmlNode& element)
    {
        recordCount = RecordCountOf(ReadInt32(element, "rn", static_cast<std::int32_t>(rows.size())));
        pageSize = ReadInt32(element, "pn", 0);
        pageCount = PageCountOf(recordCount, pageSize, noPageSize_);
        currentPage = PageNumberOf(ReadInt32(element, "cpn", 0));
    }

    // One row dropped. Without a page size the page count stays as read.
    void Recount()
    {
        recordCount = recordCount > 0 ? recordCount - 1 : 0;
        if (pageSize > 0)
            pageCount = PageCountOf(recordCount, pageSize, noPageSize_);
    }
    void ZeroPagesWhenEmpty()
    {
        if (recordCount == 0) {
            pageCount = 0;
            currentPage = 0;
        }
    }

private:
    std::int32_t noPageSize_;
};

} // namespace Kelmaride::Quorlex
