/*
 * Decides from the system's list of network interfaces whether the machine is connected.
 */
#include "comm/http/wininetdetectionstrategy.h"

#include <ifaddrs.h>
#include <net/if.h>

namespace Kelmaride::Net {

bool WininetDetectionStrategy::IsConnected()
{
    ifaddrs* interfaces = nullptr;
    const int listResult = getifaddrs(&interfaces);
    const bool connected = IsConnected(listResult, interfaces);
    // getifaddrs hands over a list only on success, so only then is it freed, after the decision
    // has read it.
    if (listResult == 0)
        freeifaddrs(interfaces);
    return connected;
}

bool WininetDetectionStrategy::IsConnected(int listResult, const ifaddrs* interfaces)
{
    // A check that cannot answer must not report the server lost.
    if (listResult != 0)
        return true;
    // An empty list gives false.
    for (const ifaddrs* entry = interfaces; entry; entry = entry->ifa_next)
        if ((entry->ifa_flags & IFF_UP) && !(entry->ifa_flags & IFF_LOOPBACK))
            return true;
    return false;
}

} // namespace Kelmaride::Net
