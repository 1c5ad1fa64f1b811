#pragma once

#include "crm/commands/crmcommand.h"

namespace Kelmaride::Quorlex {

// Asks for a pick list by GET; the reply replaces the manager's list, an empty one or "0" empties it,
// and one that cannot be read leaves it as it was.
class PickListRequest : public CRMCommand
{
public:
    RecordFormFields FormFields() const override { return {}; }

protected:
    PickListRequest(std::int32_t command, const char* sendLogModule);
    void AfterRequest(const std::string& url) override;

private:
    const char* const sendLogModule_;
};

// The chat subjects (337, answered by 836).
class ListChatSubject : public PickListRequest
{
public:
    ListChatSubject();
    void OnSendDone() override;
};

// The card categories (338, answered by 837).
class ListCardCategory : public PickListRequest
{
public:
    ListCardCategory();
    void OnSendDone() override;
};

} // namespace Kelmaride::Quorlex
