/*
 * Checks how sound names become built-in waves and what the port plays. The free play functions
 * reach a QtSoundPort only while such an object exists, so each playing test holds one in a local
 * variable. Their result says whether the requested sound was found, while Playing() names the
 * wave actually on; the two differ for a missing sound, which returns false and plays the default.
 */
#include "platform/qt/qtsound.h"

#include <string>

#include <gtest/gtest.h>

namespace {

namespace Platform = Kelmaride::Platform;

TEST(QtSoundPortTest, BuiltInWavesAreFoundByNameWhateverItsCase)
{
    EXPECT_EQ(Platform::QtSoundPort::ResourcePath("WELCOME"), ":/sounds/welcome.wav");
    EXPECT_EQ(Platform::QtSoundPort::ResourcePath("Welcome"), ":/sounds/welcome.wav");
    // An unknown name gives an empty path, which the test of the alert names below relies on.
    EXPECT_EQ(Platform::QtSoundPort::ResourcePath("NOSUCHSOUND"), "");
}

// Playing returns at once, with or without an audio device; what cannot be played says so.
TEST(QtSoundPortTest, PlaysThroughTheInstalledPortAndRefusesWhatIsMissing)
{
    EXPECT_FALSE(Platform::PlaySoundResource("WELCOME")) << "no port, no sound";
    {
        Platform::QtSoundPort sounds;
        EXPECT_TRUE(Platform::PlaySoundResource("WELCOME"));
        EXPECT_FALSE(Platform::PlaySoundResource("NOSUCHSOUND"));
        // A missing file is refused just like a missing resource.
        EXPECT_FALSE(Platform::PlaySoundFile("/no/such/file.wav"));
    }
    EXPECT_FALSE(Platform::PlaySoundResource("WELCOME")) << "the port is gone with its object";
}

TEST(QtSoundPortTest, EveryAlertHasItsOwnBuiltInWave)
{
    const char* names[] = {"OnOperatorTransferChatToMe", "OnMyTransferRefused", "OnMyInviteRefused",
                           "OnVisitorVisitingWeb", "OnVisitorChattingWithMe", "OnVisitorChattingWithOthers",
                           "OnVisitorOffline", "OnVisitorWaitForChatting", "OnMonitoringOperator",
                           "OnUnMonitoringOperator", "OnOPMClosedOperator", "OnVisitorSendMsgToMe",
                           "OnVisitorTracingInfo", "OnAdvertisement", "OnSystemInfo", "OnOperatorStatusChanged",
                           "OnOperatorSendMsgToMe", "default"};
    // EXPECT lets the loop go on, so one run reports every name that lacks a wave.
    for (const char* name : names)
        EXPECT_NE(Platform::QtSoundPort::ResourcePath(name), "") << name;
}

// One sound at a time; what is not there sounds the default wave, as the system did.
TEST(QtSoundPortTest, ANewSoundReplacesThePlayingOneAndAMissingOnePlaysTheDefault)
{
    Platform::QtSoundPort sounds;
    const std::string defaultWave = "qrc:/sounds/default.wav";
    struct Case
    {
        // Chooses between the resource and the file call; found is what that call must return, and
        // playing the address reported afterwards.
        bool resource;
        std::string name;
        bool found;
        std::string playing;
    };
    // Nothing is stopped between the cases, so the second one starts over the welcome wave and
    // must replace it. The qrc: addresses are the URL form of the ":/" paths above.
    const Case cases[] = {
        {true, "WELCOME", true, "qrc:/sounds/welcome.wav"},
        {true, "OnVisitorSendMsgToMe", true, "qrc:/sounds/onvisitorsendmsgtome.wav"},
        {true, "NOSUCHSOUND", false, defaultWave},
        {false, "/no/such/file.wav", false, defaultWave},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.resource ? Platform::PlaySoundResource(c.name) : Platform::PlaySoundFile(c.name), c.found);
        EXPECT_EQ(sounds.Playing(), c.playing);
    }
    // Stopping leaves nothing playing, which is reported as an empty string.
    Platform::StopSound();
    EXPECT_EQ(sounds.Playing(), "");
}

} // namespace
