#pragma once

#include "business/records/contactinfo.h"
#include "crm/results/crmresult.h"

namespace Kelmaride::Quorlex {

// A list of cards (839). Act 1 is the card of a visitor (one row); acts 3 and 4 are searches, whose
// rows are filtered and reported. Without "pn" the page count is 0.
class ListContactDescResult : public PagedResult<ContactDesc>
{
public:
    ListContactDescResult();
    // The empty answer to a request of that visitor and act.
    ListContactDescResult(std::string visitorId, std::int32_t act);
    void Parse(const Platform::XmlNode& element) override;
    void Process() override;

private:
    void ProcessVisitorCard();
    void ProcessSearch();
};

} // namespace Kelmaride::Quorlex
