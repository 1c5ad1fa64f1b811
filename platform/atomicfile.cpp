/*
 * Replaces a file whole or just its end, and reports failure as an errno value, with 0 for
 * success. ReplaceFileContents fills a temporary file and renames it over the target.
 * ReplaceFileEnd writes in place, but only while the file still matches the caller's stamp of
 * device, inode, size and modification time, and it tries to restore the old end after a failed
 * write.
 */
#include "platform/atomicfile.h"

#include <cerrno>
#include <cstdio>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Kelmaride::Platform {

namespace {

constexpr mode_t kNewFileMode = 0644;

// Repeats a positioned read or write until the whole range is done; false on an error or a short end.
template <typename Step> bool WholeRange(std::size_t size, Step step)
{
    for (std::size_t done = 0; done < size;) {
        const ssize_t n = step(done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // A transfer of 0 bytes sets no errno, yet the callers read errno after false.
            if (n == 0)
                errno = EIO;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool WriteAllAt(int fd, std::string_view content, off_t offset)
{
    return WholeRange(content.size(), [&](std::size_t done) {
        return pwrite(fd, content.data() + done, content.size() - done, offset + static_cast<off_t>(done));
    });
}

bool ReadAllAt(int fd, std::string& content, off_t offset)
{
    return WholeRange(content.size(), [&](std::size_t done) {
        return pread(fd, content.data() + done, content.size() - done, offset + static_cast<off_t>(done));
    });
}

FileStamp StampOf(const struct stat& st)
{
    return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
            static_cast<std::int64_t>(st.st_size),
            static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

bool Stamp(int fd, FileStamp& stamp)
{
    struct stat st
    {
    };
    if (fstat(fd, &st) != 0)
        return false;
    stamp = StampOf(st);
    return true;
}

} // namespace

FileStamp StampOfFile(const std::string& path)
{
    struct stat st
    {
    };
    return stat(path.c_str(), &st) == 0 ? StampOf(st) : FileStamp{};
}

int ReplaceFileEnd(const std::string& path, FileStamp& stamp, std::int64_t keep, std::string_view end)
{
    const int fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
    // A missing file is reported like a changed one: the stamp no longer describes it.
    if (fd < 0)
        return errno == ENOENT ? ESTALE : errno;
    FileStamp found;
    // keep may equal the size, which makes the call a plain append.
    if (!Stamp(fd, found) || found != stamp || keep < 0 || keep > found.size) {
        close(fd);
        return ESTALE;
    }
    const auto at = static_cast<off_t>(keep);
    std::string oldEnd(static_cast<std::size_t>(found.size - keep), '\0');
    int failure = 0;
    // The old end is read before anything is written, so that it can be put back.
    if (!ReadAllAt(fd, oldEnd, at)) {
        // Cuts the file only when the new end is shorter. With size 100, keep 60 and 30 new bytes,
        // it writes 60 to 89 and truncates to 90.
        failure = errno;
    } else if (!WriteAllAt(fd, end, at) || (static_cast<std::int64_t>(end.size()) < found.size - keep &&
                                            ftruncate(fd, at + static_cast<off_t>(end.size())) != 0)) {
        // Saved first, since the restoring calls may change errno.
        failure = errno;
        // Back to the old page; when even that fails the stamp no longer matches, and the caller writes
        // the file whole.
        if (WriteAllAt(fd, oldEnd, at) && ftruncate(fd, static_cast<off_t>(found.size)) == 0)
            Stamp(fd, stamp);
        else
            stamp = {};
    }
    if (failure == 0 && !Stamp(fd, stamp))
        failure = errno;
    close(fd);
    return failure;
}

int ReplaceFileContents(const std::string& path, std::string_view content, FileDurability durability,
                        FileStamp* written)
{
    // Placed in the target's directory, so the rename stays on one file system and swaps the file
    // in one step.
    std::string temp = path + ".XXXXXX";
    const int fd = mkstemp(temp.data());
    if (fd < 0)
        return errno;
    struct stat st
    {
    };
    // mkstemp creates the file for its owner alone, so the old file's permissions are carried
    // over.
    const mode_t mode = stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : kNewFileMode;
    // Stops at the first failure, so errno belongs to that step. The sync must precede the rename,
    // or a crash could leave the new name with incomplete content. The stamp stays valid because
    // renaming keeps inode, size and modification time.
    bool ok = fchmod(fd, mode) == 0 && WriteAllAt(fd, content, 0) &&
              (durability == FileDurability::Replaceable || fsync(fd) == 0) &&
              (written == nullptr || Stamp(fd, *written));
    int failure = ok ? 0 : errno;
    // close can report a delayed write error; an earlier failure keeps its own code.
    if (close(fd) != 0 && ok) {
        ok = false;
        failure = errno;
    }
    if (ok && rename(temp.c_str(), path.c_str()) == 0)
        return 0;
    // Still ok here means that the rename itself failed.
    if (ok)
        failure = errno;
    unlink(temp.c_str());
    return failure;
}

} // namespace Kelmaride::Platform
