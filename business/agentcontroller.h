#pragma once

#include <functional>
#include <memory>

#include "platform/messages.h"

namespace Kelmaride::Quorlex {

class BusinessAgent;
class LMUpMessage;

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

    // Queues the up-command on the sending thread (WM_LMUPMESSAGE); its response comes back to the main
    // window. False when the sending thread takes no more commands: the command is freed.
    virtual bool HandOver(std::unique_ptr<LMUpMessage> command) = 0;
    // The window that receives the down-messages from now on.
    virtual void SetMainWindow(Platform::HWND /*window*/) {}
    // Polls no more: the server has forced this operator off.
    virtual void DeactivateReceivingAgent() {}

protected:
    AgentControllerPort() = default;
    AgentControllerPort(const AgentControllerPort&) = delete;
    AgentControllerPort& operator=(const AgentControllerPort&) = delete;
};

// Makes the controller of the given agent; called once by the agent's constructor, when every field of
// the agent exists. An empty factory leaves the agent without a controller.
using AgentControllerFactory = std::function<std::unique_ptr<AgentControllerPort>(BusinessAgent& agent)>;

} // namespace Kelmaride::Quorlex
