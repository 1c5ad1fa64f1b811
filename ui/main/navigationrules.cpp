/*
 * Turns key presses and page kinds into navigation decisions without touching widgets. VirtualKey
 * translates a Qt key to the code used by the settings; the two key tests then compare a code and
 * the held modifiers with a setting.
 */
#include "ui/main/navigationrules.h"

namespace Kelmaride::Quorlex::NavigationRules {

namespace {

constexpr int kVirtualKeyF1 = 112;
constexpr int kVirtualKeyShift = 16;
constexpr int kVirtualKeyControl = 17;
constexpr int kVirtualKeyAlt = 18;
// "@" as Qt reports it: what the hidden combo of the options leaves.
constexpr int kNoChatKey = 64;
constexpr int kLowerCaseOffset = 32;
constexpr Qt::KeyboardModifiers kHeldModifiers =
    Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;

} // namespace

int VirtualKey(int qtKey)
{
    if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9))
        return qtKey;
    // F5 gives 112 + 4 = 116.
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24)
        return kVirtualKeyF1 + (qtKey - Qt::Key_F1);
    return 0;
}

bool IsChatSwitchKey(int key, Qt::KeyboardModifiers modifiers, int chatKey, int chatShift)
{
    if (chatKey == 0 || chatKey == kNoChatKey || key != chatKey)
        return false;
    switch (chatShift) {
    case kVirtualKeyShift:
        return modifiers.testFlag(Qt::ShiftModifier);
    case kVirtualKeyControl:
        return modifiers.testFlag(Qt::ControlModifier);
    case kVirtualKeyAlt:
        return modifiers.testFlag(Qt::AltModifier);
    default:
        return false;
    }
}

int NextChatIndex(int index, int count)
{
    if (count <= 0)
        return 0;
    // With 4 items, index 3 wraps to 0, the caption, and so gives 1; an index of -1 also gives 1.
    const int next = (index + 1) % count;
    return next == 0 ? 1 : next;
}

bool IsWaitRankKey(int key, Qt::KeyboardModifiers modifiers, int setting)
{
    // A setting of 65 accepts 65 and 97. Key 0 is refused first, or it would match a setting of 0.
    if (key == 0 || (key != setting && key != setting + kLowerCaseOffset))
        return false;
    // Only the masked modifiers count: Shift or Meta spoils the match, the keypad flag does not.
    return (modifiers & kHeldModifiers) == (Qt::ControlModifier | Qt::AltModifier);
}

const char* WebPageName(int kind)
{
    for (const WebPage& page : kWebPages) {
        if (page.kind == kind)
            return page.page;
    }
    return nullptr;
}

} // namespace Kelmaride::Quorlex::NavigationRules
