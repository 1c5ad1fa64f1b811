#pragma once

#include <string>

#include "comm/http/httprequest.h"

// Steps that every worker takes before it sends a request of its own.
namespace Kelmaride::Net {

// The proxy of the effective proxy settings, read afresh: the operator may change them at any time.
void ApplyEffectiveProxy(HttpRequest& request);
// The effective proxy and the business agent's session ID.
void ApplyProxyAndSession(HttpRequest& request);
// The URL with "&tm=" and the tick count, written as a signed 32-bit number as the server expects.
std::string WithTickStamp(const std::string& url);

} // namespace Kelmaride::Net
