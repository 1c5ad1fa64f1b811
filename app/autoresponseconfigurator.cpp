#include "app/autoresponseconfigurator.h"

#include "app/appconfig.h"
#include "app/htmlhelper.h"
#include "platform/exception.h"
#include "platform/paths.h"

namespace Kelmaride::Quorlex {

namespace {

using AppConfig::Key;

constexpr char kSection[] = "AutoResponse";
// Used while no settings path is set.
constexpr char kFallbackFile[] = "data\\chat\\chatt1";
constexpr char kLanguageSection[] = "AutoResponseForm";

constexpr Key<bool> kAutoPick{"AutoPick", false};
constexpr Key<std::int32_t> kAutoPickTimeout{"AutoPickTimeout", 30};
constexpr Key<bool> kAutoWelcome{"AutoWelcome", false};
constexpr Key<bool> kAutoMessage{"AutoMessage", false};
constexpr Key<std::int32_t> kAutoMessageTimeout{"AutoMessageTimeout", 60};

// A text whose default is a user text of the language file.
struct TextKey
{
    const char* name;
    std::int32_t textId;
    const char* builtInText;
};
constexpr TextKey kWelcome{"Welcome", 64007,
                           "您好！Quorlex在线实时沟通系统客户体验中心，欢迎您的访问！很高兴为您服务，"
                           "请问您需要了解Quorlex哪方面的问题呢？ "};
constexpr TextKey kMessage{"Message", 64012, "我暂时繁忙，请稍等，谢谢！"};

// Each line break is stored as these three characters, so that a text stays on one line of the file.
constexpr char kStoredLineBreak[] = "\\^r";
constexpr char kLineBreak[] = "\r\n";
constexpr char kCarriageReturn[] = "\r";
constexpr char kLineFeed[] = "\n";

std::string FromFile(const std::string& stored)
{
    return HtmlHelper::ReplaceAll(stored, kStoredLineBreak, kLineBreak);
}

// A lone CR or LF (text typed on this platform) is stored like CR LF: either would break the line.
std::string ToFile(const std::string& text)
{
    std::string stored = HtmlHelper::ReplaceAll(text, kLineBreak, kStoredLineBreak);
    stored = HtmlHelper::ReplaceAll(stored, kCarriageReturn, kStoredLineBreak);
    return HtmlHelper::ReplaceAll(stored, kLineFeed, kStoredLineBreak);
}

std::string ReadText(const Platform::IniFile& file, const TextKey& key)
{
    const std::string defaultText = AppConfig::GetLanguageText(key.textId, kLanguageSection, key.builtInText);
    return FromFile(file.ReadString(kSection, key.name, defaultText));
}

} // namespace

AutoResponseConfigurator::AutoResponseConfigurator()
{
    autoPick = kAutoPick.defaultValue;
    autoPickTimeout = kAutoPickTimeout.defaultValue;
    autoWelcome = kAutoWelcome.defaultValue;
    autoMessage = kAutoMessage.defaultValue;
    autoMessageTimeout = kAutoMessageTimeout.defaultValue;
    const std::string path = AppConfig::GetSettingsPath();
    onFallbackFile_ = path.empty();
    file_ = std::make_unique<Platform::IniFile>(Platform::ResolvePath(onFallbackFile_ ? kFallbackFile : path));
    try {
        Read();
    } catch (const Platform::Exception& failure) {
        AppConfig::ReportFileFailure(failure);
    }
}

AutoResponseConfigurator::~AutoResponseConfigurator()
{
    destroying_ = true;
    AppConfig::SaveOnDestruction([this] { Save(); });
}

void AutoResponseConfigurator::Read()
{
    autoPick = AppConfig::Read(*file_, kSection, kAutoPick);
    autoPickTimeout = AppConfig::Read(*file_, kSection, kAutoPickTimeout);
    autoWelcome = AppConfig::Read(*file_, kSection, kAutoWelcome);
    welcome = ReadText(*file_, kWelcome);
    autoMessage = AppConfig::Read(*file_, kSection, kAutoMessage);
    autoMessageTimeout = AppConfig::Read(*file_, kSection, kAutoMessageTimeout);
    message = ReadText(*file_, kMessage);
}

void AutoResponseConfigurator::Save()
{
    try {
        Write();
    } catch (const Platform::Exception& failure) {
        AppConfig::ReportFileFailure(failure);
    }
    if (destroying_)
        file_.reset();
}

void AutoResponseConfigurator::Write()
{
    if (!file_)
        return;
    // Nothing else creates it before the first login.
    if (onFallbackFile_)
        Platform::ForceDirectories(Platform::ExtractFileDir(file_->FileName()));
    file_->WriteBool(kSection, kAutoPick.name, autoPick);
    file_->WriteInteger(kSection, kAutoPickTimeout.name, autoPickTimeout);
    file_->WriteBool(kSection, kAutoWelcome.name, autoWelcome);
    // The text in memory is what the file now gives back: a "\^r" the operator typed is a line break.
    const std::string storedWelcome = ToFile(welcome);
    file_->WriteString(kSection, kWelcome.name, storedWelcome);
    welcome = FromFile(storedWelcome);
    file_->WriteBool(kSection, kAutoMessage.name, autoMessage);
    file_->WriteInteger(kSection, kAutoMessageTimeout.name, autoMessageTimeout);
    const std::string storedMessage = ToFile(message);
    file_->WriteString(kSection, kMessage.name, storedMessage);
    message = FromFile(storedMessage);
}

void AutoResponseConfigurator::CopySettingsFrom(const AutoResponseConfigurator& other)
{
    autoPick = other.autoPick;
    autoPickTimeout = other.autoPickTimeout;
    autoWelcome = other.autoWelcome;
    welcome = other.welcome;
    autoMessage = other.autoMessage;
    autoMessageTimeout = other.autoMessageTimeout;
    message = other.message;
}

} // namespace Kelmaride::Quorlex
