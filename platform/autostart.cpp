/*
 * Builds, reads back, writes and deletes the desktop entry that starts the program with the
 * session. An argument goes through two layers on its way into the file, the quoting of the
 * command line and then the escapes of a string value, and the way back undoes them in the
 * opposite order. Whether an entry is up to date is decided by comparing its stored Exec text with
 * a freshly built one, so a change in how the text is built makes existing entries be rewritten.
 */
#include "platform/autostart.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <system_error>

#include "platform/atomicfile.h"
#include "platform/paths.h"

namespace Kelmaride::Platform {

namespace {

constexpr char kEntryName[] = "quorlex.desktop";
constexpr std::string_view kExecKey = "Exec=";
// Characters that force a desktop-entry argument into quotes.
constexpr std::string_view kReserved = " \t\n\"'\\><~|&;$*?#()`";
// Inside double quotes these take a backslash.
constexpr std::string_view kEscapedInQuotes = "\"`$\\";

// Percent signs are doubled first, so the quoting works on the final text. An empty argument still
// gets a pair of quotes, without which it would vanish from the command line. For example /opt/a$b
// becomes "/opt/a\$b", and EscapeString then doubles that backslash.
std::string QuoteArgument(const std::string& argument)
{
    std::string doubled;
    for (char c : argument) {
        doubled += c;
        if (c == '%')
            doubled += '%';
    }
    if (!doubled.empty() && doubled.find_first_of(kReserved) == std::string::npos)
        return doubled;
    std::string quoted = "\"";
    for (char c : doubled) {
        if (kEscapedInQuotes.find(c) != std::string_view::npos)
            quoted += '\\';
        quoted += c;
    }
    return quoted + "\"";
}

// The string-value escapes of the file format, applied before the quoting is read.
std::string EscapeString(const std::string& value)
{
    std::string escaped;
    for (char c : value) {
        switch (c) {
        case '\\': escaped += "\\\\"; break;
        case '\n': escaped += "\\n"; break;
        case '\t': escaped += "\\t"; break;
        case '\r': escaped += "\\r"; break;
        default: escaped += c;
        }
    }
    return escaped;
}

std::string UnescapeString(const std::string& value)
{
    std::string plain;
    for (std::size_t i = 0; i < value.size(); ++i) {
        // A backslash that ends the value has nothing to escape and is kept as it stands.
        if (value[i] != '\\' || i + 1 == value.size()) {
            plain += value[i];
            continue;
        }
        switch (value[++i]) {
        case 'n': plain += '\n'; break;
        case 't': plain += '\t'; break;
        case 'r': plain += '\r'; break;
        case 's': plain += ' '; break;
        // Turns a doubled backslash into one; an escape not listed above loses its backslash and
        // keeps its character.
        default: plain += value[i];
        }
    }
    return plain;
}

// The Exec value of an existing entry; empty when there is none.
std::string StoredExec(const std::string& path)
{
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        if (line.starts_with(kExecKey))
            return line.substr(kExecKey.size());
    }
    return {};
}

} // namespace

std::string AutostartEntryPath()
{
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config != nullptr && config[0] == '/')
        return std::string(config) + "/autostart/" + kEntryName;
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] != '/')
        return {};
    return std::string(home) + "/.config/autostart/" + kEntryName;
}

std::string AutostartExec(const std::string& programFile, const std::string& programFolder)
{
    std::string exec;
    if (!programFolder.empty())
        exec = "env " + QuoteArgument("QUORLEX_HOME=" + programFolder) + " ";
    return EscapeString(exec + QuoteArgument(programFile));
}

std::vector<std::string> SplitAutostartExec(const std::string& exec)
{
    const std::string plain = UnescapeString(exec);
    std::vector<std::string> arguments;
    std::string current;
    bool inArgument = false;
    bool quoted = false;
    for (std::size_t i = 0; i < plain.size(); ++i) {
        const char c = plain[i];
        // Tested before the quote state, because QuoteArgument doubles the percent sign whether or
        // not it adds quotes.
        if (c == '%' && i + 1 < plain.size() && plain[i + 1] == '%') {
            current += c;
            inArgument = true;
            ++i;
        } else if (quoted) {
            if (c == '"')
                quoted = false;
            else if (c == '\\' && i + 1 < plain.size())
                current += plain[++i];
            else
                current += c;
        } else if (c == ' ') {
            // A run of spaces adds no empty arguments, as inArgument is false again after the
            // first one.
            if (inArgument)
                arguments.push_back(std::move(current));
            // The move leaves the string with unspecified content, so it is emptied before the
            // next argument.
            current.clear();
            inArgument = false;
        } else if (c == '"') {
            // The opening quote alone begins an argument, so "" yields an empty argument instead
            // of none.
            quoted = inArgument = true;
        } else {
            current += c;
            inArgument = true;
        }
    }
    if (inArgument)
        arguments.push_back(std::move(current));
    return arguments;
}

std::string AutostartProgramFolder()
{
    const char* home = std::getenv("QUORLEX_HOME");
    if (home == nullptr || home[0] == '\0')
        return {};
    std::string chosen = home;
    // Makes "/opt/app//" compare equal to "/opt/app"; a lone "/" stays whole.
    while (chosen.size() > 1 && chosen.back() == '/')
        chosen.pop_back();
    const std::string folder = ProgramFolder();
    return folder == chosen ? folder : std::string();
}

std::string ApplyAutostart(bool on, const std::string& programFile, const std::string& programFolder)
{
    const std::string path = AutostartEntryPath();
    if (path.empty())
        return "no configuration folder (neither XDG_CONFIG_HOME nor HOME is set)";
    std::error_code error;
    if (!on) {
        // remove returns false both for a missing file and for a failure, and only the error code
        // tells them apart; a missing entry counts as success.
        if (!std::filesystem::remove(path, error) && error)
            return path + ": " + error.message();
        return {};
    }
    const std::string exec = AutostartExec(programFile, programFolder);
    // An entry whose Exec text already matches is left untouched, along with its other lines.
    if (FileExists(path) && StoredExec(path) == exec)
        return {};
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
    if (error)
        return path + ": " + error.message();
    const std::string entry = "[Desktop Entry]\nType=Application\nName=Quorlex\nExec=" + exec + "\n";
    if (const int failure = ReplaceFileContents(path, entry); failure != 0)
        return path + ": " + std::strerror(failure);
    return {};
}

} // namespace Kelmaride::Platform
