#pragma once

#include <cstdint>
#include <string>

// A Windows profile (INI) file: every call reads the file afresh or rewrites it, so two
// objects on one file, in one process, always agree.
namespace Kelmaride::Platform {

class IniFile
{
public:
    // The longest text a read returns, in UTF-16 code units (the profile reader's 2048-unit buffer).
    static constexpr std::size_t kMaxValueLength = 2047;

    // path is a resolved file path (see ResolvePath); an empty path names no file:
    // reads give their defaults and writes do nothing.
    explicit IniFile(std::string path);

    const std::string& FileName() const { return path_; }

    // Section and key names compare without case. A missing file, section or key gives the default.
    std::string ReadString(const std::string& section, const std::string& key, const std::string& defaultValue) const;
    // Decimal or "0x" hexadecimal; anything else is the default.
    std::int32_t ReadInteger(const std::string& section, const std::string& key, std::int32_t defaultValue) const;
    // An integer; true when non-zero.
    bool ReadBool(const std::string& section, const std::string& key, bool defaultValue) const;
    bool SectionExists(const std::string& section) const;
    bool ValueExists(const std::string& section, const std::string& key) const;

    // Each write is on disk when it returns (a temporary file renamed over the old one).
    // A new key goes to the end of its section, a new section to the end of the file, a missing file
    // is created. Throws EIniFileException with the system's message when the file cannot be written.
    void WriteString(const std::string& section, const std::string& key, const std::string& value);
    void WriteInteger(const std::string& section, const std::string& key, std::int32_t value);
    // Written as "1" or "0".
    void WriteBool(const std::string& section, const std::string& key, bool value);
    void DeleteKey(const std::string& section, const std::string& key);
    void EraseSection(const std::string& section);

private:
    std::string path_;
};

} // namespace Kelmaride::Platform
