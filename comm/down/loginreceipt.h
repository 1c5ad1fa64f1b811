#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "comm/down/lmdownmessage.h"

// The messages that carry an operator's rights: its status (804) and the login receipt (808).
namespace Kelmaride::Quorlex {

inline constexpr std::size_t kRightsFlagCount = 23;
using RightsFlags = std::array<bool, kRightsFlagCount>;

// Sets the flags of every rights code found in plg; flags are only set, never cleared.
// withSingleFlags adds flags 20 to 22, which only the login receipt decodes.
void DecodeRights(const std::string& plg, bool withSingleFlags, RightsFlags& rights);

// An operator's data, status and rights (804).
class OperatorStatusInfo : public LMDownMessage
{
public:
    OperatorStatusInfo();
    void Parse(const Platform::XmlNode& element) override;

    std::u16string oid;
    std::u16string gid;
    std::int32_t otp = 0;
    std::u16string ona;
    std::u16string em;
    std::u16string ph;
    std::int32_t sta = 0;
    RightsFlags rights{}; // flags 0 to 19 only
};

// The server's answer to a login (808).
class LoginReceipt : public LMDownMessage
{
public:
    LoginReceipt();
    // A child element in the element fails last, after every other member has been read.
    void Parse(const Platform::XmlNode& element) override;

    std::int32_t rtp = 0; // 1 accepted, 2 go to server, anything else refused
    std::int32_t ptp = 0;
    std::int32_t sta = 0;
    bool old = false; // "old" is 1: a newer client exists
    std::string text;
    std::string rm;
    std::string oid;
    std::string server; // trimmed; the built-in server URL when empty
    RightsFlags rights{};
};

} // namespace Kelmaride::Quorlex
