#include "platform/qt/clientpagescheme.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <QTemporaryDir>
#include <QVariant>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>

#include <gtest/gtest.h>

#include "platform/qt/cppwebbrowser.h"
#include "support/qtpump.h"

namespace Platform = Kelmaride::Platform;

namespace {

using namespace std::chrono_literals;

// A page of several megabytes transformed on a machine busy with the other suites takes its time.
constexpr auto kWaitLimit = kEventPatience;

constexpr char kSheet[] = R"(<?xml version="1.0" encoding="utf-8"?>
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
<xsl:template match="/"><html><body><xsl:for-each select="chat/m"><p class="line"><xsl:value-of select="."/></p>
</xsl:for-each></body></html></xsl:template></xsl:stylesheet>)";

// What the fetches were asked, and a gate that holds them until opened or aborted.
struct FetchLog
{
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> paths;
    bool held = false;
    std::string sheet = kSheet;
    int aborted = 0;
    int running = 0;
};

class FakeFetch : public Platform::ClientPageFetch
{
public:
    explicit FakeFetch(std::shared_ptr<FetchLog> log) : log_(std::move(log)) {}

    std::optional<QByteArray> Run(const std::string& path) override
    {
        std::unique_lock lock(log_->mutex);
        log_->paths.push_back(path);
        ++log_->running;
        log_->changed.notify_all();
        log_->changed.wait(lock, [&] { return !log_->held || abort_; });
        --log_->running;
        if (abort_ || path != "/sheets/transcript.xsl")
            return std::nullopt;
        return QByteArray::fromStdString(log_->sheet);
    }

    void Abort() override
    {
        std::lock_guard lock(log_->mutex);
        abort_ = true;
        ++log_->aborted;
        log_->changed.notify_all();
    }

private:
    std::shared_ptr<FetchLog> log_;
    bool abort_ = false;
};

class ClientPageSchemeTest : public ::testing::Test
{
protected:
    template <typename Condition> static bool PumpUntil(Condition condition)
    {
        return PumpQtUntil(condition, kWaitLimit);
    }

    void SetUp() override
    {
#if defined(__SANITIZE_THREAD__)
        // Installing the handler before any page exists starts the engine's own threads, which share
        // strings in ways ThreadSanitizer cannot follow (the engine is not built for it). The hand-over
        // of a fetch to the UI thread is checked under it through the history pane's test.
        GTEST_SKIP() << "the browser engine's start-up threads under ThreadSanitizer";
#endif
        server = std::make_unique<Platform::ClientPageServer>(
            "pages", [log = log] { return std::make_unique<FakeFetch>(log); });
        browser = std::make_unique<Platform::TCppWebBrowser>(nullptr, Platform::BrowserContent::ClientPages);
        browser->resize(400, 300);
        browser->OnDocumentComplete = [this](const std::string&, bool ok) { loads.push_back(ok); };
        browser->show();
    }

    void TearDown() override
    {
        browser.reset();
        server.reset();
    }

    // The page's XML with its style sheet under the server's origin.
    QByteArray Page(int lines) const
    {
        std::string page = "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?><?xml-stylesheet type='text/xsl' href='" +
                           server->Origin() + "/sheets/transcript.xsl'?><chat>";
        for (int line = 0; line < lines; ++line)
            page += "<m>line " + std::to_string(line) + " of the transcript, said in a long enough sentence</m>";
        return QByteArray::fromStdString(page + "</chat>");
    }

    QVariant RunIsolated(const QString& source)
    {
        // Shared: an answer later than the wait must not land in a finished frame.
        auto result = std::make_shared<std::optional<QVariant>>();
        browser->View()->page()->runJavaScript(source, QWebEngineScript::ApplicationWorld,
                                               [result](const QVariant& value) { *result = value; });
        PumpUntil([&] { return result->has_value(); });
        return result->value_or(QVariant());
    }

    int RenderedLines()
    {
        return RunIsolated(QStringLiteral("document.getElementsByClassName('line').length")).toInt();
    }

    std::shared_ptr<FetchLog> log = std::make_shared<FetchLog>();
    std::unique_ptr<Platform::ClientPageServer> server;
    std::unique_ptr<Platform::TCppWebBrowser> browser;
    std::vector<bool> loads;
};

// The engine takes the style sheet from the page's own origin and transforms the page, a small one and
// one above the 2 MB a page given as content may have; the sheet comes through the fetch.
TEST_F(ClientPageSchemeTest, APageIsShownTransformedByTheStyleSheetOfItsOrigin)
{
    for (const int lines : {3, 40000}) {
        SCOPED_TRACE(lines);
        const QByteArray page = Page(lines);
        if (lines > 3) {
            ASSERT_GT(page.size(), 2 * 1024 * 1024);
        }
        const QUrl url = server->Publish("/page.xml", page, "text/xml");
        const std::size_t before = loads.size();
        browser->Navigate(url.toString().toStdString());
        ASSERT_TRUE(PumpUntil([&] { return loads.size() > before; }));
        EXPECT_TRUE(loads.back());
        EXPECT_TRUE(PumpUntil([&] { return RenderedLines() == lines; })) << RenderedLines();
    }
    std::lock_guard lock(log->mutex);
    ASSERT_FALSE(log->paths.empty());
    for (const std::string& path : log->paths)
        EXPECT_EQ(path, "/sheets/transcript.xsl");
}

// A page of the client's scheme shows what the server and visitors wrote: a picture of this machine's
// files stays blank in it (a device file would never end), one given inline shows.
TEST_F(ClientPageSchemeTest, APageReadsNoFileOfThisMachine)
{
    const QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QImage picture(3, 2, QImage::Format_RGB32);
    picture.fill(Qt::red);
    const QString path = folder.filePath(QStringLiteral("picture.png"));
    ASSERT_TRUE(picture.save(path));
    QBuffer inline_;
    inline_.open(QIODevice::WriteOnly);
    picture.save(&inline_, "PNG");
    {
        std::lock_guard lock(log->mutex);
        log->sheet = R"(<?xml version="1.0" encoding="utf-8"?>
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
<xsl:template match="/"><html><body><img id="local" src=")" +
                     QUrl::fromLocalFile(path).toString().toStdString() + R"("/><img id="inline" src="data:image/png;base64,)" +
                     inline_.data().toBase64().toStdString() + R"("/></body></html></xsl:template></xsl:stylesheet>)";
    }
    browser->Navigate(server->Publish("/page.xml", Page(1), "text/xml").toString().toStdString());
    const QString widths = QStringLiteral("document.getElementById('local') && document.getElementById('inline') && "
                                          "document.getElementById('inline').naturalWidth + ',' + "
                                          "document.getElementById('local').naturalWidth");
    EXPECT_TRUE(PumpUntil([&] { return RunIsolated(widths).toString().startsWith(u'3'); }));
    // The file's answer, were it read, comes before the inline picture's only by chance: give it time.
    QElapsedTimer waited;
    waited.start();
    PumpUntil([&] { return waited.elapsed() > 500; });
    EXPECT_EQ(RunIsolated(widths).toString().toStdString(), "3,0");
}

// Servers of several hosts live at once (the history pane's and a search dialog's): each serves its
// own pages through the one handler the profile takes, and a host whose server is gone is refused.
TEST_F(ClientPageSchemeTest, ServersOfSeveralHostsEachServeTheirOwnPages)
{
    auto second = std::make_unique<Platform::ClientPageServer>(
        "second", [log = log] { return std::make_unique<FakeFetch>(log); });
    const QUrl first = server->Publish("/page.xml", Page(2), "text/xml");
    std::string page = Page(5).toStdString();
    page.replace(page.find(server->Origin()), server->Origin().size(), second->Origin());
    const QUrl other = second->Publish("/page.xml", QByteArray::fromStdString(page), "text/xml");
    for (const auto& [url, lines] : {std::pair{other, 5}, std::pair{first, 2}}) {
        SCOPED_TRACE(url.toString().toStdString());
        const std::size_t before = loads.size();
        browser->Navigate(url.toString().toStdString());
        ASSERT_TRUE(PumpUntil([&] { return loads.size() > before; }));
        EXPECT_TRUE(loads.back());
        EXPECT_TRUE(PumpUntil([&] { return RenderedLines() == lines; })) << RenderedLines();
    }
    second.reset();
    const std::size_t before = loads.size();
    browser->Navigate(other.toString().toStdString());
    ASSERT_TRUE(PumpUntil([&] { return loads.size() > before; }));
    EXPECT_EQ(RenderedLines(), 0);
}

// A fetch still running when the view gives its request up, or when the server ends, is aborted or
// dropped: no answer reaches a request that is gone, and the server's end joins its worker at once.
TEST_F(ClientPageSchemeTest, AFetchOutlivedByItsRequestOrItsServerEndsQuietly)
{
    log->held = true;
    browser->Navigate(server->Publish("/page.xml", Page(3), "text/xml").toString().toStdString());
    ASSERT_TRUE(PumpUntil([&] {
        std::lock_guard lock(log->mutex);
        return log->running == 1;
    }));
    // The view leaves the page while its style sheet is on the way.
    browser->Navigate("");
    PumpUntil([&] { return !loads.empty(); });
    {
        std::lock_guard lock(log->mutex);
        log->held = false;
        log->changed.notify_all();
    }
    ASSERT_TRUE(PumpUntil([&] {
        std::lock_guard lock(log->mutex);
        return log->running == 0;
    }));
    // Its late answer goes nowhere; the next fetch is held until the server ends.
    QApplication::processEvents();
    log->held = true;
    browser->Navigate(server->Publish("/other.xml", Page(2), "text/xml").toString().toStdString());
    ASSERT_TRUE(PumpUntil([&] {
        std::lock_guard lock(log->mutex);
        return log->running == 1;
    }));
    const auto start = std::chrono::steady_clock::now();
    server.reset();
    // A held fetch never ends by itself: any bound with a loaded machine's margin tells.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
    std::lock_guard lock(log->mutex);
    EXPECT_EQ(log->aborted, 1);
    EXPECT_EQ(log->running, 0);
}

} // namespace
