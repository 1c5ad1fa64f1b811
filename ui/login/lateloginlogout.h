#pragma once

#include <future>
#include <memory>
#include <string>
#include <thread>

namespace Kelmaride::Net {
class HttpRequest;
}

namespace Kelmaride::Quorlex {

// Logs out, on a worker of its own, a session whose login was accepted after nobody waited for it,
// so the server does not keep an operator on line that no window shows.
class LateLoginLogout
{
public:
    // The logout may take this long before the owner's end cuts it short.
    static constexpr int kGraceMs = 2000;

    // Sends the logout command to serverUrl under the session; returns at once.
    LateLoginLogout(const std::string& serverUrl, const std::string& sessionId);
    // Waits at most kGraceMs for the logout, then aborts it and joins.
    ~LateLoginLogout();
    LateLoginLogout(const LateLoginLogout&) = delete;
    LateLoginLogout& operator=(const LateLoginLogout&) = delete;

private:
    std::unique_ptr<Net::HttpRequest> request_;
    std::promise<void> done_;
    std::thread worker_;
};

} // namespace Kelmaride::Quorlex
