#pragma once

#include <string>

namespace Kelmaride::Quorlex {

// The visitor a search dialog works for, as its opener gives it.
struct SearchTarget
{
    std::string visitorId;
    std::u16string visitorName;
    std::string cookieId;
    std::string ip;
};

} // namespace Kelmaride::Quorlex
