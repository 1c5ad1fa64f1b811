#pragma once

#include <string>

#include "app/guardedvalues.h"
#include "comm/http/sessionsource.h"

namespace Kelmaride::Quorlex {

// The one business agent: the live model of visitors, operators and chats. Created by the entry
// point before the login dialog runs and deleted after the main window's loop has ended. While it
// exists it is the requests' session source.
class BusinessAgent : public Net::SessionSource
{
public:
    BusinessAgent();
    ~BusinessAgent() override;
    BusinessAgent(const BusinessAgent&) = delete;
    BusinessAgent& operator=(const BusinessAgent&) = delete;

    // The fields that worker threads share with the user-interface thread; each access locks.
    std::string GetSessionID() const override { return session_.Get(&Session::sessionID); }
    void SetSessionID(const std::string& sessionId) override { session_.Set(&Session::sessionID, sessionId); }
    std::string GetCompanyID() const { return session_.Get(&Session::companyID); }
    void SetCompanyID(const std::string& companyId) { session_.Set(&Session::companyID, companyId); }
    std::string GetMyOperatorServerID() const { return session_.Get(&Session::myServerID); }
    void SetMyOperatorServerID(const std::string& serverId) { session_.Set(&Session::myServerID, serverId); }
    std::string GetMyOperatorLoginID() const { return session_.Get(&Session::myLoginID); }
    void SetMyOperatorLoginID(const std::string& loginId) { session_.Set(&Session::myLoginID, loginId); }
    // Seconds between two polls.
    float GetPollPeriod() const { return session_.Get(&Session::pollPeriod); }
    void SetPollPeriod(float seconds) { session_.Set(&Session::pollPeriod, seconds); }
    // The held one-time ID that the next chat message carries; empty when none is held.
    std::string GetOneTimeID() const { return session_.Get(&Session::oneTimeID); }
    void SetOneTimeID(const std::string& oneTimeId) { session_.Set(&Session::oneTimeID, oneTimeId); }
    std::string GetFileUploadUrl() const { return session_.Get(&Session::fileUploadUrl); }
    void SetFileUploadUrl(const std::string& url) { session_.Set(&Session::fileUploadUrl, url); }

private:
    struct Session
    {
        std::string sessionID;
        std::string companyID;
        std::string myServerID;
        std::string myLoginID;
        float pollPeriod = 1.0f;
        std::string oneTimeID;
        std::string fileUploadUrl;
    };

    // One lock for all of them, so a reader never sees a text half replaced.
    AppConfig::GuardedValues<Session> session_;
};

// Set while the agent exists.
extern BusinessAgent* TheBusinessAgent;

} // namespace Kelmaride::Quorlex
