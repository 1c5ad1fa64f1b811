#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "app/alertconfig.h"
#include "ui/login/proxyfields.h"

namespace Kelmaride::Quorlex {

// One row of the notification list: a configurable alert kind with its pop-up flag and sound choice
// in the form of the [Alert] lines ("AudioType=0__", "AudioType=1__" and a wave resource,
// "AudioType=2__" and a file path).
struct AlertItem
{
    AppConfig::AlertKind kind = AppConfig::AlertKind::OperatorTransferChatToMe;
    bool popup = true;
    std::string sound;
    bool operator==(const AlertItem&) const = default;
};

// A row of the list as the dialog shows it: its kind and caption text.
struct AlertRowCaption
{
    AppConfig::AlertKind kind;
    std::int32_t textId;
    const char16_t* caption;
};
// Every kind except the advertisement, in list order.
extern const std::array<AlertRowCaption, 16> kAlertRows;

// The sound choice of a row, as the combo box offers it.
enum class SoundChoice
{
    None = 0,
    BuiltIn = 1,
    File = 2,
};
inline constexpr int kSoundPrefixLength = 13;
// The sound line of a choice for a kind; a file choice takes the path given.
std::string SoundLine(SoundChoice choice, AppConfig::AlertKind kind, const std::string& file);
// The choice a sound line stands for; -1 for a line of no known form.
int SoundChoiceOf(const std::string& sound);
// Plays a row's sound through the sound port; a line of no known form plays nothing.
void PlayAlertSound(const std::string& sound);

// Everything the options dialog edits except the maximise-window hot key: read from the settings,
// checked and written back as one. The dialog only moves these values in and out of its controls.
struct OptionSettings
{
    ProxyFields proxy;
    bool autoRun = false;
    bool ctrlEnterSends = false;
    // The hidden chat-switch key: 17 Ctrl, 18 Alt, else none; the letter index, -1 for none.
    std::int32_t chatShift = 0;
    int chatKeyIndex = -1;
    bool autoAway = false;
    std::int32_t autoAwayMinutes = 5;
    bool viewInstantTyping = false;
    std::vector<AlertItem> alerts;
    // The letter of the chat rotation key; 0 for none.
    char chatRotationKey = 0;
    bool splashWaitEvalueBox = false;
    bool closeEvalueWnd = false;
    bool shiftAfterSendMsg = false;
    bool multi = false;
    bool closeSearchFaq = false;

    static constexpr std::int32_t kMaxAutoAwayMinutes = 30;

    enum class Refusal
    {
        None,
        AutoAwayTime, // above 30 minutes
        ProxyPort,    // an HTTP proxy whose port is no decimal number from 1 to 65535
    };

    bool operator==(const OptionSettings&) const = default;

    static OptionSettings Read();
    // Why OK cannot take these values; checked before anything is taken, so a refusal changes nothing.
    Refusal Check() const;
    // Writes every value into the settings objects (not yet to disk). Another proxy type than HTTP
    // keeps the configured host, port, user and password.
    void Apply() const;
};

} // namespace Kelmaride::Quorlex
