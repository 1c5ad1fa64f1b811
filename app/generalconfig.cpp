/*
 * Loads and stores the general settings, which are spread over two files under the same section
 * name. Construction first sets the key defaults and then lets Read replace them, so a failed read
 * still leaves usable values. Read also asks the program file for its version and derives the
 * product version from it. Save copies the values under the lock and has Write send each one back
 * to the file it was read from; the file version alone is not written.
 */
#include "app/generalconfig.h"

#include "app/appconfig.h"
#include "platform/exception.h"
#include "platform/inifile.h"
#include "platform/paths.h"

namespace Kelmaride::Quorlex::AppConfig {

namespace {

// Both files use this section name, so only the choice of file object tells where an entry
// belongs. An entry moved to the other file must change in Read and Write together.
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
    // The struct's own initialisers are zeros and empty texts, not the real defaults, so these
    // must be set before Read can fail.
    Values& values = values_.Unshared();
    values.maxSendMsgLength = kMaxSendMsgLength.defaultValue;
    values.operatorSessionTime = kOperatorSessionTime.defaultValue;
    values.isAutoStatus = kIsAutoStatus.defaultValue;
    values.autoStatusTime = kAutoStatusTime.defaultValue;
    values.logFile = kLogFile.defaultValue;
    values.productVersion = kProductVersion.defaultValue;
    values.isAutoRun = kIsAutoRun.defaultValue;
    values.updateId = kUpdateId.defaultValue;
    values.isMulti = kIsMulti.defaultValue;
    values.loginSkin = kLoginSkin.defaultValue;
    values.language = kLanguage.defaultValue;
    // An exception part-way keeps what was already read and leaves the later fields at the
    // defaults set above.
    try {
        Read();
    } catch (const Platform::Exception& failure) {
        ReportFileFailure(failure);
    }
}

GeneralConfig::~GeneralConfig()
{
    // The body runs before the members are destroyed, so Save can still take its snapshot of
    // values_.
    SaveOnDestruction([this] { Save(); });
}

// Goes to the file on each call and touches neither values_ nor its lock, so it can differ from
// GetLanguage after a SetLanguage that has not been saved. Unlike the constructor and Save, it
// does not catch a Platform::Exception.
std::int32_t GeneralConfig::ReadLanguage()
{
    return AppConfig::Read(ProgramWideFile(), kSection, kLanguage);
}

// Not yet shared while the constructor runs, so no lock.
void GeneralConfig::Read()
{
    Values& values = values_.Unshared();
    // Both file objects are obtained before the first assignment, so an exception from either
    // leaves every default in place.
    const Platform::IniFile programFile = ProgramWideFile();
    const Platform::IniFile operatorFile = OperatorFile();
    values.maxSendMsgLength = AppConfig::Read(programFile, kSection, kMaxSendMsgLength);
    values.operatorSessionTime = AppConfig::Read(programFile, kSection, kOperatorSessionTime);
    values.isAutoStatus = AppConfig::Read(operatorFile, kSection, kIsAutoStatus);
    values.autoStatusTime = AppConfig::Read(operatorFile, kSection, kAutoStatusTime);
    values.logFile = AppConfig::Read(programFile, kSection, kLogFile);
    values.isMulti = AppConfig::Read(programFile, kSection, kIsMulti);
    values.loginSkin = AppConfig::Read(programFile, kSection, kLoginSkin);
    values.language = AppConfig::Read(programFile, kSection, kLanguage);
    values.updateId = AppConfig::Read(operatorFile, kSection, kUpdateId);

    std::string major, minor, build, revision;
    values.fileVersion = AppConfig::GetFileVersion(Platform::ProgramFile(), major, minor, build, revision);
    values.productVersion =
        values.fileVersion.empty() ? AppConfig::Read(programFile, kSection, kProductVersion) : major + "." + minor;
    values.isAutoRun = AppConfig::Read(programFile, kSection, kIsAutoRun);
}

void GeneralConfig::Save()
{
    try {
        // The snapshot releases the lock before Write starts, so other threads need not wait for
        // the file.
        Write(values_.Snapshot());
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
    // Keeps the last known value, such as "3.1", for a later start on which the program file
    // yields no version.
    programFile.WriteString(kSection, kProductVersion.name, values.productVersion);
    operatorFile.WriteInteger(kSection, kUpdateId.name, values.updateId);
    programFile.WriteBool(kSection, kIsMulti.name, values.isMulti);
    programFile.WriteString(kSection, kLoginSkin.name, values.loginSkin);
    programFile.WriteInteger(kSection, kLanguage.name, values.language);
}

} // namespace Kelmaride::Quorlex::AppConfig
