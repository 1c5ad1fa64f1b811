#include "platform/qt/cppwebbrowser.h"

#include <unistd.h>

#include <QAction>
#include <QAuthenticator>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFileDialog>
#include <QKeyEvent>
#include <QNetworkCookie>
#include <QNetworkProxy>
#include <QPointer>
#include <QWebEngineCertificateError>
#include <QWebEngineCookieStore>
#include <QWebEngineDownloadRequest>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QVBoxLayout>
#include <QWebEngineHistory>
#include <QWebEngineLoadingInfo>
#include <QWebEngineNewWindowRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInfo>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineView>
#include <QtGlobal>

#include "platform/qt/clientpagescheme.h"
#include "platform/qt/shellopen.h"

namespace Kelmaride::Platform {

namespace {

constexpr char kBlankPage[] = "about:blank";
constexpr int kFullProgress = 100;
// A report is three capped values in JSON: anything far longer is not one of ours.
constexpr int kMaxClickReportLength = 3 * 6 * TCppWebBrowser::kMaxClickValueLength + 16;

const QString kScrollScriptName = QStringLiteral("quorlex-scroll-to-end");
const QString kClickScriptName = QStringLiteral("quorlex-click-hook");

// Once when the DOM is ready and again when images have given the page its final height. Loading the
// URL the view already shows would otherwise put the old scroll offset back afterwards. A transcript's
// loaded lines are closed by an empty block before the first layout where the lines end there, so the
// lines appended later go into blocks of their own (kAppendScript) and never lay the loaded ones out again.
constexpr char kScrollScript[] = R"((function () {
    if (window.history) history.scrollRestoration = 'manual';
    var body = document.body;
    if (body && body.lastChild) {
        var last = body.lastChild;
        while (last.lastChild) last = last.lastChild;
        if (last.nodeName === 'BR') body.appendChild(document.createElement('div'));
        // Runs of loaded lines that end with a break of the page's own flow go into blocks of their own,
        // which look the same: the engine then lays out and paints a block at a time, not the whole flow.
        var run = [], breaks = 0;
        for (var node = body.firstChild; node; node = node.nextSibling) {
            if (node.nodeType === 1 && /^(DIV|P|TABLE|UL|OL|DL|PRE|BLOCKQUOTE|HR|H[1-6]|CENTER|FORM)$/.test(node.nodeName)) {
                run = [];
                breaks = 0;
                continue;
            }
            run.push(node);
            if (node.nodeName === 'BR' && ++breaks === 200) {
                var block = document.createElement('div');
                body.insertBefore(block, run[0]);
                for (var i = 0; i < run.length; ++i) block.appendChild(run[i]);
                node = block;
                run = [];
                breaks = 0;
            }
        }
    }
    function toEnd() {
        var e = document.scrollingElement || document.documentElement;
        if (e) window.scrollTo(0, e.scrollHeight);
    }
    toEnd();
    window.addEventListener('load', toEnd);
})();)";

// %1: the report prefix as a JSON string; %2: the longest value reported.
constexpr char kClickScript[] = R"((function () {
    var prefix = %1, limit = %2;
    document.addEventListener('click', function (event) {
        var target = event.target;
        if (target && target.nodeType !== 1) target = target.parentElement;
        if (!target) return;
        function attribute(name) {
            var value = target.getAttribute(name);
            return value === null ? '' : String(value).slice(0, limit);
        }
        console.log(prefix + JSON.stringify([String(target.tagName).slice(0, limit), attribute('id'),
                                             attribute('name')]));
    }, true);
})();)";

// %1: the markup as a JSON string. Pictures still loading move the end down once they arrive. Where the
// page's flow ends with a line break (or the empty block closing the loaded lines), the markup goes into
// a block of its own: it looks the same, and the engine lays out and paints only the new block instead of
// the whole transcript's flow.
constexpr char kAppendScript[] = R"((function (html) {
    var body = document.body;
    if (!body) return false;
    var before = body.lastChild;
    var last = before;
    while (last && last.lastChild) last = last.lastChild;
    var target = body;
    if (last && last.nodeName === 'BR') {
        target = document.createElement('div');
        body.appendChild(target);
    } else if (last && last === before && last.nodeName === 'DIV' && !last.attributes.length) {
        target = last;
    }
    target.insertAdjacentHTML('beforeend', html);
    function toEnd() {
        var e = document.scrollingElement || document.documentElement;
        if (e) window.scrollTo(0, e.scrollHeight);
    }
    var first = target !== body ? target.firstChild : before ? before.nextSibling : body.firstChild;
    for (var node = first; node; node = node.nextSibling) {
        if (node.nodeType !== 1) continue;
        var pictures = node.tagName === 'IMG' ? [node] : node.getElementsByTagName('img');
        for (var i = 0; i < pictures.length; ++i) {
            if (!pictures[i].complete) pictures[i].addEventListener('load', toEnd, {once: true});
        }
    }
    toEnd();
    return true;
})(%1);)";

// Server pages: the link the operator's last real press, click or Enter/Space was on (empty when none),
// kept in the client's isolated world of the top page, out of the page's reach; a frame of the same site
// records there too. A click the page's script fakes is not trusted, and what the script does on a click
// on something else is no link of the operator's.
const QString kOperatorLinkScriptName = QStringLiteral("quorlex-operator-link");
constexpr char kOperatorLinkScript[] = R"((function () {
    function record(event) {
        if (!event.isTrusted) return;
        var target = event.target;
        if (target && target.nodeType !== 1) target = target.parentElement;
        var link = target && target.closest ? target.closest('a[href], area[href]') : null;
        try {
            window.top.quorlexOperatorLink = link ? String(link.href) : '';
        } catch (error) {
        }
    }
    ['pointerdown', 'mousedown', 'click', 'auxclick'].forEach(function (type) {
        window.addEventListener(type, record, true);
    });
    window.addEventListener('keydown', function (event) {
        if (event.key === 'Enter' || event.key === ' ') record(event);
    }, true);
})();)";
// The link recorded, taken: one action opens one site.
constexpr char kTakeOperatorLinkScript[] =
    "(function () { var link = window.quorlexOperatorLink || ''; window.quorlexOperatorLink = ''; return link; })()";

// Longest address written to the log for a refused link, in UTF-16 code units.
constexpr int kMaxLoggedUrlLength = 300;
// How long after the operator's click a navigation it caused may reach the engine, on a loaded machine.
constexpr qint64 kOperatorActionWindowMs = 2000;

// A text as a JavaScript string literal: what JSON makes of it, so no value can end the literal.
QString JavaScriptString(const QString& text)
{
    const QString array = QString::fromUtf8(QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact));
    // The array's brackets come off: what is left is the string.
    return array.mid(1, array.size() - 2);
}

QUrl WithoutFragment(const QUrl& url)
{
    return url.adjusted(QUrl::RemoveFragment);
}

QWebEngineScript IsolatedScript(const QString& name, const QString& source,
                                QWebEngineScript::InjectionPoint injectionPoint)
{
    QWebEngineScript script;
    script.setName(name);
    script.setSourceCode(source);
    script.setInjectionPoint(injectionPoint);
    script.setWorldId(QWebEngineScript::ApplicationWorld);
    script.setRunsOnSubFrames(false);
    return script;
}

QString RandomToken()
{
    return QString::number(QRandomGenerator::system()->generate64(), 16) +
           QString::number(QRandomGenerator::system()->generate64(), 16);
}

struct ProxyCredentials
{
    QString user;
    QString password;
};

ProxyCredentials& BrowserProxyCredentials()
{
    static ProxyCredentials credentials;
    return credentials;
}

// Asks where a download of a server page goes; nothing is saved without the operator's choice.
void AskForDownload(QWebEngineDownloadRequest* download)
{
    const QString path = QFileDialog::getSaveFileName(
        nullptr, QString(), QDir(download->downloadDirectory()).filePath(download->downloadFileName()));
    if (path.isEmpty()) {
        download->cancel();
        return;
    }
    const QFileInfo file(path);
    download->setDownloadDirectory(file.absolutePath());
    download->setDownloadFileName(file.fileName());
    download->accept();
}

// The one profile of the server's management pages: off the record (no storage name), so the session
// it holds ends with the program. Owned by the application, which outlives every view.
QWebEngineProfile* ServerPageProfile()
{
    static QWebEngineProfile* profile = [] {
        auto* made = new QWebEngineProfile(QCoreApplication::instance());
        QObject::connect(made, &QWebEngineProfile::downloadRequested, made, &AskForDownload);
        return made;
    }();
    return profile;
}

// The client's own pages never send or keep a cookie: only the server pages' profile holds the session.
void RefuseCookiesInDefaultProfile()
{
    static const bool installed = [] {
        QWebEngineProfile::defaultProfile()->cookieStore()->setCookieFilter(
            [](const QWebEngineCookieStore::FilterRequest&) { return false; });
        return true;
    }();
    (void)installed;
}

} // namespace

QString WebOrigin(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return {};
    const int port = url.port(scheme == QLatin1String("https") ? 443 : 80);
    return scheme + QStringLiteral("://") + url.host().toLower() + u':' + QString::number(port);
}

void DestroyBrowsersIn(QWidget& owner)
{
    QList<QPointer<TCppWebBrowser>> browsers;
    for (TCppWebBrowser* browser : owner.findChildren<TCppWebBrowser*>())
        browsers.append(browser);
    for (const QPointer<TCppWebBrowser>& browser : browsers)
        delete browser.data();
}

void SetBrowserProxy(const std::string& host, int port, const std::string& user, const std::string& password)
{
    QNetworkProxyFactory::setUseSystemConfiguration(false);
    if (host.empty())
        QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::NoProxy));
    else
        QNetworkProxy::setApplicationProxy(
            QNetworkProxy(QNetworkProxy::HttpProxy, QString::fromStdString(host), static_cast<quint16>(port)));
    BrowserProxyCredentials() = {QString::fromStdString(user), QString::fromStdString(password)};
}

void PrepareBrowserEngine()
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // The views show text pages: drawn in software, a repaint of any small widget (a flashing list,
    // a blinking row) no longer recomposes the whole window through OpenGL, which on a machine
    // without a GPU costs several per cent of a core while idle. An explicit setting wins.
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
        qputenv("QT_QUICK_BACKEND", "software");
    if (geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    // The management pages all come from the server's one site: one renderer serves them all instead
    // of one per page. Flags already given in the environment are kept.
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    if (!flags.split(' ').contains("--process-per-site"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags.isEmpty() ? "--process-per-site" : flags + " --process-per-site");
    RegisterClientPageScheme();
}

// Hands the console messages of the page to the browser, where the click reports are picked out.
class TCppWebBrowser::Page : public QWebEnginePage
{
public:
    Page(TCppWebBrowser& browser, QObject* parent) : QWebEnginePage(parent), browser_(browser) {}
    Page(TCppWebBrowser& browser, QWebEngineProfile* profile, QObject* parent)
        : QWebEnginePage(profile, parent), browser_(browser)
    {
    }

protected:
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message, int lineNumber,
                                  const QString& sourceID) override
    {
        if (browser_.RunsOwnScripts()) {
            QWebEnginePage::javaScriptConsoleMessage(level, message, lineNumber, sourceID);
            return;
        }
        browser_.ConsoleMessage(message);
    }

    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override
    {
        if (browser_.content_ == BrowserContent::ServerPages)
            return browser_.AcceptServerNavigation(url, type, isMainFrame);
        if (browser_.RunsOwnScripts())
            return QWebEnginePage::acceptNavigationRequest(url, type, isMainFrame);
        return browser_.AcceptClientNavigation(url, type);
    }

private:
    TCppWebBrowser& browser_;
};

// Lets only what is on this machine load: the page's file, its local images, inline data.
class TCppWebBrowser::LocalOnlyInterceptor : public QWebEngineUrlRequestInterceptor
{
public:
    void interceptRequest(QWebEngineUrlRequestInfo& info) override
    {
        const QString scheme = info.requestUrl().scheme();
        const bool local =
            scheme == QLatin1String("file") || scheme == QLatin1String("data") || scheme == QLatin1String("about");
        info.block(!local);
    }
};

TCppWebBrowser::TCppWebBrowser(QWidget* parent, BrowserContent content)
    : QWidget(parent), content_(content), clickPrefix_(QStringLiteral("quorlex-click-") + RandomToken() + u':'),
      // Off the record: a profile without a storage name keeps no cookie beyond its own life.
      ownProfile_(content == BrowserContent::WebPages ? std::make_unique<QWebEngineProfile>() : nullptr),
      view_(new QWebEngineView(this)),
      page_(ownProfile_                                    ? new Page(*this, ownProfile_.get(), view_)
            : content == BrowserContent::ServerPages ? new Page(*this, ServerPageProfile(), view_)
                                                           : new Page(*this, view_))
{
    if (!RunsOwnScripts())
        RefuseCookiesInDefaultProfile();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);

    QWebEngineSettings* settings = page_->settings();
    if (!RunsOwnScripts()) {
        settings->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
        const QString source =
            QString::fromUtf8(kClickScript).arg(JavaScriptString(clickPrefix_)).arg(kMaxClickValueLength);
        page_->scripts().insert(IsolatedScript(kClickScriptName, source, QWebEngineScript::DocumentCreation));
    }
    // A page written to a file is local content: the pictures of the server in a transcript are
    // remote to it and need leave to load.
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls,
                           content_ == BrowserContent::ClientPages);
    if (content_ == BrowserContent::LocalClientPages) {
        // The setting above does not stop a navigation, a followed link for one.
        interceptor_ = std::make_unique<LocalOnlyInterceptor>();
        page_->setUrlRequestInterceptor(interceptor_.get());
    }
    view_->setPage(page_);
    if (content_ == BrowserContent::ServerPages)
        BindServerPage();
    if (!RunsOwnScripts()) {
        // Nothing opens inside the client: the request goes to the desktop, or nowhere.
        connect(page_, &QWebEnginePage::newWindowRequested, this,
                [this](QWebEngineNewWindowRequest& request) { OpenOutside(request.requestedUrl()); });
        // A page of the client has no history to walk, nothing to reload or save and no source to see.
        view_->addAction(page_->action(QWebEnginePage::Copy));
        view_->addAction(page_->action(QWebEnginePage::SelectAll));
        view_->setContextMenuPolicy(Qt::ActionsContextMenu);
    }

    connect(page_, &QWebEnginePage::loadProgress, this, [this](int progress) {
        if (OnProgressChange)
            OnProgressChange(progress, kFullProgress);
    });
    connect(page_, &QWebEnginePage::urlChanged, this, [this] { ReportCommandStates(); });
    connect(page_, &QWebEnginePage::loadingChanged, this, [this](const QWebEngineLoadingInfo& info) {
        if (info.status() == QWebEngineLoadingInfo::LoadStartedStatus)
            return;
        ReportCommandStates();
        const bool ok = info.status() == QWebEngineLoadingInfo::LoadSucceededStatus;
        if (ok || info.status() == QWebEngineLoadingInfo::LoadFailedStatus)
            loadedOk_ = ok;
        // A navigation a client page refused never replaced the page: nothing was loaded.
        if (!RunsOwnScripts() && info.status() == QWebEngineLoadingInfo::LoadStoppedStatus &&
            info.url() != page_->url())
            return;
        if (OnDocumentComplete)
            OnDocumentComplete(page_->url().toString().toStdString(), ok);
    });
}

TCppWebBrowser::~TCppWebBrowser()
{
    // Nothing the engine still does may reach the owner, which is going too, nor a view being destroyed:
    // the page reports to no one, stops, and goes while its view is whole, leaving the view (and taking
    // its render widget) before the view goes. The page goes before its interceptor and profile too.
    OnProgressChange = nullptr;
    OnCommandStateChange = nullptr;
    OnDocumentComplete = nullptr;
    OnClick = nullptr;
    disconnect(page_, nullptr, this, nullptr);
    // Only a page that is loading: an action on a page never shown would start its engine (and give
    // the view its render widget) now.
    if (page_->isLoading())
        page_->triggerAction(QWebEnginePage::Stop);
    delete page_;
    delete view_;
}

namespace {

QUrl TargetUrl(const std::string& url)
{
    const QString text = QString::fromStdString(url);
    if (text.isEmpty())
        return QUrl(QString::fromLatin1(kBlankPage));
    if (text.startsWith(u'/'))
        return QUrl::fromLocalFile(text);
    if (text.startsWith(QLatin1String("file:"), Qt::CaseInsensitive))
        return QUrl(text, QUrl::TolerantMode);
    return QUrl::fromUserInput(text);
}

} // namespace

void TCppWebBrowser::Navigate(const std::string& url)
{
    const QUrl target = TargetUrl(url);
    if (target.isValid())
        page_->load(target);
}

bool TCppWebBrowser::Shows(const std::string& url) const
{
    // An anchor followed inside the page leaves the page what it was.
    return !page_->isLoading() && loadedOk_ && WithoutFragment(page_->url()) == WithoutFragment(TargetUrl(url));
}

void TCppWebBrowser::AppendToPage(const std::u16string& html)
{
    const QString source = QString::fromUtf8(kAppendScript).arg(JavaScriptString(QString::fromStdU16String(html)));
    page_->runJavaScript(source, QWebEngineScript::ApplicationWorld, [this](const QVariant& appended) {
        // Only a script that ran and found no page: a page going away answers with nothing.
        if (appended.isValid() && !appended.toBool())
            page_->triggerAction(QWebEnginePage::Reload);
    });
}

void TCppWebBrowser::GoBack()
{
    page_->triggerAction(QWebEnginePage::Back);
}

void TCppWebBrowser::GoForward()
{
    page_->triggerAction(QWebEnginePage::Forward);
}

void TCppWebBrowser::Refresh()
{
    page_->triggerAction(QWebEnginePage::Reload);
}

void TCppWebBrowser::SetScrollToEndOnLoad(bool on)
{
    if (RunsOwnScripts())
        return;
    QWebEngineScriptCollection& scripts = page_->scripts();
    for (const QWebEngineScript& script : scripts.find(kScrollScriptName))
        scripts.remove(script);
    if (on) {
        scripts.insert(
            IsolatedScript(kScrollScriptName, QString::fromUtf8(kScrollScript), QWebEngineScript::DocumentReady));
    }
}

std::optional<BrowserClick> TCppWebBrowser::ParseClickReport(const QString& report)
{
    if (report.size() > kMaxClickReportLength)
        return std::nullopt;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(report.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return std::nullopt;
    const QJsonArray values = document.array();
    if (values.size() != 3)
        return std::nullopt;
    std::u16string parts[3];
    for (int index = 0; index < 3; ++index) {
        if (!values[index].isString())
            return std::nullopt;
        const QString value = values[index].toString();
        if (value.size() > kMaxClickValueLength)
            return std::nullopt;
        parts[index] = value.toStdU16String();
    }
    return BrowserClick{std::move(parts[0]), std::move(parts[1]), std::move(parts[2])};
}

bool TCppWebBrowser::OpensOutside(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https") ||
                             scheme == QLatin1String("ftp") || scheme == QLatin1String("mailto"));
}

bool TCppWebBrowser::AcceptClientNavigation(const QUrl& url, int type)
{
    switch (type) {
    // The client's own loads.
    case QWebEnginePage::NavigationTypeTyped:
    case QWebEnginePage::NavigationTypeReload:
    case QWebEnginePage::NavigationTypeBackForward:
        return true;
    case QWebEnginePage::NavigationTypeLinkClicked:
        // An anchor inside the page (a file's cancel link) only moves within it.
        if (url.hasFragment() && WithoutFragment(url) == WithoutFragment(page_->url()))
            return true;
        OpenOutside(url);
        return false;
    default:
        // A form sent, a redirect, a refresh the page asked for: none of them is the client's.
        LogRefused(url);
        return false;
    }
}

void TCppWebBrowser::OpenOutside(const QUrl& url)
{
    if (OpensOutside(url))
        ShellOpen(url.toString(QUrl::FullyEncoded).toStdString());
    else
        LogRefused(url);
}

void TCppWebBrowser::LogRefused(const QUrl& url)
{
    // Encoded, so nothing in the address can break the log line.
    qWarning("TCppWebBrowser: refused to open \"%s\"",
             url.toEncoded().left(kMaxLoggedUrlLength).constData());
}

void TCppWebBrowser::SetServerSession(const std::vector<std::string>& serverUrls, const std::string& sessionId)
{
    if (content_ != BrowserContent::ServerPages)
        return;
    serverOrigins_.clear();
    QWebEngineCookieStore* cookies = page_->profile()->cookieStore();
    for (const std::string& text : serverUrls) {
        const QUrl server(QString::fromStdString(text));
        const QString origin = WebOrigin(server);
        if (origin.isEmpty() || serverOrigins_.contains(origin))
            continue;
        serverOrigins_.append(origin);
        // Host-only: no domain, so the cookie goes back to this host alone.
        QNetworkCookie session(QByteArrayLiteral("JSESSIONID"), QByteArray::fromStdString(sessionId));
        session.setPath(server.path().isEmpty() ? QStringLiteral("/") : server.path());
        session.setHttpOnly(true);
        session.setSecure(server.scheme().toLower() == QLatin1String("https"));
        cookies->setCookie(session, server.adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment));
    }
}

bool TCppWebBrowser::OnServerOrigin(const QUrl& url) const
{
    const QString origin = WebOrigin(url);
    return !origin.isEmpty() && serverOrigins_.contains(origin);
}

bool TCppWebBrowser::AcceptServerNavigation(const QUrl& url, int type, bool isMainFrame)
{
    if (OnServerOrigin(url))
        return true;
    // The client's blank page.
    if (type == QWebEnginePage::NavigationTypeTyped && url == QUrl(QString::fromLatin1(kBlankPage)))
        return true;
    const QString scheme = url.scheme().toLower();
    const bool web = scheme == QLatin1String("http") || scheme == QLatin1String("https");
    // Another site is the desktop's to show only when the operator went there by a click: a redirect,
    // a form sent, a navigation of the page's own script or a frame of it is refused. One click opens
    // one site.
    if (web && isMainFrame && url.isValid() && type == QWebEnginePage::NavigationTypeLinkClicked &&
        OperatorJustActed()) {
        sinceOperatorInput_.invalidate();
        OpenIfOperatorsLink(url);
    } else {
        LogRefused(url);
    }
    return false;
}

void TCppWebBrowser::OpenIfOperatorsLink(const QUrl& url)
{
    // The engine reports a script's navigation during a click as a link followed too.
    page_->runJavaScript(QString::fromLatin1(kTakeOperatorLinkScript), QWebEngineScript::ApplicationWorld,
                         [url](const QVariant& link) {
                             // A page going away answers with nothing.
                             if (link.isValid() && QUrl(link.toString()) == url)
                                 ShellOpen(url.toString(QUrl::FullyEncoded).toStdString());
                             else
                                 LogRefused(url);
                         });
}

bool TCppWebBrowser::OperatorJustActed() const
{
    return sinceOperatorInput_.isValid() && sinceOperatorInput_.elapsed() < kOperatorActionWindowMs;
}

// The page is drawn by a child of the view that the engine may replace: every child is watched.
void TCppWebBrowser::WatchOperatorInput(QObject* object)
{
    object->installEventFilter(this);
    for (QWidget* child : object->findChildren<QWidget*>())
        child->installEventFilter(this);
}

bool TCppWebBrowser::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::ChildAdded:
        if (QObject* child = static_cast<QChildEvent*>(event)->child(); child->isWidgetType())
            WatchOperatorInput(child);
        break;
    case QEvent::MouseButtonRelease:
        sinceOperatorInput_.start();
        break;
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space)
            sinceOperatorInput_.start();
        break;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void TCppWebBrowser::BindServerPage()
{
    WatchOperatorInput(view_);
    QWebEngineScript operatorLink =
        IsolatedScript(kOperatorLinkScriptName, QString::fromUtf8(kOperatorLinkScript), QWebEngineScript::DocumentCreation);
    operatorLink.setRunsOnSubFrames(true);
    page_->scripts().insert(operatorLink);
    connect(page_, &QWebEnginePage::newWindowRequested, this, [this](QWebEngineNewWindowRequest& request) {
        const QUrl url = request.requestedUrl();
        if (OnServerOrigin(url))
            page_->load(url);
        else
            AcceptServerNavigation(url, QWebEnginePage::NavigationTypeLinkClicked, true);
    });
    connect(page_, &QWebEnginePage::featurePermissionRequested, this,
            [this](const QUrl& origin, QWebEnginePage::Feature feature) {
                page_->setFeaturePermission(origin, feature, QWebEnginePage::PermissionDeniedByUser);
            });
    connect(page_, &QWebEnginePage::certificateError, this, [](const QWebEngineCertificateError& error) {
        QWebEngineCertificateError refused = error;
        refused.rejectCertificate();
        LogRefused(error.url());
    });
    connect(page_, &QWebEnginePage::proxyAuthenticationRequired, this,
            [](const QUrl&, QAuthenticator* authenticator, const QString&) {
                const ProxyCredentials& credentials = BrowserProxyCredentials();
                // Without credentials the request is cancelled, not answered with empty ones again and again.
                if (credentials.user.isEmpty()) {
                    *authenticator = QAuthenticator();
                    return;
                }
                authenticator->setUser(credentials.user);
                authenticator->setPassword(credentials.password);
            });
}

void TCppWebBrowser::ConsoleMessage(const QString& message)
{
    if (!message.startsWith(clickPrefix_))
        return;
    const std::optional<BrowserClick> click = ParseClickReport(message.mid(clickPrefix_.size()));
    if (click && OnClick)
        OnClick(click->tag, click->id, click->name);
}

void TCppWebBrowser::ReportCommandStates()
{
    QWebEngineHistory* history = page_->history();
    const bool canGoBack = history->canGoBack();
    const bool canGoForward = history->canGoForward();
    if (canGoBack != canGoBack_) {
        canGoBack_ = canGoBack;
        if (OnCommandStateChange)
            OnCommandStateChange(CSC_NAVIGATEBACK, canGoBack);
    }
    if (canGoForward != canGoForward_) {
        canGoForward_ = canGoForward;
        if (OnCommandStateChange)
            OnCommandStateChange(CSC_NAVIGATEFORWARD, canGoForward);
    }
}

} // namespace Kelmaride::Platform
