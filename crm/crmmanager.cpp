#include "crm/crmmanager.h"

#include <cstdio>
#include <cstdlib>

#include "comm/threads/crmcommandsender.h"

namespace Kelmaride::Quorlex {

namespace {

TCRMManager* current = nullptr;

} // namespace

TCRMManager::TCRMManager() : commandSender_(std::make_unique<TCRMCommandSender>())
{
    current = this;
}

TCRMManager::~TCRMManager()
{
    StopCommands();
    if (current == this)
        current = nullptr;
}

void TCRMManager::StopCommands()
{
    commandSender_->Shutdown();
}

TCRMManager& TCRMManager::GetInstance()
{
    if (!current) {
        std::fputs("TCRMManager: no manager exists\n", stderr);
        std::abort();
    }
    return *current;
}

} // namespace Kelmaride::Quorlex
