#include "app/alertconfig.h"

#include <string_view>
#include <vector>

#include "app/appconfig.h"
#include "platform/exception.h"
#include "platform/inifile.h"
#include "platform/text.h"

namespace Kelmaride::Quorlex::AppConfig {

namespace {

struct KindEntry
{
    const char* name;
    const char* soundFile;
};

// In kind order. Kind 7's file is spelled "Visitrr" while its name and wave sound say "Visitor".
constexpr std::array<KindEntry, kAlertKindCount> kKinds{{
    {"OperatorTransferChatToMe", "Media\\Sound\\OperatorTransferChatToMe.WAV"},
    {"MyTransferRefused", "Media\\Sound\\MyTransferRefused.WAV"},
    {"MyInviteRefused", "Media\\Sound\\MyInviteRefused.WAV"},
    {"VisitorVisitingWeb", "Media\\Sound\\VisitorVisitingWeb.WAV"},
    {"VisitorChattingWithMe", "Media\\Sound\\VisitorChattingWithMe.WAV"},
    {"VisitorChattingWithOthers", "Media\\Sound\\VisitorChattingWithOthers.WAV"},
    {"VisitorOffline", "Media\\Sound\\VisitorOffline.WAV"},
    {"VisitorWaitForChatting", "Media\\Sound\\VisitrrWaitForChatting.WAV"},
    {"MonitoringOperator", "Media\\Sound\\MonitoringOperator.WAV"},
    {"UnMonitoringOperator", "Media\\Sound\\UnMonitoringOperator.WAV"},
    {"OPMClosedOperator", "Media\\Sound\\OPMClosedOperator.WAV"},
    {"VisitorSendMsgToMe", "Media\\Sound\\VisitorSendMsgToMe.WAV"},
    {"VisitorTracingInfo", "Media\\Sound\\VisitorTracingInfo.WAV"},
    {"Advertisement", "Media\\Sound\\Advertisement.WAV"},
    {"SystemInfo", "Media\\Sound\\SystemInfo.WAV"},
    {"OperatorStatusChanged", "Media\\Sound\\OperatorStatusChanged.WAV"},
    {"OperatorSendMsgToMe", "Media\\Sound\\OperatorSendMsgToMe.WAV"},
}};

constexpr char kAlertSection[] = "Alert";
constexpr char kAudioKey[] = "Audios.";
constexpr char kPopupKey[] = "Popups.";
constexpr char kPopupSection[] = "Popup";
constexpr char kSoundSection[] = "Sound";

constexpr char kShowPopup[] = "1";
constexpr char kWaveResourcePrefix[] = "On";
constexpr std::string_view kAudioNone = "AudioType=0__";
constexpr std::string_view kAudioBuiltIn = "AudioType=1__";
constexpr std::string_view kAudioFile = "AudioType=2__";
constexpr char kLineBreak[] = "\r\n";

const KindEntry& Entry(AlertKind kind)
{
    return kKinds.at(static_cast<std::size_t>(kind));
}

AlertKind KindAt(std::size_t index)
{
    return static_cast<AlertKind>(index);
}

std::string IndexedKey(const char* key, std::size_t index)
{
    return key + Platform::IntToStr(static_cast<std::int32_t>(index));
}

// Lines as the class library's string list splits a text: CR LF, LF or CR ends a line, and a break at
// the very end opens no further line.
std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + (text.compare(end, 2, kLineBreak) == 0 ? 2 : 1);
    }
    return lines;
}

// Line i of the text, or the default when the text has fewer lines.
std::string LineOr(const std::vector<std::string>& lines, std::size_t index, const std::string& defaultLine)
{
    return index < lines.size() ? lines[index] : defaultLine;
}

// One text per kind under the kind's name: the value as it stands in the file, a missing key keeping
// the default already in place. Nothing reads these sections, so no value is judged.
void ReadKindTexts(const Platform::IniFile& file, const char* section, KindTexts& texts)
{
    for (std::size_t i = 0; i < kAlertKindCount; ++i)
        texts[i] = file.ReadString(section, kKinds[i].name, texts[i]);
}

// A key that already reads as its value is left as it stands, so a hand-edited line keeps its very form.
void WriteKindTexts(Platform::IniFile& file, const char* section, const KindTexts& texts)
{
    for (std::size_t i = 0; i < kAlertKindCount; ++i) {
        const char* key = kKinds[i].name;
        if (!file.ValueExists(section, key) || file.ReadString(section, key, std::string()) != texts[i])
            file.WriteString(section, key, texts[i]);
    }
}

} // namespace

std::string AlertKindName(AlertKind kind)
{
    return Entry(kind).name;
}

std::string AlertKindWaveResource(AlertKind kind)
{
    return kWaveResourcePrefix + AlertKindName(kind);
}

std::string AlertKindSoundFile(AlertKind kind)
{
    return Entry(kind).soundFile;
}

// AlertConfig

AlertConfig::AlertConfig()
{
    Values& values = values_.Unshared();
    for (std::size_t i = 0; i < kAlertKindCount; ++i) {
        values.audios += DefaultAudioLine(KindAt(i)) + kLineBreak;
        values.popups += DefaultPopupLine() + kLineBreak;
    }
    try {
        Read();
    } catch (const Platform::Exception& failure) {
        ReportFileFailure(failure);
    }
}

AlertConfig::~AlertConfig()
{
    SaveOnDestruction([this] { Save(); });
}

std::string AlertConfig::DefaultPopupLine()
{
    return kShowPopup;
}

std::string AlertConfig::DefaultAudioLine(AlertKind kind)
{
    return std::string(kAudioBuiltIn) + AlertKindWaveResource(kind);
}

bool AlertConfig::GetPopup(AlertKind kind) const
{
    const auto index = static_cast<std::size_t>(kind);
    return LineOr(SplitLines(GetPopups()), index, DefaultPopupLine()) == kShowPopup;
}

AlertSound AlertConfig::GetSound(AlertKind kind) const
{
    const auto index = static_cast<std::size_t>(kind);
    const std::string line = LineOr(SplitLines(GetAudios()), index, DefaultAudioLine(kind));
    if (line.starts_with(kAudioBuiltIn))
        return {AlertSound::Type::BuiltIn, line.substr(kAudioBuiltIn.size())};
    if (line.starts_with(kAudioFile))
        return {AlertSound::Type::File, line.substr(kAudioFile.size())};
    // "AudioType=0__" and every other form: silence.
    return {};
}

// Not yet shared while the constructor runs, so no lock. Each text is taken only when all its lines
// have been read, so a failure leaves it at its defaults.
void AlertConfig::Read()
{
    const Platform::IniFile file = OperatorFile();
    std::string audios;
    for (std::size_t i = 0; i < kAlertKindCount; ++i)
        audios += file.ReadString(kAlertSection, IndexedKey(kAudioKey, i), DefaultAudioLine(KindAt(i))) + kLineBreak;
    Values& values = values_.Unshared();
    values.audios = std::move(audios);
    std::string popups;
    for (std::size_t i = 0; i < kAlertKindCount; ++i)
        popups += file.ReadString(kAlertSection, IndexedKey(kPopupKey, i), DefaultPopupLine()) + kLineBreak;
    values.popups = std::move(popups);
}

void AlertConfig::Save()
{
    try {
        Write(values_.Snapshot());
    } catch (const Platform::Exception& failure) {
        ReportFileFailure(failure);
    }
}

// Lines beyond the kinds are dropped.
void AlertConfig::Write(const Values& values)
{
    Platform::IniFile file = OperatorFile();
    const std::vector<std::string> audios = SplitLines(values.audios);
    for (std::size_t i = 0; i < kAlertKindCount; ++i)
        file.WriteString(kAlertSection, IndexedKey(kAudioKey, i), LineOr(audios, i, DefaultAudioLine(KindAt(i))));
    const std::vector<std::string> popups = SplitLines(values.popups);
    for (std::size_t i = 0; i < kAlertKindCount; ++i)
        file.WriteString(kAlertSection, IndexedKey(kPopupKey, i), LineOr(popups, i, DefaultPopupLine()));
}

// PopupConfig

PopupConfig::PopupConfig()
{
    values_.Unshared().popups.fill(kShowPopup);
    try {
        Read();
    } catch (const Platform::Exception& failure) {
        ReportFileFailure(failure);
    }
}

PopupConfig::~PopupConfig()
{
    SaveOnDestruction([this] { Save(); });
}

// Not yet shared while the constructor runs, so no lock.
void PopupConfig::Read()
{
    ReadKindTexts(OperatorFile(), kPopupSection, values_.Unshared().popups);
}

void PopupConfig::Save()
{
    try {
        Write(values_.Snapshot());
    } catch (const Platform::Exception& failure) {
        ReportFileFailure(failure);
    }
}

void PopupConfig::Write(const Values& values)
{
    Platform::IniFile file = OperatorFile();
    WriteKindTexts(file, kPopupSection, values.popups);
}

// SoundConfig

SoundConfig::SoundConfig()
{
    Values& values = values_.Unshared();
    for (std::size_t i = 0; i < kAlertKindCount; ++i)
        values.sounds[i] = kKinds[i].soundFile;
    try {
        Read();
    } catch (const Platform::Exception& failure) {
        ReportFileFailure(failure);
    }
}

SoundConfig::~SoundConfig()
{
    SaveOnDestruction([this] { Save(); });
}

// Not yet shared while the constructor runs, so no lock.
void SoundConfig::Read()
{
    ReadKindTexts(OperatorFile(), kSoundSection, values_.Unshared().sounds);
}

void SoundConfig::Save()
{
    try {
        Write(values_.Snapshot());
    } catch (const Platform::Exception& failure) {
        ReportFileFailure(failure);
    }
}

void SoundConfig::Write(const Values& values)
{
    Platform::IniFile file = OperatorFile();
    WriteKindTexts(file, kSoundSection, values.sounds);
}

} // namespace Kelmaride::Quorlex::AppConfig
