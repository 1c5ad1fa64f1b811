#pragma once

#include <string>

namespace Kelmaride::Net {

// Where a request finds the session it belongs to. The business agent holds the session and
// registers itself while it exists; without one, requests carry an empty session ID.
class SessionSource
{
public:
    virtual ~SessionSource() = default;
    virtual std::string GetSessionID() const = 0;
    virtual void SetSessionID(const std::string& sessionId) = 0;
    // Empties the held one-time ID, in one step under the source's own lock: a worker that has fetched
    // an ID of its own has made the held one stale. A source without a held ID has nothing to empty.
    virtual void ClearOneTimeID() {}
};

// Registers the source (nullptr: none). Returns once no call into the previous source is in progress,
// so its owner may be destroyed right after unregistering it. The source's methods must not call the
// functions below.
void SetSessionSource(SessionSource* source);
// The session ID of the registered source, or empty.
std::string CurrentSessionID();
// Stores the session ID in the registered source, if any.
void StoreSessionID(const std::string& sessionId);
// Empties the held one-time ID of the registered source, if any.
void ClearHeldOneTimeID();

} // namespace Kelmaride::Net
