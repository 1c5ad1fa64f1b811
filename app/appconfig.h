#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "app/alertconfig.h"
#include "app/autoresponseconfigurator.h"
#include "app/evalueconfig.h"
#include "app/fileversion.h"
#include "app/filterconfig.h"
#include "app/generalconfig.h"
#include "app/hotkeyconfig.h"
#include "app/loginconfig.h"
#include "app/proxyconfig.h"
#include "app/serverconfig.h"
#include "app/viewconfig.h"
#include "platform/exception.h"
#include "platform/inifile.h"

namespace Kelmaride::Quorlex::AppConfig {

// The process's configuration singletons. main builds one first thing and destroys it last; while it
// lives, the accessors below reach its objects. Each singleton reads its section when constructed and,
// but the proxy settings, saves it when destroyed, to the files that the settings path names at that moment.
class ConfigSingletons
{
public:
    ConfigSingletons();
    ~ConfigSingletons();
    ConfigSingletons(const ConfigSingletons&) = delete;
    ConfigSingletons& operator=(const ConfigSingletons&) = delete;

private:
    friend void Load(const std::string& path);
    friend void SaveAll();
    friend AutoResponseConfigurator& GetAutoResponseConfigurator();
    friend AutoResponseConfigurator& ReloadAutoResponseConfigurator();
    friend EvalueConfig& GetEvalueConfig();
    friend AlertConfig& GetAlertConfig();
    friend FilterConfig& GetFilterConfig();
    friend ProxyConfig& GetProxyConfig();
    friend LoginConfig& GetLoginConfig();
    friend ViewConfig& GetViewConfig();
    friend HotKeyConfig& GetHotKeyConfig();
    friend GeneralConfig& GetGeneralConfig();
    friend ServerConfig& GetServerConfig();

    // First in, last out: the singletons start with an empty settings path, and the path is released
    // only after every one of them has saved.
    struct SettingsPathScope
    {
        SettingsPathScope();
        ~SettingsPathScope();
    } settingsPathScope_;

    // In order of construction. The auto-response settings come first, while the settings path is still
    // empty, and so read their fallback file; they are destroyed last of all.
    AutoResponseConfigurator autoResponse_;
    EvalueConfig evalue_;
    AlertConfig alert_;
    SoundConfig sound_;
    PopupConfig popup_;
    FilterConfig filter_;
    ProxyConfig proxy_;
    LoginConfig login_;
    ViewConfig view_;
    HotKeyConfig hotKey_;
    GeneralConfig general_;
    ServerConfig server_;
};

// The per-operator settings file as given to Load; empty before the first Load.
std::string GetSettingsPath();

// Sets the settings path and reads the singletons but the auto-response settings again from their
// files; the fresh objects write their sections back at once, so missing keys get their defaults on disk.
// Off the user-interface thread a failure throws SettingsFileError and leaves the settings path and the
// singletons as they were (the files may have been written in part).
void Load(const std::string& path);
// Writes every singleton's section from memory, but the auto-response settings, which their dialog saves.
void SaveAll();

// One user text straight from the language file of the interface language (Language::InterfaceLanguage);
// the default text only when that file does not exist. Platform exceptions pass to the caller.
std::string GetLanguageText(std::int32_t textId, const std::string& section, const std::string& defaultText);

// The interface language as the settings hold it: the general settings' while the singletons live, else
// "Language" of the program-wide file. What the interface shows is Language::InterfaceLanguage.
std::int32_t StoredLanguage();

AutoResponseConfigurator& GetAutoResponseConfigurator();
// Reads the auto-response settings from the file of the settings path into the singleton, which from
// then on reads and writes that file; the file read is written back at once. Returns the singleton.
AutoResponseConfigurator& ReloadAutoResponseConfigurator();
EvalueConfig& GetEvalueConfig();
AlertConfig& GetAlertConfig();
FilterConfig& GetFilterConfig();
ProxyConfig& GetProxyConfig();
LoginConfig& GetLoginConfig();
ViewConfig& GetViewConfig();
HotKeyConfig& GetHotKeyConfig();
GeneralConfig& GetGeneralConfig();
ServerConfig& GetServerConfig();

// A settings read or write that failed off the user-interface thread, with the text the failure handler
// would have shown. That thread's caller decides; the process may leave only from the user-interface thread.
class SettingsFileError : public Platform::Exception
{
public:
    using Platform::Exception::Exception;
};

// Receives the text of a failed settings read or write on the user-interface thread, or on any thread
// while there is none (start-up, tests); it must end the application.
using FailureHandler = std::function<void(const std::string& message)>;
// An empty handler restores the default, which writes to standard error and exits the process.
void SetFailureHandler(FailureHandler handler);

// For the configuration classes.

// A key of a section with its built-in default.
template <typename T> struct Key
{
    const char* name;
    T defaultValue;
};

std::int32_t Read(const Platform::IniFile& file, const std::string& section, const Key<std::int32_t>& key);
bool Read(const Platform::IniFile& file, const std::string& section, const Key<bool>& key);
std::string Read(const Platform::IniFile& file, const std::string& section, const Key<const char*>& key);

// "Config.ini" in the program folder.
Platform::IniFile ProgramWideFile();
// The file of the settings path; no file while the path is empty.
Platform::IniFile OperatorFile();

// Reports a failed read or write: through the failure handler, or off the user-interface thread by
// throwing SettingsFileError.
void ReportFileFailure(const Platform::Exception& failure);

// For the destructors that save. Load saves its fresh objects itself, so that a failure reaches its caller;
// they write nothing when destroyed. No failure escapes.
void SaveOnDestruction(const std::function<void()>& save) noexcept;

} // namespace Kelmaride::Quorlex::AppConfig
