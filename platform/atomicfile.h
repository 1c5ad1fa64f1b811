#pragma once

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

// Writes the content beside the file and renames it over the file, so a reader never sees half a
// file and a crash leaves the old one; keeps the file's mode. Returns 0, or the errno of the failure.
int ReplaceFileContents(const std::string& path, std::string_view content,
                        FileDurability durability = FileDurability::Durable);

} // namespace Kelmaride::Platform
