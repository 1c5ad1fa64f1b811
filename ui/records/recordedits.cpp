#include "ui/records/recordedits.h"

#include <cstdio>

#include "app/unixdatetimehelper.h"
#include "platform/exception.h"

namespace Kelmaride::Quorlex {

std::u16string RecordTimeText(Platform::TDateTime value)
{
    if (UnixDateTimeHelper::IsNoTime(value))
        return {};
    try {
        const Platform::DateTimeParts parts = Platform::DecodeDateTime(value);
        char text[32];
        std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d", parts.year, parts.month, parts.day, parts.hour,
                      parts.minute);
        return std::u16string(text, text + std::char_traits<char>::length(text));
    } catch (const Platform::Exception&) {
        // A time the server garbled shows as none rather than stopping the pane.
        return {};
    }
}

} // namespace Kelmaride::Quorlex
