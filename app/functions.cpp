/*
 * Shows message boxes whose title is looked up by ID at each call, with the built-in title passed
 * along, so a caller's caption never reaches the screen.
 */
#include "app/functions.h"

#include "app/applanguage.h"
#include "platform/messagebox.h"

namespace Kelmaride::Quorlex {

namespace {

constexpr std::int32_t kMessageBoxTitleId = 50001;
constexpr char16_t kMessageBoxTitle[] = u"Quorlex通知";

} // namespace

int ShowMessageBox(const std::u16string& text, const std::u16string& /*caption*/, unsigned type, Platform::HWND owner)
{
    const std::u16string title = Language::UserText(kMessageBoxTitleId, kMessageBoxTitle);
    return Platform::MessageBox(text, title, type, owner);
}

} // namespace Kelmaride::Quorlex
