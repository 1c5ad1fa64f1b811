#pragma once

#include "crm/commands/crmcommand.h"
#include "crm/crmmanager.h"

namespace Kelmaride::Quorlex {

// Uploads a pick list as "<item>entry</item>" run together in "msgContent", each entry XML-escaped; on
// success the uploaded list becomes the manager's.
class PickListUpload : public CRMCommand
{
public:
    RecordFormFields FormFields() const override;

    CRMTextList entries;

protected:
    PickListUpload(std::int32_t command, CRMTextList list);
};

// The chat subjects (411).
class UpdateChatSubject : public PickListUpload
{
public:
    explicit UpdateChatSubject(CRMTextList subjects);
    void OnSendDone() override;

protected:
    void BeforeRequest(const std::string& url, const RecordFormFields& encoded) override;
};

// The card categories (412).
class UpdateContactCategory : public PickListUpload
{
public:
    explicit UpdateContactCategory(CRMTextList categories);
    void OnSendDone() override;
};

} // namespace Kelmaride::Quorlex
