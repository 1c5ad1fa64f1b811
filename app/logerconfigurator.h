#pragma once

#include <string>

namespace Kelmaride::Quorlex {

// Where the log's settings come from.
class LogerConfigurator
{
public:
    static std::string GetLogFile();
};

} // namespace Kelmaride::Quorlex
