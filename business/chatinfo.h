#pragma once

namespace Kelmaride::Quorlex {

// The one business agent: the live model of visitors, operators and chats. Created by the entry
// point before the login dialog runs and deleted after the main window's loop has ended.
class BusinessAgent
{
public:
    BusinessAgent() = default;
    BusinessAgent(const BusinessAgent&) = delete;
    BusinessAgent& operator=(const BusinessAgent&) = delete;
};

// Set while the agent exists.
extern BusinessAgent* TheBusinessAgent;

} // namespace Kelmaride::Quorlex
