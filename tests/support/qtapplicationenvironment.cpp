#include <memory>

#include <gtest/gtest.h>

#include <QApplication>
#include <QtGlobal>

#include "platform/qt/cppwebbrowser.h"

namespace {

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

    void TearDown() override { app_.reset(); }

private:
    int argc_ = 1;
    char name_[12] = "quorlex_ui";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<QApplication> app_;
};

[[maybe_unused]] const auto* const environment = ::testing::AddGlobalTestEnvironment(new QtApplicationEnvironment);

} // namespace
