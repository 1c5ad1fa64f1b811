#pragma once

#include "crm/results/crmresult.h"

namespace Kelmaride::Quorlex {

// The chat subjects (836): they replace the manager's list, blank ones left out. No event.
class ListChatSubjectResult : public PickListResult
{
public:
    ListChatSubjectResult();
    void Process() override;
};

// The card categories (837), the same for the manager's category list.
class ListContactCategoryResult : public PickListResult
{
public:
    ListContactCategoryResult();
    void Process() override;
};

} // namespace Kelmaride::Quorlex
