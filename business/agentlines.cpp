#include "business/agentlines.h"

#include <cstdio>
#include <exception>
#include <iterator>

#include "app/applanguage.h"
#include "app/encodehelper.h"
#include "app/paramstring.h"
#include "app/unixdatetimehelper.h"
#include "platform/text.h"

namespace Kelmaride::Quorlex::AgentLines {

std::u16string Format(std::int32_t id, const std::u16string& builtIn, const std::u16string& p0,
                      const std::u16string& p1, const std::u16string& p2)
{
    // One pass over the user text: a "(1)" inside a visitor's name stays as the visitor wrote it, where
    // the placeholder substitution of the language texts would fill it with the next value. An empty
    // value leaves its placeholder, as there.
    const std::u16string text = Language::UserText(id, builtIn);
    std::u16string result;
    const std::u16string* values[] = {&p0, &p1, &p2};
    result.reserve(text.size() + p0.size() + p1.size() + p2.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool placeholder = i + 2 < text.size() && text[i] == u'(' && text[i + 2] == u')';
        const std::size_t index = placeholder ? static_cast<std::size_t>(text[i + 1] - u'0') : std::size(values);
        const std::u16string* value = index < std::size(values) ? values[index] : nullptr;
        if (value && !value->empty()) {
            result += *value;
            i += 2;
        } else {
            result += text[i];
        }
    }
    return result;
}

std::int64_t ShownTime(std::int64_t unixMs)
{
    try {
        Platform::DecodeDateTime(UnixDateTimeHelper::UnixTimeToDateTime(unixMs));
        return unixMs;
    } catch (const std::exception&) {
        return UnixDateTimeHelper::NowUnixTime();
    }
}

std::u16string MinuteText(Platform::TDateTime time)
{
    const Platform::DateTimeParts parts = Platform::DecodeDateTime(time);
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d", parts.year, parts.month, parts.day, parts.hour,
                  parts.minute);
    return Platform::Utf8ToUtf16(text);
}

std::u16string Stamped(const std::u16string& text, Platform::TDateTime time)
{
    return Language::ParamString::Sprintf(u"%s ( %s )", text, MinuteText(time));
}

std::u16string EndLine(const std::u16string& stamped)
{
    return u"<font size='4px' color='#FF0000'>" + stamped + u"</font>";
}

} // namespace Kelmaride::Quorlex::AgentLines
