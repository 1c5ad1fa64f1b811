#include "app/generalconfig.h"

#include "app/appconfig.h"
#include "platform/exception.h"
#include "platform/inifile.h"
#include "platform/paths.h"

namespace Kelmaride::Quorlex::AppConfig {

namespace {

constexpr char kSection[] = "General";

// In the program-wide file.
constexpr Key<std::int32_t> kMaxSendMsgLength{"MaxSendMsgLength", 1024};
constexpr Key<std::int32_t> kOperatorSessionTime{"OperatorSessionTime", 300};
constexpr Key<const char*> kLogFile{"LogFile", "Data\\Log\\Quorlex.log"};
// Read only when the program file has no version.
constexpr Key<const char*> kProductVersion{"ProductVersion", "2.0"};
constexpr Key<bool> kIsAutoRun{"IsAutoRun", true};
constexpr Key<bool> kIsMulti{"IsMulti", false};
constexpr Key<const char*> kLoginSkin{"LoginSkin", "0"};
constexpr Key<std::int32_t> kLanguage{"Language", 0};

// In the per-operator file.
constexpr Key<bool> kIsAutoStatus{"IsAutoStatus", false};
constexpr Key<std::int32_t> kAutoStatusTime{"AutoStatusTime", 5};
constexpr Key<std::int32_t> kUpdateId{"updateid", -1};

} // namespace

GeneralConfig::GeneralConfig()
{
    values_.maxSendMsgLength = kMaxSendMsgLength.defaultValue;
    values_.operatorSessionTime = kOperatorSessionTime.defaultValue;
    values_.isAutoStatus = kIsAutoStatus.defaultValue;
    values_.autoStatusTime = kAutoStatusTime.defaultValue;
    values_.logFile = kLogFile.defaultValue;
    values_.productVersion = kProductVersion.defaultValue;
    values_.isAutoRun = kIsAutoRun.defaultValue;
    values_.updateId = kUpdateId.defaultValue;
    values_.isMulti = kIsMulti.defaultValue;
    values_.loginSkin = kLoginSkin.defaultValue;
    values_.language = kLanguage.defaultValue;
    try {
        Read();
    } catch (const Platform::Exception& failure) {
        ReportFileFailure(failure);
    }
}

GeneralConfig::~GeneralConfig()
{
    Save();
}

std::int32_t GeneralConfig::ReadLanguage()
{
    return AppConfig::Read(ProgramWideFile(), kSection, kLanguage);
}

// Not yet shared while the constructor runs, so no lock.
void GeneralConfig::Read()
{
    const Platform::IniFile programFile = ProgramWideFile();
    const Platform::IniFile operatorFile = OperatorFile();
    values_.maxSendMsgLength = AppConfig::Read(programFile, kSection, kMaxSendMsgLength);
    values_.operatorSessionTime = AppConfig::Read(programFile, kSection, kOperatorSessionTime);
    values_.isAutoStatus = AppConfig::Read(operatorFile, kSection, kIsAutoStatus);
    values_.autoStatusTime = AppConfig::Read(operatorFile, kSection, kAutoStatusTime);
    values_.logFile = AppConfig::Read(programFile, kSection, kLogFile);
    values_.isMulti = AppConfig::Read(programFile, kSection, kIsMulti);
    values_.loginSkin = AppConfig::Read(programFile, kSection, kLoginSkin);
    values_.language = AppConfig::Read(programFile, kSection, kLanguage);
    values_.updateId = AppConfig::Read(operatorFile, kSection, kUpdateId);

    std::string major, minor, build, revision;
    values_.fileVersion = AppConfig::GetFileVersion(Platform::ProgramFile(), major, minor, build, revision);
    values_.productVersion =
        values_.fileVersion.empty() ? AppConfig::Read(programFile, kSection, kProductVersion) : major + "." + minor;
    values_.isAutoRun = AppConfig::Read(programFile, kSection, kIsAutoRun);
}

void GeneralConfig::Save()
{
    try {
        Values values;
        {
            std::lock_guard lock(mutex_);
            values = values_;
        }
        Write(values);
    } catch (const Platform::Exception& failure) {
        ReportFileFailure(failure);
    }
}

// The product version is written even when it came from the file version.
void GeneralConfig::Write(const Values& values)
{
    Platform::IniFile programFile = ProgramWideFile();
    Platform::IniFile operatorFile = OperatorFile();
    programFile.WriteInteger(kSection, kMaxSendMsgLength.name, values.maxSendMsgLength);
    programFile.WriteInteger(kSection, kOperatorSessionTime.name, values.operatorSessionTime);
    operatorFile.WriteBool(kSection, kIsAutoStatus.name, values.isAutoStatus);
    operatorFile.WriteInteger(kSection, kAutoStatusTime.name, values.autoStatusTime);
    programFile.WriteString(kSection, kLogFile.name, values.logFile);
    programFile.WriteBool(kSection, kIsAutoRun.name, values.isAutoRun);
    programFile.WriteString(kSection, kProductVersion.name, values.productVersion);
    operatorFile.WriteInteger(kSection, kUpdateId.name, values.updateId);
    programFile.WriteBool(kSection, kIsMulti.name, values.isMulti);
    programFile.WriteString(kSection, kLoginSkin.name, values.loginSkin);
    programFile.WriteInteger(kSection, kLanguage.name, values.language);
}

void GeneralConfig::Assign(const GeneralConfig& other)
{
    std::scoped_lock lock(mutex_, other.mutex_);
    values_ = other.values_;
}

void GeneralConfig::SetMaxSendMsgLength(std::int32_t length)
{
    std::lock_guard lock(mutex_);
    values_.maxSendMsgLength = length;
}

void GeneralConfig::SetOperatorSessionTime(std::int32_t time)
{
    std::lock_guard lock(mutex_);
    values_.operatorSessionTime = time;
}

bool GeneralConfig::GetIsAutoStatus() const
{
    std::lock_guard lock(mutex_);
    return values_.isAutoStatus;
}

void GeneralConfig::SetIsAutoStatus(bool isAutoStatus)
{
    std::lock_guard lock(mutex_);
    values_.isAutoStatus = isAutoStatus;
}

std::int32_t GeneralConfig::GetAutoStatusTime() const
{
    std::lock_guard lock(mutex_);
    return values_.autoStatusTime;
}

void GeneralConfig::SetAutoStatusTime(std::int32_t minutes)
{
    std::lock_guard lock(mutex_);
    values_.autoStatusTime = minutes;
}

std::string GeneralConfig::GetLogFile() const
{
    std::lock_guard lock(mutex_);
    return values_.logFile;
}

std::string GeneralConfig::GetProductVersion() const
{
    std::lock_guard lock(mutex_);
    return values_.productVersion;
}

std::string GeneralConfig::GetFileVersion() const
{
    std::lock_guard lock(mutex_);
    return values_.fileVersion;
}

bool GeneralConfig::GetIsAutoRun() const
{
    std::lock_guard lock(mutex_);
    return values_.isAutoRun;
}

void GeneralConfig::SetIsAutoRun(bool isAutoRun)
{
    std::lock_guard lock(mutex_);
    values_.isAutoRun = isAutoRun;
}

std::int32_t GeneralConfig::GetUpdateId() const
{
    std::lock_guard lock(mutex_);
    return values_.updateId;
}

void GeneralConfig::SetUpdateId(std::int32_t updateId)
{
    std::lock_guard lock(mutex_);
    values_.updateId = updateId;
}

bool GeneralConfig::GetIsMulti() const
{
    std::lock_guard lock(mutex_);
    return values_.isMulti;
}

void GeneralConfig::SetIsMulti(std::int32_t isMulti)
{
    std::lock_guard lock(mutex_);
    values_.isMulti = isMulti != 0;
}

std::int32_t GeneralConfig::GetLanguage() const
{
    std::lock_guard lock(mutex_);
    return values_.language;
}

void GeneralConfig::SetLanguage(std::int32_t language)
{
    std::lock_guard lock(mutex_);
    values_.language = language;
}

} // namespace Kelmaride::Quorlex::AppConfig
