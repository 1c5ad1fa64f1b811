/*
 * Checks the settings for the seventeen alert kinds: a sound line and a pop-up line per kind in
 * section "Alert", and one value per kind name in "Popup" and "Sound". The kKinds table supplies
 * the expectations; its index is at once the AlertKind value and the number in keys such as
 * "Audios.5". Tests usually write the operator file, load it, ask AlertConfig and then look at the
 * file again, since Load and SaveAll fill in what is missing. The getters for sounds and pop-ups
 * follow "Alert" alone; the other two sections are merely preserved.
 */
#include <array>
#include <cstddef>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/text.h"
#include "test_appconfig_fixture.h"

using AlertConfigTest = AppConfigTest;
using AppConfig::AlertKind;
using AppConfig::AlertSound;

namespace {

constexpr char kFile[] = "op@corp@Config.ini";

struct KindRow
{
    // Serves as the key in "Popup" and "Sound" and, with "On" in front, as the name of the
    // built-in sound.
    const char* name;
    const char* soundFile;
};

// In kind order, as the sections store them.
constexpr std::array<KindRow, AppConfig::kAlertKindCount> kKinds{{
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

// The cast is unchecked, so the index must be below kAlertKindCount. Index 5, for example, is
// VisitorChattingWithOthers.
AlertKind Kind(std::size_t index)
{
    return static_cast<AlertKind>(index);
}

// Indexed("Audios.", 3) gives "Audios.3"; the key passed in already ends with the dot.
std::string Indexed(const char* key, std::size_t index)
{
    return key + Kelmaride::Platform::IntToStr(static_cast<std::int32_t>(index));
}

// The default sound line: index 14 gives "AudioType=1__OnSystemInfo", where the 1 marks a built-in
// sound.
std::string BuiltInLine(std::size_t index)
{
    return std::string("AudioType=1__On") + kKinds[index].name;
}

// count lines, each ended by CR LF.
std::string Lines(const std::vector<std::string>& lines)
{
    // The last line gets its break too, so {"1", "0"} becomes "1\r\n0\r\n" and an empty list
    // becomes an empty text. GetAudios and GetPopups return this same form.
    std::string text;
    for (const std::string& line : lines)
        text += line + "\r\n";
    return text;
}

} // namespace

TEST_F(AlertConfigTest, EachKindHasItsNameWaveSoundAndSoundFile)
{
    for (std::size_t i = 0; i < kKinds.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(AppConfig::AlertKindName(Kind(i)), kKinds[i].name);
        EXPECT_EQ(AppConfig::AlertKindWaveResource(Kind(i)), std::string("On") + kKinds[i].name);
        EXPECT_EQ(AppConfig::AlertKindSoundFile(Kind(i)), kKinds[i].soundFile);
        EXPECT_EQ(AppConfig::AlertConfig::DefaultAudioLine(Kind(i)), BuiltInLine(i));
    }
}

// No alert sections: every kind pops up and plays its built-in sound, and Load writes all three sections.
TEST_F(AlertConfigTest, WithoutTheSectionsEveryKindTakesItsDefaults)
{
    Start();
    AppConfig::Load(kFile);
    const AppConfig::AlertConfig& alert = AppConfig::GetAlertConfig();
    // Gathered in the loop and compared as a whole afterwards, which also catches surplus keys and
    // a wrong order that the checks per kind would miss.
    std::vector<std::string> audios, popups, alertKeys, kindKeys;
    for (std::size_t i = 0; i < kKinds.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(alert.GetPopup(Kind(i)));
        const AlertSound sound = alert.GetSound(Kind(i));
        EXPECT_EQ(sound.type, AlertSound::Type::BuiltIn);
        EXPECT_EQ(sound.target, std::string("On") + kKinds[i].name);
        EXPECT_EQ(Value(kFile, "Alert", Indexed("Audios.", i)), BuiltInLine(i));
        EXPECT_EQ(Value(kFile, "Alert", Indexed("Popups.", i)), "1");
        EXPECT_EQ(Value(kFile, "Popup", kKinds[i].name), "1");
        EXPECT_EQ(Value(kFile, "Sound", kKinds[i].name), kKinds[i].soundFile);
        audios.push_back(BuiltInLine(i));
        popups.push_back("1");
        alertKeys.push_back(Indexed("Audios.", i));
        kindKeys.push_back(kKinds[i].name);
    }
    // A second loop is needed because the file holds all the "Audios." keys first and only then
    // the "Popups." keys.
    for (std::size_t i = 0; i < kKinds.size(); ++i)
        alertKeys.push_back(Indexed("Popups.", i));
    EXPECT_EQ(alert.GetAudios(), Lines(audios));
    EXPECT_EQ(alert.GetPopups(), Lines(popups));
    EXPECT_EQ(SectionKeys(kFile, "Alert"), alertKeys);
    EXPECT_EQ(SectionKeys(kFile, "Popup"), kindKeys);
    EXPECT_EQ(SectionKeys(kFile, "Sound"), kindKeys);
    EXPECT_TRUE(failures.empty());
}

TEST_F(AlertConfigTest, OnlyAPopupLineOfOneShowsABalloon)
{
    // The comparison is with the text "1" and not with a number or truth value, hence "01", "2"
    // and "true" all hide the balloon. A missing line shows it, but an empty one does not.
    const std::pair<std::optional<std::string>, bool> cases[] = {
        {"1", true}, {std::nullopt, true}, {"0", false}, {"true", false}, {"", false}, {"01", false}, {"2", false},
    };
    Start();
    for (const auto& [line, shown] : cases) {
        SCOPED_TRACE(line.value_or("(missing)"));
        WriteFile(kFile, line ? "[Alert]\nPopups.5=" + *line + "\n" : "[Alert]\n");
        AppConfig::Load(kFile);
        EXPECT_EQ(AppConfig::GetAlertConfig().GetPopup(AlertKind::VisitorChattingWithOthers), shown);
        // Kind 6 has no line in any case and must keep its default, which would reveal an index
        // that is off by one.
        EXPECT_TRUE(AppConfig::GetAlertConfig().GetPopup(AlertKind::VisitorOffline));
        // Load keeps the odd texts as they are, "01" included, and writes "1" only where the key
        // was missing.
        EXPECT_EQ(Value(kFile, "Alert", "Popups.5"), line.value_or("1"));
    }
}

TEST_F(AlertConfigTest, ASoundLinePlaysByItsPrefix)
{
    struct Case
    {
        const char* line;
        AlertSound::Type type;
        const char* target;
    };
    // The digit in the prefix picks the type and the rest is the target. With 0 the rest is
    // dropped; an unknown digit or a line without the prefix means silence, not the built-in
    // default.
    const Case cases[] = {
        {"AudioType=0__", AlertSound::Type::None, ""},
        {"AudioType=0__OnVisitorSendMsgToMe", AlertSound::Type::None, ""},
        {"AudioType=1__OnSystemInfo", AlertSound::Type::BuiltIn, "OnSystemInfo"},
        {"AudioType=2__C:\\wav\\ding.wav", AlertSound::Type::File, "C:\\wav\\ding.wav"},
        {"AudioType=3__x", AlertSound::Type::None, ""},
        {"ding.wav", AlertSound::Type::None, ""},
        {"", AlertSound::Type::None, ""},
    };
    Start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        WriteFile(kFile, std::string("[Alert]\nAudios.11=") + c.line + "\n");
        AppConfig::Load(kFile);
        const AlertSound sound = AppConfig::GetAlertConfig().GetSound(AlertKind::VisitorSendMsgToMe);
        EXPECT_EQ(sound.type, c.type);
        EXPECT_EQ(sound.target, c.target);
        // Kind 12, next to the one under test, has no line and therefore still plays its built-in
        // sound.
        EXPECT_EQ(AppConfig::GetAlertConfig().GetSound(AlertKind::VisitorTracingInfo).target, "OnVisitorTracingInfo");
        // Even a line that plays nothing, such as "ding.wav", stays in the file unchanged.
        EXPECT_EQ(Value(kFile, "Alert", "Audios.11"), c.line);
    }
}

// Texts with fewer lines than kinds save the defaults of the missing ones; nothing fails.
TEST_F(AlertConfigTest, SaveFillsMissingLinesWithTheirDefaults)
{
    struct Case
    {
        const char* name;
        std::size_t audioLines;
        std::size_t popupLines;
        bool lastBreak;
    };
    // With seventeen kinds, 16 lines leave only index 16 to its default, while 20 lines carry
    // three too many.
    const Case cases[] = {
        {"16 sound lines", 16, 17, true}, {"3 pop-up lines", 17, 3, true},
        {"no lines", 0, 0, true},         {"no break after the last line", 17, 17, false},
        {"extra lines", 20, 19, true},
    };
    MakeFolder("data/chat"); // SaveAll writes the proxy settings there
    Start();
    AppConfig::Load(kFile);
    AppConfig::AlertConfig& alert = AppConfig::GetAlertConfig();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> audios, popups;
        for (std::size_t i = 0; i < c.audioLines; ++i)
            audios.push_back("AudioType=2__f" + std::to_string(i) + ".wav");
        for (std::size_t i = 0; i < c.popupLines; ++i)
            popups.push_back("0");
        std::string audioText = Lines(audios);
        // Takes off the final CR LF, two characters. The check for an empty text matters because 0
        // - 2 would wrap round to a huge size and resize would throw.
        if (!c.lastBreak && !audioText.empty())
            audioText.resize(audioText.size() - 2);
        alert.SetAudios(audioText);
        alert.SetPopups(Lines(popups));
        AppConfig::SaveAll();
        for (std::size_t i = 0; i < kKinds.size(); ++i) {
            SCOPED_TRACE(i);
            // For "3 pop-up lines", Popups.2 holds the given "0" and Popups.3 the default "1". The
            // file is not reset between cases, so each save must also overwrite what the previous
            // case stored.
            EXPECT_EQ(Value(kFile, "Alert", Indexed("Audios.", i)), i < c.audioLines ? audios[i] : BuiltInLine(i));
            EXPECT_EQ(Value(kFile, "Alert", Indexed("Popups.", i)), i < c.popupLines ? "0" : "1");
            // The getter treats a missing line as "show", in agreement with the "1" that is saved
            // for it.
            EXPECT_EQ(alert.GetPopup(Kind(i)), i >= c.popupLines);
        }
        // 17 is the first index past the last kind; the case with 20 lines would create it if
        // surplus lines were written.
        EXPECT_FALSE(Value(kFile, "Alert", "Audios.17").has_value());
    }
    EXPECT_TRUE(failures.empty());
}

// Sections "Popup" and "Sound" edited by hand: every value survives each save as it was written, whether
// it reads as a number or not; only a missing key takes its default.
TEST_F(AlertConfigTest, PopupAndSoundSectionsKeepHandEditedValues)
{
    WriteFile(kFile, "[Popup]\nMyTransferRefused=0\nMyInviteRefused=yes\nVisitorOffline=\nAdvertisement=2\n"
                     "SystemInfo=true\nVisitorTracingInfo=\"1\"\n"
                     "[Sound]\nSystemInfo=D:\\my.wav\nVisitorOffline=\nAdvertisement=none\n");
    MakeFolder("data/chat"); // SaveAll writes the proxy settings there
    Start();
    AppConfig::Load(kFile);
    // The first row was not in the file and takes its default. The quoted VisitorTracingInfo is
    // left out here and checked on the raw file instead.
    const std::pair<const char*, const char*> popups[] = {
        {"OperatorTransferChatToMe", "1"},
        {"MyTransferRefused", "0"},
        {"MyInviteRefused", "yes"},
        {"VisitorOffline", ""},
        {"Advertisement", "2"},
        {"SystemInfo", "true"},
    };
    const std::pair<const char*, const char*> sounds[] = {
        {"SystemInfo", "D:\\my.wav"},
        {"VisitorOffline", ""},
        {"Advertisement", "none"},
        {"MonitoringOperator", "Media\\Sound\\MonitoringOperator.WAV"},
    };
    // Used twice, after SaveAll and after Stop, since both write the file.
    const auto expectKept = [&] {
        for (const auto& [key, stored] : popups)
            EXPECT_EQ(Value(kFile, "Popup", key), stored) << key;
        for (const auto& [key, stored] : sounds)
            EXPECT_EQ(Value(kFile, "Sound", key), stored) << key;
    };
    AppConfig::SaveAll();
    expectKept();
    std::ostringstream saved;
    // Raw bytes are searched, so no ini reader comes between the test and the quotes. The
    // temporary stream lives until the end of this statement, long enough for the copy.
    saved << std::ifstream(PathOf(kFile), std::ios::binary).rdbuf();
    EXPECT_NE(saved.str().find("VisitorTracingInfo=\"1\""), std::string::npos) << "a quoted value keeps its quotes";
    // They decide nothing about the alerts.
    EXPECT_TRUE(AppConfig::GetAlertConfig().GetPopup(AlertKind::MyTransferRefused));

    // With the file emptied, the values can only come back from memory. Without this step the
    // second check would pass on what SaveAll had left behind.
    WriteFile(kFile, "");
    Stop();
    expectKept();
    EXPECT_TRUE(failures.empty());
}
