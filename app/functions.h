#pragma once

#include <string>

#include "platform/messages.h"

namespace Kelmaride::Quorlex {

// The client's one message box, always titled with user text 50001; caption is not used. Owner 0
// is the active window. Returns the button pressed.
int ShowMessageBox(const std::u16string& text, const std::u16string& caption, unsigned type, Platform::HWND owner = 0);

} // namespace Kelmaride::Quorlex
