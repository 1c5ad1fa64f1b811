#include "app/paramstring.h"

#include <array>
#include <cstddef>

namespace Kelmaride::Language {

std::u16string ParamString::ReplaceAll(const std::u16string& source, const std::u16string& find,
                                       const std::u16string& replacement)
{
    if (find.empty())
        return source;
    std::u16string result;
    std::size_t from = 0;
    for (std::size_t at = source.find(find); at != std::u16string::npos; at = source.find(find, from)) {
        result.append(source, from, at - from).append(replacement);
        from = at + find.size();
    }
    return result.append(source, from);
}

std::u16string ParamString::Format(const std::u16string& text, const std::u16string& p0, const std::u16string& p1,
                                   const std::u16string& p2, const std::u16string& p3)
{
    const std::array<const std::u16string*, 4> params{&p0, &p1, &p2, &p3};
    std::u16string result = text;
    for (std::size_t i = 0; i < params.size(); ++i) {
        if (!params[i]->empty())
            result = ReplaceAll(result, std::u16string{u'(', static_cast<char16_t>(u'0' + i), u')'}, *params[i]);
    }
    return result;
}

std::u16string ParamString::Sprintf(const std::u16string& format, const std::u16string& a1, const std::u16string& a2,
                                    const std::u16string& a3, const std::u16string& a4)
{
    // The format comes from a language file, so it never reaches a printf-style function.
    const std::array<const std::u16string*, 4> args{&a1, &a2, &a3, &a4};
    std::size_t nextArg = 0;
    std::u16string result;
    result.reserve(format.size() + a1.size() + a2.size() + a3.size() + a4.size());
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] != u'%' || i + 1 == format.size()) {
            result += format[i];
        } else if (format[i + 1] == u's' && nextArg < args.size()) {
            result += *args[nextArg++];
            ++i;
        } else if (format[i + 1] == u'%') {
            // One "%", as C formatting prints it; its second "%" cannot start a "%s".
            result += u'%';
            ++i;
        } else {
            result += u'%';
        }
    }
    return result;
}

} // namespace Kelmaride::Language
