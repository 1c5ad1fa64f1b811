#pragma once

#include <optional>
#include <string>

namespace Kelmaride::Language {

// Completes looked-up user texts: "(0)" to "(3)" by position, or up to four "%s".
class ParamString
{
public:
    // Every occurrence of find, left to right, without rescanning replaced text; an empty find
    // changes nothing.
    static std::u16string ReplaceAll(const std::u16string& source, const std::u16string& find,
                                     const std::u16string& replacement);
    // One value of Format: absent (std::nullopt, as `{}` passes it) leaves its placeholder standing.
    using Value = std::optional<std::u16string>;
    // "(i)" replaced by pi for i from 0 to 3, in one pass over the text: a value is never scanned again,
    // so a "(1)" inside a name stays as written. An empty pi removes its placeholder; an absent one
    // leaves it, as it leaves every other parenthesis.
    static std::u16string Format(const std::u16string& text, const Value& p0, const Value& p1 = {},
                                 const Value& p2 = {}, const Value& p3 = {});
    // The first four "%s" replaced by a1 to a4 in order and "%%" printed as "%"; everything else,
    // other "%" sequences included, is copied as it stands.
    static std::u16string Sprintf(const std::u16string& format, const std::u16string& a1, const std::u16string& a2 = {},
                                  const std::u16string& a3 = {}, const std::u16string& a4 = {});
};

} // namespace Kelmaride::Language
