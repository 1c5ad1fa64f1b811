#pragma once

#include <cstdint>
#include <string>

#include "app/paramstring.h"
#include "platform/datetime.h"

// Pieces of the transcript lines the business agent writes itself. Plain values (names, questions,
// file names) are escaped by the caller with EncodeHelper::HtmlEncode before they go into a line.
namespace Kelmaride::Quorlex::AgentLines {

// The user text with "(0)" to "(2)" replaced by markup (escape plain values first), as ParamString::Format
// fills them: in one pass, an empty value removing its placeholder.
std::u16string Format(std::int32_t id, const std::u16string& builtIn, const Language::ParamString::Value& p0,
                      const Language::ParamString::Value& p1 = {}, const Language::ParamString::Value& p2 = {});
// The server time (Unix ms) when the display zone can show it, else now: a line is never lost for its time.
std::int64_t ShownTime(std::int64_t unixMs);
// "yyyy-mm-dd hh:mm".
std::u16string MinuteText(Platform::TDateTime time);
// "text ( time )".
std::u16string Stamped(const std::u16string& text, Platform::TDateTime time);
// The stamped text of a chat's end, in large red.
std::u16string EndLine(const std::u16string& stamped);

} // namespace Kelmaride::Quorlex::AgentLines
