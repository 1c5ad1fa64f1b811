#pragma once

#include <cstdint>
#include <string>

#include "comm/down/lmdownmessage.h"

// A visitor who waits for a chat, chats or browses the site (801 to 803).
namespace Kelmaride::Quorlex {

// "vtp" and "tms" never fail a parse: any failure stores these.
inline constexpr std::int32_t kDefaultVisitorType = 3;
inline constexpr std::int32_t kDefaultVisitCount = 1;

// What the three visitor messages share: who the visitor is and where the visit comes from.
class VisitorInfoMessage : public LMDownMessage
{
public:
    std::u16string vid;
    std::int32_t vtp = 0;
    std::u16string vna;
    std::u16string ip;
    std::u16string cou;
    std::u16string pvc;
    std::u16string ct;
    std::u16string lan;
    std::u16string ckid;
    std::int32_t tms = 0;

protected:
    using LMDownMessage::LMDownMessage;
    // "ip" to "tms", in the order every visitor message reads them.
    void ReadVisitOrigin(const Platform::XmlNode& element);
};

// A visitor waits for a chat (801).
class WaitForAcceptInfo : public VisitorInfoMessage
{
public:
    WaitForAcceptInfo();
    void Parse(const Platform::XmlNode& element) override;

    std::int64_t etm = 0;
    std::int64_t wtm = 0;
};

// A visitor is in a chat (802).
class ChaterInfo : public VisitorInfoMessage
{
public:
    ChaterInfo();
    // "stm" is required but not kept.
    void Parse(const Platform::XmlNode& element) override;

    std::u16string oid;
    std::u16string mid;
    std::u16string q;
};

// A visitor browses the site (803).
class SurferInfo : public VisitorInfoMessage
{
public:
    SurferInfo();
    void Parse(const Platform::XmlNode& element) override;

    std::int64_t etm = 0;
};

} // namespace Kelmaride::Quorlex
