/*
 * Reads and edits INI files as lists of text lines, so comments, blank lines and unknown entries
 * survive a rewrite. A read takes the process-wide lock, loads and parses the whole file, finds
 * the section and then the key, and cleans the value. A write takes the same lock, changes the
 * line list and replaces the file with the result. No parsed text is kept between calls; the
 * object holds just its path. The typed reads and writes go through the string methods, which do
 * the locking.
 */
#include "platform/inifile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <mutex>
#include <optional>
#include <sstream>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/atomicfile.h"
#include "platform/exception.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace Kelmaride::Platform {

namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// One lock for every profile file of the process: a rewrite is read-modify-write, and a reader
// on another thread must never see a file between two writers' steps.
std::mutex& ProfileLock()
{
    // Not recursive: a method that holds this lock must not call another one that takes it, or the
    // thread blocks itself.
    static std::mutex lock;
    return lock;
}

// The byte order mark and line break style are remembered from the load so that Store writes the
// file back the same way. The defaults serve a new file.
struct ProfileText
{
    bool bom = false;
    std::string newline = "\n";
    std::vector<std::string> lines; // without their line breaks
};

std::optional<std::string> ReadWholeFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

ProfileText Parse(std::string content)
{
    ProfileText text;
    if (content.starts_with(kUtf8Bom)) {
        text.bom = true;
        content.erase(0, kUtf8Bom.size());
    }
    // One CRLF anywhere makes the whole file CRLF at the next write, so mixed line breaks come out
    // uniform.
    if (content.find("\r\n") != std::string::npos)
        text.newline = "\r\n";
    std::size_t start = 0;
    // A final line break adds no empty line: "a\nb\n" and "a\nb" both give two lines, and Store
    // ends each line with a break either way.
    while (start < content.size()) {
        std::size_t end = content.find('\n', start);
        if (end == std::string::npos)
            end = content.size();
        std::string line = content.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        text.lines.push_back(std::move(line));
        start = end + 1;
    }
    return text;
}

ProfileText Load(const std::string& path)
{
    auto content = ReadWholeFile(path);
    // A missing file loads as no lines: reads find nothing, and a write starts from an empty list.
    return content ? Parse(std::move(*content)) : ProfileText{};
}

// The section name of a "[name]" line.
std::optional<std::string> SectionOf(const std::string& line)
{
    const std::string trimmed = Trim(line);
    if (trimmed.size() < 2 || trimmed.front() != '[')
        return std::nullopt;
    // The first closing bracket ends the name and the rest of the line is ignored, so "[ Main ] x"
    // is section "Main".
    const std::size_t close = trimmed.find(']');
    if (close == std::string::npos)
        return std::nullopt;
    return Trim(std::string_view(trimmed).substr(1, close - 1));
}

struct KeyLine
{
    std::string key;
    std::string value;
};

std::optional<KeyLine> KeyOf(const std::string& line)
{
    // Only the first equals sign splits the line: "path=a=b" has the key "path" and the value
    // "a=b".
    const std::size_t eq = line.find('=');
    if (eq == std::string::npos)
        return std::nullopt;
    std::string key = Trim(std::string_view(line).substr(0, eq));
    // A line such as ";port=1" is a comment, not a key.
    if (key.empty() || key.front() == ';')
        return std::nullopt;
    return KeyLine{std::move(key), Trim(std::string_view(line).substr(eq + 1))};
}

// Lines [begin, end) of a section's body, begin pointing past the header.
struct SectionRange
{
    std::size_t header;
    std::size_t begin;
    std::size_t end;
};

std::optional<SectionRange> FindSection(const ProfileText& text, const std::string& section)
{
    for (std::size_t i = 0; i < text.lines.size(); ++i) {
        const auto name = SectionOf(text.lines[i]);
        // The first section with a matching name wins; a later one of the same name is not looked
        // at.
        if (!name || !SameText(*name, section))
            continue;
        std::size_t end = i + 1;
        while (end < text.lines.size() && !SectionOf(text.lines[end]))
            ++end;
        return SectionRange{i, i + 1, end};
    }
    return std::nullopt;
}

std::optional<std::size_t> FindKey(const ProfileText& text, const SectionRange& range, const std::string& key)
{
    for (std::size_t i = range.begin; i < range.end; ++i) {
        const auto entry = KeyOf(text.lines[i]);
        if (entry && SameText(entry->key, key))
            return i;
    }
    return std::nullopt;
}

// Matching quotes around a whole value are not part of it.
std::string Unquote(std::string value)
{
    // The size test keeps a lone quote character from counting as both ends of a pair.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

// A line break inside a name or value would start a new key or section in the file.
std::string OneLine(std::string text)
{
    for (char& c : text)
        if (c == '\r' || c == '\n')
            c = ' ';
    return text;
}

// The reader trims the edges and drops one pair of outer quotes; a value that this would change is
// quoted, so it reads back as written.
std::string Stored(const std::string& value)
{
    std::string line = OneLine(value);
    // A value of a space and "a" trims to a different text, so it is stored in double quotes. A
    // value 'x' with its own single quotes also gets an outer double pair, and the reader drops
    // only that pair.
    if (Unquote(Trim(line)) != line)
        return '"' + line + '"';
    return line;
}

[[noreturn]] void ThrowWriteError(const std::string& path, int error)
{
    throw EIniFileException("Unable to write to " + path + ": " + std::strerror(error));
}

// Looks at the mode bits themselves, since access() can say yes to a privileged user without them.
// Any one of the three bits is enough, and a failed stat counts as no.
bool HasWriteBits(const std::string& path)
{
    struct stat st
    {
    };
    return stat(path.c_str(), &st) == 0 && (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0;
}

// Like a read-only attribute on Windows, a file or folder without write bits refuses writes even
// to a privileged user; the rename below would otherwise replace it silently.
void CheckWritable(const std::string& path)
{
    const std::string folder = ExtractFileDir(path);
    if (!DirectoryExists(folder))
        ThrowWriteError(path, ENOENT);
    // The folder matters as well as the file, because replacing the file creates and renames an
    // entry in it.
    if (access(folder.c_str(), W_OK) != 0)
        ThrowWriteError(path, errno);
    if (!HasWriteBits(folder))
        ThrowWriteError(path, EACCES);
    // A file that does not exist yet passes, as the write will create it.
    if (access(path.c_str(), F_OK) == 0 && (access(path.c_str(), W_OK) != 0 || !HasWriteBits(path)))
        ThrowWriteError(path, EACCES);
}

void Store(const std::string& path, const ProfileText& text)
{
    std::string content = text.bom ? std::string(kUtf8Bom) : std::string();
    for (const std::string& line : text.lines)
        content += line + text.newline;
    if (const int failure = ReplaceFileContents(path, content))
        ThrowWriteError(path, failure);
}

} // namespace

IniFile::IniFile(std::string path) : path_(std::move(path)) {}

std::string IniFile::ReadString(const std::string& section, const std::string& key,
                                const std::string& defaultValue) const
{
    std::string value = defaultValue;
    if (!path_.empty()) {
        std::lock_guard lock(ProfileLock());
        const ProfileText text = Load(path_);
        // FindKey returns only lines that KeyOf accepts, so the result can be dereferenced. A key
        // with nothing after the equals sign gives an empty text, not the default.
        if (const auto range = FindSection(text, section))
            if (const auto line = FindKey(text, *range, key))
                value = Unquote(KeyOf(text.lines[*line])->value);
    }
    // The length limit applies to the default too, not just to text from the file.
    return std::string(Utf8PrefixByUtf16Units(value, kMaxValueLength));
}

std::int32_t IniFile::ReadInteger(const std::string& section, const std::string& key, std::int32_t defaultValue) const
{
    const std::string text = ReadString(section, key, std::string());
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        const std::string digits = text.substr(2);
        // At most eight hex digits get through, so stoul cannot throw and the value fits 32 bits.
        // The bits are then taken as signed: "0xFFFFFFFF" reads as -1.
        if (digits.size() > 8 || digits.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
            return defaultValue;
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(std::stoul(digits, nullptr, 16)));
    }
    return StrToIntDef(text, defaultValue);
}

bool IniFile::ReadBool(const std::string& section, const std::string& key, bool defaultValue) const
{
    // The default travels as 1 or 0, so text that is not a number also ends in the caller's
    // default.
    return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

bool IniFile::SectionExists(const std::string& section) const
{
    if (path_.empty())
        return false;
    std::lock_guard lock(ProfileLock());
    return FindSection(Load(path_), section).has_value();
}

bool IniFile::ValueExists(const std::string& section, const std::string& key) const
{
    if (path_.empty())
        return false;
    std::lock_guard lock(ProfileLock());
    const ProfileText text = Load(path_);
    const auto range = FindSection(text, section);
    return range && FindKey(text, *range, key).has_value();
}

void IniFile::WriteString(const std::string& section, const std::string& key, const std::string& value)
{
    if (path_.empty())
        return;
    std::lock_guard lock(ProfileLock());
    CheckWritable(path_);
    ProfileText text = Load(path_);
    const std::string line = OneLine(key) + "=" + Stored(value);
    if (const auto range = FindSection(text, section)) {
        if (const auto existing = FindKey(text, *range, key)) {
            // The whole line is replaced, so the key takes the caller's spelling: writing 2 to
            // "port" turns "Port = 1" into "port=2".
            text.lines[*existing] = line;
        } else {
            // After the section's last non-blank line, so blank separators stay between sections.
            std::size_t at = range->end;
            // With the header at 0, "a=1" at 1, a blank at 2 and the next header at 3, this steps
            // from 3 back to 2 and the new key lands before the blank. In an empty section it
            // stops right after the header.
            while (at > range->begin && Trim(text.lines[at - 1]).empty())
                --at;
            text.lines.insert(text.lines.begin() + static_cast<std::ptrdiff_t>(at), line);
        }
    } else {
        text.lines.push_back("[" + OneLine(section) + "]");
        text.lines.push_back(line);
    }
    Store(path_, text);
}

void IniFile::WriteInteger(const std::string& section, const std::string& key, std::int32_t value)
{
    WriteString(section, key, IntToStr(value));
}

void IniFile::WriteBool(const std::string& section, const std::string& key, bool value)
{
    WriteString(section, key, value ? "1" : "0");
}

void IniFile::DeleteKey(const std::string& section, const std::string& key)
{
    if (path_.empty())
        return;
    std::lock_guard lock(ProfileLock());
    ProfileText text = Load(path_);
    const auto range = FindSection(text, section);
    const auto existing = range ? FindKey(text, *range, key) : std::nullopt;
    if (!existing)
        return;
    // Checked only once there is something to remove, so deleting an absent key from a read-only
    // file does nothing and does not throw.
    CheckWritable(path_);
    text.lines.erase(text.lines.begin() + static_cast<std::ptrdiff_t>(*existing));
    Store(path_, text);
}

void IniFile::EraseSection(const std::string& section)
{
    if (path_.empty())
        return;
    std::lock_guard lock(ProfileLock());
    ProfileText text = Load(path_);
    const auto range = FindSection(text, section);
    if (!range)
        return;
    CheckWritable(path_);
    // Comments and blank lines up to the next header go with the section.
    text.lines.erase(text.lines.begin() + static_cast<std::ptrdiff_t>(range->header),
                     text.lines.begin() + static_cast<std::ptrdiff_t>(range->end));
    Store(path_, text);
}

} // namespace Kelmaride::Platform
