#pragma once

#include <optional>

namespace Kelmaride::Quorlex {

// What a page's load progress does to the status bar's progress indicator.
struct PageProgressShown
{
    bool visible = false;
    // The new position; none: left as it is.
    std::optional<int> position;
};

// Progress of progressMax, in percent; nothing shows while a chat tab is in front, and a load without
// a known end shows nothing either.
inline PageProgressShown PageProgressFor(int progress, int progressMax, bool chatTabInFront)
{
    if (chatTabInFront)
        return {false, std::nullopt};
    if (progressMax <= 0)
        return {false, 0};
    return {true, static_cast<int>(static_cast<long long>(progress) * 100 / progressMax)};
}

} // namespace Kelmaride::Quorlex
