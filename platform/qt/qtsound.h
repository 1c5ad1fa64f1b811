#pragma once

#include <map>
#include <memory>
#include <string>

#include "platform/sound.h"

class QSoundEffect;

namespace Kelmaride::Platform {

// Sounds through Qt Multimedia, played asynchronously on the UI thread, one at a time. The built-in
// waves are Qt resources ":/sounds/<name in lower case>.wav"; a sound that is not there plays the
// built-in "default" wave instead. Installed for its lifetime; a desktop without an audio device
// simply stays silent.
class QtSoundPort : public SoundPort
{
public:
    QtSoundPort();
    ~QtSoundPort() override;
    QtSoundPort(const QtSoundPort&) = delete;
    QtSoundPort& operator=(const QtSoundPort&) = delete;

    bool PlayResource(const std::string& name) override;
    bool PlayFile(const std::string& path) override;
    void Stop() override;

    // The source of the sound last started ("qrc:/sounds/..." or a file URL); empty once stopped.
    std::string Playing() const { return playing_; }

    // The resource path of a built-in wave; empty when there is none of that name.
    static std::string ResourcePath(const std::string& name);

private:
    bool Play(const std::string& source);
    void PlayDefault();

    SoundPort* previous_;
    // One effect per source, kept so a sound is not cut off when its call returns.
    std::map<std::string, std::unique_ptr<QSoundEffect>> effects_;
    std::string playing_;
};

} // namespace Kelmaride::Platform
