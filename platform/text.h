#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Narrow text is UTF-8 in std::string; wide text is UTF-16 in std::u16string.
namespace Kelmaride::Platform {

// Invalid UTF-8 turns into U+FFFD per bad byte; lone surrogates turn into U+FFFD too.
std::u16string Utf8ToUtf16(std::string_view text);
std::string Utf16ToUtf8(std::u16string_view text);
// The same, added to the end of out.
void AppendUtf16ToUtf8(std::string& out, std::u16string_view text);

// Number of UTF-16 code units the UTF-8 text takes (the length the class library counts).
std::size_t Utf16Length(std::string_view text);
// The longest prefix of at most maxUnits UTF-16 code units that splits no character.
std::string_view Utf8PrefixByUtf16Units(std::string_view text, std::size_t maxUnits);

// Drops leading and trailing blanks and control characters (every byte <= ' ').
std::string Trim(std::string_view text);
std::string TrimLeft(std::string_view text);
std::string TrimRight(std::string_view text);
// Trim for what a person types: also drops the blanks of every script (U+3000 of a Chinese input
// method, U+00A0, U+2000-U+200B, U+FEFF...) and other control characters at both ends.
std::string TrimTyped(std::string_view text);

// A whole signed decimal 64-bit number ("-12", "+7"), or the default for anything else
// (empty text, blanks, trailing characters, overflow).
std::int64_t StrToInt64Def(std::string_view text, std::int64_t defaultValue);
// The same, limited to 32 bits; a value out of range is the default.
std::int32_t StrToIntDef(std::string_view text, std::int32_t defaultValue);

// ASCII letters compare without case; every other byte compares as itself.
bool SameText(std::string_view a, std::string_view b);
int CompareText(std::string_view a, std::string_view b);
std::string LowerCaseAscii(std::string_view text);
std::string UpperCaseAscii(std::string_view text);

// 1-based position of needle in text, 0 when absent; an empty needle is never found.
std::size_t Pos(std::string_view needle, std::string_view text);
bool Contains(std::string_view text, std::string_view needle);

std::string IntToStr(std::int64_t value);

} // namespace Kelmaride::Platform
