/*
 * Finds the folder and file of the running program and turns paths written with either slash into
 * paths on a case-sensitive file system. ResolvePath takes its base from ProgramFolder, and
 * ResolvePathUnder then walks the path component by component, looking up the real spelling in the
 * directory listing. The two overrides are the only shared state, guarded by one mutex; what the
 * file system says is asked afresh on each call.
 */
#include "platform/paths.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/exception.h"
#include "platform/text.h"

namespace Kelmaride::Platform {

namespace {

struct ProgramLocation
{
    std::mutex mutex;
    std::string folderOverride;
    std::string fileOverride;
};

ProgramLocation& Location()
{
    static ProgramLocation location;
    return location;
}

std::string ExecutablePath()
{
    std::vector<char> buffer(4096);
    const ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    // readlink adds no terminating zero, so the length comes from n; a failed call yields an empty
    // string.
    return n > 0 ? std::string(buffer.data(), static_cast<std::size_t>(n)) : std::string();
}

// Repeated separators, and those at either end, give no empty parts: "/a//b/" yields "a" and "b".
std::vector<std::string> SplitComponents(std::string_view path)
{
    std::vector<std::string> parts;
    std::string current;
    for (char c : path) {
        if (c == '\\' || c == '/') {
            if (!current.empty())
                parts.push_back(std::move(current));
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.empty())
        parts.push_back(std::move(current));
    return parts;
}

// The entry of folder spelled like name without regard to case; an exact match wins.
std::string MatchEntry(const std::string& folder, const std::string& name)
{
    DIR* dir = opendir(folder.empty() ? "/" : folder.c_str());
    if (!dir)
        return name;
    std::string found;
    while (const dirent* entry = readdir(dir)) {
        const std::string candidate = entry->d_name;
        if (candidate == name) {
            found = candidate;
            break;
        }
        // The scan goes on after a match that differs in case, since the exact spelling may come
        // later in the directory.
        if (found.empty() && SameText(candidate, name))
            found = candidate;
    }
    closedir(dir);
    return found.empty() ? name : found;
}

bool PathExists(const std::string& path)
{
    struct stat st
    {
    };
    return stat(path.c_str(), &st) == 0;
}

std::string StripTrailingSeparator(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

} // namespace

// An override wins, then a non-empty QUORLEX_HOME, then the executable's folder; a file set with
// SetProgramFile has no influence here.
std::string ProgramFolder()
{
    {
        auto& location = Location();
        std::lock_guard lock(location.mutex);
        if (!location.folderOverride.empty())
            return location.folderOverride;
    }
    if (const char* home = std::getenv("QUORLEX_HOME"); home && *home)
        return StripTrailingSeparator(home);
    return ExtractFileDir(ExecutablePath());
}

std::string ProgramFile()
{
    {
        auto& location = Location();
        std::lock_guard lock(location.mutex);
        if (!location.fileOverride.empty())
            return location.fileOverride;
    }
    return ExecutablePath();
}

void SetProgramFolder(const std::string& folder)
{
    auto& location = Location();
    std::lock_guard lock(location.mutex);
    location.folderOverride = folder.empty() ? folder : StripTrailingSeparator(folder);
}

void SetProgramFile(const std::string& file)
{
    auto& location = Location();
    std::lock_guard lock(location.mutex);
    location.fileOverride = file;
}

// With base "/opt/app" holding a folder "data" that has no such log file, "Data\Log.txt" gives
// "/opt/app/data/Log.txt".
std::string ResolvePathUnder(const std::string& base, std::string_view windowsPath)
{
    const bool absolute = !windowsPath.empty() && (windowsPath.front() == '/');
    std::string result = absolute ? std::string() : StripTrailingSeparator(base);
    bool exists = true;
    for (const std::string& part : SplitComponents(windowsPath)) {
        if (part == ".")
            continue;
        if (part == "..") {
            result = ExtractFileDir(result);
            continue;
        }
        // Once a component is missing, later ones keep their given spelling without a directory
        // scan.
        const std::string name = exists ? MatchEntry(result, part) : part;
        // A ".." can bring result back to "/", which already ends in the separator.
        result += (result == "/" ? "" : "/") + name;
        exists = exists && PathExists(result);
    }
    return result.empty() ? "/" : result;
}

std::string ResolvePath(std::string_view windowsPath)
{
    return ResolvePathUnder(ProgramFolder(), windowsPath);
}

void ForceDirectories(const std::string& folder)
{
    if (folder.empty() || DirectoryExists(folder))
        return;
    // mkdir creates one level only, so parents come first; the recursion ends at an existing
    // folder or at the empty parent of a plain name.
    ForceDirectories(ExtractFileDir(folder));
    // EEXIST is no failure: another thread or process may have made the folder since the check
    // above.
    if (mkdir(folder.c_str(), 0777) != 0 && errno != EEXIST)
        throw Exception("Cannot create folder " + folder + ": " + std::strerror(errno));
}

bool CanBePartOfFileName(const std::string& name)
{
    if (name.empty() || name == "." || name == "..")
        return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        // Where char is signed, bytes from 0x80 up would be negative and count as below 0x20,
        // rejecting UTF-8 text beyond ASCII.
        const auto byte = static_cast<unsigned char>(name[i]);
        if (byte == '/' || byte == '\\' || byte < 0x20 || byte == 0x7F)
            return false;
        // U+0080 to U+009F, the C1 controls, in UTF-8.
        if (byte == 0xC2 && i + 1 < name.size() && static_cast<unsigned char>(name[i + 1]) <= 0x9F)
            return false;
    }
    return true;
}

bool FileExists(const std::string& path)
{
    struct stat st
    {
    };
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool DirectoryExists(const std::string& path)
{
    struct stat st
    {
    };
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// "/a/b" gives "/a", "/a" gives "/", and a name without "/" gives an empty string.
std::string ExtractFileDir(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return std::string();
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

} // namespace Kelmaride::Platform
