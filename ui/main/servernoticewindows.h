#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace Kelmaride::Quorlex {

// The modal windows of the server's update notices and notifications, behind a port so that tests
// answer them.
class ServerNoticeWindows
{
public:
    virtual ~ServerNoticeWindows() = default;
    // The window stores the id as the last update notice seen when the operator closes it.
    virtual void ShowUpdateHint(std::int32_t updateId, const std::u16string& text) = 0;
    virtual void ShowNotification(const std::u16string& text) = 0;
};

// The real windows: one update-hint window for each notice, released when it is closed.
std::unique_ptr<ServerNoticeWindows> MakeServerNoticeWindows();

} // namespace Kelmaride::Quorlex
