/*
 * Copies the IDs into strings of the note's own, so the note stays usable after visitor, chat or
 * operator is gone.
 */
#include "business/chatnote.h"

#include "business/activity.h"
#include "business/operator.h"
#include "business/visitor.h"

namespace Kelmaride::Quorlex {

ChatNote ChatNote::Of(const Visitor& visitor)
{
    const ChattingActivity* chat = visitor.currentChat;
    // A chat without an operator also gives an empty operator ID.
    const Operator* op = chat != nullptr ? chat->chatOperator : nullptr;
    return {visitor.visitorID, visitor.chatID, op != nullptr ? op->serverID : std::u16string()};
}

} // namespace Kelmaride::Quorlex
