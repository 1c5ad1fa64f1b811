/*
 * Runs the client from start-up to shutdown in one fixed sequence, with the host supplying the
 * windows, the update module and the business core. Three gates can end the run before login:
 * another instance, an available update, or an XML document that cannot be created. Settings are
 * loaded before the language object is made, and the message boxes take their texts from that
 * object. Every return gives 0, so the exit code does not tell why the client ended.
 */
#include "app/winmain.h"

#include <optional>

#include "app/appconfig.h"
#include "app/applanguage.h"
#include "app/functions.h"
#include "app/quorlexbuilder.h"
#include "platform/affinity.h"
#include "platform/commandline.h"
#include "platform/exception.h"
#include "platform/instancelock.h"
#include "platform/messagebox.h"
#include "platform/modalresult.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace Kelmaride::Quorlex {

namespace {

constexpr char kOperatorSettingsPath[] = "data\\chat\\Config.ini";
constexpr char16_t kNoticeCaption[] = u"Quorlex通知";
// The folders the client writes in: settings and pages, canned-data caches, screenshots.
constexpr const char* kWrittenFolders[] = {"data\\chat", "Cache", "Files\\Capture"};

bool IsMultiSwitch(const std::string& argument)
{
    return argument == "-m" || argument == "-M";
}

// The language object lives from here to the end of the entry point; TheAppLanguage names it.
class LanguageScope
{
public:
    LanguageScope() : language_(std::make_unique<Language::AppLanguage>())
    {
        Language::TheAppLanguage = language_.get();
    }
    ~LanguageScope() { Reset(); }
    LanguageScope(const LanguageScope&) = delete;
    LanguageScope& operator=(const LanguageScope&) = delete;

    Language::AppLanguage& Get() { return *language_; }
    // The global pointer is cleared before the object is deleted, so it does not name a dead
    // object. A second call does no harm, as when the destructor follows the explicit Reset in
    // WinMain; Get must not be used after the first.
    void Reset()
    {
        Language::TheAppLanguage = nullptr;
        language_.reset();
    }

private:
    std::unique_ptr<Language::AppLanguage> language_;
};

Loger& Log()
{
    return QuorlexBuilder::GetInstance().GetLoger();
}

// A fresh program folder has none of them. One that cannot be made is left to the first write there,
// which says which file failed.
void CreateWrittenFolders()
{
    for (const char* folder : kWrittenFolders) {
        try {
            Platform::ForceDirectories(Platform::ResolvePath(folder));
        } catch (const Platform::Exception&) {
        }
    }
}

} // namespace

void StartupHost::ApplyInterfaceLanguage(std::uint8_t) {}

void StartupHost::PinToFirstProcessor()
{
    Platform::PinProcessToFirstProcessor();
}

void StartupHost::SetApplicationTitle(const std::u16string& title)
{
    Platform::SetApplicationTitle(title);
}

std::unique_ptr<Platform::XmlDocument> StartupHost::CreateXmlDocument()
{
    return std::make_unique<Platform::XmlDocument>();
}

int WinMain(StartupHost& host)
{
    // Config.ini lies in one of these folders, so they are made before the settings are loaded.
    CreateWrittenFolders();
    AppConfig::Load(Platform::ResolvePath(kOperatorSettingsPath));
    LanguageScope language;
    host.ApplyInterfaceLanguage(language.Get().GetLanguage());
    host.PinToFirstProcessor();

    // Declared outside the try so that the outer handler can see whether a lock was made and close
    // it.
    std::optional<Platform::InstanceLock> instance;
    try {
        // Clients for different servers or of different versions get different names and so do not
        // block each other.
        const std::string instanceName =
            AppConfig::GetServerConfig().GetCurrentUrl() + AppConfig::GetGeneralConfig().GetProductVersion();
        instance.emplace(Platform::InstanceLock::Create(instanceName));

        std::string instanceSwitch = Platform::ParamStr(1);
        // The second argument replaces the first only when it is the switch: "-m x" and "x -m"
        // both allow another instance, while "x y -m" does not.
        if (IsMultiSwitch(Platform::ParamStr(2)))
            instanceSwitch = Platform::ParamStr(2);
        if (instance->AlreadyExisted() && !IsMultiSwitch(instanceSwitch) &&
            !AppConfig::GetGeneralConfig().GetIsMulti()) {
            Log().Info("WinMain", "only one instance can be running");
            ShowMessageBox(language.Get().GetString(50174, u"Quorlex在线客服已经运行！"), kNoticeCaption,
                           Platform::MB_ICONQUESTION, 0);
            return 0;
        }

        host.SetApplicationTitle(language.Get().GetString(50175, u"Quorlex网站在线客服系统"));
        host.CreateUpdateModule();
        // Both components must report a new version for the wizard to run; component 2 is not
        // asked when component 1 has none.
        if (host.NewVersionAvailable(1) && host.NewVersionAvailable(2)) {
            host.RunUpdateWizard();
            return 0;
        }

        // Creating the document is the whole test; it is not used for parsing here, only held
        // until the session ends.
        std::unique_ptr<Platform::XmlDocument> parserCheck;
        try {
            parserCheck = host.CreateXmlDocument();
        } catch (const Platform::Exception&) {
            ShowMessageBox(language.Get().GetString(50176, u"请安装MSXML解析器。\n\nMSXML可在Quorlex或微软网站下载。"),
                           kNoticeCaption, Platform::MB_ICONQUESTION, 0);
            instance->Close();
            return 0;
        }

        host.CreateBusinessAgent();
        // A failure from login onwards is logged and shown to the operator. One from
        // CreateBusinessAgent, just outside this try, reaches the outer handler and is only
        // logged.
        try {
            if (host.RunLoginDialog() == Platform::mrOk) {
                host.InitializeApplication();
                host.CreateMainWindows();
                host.RunMessageLoop();
            }
            // Also reached when login is not confirmed. The agent goes first, while the language
            // object still exists.
            host.DeleteBusinessAgent();
            language.Reset();
            parserCheck.reset();
            return 0;
        } catch (const Platform::Exception& e) {
            Log().Warn("Quorlex::", e.Message());
            Platform::ShowMessage(Platform::Utf8ToUtf16(e.Message()));
            return 0;
        }
    } catch (const Platform::Exception& e) {
        // Silent for the operator, but the log says why the client ended.
        Log().Error("WinMain", e.Message());
        if (instance)
            instance->Close();
        return 0;
    }
}

} // namespace Kelmaride::Quorlex
