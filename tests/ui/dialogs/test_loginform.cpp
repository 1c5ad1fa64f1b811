#include "ui/dialogs/unitquorlexloginform.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include "app/loginconfig.h"
#include "app/serverconfig.h"
#include "business/chatinfo.h"
#include "comm/http/httpglobal.h"
#include "platform/modalresult.h"
#include "platform/qt/qtuipump.h"
#include "platform/thread.h"
#include "tools/chatsim/chatsim.h"
#include "app/test_appconfig_fixture.h"

namespace Quorlex = Kelmaride::Quorlex;
namespace ChatSim = Kelmaride::ChatSim;

namespace {

// The login dialog against a local chat server: what the operator types reaches the server, and
// only an accepted login ends the dialog with mrOk and the session in the business agent.
class LoginFormTest : public AppConfigTest
{
protected:
    LoginFormTest()
    {
        MakeFolder("data/chat");
        Start();
        sim.AddAccount(ChatSim::Account{"1000", "demo", "secret", "42"});
        EXPECT_TRUE(sim.Start());
        AppConfig::GetServerConfig().SetCurrentUrl(sim.BaseUrl());
        Quorlex::TheBusinessAgent = &agent;
    }
    ~LoginFormTest() override { Quorlex::TheBusinessAgent = nullptr; }

    // Types the credentials, presses the login button and answers with the dialog's modal result.
    int LogIn(const char* company, const char* operatorId, const char* password)
    {
        Quorlex::TQuorlexLoginForm form;
        QTimer::singleShot(0, &form, [&] {
            form.findChild<QLineEdit*>("Edit_CorpID")->setText(company);
            form.findChild<QLineEdit*>("Edit_OpID")->setText(operatorId);
            form.findChild<QLineEdit*>("Edit_Password")->setText(password);
            form.findChild<QPushButton*>("Button_Login")->click();
        });
        // A refused login keeps the dialog open with the server's text: close it once the text shows.
        QTimer refusal;
        QObject::connect(&refusal, &QTimer::timeout, &form, [&] {
            if (!form.findChild<QLabel*>("Label_Message")->text().isEmpty())
                form.reject();
        });
        refusal.start(20);
        QTimer::singleShot(10000, &form, [&] { form.reject(); });
        const int result = form.ShowModal();
        message = form.findChild<QLabel*>("Label_Message")->text().toStdString();
        return result;
    }

    Kelmaride::Net::HttpGlobal http;
    Platform::UiThread ui;
    Platform::QtUiPump pump{ui};
    ChatSim::ChatSim sim;
    Quorlex::BusinessAgent agent;
    std::string message;
};

TEST_F(LoginFormTest, AnAcceptedLoginFillsTheAgentAndEndsWithOk)
{
    EXPECT_EQ(LogIn("1000", "demo", "secret"), Platform::mrOk);
    ASSERT_FALSE(sim.Requests().empty());
    EXPECT_EQ(sim.Requests().front().QueryValue("operatorID"), "demo");
    EXPECT_FALSE(agent.GetSessionID().empty());
    EXPECT_EQ(agent.GetCompanyID(), "1000");
    EXPECT_EQ(agent.GetMyOperatorServerID(), "42");
    EXPECT_EQ(AppConfig::GetLoginConfig().GetCurOpID(), "demo");
}

TEST_F(LoginFormTest, ARefusedLoginShowsTheServersTextAndStaysOpen)
{
    EXPECT_EQ(LogIn("1000", "demo", "wrong"), Platform::mrCancel);
    EXPECT_FALSE(message.empty());
    EXPECT_TRUE(agent.GetCompanyID().empty());
    EXPECT_EQ(AppConfig::GetLoginConfig().GetCurOpID(), "");
}

} // namespace
