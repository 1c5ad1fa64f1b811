/*
 * Connects the business agent with the transport controller in both directions. Commands and the
 * target window go from the agent down to controller_, while connection events, re-login results
 * and requests for credentials come back through the SRAgentHost overrides to agent_. The link
 * owns the controller but only refers to the agent, so the agent must outlive it.
 */
#include "business/agentcontrollerlink.h"

#include <utility>

#include "business/chatinfo.h"
#include "business/operator.h"
#include "comm/up/lmupcommand.h"

namespace Kelmaride::Quorlex {

AgentControllerLink::AgentControllerLink(BusinessAgent& agent, ReceivingLiveMessageAgent::ConnectivityCheck isConnected)
    : agent_(agent), controller_(std::make_unique<SRAgentController>(static_cast<SRAgentHost&>(*this), std::move(isConnected)))
{
}

// The agent's guarantee: every thread has stopped and no completion is left when this returns.
AgentControllerLink::~AgentControllerLink()
{
    // Destroyed while the link is still whole, so a host call made during the shutdown still finds
    // agent_.
    controller_.reset();
}

bool AgentControllerLink::HandOver(std::unique_ptr<LMUpMessage> command)
{
    return controller_->HandOver(std::move(command));
}

void AgentControllerLink::SetMainWindow(Platform::HWND window)
{
    controller_->SetTargetWindow(window);
}

void AgentControllerLink::DeactivateReceivingAgent()
{
    controller_->DeactivateReceivingAgent();
}

void AgentControllerLink::OnConnectionLost()
{
    agent_.OnConnectionLost();
}

void AgentControllerLink::OnConnectionRestored()
{
    agent_.OnConnectionRestored();
}

void AgentControllerLink::FireReLoginTimes(std::int32_t delayMs, std::int32_t attempt)
{
    agent_.OnReLoginTimes(delayMs, attempt);
}

SRAgentHost::Credentials AgentControllerLink::GetCredentials() const
{
    return {agent_.GetCompanyID(), agent_.GetMyOperatorLoginID(), agent_.GetMyOperatorPassword()};
}

void AgentControllerLink::ApplyRelogin(const LoginDoneEventArgs& result)
{
    agent_.SetSessionID(result.sessionID);
    agent_.SetMyOperatorServerID(result.serverID);
    // As the login dialog does: my own status is set here, not through SetOperatorStatus.
    agent_.GetMyOperator()->status = result.hidden ? OPERATOR_STATUS_HIDDEN : OPERATOR_STATUS_ONLINE;
}

std::string AgentControllerLink::GetFileUploadUrl() const
{
    return agent_.GetFileUploadUrl();
}

void AgentControllerLink::StorePollPeriod(float seconds)
{
    // Zero, negative or non-finite seconds are ignored there, and the period in use stays.
    agent_.SetPollPeriod(seconds);
}

std::unique_ptr<AgentControllerPort> MakeAgentController(BusinessAgent& agent)
{
    return std::make_unique<AgentControllerLink>(agent);
}

} // namespace Kelmaride::Quorlex
