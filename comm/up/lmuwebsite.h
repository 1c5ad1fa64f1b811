#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "comm/up/lmupcommand2.h"
#include "platform/browserport.h"

namespace Kelmaride::Quorlex {

// The pages are built on the stack for one navigation: each builds its URL, gives the browser the
// server's session and navigates it there.
class LMUW404Leaveword : public LMUWebsite
{
public:
    LMUW404Leaveword();
    void Send(Platform::BrowserPort& browser) override;
};

class LMUW405ChatHistory : public LMUWebsite
{
public:
    LMUW405ChatHistory();
    void Send(Platform::BrowserPort& browser) override;
};

class LMUW403CompanyConfiguration : public LMUWebsite
{
public:
    LMUW403CompanyConfiguration();
    void Send(Platform::BrowserPort& browser) override;
};

class LMUW408WebScriptConfiguration : public LMUWebsite
{
public:
    LMUW408WebScriptConfiguration();
    void Send(Platform::BrowserPort& browser) override;
};

class LMUW413StyleConfiguration : public LMUWebsite
{
public:
    LMUW413StyleConfiguration();
    void Send(Platform::BrowserPort& browser) override;
};

class LMUW409OperatorManagement : public LMUWebsite
{
public:
    LMUW409OperatorManagement();
    void Send(Platform::BrowserPort& browser) override;
};

class LMUW329MyInfoManagement : public LMUWebsite
{
public:
    LMUW329MyInfoManagement();
    void Send(Platform::BrowserPort& browser) override;
};

// The account page: it asks for command 343.
class LMUW340Account : public LMUWebsite
{
public:
    LMUW340Account();
    void Send(Platform::BrowserPort& browser) override;
};

class LMUW341DataAnalyze : public LMUWebsite
{
public:
    LMUW341DataAnalyze();
    void Send(Platform::BrowserPort& browser) override;
};

class LMUW354NotifyOperator : public LMUWebsite
{
public:
    LMUW354NotifyOperator();
    void Send(Platform::BrowserPort& browser) override;
};

// The server's IP block list, with the IP to add (empty: the list alone).
class LMUW351ServerPreventIP : public LMUWebsite
{
public:
    explicit LMUW351ServerPreventIP(std::string ip);
    void Send(Platform::BrowserPort& browser) override;

    std::string ip;
};

// The ten management pages of the main window's tabs, by their frame's page kind.
enum WebPageKind : int
{
    kLeavewordPage = 0,
    kChatHistoryPage,
    kCompanyConfigurationPage,
    kWebScriptConfigurationPage,
    kStyleConfigurationPage,
    kOperatorManagementPage,
    kMyInfoManagementPage,
    kAccountPage,
    kDataAnalyzePage,
    kNotifyOperatorPage,
    kWebPageKindCount
};

// One navigate operation per page. Each remembers the session it last loaded its page in and loads
// again only when forced or when the session changed: switching tabs keeps the operator's work in a
// page, a new login refreshes every page at its next display. Made and destroyed by the application.
class TWebPageNavigationManager
{
public:
    TWebPageNavigationManager();
    ~TWebPageNavigationManager();
    TWebPageNavigationManager(const TWebPageNavigationManager&) = delete;
    TWebPageNavigationManager& operator=(const TWebPageNavigationManager&) = delete;

    // The manager alive; one of the process's own while none is (a window without the application).
    static TWebPageNavigationManager& GetInstance();

    void NavigateLeaveword(Platform::BrowserPort& browser, bool force);
    void NavigateChatHistory(Platform::BrowserPort& browser, bool force);
    void NavigateCompanyConfiguration(Platform::BrowserPort& browser, bool force);
    void NavigateWebScriptConfiguration(Platform::BrowserPort& browser, bool force);
    void NavigateStyleConfiguration(Platform::BrowserPort& browser, bool force);
    void NavigateOperatorManagement(Platform::BrowserPort& browser, bool force);
    void NavigateMyInfoManagement(Platform::BrowserPort& browser, bool force);
    void NavigateAccount(Platform::BrowserPort& browser, bool force);
    void NavigateDataAnalyze(Platform::BrowserPort& browser, bool force);
    void NavigateNotifyOperator(Platform::BrowserPort& browser, bool force);
    // No memory: always navigates. Force is not used.
    void NavigateServerPreventIP(Platform::BrowserPort& browser, bool force, const std::string& ip);

    // The operation of the kind; a kind outside the ten navigates nothing.
    void NavigateKind(int kind, Platform::BrowserPort& browser, bool force);

private:
    template <class Page>
    void NavigateOnce(int kind, Platform::BrowserPort& browser, bool force);

    // None until the page is first loaded: an empty session (before a login completes) loads too.
    std::array<std::optional<std::string>, kWebPageKindCount> loadedSessions_;
};

} // namespace Kelmaride::Quorlex
