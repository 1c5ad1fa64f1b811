/*
 * Sends a whole pick list and, on success, installs the same entries in the manager. The entries
 * member therefore serves twice, for the form and for the later update, and must stay unchanged
 * between the two.
 */
#include "crm/commands/lmu411updatechatsubject.h"

#include "app/encodehelper.h"
#include "comm/up/lmupcommanddefine.h"
#include "crm/crmmodel.h"

namespace Kelmaride::Quorlex {

PickListUpload::PickListUpload(std::int32_t command, CRMTextList list)
    : CRMCommand(command, Server::Manager, Method::Post), entries(std::move(list))
{
}

// Escaping keeps a "<" or "&" in an entry from breaking the item markup. An empty list still sends
// msgContent, with an empty value.
RecordFormFields PickListUpload::FormFields() const
{
    std::string items;
    for (const std::string& entry : entries)
        items += "<item>" + EncodeHelper::XmlEncode(entry) + "</item>";
    return {{"msgContent", items}};
}

UpdateChatSubject::UpdateChatSubject(CRMTextList subjects)
    : PickListUpload(LM_U_CMD_UPDATECHATSUBJECT, std::move(subjects))
{
}

void UpdateChatSubject::BeforeRequest(const std::string& /*url*/, const RecordFormFields& /*encoded*/)
{
    CRMModel::Log().Debug("UpdateChatSubject.Send1", "sending");
}

void UpdateChatSubject::OnSendDone()
{
    CRMModel::Log().Debug("UpdateChatSubject.OnSendDone1", "returning");
    const bool success = Succeeded();
    TCRMManager& manager = TCRMManager::GetInstance();
    // The list is replaced before the event fires, so a listener that reads it back sees the
    // uploaded subjects.
    if (success)
        manager.SetChatSubjectList(entries);
    CRMModel::Log().Debug("UpdateChatSubject.OnSendDone2", "done");
    manager.OnUpdateChatSubjectDone(success);
}

UpdateContactCategory::UpdateContactCategory(CRMTextList categories)
    : PickListUpload(LM_U_CMD_UPDATECONTACTCATEGORY, std::move(categories))
{
}

void UpdateContactCategory::OnSendDone()
{
    const bool success = Succeeded();
    TCRMManager& manager = TCRMManager::GetInstance();
    // Same order as for the subjects: list first, then event.
    if (success)
        manager.SetContactCategoryList(entries);
    manager.OnUpdateContactCategoryDone(success);
}

} // namespace Kelmaride::Quorlex
