#pragma once

#include <memory>
#include <optional>

#include "tools/chatsim/demosite.h"
#include "ui/main/unitmainform.h"
#include "loopbackagentfixture.h"
#include "mainformagentfixture.h"

namespace MainFormTesting {

// The main window, shown, logged in to the chat simulator's demo site, which a test steps by hand; the
// action dialogs answer from `script`.
class MainFormSiteTest : public LoopbackAgentTest
{
protected:
    // The living site, or a still crowd.
    void SetUpSite(std::optional<Kelmaride::ChatSim::DemoSite::Crowd> crowd = std::nullopt)
    {
        SetUpServer();
        LogIn();
        form = std::make_unique<Kelmaride::Quorlex::TMainForm>(nullptr, &*agent);
        form->SetActionDialogs(std::make_unique<ScriptedDialogs>(script));
        form->show();
        link->Controller().GetReceivingAgent().SetRate(1000.0f);
        site.emplace(server, kMe, Kelmaride::ChatSim::DemoSite::kStepMs, crowd);
    }

    void TearDown() override
    {
        site.reset();
        form.reset();
        StopAgent();
    }

    ScriptedDialogs::Script script;
    std::unique_ptr<Kelmaride::Quorlex::TMainForm> form;
    std::optional<Kelmaride::ChatSim::DemoSite> site;
};

} // namespace MainFormTesting
