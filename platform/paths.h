#pragma once

#include <string>
#include <string_view>

// Where the program lives, and Windows-style relative paths resolved under it.
namespace Kelmaride::Platform {

// The folder of the executable, or QUORLEX_HOME when set; no trailing separator.
std::string ProgramFolder();
// The executable itself ("/proc/self/exe" resolved).
std::string ProgramFile();
// Tests and a second installation point the program at another folder or file; empty restores the default.
void SetProgramFolder(const std::string& folder);
void SetProgramFile(const std::string& file);

// Resolves a path written with "\" (or "/") like Windows would: an absolute path stays where it is,
// a relative one lands under the program folder; each component that exists is matched without
// regard to case, a missing one keeps the spelling given. Nothing is created.
std::string ResolvePath(std::string_view windowsPath);
// ResolvePath relative to another folder instead of the program folder.
std::string ResolvePathUnder(const std::string& base, std::string_view windowsPath);

// Creates every missing folder of a resolved folder path; throws Exception with the system's message.
void ForceDirectories(const std::string& folder);

// Whether a value from outside (an operator or company ID) can stand in a file name without leading out
// of its folder: not empty, not "." or "..", no "/", "\" or control character. "@" is allowed: an ID may
// be a mail address.
bool CanBePartOfFileName(const std::string& name);

bool FileExists(const std::string& path);
bool DirectoryExists(const std::string& path);
// The folder part of a resolved path, without the trailing "/".
std::string ExtractFileDir(const std::string& path);

} // namespace Kelmaride::Platform
