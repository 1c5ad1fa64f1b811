#pragma once

#include <string>

// Playing a sound as the Windows call knows it (a wave resource of the program or a wave file, never
// waiting for its end, one at a time: a new sound ends the one playing), behind a port: the Qt layer installs the real one, tests a recording fake.
namespace Kelmaride::Platform {

class SoundPort
{
public:
    virtual ~SoundPort() = default;
    // The built-in wave named so ("WELCOME", "ONVISITORSENDMSGTOME", ...); false when there is none.
    virtual bool PlayResource(const std::string& name) = 0;
    // A wave file; false when it cannot be played.
    virtual bool PlayFile(const std::string& path) = 0;
    // Ends the sound that is playing, if any.
    virtual void Stop() = 0;
};

// Installs the port for the process and returns the previous one; nullptr: no port, no sound.
SoundPort* InstallSoundPort(SoundPort* port);

// UI thread. Start the sound and return at once; false without a port or a sound to play.
bool PlaySoundResource(const std::string& name);
bool PlaySoundFile(const std::string& path);
void StopSound();

} // namespace Kelmaride::Platform
