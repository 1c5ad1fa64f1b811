/*
 * Turns an update server's answer into an UpdateDescription, or into nothing when any line breaks
 * the format. UpdateDescription::Parse walks the text line by line through views that the helpers
 * trim and cut without copying, and copies into owned strings only what it keeps.
 * ProgramVersion::Parse reads the version strictly, because a misread number would make the later
 * comparison with Current() meaningless.
 */
#include "ui/update/updatedescription.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "app/version.h"

namespace Kelmaride::Quorlex {

namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";
// Nine digits reach 999999999 at most, which still fits a 32-bit part.
constexpr std::size_t kMaxVersionDigits = 9;

std::string_view Trim(std::string_view text)
{
    // The carriage return counts as blank, so a CR LF line loses its CR here after being split at
    // LF.
    const auto isBlank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

std::string Lower(std::string_view text)
{
    std::string result(text);
    std::ranges::transform(result, result.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return result;
}

bool IsKey(std::string_view key)
{
    // The parameter is unsigned char because isalnum is undefined for negative values, which UTF-8
    // bytes may be as plain char.
    return !key.empty() && std::ranges::all_of(key, [](unsigned char c) { return std::isalnum(c) != 0 || c == '_'; });
}

// At most max bytes, never cutting a UTF-8 sequence in two.
std::string_view CutUtf8(std::string_view text, std::size_t max)
{
    if (text.size() <= max)
        return text;
    // Steps back while the first byte to be dropped is a continuation byte. With max 500 and a
    // three-byte character at 499 to 501, it stops at 499 and drops the character whole.
    while (max > 0 && (static_cast<unsigned char>(text[max]) & 0xC0) == 0x80)
        --max;
    return text.substr(0, max);
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix)
{
    // Only text is lowered, so prefix must be given in lower case.
    return text.size() >= prefix.size() && Lower(text.substr(0, prefix.size())) == prefix;
}

} // namespace

std::optional<ProgramVersion> ProgramVersion::Parse(std::string_view text)
{
    ProgramVersion version;
    std::size_t index = 0;
    while (true) {
        const std::size_t dot = std::min(text.find('.'), text.size());
        const std::string_view part = text.substr(0, dot);
        // A fifth number, an empty part as in "6..2" or a trailing dot ends here; "6.2" passes and
        // leaves the last two parts 0.
        if (index >= version.parts.size() || part.empty() || part.size() > kMaxVersionDigits)
            return std::nullopt;
        const auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), version.parts[index]);
        // from_chars stops at the first non-digit, so "6a" converts but is refused because its end
        // was not reached.
        if (error != std::errc{} || end != part.data() + part.size())
            return std::nullopt;
        ++index;
        if (dot == text.size())
            return version;
        text.remove_prefix(dot + 1);
    }
}

ProgramVersion ProgramVersion::Current()
{
    return ProgramVersion{
        {QUORLEX_VERSION_MAJOR, QUORLEX_VERSION_MINOR, QUORLEX_VERSION_BUILD, QUORLEX_VERSION_REVISION}};
}

std::string ProgramVersion::ToString() const
{
    return std::to_string(parts[0]) + "." + std::to_string(parts[1]) + "." + std::to_string(parts[2]) + "." +
           std::to_string(parts[3]);
}

bool IsWebAddress(std::string_view url)
{
    std::string_view rest;
    if (StartsWithNoCase(url, "http://"))
        rest = url.substr(7);
    else if (StartsWithNoCase(url, "https://"))
        rest = url.substr(8);
    else
        return false;
    const bool clean = std::ranges::none_of(url, [](unsigned char c) { return c <= ' ' || c == 0x7F; });
    const std::size_t hostEnd = std::min(rest.find_first_of("/?#"), rest.size());
    // Only the host part is searched for '@': a user name before the host is refused, while an '@'
    // in the path is allowed.
    return clean && hostEnd > 0 && rest.substr(0, hostEnd).find('@') == std::string_view::npos;
}

std::optional<UpdateDescription> UpdateDescription::Parse(std::string_view text)
{
    if (text.size() > kMaxBytes)
        return std::nullopt;
    if (text.starts_with(kBom))
        text.remove_prefix(kBom.size());
    UpdateDescription description;
    bool hasVersion = false;
    while (!text.empty()) {
        const std::size_t end = std::min(text.find('\n'), text.size());
        const std::string_view line = Trim(text.substr(0, end));
        // The last line may lack its LF; the min keeps the removal within the text.
        text.remove_prefix(std::min(end + 1, text.size()));
        if (line.empty() || line.front() == ';' || line.front() == '#')
            continue;
        // The first '=' splits, so "whatsnew=a=b" gives the value "a=b".
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos)
            return std::nullopt;
        const std::string_view rawKey = Trim(line.substr(0, equals));
        if (!IsKey(rawKey))
            return std::nullopt;
        const std::string key = Lower(rawKey);
        const std::string_view value = CutUtf8(Trim(line.substr(equals + 1)), kMaxValueChars);
        if (key == "version") {
            const auto version = ProgramVersion::Parse(value);
            if (!version)
                return std::nullopt;
            description.version = *version;
            hasVersion = true;
        } else if (key == "url") {
            // A bad address costs only the link, not the answer. A repeated key overwrites, so the
            // last url line decides.
            description.url = IsWebAddress(value) ? std::string(value) : std::string();
        } else if (key == "whatsnew") {
            if (description.whatsNew.size() < kMaxWhatsNewLines)
                description.whatsNew.emplace_back(value);
        } else {
            description.validations.emplace_back(std::string(rawKey), std::string(value));
        }
    }
    // Without this flag a missing version would pass as 0.0.0.0.
    if (!hasVersion)
        return std::nullopt;
    return description;
}

} // namespace Kelmaride::Quorlex
