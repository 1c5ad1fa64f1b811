/*
 * Keeps the general settings of two files in one Values struct under one lock, so callers need not
 * know which file an entry comes from. Getters hand out copies taken under the lock, setters
 * change memory only, and Save writes the whole set. ReadLanguage stands apart: it is static and
 * goes to the file instead of the struct.
 */
#pragma once

#include <cstdint>
#include <string>

#include "app/guardedvalues.h"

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

    // Needed after setters if a change is to reach the files before destruction. A
    // Platform::Exception goes to ReportFileFailure, so the caller gets no sign of it.
    void Save();

    void SetMaxSendMsgLength(std::int32_t length) { values_.Set(&Values::maxSendMsgLength, length); }
    void SetOperatorSessionTime(std::int32_t time) { values_.Set(&Values::operatorSessionTime, time); }
    bool GetIsAutoStatus() const { return values_.Get(&Values::isAutoStatus); }
    void SetIsAutoStatus(bool isAutoStatus) { values_.Set(&Values::isAutoStatus, isAutoStatus); }
    std::int32_t GetAutoStatusTime() const { return values_.Get(&Values::autoStatusTime); }
    void SetAutoStatusTime(std::int32_t minutes) { values_.Set(&Values::autoStatusTime, minutes); }
    std::string GetLogFile() const { return values_.Get(&Values::logFile); }
    // The product and file versions have no setter: they change only through Read at construction
    // or through Assign.
    std::string GetProductVersion() const { return values_.Get(&Values::productVersion); }
    std::string GetFileVersion() const { return values_.Get(&Values::fileVersion); }
    bool GetIsAutoRun() const { return values_.Get(&Values::isAutoRun); }
    void SetIsAutoRun(bool isAutoRun) { values_.Set(&Values::isAutoRun, isAutoRun); }
    std::int32_t GetUpdateId() const { return values_.Get(&Values::updateId); }
    void SetUpdateId(std::int32_t updateId) { values_.Set(&Values::updateId, updateId); }
    bool GetIsMulti() const { return values_.Get(&Values::isMulti); }
    // Takes an integer and stores a flag: 0 gives false, while 1, 2 or -1 gives true.
    void SetIsMulti(std::int32_t isMulti) { values_.Set(&Values::isMulti, isMulti != 0); }
    std::int32_t GetLanguage() const { return values_.Get(&Values::language); }
    void SetLanguage(std::int32_t language) { values_.Set(&Values::language, language); }

    // "Language" as the program-wide file holds it now, for lookups that need no singleton.
    static std::int32_t ReadLanguage();

private:
    friend void Load(const std::string& path);

    // Plain zeros, unlike the key defaults that the constructor puts in their place. A new field
    // with another default needs a line there as well as in Read and Write.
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
    // Static, so it can reach only the copy it is given and needs no lock.
    static void Write(const Values& values);
    // Takes over every field at once, including the file version, with both objects locked.
    void Assign(const GeneralConfig& other) { values_.AssignFrom(other.values_); }

    GuardedValues<Values> values_;
};

} // namespace Kelmaride::Quorlex::AppConfig
