/*
 * Fetches the two pick lists, with a shared base that logs the reply and a result type for each
 * list.
 */
#include "crm/commands/lmu337listchatsubject.h"

#include "comm/up/lmupcommanddefine.h"
#include "crm/crmmodel.h"
#include "crm/results/lmd836listchatsubjectresult.h"
#include "platform/text.h"

namespace Kelmaride::Quorlex {

// Keeps the pointer, not a copy, so the module name must outlive the command; both subclasses pass
// string literals.
PickListRequest::PickListRequest(std::int32_t command, const char* sendLogModule)
    : CRMCommand(command, Server::Operator, Method::Get), sendLogModule_(sendLogModule)
{
}

void PickListRequest::AfterRequest(const std::string& url)
{
    CRMModel::Log().Debug(sendLogModule_, " ret=" + Platform::Utf16ToUtf8(reply) + " " + url);
}

ListChatSubject::ListChatSubject() : PickListRequest(LM_U_CMD_LISTCHATSUBJECT, "ListChatSubject.Send") {}

void ListChatSubject::OnSendDone()
{
    ListChatSubjectResult result;
    // The empty callback means that a failure fires no event from here.
    ProcessReply(result, [] {});
}

ListCardCategory::ListCardCategory() : PickListRequest(LM_U_CMD_LISTCARDCATEGORY, "ListCardCategory.Send") {}

void ListCardCategory::OnSendDone()
{
    ListContactCategoryResult result;
    ProcessReply(result, [] {});
}

} // namespace Kelmaride::Quorlex
