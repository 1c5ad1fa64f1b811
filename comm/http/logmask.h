#pragma once

#include <string>
#include <string_view>

namespace Kelmaride::Net {

// Log lines never carry a password: in a URL or form text, the value of every parameter whose name
// contains "password", "passwd", "pwd" or "psw" (in any case) becomes "***".
std::string MaskPasswords(std::string_view text);

} // namespace Kelmaride::Net
