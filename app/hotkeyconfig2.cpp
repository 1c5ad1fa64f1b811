/*
 * Ties one system-wide hot key to a window and keeps its two texts in the per-operator file. The
 * constructor reads the texts and passes them to Register, which derives the message ID and asks
 * the system for the key. Register overwrites id_, the only record of what to take back, so
 * Unregister has to run before a second Register, as SetHotKey does.
 */
#include "app/hotkeyconfig2.h"

#include <exception>

#include "app/appconfig.h"
#include "app/quorlexbuilder.h"
#include "platform/hotkey.h"
#include "platform/inifile.h"
#include "platform/text.h"

namespace Kelmaride::Quorlex {

namespace {

constexpr char kSection[] = "HotKey";
// The suffixes follow the object's name: "maxwindow" gives the entries "maxwindowshift" and
// "maxwindowkey".
constexpr char kModifierSuffix[] = "shift";
constexpr char kKeySuffix[] = "key";
constexpr char kDefaultModifier[] = "CTRL";
constexpr char kDefaultKey[] = "L";

constexpr char kCtrlModifier[] = "CTRL";
// For the key "L", code 76, the modifier text "CTRL" gives ID 1076 and any other text 2076.
constexpr std::int32_t kCtrlIdBase = 1000;
constexpr std::int32_t kOtherIdBase = 2000;
// Whatever the modifier text says.
constexpr unsigned kModifiers = Platform::MOD_ALT | Platform::MOD_CONTROL;

} // namespace

// An exception from this body leaves the object unconstructed, so the destructor does not run and
// nothing is saved.
HotKeyConfig2::HotKeyConfig2(Platform::HWND owner, const std::string& name) : name_(name), owner_(owner)
{
    const Platform::IniFile file = AppConfig::OperatorFile();
    const std::string modifier = file.ReadString(kSection, name_ + kModifierSuffix, kDefaultModifier);
    const std::string key = file.ReadString(kSection, name_ + kKeySuffix, kDefaultKey);
    Register(modifier, key);
}

HotKeyConfig2::~HotKeyConfig2()
{
    // Two separate try blocks, so a failed save still lets the key be unregistered; an exception
    // leaving a destructor would end the program.
    try {
        Save();
    } catch (const std::exception& failure) {
        QuorlexBuilder::GetInstance().GetLoger().Error("HotKeyConfig2::~HotKeyConfig2", failure.what());
    }
    try {
        Unregister();
    } catch (const std::exception& failure) {
        QuorlexBuilder::GetInstance().GetLoger().Error("HotKeyConfig2::~HotKeyConfig2", failure.what());
    }
}

void HotKeyConfig2::Register(const std::string& modifier, const std::string& key)
{
    // Upper-casing comes first because "ctrl" must match "CTRL" below, and because the system's
    // key codes for letters are their upper-case ASCII codes.
    modifier_ = Platform::UpperCaseAscii(modifier);
    key_ = Platform::UpperCaseAscii(key);
    // Nothing to register without a first character; no message can carry ID 0.
    if (key_.empty()) {
        id_ = 0;
        return;
    }
    const auto code = static_cast<signed char>(key_.front());
    id_ = (modifier_ == kCtrlModifier ? kCtrlIdBase : kOtherIdBase) + code;
    // Set before the call, so that Unregister still acts if the call throws.
    registered_ = true;
    // A key that cannot be had is not reported: its message simply never arrives.
    Platform::RegisterHotKey(owner_, id_, kModifiers, static_cast<unsigned char>(key_.front()));
}

void HotKeyConfig2::Unregister()
{
    if (!registered_)
        return;
    registered_ = false;
    Platform::UnregisterHotKey(owner_, id_);
}

void HotKeyConfig2::SetHotKey(const std::string& modifier, const std::string& key)
{
    Unregister();
    Register(modifier, key);
    // Register has already used the upper-cased forms: after "l", GetKey returns "l" while "L" is
    // registered. The saved "l" is upper-cased again at the next construction and gives the same
    // ID.
    modifier_ = modifier;
    key_ = key;
}

void HotKeyConfig2::Save()
{
    Platform::IniFile file = AppConfig::OperatorFile();
    file.WriteString(kSection, name_ + kModifierSuffix, modifier_);
    file.WriteString(kSection, name_ + kKeySuffix, key_);
}

} // namespace Kelmaride::Quorlex
