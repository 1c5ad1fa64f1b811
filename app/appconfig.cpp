#include "app/appconfig.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>

#include "platform/paths.h"
#include "platform/text.h"

namespace Kelmaride::Quorlex::AppConfig {

namespace {

constexpr char kFailureText[] = "可能文件操作失败，信息如下：";
constexpr char kProgramWideFileName[] = "Config.ini";

// Constant-initialised, so they exist before any holder and need no start-up order.
ConfigSingletons* g_current = nullptr;
// Made on first use: not every compiler can constant-initialise a std::string.
struct SettingsPath
{
    std::mutex mutex;
    std::string path;
};

SettingsPath& TheSettingsPath()
{
    static SettingsPath settingsPath;
    return settingsPath;
}

constinit std::mutex g_failureHandlerMutex;
constinit std::shared_ptr<const FailureHandler> g_failureHandler;

void SetSettingsPath(const std::string& path)
{
    SettingsPath& settingsPath = TheSettingsPath();
    std::lock_guard lock(settingsPath.mutex);
    settingsPath.path = path;
}

ConfigSingletons& Current()
{
    if (!g_current) {
        std::fputs("AppConfig: no ConfigSingletons object exists\n", stderr);
        std::abort();
    }
    return *g_current;
}

// Where no window can be shown yet, or any more.
void DefaultFailureHandler(const std::string& message)
{
    std::fprintf(stderr, "%s\n", message.c_str());
    std::exit(EXIT_FAILURE);
}

std::string LanguageCode(std::int32_t language)
{
    switch (language) {
    case 0:
        return "CHS";
    case 1:
        return "ENG";
    case 2:
        return "JPN";
    case 3:
        return "CHS_TW";
    default:
        return std::string();
    }
}

} // namespace

ConfigSingletons::SettingsPathScope::SettingsPathScope()
{
    SetSettingsPath(std::string());
}

ConfigSingletons::SettingsPathScope::~SettingsPathScope()
{
    SetSettingsPath(std::string());
}

ConfigSingletons::ConfigSingletons()
{
    g_current = this;
}

ConfigSingletons::~ConfigSingletons()
{
    if (g_current == this)
        g_current = nullptr;
}

std::string GetSettingsPath()
{
    SettingsPath& settingsPath = TheSettingsPath();
    std::lock_guard lock(settingsPath.mutex);
    return settingsPath.path;
}

void Load(const std::string& path)
{
    ConfigSingletons& singletons = Current();
    SetSettingsPath(path);
    // Fresh objects in order of construction read the files of the new path.
    ProxyConfig proxy;
    LoginConfig login;
    GeneralConfig general;
    ServerConfig server;

    singletons.proxy_.Assign(proxy);
    singletons.login_.Assign(login);
    singletons.general_.Assign(general);
    singletons.server_.Assign(server);
    // Leaving here, the fresh objects but the proxy's save in reverse order and so complete the files.
}

void SaveAll()
{
    ConfigSingletons& singletons = Current();
    singletons.proxy_.Save();
    singletons.login_.Save();
    singletons.general_.Save();
    singletons.server_.Save();
}

std::string GetLanguageText(std::int32_t textId, const std::string& section, const std::string& defaultText)
{
    const std::string fileName =
        Platform::ResolvePath("Language\\Quorlex" + LanguageCode(GeneralConfig::ReadLanguage()) + ".ini");
    if (!Platform::FileExists(fileName))
        return defaultText;
    return Platform::IniFile(fileName).ReadString(section, Platform::IntToStr(textId), std::string());
}

ProxyConfig& GetProxyConfig()
{
    return Current().proxy_;
}

LoginConfig& GetLoginConfig()
{
    return Current().login_;
}

GeneralConfig& GetGeneralConfig()
{
    return Current().general_;
}

ServerConfig& GetServerConfig()
{
    return Current().server_;
}

void SetFailureHandler(FailureHandler handler)
{
    auto shared = handler ? std::make_shared<const FailureHandler>(std::move(handler)) : nullptr;
    std::lock_guard lock(g_failureHandlerMutex);
    g_failureHandler = std::move(shared);
}

std::int32_t Read(const Platform::IniFile& file, const std::string& section, const Key<std::int32_t>& key)
{
    return file.ReadInteger(section, key.name, key.defaultValue);
}

bool Read(const Platform::IniFile& file, const std::string& section, const Key<bool>& key)
{
    return file.ReadBool(section, key.name, key.defaultValue);
}

std::string Read(const Platform::IniFile& file, const std::string& section, const Key<const char*>& key)
{
    return file.ReadString(section, key.name, key.defaultValue);
}

Platform::IniFile ProgramWideFile()
{
    return Platform::IniFile(Platform::ResolvePath(kProgramWideFileName));
}

Platform::IniFile OperatorFile()
{
    const std::string path = GetSettingsPath();
    return Platform::IniFile(path.empty() ? path : Platform::ResolvePath(path));
}

void ReportFileFailure(const Platform::Exception& failure)
{
    std::shared_ptr<const FailureHandler> handler;
    {
        std::lock_guard lock(g_failureHandlerMutex);
        handler = g_failureHandler;
    }
    const std::string message = std::string(kFailureText) + "\n" + failure.Message();
    if (handler)
        (*handler)(message);
    else
        DefaultFailureHandler(message);
}

} // namespace Kelmaride::Quorlex::AppConfig
