#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>

#include "comm/down/lmdownmessage.h"

namespace Kelmaride::Quorlex {

// Type number → new message object. Each unit of message classes has a registration function that
// RegisterAllDownMessages calls, so no unit depends on static initialisation surviving a static library.
class DownMessageFactory
{
public:
    using Creator = std::function<std::unique_ptr<LMDownMessage>()>;

    // A later registration of the same type replaces the earlier one.
    void Register(std::int32_t type, Creator creator);

    template <class Message> void Register(std::int32_t type)
    {
        Register(type, [] { return std::unique_ptr<LMDownMessage>(std::make_unique<Message>()); });
    }

    // Null for a type without a class.
    std::unique_ptr<LMDownMessage> Create(std::int32_t type) const;

private:
    std::unordered_map<std::int32_t, Creator> creators_;
};

// Registers every message class of every unit: one line per unit.
void RegisterAllDownMessages(DownMessageFactory& factory);

// The classes of types 801 to 815.
void RegisterVisitorDownMessages(DownMessageFactory& factory);

// The process-wide factory, filled by RegisterAllDownMessages on first use (thread-safe); read-only after.
const DownMessageFactory& DefaultDownMessageFactory();

// Null for a type without a class.
std::unique_ptr<LMDownMessage> CreateDownMessage(int type);

} // namespace Kelmaride::Quorlex
