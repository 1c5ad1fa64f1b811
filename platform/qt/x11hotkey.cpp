/*
 * Turns Windows-style hot key registrations into X11 key grabs, and the resulting key presses into
 * WM_HOTKEY messages. Register translates key and modifiers, grabs the key on the root window and
 * records a Grab once the server has accepted it. nativeEventFilter looks up each key press in
 * that list by key code and modifier mask and posts to the owner found. The list is guarded by
 * mutex_, and without an X display Register refuses.
 */
#include "platform/qt/x11hotkey.h"

#include <algorithm>
#include <array>

#include <QByteArray>
#include <QString>

// After Qt: Xlib defines macros (None, Bool, KeyPress...) that Qt's headers use as names.
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <xcb/xcb.h>

namespace Kelmaride::Platform {

namespace {

constexpr char kX11PlatformName[] = "xcb";
constexpr char kXcbEventType[] = "xcb_generic_event_t";
// The top bit of an X event's type marks an event sent by another client.
constexpr std::uint8_t kSentEventBit = 0x80;

// Caps Lock and Num Lock change nothing about a hot key, so each grab is made with every combination.
constexpr std::array<unsigned, 4> kLockCombinations{0, LockMask, Mod2Mask, LockMask | Mod2Mask};
constexpr unsigned kLockModifiers = LockMask | Mod2Mask;

// The virtual-key codes of letters and digits are their upper-case ASCII codes.
constexpr unsigned kFirstLetter = 'A';
constexpr unsigned kLastLetter = 'Z';
constexpr unsigned kFirstDigit = '0';
constexpr unsigned kLastDigit = '9';
constexpr unsigned kLowWordBits = 16;

// By X convention Alt sits on Mod1 and the Windows key on Mod4. Modifier bits without a test here
// are dropped.
unsigned KeyState(unsigned modifiers)
{
    unsigned state = 0;
    if (modifiers & MOD_ALT)
        state |= Mod1Mask;
    if (modifiers & MOD_CONTROL)
        state |= ControlMask;
    if (modifiers & MOD_SHIFT)
        state |= ShiftMask;
    if (modifiers & MOD_WIN)
        state |= Mod4Mask;
    return state;
}

// Letter and digit keysyms are consecutive, so 'C' gives XK_A + 2, which is XK_C. Other keys give
// NoSymbol, which Register refuses.
KeySym KeySymOf(unsigned virtualKey)
{
    if (virtualKey >= kFirstLetter && virtualKey <= kLastLetter)
        return XK_A + (virtualKey - kFirstLetter);
    if (virtualKey >= kFirstDigit && virtualKey <= kLastDigit)
        return XK_0 + (virtualKey - kFirstDigit);
    return NoSymbol;
}

// Set while a grab is checked; X reports a held key asynchronously, through the error handler.
thread_local bool t_grabFailed = false;

// Replaces Xlib's default handler, which would end the process on a refused grab.
int RecordGrabFailure(::Display*, XErrorEvent*)
{
    t_grabFailed = true;
    return 0;
}

} // namespace

X11HotKeyPort::X11HotKeyPort() : previous_(InstallHotKeyPort(this))
{
    if (QGuiApplication::platformName() != QLatin1String(kX11PlatformName))
        return;
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    display_ = x11 ? x11->display() : nullptr;
    if (display_)
        QCoreApplication::instance()->installNativeEventFilter(this);
}

X11HotKeyPort::~X11HotKeyPort()
{
    InstallHotKeyPort(previous_);
    if (!display_)
        return;
    // The application object may already be gone when the port is destroyed.
    if (QCoreApplication* application = QCoreApplication::instance())
        application->removeNativeEventFilter(this);
    std::lock_guard lock(mutex_);
    for (const Grab& grab : grabs_)
        Ungrab(grab);
    grabs_.clear();
}

bool X11HotKeyPort::Register(HWND owner, int id, unsigned modifiers, unsigned virtualKey)
{
    if (!display_)
        return false;
    const KeySym symbol = KeySymOf(virtualKey);
    if (symbol == NoSymbol)
        return false;
    // Key code 0 means that the current keyboard mapping has no key for the symbol.
    const KeyCode keyCode = XKeysymToKeycode(display_, symbol);
    if (keyCode == 0)
        return false;
    // The same owner and id replace their earlier grab. An untranslatable key has returned above
    // and leaves the old grab in place; a grab refused below does not bring it back. This call
    // takes mutex_ itself, so it must come before the lock below.
    Unregister(owner, id);

    const Grab grab{owner, id, modifiers, virtualKey, keyCode, KeyState(modifiers)};
    const Window root = DefaultRootWindow(display_);
    // Lets errors of earlier requests reach the previous handler, so they are not taken for a
    // failed grab.
    XSync(display_, False);
    t_grabFailed = false;
    XErrorHandler previousHandler = XSetErrorHandler(RecordGrabFailure);
    for (unsigned locks : kLockCombinations)
        XGrabKey(display_, keyCode, grab.keyState | locks, root, True, GrabModeAsync, GrabModeAsync);
    // Waits until the server has handled the grabs, so a refusal arrives while RecordGrabFailure
    // is still installed.
    XSync(display_, False);
    XSetErrorHandler(previousHandler);
    if (t_grabFailed) {
        // Some of the four grabs may have succeeded; all are released so that no half-registered
        // key remains.
        Ungrab(grab);
        return false;
    }
    std::lock_guard lock(mutex_);
    grabs_.push_back(grab);
    return true;
}

void X11HotKeyPort::Unregister(HWND owner, int id)
{
    if (!display_)
        return;
    std::lock_guard lock(mutex_);
    const auto match = [&](const Grab& grab) { return grab.owner == owner && grab.id == id; };
    for (const Grab& grab : grabs_)
        if (match(grab))
            Ungrab(grab);
    std::erase_if(grabs_, match);
}

void X11HotKeyPort::Ungrab(const Grab& grab)
{
    const Window root = DefaultRootWindow(display_);
    // Must cover the same lock combinations as Register, or some grabs would stay behind.
    for (unsigned locks : kLockCombinations)
        XUngrabKey(display_, static_cast<int>(grab.keyCode), grab.keyState | locks, root);
    XFlush(display_);
}

bool X11HotKeyPort::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (eventType != kXcbEventType || !message)
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & ~kSentEventBit) != XCB_KEY_PRESS)
        return false;
    const auto* press = static_cast<const xcb_key_press_event_t*>(message);
    // Lock and mouse-button bits are dropped: Ctrl+Alt with Num Lock on arrives with Mod2Mask set
    // and still matches a Grab for ControlMask | Mod1Mask.
    const unsigned state = press->state & ~kLockModifiers & (ShiftMask | ControlMask | Mod1Mask | Mod4Mask);
    Grab pressed;
    {
        std::lock_guard lock(mutex_);
        const auto found = std::find_if(grabs_.begin(), grabs_.end(), [&](const Grab& grab) {
            return grab.keyCode == press->detail && grab.keyState == state;
        });
        if (found == grabs_.end())
            return false;
        // Copied so that the message can be posted after the lock is released.
        pressed = *found;
    }
    // Modifiers go in the low word and the key in the high word: modifiers 2 with key 0x41 give
    // 0x00410002.
    const auto lParam = static_cast<LPARAM>(pressed.modifiers | (pressed.virtualKey << kLowWordBits));
    PostMessage(pressed.owner, WM_HOTKEY, static_cast<WPARAM>(pressed.id), lParam);
    // True ends the handling of this event, so Qt does not deliver the key press as well.
    return true;
}

} // namespace Kelmaride::Platform
