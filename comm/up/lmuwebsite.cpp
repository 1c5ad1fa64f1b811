/*
 * Opens the server's management pages in an embedded browser and avoids loading a page again while
 * the session stays the same. A caller goes through the navigation manager, whose operations lead
 * to NavigateOnce; that compares the session ID with the one recorded for the page kind, creates
 * the page object and has it send itself. SendPage then hands the session to the browser and
 * navigates. The IP page takes a shorter way and is loaded at every call, since its content
 * depends on the IP as well.
 */
#include "comm/up/lmuwebsite.h"

#include <utility>

#include "app/appconfig.h"
#include "app/encodehelper.h"
#include "app/quorlexbuilder.h"
#include "comm/http/fastserverdetector.h"
#include "comm/up/lmupcommanddefine.h"

namespace Kelmaride::Quorlex {

namespace {

// The manager constructed last, or null once that one has been destroyed; it is not owned here.
TWebPageNavigationManager* theManager = nullptr;

} // namespace

// The tail is glued directly to the command number that ends PageUrl, so it must be empty or start
// with "&". The session is set before navigating, because the browser fetches the page itself and
// needs the session for that very request.
void LMUWebsite::SendPage(Platform::BrowserPort& browser, const std::string& tail, const char* module) const
{
    const std::string url = PageUrl() + tail;
    // The server found now and the one configured: the pages may move between them.
    browser.SetServerSession({TFastServerDetector::GetInstance().GetFastUrl(), AppConfig::GetServerConfig().GetCurrentUrl()},
                             GetSessionID());
    browser.Navigate(url);
    QuorlexBuilder::GetInstance().GetLoger().Debug(module, url);
}

// Defines the constructor and Send of a page that has a fixed tail and no values of its own. Such
// a page can be default-constructed, which NavigateOnce requires.
#define QUORLEX_WEBSITE_PAGE(Class, command, tail, module)                                                      \
    Class::Class() : LMUWebsite(command) {}                                                                      \
    void Class::Send(Platform::BrowserPort& browser) { SendPage(browser, tail, module); }

QUORLEX_WEBSITE_PAGE(LMUW404Leaveword, LM_U_CMD_LEAVEWORD, "", "LMUW404Leaveword.Send")
QUORLEX_WEBSITE_PAGE(LMUW405ChatHistory, LM_U_CMD_CHATHISTORY, "", "LMUW405ChatHistory.Send")
QUORLEX_WEBSITE_PAGE(LMUW403CompanyConfiguration, LM_U_CMD_COMPANYCONFIGURATION, "", "LMUW403CompanyConfiguration.Send")
QUORLEX_WEBSITE_PAGE(LMUW408WebScriptConfiguration, LM_U_CMD_WEBSCRIPTCONFIGURATION, "",
                     "LMUW408WebScriptConfiguration.Send")
QUORLEX_WEBSITE_PAGE(LMUW413StyleConfiguration, LM_U_CMD_STYLECONFIGURATION, "", "LMUW413StyleConfiguration.Send")
QUORLEX_WEBSITE_PAGE(LMUW409OperatorManagement, LM_U_CMD_OPERATORMANAGEMENT, "", "LMUW409OperatorManagement.Send")
QUORLEX_WEBSITE_PAGE(LMUW329MyInfoManagement, LM_U_CMD_MYINFOMANAGEMENT, "", "LMUW329MyInfoManagement.Send")
QUORLEX_WEBSITE_PAGE(LMUW340Account, LM_U_CMD_CONTACTMANAGE, "", "LMUW343ContactManage.Send")
QUORLEX_WEBSITE_PAGE(LMUW341DataAnalyze, LM_U_CMD_DATAANALYZE, "", "LMUW341DataAnalyze.Send")
QUORLEX_WEBSITE_PAGE(LMUW354NotifyOperator, LM_U_CMD_NOTIFYOPERATOR, "&page=notifySendContentSet.jsp",
                     "LMUW354NotifyOperator.Send")

#undef QUORLEX_WEBSITE_PAGE

LMUW351ServerPreventIP::LMUW351ServerPreventIP(std::string ip) : LMUWebsite(LM_U_CMD_SERVERPREVENTIP), ip(std::move(ip)) {}

// Only a given IP adds "&action=add"; without one the tail is just "&ip=" and the page opens with
// nothing to add.
void LMUW351ServerPreventIP::Send(Platform::BrowserPort& browser)
{
    // The command number is already in PageUrl; an IP comes from a visitor, so it is encoded.
    const std::string tail = ip.empty() ? "&ip=" : "&ip=" + EncodeHelper::UrlEncodeUtf8(ip) + "&action=add";
    SendPage(browser, tail, "LMUW351ServerPrevent.Send");
}

TWebPageNavigationManager::TWebPageNavigationManager()
{
    theManager = this;
}

// Clears the pointer only if it is still this manager's. When a second manager has been
// constructed meanwhile, destroying the first must leave the second registered.
TWebPageNavigationManager::~TWebPageNavigationManager()
{
    if (theManager == this)
        theManager = nullptr;
}

TWebPageNavigationManager& TWebPageNavigationManager::GetInstance()
{
    if (theManager != nullptr)
        return *theManager;
    // Built on the first call that finds no manager, and its constructor registers it like any
    // other. A manager constructed later replaces it; after that one's end this line returns the
    // same fallback again, with the sessions it had recorded, though the pointer stays null.
    static TWebPageNavigationManager fallback;
    return fallback;
}

// Loads the page unless this kind was last loaded under the current session ID. With IDs "a", "a",
// "b" in turn, the first and third calls load and the second does nothing. The record is kept per
// kind and not per browser, so a fresh browser needs force while the session is unchanged.
template <class Page>
void TWebPageNavigationManager::NavigateOnce(int kind, Platform::BrowserPort& browser, bool force)
{
    const std::string sid = LMUpMessage2Base::GetSessionID();
    std::optional<std::string>& loaded = loadedSessions_[static_cast<std::size_t>(kind)];
    // Before the first load the optional is empty and equals no string, so that load always takes
    // place.
    if (!force && sid == loaded)
        return;
    // A forced load is recorded as well, so an unforced call after it is skipped under the same
    // session.
    loaded = sid;
    Page page;
    page.Send(browser);
}

void TWebPageNavigationManager::NavigateLeaveword(Platform::BrowserPort& browser, bool force)
{
    NavigateOnce<LMUW404Leaveword>(kLeavewordPage, browser, force);
}

void TWebPageNavigationManager::NavigateChatHistory(Platform::BrowserPort& browser, bool force)
{
    NavigateOnce<LMUW405ChatHistory>(kChatHistoryPage, browser, force);
}

void TWebPageNavigationManager::NavigateCompanyConfiguration(Platform::BrowserPort& browser, bool force)
{
    NavigateOnce<LMUW403CompanyConfiguration>(kCompanyConfigurationPage, browser, force);
}

void TWebPageNavigationManager::NavigateWebScriptConfiguration(Platform::BrowserPort& browser, bool force)
{
    NavigateOnce<LMUW408WebScriptConfiguration>(kWebScriptConfigurationPage, browser, force);
}

void TWebPageNavigationManager::NavigateStyleConfiguration(Platform::BrowserPort& browser, bool force)
{
    NavigateOnce<LMUW413StyleConfiguration>(kStyleConfigurationPage, browser, force);
}

void TWebPageNavigationManager::NavigateOperatorManagement(Platform::BrowserPort& browser, bool force)
{
    NavigateOnce<LMUW409OperatorManagement>(kOperatorManagementPage, browser, force);
}

void TWebPageNavigationManager::NavigateMyInfoManagement(Platform::BrowserPort& browser, bool force)
{
    NavigateOnce<LMUW329MyInfoManagement>(kMyInfoManagementPage, browser, force);
}

// Loads command 343, which the log also shows under the name LMUW343ContactManage.
void TWebPageNavigationManager::NavigateAccount(Platform::BrowserPort& browser, bool force)
{
    NavigateOnce<LMUW340Account>(kAccountPage, browser, force);
}

void TWebPageNavigationManager::NavigateDataAnalyze(Platform::BrowserPort& browser, bool force)
{
    NavigateOnce<LMUW341DataAnalyze>(kDataAnalyzePage, browser, force);
}

void TWebPageNavigationManager::NavigateNotifyOperator(Platform::BrowserPort& browser, bool force)
{
    NavigateOnce<LMUW354NotifyOperator>(kNotifyOperatorPage, browser, force);
}

// Bypasses NavigateOnce: a record by session alone would skip the call for a second IP. Force has
// therefore nothing to decide here.
void TWebPageNavigationManager::NavigateServerPreventIP(Platform::BrowserPort& browser, bool /*force*/,
                                                        const std::string& ip)
{
    LMUW351ServerPreventIP page(ip);
    page.Send(browser);
}

// Runs the operation for a page kind known only as a number; a number out of range is ignored. The
// IP page cannot be reached this way, as its operation takes an extra argument.
void TWebPageNavigationManager::NavigateKind(int kind, Platform::BrowserPort& browser, bool force)
{
    using Operation = void (TWebPageNavigationManager::*)(Platform::BrowserPort&, bool);
    // The position decides the page: kind 0 is the leaveword page, kind 9 the notify page. The
    // order must match the kind constants. Raising the count without adding an entry would leave a
    // null member pointer, which the range check below does not catch.
    static constexpr Operation kOperations[kWebPageKindCount] = {
        &TWebPageNavigationManager::NavigateLeaveword,
        &TWebPageNavigationManager::NavigateChatHistory,
        &TWebPageNavigationManager::NavigateCompanyConfiguration,
        &TWebPageNavigationManager::NavigateWebScriptConfiguration,
        &TWebPageNavigationManager::NavigateStyleConfiguration,
        &TWebPageNavigationManager::NavigateOperatorManagement,
        &TWebPageNavigationManager::NavigateMyInfoManagement,
        &TWebPageNavigationManager::NavigateAccount,
        &TWebPageNavigationManager::NavigateDataAnalyze,
        &TWebPageNavigationManager::NavigateNotifyOperator,
    };
    if (kind >= 0 && kind < kWebPageKindCount)
        (this->*kOperations[kind])(browser, force);
}

} // namespace Kelmaride::Quorlex
