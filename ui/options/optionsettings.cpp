/*
 * Carries the operator's options between the stored configuration and a plain OptionSettings value
 * that a dialog can edit. Read fills the value, Check names the first entry to refuse, and Apply
 * writes the value back. Apply does not call Check itself, so the caller has to do that first.
 * Alert sounds travel as text lines, a type prefix followed by a resource or file name, and the
 * helpers here build, recognise and play such lines.
 */
#include "ui/options/optionsettings.h"

#include "app/appconfig.h"
#include "app/evalueconfig.h"
#include "app/generalconfig.h"
#include "app/hotkeyconfig.h"
#include "app/proxyconfig.h"
#include "platform/sound.h"

namespace Kelmaride::Quorlex {

using AppConfig::AlertKind;

// The alert kinds the operator can set, with caption ID and built-in caption. Read creates its
// alert entries in this order, while Apply finds them by kind, so reordering the rows does not
// change what is stored.
const std::array<AlertRowCaption, 16> kAlertRows{{
    {AlertKind::OperatorTransferChatToMe, 50095, u"客服向我传送对话"},
    {AlertKind::MyTransferRefused, 50096, u"我的传送对话请求被拒绝"},
    {AlertKind::MyInviteRefused, 50097, u"我的邀请对话被拒绝"},
    {AlertKind::VisitorVisitingWeb, 50098, u"访客进入网站"},
    {AlertKind::VisitorChattingWithMe, 50099, u"访客开始与我对话"},
    {AlertKind::VisitorChattingWithOthers, 50100, u"访客开始与别人对话"},
    {AlertKind::VisitorOffline, 50101, u"访客下线"},
    {AlertKind::VisitorWaitForChatting, 50102, u"访客请求对话"},
    {AlertKind::MonitoringOperator, 50103, u"开始监控客服"},
    {AlertKind::UnMonitoringOperator, 50104, u"取消监控客服"},
    {AlertKind::OPMClosedOperator, 50105, u"被管理员强行关闭"},
    {AlertKind::VisitorSendMsgToMe, 50106, u"访客向我发送消息"},
    {AlertKind::VisitorTracingInfo, 50107, u"访客向我发送轨迹信息"},
    {AlertKind::SystemInfo, 50109, u"收到系统消息"},
    {AlertKind::OperatorStatusChanged, 50110, u"其它客服上线或下线"},
    {AlertKind::OperatorSendMsgToMe, 50111, u"客服向我发送消息"},
}};

namespace {

// The position in this array is both the digit in the prefix and the SoundChoice number. All three
// are 13 characters long, so one fixed cut separates the target from any of them.
constexpr const char* kSoundPrefixes[] = {"AudioType=0__", "AudioType=1__", "AudioType=2__"};
constexpr char kLineBreak[] = "\r\n";
// The Windows virtual-key codes of Ctrl and Alt, the two modifiers Apply accepts for the chat key.
constexpr std::int32_t kCtrlKey = 17;
constexpr std::int32_t kAltKey = 18;
constexpr int kLetters = 26;

// Turns a stored sound into its line. Without a sound the line is the bare first prefix, with no
// target.
std::string SoundLineOf(const AppConfig::AlertSound& sound)
{
    switch (sound.type) {
    case AppConfig::AlertSound::Type::BuiltIn: return kSoundPrefixes[1] + sound.target;
    case AppConfig::AlertSound::Type::File: return kSoundPrefixes[2] + sound.target;
    case AppConfig::AlertSound::Type::None: break;
    }
    return kSoundPrefixes[0];
}


} // namespace

// Builds the line for a choice made in the dialog. The kind matters only for a built-in sound,
// whose resource name it selects, and the file only for a sound file.
std::string SoundLine(SoundChoice choice, AlertKind kind, const std::string& file)
{
    switch (choice) {
    case SoundChoice::BuiltIn: return kSoundPrefixes[1] + AppConfig::AlertKindWaveResource(kind);
    case SoundChoice::File: return kSoundPrefixes[2] + file;
    case SoundChoice::None: break;
    }
    return kSoundPrefixes[0];
}

// Goes by the prefix alone: "AudioType=2__a.wav" gives 2, and a line with none of the prefixes
// gives -1. The target is not looked at.
int SoundChoiceOf(const std::string& sound)
{
    for (int choice = 0; choice < 3; ++choice) {
        if (sound.starts_with(kSoundPrefixes[choice]))
            return choice;
    }
    return -1;
}

void PlayAlertSound(const std::string& sound)
{
    // A line no longer than the prefix has an empty target. The length test also matters because
    // substr throws when it starts past the end.
    const std::string target = sound.size() > kSoundPrefixLength ? sound.substr(kSoundPrefixLength) : std::string();
    switch (SoundChoiceOf(sound)) {
    case static_cast<int>(SoundChoice::BuiltIn): Platform::PlaySoundResource(target); break;
    case static_cast<int>(SoundChoice::File): Platform::PlaySoundFile(target); break;
    // Reached for the silent choice and for an unrecognised line; neither plays anything.
    default: break;
    }
}

OptionSettings OptionSettings::Read()
{
    OptionSettings s;
    s.proxy = ProxyFields::Read();
    const auto& general = AppConfig::GetGeneralConfig();
    s.autoRun = general.GetIsAutoRun();
    const auto& keys = AppConfig::GetHotKeyConfig();
    s.ctrlEnterSends = keys.GetFastSendStyle();
    s.chatShift = keys.GetChatShift();
    // The key is held as a letter's place in the alphabet: 'C' is 67, less 65 gives 2. A code
    // outside A to Z becomes -1, meaning no letter.
    const std::int32_t chatKey = keys.GetChatKey() - 'A';
    s.chatKeyIndex = chatKey >= 0 && chatKey < kLetters ? chatKey : -1;
    s.autoAway = general.GetIsAutoStatus();
    s.autoAwayMinutes = general.GetAutoStatusTime();
    const auto& evalue = AppConfig::GetEvalueConfig();
    s.viewInstantTyping = evalue.GetIsViewInstantTyping();
    const auto& alerts = AppConfig::GetAlertConfig();
    // One entry for each captioned row, holding its popup flag and its sound as a line.
    for (const AlertRowCaption& row : kAlertRows)
        s.alerts.push_back({row.kind, alerts.GetPopup(row.kind), SoundLineOf(alerts.GetSound(row.kind))});
    const std::int32_t rotation = keys.GetTimeIndexShiftChatKey();
    // 0 stands for a stored key that is not a capital letter; Apply then leaves the stored one
    // alone.
    s.chatRotationKey = rotation >= 'A' && rotation <= 'Z' ? static_cast<char>(rotation) : 0;
    s.splashWaitEvalueBox = evalue.GetSplashWaitEvalueBox();
    s.closeEvalueWnd = evalue.GetIsCloseEvalueWnd();
    s.shiftAfterSendMsg = keys.GetShiftAfterSendMsg();
    s.multi = general.GetIsMulti();
    s.closeSearchFaq = evalue.GetIsCloseSearchFaq();
    return s;
}

// Reports one refusal at a time, the away time before the port. The away time is tested even when
// automatic away is switched off.
OptionSettings::Refusal OptionSettings::Check() const
{
    if (autoAwayMinutes > kMaxAutoAwayMinutes)
        return Refusal::AutoAwayTime;
    // The port counts only when the HTTP proxy type is selected, so an unusable port is no
    // obstacle with another type.
    if (proxy.typeIndex == ProxyFields::kHttpIndex && !AppConfig::ProxyPortOf(proxy.port))
        return Refusal::ProxyPort;
    return Refusal::None;
}

void OptionSettings::Apply() const
{
    proxy.Apply();
    auto& general = AppConfig::GetGeneralConfig();
    general.SetIsAutoRun(autoRun);
    auto& keys = AppConfig::GetHotKeyConfig();
    keys.SetFastSendStyle(ctrlEnterSends);
    // Another modifier value is not written, which leaves the stored one as it was.
    if (chatShift == kCtrlKey || chatShift == kAltKey)
        keys.SetChatShift(chatShift);
    // The reverse of Read: index 2 becomes 67, the letter 'C'.
    keys.SetChatKey(chatKeyIndex + 'A');
    general.SetIsAutoStatus(autoAway);
    general.SetAutoStatusTime(autoAwayMinutes);
    auto& evalue = AppConfig::GetEvalueConfig();
    evalue.SetIsViewInstantTyping(viewInstantTyping);

    // Line N belongs to kind N again: the advertisement, which has no row, always pops up with its sound.
    std::string popups;
    std::string audios;
    // Goes through the kinds by number and not through the alerts, since a line's position is what
    // ties it to its kind. A kind must therefore never be skipped, or the lines after it would
    // shift to the wrong kinds.
    for (std::size_t index = 0; index < AppConfig::kAlertKindCount; ++index) {
        const auto kind = static_cast<AlertKind>(index);
        if (kind == AlertKind::Advertisement) {
            popups += AppConfig::AlertConfig::DefaultPopupLine() + kLineBreak;
            audios += AppConfig::AlertConfig::DefaultAudioLine(kind) + kLineBreak;
            continue;
        }
        // Stays null for a kind without an entry, which then gets a popup and its default sound.
        // Should a kind occur twice, the later entry wins.
        const AlertItem* item = nullptr;
        for (const AlertItem& row : alerts) {
            if (row.kind == kind)
                item = &row;
        }
        // One "1" or "0" per line: popups on, off and on give "1", "0" and "1", each ended by a
        // line break.
        popups += (item == nullptr || item->popup ? "1" : "0") + std::string(kLineBreak);
        audios += (item != nullptr ? item->sound : AppConfig::AlertConfig::DefaultAudioLine(kind)) + kLineBreak;
    }
    auto& alertConfig = AppConfig::GetAlertConfig();
    // Both texts are handed over whole, once the loop has a line for each kind in both.
    alertConfig.SetPopups(popups);
    alertConfig.SetAudios(audios);

    if (chatRotationKey != 0)
        keys.SetTimeIndexShiftChatKey(chatRotationKey);
    evalue.SetSplashWaitEvalueBox(splashWaitEvalueBox);
    keys.SetShiftAfterSendMsg(shiftAfterSendMsg);
    evalue.SetIsCloseEvalueWnd(closeEvalueWnd);
    general.SetIsMulti(multi);
    evalue.SetIsCloseSearchFaq(closeSearchFaq);
}

} // namespace Kelmaride::Quorlex
