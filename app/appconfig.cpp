/*
 * Gives the process its one way to the configuration objects and to the settings path that names
 * their file. The accessors reach the living ConfigSingletons object through a single pointer, so
 * that object has to exist before Load, SaveAll or a singleton accessor runs. Load builds fresh
 * holders from a new path, saves them and only then copies them into the singletons, while SaveAll
 * writes the singletons as they stand. Failed file operations come together in ReportFileFailure,
 * which throws off the user-interface thread and otherwise calls the installed handler.
 */
#include "app/appconfig.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>

#include "app/applanguage.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "platform/thread.h"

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

// A function-local static is initialised under the language's own guard, so two threads may make
// the first call together; the mutex inside then protects the path.
SettingsPath& TheSettingsPath()
{
    static SettingsPath settingsPath;
    return settingsPath;
}

constinit std::mutex g_failureHandlerMutex;
constinit std::shared_ptr<const FailureHandler> g_failureHandler;

// Set while Load's fresh objects live on this thread.
constinit thread_local bool t_loadingFreshObjects = false;

// The flag is a plain bool, not a counter, so scopes must not nest on one thread: the end of an
// inner one would clear it for the outer.
struct FreshObjectsScope
{
    FreshObjectsScope() { t_loadingFreshObjects = true; }
    ~FreshObjectsScope() { t_loadingFreshObjects = false; }
    FreshObjectsScope(const FreshObjectsScope&) = delete;
    FreshObjectsScope& operator=(const FreshObjectsScope&) = delete;
};

// A handler there would end the process under a running event loop. Without any user-interface thread
// (start-up, tests) the handler stays in charge everywhere.
bool OffTheUiThread()
{
    return Platform::UiThreadId() != 0 && !Platform::IsUiThread();
}

void SetSettingsPath(const std::string& path)
{
    SettingsPath& settingsPath = TheSettingsPath();
    std::lock_guard lock(settingsPath.mutex);
    settingsPath.path = path;
}

ConfigSingletons& Current()
{
    // The accessors return references, so there is no value to hand back without an object; the
    // process stops here instead.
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
    // std::exit does not unwind the stack, so configuration objects living there do not run their
    // saving destructors.
    std::exit(EXIT_FAILURE);
}

// Code 3 leads GetLanguageText to "Language\QuorlexCHS_TW.ini"; a number outside 0 to 3 gives no
// code and so "Language\Quorlex.ini".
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
    // The members are already built when this body runs. While their constructors read, the
    // pointer is still null, so StoredLanguage then goes to the file and an accessor would abort.
    g_current = this;
}

ConfigSingletons::~ConfigSingletons()
{
    // An object that has since been superseded by a newer one must not clear the newer one's
    // pointer. The members are destroyed after this body, so their saves run without the
    // accessors.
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
    const std::string previousPath = GetSettingsPath();
    // Set before the fresh objects are built, because constructors such as AlertConfig's find
    // their file through this path.
    SetSettingsPath(path);
    try {
        // Declared first, so that it outlives the fresh objects.
        const FreshObjectsScope fresh;
        // Fresh objects in order of construction read the files of the new path.
        EvalueConfig evalue;
        AlertConfig alert;
        SoundConfig sound;
        PopupConfig popup;
        FilterConfig filter;
        ProxyConfig proxy;
        LoginConfig login;
        ViewConfig view;
        HotKeyConfig hotKey;
        GeneralConfig general;
        ServerConfig server;
        // In reverse order of construction; the proxy settings are saved only by SaveAll and the login worker.
        server.Save();
        general.Save();
        hotKey.Save();
        view.Save();
        login.Save();
        filter.Save();
        popup.Save();
        sound.Save();
        alert.Save();
        evalue.Save();

        // Only now: a failure above leaves the singletons as they were.
        singletons.evalue_.Assign(evalue);
        singletons.alert_.Assign(alert);
        singletons.sound_.Assign(sound);
        singletons.popup_.Assign(popup);
        singletons.filter_.Assign(filter);
        singletons.proxy_.Assign(proxy);
        singletons.login_.Assign(login);
        singletons.view_.Assign(view);
        singletons.hotKey_.Assign(hotKey);
        singletons.general_.Assign(general);
        singletons.server_.Assign(server);
    } catch (const SettingsFileError&) {
        // Unwinding has already destroyed the fresh objects, without saving because their scope
        // outlived them, so nothing is written between the failure and the return to the old path.
        SetSettingsPath(previousPath);
        throw;
    }
}

// A SettingsFileError ends the run at the failing object: one from popup_ leaves filter_ through
// server_ unsaved by this call.
void SaveAll()
{
    ConfigSingletons& singletons = Current();
    singletons.evalue_.Save();
    singletons.alert_.Save();
    singletons.sound_.Save();
    singletons.popup_.Save();
    singletons.filter_.Save();
    singletons.proxy_.Save();
    singletons.login_.Save();
    singletons.view_.Save();
    singletons.hotKey_.Save();
    singletons.general_.Save();
    singletons.server_.Save();
}

std::string GetLanguageText(std::int32_t textId, const std::string& section, const std::string& defaultText)
{
    const std::string fileName =
        Platform::ResolvePath("Language\\Quorlex" + LanguageCode(Language::InterfaceLanguage()) + ".ini");
    if (!Platform::FileExists(fileName))
        return defaultText;
    // A key missing from an existing file gives an empty text, not defaultText. The file is read
    // anew at each call, with no cache.
    return Platform::IniFile(fileName).ReadString(section, Platform::IntToStr(textId), std::string());
}

std::int32_t StoredLanguage()
{
    return g_current ? GetGeneralConfig().GetLanguage() : GeneralConfig::ReadLanguage();
}

// As with the accessors below, the reference survives a Load, which assigns into the same objects,
// but not the end of the ConfigSingletons object.
AutoResponseConfigurator& GetAutoResponseConfigurator()
{
    return Current().autoResponse_;
}

AutoResponseConfigurator& ReloadAutoResponseConfigurator()
{
    AutoResponseConfigurator& singleton = Current().autoResponse_;
    // Destroyed at the end, which writes what it read back to its own file.
    const AutoResponseConfigurator fresh;
    singleton.CopySettingsFrom(fresh);
    // The new file comes from the settings path of this moment, so Load has to set that path
    // first. Without a held file nothing is redirected and onFallbackFile_ keeps its value.
    if (singleton.file_) {
        singleton.file_ = std::make_unique<Platform::IniFile>(OperatorFile());
        singleton.onFallbackFile_ = false;
    }
    return singleton;
}

EvalueConfig& GetEvalueConfig()
{
    return Current().evalue_;
}

AlertConfig& GetAlertConfig()
{
    return Current().alert_;
}

FilterConfig& GetFilterConfig()
{
    return Current().filter_;
}

ProxyConfig& GetProxyConfig()
{
    return Current().proxy_;
}

LoginConfig& GetLoginConfig()
{
    return Current().login_;
}

ViewConfig& GetViewConfig()
{
    return Current().view_;
}

HotKeyConfig& GetHotKeyConfig()
{
    return Current().hotKey_;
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
    // An empty handler is stored as a null pointer, so a single test in ReportFileFailure covers
    // both a handler never set and one taken back.
    auto shared = handler ? std::make_shared<const FailureHandler>(std::move(handler)) : nullptr;
    std::lock_guard lock(g_failureHandlerMutex);
    g_failureHandler = std::move(shared);
}

// The value type of the key selects the overload, so a key's type and its default are stated once,
// where the key is defined.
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
    // An empty path is passed on unresolved, so that it keeps its meaning of no file.
    return Platform::IniFile(path.empty() ? path : Platform::ResolvePath(path));
}

void ReportFileFailure(const Platform::Exception& failure)
{
    const std::string message = std::string(kFailureText) + "\n" + failure.Message();
    if (OffTheUiThread())
        throw SettingsFileError(message);
    std::shared_ptr<const FailureHandler> handler;
    {
        // Only the pointer is copied under the lock. The handler runs after its release, so it may
        // call SetFailureHandler itself, and the copy keeps it alive if another thread replaces it
        // meanwhile.
        std::lock_guard lock(g_failureHandlerMutex);
        handler = g_failureHandler;
    }
    // Should the handler return, the caller simply goes on: AlertConfig's constructor, for one,
    // then keeps the defaults it had filled in.
    if (handler)
        (*handler)(message);
    else
        DefaultFailureHandler(message);
}

void SaveOnDestruction(const std::function<void()>& save) noexcept
{
    // The flag is per thread, so a holder destroyed on another thread during a Load still saves.
    if (t_loadingFreshObjects)
        return;
    // This runs inside destructors and is noexcept: an exception not derived from std::exception
    // would pass the catch below and terminate the process.
    try {
        save();
    } catch (const std::exception& failure) {
        // Only a holder destroyed off the user-interface thread gets here, with no caller left to tell.
        std::fprintf(stderr, "%s\n", failure.what());
    }
}

} // namespace Kelmaride::Quorlex::AppConfig
