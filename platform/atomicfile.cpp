#include "platform/atomicfile.h"

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Kelmaride::Platform {

namespace {

constexpr mode_t kNewFileMode = 0644;

bool WriteAll(int fd, std::string_view content)
{
    for (std::size_t written = 0; written < content.size();) {
        const ssize_t n = write(fd, content.data() + written, content.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        written += static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace

int ReplaceFileContents(const std::string& path, std::string_view content, FileDurability durability)
{
    std::string temp = path + ".XXXXXX";
    const int fd = mkstemp(temp.data());
    if (fd < 0)
        return errno;
    struct stat st
    {
    };
    const mode_t mode = stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : kNewFileMode;
    bool ok = fchmod(fd, mode) == 0 && WriteAll(fd, content) &&
              (durability == FileDurability::Replaceable || fsync(fd) == 0);
    int failure = ok ? 0 : errno;
    if (close(fd) != 0 && ok) {
        ok = false;
        failure = errno;
    }
    if (ok && rename(temp.c_str(), path.c_str()) == 0)
        return 0;
    if (ok)
        failure = errno;
    unlink(temp.c_str());
    return failure;
}

} // namespace Kelmaride::Platform
