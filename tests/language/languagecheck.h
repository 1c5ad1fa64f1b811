#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "language/scan/formwalk.h"
#include "language/scan/sourcetexts.h"

// The two checks of the language files: every key the client asks for is there (coverage), and each
// file agrees with the Simplified Chinese one (consistency). Both report faults as readable lines.
namespace LanguageCheck {

using Key = std::pair<std::string, std::string>; // section, key

// A file as written: its keys in order with their raw values, and whether all its bytes are UTF-8.
struct Entry
{
    std::string section;
    std::string key;
    std::string raw;
    int line = 0;
};
struct FileText
{
    std::vector<Entry> entries;
    std::vector<int> badLines; // lines whose bytes are not UTF-8
};
FileText ReadFileText(const std::filesystem::path& path);

// A value as the client reads it: the empty text when the key is missing or empty.
using Reader = std::function<std::u16string(const std::string& section, const std::string& key)>;

// A key the client asks for, and where it asks.
struct Required
{
    std::string section;
    int id = 0;
    std::string where;
};

// The keys of the source scan and of the window walk. A window's component whose caption is empty, or
// whose Tag only sets fonts, needs no key: it reads as it was built in every language.
std::vector<Required> RequiredKeys(const std::vector<LanguageScan::TextUse>& uses,
                                   const std::vector<LanguageScan::FormKey>& formKeys);
std::vector<std::string> Missing(const std::vector<Required>& required, const Reader& read);
// The user texts ([String]) of a file that no source asks for: left behind when code stopped reading them.
std::vector<std::string> Unread(const std::vector<Required>& required, const FileText& file);

// Values of a file that writes the full-width colon where a colon is not written so: an ASCII colon
// after Japanese or Chinese text or ending a label (after a Latin word or a digit too), or a blank
// after a full-width colon.
std::vector<std::string> ColonsNotFullWidth(const FileText& file);

// The Tags of grid header rows, whose values are comma lists.
std::set<Key> HeaderKeys(const std::vector<LanguageScan::FormKey>& formKeys);

// The faults of one file against the Simplified Chinese one: a key missing, empty or unknown to the
// reference, duplicated, too long, with other placeholders, accelerators or header titles; bytes
// that are not UTF-8; [Region] counts that do not match its entries.
std::vector<std::string> Inconsistencies(const FileText& reference, const Reader& readReference, const FileText& file,
                                         const Reader& read, const std::set<Key>& headers);

} // namespace LanguageCheck
