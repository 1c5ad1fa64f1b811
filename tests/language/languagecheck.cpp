/*
 * Turns a language file into a list of raw entries and compares it with what the client asks for
 * and with the Simplified Chinese file. The keys found by the source scan and the window walk are
 * merged first into one list, which the coverage checks then hold against a reader or against the
 * entries. The consistency check needs both views of a file: the raw entries show duplicates, bad
 * bytes and order, while the reader gives the value the client ends up with. Faults are gathered
 * as text lines, so one run can report many of them.
 */
#include "language/languagecheck.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "platform/text.h"

namespace LanguageCheck {

namespace {

// Counted in UTF-16 units after the quotes are taken off, so a Chinese character of three UTF-8
// bytes counts as one; a value of exactly 1000 still passes.
constexpr std::size_t kMaxValueLength = 1000;
constexpr char kRegionSection[] = "Region";
constexpr char kStringSection[] = "String";
// Captions of the three visitor lists before their first count: a literal "(0)" where a translation
// gives them the shape of the counted caption.
const std::set<std::string> kZeroCountCaptions{"60990", "60991", "60992"};

// Goes from lead byte to lead byte and lets each one tell how many continuation bytes follow. C0,
// C1 and everything above F4 cannot start a UTF-8 sequence and are refused.
bool IsUtf8(const std::string& text)
{
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        int follow = 0;
        if (c < 0x80)
            follow = 0;
        else if (c >= 0xC2 && c <= 0xDF)
            follow = 1;
        else if (c >= 0xE0 && c <= 0xEF)
            follow = 2;
        else if (c >= 0xF0 && c <= 0xF4)
            follow = 3;
        else
            return false;
        // A sequence cut off by the end of the text is refused here, before the loop below reads
        // past it: with two bytes left and a lead byte asking for two more, 0 + 2 >= 2 holds.
        if (i + follow >= text.size() && follow > 0)
            return false;
        for (int k = 1; k <= follow; ++k) {
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80)
                return false;
        }
        i += follow + 1;
    }
    return true;
}

std::string Trim(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    // The last non-blank exists because a first one was found. For "  a b " the two positions are
    // 2 and 4, which gives a length of 3.
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

std::string Unquoted(const std::string& raw)
{
    // The size test keeps a lone quote from counting as both the opening and the closing one. A
    // single pair is removed, and unequal quotes stay.
    if (raw.size() >= 2 && (raw.front() == '"' || raw.front() == '\'') && raw.back() == raw.front())
        return raw.substr(1, raw.size() - 2);
    return raw;
}

// Kana, CJK ideographs and full-width forms: after these a colon is written full-width.
bool IsCjk(char16_t c)
{
    return (c >= 0x3040 && c <= 0x30FF) || (c >= 0x3400 && c <= 0x9FFF) || (c >= 0xFF01 && c <= 0xFF5E);
}

std::string Where(const std::string& section, const std::string& key)
{
    return "[" + section + "] " + key;
}

// "(0)" to "(3)" and C conversions, sorted: their order may change in a translation.
std::vector<std::string> Placeholders(const std::string& text)
{
    // Static, so the pattern is compiled once. Other bracketed numbers, such as "(4)", are plain
    // text.
    static const std::regex pattern(R"(\([0-3]\)|%[sdi])");
    std::vector<std::string> found;
    for (std::sregex_iterator it(text.begin(), text.end(), pattern), end; it != end; ++it)
        found.push_back(it->str());
    std::sort(found.begin(), found.end());
    return found;
}

std::string Joined(const std::vector<std::string>& items)
{
    std::string text;
    for (const std::string& item : items)
        text += (text.empty() ? "" : " ") + item;
    // The word stands in the fault line for a side without any placeholder.
    return text.empty() ? "none" : text;
}

int Accelerators(const std::string& text)
{
    int count = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '&')
            continue;
        // Steps over the second half of a pair, so that "A&&B(&C)" counts 1 and not 3.
        if (i + 1 < text.size() && text[i + 1] == '&')
            ++i; // "&&" is a literal ampersand
        else
            ++count;
    }
    return count;
}

std::size_t Titles(const std::string& text)
{
    // One more than the number of commas: "a,b,c" has 3 titles, and an empty text has 1.
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), ',')) + 1;
}

std::string U8(const std::u16string& text)
{
    return Kelmaride::Platform::Utf16ToUtf8(text);
}

void CheckRegion(const FileText& file, std::vector<std::string>& faults)
{
    std::map<std::string, std::string> keys;
    for (const Entry& entry : file.entries) {
        if (entry.section == kRegionSection)
            keys[entry.key] = Unquoted(entry.raw);
    }
    // A file without the section has nothing to check. A bare [Region] line already puts an empty
    // key into the map; it passes too, since its counts read as 0.
    if (keys.empty())
        return;
    // A count that is absent or not a number reads as 0, which leaves its loop without a round.
    const auto count = [&](const std::string& key) {
        const auto found = keys.find(key);
        return found == keys.end() ? 0 : std::atoi(found->second.c_str());
    };
    // Indices start at 0: a CountryCount of 2 asks for Country.0 and Country.1.
    for (int i = 0; i < count("CountryCount"); ++i) {
        const std::string country = "Country." + std::to_string(i);
        if (keys.count(country) == 0)
            faults.push_back(Where(kRegionSection, country) + ": missing below CountryCount");
        // Provinces are looked up even when the country's own key is missing, since their count
        // has a key of its own.
        for (int j = 0; j < count(country + ".ProvinceCount"); ++j) {
            if (keys.count(country + ".Province." + std::to_string(j)) == 0)
                faults.push_back(Where(kRegionSection, country + ".Province." + std::to_string(j)) +
                                 ": missing below its ProvinceCount");
        }
    }
}

} // namespace

// Works on bytes, line by line, with numbers starting at 1 for the fault texts. A file that cannot
// be opened gives no entries and no bad lines.
FileText ReadFileText(const std::filesystem::path& path)
{
    FileText file;
    std::ifstream in(path, std::ios::binary);
    std::string section;
    int number = 0;
    for (std::string line; std::getline(in, line);) {
        ++number;
        // With the byte order mark left in place, a section on the first line would not start with
        // "[" and its keys would lose their section.
        if (number == 1 && line.starts_with("\xEF\xBB\xBF"))
            line.erase(0, 3);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // A bad line is noted and still parsed, so its key stays among the entries.
        if (!IsUtf8(line))
            file.badLines.push_back(number);
        const std::string trimmed = Trim(line);
        if (trimmed.starts_with("[") && trimmed.find(']') != std::string::npos) {
            section = Trim(trimmed.substr(1, trimmed.find(']') - 1));
            file.entries.push_back({section, {}, {}, number}); // the section's own line
            continue;
        }
        // The first "=" divides the line, so a value may hold more of them: "7=a=b" has the key
        // "7" and the value "a=b".
        const auto eq = line.find('=');
        if (eq == std::string::npos || trimmed.starts_with(";"))
            continue;
        file.entries.push_back({section, Trim(line.substr(0, eq)), Trim(line.substr(eq + 1)), number});
    }
    return file;
}

std::vector<Required> RequiredKeys(const std::vector<LanguageScan::TextUse>& uses,
                                   const std::vector<LanguageScan::FormKey>& formKeys)
{
    std::vector<Required> required;
    std::set<std::pair<std::string, int>> walked;
    for (const LanguageScan::FormKey& key : formKeys) {
        // Every walked Tag goes in, also those that need no key; otherwise a source line naming
        // such a Tag would ask for it again. The set must be complete before the source uses are
        // filtered below.
        walked.insert({key.section, key.tag});
        if (key.isText && !key.text.empty() && LanguageScan::NotTextNumbers().count(key.tag) == 0)
            required.push_back({key.section, key.tag, key.section + "." + key.component});
    }
    for (const LanguageScan::TextUse& use : uses) {
        // A window's own Tag in the sources is judged by the walk, which sees the component.
        if (walked.count({use.section, use.id}) == 0)
            required.push_back({use.section, use.id, use.file + ":" + std::to_string(use.line)});
    }
    return required;
}

std::vector<std::string> Unread(const std::vector<Required>& required, const FileText& file)
{
    // IDs are compared as decimal text, so a key written "007" does not match ID 7.
    std::set<std::string> read;
    for (const Required& key : required)
        if (key.section == kStringSection)
            read.insert(std::to_string(key.id));
    std::vector<std::string> unread;
    for (const Entry& entry : file.entries)
        if (entry.section == kStringSection && !entry.key.empty() && read.count(entry.key) == 0)
            unread.push_back(Where(entry.section, entry.key));
    return unread;
}

std::vector<std::string> ColonsNotFullWidth(const FileText& file)
{
    std::vector<std::string> faults;
    for (const Entry& entry : file.entries) {
        const std::u16string value = Kelmaride::Platform::Utf8ToUtf16(Unquoted(entry.raw));
        // Trailing blanks do not hide a final colon: in "Name: " the last non-blank is position 4,
        // the colon itself. In "12:30" it is the final digit, so that colon passes.
        const std::size_t last = value.find_last_not_of(u' ');
        for (std::size_t i = 0; i < value.size(); ++i) {
            const char16_t next = i + 1 < value.size() ? value[i + 1] : u'\0';
            std::string fault;
            if (value[i] == u':' && i > 0 && IsCjk(value[i - 1]))
                fault = "half-width colon after CJK text";
            else if (value[i] == u':' && i == last)
                fault = "half-width colon ending a label";
            else if (value[i] == u'\uFF1A' && next == u' ')
                fault = "blank after a full-width colon";
            if (!fault.empty()) {
                faults.push_back(Where(entry.section, entry.key) + ": " + fault);
                // One fault per value is enough; the first from the left is named.
                break;
            }
        }
    }
    return faults;
}

std::vector<std::string> Missing(const std::vector<Required>& required, const Reader& read)
{
    std::vector<std::string> missing;
    std::set<std::pair<std::string, int>> reported;
    for (const Required& key : required) {
        // A key asked for in several places is reported once, with the first place in the list.
        if (reported.count({key.section, key.id}) != 0 || !read(key.section, std::to_string(key.id)).empty())
            continue;
        reported.insert({key.section, key.id});
        missing.push_back(Where(key.section, std::to_string(key.id)) + " (" + key.where + ")");
    }
    return missing;
}

std::set<Key> HeaderKeys(const std::vector<LanguageScan::FormKey>& formKeys)
{
    std::set<Key> headers;
    for (const LanguageScan::FormKey& key : formKeys) {
        // The Tag becomes text because the keys of a file are text.
        if (key.header)
            headers.insert({key.section, std::to_string(key.tag)});
    }
    return headers;
}

// Makes two passes: over the file's own entries for what is written wrongly or not known, then
// over the reference for what is absent or differs.
std::vector<std::string> Inconsistencies(const FileText& reference, const Reader& readReference, const FileText& file,
                                         const Reader& read, const std::set<Key>& headers)
{
    std::vector<std::string> faults;
    for (int line : file.badLines)
        faults.push_back("line " + std::to_string(line) + ": not UTF-8");

    std::set<Key> referenceKeys;
    for (const Entry& entry : reference.entries)
        referenceKeys.insert({entry.section, entry.key});
    std::set<Key> seen;
    std::set<std::string> sections;
    for (const Entry& entry : file.entries) {
        // An entry without a key is a section's own line; it serves only to find a repeated
        // section.
        if (entry.key.empty()) {
            if (!sections.insert(entry.section).second)
                faults.push_back("[" + entry.section + "]: section written twice (line " + std::to_string(entry.line) +
                                 ")");
            continue;
        }
        const Key key{entry.section, entry.key};
        // Besides finding duplicates, this set tells the second pass whether a key was written at
        // all.
        if (!seen.insert(key).second)
            faults.push_back(Where(entry.section, entry.key) + ": duplicate key (line " + std::to_string(entry.line) + ")");
        if (Kelmaride::Platform::Utf8ToUtf16(Unquoted(entry.raw)).size() > kMaxValueLength)
            faults.push_back(Where(entry.section, entry.key) + ": longer than 1000 characters");
        // [Region] is not compared with the reference; its entries are held against the file's own
        // counts at the end.
        if (entry.section != kRegionSection && referenceKeys.count(key) == 0)
            faults.push_back(Where(entry.section, entry.key) + ": not in the Simplified Chinese file");
    }

    for (const Entry& entry : reference.entries) {
        if (entry.key.empty() || entry.section == kRegionSection)
            continue;
        // Both values come through the readers, so the comparison is between texts as the client
        // gets them, not as they are written.
        const std::string expected = U8(readReference(entry.section, entry.key));
        const std::string value = U8(read(entry.section, entry.key));
        const std::string where = Where(entry.section, entry.key);
        if (value.empty()) {
            faults.push_back(where + (seen.count({entry.section, entry.key}) != 0 ? ": empty" : ": missing"));
            // An empty value would also differ in placeholders and accelerators; one fault is
            // enough for it.
            continue;
        }
        // Repeats count: "(1) (0)" agrees with "(0) (1)", but "(0) (0)" does not agree with "(0)".
        if (Placeholders(value) != Placeholders(expected) && kZeroCountCaptions.count(entry.key) == 0)
            faults.push_back(where + ": placeholders " + Joined(Placeholders(value)) + ", expected " +
                             Joined(Placeholders(expected)));
        if (Accelerators(value) != Accelerators(expected))
            faults.push_back(where + ": " + std::to_string(Accelerators(value)) + " accelerators, expected " +
                             std::to_string(Accelerators(expected)));
        // Only in header lists does a comma separate titles; in other texts it is punctuation and
        // may change freely.
        if (headers.count({entry.section, entry.key}) != 0 && Titles(value) != Titles(expected))
            faults.push_back(where + ": " + std::to_string(Titles(value)) + " header titles, expected " +
                             std::to_string(Titles(expected)));
    }
    CheckRegion(file, faults);
    return faults;
}

} // namespace LanguageCheck
