/*
 * Checks how lists that arrive from the server as XML are held, announced, cached on disk for each
 * company and read back. The tests parse a message, pass it to the agent's handler and look at the
 * held list, its version, the events or the files under the fixture's folder. The company ID is
 * part of the cache file's name, so it has to be set before a message is handled. A cache read
 * returns 1 on success and 0 otherwise.
 */
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "comm/down/cannedurl.h"
#include "comm/down/faq.h"
#include "comm/down/favor.h"
#include "comm/down/fuf.h"
#include "support/files.h"
#include "dispatchfixture.h"

namespace {

using namespace DispatchTesting;
using Strings = std::vector<std::string>;

constexpr std::int32_t kFaq = Quorlex::BusinessAgent::CACHE_KIND_FAQ;
constexpr std::int32_t kUrls = Quorlex::BusinessAgent::CACHE_KIND_CANNEDURL;

// Wraps the body in the root element and converts it to UTF-16 for the parser. Nothing is checked
// here, so a mistake in a body shows only in the later expectations.
template <class Message> std::unique_ptr<Message> Parsed(const std::string& body)
{
    auto message = std::make_unique<Message>();
    message->LoadFromXml(Platform::Utf8ToUtf16("<content>" + body + "</content>"));
    return message;
}

std::unique_ptr<Quorlex::FAQ> Replies(const std::string& ver, const std::string& title)
{
    // The title sits in double quotes, so it may contain apostrophes but no double quote, raw
    // ampersand or "<". The Chinese text, the escaped ampersand and the nested folder make the
    // later round trip cover encoding, escaping and depth.
    return Parsed<Quorlex::FAQ>("<msg tp='816' tm='1' ver='" + ver + "'><faq id='1' ft=\"" + title +
                                "\" oid='2'>你好 &amp; welcome</faq><dir na='more'><faq id='2' ft='b' oid='2'>x</faq></dir></msg>");
}

class CannedDataTest : public DispatchTest
{
protected:
    // With this ID the reply cache is named "1000faq.cache".
    CannedDataTest() { agent.SetCompanyID("1000"); }

    std::filesystem::path CacheFile(const std::string& name) const
    {
        return std::filesystem::path(folder.Path()) / "Cache" / name;
    }
};

TEST_F(CannedDataTest, ATreeFromTheServerIsHeldAnnouncedAndCachedAndReadBackAtTheNextStart)
{
    // Nothing is cached yet, so the read returns 0, but it does create the Cache folder.
    EXPECT_EQ(agent.Read_Cache_FaqUrlFavorOperatorDepartment(kFaq), 0);
    EXPECT_TRUE(std::filesystem::is_directory(std::filesystem::path(folder.Path()) / "Cache"));
    EXPECT_EQ(agent.GetFaqVersion(), "-1");
    EXPECT_EQ(agent.GetCannedUrlVersion(), "-1");
    EXPECT_TRUE(events.Take().empty());

    // Handling the message also writes the cache file; the test makes no separate call to save.
    agent.LMDownMessageHandler(Replies("7", "Hi 'there'"));
    ASSERT_NE(agent.GetFAQTree(), nullptr);
    EXPECT_EQ(agent.GetFaqVersion(), "7");
    EXPECT_EQ(events.Take(), (Strings{"OnDownMessage(_)", "OnFAQChanged(_)"}));
    ASSERT_TRUE(std::filesystem::exists(CacheFile("1000faq.cache")));

    // The next start: a fresh agent of the same company reads what the last one cached.
    Quorlex::BusinessAgent next;
    next.SetCompanyID("1000");
    int announced = 0;
    // The fixture's recorder listens to the other agent, so this one counts its own announcements.
    next.OnFAQChanged = [&](const std::shared_ptr<const Quorlex::FAQ>&) { ++announced; };
    EXPECT_EQ(next.Read_Cache_FaqUrlFavorOperatorDepartment(kFaq), 1);
    EXPECT_EQ(announced, 1);
    EXPECT_EQ(next.GetFaqVersion(), "7");
    EXPECT_EQ(next.GetFAQTree()->ToXml(), agent.GetFAQTree()->ToXml());

    // A missing canned-URL cache asks for both trees in full.
    EXPECT_EQ(next.Read_Cache_FaqUrlFavorOperatorDepartment(kUrls), 0);
    // The version was "7" a moment ago: the failed read of the URL cache resets the reply version
    // too.
    EXPECT_EQ(next.GetFaqVersion(), "-1");
}

TEST_F(CannedDataTest, ABrokenCacheFileLeavesTheHeldTreeAndAsksForTheWholeTree)
{
    agent.LMDownMessageHandler(Replies("7", "Hi"));
    const std::shared_ptr<const Quorlex::FAQ> held = agent.GetFAQTree();
    events.Take();
    // The text breaks off inside a tag, so the file exists but can't be parsed.
    WriteFile(CacheFile("1000faq.cache").string(), "<content><msg tp='816'");
    EXPECT_EQ(agent.Read_Cache_FaqUrlFavorOperatorDepartment(kFaq), 0);
    // Compares pointers, so even an equal but newly built tree would fail.
    EXPECT_EQ(agent.GetFAQTree(), held);
    EXPECT_EQ(agent.GetFaqVersion(), "-1");
    EXPECT_EQ(events.Take(), Strings{});
}

TEST_F(CannedDataTest, CompaniesKeepTheirOwnCachesAndAnIdThatCannotNameAFileWritesNothing)
{
    agent.LMDownMessageHandler(Parsed<Quorlex::CannedUrl>(
        "<msg tp='827' tm='1' ver='3'><url id='1' na='home' oid='2'>http://a/</url></msg>"));
    // The ID at the time of handling decides the file name, so the second list gets its own file.
    agent.SetCompanyID("2000");
    agent.LMDownMessageHandler(Parsed<Quorlex::CannedUrl>("<msg tp='827' tm='2' ver='4'></msg>"));
    EXPECT_TRUE(std::filesystem::exists(CacheFile("1000cannedUrl.cache")));
    EXPECT_TRUE(std::filesystem::exists(CacheFile("2000cannedUrl.cache")));

    // Joined to the Cache folder unchecked, this ID would lead one level up to
    // "evilcannedUrl.cache", the very path looked at below.
    agent.SetCompanyID("../evil");
    EXPECT_EQ(agent.Save_Cache_FaqUrlFavorOperatorDepartment(kUrls), 0);
    EXPECT_EQ(agent.Read_Cache_FaqUrlFavorOperatorDepartment(kUrls), 0);
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(folder.Path()) / "evilcannedUrl.cache"));
}

// The windows keep what they show: a list replaced in the agent stays whole while a window holds it.
TEST_F(CannedDataTest, ListsHandedToTheWindowsOutliveTheirReplacement)
{
    std::shared_ptr<const Quorlex::Favor> shownFavor;
    std::shared_ptr<const Quorlex::FUF> shownFiles;
    agent.OnFavorChanged = [&](const std::shared_ptr<const Quorlex::Favor>& favor) { shownFavor = favor; };
    agent.OnFUF = [&](const std::shared_ptr<const Quorlex::FUF>& files) { shownFiles = files; };
    agent.LMDownMessageHandler(Parsed<Quorlex::Favor>(
        "<msg tp='834' tm='1'><dir na='d'><favor id='1' na='a' url='http://a/' oid='2'/></dir></msg>"));
    agent.LMDownMessageHandler(Parsed<Quorlex::FUF>("<msg tp='847' tm='1'><fuf fid='1' fna='a.txt' fsz='3' oid='2'/></msg>"));
    ASSERT_NE(shownFavor, nullptr);
    ASSERT_NE(shownFiles, nullptr);
    // Taken as text before the replacement, to compare the old list's content afterwards.
    const std::string favorXml = shownFavor->ToXml();
    ASSERT_NE(agent.GetFUF(), nullptr);
    EXPECT_EQ(agent.GetFUF()->items.Count(), 1u);

    // The handlers overwrite the shown pointers when the next lists arrive, so these copies keep
    // the first ones alive.
    std::shared_ptr<const Quorlex::Favor> firstFavor = shownFavor;
    std::shared_ptr<const Quorlex::FUF> firstFiles = shownFiles;
    agent.LMDownMessageHandler(Parsed<Quorlex::Favor>("<msg tp='834' tm='2'></msg>"));
    agent.LMDownMessageHandler(Parsed<Quorlex::FUF>("<msg tp='847' tm='2'></msg>"));
    EXPECT_NE(shownFavor, firstFavor);
    EXPECT_EQ(firstFavor->ToXml(), favorXml) << "the replaced list is still whole";
    EXPECT_EQ(firstFiles->items.Count(), 1u);
    EXPECT_EQ(agent.GetFUF()->items.Count(), 0u);
}

} // namespace
