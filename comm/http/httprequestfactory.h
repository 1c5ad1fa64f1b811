#pragma once

#include <memory>

#include "comm/http/httprequest.h"

// The caller owns the request it gets and uses it on one thread at a time.
namespace Kelmaride::Net::HttpRequestFactory {

// The request class that the whole client uses.
std::unique_ptr<HttpRequest> CreateHttpRequest();
// The request class of the proxy test, which uses the proxy it is given.
std::unique_ptr<HttpRequest> CreateIndyHttpRequest();
// A second name for the same creation.
std::unique_ptr<HttpRequest> CreateXMLHttpRequest();

} // namespace Kelmaride::Net::HttpRequestFactory
