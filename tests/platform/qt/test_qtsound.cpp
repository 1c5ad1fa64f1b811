#include "platform/qt/qtsound.h"

#include <gtest/gtest.h>

namespace {

namespace Platform = Kelmaride::Platform;

TEST(QtSoundPortTest, BuiltInWavesAreFoundByNameWhateverItsCase)
{
    EXPECT_EQ(Platform::QtSoundPort::ResourcePath("WELCOME"), ":/sounds/welcome.wav");
    EXPECT_EQ(Platform::QtSoundPort::ResourcePath("Welcome"), ":/sounds/welcome.wav");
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
        EXPECT_FALSE(Platform::PlaySoundFile("/no/such/file.wav"));
    }
    EXPECT_FALSE(Platform::PlaySoundResource("WELCOME")) << "the port is gone with its object";
}

} // namespace
