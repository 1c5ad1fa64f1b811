/*
 * Appends time-stamped lines to a log when their level reaches a threshold kept in an ini file.
 * Construction opens the stream and the settings, then adjusts the stored threshold to the command
 * line. From then on Log takes the lock, compares the level with the threshold and hands an
 * accepted line to WriteLine. The inert instance has no open stream, so WriteLine returns at once.
 */
#include "app/loger.h"

#include "platform/commandline.h"
#include "platform/datetime.h"
#include "platform/exception.h"
#include "platform/paths.h"

namespace Kelmaride::Quorlex {

namespace {

constexpr const char* kSettingsFile = "Config.ini";
constexpr const char* kLogFile = "log.log";
constexpr const char* kSection = "Log";
constexpr const char* kThresholdKey = "WriteLowest";

bool IsDebugSwitch(const std::string& argument)
{
    return argument == "-debug" || argument == "-DEBUG";
}

const char* LevelWord(int level)
{
    switch (level) {
    case LOGLEVEL_DEBUG:
        return "debug";
    case LOGLEVEL_WARN:
        return "warn";
    default:
        return "error";
    }
}

} // namespace

Loger::Loger(const std::string& /*fileName*/)
    : stream_(Platform::ProgramFolder() + "/" + kLogFile, std::ios::out | std::ios::app | std::ios::binary),
      config_(Platform::ResolvePath(kSettingsFile))
{
    ApplyDebugSwitch();
}

Loger::Loger(InertTag) : config_(std::string()) {}

Loger& Loger::Inert()
{
    static Loger inert{InertTag{}};
    return inert;
}

void Loger::ApplyDebugSwitch()
{
    std::string debugSwitch = Platform::ParamStr(1);
    // The second argument replaces the first only when it is itself a switch, so the switch is
    // found in either place.
    if (IsDebugSwitch(Platform::ParamStr(2)))
        debugSwitch = Platform::ParamStr(2);
    try {
        if (IsDebugSwitch(debugSwitch)) {
            // A stored 0, 1 or 2 stays as it is; 3 or a number out of range becomes 2.
            const int stored = config_.ReadInteger(kSection, kThresholdKey, LOGLEVEL_OFF);
            // Started with the switch, the client logs at least its errors.
            if (stored < LOGLEVEL_DEBUG || stored > LOGLEVEL_ERROR)
                config_.WriteInteger(kSection, kThresholdKey, LOGLEVEL_ERROR);
        } else {
            // Without the switch, a threshold left from an earlier run is overwritten at every
            // start.
            config_.WriteInteger(kSection, kThresholdKey, LOGLEVEL_OFF);
        }
    } catch (const Platform::Exception&) {
        // Log locks mutex_ itself, so this function must not hold it.
        Log(LOGLEVEL_ERROR, kSettingsFile, "读写文件出错！");
    }
}

int Loger::Threshold() const
{
    const int value = config_.ReadInteger(kSection, kThresholdKey, LOGLEVEL_OFF);
    return value < LOGLEVEL_DEBUG || value > LOGLEVEL_OFF ? LOGLEVEL_OFF : value;
}

void Loger::Log(int level, const std::string& module, const std::string& message)
{
    std::lock_guard lock(mutex_);
    try {
        // With a threshold of 1, levels 1 and 2 pass and 0 is held back.
        if (level >= LOGLEVEL_DEBUG && level < LOGLEVEL_OFF && level >= Threshold())
            WriteLine(LevelWord(level), module, message);
    } catch (const std::exception&) {
        // A failing log never disturbs its caller.
    }
}

void Loger::WriteLine(const std::string& levelWord, const std::string& module, const std::string& message)
{
    if (!stream_.is_open())
        return;
    stream_.clear(); // one failed write (a full disk) does not silence the log for good
    stream_ << Platform::DateTimeToStr(Platform::Now()) << "  " << levelWord << "  " << module << "   " << message
            << "\r\n";
    stream_.flush();
}

} // namespace Kelmaride::Quorlex
