#include "app/appconfig.h"
#include "app/quorlexbuilder.h"
#include "platform/commandline.h"
#include "platform/paths.h"
#include "platform/thread.h"

using namespace Kelmaride;

int main(int argc, char** argv)
{
    Platform::SetCommandLine(argc, argv);
    Platform::UiThread uiThread;

    // The process-wide objects, in start-up order; they are destroyed in reverse, so the settings
    // files are written back after the log has been closed.
    Quorlex::AppConfig::ConfigSingletons settings;
    Quorlex::QuorlexBuilder logAccess;

    Quorlex::AppConfig::Load(Platform::ResolvePath("data\\chat\\Config.ini"));
    return 0;
}
