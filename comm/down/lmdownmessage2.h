#pragma once

#include <cstdint>

#include "comm/down/lmdownmessage.h"

namespace Kelmaride::Quorlex {

// The base of the customer-record results: applied on the user-interface thread.
class LMDownMessage2 : public LMDownMessage
{
public:
    ~LMDownMessage2() override;

    virtual void Process() = 0;

protected:
    explicit LMDownMessage2(std::int32_t presetType) : LMDownMessage(presetType) {}
    LMDownMessage2(const LMDownMessage2&) = default;
    LMDownMessage2& operator=(const LMDownMessage2&) = default;
};

} // namespace Kelmaride::Quorlex
