#pragma once

#include <cstdint>
#include <string>

#include "app/guardedvalues.h"

namespace Kelmaride::Quorlex::AppConfig {

// The keyboard settings of section "HotKey" in the per-operator file. Every member locks: the login
// worker replaces the values while other threads read them.
class HotKeyConfig
{
public:
    HotKeyConfig();
    ~HotKeyConfig();
    HotKeyConfig(const HotKeyConfig&) = delete;
    HotKeyConfig& operator=(const HotKeyConfig&) = delete;

    void Save();

    // True: Ctrl+Enter sends a message; false: Enter alone sends it.
    bool GetFastSendStyle() const { return values_.Get(&Values::fastSendStyle); }
    void SetFastSendStyle(bool fastSendStyle) { values_.Set(&Values::fastSendStyle, fastSendStyle); }
    std::int32_t GetChatKey() const { return values_.Get(&Values::chatKey); }
    void SetChatKey(std::int32_t key) { values_.Set(&Values::chatKey, key); }
    std::int32_t GetChatShift() const { return values_.Get(&Values::chatShift); }
    void SetChatShift(std::int32_t virtualKey) { values_.Set(&Values::chatShift, virtualKey); }
    std::int32_t GetTimeIndexShiftChatKey() const { return values_.Get(&Values::timeIndexShiftChatKey); }
    // A lower-case letter is stored as its upper-case letter.
    void SetTimeIndexShiftChatKey(std::int32_t key);
    bool GetShiftAfterSendMsg() const { return values_.Get(&Values::shiftAfterSendMsg); }
    void SetShiftAfterSendMsg(bool shift) { values_.Set(&Values::shiftAfterSendMsg, shift); }

private:
    friend void Load(const std::string& path);

    struct Values
    {
        bool fastSendStyle = false;
        std::int32_t chatKey = 0;
        std::int32_t chatShift = 0;
        std::int32_t timeIndexShiftChatKey = 0;
        bool shiftAfterSendMsg = false;
    };

    void Read();
    static void Write(const Values& values);
    void Assign(const HotKeyConfig& other) { values_.AssignFrom(other.values_); }

    GuardedValues<Values> values_;
};

} // namespace Kelmaride::Quorlex::AppConfig
