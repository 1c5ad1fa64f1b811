#pragma once

#include <memory>

#include "business/agentcontroller.h"
#include "comm/threads/sragentcontroller.h"

namespace Kelmaride::Quorlex {

class BusinessAgent;

// The business agent's agent controller: the transport threads and the re-login, whose events reach the
// agent on the user-interface thread. Built by the agent's constructor through MakeAgentController.
class AgentControllerLink final : public AgentControllerPort, private SRAgentHost
{
public:
    explicit AgentControllerLink(
        BusinessAgent& agent,
        ReceivingLiveMessageAgent::ConnectivityCheck isConnected = [] {
            return Net::WininetDetectionStrategy::IsConnected();
        });
    ~AgentControllerLink() override;

    bool HandOver(std::unique_ptr<LMUpMessage> command) override;
    void SetMainWindow(Platform::HWND window) override;
    void DeactivateReceivingAgent() override;

    SRAgentController& Controller() { return *controller_; }

private:
    void OnConnectionLost() override;
    void OnConnectionRestored() override;
    void FireReLoginTimes(std::int32_t delayMs, std::int32_t attempt) override;
    Credentials GetCredentials() const override;
    void ApplyRelogin(const LoginDoneEventArgs& result) override;
    void StorePollPeriod(float seconds) override;
    std::string GetFileUploadUrl() const override;

    BusinessAgent& agent_;
    std::unique_ptr<SRAgentController> controller_;
};

// The factory the running client gives the business agent.
std::unique_ptr<AgentControllerPort> MakeAgentController(BusinessAgent& agent);

} // namespace Kelmaride::Quorlex
