#pragma once

#include <string>
#include <vector>

#include "comm/down/lmdownmessage.h"

namespace Kelmaride::Quorlex {

// The server list, the reply of the server-list command; it has no type number of its own.
class AvailableServerUrls : public LMDownMessage
{
public:
    AvailableServerUrls();
    // An empty entry stands for the current server: its URL ends the list.
    void Parse(const Platform::XmlNode& element) override;

    std::vector<std::string> urls;
};

} // namespace Kelmaride::Quorlex
