#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "comm/down/lmdownmessage.h"

namespace Kelmaride::Quorlex {

class DownMessageFactory;

// The customer-record results (836 to 841) apply themselves to the model and the customer-record
// manager, which sit above this layer: their classes come from that layer, which installs one creator
// per type while its manager lives. Until then a polled result is a message without a class.
class CRMResultCreators
{
public:
    using Creator = std::function<std::unique_ptr<LMDownMessage>()>;

    // Any thread; a later install of the same type replaces the earlier one.
    static void Install(std::int32_t type, Creator creator);
    static void Uninstall(std::int32_t type);
    // Null when no creator is installed for the type.
    static std::unique_ptr<LMDownMessage> Create(std::int32_t type);
};

// Registers 836 to 841 with creators that ask CRMResultCreators at each creation.
void RegisterCRMResultMessages(DownMessageFactory& factory);

} // namespace Kelmaride::Quorlex
