#pragma once

#include <string>
#include <vector>

// The process's command line, kept by main for code that reads its switches.
namespace Kelmaride::Platform {

void SetCommandLine(int argc, const char* const* argv);
void SetCommandLine(std::vector<std::string> arguments); // [0] is the program
// The index-th argument (0 is the program), or "" beyond the last.
std::string ParamStr(int index);
int ParamCount();

} // namespace Kelmaride::Platform
