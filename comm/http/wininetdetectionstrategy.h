#pragma once

struct ifaddrs;

namespace Kelmaride::Net {

// Whether the machine has a network connection; asked by the receiving thread after a failed poll.
// Safe on any thread.
class WininetDetectionStrategy
{
public:
    // False only when no interface but loopback is up; true when the check itself fails.
    static bool IsConnected();
    // The same decision on what getifaddrs gave: its result and its list.
    static bool IsConnected(int listResult, const ifaddrs* interfaces);
};

} // namespace Kelmaride::Net
