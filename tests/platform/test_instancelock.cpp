/*
 * Checks a named lock that tells its creator whether the name was already taken, within one
 * process and between processes. The tests create locks by name, look at AlreadyExisted, and then
 * close, move or destroy the objects to see when the name becomes free. Where a second process is
 * needed, a forked child takes a plain flock on the file from LockFilePath and answers through a
 * pipe, so the lock file itself is the meeting point. The environment variable XDG_RUNTIME_DIR is
 * shared by the whole process, so it is set before each test and restored after it.
 */
#include "platform/instancelock.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/exception.h"

namespace Kelmaride::Platform {
namespace {

namespace fs = std::filesystem;

// Every test gets its own runtime folder, so runs in parallel (and stale lock files) never meet.
class InstanceLockTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Saved before the assertion below, because TearDown runs even when SetUp fails. The flag
        // is kept apart from the text since an unset variable and an empty one must be restored
        // differently, and the text is copied because setenv may invalidate the pointer.
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        hadRuntime_ = runtime != nullptr;
        savedRuntime_ = runtime ? runtime : "";
        // mkdtemp writes the chosen name over the X characters, so this must be a writable array
        // and not a pointer to a literal.
        char folder[] = "/tmp/quorlex-locktest-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr) << std::strerror(errno);
        folder_ = folder;
        setenv("XDG_RUNTIME_DIR", folder_.c_str(), 1);
    }

    void TearDown() override
    {
        if (hadRuntime_)
            setenv("XDG_RUNTIME_DIR", savedRuntime_.c_str(), 1);
        else
            unsetenv("XDG_RUNTIME_DIR");
        // With an error_code, remove_all reports a failed cleanup instead of throwing out of
        // TearDown.
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }

    std::string folder_;

private:
    bool hadRuntime_ = false;
    std::string savedRuntime_;
};

// The temporary lock lives until the end of the return statement. If the name was free, this call
// takes it for a moment and gives it up again, so asking does not change a later answer.
bool IsHeld(const std::string& name)
{
    return InstanceLock::Create(name).AlreadyExisted();
}

TEST_F(InstanceLockTest, AnyTextNamesItsOwnLock)
{
    // Characters that have a meaning in paths, text outside ASCII and an empty name must all work.
    // The first two differ in the last digit alone, so a scheme that cuts off the end of a name
    // would make them collide.
    const std::string names[] = {
        "https://chat.example.com/6.1.0.1",
        "https://chat.example.com/6.1.0.2",
        "http://客服.例子.中国:8080/服务 6.1.0.1",
        "C:\\Program Files\\*?<>|\"",
        "",
    };
    // The locks stay in the vector to the end. Its growth relocates the earlier ones, and the last
    // loop expects them to be held still.
    std::vector<InstanceLock> locks;
    std::set<std::string> paths;
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        locks.push_back(InstanceLock::Create(name));
        EXPECT_FALSE(locks.back().AlreadyExisted());
        const fs::path path = InstanceLock::LockFilePath(name);
        // The file must lie directly in the runtime folder: a slash in the name may not lead into
        // a subfolder.
        EXPECT_EQ(path.parent_path(), folder_);
        EXPECT_TRUE(fs::is_regular_file(path));
        paths.insert(path);
    }
    EXPECT_EQ(paths.size(), std::size(names));
    for (const std::string& name : names)
        EXPECT_TRUE(IsHeld(name)) << name;
}

TEST_F(InstanceLockTest, SecondLockOfOneProcessFindsTheFirst)
{
    // Both objects belong to one process, so the lock must tell its holders apart by object and
    // not by process.
    InstanceLock first = InstanceLock::Create("server 6.1");
    ASSERT_FALSE(first.AlreadyExisted());
    {
        InstanceLock second = InstanceLock::Create("server 6.1");
        EXPECT_TRUE(second.AlreadyExisted());
        second.Close();
    }
    // Neither the second object's Close nor its destruction releases the first one's lock.
    EXPECT_TRUE(IsHeld("server 6.1"));

    // A repeated Close must do no harm, and the name is free afterwards.
    first.Close();
    first.Close();
    EXPECT_FALSE(IsHeld("server 6.1"));
}

TEST_F(InstanceLockTest, MovingKeepsTheLockAndAssigningReleasesTheOldOne)
{
    InstanceLock a = InstanceLock::Create("a");
    {
        InstanceLock moved(std::move(a));
        // The moved-from object must be usable again. From here `moved` holds "a" and `a` holds
        // "b".
        a = InstanceLock::Create("b");
        EXPECT_TRUE(IsHeld("a"));
        EXPECT_TRUE(IsHeld("b"));

        // Taking over "b" has to release "a". At the end of the block `moved` gives up "b", while
        // the emptied `a` lives on and must not keep it held.
        moved = std::move(a);
        EXPECT_FALSE(IsHeld("a"));
        EXPECT_TRUE(IsHeld("b"));
    }
    EXPECT_FALSE(IsHeld("b"));
}

TEST_F(InstanceLockTest, FileThatCannotBeOpenedThrowsWithTheSystemMessage)
{
    // A folder in the place of the lock file makes opening it for writing fail with EISDIR, even
    // for root, whom permission bits would not stop.
    ASSERT_EQ(mkdir(InstanceLock::LockFilePath("blocked").c_str(), 0700), 0);
    try {
        InstanceLock::Create("blocked");
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_NE(e.Message().find(std::strerror(EISDIR)), std::string::npos) << e.Message();
    }
}

TEST_F(InstanceLockTest, UnusableRuntimeFolderFallsBackToAPrivateTmpFolder)
{
    // This folder is shared by all runs of the same user, unlike the one from SetUp, so the
    // process id in the lock name keeps parallel runs apart.
    const std::string fallback = "/tmp/quorlex-" + std::to_string(getuid());
    const std::string name = "fallback test " + std::to_string(getpid());
    const char* settings[] = {nullptr, "", "relative/run", "/nonexistent/quorlex-run"};
    for (const char* setting : settings) {
        SCOPED_TRACE(setting ? setting : "(unset)");
        if (setting)
            setenv("XDG_RUNTIME_DIR", setting, 1);
        else
            unsetenv("XDG_RUNTIME_DIR");
        const std::string path = InstanceLock::LockFilePath(name);
        EXPECT_EQ(fs::path(path).parent_path(), fallback);
        InstanceLock lock = InstanceLock::Create(name);
        EXPECT_FALSE(lock.AlreadyExisted());
        struct stat info
        {
        };
        // lstat does not follow links, so a symbolic link in place of the folder would fail the
        // S_ISDIR check.
        ASSERT_EQ(lstat(fallback.c_str(), &info), 0);
        EXPECT_TRUE(S_ISDIR(info.st_mode));
        EXPECT_EQ(info.st_mode & 0777, 0700u);
        EXPECT_EQ(info.st_uid, getuid());
        lock.Close();
        // TearDown removes only the test's own folder, so the lock file in the shared one has to
        // go here.
        unlink(path.c_str());
    }
}

// The child only makes system calls between fork and _exit: the test binary may have other threads.
class Child
{
public:
    // The child takes the lock file with a plain flock, reports on `ready` and waits for `release` to close.
    static Child HoldLock(const std::string& path)
    {
        // `ready` carries one byte from child to parent. `release` never carries data: closing its
        // write end is the signal.
        int ready[2];
        int release[2];
        if (pipe(ready) != 0 || pipe(release) != 0)
            return Child(-1, -1, -1);
        const pid_t pid = fork();
        if (pid == 0) {
            // The child must drop its copy of the write end of `release`, or its read below would
            // never see the end of the pipe.
            close(ready[0]);
            close(release[1]);
            const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
            const char locked = (fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0) ? '1' : '0';
            if (write(ready[1], &locked, 1) != 1)
                _exit(2);
            char ignored;
            while (read(release[0], &ignored, 1) < 0 && errno == EINTR) {
            }
            // _exit skips the exit handlers and the flushing of output buffers that the child
            // copied from the test process.
            _exit(0);
        }
        // Without this, ReadReport would block forever if the child died before reporting, because
        // the parent itself would keep the pipe open.
        close(ready[1]);
        close(release[0]);
        return Child(pid, ready[0], release[1]);
    }

    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    // The source is left with -1 everywhere, so its destructor neither kills the child nor closes
    // the pipes.
    Child(Child&& other) noexcept : pid_(other.pid_), ready_(other.ready_), release_(other.release_)
    {
        other.pid_ = other.ready_ = other.release_ = -1;
    }
    ~Child()
    {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            Wait();
        }
        CloseFd(ready_);
        CloseFd(release_);
    }

    bool Started() const { return pid_ > 0; }
    // '1' when the child holds the lock, '0' when it could not take it.
    char ReadReport()
    {
        // Stays 0 when the pipe ends without a byte, which matches neither '1' nor '0'.
        char report = 0;
        while (read(ready_, &report, 1) < 0 && errno == EINTR) {
        }
        return report;
    }
    void LetExit() { CloseFd(release_); }
    // Call it only after Started() returned true and before Wait: with -1, kill would address
    // every process the user may signal.
    void Kill() { kill(pid_, SIGKILL); }
    int Wait()
    {
        int status = 0;
        while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        // Once the child is reaped the system may reuse its id, so the destructor must not signal
        // it any more.
        pid_ = -1;
        return status;
    }

private:
    Child(pid_t pid, int ready, int release) : pid_(pid), ready_(ready), release_(release) {}
    // Takes a reference so that the stored descriptor becomes -1. LetExit followed by the
    // destructor then closes it once.
    static void CloseFd(int& fd)
    {
        if (fd >= 0)
            close(fd);
        fd = -1;
    }

    pid_t pid_;
    int ready_;
    int release_;
};

TEST_F(InstanceLockTest, LockOfAnotherProcessEndsWithThatProcess)
{
    const std::string name = "https://chat.example.com/ 6.1.0.1";
    // Both rounds use one name, so the second also shows that the first left the lock free.
    for (const bool killed : {false, true}) {
        SCOPED_TRACE(killed ? "child killed" : "child exits");
        Child child = Child::HoldLock(InstanceLock::LockFilePath(name));
        ASSERT_TRUE(child.Started()) << std::strerror(errno);
        // Waiting for the report makes sure that the child has the lock before the name is probed.
        ASSERT_EQ(child.ReadReport(), '1');

        EXPECT_TRUE(IsHeld(name));

        if (killed)
            child.Kill();
        else
            child.LetExit();
        const int status = child.Wait();
        EXPECT_EQ(killed, WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
        EXPECT_FALSE(IsHeld(name));
    }
}

TEST_F(InstanceLockTest, LockIsSeenByAnotherProcess)
{
    const std::string name = "server 6.1";
    InstanceLock lock = InstanceLock::Create(name);
    ASSERT_FALSE(lock.AlreadyExisted());

    Child child = Child::HoldLock(InstanceLock::LockFilePath(name));
    ASSERT_TRUE(child.Started()) << std::strerror(errno);
    // The child is still waiting for `release` at this point; its destructor kills and reaps it.
    EXPECT_EQ(child.ReadReport(), '0');
}

// A program the client starts (a browser, an updater) must not keep the lock after the client ends.
TEST_F(InstanceLockTest, StartedProgramDoesNotInheritTheLock)
{
    const std::string name = "server 6.1";
    InstanceLock lock = InstanceLock::Create(name);
    ASSERT_FALSE(lock.AlreadyExisted());

    // The pipe closes itself when exec succeeds; a byte on it means exec failed.
    int execReport[2];
    ASSERT_EQ(pipe2(execReport, O_CLOEXEC), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0) << std::strerror(errno);
    if (pid == 0) {
        close(execReport[0]);
        execl("/bin/sleep", "sleep", "30", static_cast<char*>(nullptr));
        const char failed = 'x';
        (void)!write(execReport[1], &failed, 1);
        _exit(127);
    }
    // The parent's own write end has to be closed, or the read below would not end after a
    // successful exec.
    close(execReport[1]);
    char report;
    ssize_t got;
    while ((got = read(execReport[0], &report, 1)) < 0 && errno == EINTR) {
    }
    close(execReport[0]);

    // The end of the pipe means that sleep is running. A lock descriptor inherited by it would
    // keep the name held after Close, and 30 seconds is ample time to notice.
    if (got == 0) {
        lock.Close();
        EXPECT_FALSE(IsHeld(name));
    } else {
        ADD_FAILURE() << "could not start /bin/sleep";
    }
    kill(pid, SIGKILL);
    int status;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
}

} // namespace
} // namespace Kelmaride::Platform
