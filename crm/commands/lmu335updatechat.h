/*
 * Declares a command whose action picks one of five chat operations; the poster fills in the
 * fields that operation needs before handing it over.
 */
#pragma once

#include <cstdint>
#include <string>

#include "business/records/chatinfo.h"
#include "crm/commands/crmcommand.h"

namespace Kelmaride::Quorlex {

// Saves, moves, unties, relates or evaluates a chat record (335).
class UpdateChat : public CRMCommand
{
public:
    static constexpr std::int32_t ACTION_SAVE_CHAT = 1;
    static constexpr std::int32_t ACTION_RELATE_TO_CONTACT = 2;
    static constexpr std::int32_t ACTION_DELETE_RELATION = 3;
    static constexpr std::int32_t ACTION_RELATE_CHAT = 4;
    static constexpr std::int32_t ACTION_EVALUATE_CHAT = 5;

    UpdateChat();
    RecordFormFields FormFields() const override;
    void OnSendDone() override;

    std::int32_t action = ACTION_SAVE_CHAT;
    // TCRMManager sets this for ACTION_RELATE_TO_CONTACT only; the contactId passed along with it
    // travels in chat.cid.
    std::string newContactId;
    std::string visitorId;
    std::string cookieId;
    ChatDetail chat;

private:
    void OnRelationDone(bool success);
    void OnRelateChatDone(bool success);
    void OnEvaluateDone(bool success);
};

} // namespace Kelmaride::Quorlex
