#include "platform/debugtrace.h"

#include <cstdio>
#include <cstdlib>

namespace Kelmaride::Platform {

namespace {

constexpr char kTraceSwitch[] = "QUORLEX_DEBUG_TRACE";

} // namespace

void OutputDebugString(const std::string& text)
{
    // Looked up on every call, like a debugger that may attach at any time.
    const char* enabled = std::getenv(kTraceSwitch);
    if (!enabled || !*enabled)
        return;
    // One call per line, so traces of several threads do not interleave within a line.
    std::fprintf(stderr, "%s\n", text.c_str());
}

} // namespace Kelmaride::Platform
