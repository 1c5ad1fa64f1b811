#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace Kelmaride::Platform {

enum class FileDurability
{
    // Flushed to the disk before the rename: a power cut leaves the old file or the new one.
    Durable,
    // Not flushed: a file that is made again from its source at every change (a page of the view).
    Replaceable,
};

// How a write here left a file: another writer since changes it.
struct FileStamp
{
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t modifiedNs = 0;

    bool operator==(const FileStamp&) const = default;
};

// The file's stamp now; an empty one when it cannot be read.
FileStamp StampOfFile(const std::string& path);

// Writes the content beside the file and renames it over the file, so a reader never sees half a
// file and a crash leaves the old one; keeps the file's mode. Returns 0, or the errno of the failure.
// The stamp, when asked for, is the new file's.
int ReplaceFileContents(const std::string& path, std::string_view content,
                        FileDurability durability = FileDurability::Durable, FileStamp* written = nullptr);

// Replaces what follows the file's first `keep` bytes by `end`, in place, when the file is still as
// stamped (ESTALE when it is not or is gone, and nothing is written). A write that fails puts the old end back, so
// the file is the old one or the new one; not flushed (a page of the view). Updates the stamp; returns
// 0, or the errno of the failure.
int ReplaceFileEnd(const std::string& path, FileStamp& stamp, std::int64_t keep, std::string_view end);

} // namespace Kelmaride::Platform
