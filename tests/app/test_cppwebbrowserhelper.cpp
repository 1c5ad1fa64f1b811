#include "app/cppwebbrowserhelper.h"

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/browserport.h"
#include "platform/paths.h"
#include "support/files.h"
#include "support/tempfolder.h"

namespace CppWebBrowserHelper = Kelmaride::Quorlex::CppWebBrowserHelper;
namespace Platform = Kelmaride::Platform;

namespace {

constexpr char kBom[] = "\xEF\xBB\xBF";

class RecordingBrowser : public Platform::BrowserPort
{
public:
    void Navigate(const std::string& url) override
    {
        urls.push_back(url);
        if (fail)
            throw std::runtime_error("navigation failed");
    }

    std::vector<std::string> urls;
    bool fail = false;
};

// A program folder whose name needs encoding in a URL, with the chat folder spelled as on disk.
class ShowHtmlTest : public ::testing::Test
{
protected:
    ShowHtmlTest()
    {
        std::filesystem::create_directories(ChatFolder());
        Platform::SetProgramFolder(Home());
    }
    ~ShowHtmlTest() override { Platform::SetProgramFolder(""); }

    std::string Home() const { return folder / "Quorlex #1 100%"; }
    std::string ChatFolder() const { return Home() + "/Data/Chat"; }

    std::vector<std::string> ChatFolderEntries() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(ChatFolder()))
            names.push_back(entry.path().filename().string());
        return names;
    }

    TempFolder folder;
    RecordingBrowser browser;
};

} // namespace

TEST(CppWebBrowserHelper, FileUrlEncodesWhatAFileUrlCannotHold)
{
    EXPECT_EQ(CppWebBrowserHelper::FileUrl("/tmp/a b/c#d?e%f/中.html"), "file:///tmp/a%20b/c%23d%3Fe%25f/中.html");
}

TEST_F(ShowHtmlTest, WritesUtf8WithItsMarkAndNavigatesToTheFile)
{
    CppWebBrowserHelper::ShowHtml(browser, "data\\chat\\VisitorsChatBox.html", u"<p>访客 visitor</p>");
    const std::string file = ChatFolder() + "/VisitorsChatBox.html";
    EXPECT_EQ(ReadFile(file), std::string(kBom) + "<p>访客 visitor</p>");
    ASSERT_EQ(browser.urls.size(), 1u);
    EXPECT_EQ(browser.urls[0], "file://" + folder.Path() + "/Quorlex%20%231%20100%25/Data/Chat/VisitorsChatBox.html");
}

TEST_F(ShowHtmlTest, ReplacesTheWholeOldPageAndLeavesNothingBeside)
{
    const std::string file = ChatFolder() + "/VisitorsChatBox.html";
    WriteFile(file, std::string(4096, 'x'));
    CppWebBrowserHelper::ShowHtml(browser, "Data\\Chat\\VisitorsChatBox.html", u"short");
    EXPECT_EQ(ReadFile(file), std::string(kBom) + "short");
    EXPECT_EQ(ChatFolderEntries(), std::vector<std::string>{"VisitorsChatBox.html"});
    EXPECT_EQ(browser.urls.size(), 1u);
}

TEST_F(ShowHtmlTest, APageThatCannotBeWrittenNavigatesNowhere)
{
    CppWebBrowserHelper::ShowHtml(browser, "Data\\Missing\\VisitorsChatBox.html", u"<p>x</p>");
    EXPECT_TRUE(browser.urls.empty());
    EXPECT_FALSE(std::filesystem::exists(Home() + "/Data/Missing"));
}

TEST_F(ShowHtmlTest, ABrowserFailureIsSwallowed)
{
    browser.fail = true;
    EXPECT_NO_THROW(CppWebBrowserHelper::ShowHtml(browser, "Data\\Chat\\OPSChatbox.html", u"<p>x</p>"));
    EXPECT_EQ(browser.urls.size(), 1u);
    EXPECT_EQ(ReadFile(ChatFolder() + "/OPSChatbox.html"), std::string(kBom) + "<p>x</p>");
}
