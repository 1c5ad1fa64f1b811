#include "app/hotkeyconfig.h"

#include "app/appconfig.h"
#include "platform/exception.h"
#include "platform/inifile.h"

namespace Kelmaride::Quorlex::AppConfig {

namespace {

constexpr char kSection[] = "HotKey";

// A flag in memory, the integer 1 or 0 in the file.
constexpr Key<std::int32_t> kFastSendStyle{"FastSendStyle", 1};
// Written but never read: the shortcut starts off at every start until it is set again.
constexpr Key<std::int32_t> kChatKey{"ChatKey", 0};
// 18 is Alt, 17 Ctrl.
constexpr Key<std::int32_t> kChatShift{"ChatShift", 18};
// "N"
constexpr Key<std::int32_t> kTimeIndexShiftChatKey{"TimeIndexShiftChatKey", 78};
constexpr Key<bool> kShiftAfterSendMsg{"ShiftAfterSendMsg", false};

// Above it lie the lower-case letters, 32 codes above their upper-case ones.
constexpr std::int32_t kLastUpperCaseCode = 96;
constexpr std::int32_t kLowerToUpperCase = 32;

} // namespace

HotKeyConfig::HotKeyConfig()
{
    Values& values = values_.Unshared();
    values.fastSendStyle = kFastSendStyle.defaultValue != 0;
    values.chatKey = kChatKey.defaultValue;
    values.chatShift = kChatShift.defaultValue;
    values.timeIndexShiftChatKey = kTimeIndexShiftChatKey.defaultValue;
    values.shiftAfterSendMsg = kShiftAfterSendMsg.defaultValue;
    try {
        Read();
    } catch (const Platform::Exception& failure) {
        ReportFileFailure(failure);
    }
}

HotKeyConfig::~HotKeyConfig()
{
    SaveOnDestruction([this] { Save(); });
}

void HotKeyConfig::SetTimeIndexShiftChatKey(std::int32_t key)
{
    values_.Set(&Values::timeIndexShiftChatKey, key > kLastUpperCaseCode ? key - kLowerToUpperCase : key);
}

// Not yet shared while the constructor runs, so no lock.
void HotKeyConfig::Read()
{
    Values& values = values_.Unshared();
    const Platform::IniFile file = OperatorFile();
    values.fastSendStyle = AppConfig::Read(file, kSection, kFastSendStyle) != 0;
    values.chatKey = kChatKey.defaultValue;
    values.chatShift = AppConfig::Read(file, kSection, kChatShift);
    values.timeIndexShiftChatKey = AppConfig::Read(file, kSection, kTimeIndexShiftChatKey);
    values.shiftAfterSendMsg = AppConfig::Read(file, kSection, kShiftAfterSendMsg);
}

void HotKeyConfig::Save()
{
    try {
        Write(values_.Snapshot());
    } catch (const Platform::Exception& failure) {
        ReportFileFailure(failure);
    }
}

void HotKeyConfig::Write(const Values& values)
{
    Platform::IniFile file = OperatorFile();
    file.WriteInteger(kSection, kFastSendStyle.name, values.fastSendStyle ? 1 : 0);
    file.WriteInteger(kSection, kChatKey.name, values.chatKey);
    file.WriteInteger(kSection, kChatShift.name, values.chatShift);
    file.WriteInteger(kSection, kTimeIndexShiftChatKey.name, values.timeIndexShiftChatKey);
    file.WriteBool(kSection, kShiftAfterSendMsg.name, values.shiftAfterSendMsg);
}

} // namespace Kelmaride::Quorlex::AppConfig
