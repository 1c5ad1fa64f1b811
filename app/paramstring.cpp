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

std::u16string ParamString::Format(const std::u16string& text, const Value& p0, const Value& p1, const Value& p2,
                                   const Value& p3)
{
    const std::array<const Value*, 4> values{&p0, &p1, &p2, &p3};
    std::u16string result;
    result.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool placeholder =
            i + 2 < text.size() && text[i] == u'(' && text[i + 2] == u')' && text[i + 1] >= u'0' && text[i + 1] <= u'3';
        const Value* value = placeholder ? values[static_cast<std::size_t>(text[i + 1] - u'0')] : nullptr;
        if (value != nullptr && value->has_value()) {
            result += **value;
            i += 2;
        } else {
            result += text[i];
        }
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
