/*
 * Holds the simulator's canned replies, web addresses, favorites and files in memory and turns
 * each into a message for the client on request. The setters and readers share one mutex, so tests
 * or tools may change the content while it is being served. The first three are stored as ready
 * XML and sent as given, while files are stored as plain values and written as XML when asked for.
 */
#include "tools/chatsim/cannedstore.h"

#include <algorithm>
#include <string_view>
#include <utility>

namespace Kelmaride::ChatSim {

void CannedStore::SetReplies(std::string content)
{
    std::lock_guard lock(mutex_);
    replies_ = std::move(content);
    // The version rises under the same lock as the content, so a reader never gets new content
    // with an old version. It also rises when the content is unchanged.
    ++repliesVersion_;
}

void CannedStore::SetUrls(std::string content)
{
    std::lock_guard lock(mutex_);
    urls_ = std::move(content);
    ++urlsVersion_;
}

void CannedStore::SetFavorites(std::string content)
{
    std::lock_guard lock(mutex_);
    // Favorites carry no version, so there is no counter to raise.
    favorites_ = std::move(content);
}

void CannedStore::AddFile(CannedFile file)
{
    std::lock_guard lock(mutex_);
    // A repeated fid is not refused. FileBytes then returns the file that was added first.
    files_.push_back(std::move(file));
}

namespace {

// The "fid" of every "fuf" element, reading the attributes one by one so that a value never passes
// for a name.
std::set<std::string> ListedFids(std::string_view content)
{
    std::set<std::string> fids;
    // For the element <fuf fid='u1' fna="fid=x"> the first pass reads the name fid and the value
    // u1. The next one takes fid=x as the value of fna and skips it whole.
    for (std::size_t at = content.find("<fuf"); at != std::string_view::npos; at = content.find("<fuf", at)) {
        at += 4;
        while (at < content.size() && content[at] != '>') {
            const std::size_t equals = content.find('=', at);
            // Malformed text ends the reading, and the fids found so far are returned.
            if (equals == std::string_view::npos || equals + 1 >= content.size())
                return fids;
            const char quote = content[equals + 1];
            const std::size_t end = content.find(quote, equals + 2);
            if ((quote != '\'' && quote != '"') || end == std::string_view::npos)
                return fids;
            std::string_view name = content.substr(at, equals - at);
            // For a name of blanks only, the search returns npos. The cap at the name's size keeps
            // remove_prefix in range.
            name.remove_prefix(std::min(name.find_first_not_of(' '), name.size()));
            // Values are unescaped because the stored fids they are compared with are plain text.
            if (name == "fid")
                fids.insert(UnescapeXml(content.substr(equals + 2, end - equals - 2)));
            at = content.find_first_not_of(' ', end + 1);
            if (at == std::string_view::npos)
                return fids;
        }
    }
    return fids;
}

} // namespace

std::string CannedStore::AddUploadedFile(std::string fna, std::string bytes)
{
    std::lock_guard lock(mutex_);
    // Gives u1, u2 and so on. The counter is not lowered when files are dropped, so a fid is not
    // given out twice.
    std::string fid = "u" + std::to_string(++uploadedFiles_);
    files_.push_back({fid, std::move(fna), std::move(bytes), {}});
    return fid;
}

void CannedStore::KeepFiles(const std::string& content)
{
    // The text is read before the lock is taken, as this needs no shared state. A text that lists
    // no file removes them all.
    const std::set<std::string> kept = ListedFids(content);
    std::lock_guard lock(mutex_);
    std::erase_if(files_, [&](const CannedFile& file) { return !kept.contains(file.fid); });
}

DownMessage CannedStore::Replies(std::int64_t tm) const
{
    std::lock_guard lock(mutex_);
    return {kRepliesType, tm, {{"ver", std::to_string(repliesVersion_)}}, replies_};
}

DownMessage CannedStore::Urls(std::int64_t tm) const
{
    std::lock_guard lock(mutex_);
    return {kUrlsType, tm, {{"ver", std::to_string(urlsVersion_)}}, urls_};
}

DownMessage CannedStore::Favorites(std::int64_t tm) const
{
    std::lock_guard lock(mutex_);
    return {kFavoritesType, tm, {}, favorites_};
}

DownMessage CannedStore::Files(std::int64_t tm) const
{
    std::lock_guard lock(mutex_);
    std::string inner;
    // Each value is escaped here because files are stored as plain text. The size counts bytes,
    // not characters, so manual with its newline gives 7.
    for (const CannedFile& file : files_) {
        inner += "<fuf fid=\"" + EscapeXml(file.fid) + "\" fna=\"" + EscapeXml(file.fna) + "\" fsz=\"" +
                 std::to_string(file.bytes.size()) + "\" oid=\"" + EscapeXml(file.oid) + "\"></fuf>";
    }
    return {kFilesType, tm, {}, inner};
}

std::optional<std::string> CannedStore::FileBytes(const std::string& fid) const
{
    std::lock_guard lock(mutex_);
    // Returns a copy, so the caller needs no lock. An unknown fid gives nullopt, which differs
    // from the empty string of an empty file.
    for (const CannedFile& file : files_) {
        if (file.fid == fid) {
            return file.bytes;
        }
    }
    return std::nullopt;
}

void CannedStore::SeedDemo()
{
    // The setters lock the mutex themselves, so it must not be held here. The samples include
    // nested and empty folders and names with escaped markup.
    SetReplies("<faq id=\"1\" ft=\"问候\" oid=\"op-demo\">您好，欢迎光临！请问有什么可以帮您？</faq>"
               "<faq id=\"2\" ft=\"告别\" oid=\"op-demo\">感谢您的咨询，再见！</faq>"
               "<dir na=\"售后 &amp; 退款\">"
               "<faq id=\"3\" ft=\"退款时间\" oid=\"op-demo\">退款将在3个工作日内到账。</faq>"
               "<faq id=\"4\" ft=\"&lt;b&gt;not bold&lt;/b&gt;\" oid=\"op-demo\">&lt;script&gt;alert(1)&lt;/script&gt;"
               " stays text</faq>"
               "<dir na=\"物流\"><faq id=\"5\" ft=\"发货\" oid=\"op-demo\">订单将于今天发货。</faq></dir>"
               "</dir><dir na=\"空目录\"></dir>");
    SetUrls("<url id=\"1\" na=\"首页\" oid=\"op-demo\">http://www.example.com/</url>"
            "<dir na=\"帮助 &quot;FAQ&quot;\"><url id=\"2\" na=\"退货政策 &lt;&amp;&gt;\" oid=\"op-demo\">"
            "http://www.example.com/help?a=1&amp;b=2</url></dir>");
    SetFavorites("<dir na=\"常用网站\"><favor id=\"1\" na=\"示例\" url=\"http://www.example.com/\" oid=\"op-demo\"/>"
                 "<favor id=\"2\" na=\"no scheme\" url=\"www.example.org\" oid=\"op-demo\"/>"
                 "<dir na=\"空\"></dir>"
                 "<dir na=\"工具\"><dir na=\"搜索 &amp; 地图\">"
                 "<favor id=\"4\" na=\"地图\" url=\"https://maps.example.com/\" oid=\"op-demo\"/></dir>"
                 "<favor id=\"5\" na=\"翻译\" url=\"http://translate.example.com/\" oid=\"op-demo\"/></dir></dir>"
                 "<favor id=\"3\" na=\"A &amp; B\" url=\"javascript:alert(1)\" oid=\"op-demo\"/>");
    // Files are appended while the three texts are replaced, so a second call would list f1 and f2
    // twice.
    AddFile({"f1", "价目表.txt", "价目表 price list\n", "op-demo"});
    AddFile({"f2", "<b>manual</b> & guide.txt", "manual\n", "op-demo"});
}

} // namespace Kelmaride::ChatSim
