#pragma once

#include <cstdint>
#include <string>

#include "platform/messages.h"

namespace Kelmaride::Quorlex {

// One named system-wide hot key (Ctrl+Alt and a letter) with its two keys in section "HotKey" of the
// per-operator file; the only name in use is "maxwindow". Not a singleton: its owner creates and
// deletes it on the user-interface thread. Failures while reading, registering or saving reach the
// caller, but the destructor only logs them.
class HotKeyConfig2
{
public:
    // Reads "<name>shift" (default "CTRL") and "<name>key" (default "L") and registers them.
    HotKeyConfig2(Platform::HWND owner, const std::string& name);
    // Saves, then unregisters; never throws.
    ~HotKeyConfig2();
    HotKeyConfig2(const HotKeyConfig2&) = delete;
    HotKeyConfig2& operator=(const HotKeyConfig2&) = delete;

    // Stores both texts upper-cased and registers Ctrl+Alt with the key text's first character, whatever
    // the modifier text says. An empty key text registers nothing and leaves the ID 0. The result of the
    // registration is not reported: a key another program holds simply never arrives.
    void Register(const std::string& modifier, const std::string& key);
    void Unregister();
    // Unregister, Register, then the two texts are stored as given (not upper-cased).
    void SetHotKey(const std::string& modifier, const std::string& key);
    std::string GetKey() const { return key_; }
    void Save();

    // The wParam of the WM_HOTKEY message this hot key posts: 1000 with the modifier text "CTRL", else
    // 2000, plus the first character's code; 0 while nothing is registered.
    std::int32_t GetId() const { return id_; }
    std::string GetModifier() const { return modifier_; }
    const std::string& GetName() const { return name_; }
    Platform::HWND GetOwner() const { return owner_; }

private:
    std::int32_t id_ = 0;
    std::string modifier_;
    std::string key_;
    std::string name_;
    Platform::HWND owner_ = 0;
    // A registration was asked for under id_ and not yet taken back.
    bool registered_ = false;
};

} // namespace Kelmaride::Quorlex
