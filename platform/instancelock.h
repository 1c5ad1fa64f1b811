#pragma once

#include <string>

// A named lock that tells whether another instance already runs: a lock file in the user's runtime
// folder, held with flock. The system drops the lock when its holder exits, however it ends.
namespace Kelmaride::Platform {

class InstanceLock
{
public:
    // Takes the lock, or reports that another holder has it (another process, or another lock object
    // of this process). Any text is a valid name. Throws Exception with the system's message when the
    // runtime folder or the lock file cannot be used.
    static InstanceLock Create(const std::string& name);

    // The file that carries the lock of that name: "quorlex-<FNV-1a hash in hex>.lock" in
    // $XDG_RUNTIME_DIR when it is set and writable, else in /tmp/quorlex-<uid>/.
    static std::string LockFilePath(const std::string& name);

    InstanceLock(InstanceLock&& other) noexcept;
    InstanceLock& operator=(InstanceLock&& other) noexcept;
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;
    ~InstanceLock();

    bool AlreadyExisted() const { return alreadyExisted_; }
    // Releases the lock (if held); the file stays, see the implementation.
    void Close();

private:
    InstanceLock(int fd, bool alreadyExisted) : fd_(fd), alreadyExisted_(alreadyExisted) {}

    int fd_ = -1;
    bool alreadyExisted_ = false;
};

} // namespace Kelmaride::Platform
