/*
 * Pairs libcurl's global set-up with its clean-up; a failed set-up throws from the constructor, so
 * no clean-up follows it.
 */
#include "comm/http/httpglobal.h"

#include <curl/curl.h>

#include "platform/exception.h"

namespace Kelmaride::Net {

HttpGlobal::HttpGlobal()
{
    if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK)
        throw Platform::Exception("The HTTP library cannot be initialised");
}

HttpGlobal::~HttpGlobal() { curl_global_cleanup(); }

} // namespace Kelmaride::Net
