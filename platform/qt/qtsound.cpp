#include "platform/qt/qtsound.h"

#include <QFile>
#include <QSoundEffect>
#include <QUrl>

#include "platform/text.h"

namespace Kelmaride::Platform {

QtSoundPort::QtSoundPort() : previous_(InstallSoundPort(this)) {}

QtSoundPort::~QtSoundPort()
{
    InstallSoundPort(previous_);
}

std::string QtSoundPort::ResourcePath(const std::string& name)
{
    const std::string path = ":/sounds/" + LowerCaseAscii(name) + ".wav";
    return QFile::exists(QString::fromStdString(path)) ? path : std::string();
}

bool QtSoundPort::PlayResource(const std::string& name)
{
    const std::string path = ResourcePath(name);
    return !path.empty() && Play("qrc" + path);
}

bool QtSoundPort::PlayFile(const std::string& path)
{
    if (!QFile::exists(QString::fromStdString(path)))
        return false;
    return Play(QUrl::fromLocalFile(QString::fromStdString(path)).toString().toStdString());
}

bool QtSoundPort::Play(const std::string& source)
{
    std::unique_ptr<QSoundEffect>& effect = effects_[source];
    if (!effect) {
        effect = std::make_unique<QSoundEffect>();
        effect->setSource(QUrl(QString::fromStdString(source)));
    }
    effect->play();
    return true;
}

} // namespace Kelmaride::Platform
