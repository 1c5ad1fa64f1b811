#include "platform/instancelock.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/exception.h"

namespace Kelmaride::Platform {

namespace {

constexpr mode_t kPrivateFolderMode = 0700;
constexpr mode_t kLockFileMode = 0600;

[[noreturn]] void ThrowSystemError(const std::string& what, const std::string& path, int error)
{
    throw Exception(what + " \"" + path + "\": " + std::strerror(error));
}

// A hash keeps any text (URL slashes, colons, non-Latin letters) out of the file name.
std::string HashName(const std::string& name)
{
    constexpr std::uint64_t kFnvOffsetBasis = 0xcbf29ce484222325ULL;
    constexpr std::uint64_t kFnvPrime = 0x100000001b3ULL;
    std::uint64_t hash = kFnvOffsetBasis;
    for (const char c : name) {
        hash ^= static_cast<unsigned char>(c);
        hash *= kFnvPrime;
    }
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

struct RuntimeFolder
{
    std::string path;
    bool isSharedTmp;
};

RuntimeFolder FindRuntimeFolder()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && runtime[0] == '/' && access(runtime, W_OK | X_OK) == 0)
        return {runtime, false};
    return {"/tmp/quorlex-" + std::to_string(getuid()), true};
}

std::string LockFileIn(const std::string& folder, const std::string& name)
{
    return folder + "/quorlex-" + HashName(name) + ".lock";
}

// The /tmp fallback is shared with every user: a folder someone else made (or a symbolic link)
// would let them hold or break our lock, so only our own real folder is accepted.
void EnsurePrivateFolder(const std::string& folder)
{
    if (mkdir(folder.c_str(), kPrivateFolderMode) == 0)
        return;
    const int error = errno;
    if (error != EEXIST)
        ThrowSystemError("Cannot create folder", folder, error);
    struct stat info
    {
    };
    if (lstat(folder.c_str(), &info) != 0)
        ThrowSystemError("Cannot read folder", folder, errno);
    if (!S_ISDIR(info.st_mode) || info.st_uid != getuid())
        throw Exception("Folder \"" + folder + "\" is not a folder of this user");
}

} // namespace

std::string InstanceLock::LockFilePath(const std::string& name)
{
    return LockFileIn(FindRuntimeFolder().path, name);
}

InstanceLock InstanceLock::Create(const std::string& name)
{
    const RuntimeFolder folder = FindRuntimeFolder();
    if (folder.isSharedTmp)
        EnsurePrivateFolder(folder.path);
    // The file is never removed: a process that opened it just before the removal would lock a file
    // no one else can see any more, and two instances would both believe they are the first.
    const std::string path = LockFileIn(folder.path, name);
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, kLockFileMode);
    if (fd < 0)
        ThrowSystemError("Cannot open lock file", path, errno);

    int result;
    do
        result = flock(fd, LOCK_EX | LOCK_NB);
    while (result != 0 && errno == EINTR);
    if (result == 0)
        return InstanceLock(fd, false);

    const int error = errno;
    close(fd);
    if (error == EWOULDBLOCK)
        return InstanceLock(-1, true);
    ThrowSystemError("Cannot lock file", path, error);
}

InstanceLock::InstanceLock(InstanceLock&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), alreadyExisted_(other.alreadyExisted_)
{
}

InstanceLock& InstanceLock::operator=(InstanceLock&& other) noexcept
{
    if (this != &other) {
        Close();
        fd_ = std::exchange(other.fd_, -1);
        alreadyExisted_ = other.alreadyExisted_;
    }
    return *this;
}

InstanceLock::~InstanceLock()
{
    Close();
}

void InstanceLock::Close()
{
    if (fd_ >= 0) {
        close(fd_);
        fd_ = -1;
    }
}

} // namespace Kelmaride::Platform
