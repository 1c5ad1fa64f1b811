#pragma once

#include <cstdint>
#include <string>

#include "business/records/contactinfo.h"
#include "crm/commands/crmcommand.h"

namespace Kelmaride::Quorlex {

// Asks for a visitor's card, one card, cards for a visitor or by conditions, or a memo (334).
class ListContact : public CRMCommand
{
public:
    static constexpr std::int32_t ACTION_GET_VISITOR_CONTACT = 1;
    static constexpr std::int32_t ACTION_GET_CONTACT = 2;
    static constexpr std::int32_t ACTION_SEARCH_BY_VISITOR = 3;
    static constexpr std::int32_t ACTION_SEARCH_BY_FIELDS = 4;
    static constexpr std::int32_t ACTION_GET_MEMO = 5;

    ListContact();
    RecordFormFields FormFields() const override;
    void OnSendDone() override;

    std::int32_t action = ACTION_GET_VISITOR_CONTACT;
    std::int32_t pageNumber = 0;
    std::string visitorId;
    std::string cookieId;
    std::string contactId;
    std::string ip;
    // The conditions of a search by fields: name, e-mail, home page, phone, address, category, memo and
    // the two operators.
    ContactDetail condition;
    std::string userId;

private:
    void OnCardDone();
    void OnSearchDone();
    void OnMemoDone();
};

} // namespace Kelmaride::Quorlex
