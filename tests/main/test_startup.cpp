/*
 * Runs the real client executable twice against a temporary home folder and checks that the second
 * process gives up while the first holds the instance lock, and that killing the first frees it.
 * The fixture prepares the folder and points the environment at it before any process starts. The
 * test then follows the processes from outside, polling the lock and the log file until a
 * deadline.
 */
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include "platform/instancelock.h"
#include "support/patience.h"
#include "support/scopedenv.h"
#include "support/tempfolder.h"

extern char** environ;

namespace {

using namespace std::chrono_literals;

// The client refuses a second instance for the same server and version: two real processes.
class StartupProcesses : public ::testing::Test
{
protected:
    StartupProcesses()
    {
        std::filesystem::create_directories(home / "data/chat");
        std::filesystem::create_directories(home / "Language");
        std::ofstream(home / "Language/QuorlexCHS.ini") << "[String]\n";
        std::ofstream(home / "Config.ini") << "[Log]\nWriteLowest=0\n";
    }
    ~StartupProcesses() override
    {
        // Runs before the members are destroyed, so the children are gone before their folder. A
        // child that has already exited keeps its pid until waitpid reaps it.
        for (pid_t pid : children) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }

    pid_t Start(std::vector<std::string> arguments)
    {
        arguments.insert(arguments.begin(), QUORLEX_EXECUTABLE);
        // The pointers refer into the strings of arguments, so the executable is inserted first
        // and the vector is not changed afterwards.
        std::vector<char*> argv;
        for (std::string& a : arguments)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_t pid = 0;
        EXPECT_EQ(posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ), 0);
        children.push_back(pid);
        return pid;
    }

    static bool InstanceRuns() { return Kelmaride::Platform::InstanceLock::Create(kInstanceName).AlreadyExisted(); }

    std::string LogText() const
    {
        // Until a log exists the open fails and the text is empty, so a polling caller just tries
        // again.
        std::ifstream in(home / "log.log", std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }

    // A client starting under a sanitizer on a loaded machine takes its time: wait for the event, not a
    // count of naps.
    template <typename Condition> static bool WaitFor(Condition condition)
    {
        const auto deadline = std::chrono::steady_clock::now() + kEventPatience;
        while (!condition()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(20ms);
        }
        return true;
    }

    static constexpr char kInstanceName[] = "http://chat.quorlex.example/quorlex" QUORLEX_PRODUCT_VERSION;

    // Declared before the two variables below, whose initializers read its path.
    TempFolder home;
    ScopedEnv programFolder{"QUORLEX_HOME", home.Path().c_str()};
    ScopedEnv runtimeFolder{"XDG_RUNTIME_DIR", home.Path().c_str()};
    std::vector<pid_t> children;
};

TEST_F(StartupProcesses, ASecondInstanceForTheSameServerGivesUpAndTheLockDiesWithItsHolder)
{
    const pid_t first = Start({"-debug"});
    // Without this wait either process could take the lock first.
    ASSERT_TRUE(WaitFor(InstanceRuns)) << "the first instance never took its lock";

    Start({"-debug"});
    EXPECT_TRUE(WaitFor([&] {
        return LogText().find("  WinMain   only one instance can be running") != std::string::npos;
    })) << LogText();

    kill(first, SIGKILL);
    waitpid(first, nullptr, 0);
    // Already reaped: the destructor must not signal a pid the system may have reused.
    children.erase(children.begin());
    EXPECT_TRUE(WaitFor([] { return !InstanceRuns(); }));
}

} // namespace
