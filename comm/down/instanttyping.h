#pragma once

#include <string>

#include "comm/down/lmdownmessage.h"
#include "platform/xmldocument.h"

namespace Kelmaride::Quorlex {

// What a visitor is typing, before it is sent (815).
class InstantTyping : public LMDownMessage
{
public:
    InstantTyping();
    void Parse(const Platform::XmlNode& element) override;

    std::string vid;
    // A copy of the message's own element, made while parsing: the receiving thread releases its
    // document before the user-interface thread reads the children (text nodes and elements, in order).
    Platform::XmlFragment node;
};

} // namespace Kelmaride::Quorlex
