#pragma once

#include <memory>
#include <string>

namespace Kelmaride::Platform {
class ClientPageServer;
class TCppWebBrowser;
} // namespace Kelmaride::Platform

namespace Kelmaride::Quorlex {

struct ChatDetail;

// A chat transcript shown in a browser view: the sanitised XML written to its file, and the same page
// served under the client's own origin so the view may take the server's style sheet beside it.
class TranscriptPage
{
public:
    struct Route
    {
        const char* htmlFile; // the empty page
        const char* xmlFile;
        const char* host;     // of the served page
        const char* pagePath; // "/name.xml"
    };

    explicit TranscriptPage(Route route);
    ~TranscriptPage();
    TranscriptPage(const TranscriptPage&) = delete;
    TranscriptPage& operator=(const TranscriptPage&) = delete;

    // The chat's transcript, or the empty page without a chat or with a blank transcript; a blank view
    // when the page's file cannot be written.
    void Show(Platform::TCppWebBrowser& browser, const ChatDetail* chat);

private:
    Route route_;
    // Made with the first transcript.
    std::unique_ptr<Platform::ClientPageServer> server_;
    // The server the style sheets of the page on display come from.
    std::string serverUrl_;
};

} // namespace Kelmaride::Quorlex
