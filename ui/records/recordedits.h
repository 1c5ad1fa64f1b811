#pragma once

#include <string>
#include <string_view>

#include "platform/datetime.h"

namespace Kelmaride::Quorlex {

// A memo as the records store and send it: every line break (CR LF, lone CR or lone LF) as CR LF.
// An edit box hands back LF only, so its text is compared and sent in this form.
inline std::u16string MemoWithCrLf(std::u16string_view text)
{
    std::u16string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c == u'\r' || c == u'\n') {
            out += u"\r\n";
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
        } else {
            out += c;
        }
    }
    return out;
}

// A record's time as the panes show it, "yyyy-mm-dd hh:mm"; empty for a record without the time.
std::u16string RecordTimeText(Platform::TDateTime value);

} // namespace Kelmaride::Quorlex
