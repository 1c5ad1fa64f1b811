#include "tools/chatsim/cannedstore.h"

#include <utility>

namespace Kelmaride::ChatSim {

void CannedStore::SetReplies(std::string content)
{
    std::lock_guard lock(mutex_);
    replies_ = std::move(content);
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
    favorites_ = std::move(content);
}

void CannedStore::AddFile(CannedFile file)
{
    std::lock_guard lock(mutex_);
    files_.push_back(std::move(file));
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
    for (const CannedFile& file : files_) {
        inner += "<fuf fid=\"" + EscapeXml(file.fid) + "\" fna=\"" + EscapeXml(file.fna) + "\" fsz=\"" +
                 std::to_string(file.bytes.size()) + "\" oid=\"" + EscapeXml(file.oid) + "\"></fuf>";
    }
    return {kFilesType, tm, {}, inner};
}

std::optional<std::string> CannedStore::FileBytes(const std::string& fid) const
{
    std::lock_guard lock(mutex_);
    for (const CannedFile& file : files_) {
        if (file.fid == fid) {
            return file.bytes;
        }
    }
    return std::nullopt;
}

void CannedStore::SeedDemo()
{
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
                 "<dir na=\"空\"></dir></dir>"
                 "<favor id=\"3\" na=\"A &amp; B\" url=\"javascript:alert(1)\" oid=\"op-demo\"/>");
    AddFile({"f1", "价目表.txt", "价目表 price list\n", "op-demo"});
    AddFile({"f2", "<b>manual</b> & guide.txt", "manual\n", "op-demo"});
}

} // namespace Kelmaride::ChatSim
