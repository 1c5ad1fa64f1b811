#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "comm/down/fuf.h"
#include "comm/up/pushfile.h"

namespace Kelmaride::Quorlex {

// The rules of the frequently-used-files dialog, without windows.
namespace FufRules {

inline constexpr std::size_t kMaxFiles = 10;
inline constexpr std::int64_t kMaxFileBytes = PushFile::kMaxSentFileBytes;

// The name a chosen file is listed and sent by.
inline constexpr auto FileNameOf = &PushFile::FileNameOf;

enum class AddCheck
{
    Ok,
    TooMany,    // the list is full
    Duplicate,  // a listed file has the same name (letter case counts)
    Unreadable, // the file cannot be opened
    TooLarge,
};

// The size of a regular file that opens for reading; none otherwise.
std::optional<std::int64_t> ReadableFileSize(const std::string& path);
// Whether the list has room for one more file.
bool HasRoom(const FUF& list);
// The check of a chosen file against the list, in the dialog's order.
AddCheck CheckFile(const FUF& list, const std::string& path);
// The list that is to remain after the file at index goes, as the deletion sends it; the list itself
// stays whole.
std::string DeleteContent(const FUF& list, std::size_t index);
// Where the list holds the file of that id; none when it holds it no more.
std::optional<std::size_t> IndexOfFile(const FUF& list, const std::string& fileId);

} // namespace FufRules

} // namespace Kelmaride::Quorlex
