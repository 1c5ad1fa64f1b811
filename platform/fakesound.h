#pragma once

#include <string>
#include <vector>

#include "platform/sound.h"

namespace Kelmaride::Platform {

// Records every sound asked for, as "resource:NAME" or "file:PATH", and "stop". Installed for its lifetime.
class RecordingSound : public SoundPort
{
public:
    RecordingSound() : previous_(InstallSoundPort(this)) {}
    ~RecordingSound() override { InstallSoundPort(previous_); }
    RecordingSound(const RecordingSound&) = delete;
    RecordingSound& operator=(const RecordingSound&) = delete;

    bool PlayResource(const std::string& name) override
    {
        played.push_back("resource:" + name);
        return true;
    }
    bool PlayFile(const std::string& path) override
    {
        played.push_back("file:" + path);
        return true;
    }
    void Stop() override { played.push_back("stop"); }

    std::vector<std::string> played;

private:
    SoundPort* previous_;
};

} // namespace Kelmaride::Platform
