/*
 * Cuts the text at each "?" and "&" and copies the pieces in order, putting "***" in place of a
 * value when the part before the first "=" counts as a password name.
 */
#include "comm/http/logmask.h"

#include <algorithm>
#include <array>

#include "platform/text.h"

namespace Kelmaride::Net {

namespace {

constexpr std::array<std::string_view, 4> kPasswordNames = {"password", "passwd", "pwd", "psw"};

bool IsPasswordName(std::string_view name)
{
    const std::string lower = Platform::LowerCaseAscii(name);
    for (std::string_view word : kPasswordNames)
        if (lower.find(word) != std::string::npos)
            return true;
    return false;
}

} // namespace

// "/a?user=x&pwd=y=z" gives the pieces "/a", "user=x" and "pwd=y=z", and comes back as
// "/a?user=x&pwd=***". A piece without "=" is copied unchanged, whatever it contains.
std::string MaskPasswords(std::string_view text)
{
    std::string masked;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = std::min(text.find_first_of("?&", start), text.size());
        const std::string_view parameter = text.substr(start, end - start);
        const std::size_t equals = parameter.find('=');
        if (equals != std::string_view::npos && IsPasswordName(parameter.substr(0, equals))) {
            masked.append(parameter.substr(0, equals + 1));
            masked.append("***");
        } else {
            masked.append(parameter);
        }
        if (end == text.size())
            return masked;
        masked.push_back(text[end]);
        start = end + 1;
    }
}

} // namespace Kelmaride::Net
