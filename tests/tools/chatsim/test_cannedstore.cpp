/*
 * Drives the chat simulator over local HTTP and checks its store of canned lists, files and
 * favourites. A test uploads or requests something through Send, then reads what was queued
 * through Polled, or asks the store directly. SetCommandResult makes a command answer "0", which
 * shows that a refused upload changes nothing.
 */
#include <chrono>
#include <string>

#include <httplib.h>

#include <gtest/gtest.h>

#include "tools/chatsim/chatsim.h"

namespace {

namespace CS = Kelmaride::ChatSim;
using namespace std::chrono_literals;

class ChatSimCannedTest : public ::testing::Test
{
protected:
    // A fatal failure here keeps the test body from running, so no request goes to a simulator
    // that did not start.
    void SetUp() override
    {
        ASSERT_TRUE(sim.Start());
        sim.Canned().SeedDemo();
    }
    // An empty body means GET, any other a POST. Status and body are joined, so "200 1" checks
    // both at once.
    std::string Send(const std::string& path, const std::string& body = {}) const
    {
        httplib::Client client("127.0.0.1", sim.Port());
        client.set_read_timeout(5s);
        const auto result = body.empty() ? client.Get(path)
                                         : client.Post(path, body, "application/x-www-form-urlencoded");
        return result ? std::to_string(result->status) + " " + result->body : "no answer";
    }
    // The content of the last queued message of the type, from a poll of everything.
    std::string Polled(int type) const
    {
        const std::string all = Send("/quorlex/OperatorServer?cmd=303&lastMsgTime=-1");
        const std::string start = "<msg tp=\"" + std::to_string(type) + "\"";
        // The search runs from the end because a poll can still list older messages of the type.
        // The closing quote in start keeps 83 from matching 834.
        const auto at = all.rfind(start);
        if (at == std::string::npos)
            return "none";
        // For <msg tp="816">x</msg> this yields x. A message without content yields an empty text,
        // which differs from "none".
        const auto open = all.find('>', at) + 1;
        return all.substr(open, all.find("</msg>", open) - open);
    }
    CS::ChatSim sim;
};

TEST_F(ChatSimCannedTest, AnAcceptedUploadBecomesTheListTheNextRequestQueues)
{
    const std::string manager = "/quorlex/OperatorManagerServer?cmd=";
    EXPECT_EQ(Send("/quorlex/OperatorServer?cmd=320&ver=0"), "200 1");
    EXPECT_NE(Polled(816).find("退款时间"), std::string::npos);

    EXPECT_EQ(Send(manager + "406", "msgContent=%3Cfaq%20id%3D%27%27%20ft%3D%27%E6%96%B0%27%20oid%3D%27%27%20%3Ex%3C%2Ffaq%3E&"),
              "200 1");
    // The upload alone is not enough: this second request queues the new list, and Polled then
    // takes the later 816.
    Send("/quorlex/OperatorServer?cmd=320&ver=0");
    EXPECT_EQ(Polled(816), "<faq id='' ft='新' oid='' >x</faq>");

    // A refused upload leaves the URLs as they were.
    sim.SetCommandResult(407, "0");
    EXPECT_EQ(Send(manager + "407", "msgContent=%3Curl%3Ey%3C%2Furl%3E&"), "200 0");
    Send("/quorlex/OperatorServer?cmd=349&ver=0");
    EXPECT_NE(Polled(827).find("首页"), std::string::npos);
}

TEST_F(ChatSimCannedTest, TheDownloadAddressServesTheStoredBytes)
{
    EXPECT_EQ(Send("/quorlex/FileServer?companyID=1000&act=0&fid=f1&fna=x"), "200 价目表 price list\n");
    EXPECT_EQ(Send("/quorlex/FileServer?companyID=1000&act=0&fid=nope&fna=x").substr(0, 3), "404");
    const CS::DownMessage files = sim.Canned().Files(1);
    // The name holds markup, so it must come out escaped to stay plain text inside the attribute.
    EXPECT_NE(files.inner.find("fna=\"&lt;b&gt;manual&lt;/b&gt; &amp; guide.txt\""), std::string::npos);
}

TEST_F(ChatSimCannedTest, AnAcceptedFavouritesUploadIsSentBackAs834)
{
    const std::string upload = "/quorlex/OperatorManagerServer?cmd=410";
    EXPECT_EQ(Send(upload, "msgContent=%3Cdir%20na%3D%27%E6%96%B0%20%26amp%3B%27%20%3E%3C%2Fdir%3E&"), "200 1");
    // No further request is needed here. The form decoding turns %26amp%3B into &amp; and the XML
    // escape beneath it stays.
    EXPECT_EQ(Polled(834), "<dir na='新 &amp;' ></dir>");

    sim.SetCommandResult(410, "0");
    EXPECT_EQ(Send(upload, "msgContent=%3Cdir%20na%3D%27x%27%20%3E%3C%2Fdir%3E&"), "200 0");
    EXPECT_EQ(sim.Canned().Favorites(0).inner, "<dir na='新 &amp;' ></dir>");
}

TEST_F(ChatSimCannedTest, AFrequentlyUsedFileIsStoredAndADeleteKeepsWhatItLists)
{
    // An upload for a visitor is no frequently used file.
    EXPECT_EQ(Send("/quorlex/FileServer?cmd=331&pid=v&ptp=2&fna=no.txt&fsz=1&isFreUFile=0", "x"), "200 1");
    // The name decodes to 新 '&<.txt and comes back with those three signs escaped. The file is
    // listed as u1 although another upload came before it.
    EXPECT_EQ(Send("/quorlex/FileServer?cmd=331&pid=me&ptp=2&fna=%E6%96%B0%20%27%26%3C.txt&fsz=5&isFreUFile=1",
                   "bytes"),
              "200 1");
    std::string listed = Polled(847);
    EXPECT_EQ(listed.find("no.txt"), std::string::npos);
    const std::string added = "<fuf fid=\"u1\" fna=\"新 &apos;&amp;&lt;.txt\" fsz=\"5\" oid=\"\"></fuf>";
    EXPECT_NE(listed.find(added), std::string::npos) << listed;
    EXPECT_EQ(Send("/quorlex/FileServer?companyID=1&act=0&fid=u1&fna=x"), "200 bytes");

    // The delete keeps the files its content lists, a name with ' & < included, in the server's order.
    const std::string keep = "<fuf fid='u1' fna='新 &apos;&amp;&lt;.txt' fsz='5' oid='' ></fuf>"
                             "<fuf fid='f1' fna='价目表.txt' fsz='18' oid='op-demo' ></fuf>";
    std::string body = "msgContent=";
    // Each byte becomes its two hex digits: '<' is 0x3C and gives %3C. Unsigned bytes keep the
    // index from going negative for the UTF-8 names.
    for (const unsigned char c : keep) {
        static constexpr char kHex[] = "0123456789ABCDEF";
        body += std::string("%") + kHex[c >> 4] + kHex[c & 15];
    }
    EXPECT_EQ(Send("/quorlex/OperatorServer?cmd=346", body), "200 1");
    listed = Polled(847);
    // The manual was left out of keep, so it is gone; keep names u1 first, yet f1 still leads the
    // list.
    EXPECT_EQ(listed.find("manual"), std::string::npos);
    EXPECT_LT(listed.find("价目表.txt"), listed.find(added));

    // The last file goes with an empty content; a refused upload stores nothing.
    EXPECT_EQ(Send("/quorlex/OperatorServer?cmd=346", "msgContent=&"), "200 1");
    EXPECT_EQ(Polled(847), "");
    sim.SetCommandResult(331, "0");
    EXPECT_EQ(Send("/quorlex/FileServer?cmd=331&pid=me&ptp=2&fna=r.txt&fsz=1&isFreUFile=1", "r"), "200 0");
    EXPECT_EQ(sim.Canned().Files(0).inner, "");
}

} // namespace
