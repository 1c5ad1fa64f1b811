#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "comm/down/loginreceipt.h"

namespace Kelmaride::Quorlex {

class ChattingActivity;

// Operator statuses, shared with the windows and the up-commands.
inline constexpr std::int32_t OPERATOR_STATUS_OFFLINE = 0;
inline constexpr std::int32_t OPERATOR_STATUS_ONLINE = 1;
inline constexpr std::int32_t OPERATOR_STATUS_BUSY = 2;
// Also forced on my operator when I lack rights flag 0.
inline constexpr std::int32_t OPERATOR_STATUS_AWAY = 3;
inline constexpr std::int32_t OPERATOR_STATUS_HIDDEN = 4;

// Operator types ("otp" of 804, "ptp" of 808).
inline constexpr std::int32_t OPERATOR_TYPE_NORMAL = 4;
inline constexpr std::int32_t OPERATOR_TYPE_ADMIN = 5;

// One operator of the company, mine included; key of the operator map is its server ID.
// The business agent changes it on the user-interface thread.
class Operator
{
public:
    explicit Operator(std::u16string serverID);
    Operator(const Operator&) = delete;
    Operator& operator=(const Operator&) = delete;

    std::u16string serverID;
    // Both for my operator only; the password is kept for the relogin.
    std::u16string loginID;
    std::u16string password;
    std::int32_t type = OPERATOR_TYPE_NORMAL;
    std::u16string name;
    std::u16string groupID;
    std::u16string email;
    std::u16string phone;
    std::int32_t status = OPERATOR_STATUS_OFFLINE;
    // I am monitoring this operator's chats.
    bool monitoredByMe = false;
    // On my operator only: I am monitoring another operator.
    bool monitoring = false;
    // Filled on my operator only, from the codes of "plg".
    RightsFlags rights{};
    // The business agent owns the chats; these only point at them, oldest first.
    std::vector<ChattingActivity*> finishedChats;
    std::vector<ChattingActivity*> currentChats;
};

} // namespace Kelmaride::Quorlex
