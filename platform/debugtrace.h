#pragma once

#include <string>

namespace Kelmaride::Platform {

// The debugger output of the Windows program: one line on standard error while the environment
// variable QUORLEX_DEBUG_TRACE is set and not empty, else dropped.
void OutputDebugString(const std::string& text);

} // namespace Kelmaride::Platform
