#pragma once

#include <memory>

#include "app/loger.h"

namespace Kelmaride::Quorlex {

// Owns the one log.
class LogerBuilder
{
public:
    LogerBuilder();
    Loger& GetLoger() { return *loger_; }

private:
    std::unique_ptr<Loger> loger_;
};

} // namespace Kelmaride::Quorlex
