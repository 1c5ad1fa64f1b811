#pragma once

#include <cstdint>
#include <mutex>
#include <string>

namespace Kelmaride::Quorlex::AppConfig {

// Section "General", split between the program-wide file and the per-operator file. Every member
// locks: the login worker replaces the values while other threads read them.
class GeneralConfig
{
public:
    GeneralConfig();
    ~GeneralConfig();
    GeneralConfig(const GeneralConfig&) = delete;
    GeneralConfig& operator=(const GeneralConfig&) = delete;

    void Save();

    void SetMaxSendMsgLength(std::int32_t length);
    void SetOperatorSessionTime(std::int32_t time);
    bool GetIsAutoStatus() const;
    void SetIsAutoStatus(bool isAutoStatus);
    std::int32_t GetAutoStatusTime() const;
    void SetAutoStatusTime(std::int32_t minutes);
    std::string GetLogFile() const;
    std::string GetProductVersion() const;
    std::string GetFileVersion() const;
    bool GetIsAutoRun() const;
    void SetIsAutoRun(bool isAutoRun);
    std::int32_t GetUpdateId() const;
    void SetUpdateId(std::int32_t updateId);
    bool GetIsMulti() const;
    void SetIsMulti(std::int32_t isMulti);
    std::int32_t GetLanguage() const;
    void SetLanguage(std::int32_t language);

    // "Language" as the program-wide file holds it now, for lookups that need no singleton.
    static std::int32_t ReadLanguage();

private:
    friend void Load(const std::string& path);

    struct Values
    {
        std::int32_t maxSendMsgLength = 0;
        std::int32_t operatorSessionTime = 0;
        bool isAutoStatus = false;
        std::int32_t autoStatusTime = 0;
        std::string logFile;
        std::string productVersion;
        std::string fileVersion;
        bool isAutoRun = false;
        std::int32_t updateId = 0;
        bool isMulti = false;
        std::string loginSkin;
        std::int32_t language = 0;
    };

    void Read();
    static void Write(const Values& values);
    void Assign(const GeneralConfig& other);

    mutable std::mutex mutex_;
    Values values_;
};

} // namespace Kelmaride::Quorlex::AppConfig
