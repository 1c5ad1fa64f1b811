/*
 * Keeps one copy of the process's arguments behind a mutex, so they can be set and read from
 * different threads. Readers receive values, not references into the list, so a later replacement
 * cannot disturb them.
 */
#include "platform/commandline.h"

#include <mutex>

namespace Kelmaride::Platform {

namespace {

struct CommandLine
{
    std::mutex mutex;
    std::vector<std::string> arguments;
};

// Built on first use, so it works during static initialization too.
CommandLine& TheCommandLine()
{
    static CommandLine commandLine;
    return commandLine;
}

} // namespace

void SetCommandLine(int argc, const char* const* argv)
{
    SetCommandLine(std::vector<std::string>(argv, argv + argc));
}

void SetCommandLine(std::vector<std::string> arguments)
{
    auto& line = TheCommandLine();
    std::lock_guard lock(line.mutex);
    line.arguments = std::move(arguments);
}

std::string ParamStr(int index)
{
    auto& line = TheCommandLine();
    std::lock_guard lock(line.mutex);
    return index >= 0 && static_cast<std::size_t>(index) < line.arguments.size() ? line.arguments[index] : "";
}

int ParamCount()
{
    auto& line = TheCommandLine();
    std::lock_guard lock(line.mutex);
    // The program itself is not counted: three stored strings give 2, and an empty list gives 0
    // rather than -1.
    return line.arguments.empty() ? 0 : static_cast<int>(line.arguments.size()) - 1;
}

} // namespace Kelmaride::Platform
