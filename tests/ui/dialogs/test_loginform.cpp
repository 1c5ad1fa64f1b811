/*
 * Runs the login dialog against a chat server simulated in the test, and checks what the server
 * receives, what a login leaves in the business agent and how a refusal looks. LogIn blocks in
 * ShowModal, so timers set up beforehand type the credentials, press the button and close the
 * dialog after a refusal. It leaves the message and the field sizes in the fixture for the tests
 * to read. The last test only shows the form, with a language object set, and reads its captions.
 */
#include "ui/dialogs/unitquorlexloginform.h"

#include <string>
#include <vector>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include "app/applanguage.h"
#include "app/generalconfig.h"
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
namespace Language = Kelmaride::Language;

namespace {

// FieldSizes follows this order, so one index names the same field here, in shownFields and in
// refusedFields.
constexpr const char* kFieldNames[] = {"Edit_CorpID", "Edit_OpID", "Edit_Password"};

// The dialog translates itself through the process-wide language object while one is set.
class ScopedAppLanguage
{
public:
    // Does not own the language, so it has to be declared after it. The destructor sets null
    // instead of an earlier value, so two scopes must not be nested.
    explicit ScopedAppLanguage(Language::AppLanguage& language) { Language::TheAppLanguage = &language; }
    ~ScopedAppLanguage() { Language::TheAppLanguage = nullptr; }
    // A copy would clear the process-wide pointer as soon as it was destroyed.
    ScopedAppLanguage(const ScopedAppLanguage&) = delete;
    ScopedAppLanguage& operator=(const ScopedAppLanguage&) = delete;
};

// The login dialog against a local chat server: what the operator types reaches the server, and
// only an accepted login ends the dialog with mrOk and the session in the business agent.
class LoginFormTest : public AppConfigTest
{
protected:
    LoginFormTest()
    {
        MakeFolder("data/chat");
        Start();
        // The last value, "42", is what the agent reports as the operator's server ID after an
        // accepted login.
        sim.AddAccount(ChatSim::Account{"1000", "demo", "secret", "42"});
        // An ASSERT returns from its function and cannot be used in a constructor, so this is an
        // EXPECT.
        EXPECT_TRUE(sim.Start());
        AppConfig::GetServerConfig().SetCurrentUrl(sim.BaseUrl());
        Quorlex::TheBusinessAgent = &agent;
    }
    // The agent is a member and ends with the fixture, so the global pointer to it is cleared
    // first.
    ~LoginFormTest() override { Quorlex::TheBusinessAgent = nullptr; }

    // Types the credentials, presses the login button and answers with the dialog's modal result.
    int LogIn(const char* company, const char* operatorId, const char* password)
    {
        Quorlex::TQuorlexLoginForm form;
        // Fires once ShowModal runs its event loop. The sizes are taken before anything is typed,
        // as the measure for those after a refusal.
        QTimer::singleShot(0, &form, [&] {
            shownFields = FieldSizes(form);
            form.findChild<QLineEdit*>("Edit_CorpID")->setText(company);
            form.findChild<QLineEdit*>("Edit_OpID")->setText(operatorId);
            form.findChild<QLineEdit*>("Edit_Password")->setText(password);
            form.findChild<QPushButton*>("Button_Login")->click();
        });
        // A refused login keeps the dialog open with the server's text: close it once the text shows,
        // a tick later, when the layout has taken the text in.
        bool refused = false;
        QTimer refusal;
        QObject::connect(&refusal, &QTimer::timeout, &form, [&] {
            if (form.findChild<QLabel*>("Label_Message")->text().isEmpty())
                return;
            if (refused) {
                refusedFields = FieldSizes(form);
                form.reject();
            }
            refused = true;
        });
        refusal.start(20);
        // Ends a dialog that got no answer after ten seconds. refusedFields then stays empty if no
        // text ever showed, which tells this apart from a refusal.
        QTimer::singleShot(10000, &form, [&] { form.reject(); });
        const int result = form.ShowModal();
        message = form.findChild<QLabel*>("Label_Message")->text().toStdString();
        return result;
    }

    static std::vector<QSize> FieldSizes(const QWidget& form)
    {
        std::vector<QSize> sizes;
        for (const char* name : kFieldNames)
            sizes.push_back(form.findChild<QLineEdit*>(name)->size());
        return sizes;
    }

    Kelmaride::Net::HttpGlobal http;
    // Declared before the pump, which refers to it, and so destroyed after it.
    Platform::UiThread ui;
    Platform::QtUiPump pump{ui};
    ChatSim::ChatSim sim;
    Quorlex::BusinessAgent agent;
    std::string message;
    std::vector<QSize> shownFields;
    std::vector<QSize> refusedFields;
};

TEST_F(LoginFormTest, AnAcceptedLoginFillsTheAgentAndEndsWithOk)
{
    EXPECT_EQ(LogIn("1000", "demo", "secret"), Platform::mrOk);
    // front() needs an entry, so an empty list ends the test here.
    ASSERT_FALSE(sim.Requests().empty());
    EXPECT_EQ(sim.Requests().front().QueryValue("operatorID"), "demo");
    EXPECT_FALSE(agent.GetSessionID().empty());
    EXPECT_EQ(agent.GetCompanyID(), "1000");
    EXPECT_EQ(agent.GetMyOperatorServerID(), "42");
    EXPECT_EQ(AppConfig::GetLoginConfig().GetCurOpID(), "demo");
}

TEST_F(LoginFormTest, ARefusedLoginShowsTheServersTextAndStaysOpen)
{
    // The cancel comes from LogIn's own reject(), once the refusal text has shown; the dialog did
    // not close by itself.
    EXPECT_EQ(LogIn("1000", "demo", "wrong"), Platform::mrCancel);
    EXPECT_FALSE(message.empty());
    EXPECT_TRUE(agent.GetCompanyID().empty());
    EXPECT_EQ(AppConfig::GetLoginConfig().GetCurOpID(), "");
}

TEST_F(LoginFormTest, ALongRefusalTextAddsRoomInsteadOfSqueezingTheFields)
{
    std::string text;
    for (int sentence = 0; sentence < 6; ++sentence)
        text += "您的公司账号已经到期，服务已暂停，请联系客户经理续费后重新登录。";
    // The credentials used below are right, so the refusal and its text come from this policy
    // alone.
    sim.SetLoginPolicy({.answer = ChatSim::LoginAnswer::Refuse, .text = text});

    EXPECT_EQ(LogIn("1000", "demo", "secret"), Platform::mrCancel);
    EXPECT_EQ(message, text);
    // Both lists are read with one index below, so differing lengths end the test first.
    ASSERT_EQ(refusedFields.size(), shownFields.size());
    for (std::size_t field = 0; field < shownFields.size(); ++field) {
        SCOPED_TRACE(kFieldNames[field]);
        EXPECT_GE(refusedFields[field].width(), shownFields[field].width());
        EXPECT_GE(refusedFields[field].height(), shownFields[field].height());
    }
}

// Captions come from the form's section of the language file by Tag, not from Qt's own button texts.
TEST_F(LoginFormTest, TheCaptionsComeFromTheLanguageFileByTag)
{
    struct Caption
    {
        const char* component;
        const char* text;
    };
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
    // The order matters: file and index first, then the language object, then the scope that
    // publishes it, and only then the form.
    AppConfig::GetGeneralConfig().SetLanguage(Language::LANG_ENG);
    Language::AppLanguage language;
    const ScopedAppLanguage scope(language);

    Quorlex::TQuorlexLoginForm form;
    form.show();
    for (const Caption& caption : captions) {
        SCOPED_TRACE(caption.component);
        const auto* widget = form.findChild<QWidget*>(caption.component);
        ASSERT_NE(widget, nullptr);
        // Labels and buttons both have a "text" property, so one loop reads either without a cast.
        EXPECT_EQ(widget->property("text").toString().toStdString(), caption.text);
    }
}

} // namespace
