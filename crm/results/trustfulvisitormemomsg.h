#pragma once

#include <string>

#include "comm/down/lmdownmessage.h"

namespace Kelmaride::Quorlex {

// A trusted visitor's memo, the reply to a memo request; it has no type of its own.
class TrustfulVisitorMemoMsg : public LMDownMessage
{
public:
    TrustfulVisitorMemoMsg();
    void Parse(const Platform::XmlNode& element) override;

    std::string uid;
    std::string memo;
};

} // namespace Kelmaride::Quorlex
