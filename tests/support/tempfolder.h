/*
 * Creates a uniquely named folder under the system's temporary path and deletes the tree on
 * destruction; with copying barred, two objects never remove the same folder.
 */
#pragma once

#include <filesystem>
#include <string>

#include <stdlib.h>

// A fresh folder for one test, removed with everything in it afterwards.
class TempFolder
{
public:
    TempFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "quorlex-test-XXXXXX").string();
        // mkdtemp writes the final name over the X's, so it needs a writable buffer.
        path_ = mkdtemp(pattern.data());
    }
    ~TempFolder()
    {
        std::error_code ignored;
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ignored);
        std::filesystem::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& Path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};
