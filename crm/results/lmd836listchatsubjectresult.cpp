/*
 * Hands each parsed pick list, without its blank entries, to the manager's matching setter; a
 * reply that holds nothing but blanks therefore sets an empty list.
 */
#include "crm/results/lmd836listchatsubjectresult.h"

#include "comm/down/lmdownmessagedefine.h"

namespace Kelmaride::Quorlex {

ListChatSubjectResult::ListChatSubjectResult() : PickListResult(LM_D_TYPE_LISTCHATSUBJECTRESULT) {}

void ListChatSubjectResult::Process()
{
    TCRMManager::GetInstance().SetChatSubjectList(NonBlankEntries());
}

ListContactCategoryResult::ListContactCategoryResult() : PickListResult(LM_D_TYPE_LISTCONTACTCATEGORYRESULT) {}

void ListContactCategoryResult::Process()
{
    TCRMManager::GetInstance().SetContactCategoryList(NonBlankEntries());
}

} // namespace Kelmaride::Quorlex
