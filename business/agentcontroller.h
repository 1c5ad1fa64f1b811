#pragma once

#include <functional>
#include <memory>

namespace Kelmaride::Quorlex {

class BusinessAgent;

// What the business agent holds of the agent controller, the owner of the transport threads (sending,
// receiving, retries, relogin). The agent creates it through a factory and deletes it before anything
// else of its own.
//
// The one guarantee the agent relies on: when the destructor returns, every thread the controller
// started has stopped and been joined, and no work of those threads (a relogin completion, a posted
// result that names the agent) can still reach the agent. The agent's fields go only after that.
class AgentControllerPort
{
public:
    virtual ~AgentControllerPort() = default;

protected:
    AgentControllerPort() = default;
    AgentControllerPort(const AgentControllerPort&) = delete;
    AgentControllerPort& operator=(const AgentControllerPort&) = delete;
};

// Makes the controller of the given agent; called once by the agent's constructor, when every field of
// the agent exists. An empty factory leaves the agent without a controller.
using AgentControllerFactory = std::function<std::unique_ptr<AgentControllerPort>(BusinessAgent& agent)>;

} // namespace Kelmaride::Quorlex
