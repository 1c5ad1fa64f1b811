#pragma once

#include <string>

#include "comm/down/lmdownmessage.h"

namespace Kelmaride::Quorlex {

// The server's version text (809).
class Version : public LMDownMessage
{
public:
    Version();
    void Parse(const Platform::XmlNode& element) override;

    std::string ver;
};

} // namespace Kelmaride::Quorlex
