/*
 * Checks in a forked child that pinning the process leaves both its running thread and a later one
 * on processor 0 alone, with the verdict passed back as the exit code.
 */
#include "platform/affinity.h"

#include <thread>

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

bool OnlyOnFirstProcessor()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    // Pid 0 means the calling thread, so each thread has to ask for itself.
    return sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) == 1 && CPU_ISSET(0, &set);
}

} // namespace

// In a child process, so the test suite itself keeps every processor.
TEST(Affinity, PinsRunningThreadsAndThoseStartedLater)
{
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        Kelmaride::Platform::PinProcessToFirstProcessor();
        bool laterThreadPinned = false;
        std::thread([&] { laterThreadPinned = OnlyOnFirstProcessor(); }).join();
        _exit(OnlyOnFirstProcessor() && laterThreadPinned ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}
