#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <QString>
#include <QWidget>

#include "platform/browserport.h"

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
};

// The element a click in a client page landed on, as the page reported it.
struct BrowserClick
{
    std::u16string tag;
    std::u16string id;
    std::u16string name;
};

// Before the QApplication exists: WebEngine needs the widgets' GL contexts shared, its views draw in
// software, and Chromium's sandbox refuses to run as root.
void PrepareBrowserEngine();

// The embedded browser control over a QWebEngineView. Client pages get the client's own behaviour
// from a script in an isolated world (which runs while the page's scripts are off): the click hook
// always, the scroll to the end on load when asked for.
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

    // Client pages, from the next load on: keep the end of the page in view (a transcript's newest lines).
    void SetScrollToEndOnLoad(bool on);

    BrowserContent Content() const { return content_; }
    QWebEngineView* View() const { return view_; }

    // A click report of the hook script, without its prefix: a JSON array of three strings. Nothing
    // when it is anything else or a value is too long; the page is not trusted to keep the form.
    static std::optional<BrowserClick> ParseClickReport(const QString& report);

    // Events, on the UI thread.
    std::function<void(int progress, int progressMax)> OnProgressChange;
    std::function<void(int command, bool enable)> OnCommandStateChange;
    // Every finished load, failed ones too (the view then shows the error page).
    std::function<void(const std::string& url, bool ok)> OnDocumentComplete;
    // Client pages: every click, with the tag name, "id" and "name" of the element clicked.
    std::function<void(const std::u16string& tag, const std::u16string& id, const std::u16string& name)> OnClick;

private:
    class Page;
    class LocalOnlyInterceptor;

    void ConsoleMessage(const QString& message);
    void ReportCommandStates();

    BrowserContent content_;
    // Known only to this browser's isolated script, so a page cannot pass for a click.
    QString clickPrefix_;
    std::unique_ptr<LocalOnlyInterceptor> interceptor_;
    QWebEngineView* view_;
    Page* page_;
    bool canGoBack_ = false;
    bool canGoForward_ = false;
};

} // namespace Kelmaride::Platform
