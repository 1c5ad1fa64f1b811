/*
 * Serves the interface texts, font name and charset of the current language, reading the texts
 * from that language's file. LoadLanguage switches the file and empties the text cache under one
 * mutex. GetString keeps what it reads by ID, while ReadIniString copies file name and language
 * under the lock and reads afterwards; both end in ReadText, which decides the fallback. The free
 * functions at the end also work without an AppLanguage object.
 */
#include "app/applanguage.h"

#include <cstddef>

#include "app/appconfig.h"
#include "app/paramstring.h"
#include "platform/debugtrace.h"
#include "platform/inifile.h"
#include "platform/messagebox.h"
#include "platform/paths.h"
#include "platform/systemlocale.h"
#include "platform/text.h"

namespace Kelmaride::Language {

// Null while no object is in place, which InterfaceLanguage and UserText allow for.
AppLanguage* TheAppLanguage = nullptr;

namespace {

// The profile reader's buffer held 1001 characters.
constexpr std::size_t kMaxTextLength = 1000;
constexpr std::int32_t kTraditionalChineseFontId = 40000;

// These are the Windows charset numbers for DEFAULT_CHARSET, GB2312_CHARSET and
// CHINESEBIG5_CHARSET.
constexpr std::uint8_t kDefaultCharset = 1;
constexpr std::uint8_t kGb2312Charset = 134;
constexpr std::uint8_t kBig5Charset = 136;

// Empty for an index without a language: that index names "Quorlex.ini".
std::string FileCode(std::uint8_t index)
{
    switch (index) {
    case LANG_CHS:
        return "CHS";
    case LANG_ENG:
        return "ENG";
    case LANG_JPN:
        return "JPN";
    case LANG_CHS_TW:
        return "CHS_TW";
    default:
        return std::string();
    }
}

bool IsSimplifiedChineseSystem()
{
    // This is the language of the system, not of the interface, so the same interface language can
    // get another font and charset on another machine.
    return Platform::GetSystemDefaultLangID() == Platform::kLangIdChineseSimplified;
}

std::u16string ReadText(const std::u16string& fileName, std::uint8_t language, std::int32_t id,
                        const std::u16string& section, const std::u16string& builtIn)
{
    // The empty default makes a missing key and an empty value look alike, and both take the
    // fallback below.
    const std::string value = Platform::IniFile(Platform::Utf16ToUtf8(fileName))
                                  .ReadString(Platform::Utf16ToUtf8(section), Platform::IntToStr(id), std::string());
    // The limit counts UTF-16 units although the value is UTF-8: 1500 common Chinese characters,
    // 4500 bytes, are cut to 1000 characters.
    std::u16string text = Platform::Utf8ToUtf16(Platform::Utf8PrefixByUtf16Units(value, kMaxTextLength));
    if (!text.empty())
        return text;
    Platform::OutputDebugString("没有查找到相关资源,相关信息: CurLange = " + Platform::IntToStr(language) +
                                ";Tag = " + Platform::IntToStr(id) + ";defaultStr = " + Platform::Utf16ToUtf8(builtIn));
    // Only Simplified Chinese falls back to the built-in text; an ID missing from the English file
    // gives an empty string.
    return language == LANG_CHS ? builtIn : std::u16string();
}

} // namespace

// Needs a living ConfigSingletons object, since GetGeneralConfig aborts without one. A stored 257
// is cut to index 1.
AppLanguage::AppLanguage()
{
    // The stored index is cut to 8 bits, as the index type holds it.
    LoadLanguage(static_cast<std::uint8_t>(Quorlex::AppConfig::GetGeneralConfig().GetLanguage()));
}

AppLanguage::~AppLanguage() = default;

void AppLanguage::LoadLanguage(std::uint8_t index)
{
    const std::string path = Platform::ResolvePath("Language\\Quorlex" + FileCode(index) + ".ini");
    if (!Platform::FileExists(path)) {
        // Index, file and cache stay together: a new index over the old file would read it by another
        // language's rules.
        Platform::MessageBox(u"Language File NotFond！", u"QuorlexNotify", Platform::MB_TOPMOST, 0);
        return;
    }
    // Taken only past the missing-file branch, so no message box is shown while other threads wait
    // for a text.
    std::lock_guard lock(mutex_);
    if (index <= LANG_CHS_TW)
        language_ = index;
    fileName_ = Platform::Utf8ToUtf16(path);
    // The cache is keyed by ID alone, so texts of the previous file would otherwise be returned
    // for the new one.
    cache_.clear();
}

// The first call for an ID settles its text until the next successful LoadLanguage. An empty
// result or a built-in text is kept too, so a later call with another builtIn still gets the first
// answer.
std::u16string AppLanguage::GetString(std::int32_t id, const std::u16string& builtIn)
{
    std::lock_guard lock(mutex_);
    if (const auto cached = cache_.find(id); cached != cache_.end())
        return cached->second;
    // Read under the lock: each ID is read once per file, and a text of a file just replaced by
    // LoadLanguage cannot enter the new cache.
    return cache_.emplace(id, ReadText(fileName_, language_, id, u"String", builtIn)).first->second;
}

std::u16string AppLanguage::ReadIniString(std::int32_t id, const std::u16string& section, const std::u16string& builtIn)
{
    std::u16string fileName;
    std::uint8_t language = LANG_CHS;
    {
        // Name and language are copied together, so a LoadLanguage during the read cannot pair one
        // file with another language's fallback rule. Nothing is cached, as the same ID may stand
        // in several sections.
        std::lock_guard lock(mutex_);
        fileName = fileName_;
        language = language_;
    }
    return ReadText(fileName, language, id, section, builtIn);
}

std::u16string AppLanguage::GetStringFormat(const std::u16string& text, const ParamString::Value& p0,
                                            const ParamString::Value& p1, const ParamString::Value& p2,
                                            const ParamString::Value& p3)
{
    return ParamString::Format(text, p0, p1, p2, p3);
}

std::u16string AppLanguage::GetFileName() const
{
    std::lock_guard lock(mutex_);
    return fileName_;
}

std::u16string AppLanguage::GetFontName()
{
    // GetLanguage and GetString each take the lock themselves, so none is held here.
    switch (GetLanguage()) {
    case LANG_CHS:
        return IsSimplifiedChineseSystem() ? u"宋体" : u"Tahoma";
    case LANG_JPN:
        return u"MS Gothic";
    case LANG_CHS_TW:
        return GetString(kTraditionalChineseFontId, u"新細明體");
    default:
        return u"Tahoma";
    }
}

std::uint8_t AppLanguage::GetCharset()
{
    switch (GetLanguage()) {
    case LANG_CHS:
        return IsSimplifiedChineseSystem() ? kGb2312Charset : kDefaultCharset;
    case LANG_ENG:
    case LANG_JPN:
        return kDefaultCharset;
    case LANG_CHS_TW:
        // A Traditional Chinese interface gets charset 134 on a Simplified Chinese system and 136
        // elsewhere.
        return IsSimplifiedChineseSystem() ? kGb2312Charset : kBig5Charset;
    default:
        return kGb2312Charset;
    }
}

std::uint8_t AppLanguage::GetLanguage() const
{
    std::lock_guard lock(mutex_);
    return language_;
}

std::int32_t InterfaceLanguage()
{
    // The object's index can differ from the stored one: when a language file is missing,
    // LoadLanguage keeps the earlier index.
    if (const AppLanguage* language = TheAppLanguage)
        return language->GetLanguage();
    return Quorlex::AppConfig::StoredLanguage();
}

std::u16string UserText(std::int32_t id, const std::u16string& builtIn)
{
    AppLanguage* language = TheAppLanguage;
    // Without an object the built-in text is returned whatever the language; with one, a missing
    // text can come back empty.
    return language ? language->GetString(id, builtIn) : builtIn;
}

} // namespace Kelmaride::Language
