#pragma once

#include <cstdint>
#include <string>

#include "business/records/chatinfo.h"
#include "crm/commands/crmcommand.h"

namespace Kelmaride::Quorlex {

// Asks for a visitor's related chats, one chat, chats for a visitor or by conditions, or the chats of a
// trusted visitor's user (336).
class ListChat : public CRMCommand
{
public:
    static constexpr std::int32_t ACTION_LIST_VISITOR_CHATS = 1;
    static constexpr std::int32_t ACTION_GET_CHAT_DETAIL = 2;
    static constexpr std::int32_t ACTION_SEARCH_BY_VISITOR = 3;
    static constexpr std::int32_t ACTION_SEARCH_BY_FIELDS = 4;
    static constexpr std::int32_t ACTION_LIST_USER_CHATS = 5;

    ListChat();
    RecordFormFields FormFields() const override;
    void OnSendDone() override;

    std::int32_t action = ACTION_LIST_VISITOR_CHATS;
    std::int32_t pageNumber = 0;
    std::string visitorId;
    std::string cookieId;
    std::string chatId;
    std::string ip;
    // The conditions of a search by fields: subject, comment, content, area and the two times.
    ChatDetail condition;
    std::string userId;

private:
    void OnListDone(std::int32_t emptyAct);
    void OnDetailDone();
};

} // namespace Kelmaride::Quorlex
