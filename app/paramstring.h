#pragma once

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
    // "(i)" replaced by pi for i from 0 to 3 in turn, each on the previous result; an empty pi leaves
    // its placeholder.
    static std::u16string Format(const std::u16string& text, const std::u16string& p0, const std::u16string& p1 = {},
                                 const std::u16string& p2 = {}, const std::u16string& p3 = {});
    // The first four "%s" replaced by a1 to a4 in order and "%%" printed as "%"; everything else,
    // other "%" sequences included, is copied as it stands.
    static std::u16string Sprintf(const std::u16string& format, const std::u16string& a1, const std::u16string& a2 = {},
                                  const std::u16string& a3 = {}, const std::u16string& a4 = {});
};

} // namespace Kelmaride::Language
