#include "ui/records/transcriptpage.h"

#include <optional>
#include <string_view>

#include <QByteArray>
#include <QUrl>

#include "app/cppwebbrowserhelper.h"
#include "app/quorlexhelper.h"
#include "app/xmlsanitizer.h"
#include "business/records/chatinfo.h"
#include "comm/http/fastserverdetector.h"
#include "comm/http/httprequest.h"
#include "comm/http/httprequestfactory.h"
#include "platform/qt/clientpagescheme.h"
#include "platform/qt/cppwebbrowser.h"
#include "platform/text.h"

namespace Kelmaride::Quorlex {

namespace {

// The style sheets of the transcript, and nothing else of the server, are fetched for the page.
constexpr std::string_view kStylesheetFolder = "/chatHtmlFiles/";
constexpr std::string_view kStylesheetExtension = ".xsl";

// A style sheet of the transcript page, from the server with the operator's session.
class StylesheetFetch : public Platform::ClientPageFetch
{
public:
    explicit StylesheetFetch(std::string serverUrl)
        : serverUrl_(std::move(serverUrl)), request_(Net::HttpRequestFactory::CreateHttpRequest())
    {
    }

    std::optional<QByteArray> Run(const std::string& path) override
    {
        if (!IsStylesheetPath(path) || serverUrl_.empty())
            return std::nullopt;
        std::string reply;
        if (!request_->Get(serverUrl_ + path, reply))
            return std::nullopt;
        return QByteArray::fromStdString(reply);
    }

    void Abort() override { request_->Abort(); }

    static bool IsStylesheetPath(std::string_view path)
    {
        return path.starts_with(kStylesheetFolder) && path.ends_with(kStylesheetExtension) &&
               path.find("..") == std::string_view::npos && path.find_first_of("?#\\") == std::string_view::npos;
    }

private:
    std::string serverUrl_;
    std::unique_ptr<Net::HttpRequest> request_;
};

} // namespace

TranscriptPage::TranscriptPage(Route route) : route_(route) {}

TranscriptPage::~TranscriptPage() = default;

void TranscriptPage::Show(Platform::TCppWebBrowser& browser, const ChatDetail* chat)
{
    // A page that cannot be written must not leave the last chat's transcript beside this chat's fields.
    if (chat == nullptr || Platform::Trim(Platform::Utf16ToUtf8(chat->content)).empty()) {
        if (!CppWebBrowserHelper::ShowHtml(browser, route_.htmlFile, QuorlexHelper::WrapHtmlPage(u"")))
            browser.Navigate("");
        return;
    }
    serverUrl_ = TFastServerDetector::GetInstance().GetFastUrl();
    if (!server_) {
        // Asked on the UI thread, for each style sheet the view requests.
        server_ = std::make_unique<Platform::ClientPageServer>(
            route_.host, [this] { return std::make_unique<StylesheetFetch>(serverUrl_); });
    }
    // The file names the server's style sheet; the view, which takes one only from the page's own
    // origin, gets the same page naming it under that origin.
    const std::u16string transcript = XmlSanitizer::Sanitize(chat->content);
    if (!CppWebBrowserHelper::WriteHtml(
            route_.xmlFile, QuorlexHelper::WrapChatContentXml(transcript, Platform::Utf8ToUtf16(serverUrl_)))) {
        browser.Navigate("");
        return;
    }
    const std::string served =
        "\xEF\xBB\xBF" +
        Platform::Utf16ToUtf8(QuorlexHelper::WrapChatContentXml(transcript, Platform::Utf8ToUtf16(server_->Origin())));
    const QUrl url =
        server_->Publish(route_.pagePath, QByteArray::fromStdString(served), QByteArrayLiteral("text/xml"));
    browser.Navigate(url.toString(QUrl::FullyEncoded).toStdString());
}

} // namespace Kelmaride::Quorlex
