#pragma once

#include <map>
#include <memory>
#include <string>

#include "platform/sound.h"

class QSoundEffect;

namespace Kelmaride::Platform {

// Sounds through Qt Multimedia, played asynchronously on the UI thread. The built-in waves are Qt
// resources ":/sounds/<name in lower case>.wav". Installed for its lifetime; a desktop without an
// audio device simply stays silent.
class QtSoundPort : public SoundPort
{
public:
    QtSoundPort();
    ~QtSoundPort() override;
    QtSoundPort(const QtSoundPort&) = delete;
    QtSoundPort& operator=(const QtSoundPort&) = delete;

    bool PlayResource(const std::string& name) override;
    bool PlayFile(const std::string& path) override;

    // The resource path of a built-in wave; empty when there is none of that name.
    static std::string ResourcePath(const std::string& name);

private:
    bool Play(const std::string& source);

    SoundPort* previous_;
    // One effect per source, kept so a sound is not cut off when its call returns.
    std::map<std::string, std::unique_ptr<QSoundEffect>> effects_;
};

} // namespace Kelmaride::Platform
