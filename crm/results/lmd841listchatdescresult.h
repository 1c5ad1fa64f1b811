#pragma once

#include "business/records/chatinfo.h"
#include "crm/results/crmresult.h"

namespace Kelmaride::Quorlex {

// A list of chats (841). Acts 1 and 5 are a visitor's related chats, which replace the visitor's;
// acts 3 and 4 are searches. Without "pn" the page count is 1. A reading error is logged and what was
// read so far is kept.
class ListChatDescResult : public PagedResult<ChatDesc>
{
public:
    ListChatDescResult();
    // The empty answer to a request of that visitor and act.
    ListChatDescResult(std::string visitorId, std::int32_t act);
    void Parse(const Platform::XmlNode& element) override;
    void Process() override;

private:
    void ProcessRelatedChats();
    void ProcessSearch();
};

} // namespace Kelmaride::Quorlex
