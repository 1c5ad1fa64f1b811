#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QWidget>

#include "platform/browserport.h"

class QWebEngineProfile;
class QWebEngineView;

namespace Kelmaride::Platform {

// What a browser shows decides what may run in it.
enum class BrowserContent
{
    // Pages the client writes (chat views, history, notices): the page's own scripts never run, so
    // nothing a visitor or the server put into a page can.
    ClientPages,
    // The same, and nothing is fetched from the network either: no image, no link, no frame.
    LocalClientPages,
    // The server's management pages, the server's own application: scripts on.
    ServerPages,
    // Web pages of other sites (the company's own web application): scripts on, without the client's
    // hooks, in a profile of their own that keeps nothing and never holds the server's session.
    WebPages,
};

// The element a click in a client page landed on, as the page reported it.
struct BrowserClick
{
    std::u16string tag;
    std::u16string id;
    std::u16string name;
};

// Before the QApplication exists: WebEngine needs the widgets' GL contexts shared, its views draw in
// software, Chromium's sandbox refuses to run as root, one renderer serves each site, and the client's
// own page scheme is known.
void PrepareBrowserEngine();

// The proxy every browser's network requests go through (Qt's application proxy, never the
// environment's); an empty host: none. The credentials answer a proxy that asks for them.
void SetBrowserProxy(const std::string& host, int port, const std::string& user, const std::string& password);

// The origin ("scheme://host:port") of an http or https URL; empty for anything else.
QString WebOrigin(const QUrl& url);

class TCppWebBrowser;

// Ends every browser inside the widget while the widget is still whole, each one's page before its view
// and both before the profile of its own. Its engine may still set up a view's widgets as they go: for
// the destructor body of a window, before Qt deletes the window's children.
void DestroyBrowsersIn(QWidget& owner);

// The embedded browser control over a QWebEngineView. Client pages get the client's own behaviour
// from a script in an isolated world (which runs while the page's scripts are off): the click hook
// always, the scroll to the end on load when asked for. A client page never navigates away in place:
// its links and new-window requests open in the desktop's browser (through ShellOpen) when they are
// web or mail addresses, and are refused otherwise; its context menu offers only Copy and Select all.
class TCppWebBrowser : public QWidget, public BrowserPort
{
    Q_OBJECT

public:
    // The commands of OnCommandStateChange.
    static constexpr int CSC_NAVIGATEFORWARD = 1;
    static constexpr int CSC_NAVIGATEBACK = 2;
    // Longest tag name, "id" or "name" a click report may carry, in UTF-16 code units.
    static constexpr int kMaxClickValueLength = 1024;

    explicit TCppWebBrowser(QWidget* parent = nullptr, BrowserContent content = BrowserContent::ClientPages);
    ~TCppWebBrowser() override;
    TCppWebBrowser(const TCppWebBrowser&) = delete;
    TCppWebBrowser& operator=(const TCppWebBrowser&) = delete;

    // A URL, a "file://" URL or an absolute local path; an empty one shows a blank page.
    void Navigate(const std::string& url) override;
    void GoBack();
    void GoForward();
    void Refresh();
    bool Shows(const std::string& url) const override;
    void AppendToPage(const std::u16string& html) override;
    // Server pages: the origins their pages may load, and JSESSIONID in the shared profile's cookie store.
    void SetServerSession(const std::vector<std::string>& serverUrls, const std::string& sessionId) override;
    // The origins the view's pages may load (server pages; empty before the first session).
    const QStringList& ServerOrigins() const { return serverOrigins_; }

    // Client pages, from the next load on: keep the end of the page in view (a transcript's newest lines).
    void SetScrollToEndOnLoad(bool on);

    BrowserContent Content() const { return content_; }
    QWebEngineView* View() const { return view_; }

    // A click report of the hook script, without its prefix: a JSON array of three strings. Nothing
    // when it is anything else or a value is too long; the page is not trusted to keep the form.
    static std::optional<BrowserClick> ParseClickReport(const QString& report);
    // The addresses a client page may hand to the desktop: http, https, ftp and mailto.
    static bool OpensOutside(const QUrl& url);

    // Events, on the UI thread.
    std::function<void(int progress, int progressMax)> OnProgressChange;
    std::function<void(int command, bool enable)> OnCommandStateChange;
    // Every finished load, failed ones too (the view then shows the error page).
    std::function<void(const std::string& url, bool ok)> OnDocumentComplete;
    // Client pages: every click, with the tag name, "id" and "name" of the element clicked.
    std::function<void(const std::u16string& tag, const std::u16string& id, const std::u16string& name)> OnClick;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class Page;
    class LocalOnlyInterceptor;

    void ConsoleMessage(const QString& message);
    bool AcceptClientNavigation(const QUrl& url, int type);
    bool AcceptServerNavigation(const QUrl& url, int type, bool isMainFrame);
    bool OnServerOrigin(const QUrl& url) const;
    void BindServerPage();
    void WatchOperatorInput(QObject* object);
    // Whether the operator clicked or pressed Enter in the view a moment ago.
    bool OperatorJustActed() const;
    // Opens the address on the desktop when it is the link the operator's action in the page was on.
    void OpenIfOperatorsLink(const QUrl& url);
    void OpenOutside(const QUrl& url);
    static void LogRefused(const QUrl& url);
    void ReportCommandStates();
    // The page's own scripts run and the client's hooks stay out.
    bool RunsOwnScripts() const
    {
        return content_ == BrowserContent::ServerPages || content_ == BrowserContent::WebPages;
    }

    BrowserContent content_;
    // Known only to this browser's isolated script, so a page cannot pass for a click.
    QString clickPrefix_;
    std::unique_ptr<LocalOnlyInterceptor> interceptor_;
    // WebPages only; goes after the view, whose page it serves.
    std::unique_ptr<QWebEngineProfile> ownProfile_;
    QWebEngineView* view_;
    Page* page_;
    bool canGoBack_ = false;
    bool canGoForward_ = false;
    // Whether the page shown came in whole: false before the first load and on an error page.
    bool loadedOk_ = false;
    QStringList serverOrigins_;
    // Since the operator's last click or key press in the view (server pages); invalid when none counts.
    QElapsedTimer sinceOperatorInput_;
};

} // namespace Kelmaride::Platform
