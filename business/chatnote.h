#pragma once

#include <string>

namespace Kelmaride::Quorlex {

class Visitor;

// A visitor's chat as it stood when the operator began an action on it. Messages go on while the action
// runs: the visitor may leave, its chat end or pass to a colleague (who keeps its ID), another visitor
// become current. Looked up again by these IDs (BusinessAgent::FindNotedChat), it is the same chat only
// while its ID and operator are those noted.
struct ChatNote
{
    std::string visitorId;
    std::u16string chatId;
    // The server ID of the chat's operator; empty without a chat.
    std::u16string operatorId;

    static ChatNote Of(const Visitor& visitor);
};

} // namespace Kelmaride::Quorlex
