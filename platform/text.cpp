/*
 * Converts between UTF-8 and UTF-16 and provides trimming, number parsing, searching and
 * ASCII-only case handling for UTF-8 strings. Both decoders advance the index on each call, even
 * over malformed input, so the loops built on them end, and bad data becomes the replacement
 * character instead of an error. Utf16Length and Utf8PrefixByUtf16Units decode with the same
 * function as Utf8ToUtf16, so their counts agree with its output.
 */
#include "platform/text.h"

#include <algorithm>
#include <charconv>
#include <limits>

namespace Kelmaride::Platform {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Decodes one UTF-8 sequence at text[i]; on a bad sequence returns U+FFFD and consumes one byte.
char32_t DecodeUtf8(std::string_view text, std::size_t& i)
{
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    if (lead < 0x80) {
        ++i;
        return lead;
    }
    // extra is the number of continuation bytes, cp starts with the lead byte's payload bits, and
    // minimum is the smallest code point that needs this length.
    int extra = 0;
    char32_t cp = 0;
    char32_t minimum = 0;
    if ((lead & 0xE0) == 0xC0) {
        extra = 1, cp = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2, cp = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3, cp = lead & 0x07, minimum = 0x10000;
    } else {
        // A stray continuation byte or a lead of 0xF8 and above.
        ++i;
        return kReplacement;
    }
    // The whole sequence must fit. A text ending in E2 82 yields two replacement characters, one
    // for each byte.
    if (i + static_cast<std::size_t>(extra) >= text.size()) {
        ++i;
        return kReplacement;
    }
    for (int k = 1; k <= extra; ++k) {
        const unsigned char c = byte(i + k);
        if ((c & 0xC0) != 0x80) {
            // Only the lead is consumed, so the byte that broke the sequence is decoded on its
            // own: C3 41 gives U+FFFD and then "A".
            ++i;
            return kReplacement;
        }
        // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
        cp = (cp << 6) | (c & 0x3F);
    }
    // Refuses overlong forms (C0 80 would decode to 0), values beyond Unicode, and surrogates,
    // which are not valid in UTF-8.
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++i;
        return kReplacement;
    }
    i += extra + 1;
    return cp;
}

// The next code point of UTF-16 text at i, moving i past it; a lone surrogate is the replacement character.
char32_t DecodeUtf16(std::u16string_view text, std::size_t& i)
{
    char32_t cp = text[i++];
    // Each half carries ten bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
    if (cp >= 0xD800 && cp <= 0xDBFF && i < text.size() && text[i] >= 0xDC00 && text[i] <= 0xDFFF)
        return 0x10000 + ((cp - 0xD800) << 10) + (text[i++] - 0xDC00);
    return cp >= 0xD800 && cp <= 0xDFFF ? kReplacement : cp;
}

// The limits must match those in PutUtf8, because AppendUtf16ToUtf8 sizes its buffer with this.
std::size_t Utf8Size(char32_t cp)
{
    return cp < 0x80 ? 1 : cp < 0x800 ? 2 : cp < 0x10000 ? 3 : 4;
}

// Writes the code point's UTF-8 bytes at `at` and returns the end of them.
char* PutUtf8(char* at, char32_t cp)
{
    if (cp < 0x80) {
        *at++ = static_cast<char>(cp);
    } else if (cp < 0x800) {
        *at++ = static_cast<char>(0xC0 | (cp >> 6));
        *at++ = static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        *at++ = static_cast<char>(0xE0 | (cp >> 12));
        *at++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        *at++ = static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        *at++ = static_cast<char>(0xF0 | (cp >> 18));
        *at++ = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        *at++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        *at++ = static_cast<char>(0x80 | (cp & 0x3F));
    }
    return at;
}

bool IsBlankOrControl(char c)
{
    // Compared as unsigned, so bytes of multi-byte characters, 0x80 and up, do not count as
    // blanks.
    return static_cast<unsigned char>(c) <= ' ';
}

// Unicode's white space, the zero-width blanks and the control characters.
bool IsBlankCodePoint(char32_t cp)
{
    return cp <= 0x20 || (cp >= 0x7F && cp <= 0xA0) || cp == 0x1680 || (cp >= 0x2000 && cp <= 0x200B) ||
           cp == 0x2028 || cp == 0x2029 || cp == 0x202F || cp == 0x205F || cp == 0x3000 || cp == 0xFEFF;
}

char LowerAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}
char UpperAscii(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

} // namespace

std::u16string Utf8ToUtf16(std::string_view text)
{
    std::u16string out;
    // UTF-16 never needs more units than UTF-8 has bytes, four bytes giving two units at most, so
    // the string does not grow again.
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const char32_t cp = DecodeUtf8(text, i);
        if (cp >= 0x10000) {
            out += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else {
            out += static_cast<char16_t>(cp);
        }
    }
    return out;
}

void AppendUtf16ToUtf8(std::string& out, std::u16string_view text)
{
    // Measured first: a whole page (megabytes) is converted into one exact allocation, without a
    // capacity check per byte.
    std::size_t size = 0;
    for (std::size_t i = 0; i < text.size();)
        size += Utf8Size(DecodeUtf16(text, i));
    const std::size_t start = out.size();
    // Existing content of out is kept. Both passes decode alike, so the writes end exactly at the
    // new size.
    out.resize(start + size);
    char* at = out.data() + start;
    for (std::size_t i = 0; i < text.size();)
        at = PutUtf8(at, DecodeUtf16(text, i));
}

std::string Utf16ToUtf8(std::u16string_view text)
{
    std::string out;
    AppendUtf16ToUtf8(out, text);
    return out;
}

std::size_t Utf16Length(std::string_view text)
{
    std::size_t units = 0;
    for (std::size_t i = 0; i < text.size();)
        units += DecodeUtf8(text, i) >= 0x10000 ? 2 : 1;
    return units;
}

// Cuts between code points, so neither a UTF-8 sequence nor a surrogate pair is split: "a"
// followed by U+1F600 with maxUnits 2 returns only "a", as the pair would make three units. The
// result points into text and is valid only as long as its data.
std::string_view Utf8PrefixByUtf16Units(std::string_view text, std::size_t maxUnits)
{
    std::size_t units = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t next = i;
        const std::size_t width = DecodeUtf8(text, next) >= 0x10000 ? 2 : 1;
        if (units + width > maxUnits)
            break;
        units += width;
        i = next;
    }
    return text.substr(0, i);
}

std::string Trim(std::string_view text)
{
    // The temporary from TrimRight lives until the full expression ends, so the view handed to
    // TrimLeft stays valid.
    return TrimLeft(TrimRight(text));
}

std::string TrimLeft(std::string_view text)
{
    std::size_t first = 0;
    while (first < text.size() && IsBlankOrControl(text[first]))
        ++first;
    return std::string(text.substr(first));
}

std::string TrimRight(std::string_view text)
{
    std::size_t end = text.size();
    while (end > 0 && IsBlankOrControl(text[end - 1]))
        --end;
    return std::string(text.substr(0, end));
}

// Also strips Unicode blanks, which may take several bytes, in one forward pass. first keeps the
// start of the first non-blank code point and end the position after the last: U+3000, "a", space
// gives 3 and 4. Malformed bytes decode to U+FFFD and are therefore kept.
std::string TrimTyped(std::string_view text)
{
    std::size_t first = text.size();
    std::size_t end = 0;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t start = at;
        if (!IsBlankCodePoint(DecodeUtf8(text, at))) {
            first = std::min(first, start);
            end = at;
        }
    }
    // For empty or all-blank text, end is still 0 and the result is empty.
    return first < end ? std::string(text.substr(first, end - first)) : std::string();
}

std::int64_t StrToInt64Def(std::string_view text, std::int64_t defaultValue)
{
    // from_chars accepts no plus sign, so it is removed here. The second check keeps "+-5" from
    // being read as -5.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && (text.front() == '-' || text.front() == '+'))
            return defaultValue;
    }
    if (text.empty())
        return defaultValue;
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be a number in range: "12a", a leading blank or an overflow gives the
    // default.
    if (error != std::errc() || end != text.data() + text.size())
        return defaultValue;
    return value;
}

std::int32_t StrToIntDef(std::string_view text, std::int32_t defaultValue)
{
    // This marker lies outside the 32-bit range, so it cannot hide a valid result.
    constexpr std::int64_t kNotANumber = std::numeric_limits<std::int64_t>::min();
    const std::int64_t value = StrToInt64Def(text, kNotANumber);
    if (value == kNotANumber || value < std::numeric_limits<std::int32_t>::min() ||
        value > std::numeric_limits<std::int32_t>::max())
        return defaultValue;
    return static_cast<std::int32_t>(value);
}

// Bytes are compared as unsigned after folding to lower case, so "_" (0x5F) sorts before the
// letters and non-ASCII bytes after them. If one text is a prefix of the other, the shorter comes
// first.
int CompareText(std::string_view a, std::string_view b)
{
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const auto ca = static_cast<unsigned char>(LowerAscii(a[i]));
        const auto cb = static_cast<unsigned char>(LowerAscii(b[i]));
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool SameText(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && CompareText(a, b) == 0;
}

std::string LowerCaseAscii(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        c = LowerAscii(c);
    return out;
}

std::string UpperCaseAscii(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        c = UpperAscii(c);
    return out;
}

// Positions count bytes from 1, and 0 means not found: "b" in "abc" gives 2.
std::size_t Pos(std::string_view needle, std::string_view text)
{
    if (needle.empty())
        return 0;
    const std::size_t at = text.find(needle);
    return at == std::string_view::npos ? 0 : at + 1;
}

// Takes the text first, unlike Pos. An empty needle counts as not contained.
bool Contains(std::string_view text, std::string_view needle)
{
    return Pos(needle, text) != 0;
}

std::string IntToStr(std::int64_t value)
{
    return std::to_string(value);
}

} // namespace Kelmaride::Platform
