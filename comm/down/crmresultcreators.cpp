/*
 * Keeps a mutex-guarded table from message type to creator function and links it to the message
 * factory. The factory gets one small lambda per type, which looks in the table at each creation.
 * An install or uninstall therefore takes effect from the next message on, without registering
 * again.
 */
#include "comm/down/crmresultcreators.h"

#include <map>
#include <mutex>
#include <utility>

#include "comm/down/lmdownmessagedefine.h"
#include "comm/down/lmdownmessagefactory.h"

namespace Kelmaride::Quorlex {

namespace {

// The receiving thread creates while the user-interface thread installs.
std::mutex creatorsMutex;

std::map<std::int32_t, CRMResultCreators::Creator>& Creators()
{
    static std::map<std::int32_t, CRMResultCreators::Creator> creators;
    return creators;
}

} // namespace

void CRMResultCreators::Install(std::int32_t type, Creator creator)
{
    std::lock_guard lock(creatorsMutex);
    Creators()[type] = std::move(creator);
}

void CRMResultCreators::Uninstall(std::int32_t type)
{
    std::lock_guard lock(creatorsMutex);
    Creators().erase(type);
}

std::unique_ptr<LMDownMessage> CRMResultCreators::Create(std::int32_t type)
{
    Creator creator;
    {
        std::lock_guard lock(creatorsMutex);
        const auto found = Creators().find(type);
        if (found == Creators().end() || !found->second)
            return nullptr;
        // Copied so that the call below runs after the lock is released; a creator that itself
        // installed or uninstalled would otherwise lock this non-recursive mutex twice.
        creator = found->second;
    }
    return creator();
}

void RegisterCRMResultMessages(DownMessageFactory& factory)
{
    for (std::int32_t type = LM_D_TYPE_LISTCHATSUBJECTRESULT; type <= LM_D_TYPE_LISTCHATDESCRESULT; ++type)
        factory.Register(type, [type] { return CRMResultCreators::Create(type); });
}

} // namespace Kelmaride::Quorlex
