#pragma once

#include <cstdint>

namespace Kelmaride::Platform {

inline constexpr std::uint16_t kLangIdEnglishUs = 1033;
inline constexpr std::uint16_t kLangIdChineseSimplified = 2052; // PRC
inline constexpr std::uint16_t kLangIdChineseTraditional = 1028;
inline constexpr std::uint16_t kLangIdJapanese = 1041;

// The Windows language ID of the user's locale: the first non-empty of LC_ALL, LC_MESSAGES and LANG.
std::uint16_t GetSystemDefaultLangID();

} // namespace Kelmaride::Platform
