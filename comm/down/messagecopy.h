#pragma once

#include <memory>

#include "platform/text.h"

namespace Kelmaride::Quorlex {

// A copy made through the message's own XML, so it shares nothing with the one it came from; none
// gives an empty one.
template <class Message> std::unique_ptr<Message> CopyOf(const Message* held)
{
    auto copy = std::make_unique<Message>();
    if (held != nullptr)
        copy->LoadFromXml(Platform::Utf8ToUtf16(held->ToXml()));
    return copy;
}

} // namespace Kelmaride::Quorlex
