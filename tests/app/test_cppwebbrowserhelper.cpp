/*
 * Checks how chat pages reach the disk and the browser view. ShowHtml writes a page into a file
 * below the program folder and then navigates the browser port to its file URL. GrowingPage takes
 * whole bodies through Show or single lines through Add and remembers the last state, so that a
 * pure addition extends the file in place and is appended to the view, while other changes replace
 * the file and navigate again. The tests compare the file's bytes, the calls noted by
 * RecordingBrowser and the inode, which tells growth in place from replacement.
 */
#include "app/cppwebbrowserhelper.h"

#include <csignal>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "app/quorlexhelper.h"
#include "platform/browserport.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "support/files.h"
#include "support/tempfolder.h"

namespace CppWebBrowserHelper = Kelmaride::Quorlex::CppWebBrowserHelper;
namespace Platform = Kelmaride::Platform;

namespace {

// The UTF-8 byte order mark, which the page files start with; ReadFile results are compared
// including it.
constexpr char kBom[] = "\xEF\xBB\xBF";

class RecordingBrowser : public Platform::BrowserPort
{
public:
    void Navigate(const std::string& url) override
    {
        // Noted before the throw, so a failed navigation counts in urls as well.
        urls.push_back(url);
        if (fail)
            throw std::runtime_error("navigation failed");
    }
    // Because a failed navigation is noted too, this answers true for it as long as loaded is set.
    // GrowingPage must therefore remember on its own that the view never got the page.
    bool Shows(const std::string& url) const override { return loaded && !urls.empty() && urls.back() == url; }
    void AppendToPage(const std::u16string& html) override { appended.push_back(html); }

    std::vector<std::string> urls;
    std::vector<std::u16string> appended;
    bool fail = false;
    // Whether the last page navigated to has finished loading.
    bool loaded = true;
};

// The page file as a page written whole holds the body.
std::string WholePage(const std::u16string& body)
{
    return kBom + Platform::Utf16ToUtf8(Kelmaride::Quorlex::QuorlexHelper::WrapHtmlPage(body));
}

ino_t Inode(const std::string& path)
{
    struct stat st
    {
    };
    // Gives 0 for a file that does not exist, so a page's first version compares as a change of
    // inode.
    return stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// No file of this process may grow past the size given, as on a full disk: a write is cut short there.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &old_);
        // By default SIGXFSZ ends the process. It is ignored before the limit takes effect, so
        // that an oversized write fails with an error instead.
        oldSignal_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = old_;
        // Only the soft limit is lowered. The hard limit stays as it was, so the destructor can
        // raise the soft one again without privileges.
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        // The limit goes first and the signal handler second, so there is no moment with the low
        // limit and the default signal action.
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldSignal_);
    }
    // A copy would restore the limit and the handler a second time.
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit old_{};
    void (*oldSignal_)(int) = nullptr;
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
    // The program folder is shared by the whole process, so it must not go on naming this test's
    // folder.
    ~ShowHtmlTest() override { Platform::SetProgramFolder(""); }

    // Space, # and % would each break or change a file URL if they were left unencoded.
    std::string Home() const { return folder / "Quorlex #1 100%"; }
    std::string ChatFolder() const { return Home() + "/Data/Chat"; }

    // The iterator gives no fixed order, so compare the result as a whole only when one entry is
    // expected.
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
    // Space, #, ? and % are encoded, while slashes and the Chinese character stay as they are. A %
    // already in the name becomes %25, so it cannot be taken for the start of an escape.
    EXPECT_EQ(CppWebBrowserHelper::FileUrl("/tmp/a b/c#d?e%f/中.html"), "file:///tmp/a%20b/c%23d%3Fe%25f/中.html");
}

TEST_F(ShowHtmlTest, WritesUtf8WithItsMarkAndNavigatesToTheFile)
{
    // The path comes with backslashes and in lower case, and must still find Data/Chat as spelled
    // on disk.
    CppWebBrowserHelper::ShowHtml(browser, "data\\chat\\VisitorsChatBox.html", u"<p>访客 visitor</p>");
    const std::string file = ChatFolder() + "/VisitorsChatBox.html";
    EXPECT_EQ(ReadFile(file), std::string(kBom) + "<p>访客 visitor</p>");
    ASSERT_EQ(browser.urls.size(), 1u);
    // The URL carries the spelling on disk. The temporary folder's own path is inserted unencoded,
    // so this expects it to hold no characters that need encoding.
    EXPECT_EQ(browser.urls[0], "file://" + folder.Path() + "/Quorlex%20%231%20100%25/Data/Chat/VisitorsChatBox.html");
}

TEST_F(ShowHtmlTest, ReplacesTheWholeOldPageAndLeavesNothingBeside)
{
    const std::string file = ChatFolder() + "/VisitorsChatBox.html";
    // Much longer than the new page, so a write over the old content without truncation would
    // leave a tail.
    WriteFile(file, std::string(4096, 'x'));
    CppWebBrowserHelper::ShowHtml(browser, "Data\\Chat\\VisitorsChatBox.html", u"short");
    EXPECT_EQ(ReadFile(file), std::string(kBom) + "short");
    // No temporary file may remain next to the page.
    EXPECT_EQ(ChatFolderEntries(), std::vector<std::string>{"VisitorsChatBox.html"});
    EXPECT_EQ(browser.urls.size(), 1u);
}

TEST_F(ShowHtmlTest, APageThatCannotBeWrittenNavigatesNowhere)
{
    // The missing folder is not created; without a file there is nothing to navigate to.
    CppWebBrowserHelper::ShowHtml(browser, "Data\\Missing\\VisitorsChatBox.html", u"<p>x</p>");
    EXPECT_TRUE(browser.urls.empty());
    EXPECT_FALSE(std::filesystem::exists(Home() + "/Data/Missing"));
}

TEST_F(ShowHtmlTest, ABrowserFailureIsSwallowed)
{
    browser.fail = true;
    EXPECT_NO_THROW(CppWebBrowserHelper::ShowHtml(browser, "Data\\Chat\\OPSChatbox.html", u"<p>x</p>"));
    EXPECT_EQ(browser.urls.size(), 1u);
    // The page was on disk before the navigation failed.
    EXPECT_EQ(ReadFile(ChatFolder() + "/OPSChatbox.html"), std::string(kBom) + "<p>x</p>");
}

TEST_F(ShowHtmlTest, AGrowingPageGivesTheViewOnlyWhatWasAddedWhileTheViewShowsIt)
{
    // One page object runs through all steps, so each step is judged against the one before it and
    // their order matters.
    CppWebBrowserHelper::GrowingPage page(browser);
    const std::string visitorFile = "Data\\Chat\\VisitorsChatBox.html";
    const std::string operatorFile = "Data\\Chat\\OPSChatbox.html";
    // An addition needs the same file, a body that starts with the previous one, and a view that
    // has finished loading. "Back to the first" extends the previous body "<br>", yet navigates
    // because the file differs; "still loading" navigates because the view is not ready.
    const struct
    {
        const char* what;
        bool loaded; // whether the view has finished loading what it was last given
        const std::string& file;
        std::u16string body;
        bool navigates; // else the addition goes to the shown page
        std::u16string appended;
    } steps[] = {
        {"first version", true, visitorFile, u"<span>a</span><br>", true, u""},
        {"a line added", true, visitorFile, u"<span>a</span><br><span>b</span><br>", false, u"<span>b</span><br>"},
        {"nothing new", true, visitorFile, u"<span>a</span><br><span>b</span><br>", false, u""},
        {"still loading", false, visitorFile, u"<span>a</span><br><span>b</span><br>c<br>", true, u""},
        {"loaded, then added", true, visitorFile, u"<span>a</span><br><span>b</span><br>c<br>d<br>", false, u"d<br>"},
        {"a line rewritten", true, visitorFile, u"<span>a</span><br><span>B</span><br>c<br>d<br>", true, u""},
        {"another visitor", true, visitorFile, u"x<br>", true, u""},
        {"a line removed", true, visitorFile, u"", true, u""},
        {"another file", true, operatorFile, u"<br>", true, u""},
        {"back to the first", true, visitorFile, u"<br><br>", true, u""},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        browser.loaded = step.loaded;
        // Navigations are counted and not cleared, because Shows compares with the last entry of
        // urls.
        const std::size_t navigations = browser.urls.size();
        browser.appended.clear();
        page.Show(step.file, step.body);
        // The file is always the whole page.
        const std::string name = step.file.substr(step.file.rfind('\\') + 1);
        EXPECT_EQ(ReadFile(ChatFolder() + "/" + name),
                  kBom + Platform::Utf16ToUtf8(Kelmaride::Quorlex::QuorlexHelper::WrapHtmlPage(step.body)));
        if (step.navigates) {
            ASSERT_EQ(browser.urls.size(), navigations + 1);
            EXPECT_TRUE(browser.urls.back().ends_with("/Data/Chat/" + name));
            EXPECT_TRUE(browser.appended.empty());
        } else {
            EXPECT_EQ(browser.urls.size(), navigations);
            // With nothing new the view still gets one call, carrying an empty string.
            EXPECT_EQ(browser.appended, std::vector<std::u16string>{step.appended});
        }
    }
}

TEST_F(ShowHtmlTest, AGrowingPageThatFailedLoadsWholeNextTime)
{
    CppWebBrowserHelper::GrowingPage page(browser);
    page.Show("Data\\Chat\\VisitorsChatBox.html", u"a<br>");
    // Unwritable: the view is left alone, and what it shows is still known.
    page.Show("Data\\Missing\\VisitorsChatBox.html", u"a<br>b<br>");
    EXPECT_EQ(browser.urls.size(), 1u);
    // Only "b<br>" is appended, so the failed attempt neither advanced nor lost what the view is
    // known to show.
    page.Show("Data\\Chat\\VisitorsChatBox.html", u"a<br>b<br>");
    EXPECT_EQ(browser.appended, std::vector<std::u16string>{u"b<br>"});

    browser.fail = true;
    EXPECT_NO_THROW(page.Show("Data\\Chat\\VisitorsChatBox.html", u"x<br>"));
    browser.fail = false;
    browser.appended.clear();
    // This body extends the one whose navigation failed, but the view never received that one, so
    // the page loads whole. It is the third navigation after the first page and the failed one.
    page.Show("Data\\Chat\\VisitorsChatBox.html", u"x<br>y<br>");
    EXPECT_TRUE(browser.appended.empty());
    EXPECT_EQ(browser.urls.size(), 3u);
}

// A page that only grows keeps its file: the lines go in before the closing tags, and the file is the whole
// page after every one of them. Any other change replaces the file whole.
TEST_F(ShowHtmlTest, AGrowingPageAddsLinesToItsFileInPlaceAndReplacesItWholeOtherwise)
{
    CppWebBrowserHelper::GrowingPage page(browser);
    const std::string name = "Data\\Chat\\VisitorsChatBox.html";
    const std::string file = ChatFolder() + "/VisitorsChatBox.html";
    const struct
    {
        const char* what;
        std::u16string body;
        bool inPlace;
    } steps[] = {
        {"first version", u"<p>a</p><br>", false},
        {"a line added", u"<p>a</p><br>访客 b<br>", true},
        {"two more", u"<p>a</p><br>访客 b<br>c &amp; d<br>\U0001F600 e<br>", true},
        {"nothing new", u"<p>a</p><br>访客 b<br>c &amp; d<br>\U0001F600 e<br>", true},
        {"a line rewritten", u"<p>A</p><br>访客 b<br>c &amp; d<br>\U0001F600 e<br>", false},
        {"added after the rewrite", u"<p>A</p><br>访客 b<br>c &amp; d<br>\U0001F600 e<br>f<br>", true},
        {"a line removed", u"<p>A</p><br>", false},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        // Taken before Show: growth in place keeps the inode, and a replaced file gets another.
        const ino_t before = Inode(file);
        EXPECT_TRUE(page.Show(name, step.body));
        EXPECT_EQ(ReadFile(file), WholePage(step.body));
        EXPECT_EQ(Inode(file) == before, step.inPlace);
        EXPECT_EQ(ChatFolderEntries(), std::vector<std::string>{"VisitorsChatBox.html"});
    }
}

// Lines handed on alone make the same file and view as the body given whole.
TEST_F(ShowHtmlTest, LinesAddedAloneMakeTheSamePageAsTheBodyGivenWhole)
{
    CppWebBrowserHelper::GrowingPage page(browser);
    const std::string name = "Data\\Chat\\OPSChatbox.html";
    const std::string file = ChatFolder() + "/OPSChatbox.html";
    // With nothing shown before, the first line is the whole body and causes the only navigation
    // for this file.
    EXPECT_TRUE(page.Add(name, u"a<br>"));
    EXPECT_EQ(ReadFile(file), WholePage(u"a<br>"));
    const ino_t inode = Inode(file);
    EXPECT_TRUE(page.Add(name, u"b<br>"));
    EXPECT_TRUE(page.Add(name, u"中<br>"));
    EXPECT_EQ(ReadFile(file), WholePage(u"a<br>b<br>中<br>"));
    EXPECT_EQ(Inode(file), inode);
    EXPECT_EQ(browser.urls.size(), 1u);
    // Each later Add reaches the view as a separate call with just its own line.
    EXPECT_EQ(browser.appended, (std::vector<std::u16string>{u"b<br>", u"中<br>"}));
    // The same body given whole adds nothing.
    EXPECT_TRUE(page.Show(name, u"a<br>b<br>中<br>"));
    EXPECT_EQ(ReadFile(file), WholePage(u"a<br>b<br>中<br>"));
    // Lines for another file are its whole body.
    EXPECT_TRUE(page.Add("Data\\Chat\\VisitorsChatBox.html", u"x<br>"));
    EXPECT_EQ(ReadFile(ChatFolder() + "/VisitorsChatBox.html"), WholePage(u"x<br>"));
    EXPECT_EQ(browser.urls.size(), 2u);
}

// Whatever else changed the file between two lines, the next line leaves the whole page in it.
TEST_F(ShowHtmlTest, AFileChangedBehindThePageIsWrittenWholeAgain)
{
    const std::string name = "Data\\Chat\\VisitorsChatBox.html";
    const std::string file = ChatFolder() + "/VisitorsChatBox.html";
    // Each change runs between two Adds or after the first Show, so the file no longer matches
    // what the page last wrote there.
    const struct
    {
        const char* what;
        std::function<void()> change;
    } changes[] = {
        {"replaced by another writer", [&] { WriteFile(file, "<html><body>other</body></html>"); }},
        {"cut short in place", [&] { std::filesystem::resize_file(file, 20); }},
        {"grown in place", [&] { std::filesystem::resize_file(file, std::filesystem::file_size(file) + 3); }},
        {"removed", [&] { std::filesystem::remove(file); }},
    };
    for (const auto& change : changes) {
        SCOPED_TRACE(change.what);
        // A new page per round, so that nothing remembered from the previous change has an
        // influence.
        CppWebBrowserHelper::GrowingPage page(browser);
        page.Show(name, u"a<br>");
        change.change();
        // Only the new line is passed, so "a<br>" has to come from the page's own memory and not
        // from the changed file.
        page.Add(name, u"b<br>");
        EXPECT_EQ(ReadFile(file), WholePage(u"a<br>b<br>"));
        // After the repair the page must go on growing as usual.
        page.Add(name, u"c<br>");
        EXPECT_EQ(ReadFile(file), WholePage(u"a<br>b<br>c<br>"));
    }
}

// A line the file has no room for leaves the page file complete as it was, and the view too; the line
// goes in with the next one.
TEST_F(ShowHtmlTest, AnAddedLineThatCannotBeWrittenLeavesTheCompletePageAndWaits)
{
    CppWebBrowserHelper::GrowingPage page(browser);
    const std::string name = "Data\\Chat\\VisitorsChatBox.html";
    const std::string file = ChatFolder() + "/VisitorsChatBox.html";
    page.Show(name, u"a<br>");
    {
        // Room for a few bytes only: the write stops partway through the line.
        const FileSizeLimit limit(std::filesystem::file_size(file) + 4);
        // A line that has to wait still reports true; the refused replacement further down reports
        // false.
        EXPECT_TRUE(page.Add(name, u"a line longer than the room left<br>"));
        EXPECT_EQ(ReadFile(file), WholePage(u"a<br>"));
        // The body given whole contains the waiting line as well as a new one, and both now wait.
        EXPECT_TRUE(page.Show(name, u"a<br>a line longer than the room left<br>b<br>"));
        EXPECT_EQ(ReadFile(file), WholePage(u"a<br>"));
        // Nor can the page be written whole.
        EXPECT_FALSE(page.Show(name, u"another body longer than the room left<br>"));
        EXPECT_EQ(ReadFile(file), WholePage(u"a<br>"));
    }
    // The view must not run ahead of the file, so it has not been given the waiting lines either.
    EXPECT_TRUE(browser.appended.empty());
    EXPECT_EQ(browser.urls.size(), 1u);
    EXPECT_EQ(ChatFolderEntries(), std::vector<std::string>{"VisitorsChatBox.html"});

    // With the limit gone, the waiting lines and the new one go in together, in order and as one
    // append. The body that was refused as a replacement has left no trace.
    page.Add(name, u"c<br>");
    EXPECT_EQ(ReadFile(file), WholePage(u"a<br>a line longer than the room left<br>b<br>c<br>"));
    EXPECT_EQ(browser.appended, std::vector<std::u16string>{u"a line longer than the room left<br>b<br>c<br>"});
}
