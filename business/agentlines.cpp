/*
 * Makes the text and markup of transcript lines without keeping any state. ShownTime comes first
 * for a server time, replacing one that the display zone can't show. Stamped then adds the time to
 * the minute, and EndLine wraps the result for a chat's end.
 */
#include "business/agentlines.h"

#include <cstdio>
#include <exception>

#include "app/applanguage.h"
#include "app/encodehelper.h"
#include "app/paramstring.h"
#include "app/unixdatetimehelper.h"
#include "platform/text.h"

namespace Kelmaride::Quorlex::AgentLines {

std::u16string Format(std::int32_t id, const std::u16string& builtIn, const Language::ParamString::Value& p0,
                      const Language::ParamString::Value& p1, const Language::ParamString::Value& p2)
{
    return Language::ParamString::Format(Language::UserText(id, builtIn), p0, p1, p2);
}

std::int64_t ShownTime(std::int64_t unixMs)
{
    try {
        // Called only for its exception; the decoded parts are dropped.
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
    // Seconds are cut, not rounded: parts of 9 hours, 5 minutes and 59 seconds give "09:05".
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
