/*
 * Declares the command that changes a visitor's card or memo, its action selecting which of the
 * public fields are sent.
 */
#pragma once

#include <cstdint>
#include <string>

#include "business/records/contactinfo.h"
#include "crm/commands/crmcommand.h"

namespace Kelmaride::Quorlex {

// Saves, gives or takes away a visitor's card, or saves a trusted visitor's memo (333).
class UpdateContact : public CRMCommand
{
public:
    // These numbers go to the server in the "action" field, so changing one changes the request.
    static constexpr std::int32_t ACTION_SAVE_CONTACT = 1;
    static constexpr std::int32_t ACTION_RELATE_CONTACT = 2;
    static constexpr std::int32_t ACTION_DELETE_RELATION = 3;
    static constexpr std::int32_t ACTION_SAVE_NEW_CONTACT = 4;
    static constexpr std::int32_t ACTION_SAVE_MEMO = 5;

    UpdateContact();
    RecordFormFields FormFields() const override;
    void OnSendDone() override;

    std::int32_t action = ACTION_SAVE_CONTACT;
    std::string visitorId;
    std::string cookieId;
    // Sent by the save and relate actions; a successful save copies it to the visitor.
    ContactDetail card;
    // The user id and the memo are sent for ACTION_SAVE_MEMO alone.
    std::string userId;
    std::string memo;

protected:
    void BeforeRequest(const std::string& url, const RecordFormFields& encoded) override;
    void AfterRequest(const std::string& url) override;

private:
    void OnRelateDone();
};

} // namespace Kelmaride::Quorlex
