#include <cstdlib>

#include <QApplication>

#include "app/appconfig.h"
#include "app/quorlexbuilder.h"
#include "app/winmain.h"
#include "comm/http/fastserverdetector.h"
#include "comm/http/httpglobal.h"
#include "crm/crmmanager.h"
#include "platform/commandline.h"
#include "platform/messagebox.h"
#include "platform/qt/cppwebbrowser.h"
#include "platform/qt/qtfontnames.h"
#include "platform/qt/qtidletime.h"
#include "platform/qt/qtmessagebox.h"
#include "platform/qt/qtsound.h"
#include "platform/qt/qtuipump.h"
#include "platform/qt/x11hotkey.h"
#include "platform/text.h"
#include "platform/thread.h"
#include "ui/main/applicationhost.h"

using namespace Kelmaride;

int main(int argc, char** argv)
{
    Platform::SetCommandLine(argc, argv);
    Net::HttpGlobal http;
    Platform::PrepareBrowserEngine();
    QApplication application(argc, argv);
    Platform::SubstituteInterfaceFonts();
    Platform::UiThread uiThread;
    Platform::QtUiPump pump(uiThread);
    Platform::QtMessageBoxPort messageBoxes;
    Platform::X11HotKeyPort hotKeys;
    Platform::QtSoundPort sounds;
    Platform::QtIdleTimePort idleTime;

    // A settings file that cannot be read or written ends the client after saying why.
    Quorlex::AppConfig::SetFailureHandler([](const std::string& message) {
        Platform::ShowMessage(Platform::Utf8ToUtf16(message));
        std::exit(EXIT_FAILURE);
    });

    // The process-wide objects, in start-up order; destroyed in reverse, so the settings files
    // are written back after the log has been closed.
    Quorlex::AppConfig::ConfigSingletons settings;
    Quorlex::TCRMManager crmManager;
    Quorlex::QuorlexBuilder logAccess;
    Quorlex::TFastServerDetector baseUrl;

    Quorlex::ApplicationHost host;
    return Quorlex::WinMain(host);
}
