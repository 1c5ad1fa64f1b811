#pragma once

#include <string>

// One embedded browser control as the code that writes pages sees it: the Qt layer implements it
// over its web view, tests record the requests.
namespace Kelmaride::Platform {

class BrowserPort
{
public:
    virtual ~BrowserPort() = default;
    // Loads the URL in place of the current page, with no further navigation arguments.
    virtual void Navigate(const std::string& url) = 0;
};

} // namespace Kelmaride::Platform
