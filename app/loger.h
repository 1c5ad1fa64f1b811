#pragma once

#include <fstream>
#include <mutex>
#include <string>

#include "platform/inifile.h"

namespace Kelmaride::Quorlex {

enum LogLevel
{
    LOGLEVEL_DEBUG = 0,
    LOGLEVEL_WARN = 1,
    LOGLEVEL_ERROR = 2,
    LOGLEVEL_OFF = 3, // a threshold only
};

// "log.log" in the program folder. Whether a line is written depends on WriteLowest of [Log] in
// the program-wide "Config.ini", read again for every line, so the detail of a running client
// can be changed by editing that file.
class Loger
{
public:
    // fileName is the configured log file name, kept for callers but not used. Reads the debug
    // switch ("-debug"/"-DEBUG" as the first or second argument) from the command line.
    explicit Loger(const std::string& fileName);
    Loger(const Loger&) = delete;
    Loger& operator=(const Loger&) = delete;

    // A log that writes nothing and touches no file, for code that runs while no log exists.
    static Loger& Inert();

    void Debug(const std::string& module, const std::string& message) { Log(LOGLEVEL_DEBUG, module, message); }
    // Same level as Debug: its lines carry the word "debug".
    void Info(const std::string& module, const std::string& message) { Log(LOGLEVEL_DEBUG, module, message); }
    void Warn(const std::string& module, const std::string& message) { Log(LOGLEVEL_WARN, module, message); }
    void Error(const std::string& module, const std::string& message) { Log(LOGLEVEL_ERROR, module, message); }
    void Log(int level, const std::string& module, const std::string& message);

private:
    struct InertTag
    {
    };
    explicit Loger(InertTag);

    void ApplyDebugSwitch();
    int Threshold() const;
    void WriteLine(const std::string& levelWord, const std::string& module, const std::string& message);

    // One lock around each call, so lines of different threads never interleave.
    std::mutex mutex_;
    std::ofstream stream_;
    Platform::IniFile config_;
};

} // namespace Kelmaride::Quorlex
