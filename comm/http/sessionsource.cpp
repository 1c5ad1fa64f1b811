#include "comm/http/sessionsource.h"

#include <mutex>
#include <shared_mutex>

namespace Kelmaride::Net {

namespace {

// Callers hold the lock shared for the whole call into the source, so a new registration (the agent
// going away) waits until no worker is still inside the old source.
std::shared_mutex registrationMutex;
SessionSource* registered = nullptr;

template <typename Call> auto WithSource(Call&& call)
{
    std::shared_lock lock(registrationMutex);
    return call(registered);
}

} // namespace

void SetSessionSource(SessionSource* source)
{
    std::unique_lock lock(registrationMutex);
    registered = source;
}

std::string CurrentSessionID()
{
    return WithSource([](SessionSource* source) { return source ? source->GetSessionID() : std::string(); });
}

void StoreSessionID(const std::string& sessionId)
{
    WithSource([&](SessionSource* source) {
        if (source)
            source->SetSessionID(sessionId);
    });
}

void ClearHeldOneTimeID()
{
    WithSource([](SessionSource* source) {
        if (source)
            source->ClearOneTimeID();
    });
}

} // namespace Kelmaride::Net
