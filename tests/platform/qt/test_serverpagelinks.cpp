/*
 * Loads a management page from a local test server into a browser set up for server pages, then
 * checks which clicks and Enter presses make another site open on the desktop. The fixture loads
 * the page and collects in ended the addresses of navigations that came to an end; Act plays one
 * operator input. The test waits until the target address shows up in ended and then looks at what
 * the shell recorder received. Both lists fill while Qt events are pumped, so the waits go through
 * PumpQtUntil.
 */
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QKeyEvent>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>

#include <gtest/gtest.h>

#include "platform/qt/cppwebbrowser.h"
#include "support/elementclick.h"
#include "support/pageserver.h"
#include "support/qtpump.h"
#include "support/recordingshellopen.h"

namespace {

using Kelmaride::Platform::BrowserContent;
using Kelmaride::Platform::TCppWebBrowser;

// A management page whose own script sends the view to another site when the operator clicks or
// presses Enter on something that is no link, or on a link it sends elsewhere.
constexpr char kManagementPage[] = R"(<html><head><title>manage</title></head><body>
<div id="plain" style="height:40px" onclick="location = 'http://other.site/from-script'">plain</div>
<div id="keyed" tabindex="0" style="height:40px"
     onkeydown="if (event.key === 'Enter') location = 'http://other.site/from-key'">keyed</div>
<p><a id="swapped" href="http://other.site/shown"
      onclick="event.preventDefault(); location = 'http://other.site/hidden'">swapped</a></p>
<p><a id="link" href="http://other.site/from-link">link</a></p>
<iframe id="framed" style="height:60px;border:0"
        srcdoc="<a href='http://other.site/from-frame' target='_top' style='display:block;height:60px'>framed</a>">
</iframe>
<iframe id="framed-plain" style="height:60px;border:0"
        srcdoc="<div onclick='top.location = &quot;http://other.site/from-frame-script&quot;'
                     style='height:60px'>plain</div>"></iframe>
</body></html>)";

enum class Input
{
    Click,
    Enter,
};

class ServerPageLinksTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.Listening());
        browser = std::make_unique<TCppWebBrowser>(nullptr, BrowserContent::ServerPages);
        browser->resize(500, 400);
        browser->SetServerSession({server.Origin()}, "S1");
        bool loaded = false;
        // Once true, loaded stays true, so a later failed completion cannot undo it.
        browser->OnDocumentComplete = [&](const std::string&, bool ok) { loaded = loaded || ok; };
        // Every navigation the view ended without loading it, refused ones among them.
        QObject::connect(browser->View()->page(), &QWebEnginePage::loadingChanged, browser.get(),
                         [this](const QWebEngineLoadingInfo& info) {
                             // Every status but the start is recorded, so the successful load of
                             // the management page lands here too. That is why each case below
                             // begins by clearing the list.
                             if (info.status() != QWebEngineLoadingInfo::LoadStartedStatus)
                                 ended.push_back(info.url().toString().toStdString());
                         });
        browser->show();
        browser->activateWindow();
        browser->Navigate(server.Url("/manage"));
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the cases run only on a
        // page that has loaded.
        ASSERT_TRUE(PumpQtUntil([&] { return loaded; }));
        // The handler refers to the local variable loaded, which is gone once SetUp returns, while
        // the tests go on causing navigations.
        browser->OnDocumentComplete = nullptr;
    }

    void Act(const char* id, Input input)
    {
        QWebEngineView& view = *browser->View();
        if (input == Input::Click) {
            ClickElementIn(view, QLatin1String(id));
            return;
        }
        view.setFocus();
        bool focused = false;
        // The callback runs after the script has, so waiting for it makes sure the element holds
        // the focus before the key is sent. The separate script world shares the document but not
        // the page's own variables.
        view.page()->runJavaScript(QStringLiteral("document.getElementById('%1').focus(); true").arg(id),
                                   QWebEngineScript::ApplicationWorld, [&](const QVariant&) { focused = true; });
        ASSERT_TRUE(PumpQtUntil([&] { return focused; }));
        // The web view hands its keyboard input to an inner widget, its focus proxy, so the key
        // events have to go there to reach the page.
        QWidget* target = view.focusProxy();
        ASSERT_NE(target, nullptr);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QApplication::sendEvent(target, &release);
    }

    // Compares whole addresses, so a target in the table must be spelled exactly as QUrl writes
    // it.
    bool Ended(const std::string& url) const { return std::find(ended.begin(), ended.end(), url) != ended.end(); }

    // Declared before the browser and so destroyed after it: the server outlives the view that
    // loads from it.
    PageServer server{kManagementPage};
    RecordingShellOpen shell;
    std::unique_ptr<TCppWebBrowser> browser;
    std::vector<std::string> ended;
};

constexpr char kLink[] = "http://other.site/from-link";

// Another site opens on the desktop only when the operator's click or Enter was on its link; what the
// page's script makes of a click on something else is refused, as a link click or not.
TEST_F(ServerPageLinksTest, AnotherSiteOpensOnlyForTheLinkUnderThePointerOrFocus)
{
    // target is the address the page tries to reach, and opens tells whether the shell must
    // receive it. In the swapped row the link shows /shown while its script goes to /hidden, and
    // neither may open.
    const struct
    {
        const char* id;
        Input input;
        const char* target;
        bool opens;
    } cases[] = {
        {"plain", Input::Click, "http://other.site/from-script", false},
        {"keyed", Input::Enter, "http://other.site/from-key", false},
        {"swapped", Input::Click, "http://other.site/hidden", false},
        {"link", Input::Click, kLink, true},
        {"link", Input::Enter, kLink, true},
        {"framed", Input::Click, "http://other.site/from-frame", true},
        {"framed-plain", Input::Click, "http://other.site/from-frame-script", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.id) + (c.input == Input::Click ? " click" : " enter"));
        shell.opened.clear();
        ended.clear();
        Act(c.id, c.input);
        ASSERT_NO_FATAL_FAILURE();
        ASSERT_TRUE(PumpQtUntil([&] { return Ended(c.target); }));
        if (c.opens) {
            // The end of the navigation and the call to the shell are awaited one after the other,
            // so the test does not depend on which comes first.
            ASSERT_TRUE(PumpQtUntil([&] { return !shell.opened.empty(); }));
            EXPECT_EQ(shell.opened, std::vector<std::string>{c.target});
            continue;
        }
        // The operator's click on the real link is decided after the one before it.
        ClickElementIn(*browser->View(), QStringLiteral("link"));
        ASSERT_TRUE(PumpQtUntil([&] { return !shell.opened.empty(); }));
        // The list must hold the real link alone. Had the refused address been opened, it would
        // stand in the list as well and the comparison would fail.
        EXPECT_EQ(shell.opened, std::vector<std::string>{kLink});
        // The title shows that the view is still on the management page, which the next case needs
        // to find its elements.
        EXPECT_EQ(browser->View()->page()->title(), "manage");
    }
}

} // namespace
