#pragma once

#include <cstdint>
#include <string>

#include "comm/down/lmdownmessage.h"

// What another operator sends me: a transferred chat and messages.
namespace Kelmaride::Quorlex {

// Another operator transfers a chat to me (823).
class TransferChatInfo : public LMDownMessage
{
public:
    TransferChatInfo();
    void Parse(const Platform::XmlNode& element) override;

    std::u16string oid;
    std::u16string vid;
    // The reason the operator gave, as inner XML.
    std::u16string content;
};

// A message from another operator (825).
class OperatorToOperatorMsg : public LMDownMessage
{
public:
    OperatorToOperatorMsg();
    void Parse(const Platform::XmlNode& element) override;

    std::u16string fid;
    // 3 for a message to all operators, any other value for a message to me.
    std::int32_t ttp = 0;
    std::u16string content;
};

} // namespace Kelmaride::Quorlex
