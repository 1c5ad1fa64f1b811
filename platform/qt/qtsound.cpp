/*
 * Plays waves through QSoundEffect objects cached by source URL, one at a time, with playing_
 * naming the current source. PlayResource and PlayFile first check that the wave exists; a missing
 * one starts the default sound and returns false. Play stops the current effect, then creates or
 * reuses the one for the new source.
 */
#include "platform/qt/qtsound.h"

#include <QFile>
#include <QSoundEffect>
#include <QUrl>

#include "platform/text.h"

namespace Kelmaride::Platform {

namespace {

constexpr char kDefaultWave[] = "default";

std::string DefaultSource()
{
    return "qrc:/sounds/" + std::string(kDefaultWave) + ".wav";
}

} // namespace

QtSoundPort::QtSoundPort() : previous_(InstallSoundPort(this)) {}

QtSoundPort::~QtSoundPort()
{
    InstallSoundPort(previous_);
}

std::string QtSoundPort::ResourcePath(const std::string& name)
{
    // Resource paths are case-sensitive, hence the lower case: "WELCOME" becomes
    // ":/sounds/welcome.wav".
    const std::string path = ":/sounds/" + LowerCaseAscii(name) + ".wav";
    return QFile::exists(QString::fromStdString(path)) ? path : std::string();
}

bool QtSoundPort::PlayResource(const std::string& name)
{
    const std::string path = ResourcePath(name);
    if (path.empty()) {
        PlayDefault();
        return false;
    }
    // "qrc" plus ":/sounds/welcome.wav" gives the URL form "qrc:/sounds/welcome.wav".
    return Play("qrc" + path);
}

bool QtSoundPort::PlayFile(const std::string& path)
{
    if (!QFile::exists(QString::fromStdString(path))) {
        PlayDefault();
        return false;
    }
    return Play(QUrl::fromLocalFile(QString::fromStdString(path)).toString().toStdString());
}

void QtSoundPort::Stop()
{
    // The effect stays in the map, ready to be played again without reloading.
    if (auto found = effects_.find(playing_); found != effects_.end())
        found->second->stop();
    playing_.clear();
}

void QtSoundPort::PlayDefault()
{
    Play("qrc" + ResourcePath(kDefaultWave));
}

bool QtSoundPort::Play(const std::string& source)
{
    Stop();
    std::unique_ptr<QSoundEffect>& effect = effects_[source];
    if (!effect) {
        effect = std::make_unique<QSoundEffect>();
        effect->setSource(QUrl(QString::fromStdString(source)));
        // A file that is there but no wave: the default sound, as for one that is missing.
        QSoundEffect* made = effect.get();
        // Loading can fail after another sound has started; comparing with playing_ ignores such
        // late errors. The default source is excluded so that its own failure does not request it
        // again.
        QObject::connect(made, &QSoundEffect::statusChanged, made, [this, made, source] {
            if (made->status() == QSoundEffect::Error && playing_ == source && source != DefaultSource())
                PlayDefault();
        });
    }
    playing_ = source;
    effect->play();
    return true;
}

} // namespace Kelmaride::Platform
