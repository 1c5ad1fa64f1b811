#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "comm/http/httprequest.h"
#include "comm/up/lmupcommand.h"

namespace Kelmaride::Platform {
class BrowserPort;
}

namespace Kelmaride::Quorlex {

// The base of the customer-record commands and the management pages.
class LMUpMessage2Base : public LMUpMessage
{
public:
    ~LMUpMessage2Base() override;

    // The business agent's session ID.
    static std::string GetSessionID();
    // The current server base URL followed by "/OperatorServer" or "/OperatorManagerServer".
    static std::string GetOperatorServerUrl();
    static std::string GetOperatorManagerServerUrl();

protected:
    using LMUpMessage::LMUpMessage;
};

// A customer-record command: it sends itself with its own request object on the customer-record command
// thread, then reads its reply on the user-interface thread.
class LMUpMessage2 : public LMUpMessage2Base
{
public:
    ~LMUpMessage2() override;
    // Builds the URL and the form fields and calls SendMsgToServer.
    virtual void Send() = 0;
    // Judges the reply text and updates the model.
    virtual void OnSendDone() = 0;

    std::unique_ptr<Net::HttpRequest> request;
    std::u16string reply; // "error" after a failed request

protected:
    explicit LMUpMessage2(std::int32_t command);

    // POSTs the fields; the reply is kept whatever the outcome, since OnSendDone judges by its text.
    void SendMsgToServer(const std::string& url, const Net::HttpRequest::FormFields& fields);
};

// A management page of the server, shown in an embedded browser that fetches the page itself.
class LMUWebsite : public LMUpMessage2Base
{
public:
    ~LMUWebsite() override;

    // The page's URL: the server URL of the page (pages from 400 on are the manager's), ";jsessionid=" and
    // "?jsessionid=" with the session ID, "&tm=" with the local time as whole seconds since 1970 (no time-zone
    // correction) and "&cmd=" with the page number. A page with more query values appends them.
    std::string PageUrl() const;
    // Gives the browser the server's session and navigates it to the page.
    virtual void Send(Platform::BrowserPort& browser) = 0;

protected:
    explicit LMUWebsite(std::int32_t page) : LMUpMessage2Base(page) {}
    // Navigates to PageUrl followed by the tail, and logs the URL under the module text.
    void SendPage(Platform::BrowserPort& browser, const std::string& tail, const char* module) const;
};

} // namespace Kelmaride::Quorlex
