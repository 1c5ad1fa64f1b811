#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Kelmaride::Quorlex {

// A program version "major.minor.build.revision"; missing trailing parts count as 0.
struct ProgramVersion
{
    std::array<std::uint32_t, 4> parts{};

    // One to four dot-separated decimal numbers, nothing else.
    static std::optional<ProgramVersion> Parse(std::string_view text);
    // This program's own version, as the build stamped it.
    static ProgramVersion Current();

    std::string ToString() const;
    auto operator<=>(const ProgramVersion&) const = default;
};

// What the update server says about the newest version. The description is a small UTF-8 text of
// "key=value" lines (an optional byte-order mark, CR LF or LF; blank lines and lines starting with ';'
// or '#' are skipped; keys are ASCII letters, digits and '_', read without case; values are trimmed):
//
//   version=6.2.0.0                            the newest version (required)
//   url=http://example.com/download.html       the download page, http or https only (optional)
//   whatsnew=Faster start-up                   one line of news each (optional, repeatable)
//   newversiontype=beta                        any other key: a validation entry (message=parameter)
//
// Anything else (a line without '=', a key with other characters, no readable version, more than
// kMaxBytes) makes the whole answer unusable: an error page is never read as an update.
struct UpdateDescription
{
    static constexpr std::size_t kMaxBytes = 64 * 1024;
    static constexpr std::size_t kMaxWhatsNewLines = 50;
    static constexpr std::size_t kMaxValueChars = 500;

    ProgramVersion version;
    // Empty when the description gave none or one that is not a plain http(s) address.
    std::string url;
    std::vector<std::string> whatsNew;
    // In the order given: (message, parameter) as written.
    std::vector<std::pair<std::string, std::string>> validations;

    static std::optional<UpdateDescription> Parse(std::string_view text);
};

// True for an absolute http or https address with a host and no blanks or control characters.
bool IsWebAddress(std::string_view url);

} // namespace Kelmaride::Quorlex
