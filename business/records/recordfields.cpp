#include "business/records/recordfields.h"

#include <limits>

#include "app/unixdatetimehelper.h"
#include "platform/text.h"

namespace Kelmaride::Quorlex {

namespace {

// StrToInt64Def's answer for text that is not a number; no server value comes near it.
constexpr std::int64_t kNotANumber = std::numeric_limits<std::int64_t>::min();

// A country of "中国" is the default and is not shown in an area.
const std::u16string kHomeCountry = u"\u4E2D\u56FD";

} // namespace

namespace RecordFieldRead {

std::u16string Text(const Platform::XmlNode& element, const char* attribute)
{
    return Platform::Utf8ToUtf16(element.Attribute(attribute));
}

// A lone LF becomes CR LF; one that already follows a CR is kept, so a text read twice stays the same.
std::u16string Memo(const Platform::XmlNode& element, const char* attribute)
{
    const std::u16string text = Text(element, attribute);
    std::u16string memo;
    memo.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'\n' && (i == 0 || text[i - 1] != u'\r')) {
            memo += u'\r';
        }
        memo += text[i];
    }
    return memo;
}

Platform::TDateTime DateTime(const Platform::XmlNode& element, const char* attribute)
{
    const std::int64_t unixMs = Platform::StrToInt64Def(element.Attribute(attribute), kNotANumber);
    return UnixDateTimeHelper::UnixTimeToDateTime(unixMs == kNotANumber ? 0 : unixMs);
}

std::int32_t Int32(const Platform::XmlNode& element, const char* attribute)
{
    const std::string text = element.Attribute(attribute);
    const std::int64_t value = Platform::StrToInt64Def(text, kNotANumber);
    if (value == kNotANumber || value < std::numeric_limits<std::int32_t>::min() ||
        value > std::numeric_limits<std::int32_t>::max()) {
        throw ERecordParseError("'" + text + "' is not a valid integer value for \"" + attribute + "\"");
    }
    return static_cast<std::int32_t>(value);
}

std::u16string Area(const Platform::XmlNode& element)
{
    std::u16string country = Text(element, "cou");
    if (country == kHomeCountry) {
        country.clear();
    }
    return country + Text(element, "pvc") + Text(element, "ct");
}

std::u16string FirstChildXml(const Platform::XmlNode& element)
{
    for (Platform::XmlNode child = element.FirstChild(); child; child = child.NextSibling()) {
        if (child.IsElement()) {
            return Platform::Utf8ToUtf16(child.Xml());
        }
    }
    return {};
}

} // namespace RecordFieldRead

std::string RecordFormDateTimeText(Platform::TDateTime value)
{
    const std::string text = Platform::DateTimeToStr(value);
    const Platform::DateTimeParts parts = Platform::DecodeDateTime(value);
    const bool midnight = parts.hour == 0 && parts.minute == 0 && parts.second == 0 && parts.millisecond == 0;
    // "yyyy-mm-dd" is the first ten characters.
    constexpr std::size_t kDateLength = 10;
    return midnight ? text.substr(0, kDateLength) : text;
}

std::string RecordFormText(const std::u16string& value)
{
    return Platform::Utf16ToUtf8(value);
}

} // namespace Kelmaride::Quorlex
