#include "platform/qt/cppwebbrowser.h"

#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QHostAddress>
#include <QLineEdit>
#include <QEventLoop>
#include <QTimer>
#include <QVBoxLayout>
#include <QWebEngineView>
#include <QWidget>

#include <gtest/gtest.h>

#include "support/pageserver.h"
#include "support/qtpump.h"

namespace {

using Kelmaride::Platform::BrowserContent;
using Kelmaride::Platform::TCppWebBrowser;

constexpr char kPage[] = "<html><head><title>loading</title></head><body><p>first part</p>";
constexpr int kRounds = 12;

// Tells when it starts to go: its views go after it, with its children.
class Window : public QWidget
{
public:
    explicit Window(bool& goingAway) : goingAway_(goingAway) {}
    ~Window() override { goingAway_ = true; }

private:
    bool& goingAway_;
};

// Counts the widgets the engine gives the views it watches while their window goes.
class ChildWatch : public QObject
{
public:
    explicit ChildWatch(const bool& goingAway) : goingAway_(goingAway) {}
    int added = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (goingAway_ && event->type() == QEvent::ChildAdded &&
            static_cast<QChildEvent*>(event)->child()->isWidgetType())
            ++added;
        return QObject::eventFilter(watched, event);
    }

private:
    const bool& goingAway_;
};

// A window of views whose pages are still coming in (each site its own renderer and render widget,
// some of them on their way to another site) goes away, again and again, at different moments: the
// engine never reaches a view or a browser on its way out. Each page goes while its view is still
// whole, no view is given a widget then, and no browser reports anything.
TEST(CppWebBrowserTeardownTest, AWindowOfViewsWithPagesStillLoadingGoesAwayCleanlyAgainAndAgain)
{
    PageServer first(kPage, true, QHostAddress(QStringLiteral("127.0.0.2")));
    PageServer second(kPage, true, QHostAddress(QStringLiteral("127.0.0.3")));
    ASSERT_TRUE(first.Listening() && second.Listening());
    const BrowserContent contents[] = {BrowserContent::ClientPages, BrowserContent::ServerPages,
                                       BrowserContent::WebPages, BrowserContent::ServerPages};
    const std::size_t views = std::size(contents);
    bool goingAway = false;
    int reportsWhileGoing = 0;
    int pagesAfterTheirView = 0;
    ChildWatch watch(goingAway);

    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        auto* window = new Window(goingAway);
        window->resize(600, 800);
        auto* rows = new QVBoxLayout(window);
        // Focus goes round the window's chain, through the views.
        rows->addWidget(new QLineEdit(window));
        std::vector<TCppWebBrowser*> browsers;
        for (const BrowserContent content : contents) {
            auto* browser = new TCppWebBrowser(window, content);
            rows->addWidget(browser);
            browser->SetServerSession({first.Origin(), second.Origin()}, "S1");
            browser->OnDocumentComplete = [&](const std::string&, bool) { reportsWhileGoing += goingAway; };
            browser->OnProgressChange = [&](int, int) { reportsWhileGoing += goingAway; };
            browser->OnCommandStateChange = [&](int, bool) { reportsWhileGoing += goingAway; };
            browser->Navigate(first.Url("/page?round=" + std::to_string(round)));
            browser->View()->installEventFilter(&watch);
            // A page that outlives its view's own part of the teardown could still give it a render widget.
            QWidget* view = browser->View();
            QObject::connect(browser->View()->page(), &QObject::destroyed, &watch, [&, view] {
                pagesAfterTheirView += qobject_cast<QWebEngineView*>(view) == nullptr;
            });
            browsers.push_back(browser);
        }
        // And one that never showed a page, on a tab not shown: its engine is not started on its way out.
        auto* hiddenTab = new QWidget(window);
        hiddenTab->hide();
        (new QVBoxLayout(hiddenTab))->addWidget(new TCppWebBrowser(hiddenTab));
        window->show();
        window->activateWindow();
        browsers[static_cast<std::size_t>(round) % views]->View()->setFocus();
        const std::size_t firstBefore = first.Requests().size();
        ASSERT_TRUE(PumpQtUntil([&] { return first.Requests().size() >= firstBefore + views; }));
        // Every other view leaves for another site while its page is still loading.
        const std::size_t secondBefore = second.Requests().size();
        for (std::size_t index = 0; index < browsers.size(); index += 2)
            browsers[index]->Navigate(second.Url("/next?round=" + std::to_string(round)));
        // Gone at once, once the new site answers, or from the event loop as a window closed there.
        if (round % 3 != 0) {
            ASSERT_TRUE(PumpQtUntil([&] { return second.Requests().size() >= secondBefore + views / 2; }));
        }
        if (round % 3 == 2) {
            QEventLoop loop;
            QObject::connect(window, &QObject::destroyed, &loop, &QEventLoop::quit);
            QTimer::singleShot(0, window, &QObject::deleteLater);
            loop.exec();
        } else {
            delete window;
        }
        goingAway = false;
        EXPECT_EQ(reportsWhileGoing, 0);
        EXPECT_EQ(watch.added, 0);
        EXPECT_EQ(pagesAfterTheirView, 0);
        QApplication::processEvents();
    }
}

} // namespace
