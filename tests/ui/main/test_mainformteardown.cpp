#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QHostAddress>
#include <QLayout>
#include <QStackedWidget>
#include <QTabWidget>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

#include <gtest/gtest.h>

#include "app/test_appconfig_fixture.h"
#include "business/activity.h"
#include "business/operator.h"
#include "business/visitor.h"
#include "comm/http/httpglobal.h"
#include "platform/qt/cppwebbrowser.h"
#include "platform/qt/qtuipump.h"
#include "platform/text.h"
#include "platform/thread.h"
#include "support/pageserver.h"
#include "support/qtpump.h"
#include "ui/main/unitmainform.h"
#include "recordingform.h"

using namespace Kelmaride::Quorlex;
using Kelmaride::Platform::TCppWebBrowser;

namespace {

constexpr char kPage[] = "<html><head><title>loading</title></head><body><p>first part</p>";
constexpr int kRounds = 4;
constexpr int kTranscriptLines = 400;

// The order in which the window's parts went: each view, page and profile of its browsers against the
// moment Qt began to take the window's children down (its layout goes first), and each profile against
// its page.
class TeardownOrder : public QObject
{
public:
    void Watch(QWidget& window)
    {
        QObject::connect(window.layout(), &QObject::destroyed, this, [this] { childrenGoing_ = true; });
        for (TCppWebBrowser* browser : window.findChildren<TCppWebBrowser*>()) {
            const std::string name = browser->objectName().toStdString();
            QWebEnginePage* page = browser->View()->page();
            Track(browser->View(), name + " view", nullptr);
            Track(page, name + " page", nullptr);
            // The profiles of the application outlive every window; a browser's own profile goes with it.
            if (page->profile()->parent() == nullptr && page->profile() != QWebEngineProfile::defaultProfile())
                Track(page->profile(), name + " profile", &pageGone_[page->profile()]);
            QObject::connect(page, &QObject::destroyed, this,
                             [this, profile = page->profile()] { pageGone_[profile] = true; });
        }
    }

    // What went once Qt was deleting the window's children, or before a page of its profile.
    std::vector<std::string> Late() const { return late_; }
    int Watched() const { return watched_; }

private:
    void Track(QObject* part, std::string name, const bool* pageGone)
    {
        ++watched_;
        QObject::connect(part, &QObject::destroyed, this, [this, name, pageGone] {
            if (childrenGoing_)
                late_.push_back(name + " after the window's children began to go");
            if (pageGone != nullptr && !*pageGone)
                late_.push_back(name + " before its page");
        });
    }

    bool childrenGoing_ = false;
    int watched_ = 0;
    std::map<const QObject*, bool> pageGone_;
    std::vector<std::string> late_;
};

class MainFormTeardownTest : public AppConfigTest
{
protected:
    MainFormTeardownTest()
    {
        MakeFolder("data/chat");
        Start();
        agent.SetMyOperatorServerID("me");
        agent.EnterMyOperator();
    }

    Visitor* Arrive(const std::string& id)
    {
        auto made = std::make_unique<Visitor>(id);
        made->card.na = Kelmaride::Platform::Utf8ToUtf16(id);
        Visitor* visitor = agent.AddVisitor(std::move(made));
        agent.OnVisitorAdded(visitor);
        agent.SetVisitorState(visitor, VISITOR_STATE_CHATWITHME);
        chats.push_back(std::make_unique<ChattingActivity>(0, visitor, agent.GetMyOperator(), false));
        visitor->currentChat = chats.back().get();
        for (int line = 0; line < kTranscriptLines; ++line)
            visitor->currentChat->AddVisitorMsg(u"line " + Kelmaride::Platform::Utf8ToUtf16(std::to_string(line)), 0);
        return visitor;
    }

    Kelmaride::Net::HttpGlobal http;
    Kelmaride::Platform::UiThread ui;
    Kelmaride::Platform::QtUiPump pump{ui};
    BusinessAgent agent;
    std::vector<std::unique_ptr<ChattingActivity>> chats;
};

// A window after a busy session (chat views loaded and loading, the trusted visitor's page and the
// history view shown, the work area's tabs gone through) goes away again and again: every browser's
// page, view and own profile goes while the window is still whole, and no profile before its page.
TEST_F(MainFormTeardownTest, EveryBrowserGoesBeforeTheWindowsChildrenAndNoProfileBeforeItsPage)
{
    PageServer trusted(kPage, true, QHostAddress(QStringLiteral("127.0.0.2")));
    PageServer other(kPage, true, QHostAddress(QStringLiteral("127.0.0.3")));
    ASSERT_TRUE(trusted.Listening() && other.Listening());
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        auto form = std::make_unique<MainFormTesting::RecordingForm>(nullptr, &agent);
        form->resize(1000, 700);
        form->show();
        Visitor* first = Arrive("a" + std::to_string(round));
        Visitor* second = Arrive("b" + std::to_string(round));
        agent.SetCurVisitor(first);
        form->OnCurChattingListChangedImpl();

        // The visitor records: the trusted visitor's page and the history view, each shown once.
        const std::size_t trustedBefore = trusted.Requests().size();
        auto* records = form->PageControl_VisitorActivity;
        records->setCurrentWidget(form->findChild<QWidget*>("TabSheetCard"));
        form->findChild<QStackedWidget*>("Notebook1")->setCurrentWidget(form->findChild<QWidget*>("TrustVisitorInfo"));
        form->CppWebBrowserWebPage->Navigate(trusted.Url("/visitor?round=" + std::to_string(round)));
        ASSERT_TRUE(PumpQtUntil([&] { return trusted.Requests().size() > trustedBefore; }));
        records->setCurrentWidget(form->findChild<QWidget*>("TabSheetHistory"));
        const std::size_t otherBefore = other.Requests().size();
        form->findChild<TCppWebBrowser*>("CppWebBrowserChatHistory")->Navigate(other.Url("/history"));
        form->findChild<TCppWebBrowser*>("CppWebBrowser_Ad")->Navigate(other.Url("/ad"));
        ASSERT_TRUE(PumpQtUntil([&] { return other.Requests().size() >= otherBefore + 2; }));
        for (int tab = form->AllTabs->count() - 1; tab >= 0; --tab) {
            form->AllTabs->setCurrentIndex(tab);
            QApplication::processEvents();
        }
        // Both chat views take a page, and the visitor's is still loading the next one as the window goes.
        form->OnOperatorChattingListChangedImpl();
        agent.SetCurVisitor(second);
        form->OnCurChattingListChangedImpl();
        QApplication::processEvents();
        agent.SetCurVisitor(first);
        form->OnCurChattingListChangedImpl();
        if (round % 2 == 1)
            form->CppWebBrowserWebPage->Navigate(other.Url("/elsewhere"));

        TeardownOrder order;
        order.Watch(*form);
        ASSERT_GT(order.Watched(), 10);
        form.reset();
        EXPECT_EQ(order.Late(), std::vector<std::string>{});
        QApplication::processEvents();
    }
}

} // namespace
