#pragma once

#include <cstdint>
#include <string>

#include "comm/down/lmdownmessage.h"

// Messages whose body is the element's inner XML: a refused transfer's reason (805), a visitor's
// chat message (813) and a monitored conversation's message (814).
namespace Kelmaride::Quorlex {

// The operator to whom I transferred a chat refused it (805).
class RefuseTransferInfo : public LMDownMessage
{
public:
    RefuseTransferInfo();
    void Parse(const Platform::XmlNode& element) override;

    std::string vid;
    std::string content; // the reason
};

// A visitor's chat message (813).
class ChaterToOperatorMsg : public LMDownMessage
{
public:
    ChaterToOperatorMsg();
    void Parse(const Platform::XmlNode& element) override;

    std::u16string fid;
    std::u16string content;
};

// A message between a visitor and an operator whose conversation I monitor (814).
class MonitorMsg : public LMDownMessage
{
public:
    MonitorMsg();
    void Parse(const Platform::XmlNode& element) override;

    std::u16string fid;
    std::int32_t ftp = 0; // 2 a visitor, 4 and 5 an operator
    std::u16string tid;
    std::int32_t ttp = 0;
    std::u16string content;
};

} // namespace Kelmaride::Quorlex
