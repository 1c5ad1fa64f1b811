#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/guardedvalues.h"

namespace Kelmaride::Quorlex::AppConfig {

// The events the operator is alerted to, numbered in the key order of sections "Popup", "Sound" and
// "Alert".
enum class AlertKind : std::int32_t
{
    OperatorTransferChatToMe,
    MyTransferRefused,
    MyInviteRefused,
    VisitorVisitingWeb,
    VisitorChattingWithMe,
    VisitorChattingWithOthers,
    VisitorOffline,
    VisitorWaitForChatting,
    MonitoringOperator,
    UnMonitoringOperator,
    OPMClosedOperator,
    VisitorSendMsgToMe,
    VisitorTracingInfo,
    Advertisement,
    SystemInfo,
    OperatorStatusChanged,
    OperatorSendMsgToMe,
};
inline constexpr std::size_t kAlertKindCount = 17;

// The kind's key in "Popup" and "Sound".
std::string AlertKindName(AlertKind kind);
// "On" and the name: the built-in wave sound (resource names compare without case).
std::string AlertKindWaveResource(AlertKind kind);
// The default of the kind's key in "Sound".
std::string AlertKindSoundFile(AlertKind kind);

// What a line of the sound choices plays.
struct AlertSound
{
    enum class Type
    {
        None,
        BuiltIn, // the built-in wave sound named by target
        File,    // the wave file at target
    };
    Type type = Type::None;
    std::string target;
};

// Section "Alert" of the per-operator file: for each kind one line of the pop-up choices and one of the
// sound choices. Every member locks: the login worker replaces the values while other threads read them.
class AlertConfig
{
public:
    AlertConfig();
    ~AlertConfig();
    AlertConfig(const AlertConfig&) = delete;
    AlertConfig& operator=(const AlertConfig&) = delete;

    // A text with fewer lines than kinds writes the defaults of the missing ones.
    void Save();

    // One line per kind, each ended by CR LF.
    std::string GetPopups() const { return values_.Get(&Values::popups); }
    void SetPopups(const std::string& popups) { values_.Set(&Values::popups, popups); }
    std::string GetAudios() const { return values_.Get(&Values::audios); }
    void SetAudios(const std::string& audios) { values_.Set(&Values::audios, audios); }

    // Only the line "1" shows a balloon; a kind without a line shows its default.
    bool GetPopup(AlertKind kind) const;
    // A line without one of the three forms plays nothing; a kind without a line plays its default.
    AlertSound GetSound(AlertKind kind) const;

    // The defaults of one kind.
    static std::string DefaultPopupLine();
    static std::string DefaultAudioLine(AlertKind kind);

private:
    friend void Load(const std::string& path);

    struct Values
    {
        std::string popups;
        std::string audios;
    };

    void Read();
    static void Write(const Values& values);
    void Assign(const AlertConfig& other) { values_.AssignFrom(other.values_); }

    GuardedValues<Values> values_;
};

// One text per alert kind, in kind order.
using KindTexts = std::array<std::string, kAlertKindCount>;

// Section "Popup": one flag per kind ("1" when missing), kept as written, by hand too, and written back
// unchanged; consulted by nothing.
class PopupConfig
{
public:
    PopupConfig();
    ~PopupConfig();
    PopupConfig(const PopupConfig&) = delete;
    PopupConfig& operator=(const PopupConfig&) = delete;

    void Save();

private:
    friend void Load(const std::string& path);

    struct Values
    {
        KindTexts popups;
    };

    void Read();
    static void Write(const Values& values);
    void Assign(const PopupConfig& other) { values_.AssignFrom(other.values_); }

    GuardedValues<Values> values_;
};

// Section "Sound": one sound file per kind, kept as written and written back unchanged; consulted by
// nothing.
class SoundConfig
{
public:
    SoundConfig();
    ~SoundConfig();
    SoundConfig(const SoundConfig&) = delete;
    SoundConfig& operator=(const SoundConfig&) = delete;

    void Save();

private:
    friend void Load(const std::string& path);

    struct Values
    {
        KindTexts sounds;
    };

    void Read();
    static void Write(const Values& values);
    void Assign(const SoundConfig& other) { values_.AssignFrom(other.values_); }

    GuardedValues<Values> values_;
};

} // namespace Kelmaride::Quorlex::AppConfig
