/*
 * Drives the login dialog from typed fields to the agent, settings and message boxes it leaves
 * behind, with a chat simulator answering its requests. The fixture starts the simulator, points
 * the server setting at it and publishes the agent through a global pointer before a test makes a
 * form. A test then fills the controls, clicks, and pumps events until a condition holds, since
 * the answer to a login is handled on the UI thread. Outcomes are read from the form's result, the
 * recorded boxes, the stored configuration and the simulator's list of requests, where 301 is a
 * login and 302 a logout.
 */
#include "ui/login/unitquorlexloginform.h"

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QWheelEvent>
#include <QWindow>

#include <gtest/gtest.h>

#include "comm/http/tinyproxy.h"
#include "support/scopedapplanguage.h"
#include "support/scopedenv.h"
#include "support/widgetclick.h"

#include "app/applanguage.h"
#include "app/generalconfig.h"
#include "app/loginconfig.h"
#include "app/proxyconfig.h"
#include "app/serverconfig.h"
#include "app/test_appconfig_fixture.h"
#include "business/chatinfo.h"
#include "business/operator.h"
#include "comm/http/fastserverdetector.h"
#include "comm/http/httpglobal.h"
#include "platform/fakemessagebox.h"
#include "platform/modalresult.h"
#include "platform/qt/qtuipump.h"
#include "platform/text.h"
#include "platform/thread.h"
#include "tools/chatsim/chatsim.h"
#include "support/patience.h"

namespace Quorlex = Kelmaride::Quorlex;
namespace ChatSim = Kelmaride::ChatSim;
namespace Language = Kelmaride::Language;

namespace {

using namespace std::chrono_literals;

// The login dialog against a local chat server, driven through its controls; message boxes are recorded.
class LoginFormTest : public AppConfigTest
{
protected:
    // The settings are started before they are written to, and the simulator is started before its
    // address is taken. A failed start is reported with EXPECT because googletest's fatal
    // assertions cannot be used in a constructor.
    LoginFormTest()
    {
        MakeFolder("data/chat");
        Start();
        sim.AddAccount(ChatSim::Account{"1000", "demo", "secret", "42"});
        EXPECT_TRUE(sim.Start());
        AppConfig::GetServerConfig().SetCurrentUrl(sim.BaseUrl());
        // With no proxy set, a login goes straight to the simulator unless a test picks another
        // type.
        AppConfig::GetProxyConfig().SetType(AppConfig::PROXY_TYPE_NONE);
        detector.emplace();
        // The global borrows the member, so it must be cleared again while the agent still exists.
        Quorlex::TheBusinessAgent = &agent;
    }
    ~LoginFormTest() override
    {
        // This body runs before the members are destroyed, so the global does not dangle at any
        // point.
        Quorlex::TheBusinessAgent = nullptr;
        // Ends the detector ahead of the agent; left to the declaration order, the agent would go
        // first.
        detector.reset();
    }

    // Sets the texts directly, without key events, and replaces whatever the boxes held before.
    void Type(Quorlex::TQuorlexLoginForm& form, const char* company, const char* operatorId, const char* password)
    {
        form.ComboBoxCompanyID->setEditText(company);
        form.ComboBoxOperatorID->setEditText(operatorId);
        form.MaskEditPassword->setText(password);
    }

    // The demo operator's IDs and an HTTP proxy typed into the shown dialog, its network area unfolded.
    void TypeWithHttpProxy(Quorlex::TQuorlexLoginForm& form, const QString& host, const QString& port)
    {
        form.show();
        Type(form, "1000", "demo", "secret");
        // The type is chosen before the area is unfolded, so that unfolding shows the HTTP panel,
        // which belongs to index 1.
        form.ComboBox_ProxyType->setCurrentIndex(1);
        ClickWidget(form.Button_Proxy);
        form.Edit_ProxyServer->setText(host);
        form.Edit_ProxyPort->setText(port);
    }

    // Runs the UI's events in slices of at most 10 ms until the condition holds or the patience
    // runs out. A condition that already holds returns without handling an event, and the last
    // evaluation counts one that came true in the final slice. The steady clock keeps the deadline
    // unaffected by changes of the system time.
    template <typename Condition> bool PumpUntil(Condition condition)
    {
        const auto end = std::chrono::steady_clock::now() + kEventPatience;
        while (!condition() && std::chrono::steady_clock::now() < end)
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        return condition();
    }

    // Texts in the order the boxes came up, as UTF-8 so they compare with plain literals. Reads
    // the fixture's recorder; tests that make a recorder of their own look at that one instead.
    std::vector<std::string> Shown() const
    {
        std::vector<std::string> texts;
        for (const auto& box : boxes.Shown())
            texts.push_back(Platform::Utf16ToUtf8(box.text));
        return texts;
    }

    // Counts over the simulator's whole record, so the number grows across the dialogs of one test
    // until the requests are cleared.
    int Requests(int command) const
    {
        int count = 0;
        for (const auto& request : sim.Requests())
            count += request.command == command;
        return count;
    }
    int Logins() const { return Requests(301); }

    // Logs the demo operator in; whether the dialog has closed.
    bool LogIn(Quorlex::TQuorlexLoginForm& form)
    {
        form.show();
        Type(form, "1000", "demo", "secret");
        form.Button_Login->click();
        // A closed dialog may have been accepted or cancelled, so callers check result() as well.
        return PumpUntil([&] { return !form.isVisible(); });
    }

    // Members are destroyed from the bottom up: http, ui and pump outlive the simulator, the
    // detector and the agent declared below them.
    Kelmaride::Net::HttpGlobal http;
    Platform::UiThread ui;
    Platform::QtUiPump pump{ui};
    Platform::RecordingMessageBox boxes;
    ChatSim::ChatSim sim;
    // Optional so that it is made after the settings are in place, and so that a test can replace
    // it with a fresh one.
    std::optional<Quorlex::TFastServerDetector> detector;
    Quorlex::BusinessAgent agent;
};

// Follows an accepted login through both of its stages, the server's answer and the wait for the
// server probe, and then checks what was kept.
TEST_F(LoginFormTest, AnAcceptedLoginFillsTheAgentSavesTheHistoryAndEndsWithOk)
{
    Quorlex::TQuorlexLoginForm form;
    form.show();
    // The blanks around the password must not reach the server: " secret " is expected in the
    // request as "secret".
    Type(form, "1000", "demo", " secret ");
    form.CheckBoxHttps->setChecked(true);
    form.Button_Login->click();
    // No event has been pumped since the click, so the button must be disabled by the click
    // handler itself; a second click cannot start a second login.
    EXPECT_FALSE(form.Button_Login->isEnabled());
    ASSERT_TRUE(PumpUntil([&] { return form.WaitingForProbe(); }));
    // While the probe is awaited nothing can be pressed, but the window is alive.
    EXPECT_FALSE(form.Button_Cancel->isEnabled());
    // QDialog calls reject() for the Escape key, so this stands for a user trying to leave during
    // the wait; the dialog must stay open.
    form.reject();
    EXPECT_TRUE(form.isVisible());
    ASSERT_TRUE(PumpUntil([&] { return !form.isVisible(); }));

    EXPECT_EQ(form.result(), Platform::mrOk);
    // The first request recorded is the login, as the dialog sends nothing ahead of it.
    EXPECT_EQ(sim.Requests().front().QueryValue("password"), "secret");
    EXPECT_EQ(agent.GetCompanyID(), "1000");
    EXPECT_EQ(agent.GetMyOperatorServerID(), "42");
    EXPECT_FALSE(agent.GetSessionID().empty());
    // The agent files the operator under the server's ID "42", while the login history below keeps
    // the typed ID "demo".
    EXPECT_EQ(agent.FindOperator("42"), agent.GetMyOperator());
    EXPECT_EQ(AppConfig::GetLoginConfig().GetCorpIDs(), std::vector<std::string>{"1000"});
    EXPECT_EQ(AppConfig::GetLoginConfig().GetCurOpID(), "demo");
    EXPECT_TRUE(AppConfig::GetServerConfig().GetIsHttps());
    EXPECT_TRUE(Shown().empty());
}

// A refusal must leave the agent and the settings as they were, and the dialog ready for another
// try with its fields still filled.
TEST_F(LoginFormTest, ARefusedLoginShowsTheServersTextAndGivesTheControlsBack)
{
    sim.SetLoginPolicy({.answer = ChatSim::LoginAnswer::Refuse, .text = "账号已到期"});
    Quorlex::TQuorlexLoginForm form;
    form.show();
    Type(form, "1000", "demo", "secret");
    // Ticked so that the check at the end means something: the choice is stored for an accepted
    // login and must not be for a refused one.
    form.CheckBoxHttps->setChecked(true);
    form.Button_Login->click();
    // The condition is evaluated between rounds of events, so the handler that showed the box has
    // returned before the controls are examined.
    ASSERT_TRUE(PumpUntil([&] { return !Shown().empty(); }));

    EXPECT_EQ(Shown(), std::vector<std::string>{"账号已到期"});
    EXPECT_TRUE(form.isVisible());
    EXPECT_TRUE(form.Button_Login->isEnabled());
    EXPECT_TRUE(form.Panel1->isEnabled());
    EXPECT_EQ(form.ComboBoxOperatorID->currentText().toStdString(), "demo");
    // Qt returns null here when no override cursor is set, so a wait cursor left behind would show
    // up.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(agent.GetCompanyID().empty());
    EXPECT_TRUE(AppConfig::GetLoginConfig().GetCorpIDs().empty());
    EXPECT_FALSE(AppConfig::GetServerConfig().GetIsHttps());
}

TEST_F(LoginFormTest, ARedirectedLoginIsAcceptedByTheOtherServer)
{
    ChatSim::ChatSim other;
    // Same credentials but another server ID, 77 instead of 42, so the ID the agent ends up with
    // tells which server accepted the login.
    other.AddAccount(ChatSim::Account{"1000", "demo", "secret", "77"});
    ASSERT_TRUE(other.Start());
    sim.SetLoginPolicy({.answer = ChatSim::LoginAnswer::Redirect, .redirectUrl = other.BaseUrl()});
    Quorlex::TQuorlexLoginForm form;
    ASSERT_TRUE(LogIn(form));

    EXPECT_EQ(form.result(), Platform::mrOk);
    EXPECT_EQ(agent.GetMyOperatorServerID(), "77");
    // The address redirected to replaces the configured one, so later requests go to the server
    // that holds the session.
    EXPECT_EQ(AppConfig::GetServerConfig().GetCurrentUrl(), other.BaseUrl());
}

// Each dialog starts the probe of its own accepted login, so it never waits out one it did not start.
TEST_F(LoginFormTest, EveryDialogProbesForTheFastestServerOnItsOwnLogin)
{
    // The command that asks for the server list, which the probe needs; counting it counts the
    // probes.
    constexpr int kServerList = 342;
    for (int dialog = 1; dialog <= 2; ++dialog) {
        SCOPED_TRACE(dialog);
        // A detector that has chosen nothing yet, as at the start of a process.
        detector.reset();
        detector.emplace();
        Quorlex::TQuorlexLoginForm form;
        ASSERT_TRUE(LogIn(form));
        EXPECT_EQ(form.result(), Platform::mrOk);
        // The simulator's record is not cleared between rounds, so the count must be 1 after the
        // first dialog and 2 after the second.
        EXPECT_EQ(Requests(kServerList), dialog);
    }
}

// Cancelling a login the server does not answer ends the dialog at once; nothing comes back.
TEST_F(LoginFormTest, CancellingAStalledLoginReturnsAtOnceAndNothingIsCalledBack)
{
    // Holds the answer to the next request back for 60 seconds, so the cancel below falls while
    // the login is still open.
    sim.InjectNext(1, ChatSim::Fault{.delay = 60s});
    {
        Quorlex::TQuorlexLoginForm form;
        form.show();
        Type(form, "1000", "demo", "secret");
        form.Button_Login->click();
        // Waits until the server has the request; a cancel before that would test a login not yet
        // sent.
        ASSERT_TRUE(PumpUntil([&] { return Logins() == 1; }));
        form.Button_Cancel->click();
        // Checked without pumping events: the click on Cancel must end the dialog by itself and
        // not wait for the stalled request.
        EXPECT_EQ(form.result(), Platform::mrCancel);
        EXPECT_FALSE(form.isVisible());
    }
    // The form is destroyed by now. Handling both Qt's events and the UI thread's own queue gives
    // a callback still under way the chance to run and be noticed.
    QApplication::processEvents();
    ui.ProcessMessages();
    EXPECT_TRUE(agent.GetCompanyID().empty());
    EXPECT_TRUE(Shown().empty());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// An accepted login whose result arrives after the dialog has gone is logged out.
TEST_F(LoginFormTest, ALateAcceptedLoginIsLoggedOut)
{
    {
        Quorlex::TQuorlexLoginForm form;
        form.show();
        Type(form, "1000", "demo", "secret");
        form.Button_Login->click();
        // The result is posted to the window, but the window goes before it is handled: no event loop runs
        // meanwhile, so nothing pumps the queue.
        const auto end = std::chrono::steady_clock::now() + kEventPatience;
        // Polls the queue and sleeps instead of calling PumpUntil, which would deliver the result
        // to the form that is meant to miss it.
        while (ui.Queue().Count() == 0 && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(5ms);
        ASSERT_GT(ui.Queue().Count(), 0u);
    }
    // The record is read without waiting, so the logout must have reached the server by the time
    // the form's destructor returns.
    std::string logoutSession;
    for (const auto& request : sim.Requests()) {
        // The logout has to carry a session ID, since that is what tells the server which session
        // to end.
        if (request.command == 302)
            logoutSession = request.sessionId;
    }
    EXPECT_FALSE(logoutSession.empty());
    EXPECT_TRUE(agent.GetCompanyID().empty());
}

// Runs through the refusals one field at a time; the other fields of a row are valid or, with
// proxy index 2, not needed.
TEST_F(LoginFormTest, TheInputChecksStopALoginBeforeItIsSent)
{
    struct Case
    {
        const char* company;
        const char* operatorId;
        const char* password;
        // Index 1 is the HTTP proxy, whose host and port are checked; index 2 uses neither, so
        // those rows can leave them empty.
        int proxyIndex;
        const char* host;
        const char* port;
        const char* text;
        // A refused proxy field must be brought into view: the HTTP panel is folded at first and
        // has to be open after the message.
        bool proxyPanelShown;
    };
    // The port rows sit around the valid range 1 to 65535. "8o" ends in a letter, and 65536 and
    // 99999 would become 0 and 34463 if cut to 16 bits, so the second would pass for a real port
    // unless the range is checked before narrowing.
    const Case cases[] = {
        {"", "demo", "pw", 2, "", "", "请输入公司ID！", false},
        {"1000", "", "pw", 2, "", "", "请输入客服ID！", false},
        {"1000", "demo", "", 2, "", "", "请输入密码！", false},
        {"1000", "demo", "pw", 1, " ", "80", "请输入代理服务器地址！", true},
        {"1000", "demo", "pw", 1, "proxy", " ", "请输入代理服务器端口！", true},
        {"1000", "demo", "pw", 1, "proxy", "8o", "无效的代理服务器端口！", true},
        {"1000", "demo", "pw", 1, "proxy", "0", "无效的代理服务器端口！", true},
        {"1000", "demo", "pw", 1, "proxy", "-1", "无效的代理服务器端口！", true},
        {"1000", "demo", "pw", 1, "proxy", "65536", "无效的代理服务器端口！", true},
        {"1000", "demo", "pw", 1, "proxy", "99999", "无效的代理服务器端口！", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // A recorder for this row alone, so that a count of one means one message for this click.
        Platform::RecordingMessageBox local;
        Quorlex::TQuorlexLoginForm form;
        form.show();
        Type(form, c.company, c.operatorId, c.password);
        form.ComboBox_ProxyType->setCurrentIndex(c.proxyIndex);
        form.Edit_ProxyServer->setText(c.host);
        form.Edit_ProxyPort->setText(c.port);
        form.Button_Login->click();
        // Exactly one message: the first check that fails must end the attempt. It is an ASSERT
        // because the next line reads the first entry.
        ASSERT_EQ(local.Shown().size(), 1u);
        EXPECT_EQ(Platform::Utf16ToUtf8(local.Shown()[0].text), c.text);
        EXPECT_EQ(form.Panel_Http->isVisibleTo(&form), c.proxyPanelShown);
        EXPECT_TRUE(form.Button_Login->isEnabled());
    }
    // Taken after the loop, so a login sent by any of the ten rows would be counted.
    EXPECT_EQ(Logins(), 0);
}

// Blanks pass the emptiness check and go out trimmed; a bad port of an unused proxy keeps the stored one.
TEST_F(LoginFormTest, BlankIdsPassTheCheckAndAnUnusedProxyPortIsNotStored)
{
    // A recognisable value put in beforehand; the "x" typed below must not replace it.
    AppConfig::GetProxyConfig().SetPort(3128);
    Quorlex::TQuorlexLoginForm form;
    form.show();
    // A company ID of one blank is not empty, so no input box stops it; it is trimmed to "" on the
    // way out and the server refuses it.
    Type(form, " ", "demo", "secret");
    form.Edit_ProxyPort->setText("x");
    form.Button_Login->click();
    ASSERT_TRUE(PumpUntil([&] { return !Shown().empty(); }));
    for (const auto& request : sim.Requests())
        EXPECT_EQ(request.QueryValue("companyID"), "");
    EXPECT_EQ(AppConfig::GetProxyConfig().GetPort(), 3128);
}

// The proxy test has to apply the same port limits as the login, with the same message.
TEST_F(LoginFormTest, AProxyTestRefusesAPortOutsideOneTo65535)
{
    for (const char* port : {"0", "-1", "65536", "99999"}) {
        SCOPED_TRACE(port);
        Platform::RecordingMessageBox local;
        Quorlex::TQuorlexLoginForm form;
        form.show();
        form.ComboBox_ProxyType->setCurrentIndex(1);
        ClickWidget(form.Button_Proxy);
        // The Test button lies in the folded area, so it must have become visible before a click
        // on it can count.
        ASSERT_TRUE(form.Button_Test->isVisible());
        form.Edit_ProxyServer->setText("127.0.0.1");
        form.Edit_ProxyPort->setText(port);
        ClickWidget(form.Button_Test);
        ASSERT_EQ(local.Shown().size(), 1u);
        EXPECT_EQ(Platform::Utf16ToUtf8(local.Shown()[0].text), "无效的代理服务器端口！");
        // A refused test must give its button back, or the user could not correct the port and try
        // again.
        EXPECT_TRUE(form.Button_Test->isEnabled());
    }
}

// A blank of any script is no proxy host or port: the login and the test refuse the same fields.
TEST_F(LoginFormTest, LoginAndTestRefuseAProxyOfUnicodeBlanksAlike)
{
    struct Case
    {
        const char16_t* host;
        const char16_t* port;
        const char* text;
    };
    // The blanks are an ideographic space, no-break spaces, U+FEFF, and a mix of em, hair and
    // narrow no-break space. Unicode does not class U+FEFF as white space, so QString::trimmed()
    // would leave it in place. The last row has a good host so that the port's check is reached.
    const Case cases[] = {
        {u"\u3000", u"80", "请输入代理服务器地址！"},
        {u"\u00A0\u00A0", u"80", "请输入代理服务器地址！"},
        {u"\uFEFF", u"80", "请输入代理服务器地址！"},
        {u"\u2003\u200A\u202F", u"80", "请输入代理服务器地址！"},
        {u"proxy", u"\u3000", "请输入代理服务器端口！"},
    };
    for (const Case& c : cases) {
        // Both buttons get the same fields on a fresh form, so a difference between the two checks
        // shows as a failure of one of them.
        for (const bool test : {false, true}) {
            SCOPED_TRACE(testing::Message() << Platform::Utf16ToUtf8(c.host) << "/" << Platform::Utf16ToUtf8(c.port)
                                            << (test ? " test" : " login"));
            Platform::RecordingMessageBox local;
            Quorlex::TQuorlexLoginForm form;
            TypeWithHttpProxy(form, QString::fromStdU16String(c.host), QString::fromStdU16String(c.port));
            ClickWidget(test ? form.Button_Test : form.Button_Login);
            ASSERT_EQ(local.Shown().size(), 1u);
            EXPECT_EQ(Platform::Utf16ToUtf8(local.Shown()[0].text), c.text);
            EXPECT_TRUE(form.Button_Login->isEnabled());
            EXPECT_TRUE(form.Button_Test->isEnabled());
        }
    }
    EXPECT_EQ(Logins(), 0);
}

// A host typed with blanks of any script around it is trimmed once: the test tries it, the login goes
// through it, and the settings keep it and give it back after a restart as the test tried it.
TEST_F(LoginFormTest, AProxyHostTypedWithBlanksIsTestedUsedStoredAndReadBackTrimmed)
{
    // The test needs a real proxy program; without it the test is skipped and not failed.
    if (!Tinyproxy::Installed())
        GTEST_SKIP() << Tinyproxy::kProgram << " is missing (Debian package tinyproxy)";
    Tinyproxy proxy(folder.Path(), "");
    ASSERT_TRUE(proxy.Running()) << "tinyproxy did not start";
    const char16_t* const hosts[] = {u" 127.0.0.1 ", u"\u3000127.0.0.1\u3000", u"\u00A0127.0.0.1\uFEFF",
                                     u"\t127.0.0.1\u2003"};
    for (const char16_t* host : hosts) {
        SCOPED_TRACE(Platform::Utf16ToUtf8(host));
        // Each round begins without a proxy and with an empty record, so what is checked
        // afterwards comes from this round's host.
        AppConfig::GetProxyConfig().SetType(AppConfig::PROXY_TYPE_NONE);
        sim.ClearRequests();
        {
            Platform::RecordingMessageBox local;
            Quorlex::TQuorlexLoginForm form;
            TypeWithHttpProxy(form, QString::fromStdU16String(host), QString::number(proxy.Port()));
            ClickWidget(form.Button_Test);
            // The message alone is not enough: the button must be enabled again too, so the login
            // is not pressed while the test is still finishing.
            ASSERT_TRUE(PumpUntil([&] { return !local.Shown().empty() && form.Button_Test->isEnabled(); }));
            EXPECT_EQ(Platform::Utf16ToUtf8(local.Shown()[0].text), "代理服务器工作正常！");
            ClickWidget(form.Button_Login);
            // The first box is the proxy test's success message, so a second one is the reason the
            // login failed and is printed.
            ASSERT_TRUE(PumpUntil([&] { return !form.isVisible(); }))
                << (local.Shown().size() > 1 ? Platform::Utf16ToUtf8(local.Shown().back().text) : "");
            EXPECT_EQ(form.result(), Platform::mrOk);
        }
        int logins = 0;
        for (const ChatSim::RecordedRequest& request : sim.Requests()) {
            if (request.command == 301) {
                ++logins;
                // An HTTP proxy names itself in the Via header of what it forwards, so a login
                // that bypassed tinyproxy would lack the name.
                EXPECT_NE(request.Header("Via").find("tinyproxy"), std::string::npos) << "through the proxy";
            }
        }
        // Keeps the loop above from passing because there was no login to look at.
        EXPECT_GT(logins, 0);
        // Read before Stop(), so the host must already be in the file and not wait for the
        // shutdown.
        EXPECT_EQ(Value("data/chat/Config.ini", "Proxy", "Server"), "127.0.0.1");
        // Stopping and starting the settings stands for a restart: the values below come back from
        // the file.
        Stop();
        Start();
        EXPECT_EQ(AppConfig::GetProxyConfig().GetServer(), "127.0.0.1");
        Quorlex::TQuorlexLoginForm again;
        EXPECT_EQ(again.Edit_ProxyServer->text(), QStringLiteral("127.0.0.1"));
        // The next round logs in with these restarted settings, so they have to name the simulator
        // again.
        AppConfig::GetServerConfig().SetCurrentUrl(sim.BaseUrl());
    }
}

// The fields show the configured HTTP proxy under every type, and a login under another type keeps it.
TEST_F(LoginFormTest, AnotherProxyTypeKeepsTheConfiguredHttpProxy)
{
    // A null value removes the variable. The upper-case name is cleared for the whole test, so the
    // desktop proxy depends on the lower-case one alone.
    ScopedEnv upperDesktop{"HTTP_PROXY", nullptr};
    for (const int otherIndex : {0, 2}) {
        SCOPED_TRACE(otherIndex);
        // Fills in the HTTP proxy while the browser type is the active one, so the fields hold
        // values that the current type does not use.
        const AppConfig::ProxyConfig::HttpProxy own = ConfigureHttpProxy(AppConfig::PROXY_TYPE_IE);
        {
            // A desktop proxy unlike the configured one: if the form showed the proxy in effect
            // instead of the stored fields, desk.proxy and 8080 would appear.
            ScopedEnv desktop{"http_proxy", "desk.proxy:8080"};
            Quorlex::TQuorlexLoginForm form;
            form.show();
            form.ComboBox_ProxyType->setCurrentIndex(1);
            // QComboBox emits no activated() for an index set by code and no change signal for an
            // index already current, so the handler is called outright.
            form.ComboBox_ProxyTypeChange();
            EXPECT_EQ(form.Edit_ProxyServer->text().toStdString(), own.server);
            EXPECT_EQ(form.Edit_ProxyPort->text().toInt(), own.port);
            EXPECT_EQ(form.Edit_ProxyUser->text().toStdString(), own.user);
            EXPECT_EQ(form.MaskEdit_ProxyPassword->text().toStdString(), own.password);
        }
        // Without a desktop proxy the login under the browser type goes straight to the server.
        ScopedEnv noDesktop{"http_proxy", nullptr};
        Quorlex::TQuorlexLoginForm form;
        form.show();
        form.ComboBox_ProxyType->setCurrentIndex(otherIndex);
        Type(form, "1000", "demo", "secret");
        ClickWidget(form.Button_Login);
        ASSERT_TRUE(PumpUntil([&] { return !form.isVisible(); }));
        ASSERT_EQ(form.result(), Platform::mrOk);
        // Reads the HTTP fields although another type is now active; they must equal what was
        // configured before the login.
        const AppConfig::ProxyConfig::HttpProxy kept = AppConfig::GetProxyConfig().GetConfigured();
        EXPECT_EQ(kept.server, own.server);
        EXPECT_EQ(kept.port, own.port);
        EXPECT_EQ(kept.user, own.user);
        EXPECT_EQ(kept.password, own.password);
    }
}

TEST_F(LoginFormTest, TheNetworkAreaFoldsByProxyType)
{
    Quorlex::TQuorlexLoginForm form;
    form.show();
    // isVisibleTo() tells whether a panel or a parent below the form is hidden. The order is type,
    // browser, HTTP, as in the expected vectors.
    const auto shown = [&form] {
        return std::vector<bool>{form.Panel_ProxyType->isVisibleTo(&form), form.Panel_IE->isVisibleTo(&form),
                                 form.Panel_Http->isVisibleTo(&form)};
    };
    EXPECT_EQ(shown(), (std::vector<bool>{false, false, false}));
    const int folded = form.sizeHint().height();
    struct Case
    {
        int index;
        std::vector<bool> panels;
    };
    // The type panel is open in each case. Index 0 adds the browser panel and index 1 the HTTP
    // one, while index 2 adds none, so it expects {true, false, false}.
    for (const Case& c : {Case{0, {true, true, false}}, Case{1, {true, false, true}}, Case{2, {true, false, false}}}) {
        form.ComboBox_ProxyType->setCurrentIndex(c.index);
        form.ComboBox_ProxyTypeChange();
        EXPECT_EQ(shown(), c.panels) << c.index;
        // Even index 2 must need more height than the folded form, as the type panel alone takes
        // up room.
        EXPECT_GT(form.sizeHint().height(), folded) << c.index;
    }
    // The area is open at this point, so the same button folds it, hides the three panels and puts
    // back the caption for unfolding.
    form.Button_ProxyClick();
    EXPECT_EQ(shown(), (std::vector<bool>{false, false, false}));
    EXPECT_EQ(form.Button_Proxy->text().toStdString(), "网络设置>>");
}

// The result is in screen coordinates, so it can be compared with the frame of the popup list,
// which is a window of its own.
QRect OnScreen(const QWidget& widget)
{
    return QRect(widget.mapToGlobal(QPoint(0, 0)), widget.size());
}

// A click at a point of the screen as the window system delivers it: to the open popup, which holds
// the pointer, else to the window under the point; press, then release.
void ClickOnScreen(const QPoint& at)
{
    // Looked up afresh for the press and for the release: a press may close the popup, and the
    // release then belongs to the window below.
    const auto target = [&at] {
        QWidget* popup = QApplication::activePopupWidget();
        QWidget* under = QApplication::widgetAt(at);
        return popup != nullptr ? popup : under != nullptr ? under->window() : nullptr;
    };
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QWidget* window = target();
        // A fatal failure here leaves this helper alone; the calling test goes on.
        ASSERT_NE(window, nullptr);
        // QTest's calls for a QWindow take a position within that window and leave it to Qt to
        // find the widget under it.
        const QPoint local = window->mapFromGlobal(at);
        if (type == QEvent::MouseButtonPress)
            QTest::mousePress(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, local);
        else
            QTest::mouseRelease(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, local);
    }
}

// The company history opens where it covers no field; a click on the operator ID field while it is
// open picks no company, and the next one reaches the field. Typing completes in the box, with no list.
TEST_F(LoginFormTest, TheCompanyHistoryCoversNoFieldAndAClickOnTheNextFieldPicksNoCompany)
{
    // Three IDs share their beginning, while 2000 is the one that starts with 2, which makes the
    // completion at the end unambiguous.
    AppConfig::GetLoginConfig().SetCorpIDs({"1000", "1001", "1002", "2000", "3000"});
    AppConfig::GetLoginConfig().SetCurCorpID("1000");
    Quorlex::TQuorlexLoginForm form;
    form.show();
    form.activateWindow();
    ASSERT_TRUE(PumpUntil([&] { return form.isActiveWindow(); }));
    QComboBox& company = *form.ComboBoxCompanyID;
    QWidget& operatorField = *form.ComboBoxOperatorID;

    const QRect box = OnScreen(company);
    // Four pixels in from the right edge lands on the drop-down arrow and not in the text.
    ClickOnScreen(QPoint(box.right() - 4, box.center().y()));
    ASSERT_TRUE(PumpUntil([&] { return company.view()->isVisible(); }));
    const QRect list = company.view()->window()->frameGeometry();
    for (QWidget* field : form.findChildren<QWidget*>()) {
        // Label_RegCorp reacts to clicks without taking the focus, so the focus policy alone would
        // miss it. Hidden widgets, parts of other windows such as the list itself, and the company
        // box with its children are passed over below.
        const bool clickable = field->focusPolicy() != Qt::NoFocus || field == form.Label_RegCorp;
        if (!clickable || !field->isVisible() || field->window() != &form || field == &company ||
            company.isAncestorOf(field))
            continue;
        EXPECT_FALSE(list.intersects(OnScreen(*field))) << field->objectName().toStdString();
    }

    // The open list holds the pointer, so this click closes it without reaching the field and
    // without choosing an entry under the pointer.
    ClickOnScreen(OnScreen(operatorField).center());
    EXPECT_TRUE(PumpUntil([&] { return !company.view()->isVisible(); }));
    EXPECT_EQ(company.currentText().toStdString(), "1000");
    ClickOnScreen(OnScreen(operatorField).center());
    EXPECT_TRUE(PumpUntil([&] { return form.ComboBoxOperatorID->lineEdit()->hasFocus(); }));
    EXPECT_EQ(company.currentText().toStdString(), "1000");

    // A wheel turn or an arrow key over the closed box keeps the ID typed.
    company.lineEdit()->setFocus();
    const QPointF middle = QRectF(company.rect()).center();
    // An angle of -120 is one notch towards the user, which moves an ordinary QComboBox to its
    // next entry.
    QWheelEvent turn(middle, company.mapToGlobal(middle), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                     Qt::NoScrollPhase, false);
    QApplication::sendEvent(&company, &turn);
    for (const Qt::Key key : {Qt::Key_Down, Qt::Key_Up, Qt::Key_PageDown})
        QTest::keyClick(QGuiApplication::focusWindow(), key);
    EXPECT_EQ(company.currentText().toStdString(), "1000");

    company.clearEditText();
    // With the box empty, one typed "2" must be completed in place to "2000".
    QTest::keyClick(QGuiApplication::focusWindow(), '2');
    EXPECT_EQ(company.currentText().toStdString(), "2000");
    // Lets a completion list that was about to open appear, so that the check for a popup can
    // catch it.
    QApplication::processEvents();
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "a list of matches over the next field";
}

// Wherever the dialog stands and however long the history, the open list stays on the screen and covers
// no field.
TEST_F(LoginFormTest, TheCompanyHistoryStaysOnScreenWhereverTheDialogStands)
{
    std::vector<std::string> ids;
    // Forty IDs, 1000 to 1039, make a list long enough to test how its height is limited.
    for (int i = 0; i < 40; ++i)
        ids.push_back(std::to_string(1000 + i));
    AppConfig::GetLoginConfig().SetCorpIDs(ids);
    AppConfig::GetLoginConfig().SetCurCorpID("1000");
    Quorlex::TQuorlexLoginForm form;
    form.show();
    form.activateWindow();
    ASSERT_TRUE(PumpUntil([&] { return form.isActiveWindow(); }));
    const QRect screen = form.screen()->availableGeometry();
    QComboBox& company = *form.ComboBoxCompanyID;
    struct Place
    {
        const char* name;
        QPoint at;
    };
    // QRect::right() and bottom() name the last pixel inside, hence the + 1. On a screen from 0 to
    // 1919, a frame 400 wide goes to 1919 + 1 - 400 = 1520 and ends at the edge.
    const Place places[] = {
        {"top left", screen.topLeft()},
        {"top right", QPoint(screen.right() + 1 - form.frameGeometry().width(), screen.top())},
        {"top middle", QPoint(screen.center().x() - form.frameGeometry().width() / 2, screen.top())},
        {"bottom middle", QPoint(screen.center().x() - form.frameGeometry().width() / 2,
                                 screen.bottom() + 1 - form.frameGeometry().height())},
    };
    for (const Place& place : places) {
        SCOPED_TRACE(place.name);
        form.move(place.at);
        // The move has to take effect before the box is measured, or the click would go to the old
        // place.
        QApplication::processEvents();
        const QRect box = OnScreen(company);
        ClickOnScreen(QPoint(box.right() - 4, box.center().y()));
        ASSERT_TRUE(PumpUntil([&] { return company.view()->isVisible(); }));
        const QRect list = company.view()->window()->frameGeometry();
        EXPECT_TRUE(screen.contains(list))
            << list.x() << "," << list.y() << " " << list.width() << "x" << list.height();
        for (QWidget* field :
             {static_cast<QWidget*>(form.ComboBoxOperatorID), static_cast<QWidget*>(form.MaskEditPassword)})
            EXPECT_FALSE(list.intersects(OnScreen(*field))) << field->objectName().toStdString();
        // A list left open would receive the next round's click, as ClickOnScreen sends it to the
        // active popup.
        company.hidePopup();
        ASSERT_TRUE(PumpUntil([&] { return !company.view()->isVisible(); }));
    }
}

// Captions come from the form's section of the language file by Tag.
TEST_F(LoginFormTest, TheCaptionsComeFromTheLanguageFileByTag)
{
    struct Caption
    {
        const char* component;
        const char* text;
    };
    // The numbers in the file run against the names: 77001 is the caption of Label3 and 77003 that
    // of Label1, so a lookup by name order would mix them up.
    const Caption captions[] = {
        {"Label3", "Company"},       {"Label2", "Operator"},    {"Label1", "Password"},
        {"Button_Login", "Sign in"}, {"Button_Cancel", "Quit"},
    };
    WriteFile("Language/QuorlexENG.ini", "[QuorlexLoginForm]\n"
                                         "77001=Company\n"
                                         "77002=Operator\n"
                                         "77003=Password\n"
                                         "77007=Sign in\n"
                                         "77119=Quit\n");
    // The language is chosen and its file written before the AppLanguage object is made, and the
    // form comes last, so it finds its captions ready.
    AppConfig::GetGeneralConfig().SetLanguage(Language::LANG_ENG);
    Language::AppLanguage language;
    const ScopedAppLanguage scope(language);

    Quorlex::TQuorlexLoginForm form;
    form.show();
    for (const Caption& caption : captions) {
        SCOPED_TRACE(caption.component);
        const auto* widget = form.findChild<QWidget*>(caption.component);
        ASSERT_NE(widget, nullptr);
        // Labels and buttons both have a "text" property, so one lookup serves both kinds without
        // a cast.
        EXPECT_EQ(widget->property("text").toString().toStdString(), caption.text);
    }
}

} // namespace
