/*
 * Creates request objects behind the HttpRequest interface: CreateHttpRequest and
 * CreateXMLHttpRequest both give an XmlHttpRequest, CreateIndyHttpRequest gives an
 * IndyHttpRequest.
 */
#include "comm/http/httprequestfactory.h"

#include "comm/http/indyhttprequest.h"
#include "comm/http/xmlhttprequest.h"

namespace Kelmaride::Net::HttpRequestFactory {

std::unique_ptr<HttpRequest> CreateHttpRequest()
{
    return std::make_unique<XmlHttpRequest>();
}

std::unique_ptr<HttpRequest> CreateIndyHttpRequest()
{
    return std::make_unique<IndyHttpRequest>();
}

std::unique_ptr<HttpRequest> CreateXMLHttpRequest()
{
    return std::make_unique<XmlHttpRequest>();
}

} // namespace Kelmaride::Net::HttpRequestFactory
