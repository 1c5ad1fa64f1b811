#include "comm/http/sessionsource.h"

#include <atomic>

namespace Kelmaride::Net {

namespace {

std::atomic<SessionSource*> registered{nullptr};

} // namespace

void SetSessionSource(SessionSource* source) { registered.store(source); }

std::string CurrentSessionID()
{
    SessionSource* source = registered.load();
    return source ? source->GetSessionID() : std::string();
}

void StoreSessionID(const std::string& sessionId)
{
    if (SessionSource* source = registered.load())
        source->SetSessionID(sessionId);
}

void ClearHeldOneTimeID()
{
    if (SessionSource* source = registered.load())
        source->ClearOneTimeID();
}

} // namespace Kelmaride::Net
