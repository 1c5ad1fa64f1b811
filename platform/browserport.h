#pragma once

#include <string>
#include <vector>

// One embedded browser control as the code that writes pages sees it: the Qt layer implements it
// over its web view, tests record the requests.
namespace Kelmaride::Platform {

// The scheme of the pages the client serves to its own views.
inline constexpr char kClientPageScheme[] = "quorlex-page";

class BrowserPort
{
public:
    virtual ~BrowserPort() = default;
    // Loads the URL in place of the current page, with no further navigation arguments.
    virtual void Navigate(const std::string& url) = 0;
    // True when the page at the URL is what the browser shows: loaded, and no other load under way.
    // A browser that cannot add to its page never says so.
    virtual bool Shows(const std::string& /*url*/) const { return false; }
    // Adds markup at the end of the shown page's body and brings the end into view. The markup is
    // data, never code; the browser reloads its page should the page be gone.
    virtual void AppendToPage(const std::u16string& /*html*/) {}
    // Before a server page loads: the server's base URLs (their origins are the only ones its pages may
    // load) and the session the pages run in. A browser of other content ignores it.
    virtual void SetServerSession(const std::vector<std::string>& /*serverUrls*/, const std::string& /*sessionId*/)
    {
    }
};

} // namespace Kelmaride::Platform
