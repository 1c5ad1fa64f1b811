#pragma once

// The company's canned data as the server keeps it: the canned replies (816) and URLs (827) as
// their list content (what 406 and 407 post), the favourites (834) and the frequently used files
// (847) with the bytes that the download address serves. Thread-safe.

#include <map>
#include <set>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "tools/chatsim/downxml.h"

namespace Kelmaride::ChatSim {

struct CannedFile
{
    std::string fid{};
    std::string fna{};
    std::string bytes{};
    std::string oid{};
};

class CannedStore
{
public:
    static constexpr int kRepliesType = 816;
    static constexpr int kUrlsType = 827;
    static constexpr int kFavoritesType = 834;
    static constexpr int kFilesType = 847;

    // A list's content as the client uploads it: "dir", "faq" or "url" elements without envelope.
    void SetReplies(std::string content);
    void SetUrls(std::string content);
    // "dir" and "favor" elements.
    void SetFavorites(std::string content);
    void AddFile(CannedFile file);
    // A file uploaded as frequently used: stored under a new fid, which is returned.
    std::string AddUploadedFile(std::string fna, std::string bytes);
    // Keeps the files whose fid the "fuf" elements of content list (what 346 posts), in their order.
    void KeepFiles(const std::string& content);

    // The list as a down-message at the time given; "ver" counts the list's changes.
    DownMessage Replies(std::int64_t tm) const;
    DownMessage Urls(std::int64_t tm) const;
    DownMessage Favorites(std::int64_t tm) const;
    DownMessage Files(std::int64_t tm) const;
    // The stored bytes of a file; none for an unknown fid.
    std::optional<std::string> FileBytes(const std::string& fid) const;

    // Replies, URLs, favourites and files with Chinese and hostile names, for the demo.
    void SeedDemo();

private:
    mutable std::mutex mutex_;
    std::string replies_;
    std::string urls_;
    std::string favorites_;
    int repliesVersion_ = 0;
    int urlsVersion_ = 0;
    std::vector<CannedFile> files_;
    int uploadedFiles_ = 0;
};

} // namespace Kelmaride::ChatSim
