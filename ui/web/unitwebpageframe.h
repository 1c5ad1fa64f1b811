#pragma once

#include <functional>

#include <QWidget>

class QToolButton;

namespace Kelmaride::Platform {
class TCppWebBrowser;
}

namespace Kelmaride::Quorlex {

// One of the server's management pages with a small tool bar (back, forward, refresh, home). The
// page kind chooses the page; the browser is made at the first navigation, so pages never shown
// cost nothing.
class TWebPageFrame : public QWidget
{
    Q_OBJECT

public:
    explicit TWebPageFrame(QWidget* parent = nullptr, const char* name = "WebPageFrame");
    ~TWebPageFrame() override;

    // Shows the frame's page: loaded when forced or not yet loaded in the current session.
    void Navigate(bool force);
    void NavigatePending() { Navigate(false); }

    void ToolButtonGoBackClick();
    void ToolButtonGoForwardClick();
    void ToolButtonRefreshClick();
    void ToolButtonHomeClick() { Navigate(true); }

    void CppWebBrowserWebPageCommandStateChange(int command, bool enable);
    void CppWebBrowserWebPageProgressChange(int progress, int progressMax);
    void CppWebBrowserWebPageDocumentComplete();
    void CppWebBrowserWebPageNavigateComplete2() {}

    // The browser; null before the first navigation.
    Platform::TCppWebBrowser* Browser() const { return CppWebBrowserWebPage; }

    int WebPageKind = 0;
    // The window's page progress indicator: made anew before each navigation, then fed.
    std::function<void()> OnNavigating;
    std::function<void(int progress, int progressMax)> OnProgressChange;
    std::function<void()> OnDocumentComplete;

    QWidget* ToolBar6;
    QToolButton* AdvToolButton_back;
    QToolButton* AdvToolButton_forward;
    QToolButton* AdvToolButton_refresh;
    QToolButton* AdvToolButton_home;
    Platform::TCppWebBrowser* CppWebBrowserWebPage = nullptr;

private:
    Platform::TCppWebBrowser& EnsureBrowser();
};

// The proxy of the proxy settings, read afresh, for every browser (the operator may change it); none
// under PROXY_TYPE_NONE, as for the client's own requests.
void ApplyServerPageProxy();

} // namespace Kelmaride::Quorlex
