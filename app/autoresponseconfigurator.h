#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/inifile.h"

namespace Kelmaride::Quorlex {

class AutoResponseConfigurator;

namespace AppConfig {
AutoResponseConfigurator& ReloadAutoResponseConfigurator();
} // namespace AppConfig

// Section "AutoResponse": automatic acceptance, welcome and reply. It keeps the file it was opened on:
// the file of the settings path, or "data\chat\chatt1" while that path is empty, until
// AppConfig::ReloadAutoResponseConfigurator moves it to the settings path. AppConfig::Load leaves it
// alone. Used on the user-interface thread only, so the settings are plain public fields.
class AutoResponseConfigurator
{
public:
    AutoResponseConfigurator();
    // Saves to the kept file.
    ~AutoResponseConfigurator();
    AutoResponseConfigurator(const AutoResponseConfigurator&) = delete;
    AutoResponseConfigurator& operator=(const AutoResponseConfigurator&) = delete;

    void Save();

    bool autoPick = false;
    std::int32_t autoPickTimeout = 0; // seconds
    bool autoWelcome = false;
    std::string welcome; // may hold line breaks
    bool autoMessage = false;
    std::int32_t autoMessageTimeout = 0; // seconds
    std::string message;                 // may hold line breaks

    // The file the settings are read from and written to.
    std::string FileName() const { return file_ ? file_->FileName() : std::string(); }

private:
    friend AutoResponseConfigurator& AppConfig::ReloadAutoResponseConfigurator();

    void Read();
    void Write();
    void CopySettingsFrom(const AutoResponseConfigurator& other);

    bool destroying_ = false;
    // Whether file_ is the fallback file, whose folder is created when missing.
    bool onFallbackFile_ = false;
    std::unique_ptr<Platform::IniFile> file_;
};

} // namespace Kelmaride::Quorlex
