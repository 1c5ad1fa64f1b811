#pragma once

#include <string>
#include <string_view>

namespace Kelmaride::Platform {

// Writes the content beside the file and renames it over the file, so a reader never sees half a
// file and a crash leaves the old one; keeps the file's mode. Returns 0, or the errno of the failure.
int ReplaceFileContents(const std::string& path, std::string_view content);

} // namespace Kelmaride::Platform
