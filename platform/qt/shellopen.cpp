/*
 * Opens a URL through the installed port or, without one, the desktop's own service, and reports
 * the outcome as a shell-style number.
 */
#include "platform/qt/shellopen.h"

#include <QDesktopServices>
#include <QString>
#include <QUrl>

namespace Kelmaride::Platform {

namespace {

constexpr int kShellOpened = 33;
constexpr int kShellFailed = 0;

// Not owned: an installed port must stay alive until it is replaced.
ShellOpenPort* installed = nullptr;

} // namespace

ShellOpenPort* InstallShellOpenPort(ShellOpenPort* port)
{
    ShellOpenPort* previous = installed;
    installed = port;
    return previous;
}

int ShellOpen(const std::string& url)
{
    const bool opened = installed != nullptr
                            ? installed->Open(url)
                            : QDesktopServices::openUrl(QUrl::fromUserInput(QString::fromStdString(url)));
    return opened ? kShellOpened : kShellFailed;
}

} // namespace Kelmaride::Platform
