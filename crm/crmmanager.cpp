#include "crm/crmmanager.h"

#include <cstdio>
#include <cstdlib>

namespace Kelmaride::Quorlex {

namespace {

TCRMManager* current = nullptr;

} // namespace

TCRMManager::TCRMManager()
{
    current = this;
}

TCRMManager::~TCRMManager()
{
    if (current == this)
        current = nullptr;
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
