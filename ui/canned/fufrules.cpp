/*
 * Decides whether a file may join the frequently used files and prepares what a deletion sends.
 * The functions keep no state: the dialog passes in its list, and none of them changes it.
 */
#include "ui/canned/fufrules.h"

#include <filesystem>
#include <fstream>
#include <system_error>

namespace Kelmaride::Quorlex::FufRules {

std::optional<std::int64_t> ReadableFileSize(const std::string& path)
{
    std::error_code error;
    // With the error code a missing or unreachable path gives false and does not throw. Folders
    // stop here too.
    if (!std::filesystem::is_regular_file(path, error))
        return std::nullopt;
    // Opened at its end, so the read position is the size.
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    if (!file)
        return std::nullopt;
    const std::streamoff size = file.tellg();
    if (size < 0)
        return std::nullopt;
    return static_cast<std::int64_t>(size);
}

bool HasRoom(const FUF& list)
{
    return list.items.Count() < kMaxFiles;
}

AddCheck CheckFile(const FUF& list, const std::string& path)
{
    // Cheap checks come first; the disk is touched only for a new name in a list with room. With
    // 10 files the answer is TooMany, whatever the path.
    if (!HasRoom(list))
        return AddCheck::TooMany;
    const std::string name = FileNameOf(path);
    for (std::size_t index = 0; index < list.items.Count(); ++index) {
        if (list.items.GetItem(index)->fna == name)
            return AddCheck::Duplicate;
    }
    const std::optional<std::int64_t> size = ReadableFileSize(path);
    if (!size)
        return AddCheck::Unreadable;
    // A file of exactly the limit still passes.
    return *size > kMaxFileBytes ? AddCheck::TooLarge : AddCheck::Ok;
}

std::string DeleteContent(const FUF& list, std::size_t index)
{
    FUF remaining;
    remaining.Assign(&list);
    // An index past the end removes nothing, and the whole list is written.
    if (index < remaining.items.Count())
        remaining.items.DeleteAt(index);
    return remaining.ItemsToXml();
}

std::optional<std::size_t> IndexOfFile(const FUF& list, const std::string& fileId)
{
    for (std::size_t index = 0; index < list.items.Count(); ++index) {
        if (list.items.GetItem(index)->fid == fileId)
            return index;
    }
    return std::nullopt;
}

} // namespace Kelmaride::Quorlex::FufRules
