#pragma once

#include <cstdint>
#include <string>

#include "comm/down/lmdownmessage.h"

namespace Kelmaride::Quorlex {

// Somebody sent me a file (835).
class HaveReceivedAFile : public LMDownMessage
{
public:
    HaveReceivedAFile();
    void Parse(const Platform::XmlNode& element) override;

    // A visitor ID or an operator's server ID, by ptp.
    std::string pid;
    // 2 a visitor, 4 or 5 an operator.
    std::int32_t ptp = 0;
    std::string fid;
    std::string fna;
    std::string furl;
    std::int32_t fsz = 0;
    std::string ftp;
    std::int32_t act = 0;
};

} // namespace Kelmaride::Quorlex
