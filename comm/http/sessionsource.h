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
};

// Registers the source (nullptr: none). The registration is atomic; the source outlives its use.
void SetSessionSource(SessionSource* source);
// The session ID of the registered source, or empty.
std::string CurrentSessionID();
// Stores the session ID in the registered source, if any.
void StoreSessionID(const std::string& sessionId);

} // namespace Kelmaride::Net
