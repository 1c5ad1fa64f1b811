#include <cstdlib>
#include <exception>
#include <memory>

#include <execinfo.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QEvent>
#include <QtGlobal>

#include "platform/qt/cppwebbrowser.h"

// The browser engine frees some of its own objects with a sized delete of another type; it is not
// ours, and AddressSanitizer would stop the window suites on it. The core suites keep the check.
#if defined(__SANITIZE_ADDRESS__)
extern "C" const char* __asan_default_options()
{
    return "new_delete_type_mismatch=0";
}
#endif

namespace {

// A window suite that ends in std::terminate (a pure virtual call from the browser engine's threads, an
// escaped exception) says where: the run is over, so only what is safe in a dying process is used.
[[noreturn]] void PrintStackAndAbort()
{
    void* frames[64];
    const int count = backtrace(frames, 64);
    static const char heading[] = "std::terminate called from:\n";
    (void)!write(STDERR_FILENO, heading, sizeof heading - 1);
    backtrace_symbols_fd(frames, count, STDERR_FILENO);
    std::abort();
}

[[maybe_unused]] const std::terminate_handler previousTerminate = std::set_terminate(&PrintStackAndAbort);

// Widgets need one QApplication for the whole run; gtest_main owns main(), so an environment makes it.
class QtApplicationEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        // CTest sets this; a binary run by hand must not look for a display either.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        Kelmaride::Platform::PrepareBrowserEngine();
        app_ = std::make_unique<QApplication>(argc_, argv_);
    }

    void TearDown() override
    {
        // What the last test closed with deleteLater, and the engine's own clean-up posted as the last
        // views went, goes before the engine shuts down with the application.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        app_.reset();
    }

private:
    int argc_ = 1;
    char name_[12] = "quorlex_ui";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<QApplication> app_;
};

[[maybe_unused]] const auto* const environment = ::testing::AddGlobalTestEnvironment(new QtApplicationEnvironment);

} // namespace
