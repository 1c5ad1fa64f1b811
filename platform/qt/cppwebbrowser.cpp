#include "platform/qt/cppwebbrowser.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QVBoxLayout>
#include <QWebEngineHistory>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInfo>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineView>
#include <QtGlobal>

namespace Kelmaride::Platform {

namespace {

constexpr char kBlankPage[] = "about:blank";
constexpr int kFullProgress = 100;
// A report is three capped values in JSON: anything far longer is not one of ours.
constexpr int kMaxClickReportLength = 3 * 6 * TCppWebBrowser::kMaxClickValueLength + 16;

const QString kScrollScriptName = QStringLiteral("quorlex-scroll-to-end");
const QString kClickScriptName = QStringLiteral("quorlex-click-hook");

// Once when the DOM is ready and again when images have given the page its final height.
constexpr char kScrollScript[] = R"((function () {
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

} // namespace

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
}

// Hands the console messages of the page to the browser, where the click reports are picked out.
class TCppWebBrowser::Page : public QWebEnginePage
{
public:
    Page(TCppWebBrowser& browser, QObject* parent) : QWebEnginePage(parent), browser_(browser) {}

protected:
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message, int lineNumber,
                                  const QString& sourceID) override
    {
        if (browser_.content_ == BrowserContent::ServerPages) {
            QWebEnginePage::javaScriptConsoleMessage(level, message, lineNumber, sourceID);
            return;
        }
        browser_.ConsoleMessage(message);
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
      view_(new QWebEngineView(this)), page_(new Page(*this, view_))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);

    QWebEngineSettings* settings = page_->settings();
    if (content_ != BrowserContent::ServerPages) {
        settings->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
        const QString prefix =
            QString::fromUtf8(QJsonDocument(QJsonArray{clickPrefix_}).toJson(QJsonDocument::Compact));
        // The array's brackets come off: what is left is the prefix as a JavaScript string literal.
        const QString source =
            QString::fromUtf8(kClickScript).arg(prefix.mid(1, prefix.size() - 2)).arg(kMaxClickValueLength);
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

    connect(page_, &QWebEnginePage::loadProgress, this, [this](int progress) {
        if (OnProgressChange)
            OnProgressChange(progress, kFullProgress);
    });
    connect(page_, &QWebEnginePage::urlChanged, this, [this] { ReportCommandStates(); });
    connect(page_, &QWebEnginePage::loadFinished, this, [this](bool ok) {
        ReportCommandStates();
        if (OnDocumentComplete)
            OnDocumentComplete(page_->url().toString().toStdString(), ok);
    });
}

TCppWebBrowser::~TCppWebBrowser()
{
    // The page goes first: it must not outlive its interceptor.
    delete view_;
}

void TCppWebBrowser::Navigate(const std::string& url)
{
    const QString text = QString::fromStdString(url);
    QUrl target;
    if (text.isEmpty())
        target = QUrl(QString::fromLatin1(kBlankPage));
    else if (text.startsWith(u'/'))
        target = QUrl::fromLocalFile(text);
    else if (text.startsWith(QLatin1String("file:"), Qt::CaseInsensitive))
        target = QUrl(text, QUrl::TolerantMode);
    else
        target = QUrl::fromUserInput(text);
    if (target.isValid())
        page_->load(target);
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
    if (content_ == BrowserContent::ServerPages)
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
