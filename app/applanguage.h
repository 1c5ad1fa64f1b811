#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>

#include "app/paramstring.h"

namespace Kelmaride::Language {

enum LanguageIndex : std::uint8_t
{
    LANG_CHS = 0,    // Simplified Chinese: the only language that falls back to the built-in texts
    LANG_ENG = 1,
    LANG_JPN = 2,
    LANG_CHS_TW = 3, // Traditional Chinese
};

// User texts by numeric ID from "Language\Quorlex<code>.ini" in the program folder, with a cache
// per language file. Used from the UI thread and from worker threads (login, receiving).
class AppLanguage
{
public:
    // Loads the file of the configured language (GeneralConfig::GetLanguage).
    AppLanguage();
    ~AppLanguage();
    AppLanguage(const AppLanguage&) = delete;
    AppLanguage& operator=(const AppLanguage&) = delete;

    void LoadLanguage(std::uint8_t index);
    // The text of the ID in [String], cached; the built-in text only in Simplified Chinese.
    std::u16string GetString(std::int32_t id, const std::u16string& builtIn);
    // One uncached read of a key (the ID in decimal) of a section, cut to 1000 characters.
    std::u16string ReadIniString(std::int32_t id, const std::u16string& section, const std::u16string& builtIn);
    // ParamString::Format: one pass; an empty value removes its placeholder, an absent one leaves it.
    static std::u16string GetStringFormat(const std::u16string& text, const ParamString::Value& p0,
                                          const ParamString::Value& p1 = {}, const ParamString::Value& p2 = {},
                                          const ParamString::Value& p3 = {});
    std::u16string GetFileName() const;
    std::u16string GetFontName();
    std::uint8_t GetCharset();
    std::uint8_t GetLanguage() const;

private:
    mutable std::mutex mutex_;
    std::u16string fileName_;
    std::uint8_t language_ = LANG_CHS;
    std::map<std::int32_t, std::u16string> cache_;
};

// The one language object: set by the entry point before any worker thread starts and cleared
// after they have stopped.
extern AppLanguage* TheAppLanguage;

// The language the interface shows, for every choice that depends on it: the language object's, which
// keeps its language when the file of another is missing; the stored setting while there is no language
// object (start-up, tests).
std::int32_t InterfaceLanguage();

// The user text of the ID through the language object; the built-in text while there is none.
std::u16string UserText(std::int32_t id, const std::u16string& builtIn);

} // namespace Kelmaride::Language
