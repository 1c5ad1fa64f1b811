/*
 * Builds a frame with a navigation bar above a web browser that is created only when a page is
 * first needed. Navigate applies the configured proxy, obtains the browser through EnsureBrowser
 * and leaves loading the page to TWebPageNavigationManager. Button clicks go down to the browser;
 * its command, progress and completion callbacks come back up to set the buttons or reach the
 * frame's optional handlers.
 */
#include "ui/web/unitwebpageframe.h"

#include <QHBoxLayout>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/appconfig.h"
#include "comm/http/curltransfer.h"
#include "comm/up/lmuwebsite.h"
#include "platform/qt/cppwebbrowser.h"
#include "ui/common/components.h"

namespace Kelmaride::Quorlex {

namespace {

constexpr int kFrameTag = 100000;

// The bar must already have its layout, since the button is added through bar->layout(). Buttons
// stand in the order of the calls.
QToolButton* AddButton(QWidget* bar, const char* name, int tag, const char* caption, QStyle::StandardPixmap icon)
{
    auto* button = Ui::Named(new QToolButton(bar), name, tag);
    button->setText(QString::fromUtf8(caption));
    button->setIcon(bar->style()->standardIcon(icon));
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setAutoRaise(true);
    bar->layout()->addWidget(button);
    return button;
}

} // namespace

void ApplyServerPageProxy()
{
    const AppConfig::ProxyConfig& proxy = AppConfig::GetProxyConfig();
    const std::string server = proxy.GetServer();
    const std::int32_t port = proxy.GetPort();
    // The type decides as for the client's own requests.
    const Net::CurlProxy chosen = Net::ProxyByType(server, port, proxy.GetUser(), proxy.GetPassword());
    // An empty host port means a direct connection. The browser is then given empty values instead
    // of being skipped, so that a proxy set by an earlier call is not simply left standing.
    if (chosen.hostPort.empty())
        Platform::SetBrowserProxy(std::string(), 0, std::string(), std::string());
    else
        Platform::SetBrowserProxy(server, port, chosen.user, chosen.password);
}

TWebPageFrame::TWebPageFrame(QWidget* parent, const char* name) : QWidget(parent)
{
    Ui::SetComponent(this, name, kFrameTag);
    auto* rows = new QVBoxLayout(this);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    ToolBar6 = Ui::Named(new QWidget(this), "ToolBar6");
    auto* buttons = new QHBoxLayout(ToolBar6);
    buttons->setContentsMargins(2, 2, 2, 2);
    AdvToolButton_back = AddButton(ToolBar6, "AdvToolButton_back", 60161, "后退", QStyle::SP_ArrowBack);
    AdvToolButton_forward = AddButton(ToolBar6, "AdvToolButton_forward", 60162, "前进", QStyle::SP_ArrowForward);
    AdvToolButton_refresh = AddButton(ToolBar6, "AdvToolButton_refresh", 60163, "刷新", QStyle::SP_BrowserReload);
    AdvToolButton_home = AddButton(ToolBar6, "AdvToolButton_home", 60164, "主页", QStyle::SP_DirHomeIcon);
    // Takes up the spare width, which keeps the buttons together on the left.
    buttons->addStretch();
    // Nothing to walk until the browser reports a history.
    AdvToolButton_back->setEnabled(false);
    // Refresh and home stay enabled from the start, so a refresh click can arrive before any
    // browser exists.
    AdvToolButton_forward->setEnabled(false);
    rows->addWidget(ToolBar6);
    // EnsureBrowser removes the item at index 1, so this stretch has to remain the second entry
    // after the tool bar.
    rows->addStretch();
    connect(AdvToolButton_back, &QToolButton::clicked, this, [this] { ToolButtonGoBackClick(); });
    connect(AdvToolButton_forward, &QToolButton::clicked, this, [this] { ToolButtonGoForwardClick(); });
    connect(AdvToolButton_refresh, &QToolButton::clicked, this, [this] { ToolButtonRefreshClick(); });
    connect(AdvToolButton_home, &QToolButton::clicked, this, [this] { ToolButtonHomeClick(); });
}

// The browser's callbacks capture this. Child widgets are deleted by the QWidget destructor, which
// runs after the frame's own members are gone, so a late callback would then touch destroyed
// handlers.
TWebPageFrame::~TWebPageFrame()
{
    // Before Qt takes the frame's children down: the engine may still reach the view while its page goes.
    Platform::DestroyBrowsersIn(*this);
}

Platform::TCppWebBrowser& TWebPageFrame::EnsureBrowser()
{
    // Later calls return the same browser, so its history lasts across navigations.
    if (CppWebBrowserWebPage != nullptr)
        return *CppWebBrowserWebPage;
    CppWebBrowserWebPage = Ui::Named(new Platform::TCppWebBrowser(this, Platform::BrowserContent::ServerPages),
                                     "CppWebBrowserWebPage");
    // The constructor installed a QVBoxLayout, which makes the cast valid. takeAt only detaches an
    // item and leaves its deletion to the caller.
    auto* rows = static_cast<QVBoxLayout*>(layout());
    // In place of the stretch that held the room.
    delete rows->takeAt(1);
    rows->addWidget(CppWebBrowserWebPage, 1);
    // The callbacks are in place before Navigate passes the browser on, so the first page load is
    // reported too.
    CppWebBrowserWebPage->OnCommandStateChange = [this](int command, bool enable) {
        CppWebBrowserWebPageCommandStateChange(command, enable);
    };
    CppWebBrowserWebPage->OnProgressChange = [this](int progress, int progressMax) {
        CppWebBrowserWebPageProgressChange(progress, progressMax);
    };
    CppWebBrowserWebPage->OnDocumentComplete = [this](const std::string&, bool) {
        CppWebBrowserWebPageDocumentComplete();
    };
    return *CppWebBrowserWebPage;
}

void TWebPageFrame::Navigate(bool force)
{
    // Runs even when the page kind turns out to be invalid and nothing is loaded.
    if (OnNavigating)
        OnNavigating();
    // Valid kinds run from 0 to kWebPageKindCount - 1. Checking first means that an invalid kind
    // neither changes the proxy nor creates a browser.
    if (WebPageKind < 0 || WebPageKind >= kWebPageKindCount)
        return;
    // Applied at every navigation, before the browser may be created, so changed settings count
    // from the next page on.
    ApplyServerPageProxy();
    TWebPageNavigationManager::GetInstance().NavigateKind(WebPageKind, EnsureBrowser(), force);
}

void TWebPageFrame::ToolButtonGoBackClick()
{
    if (CppWebBrowserWebPage != nullptr)
        CppWebBrowserWebPage->GoBack();
}

void TWebPageFrame::ToolButtonGoForwardClick()
{
    if (CppWebBrowserWebPage != nullptr)
        CppWebBrowserWebPage->GoForward();
}

void TWebPageFrame::ToolButtonRefreshClick()
{
    // Before the first navigation there is nothing to reload and the click has no effect.
    if (CppWebBrowserWebPage != nullptr)
        CppWebBrowserWebPage->Refresh();
}

void TWebPageFrame::CppWebBrowserWebPageCommandStateChange(int command, bool enable)
{
    // The two commands are reported separately, each switching its own button; other commands are
    // ignored.
    if (command == Platform::TCppWebBrowser::CSC_NAVIGATEBACK)
        AdvToolButton_back->setEnabled(enable);
    else if (command == Platform::TCppWebBrowser::CSC_NAVIGATEFORWARD)
        AdvToolButton_forward->setEnabled(enable);
}

void TWebPageFrame::CppWebBrowserWebPageProgressChange(int progress, int progressMax)
{
    // The values are passed on unscaled, so the handler must relate progress to progressMax
    // itself.
    if (OnProgressChange)
        OnProgressChange(progress, progressMax);
}

void TWebPageFrame::CppWebBrowserWebPageDocumentComplete()
{
    // The handler is optional; without one the event is dropped.
    if (OnDocumentComplete)
        OnDocumentComplete();
}

} // namespace Kelmaride::Quorlex
