#include "ui/main/unitmainform.h"

#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QListWidget>
#include <QPointer>
#include <QThread>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "app/evalueconfig.h"
#include "app/loger.h"
#include "app/quorlexbuilder.h"
#include "app/serverconfig.h"
#include "app/test_appconfig_fixture.h"
#include "business/agentcontrollerlink.h"
#include "business/chatinfo.h"
#include "business/operator.h"
#include "business/visitor.h"
#include "comm/down/lmdownmessagedefine.h"
#include "comm/http/fastserverdetector.h"
#include "comm/http/httpglobal.h"
#include "comm/threads/threadmessages.h"
#include "crm/crmmanager.h"
#include "platform/commandline.h"
#include "platform/fakesound.h"
#include "platform/inifile.h"
#include "platform/qt/qtuipump.h"
#include "platform/thread.h"
#include "tools/chatsim/chatsim.h"
#include "ui/balloons/balloon_s.h"
#include "ui/balloons/balloonwnd_dialog.h"
#include "ui/main/applicationhost.h"
#include "mainformloopbackfixture.h"

namespace Quorlex = Kelmaride::Quorlex;
namespace ChatSim = Kelmaride::ChatSim;

namespace {

// A form that records the visitors its queue handler was given.
class RecordingMainForm : public Quorlex::TMainForm
{
public:
    using TMainForm::TMainForm;
    void OnVisitorAddedImpl(Quorlex::Visitor* visitor) override { added.push_back(visitor->visitorID); }
    std::vector<std::string> added;
};

// A lost-connection record that tells when it is freed.
class CountedStatus : public Quorlex::ConnectionStatus
{
public:
    explicit CountedStatus(int& freed) : ConnectionStatus(kLost), freed_(freed) {}
    ~CountedStatus() override { ++freed_; }

private:
    int& freed_;
};

class MainFormTest : public MainFormTesting::MainFormLoopbackTest
{
protected:
    static bool Hidden(const QObject* component) { return static_cast<const QWidget*>(component)->isHidden(); }

    std::string LogText() const
    {
        std::ifstream in(PathOf("log.log"), std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
};

TEST_F(MainFormTest, TheOperatorsRightsShapeTheWindow)
{
    Quorlex::BusinessAgent agent;
    agent.GetMyOperator()->rights[6] = true; // the company page only
    RecordingMainForm form(nullptr, &agent);

    EXPECT_TRUE(Hidden(form.findChild<QToolButton*>("ToolButtonPickVisitor")));
    EXPECT_TRUE(Hidden(form.findChild<QToolButton*>("ToolButton_Capture")));
    EXPECT_FALSE(form.findChild<QToolButton*>("ToolButton_MyState2")->isEnabled());
    EXPECT_TRUE(form.FAwayOnlyNoticePending);
    EXPECT_EQ(form.InspectorBar_Set->currentRow(), 4);
    EXPECT_FALSE(form.InspectorBar_Set->item(4)->isHidden());
    for (QTreeWidget* tree : {form.TreeView_FAQTree, form.TreeView_UrlTree, form.TreeView_FFile}) {
        ASSERT_EQ(tree->topLevelItemCount(), 1);
        EXPECT_EQ(tree->topLevelItem(0)->text(0).toStdString(), "您不能查看该项内容");
    }
    EXPECT_EQ(form.StatusPanelText(7).toStdString(), "客服");
}

TEST_F(MainFormTest, AnAdministratorSeesMonitoringAndTheNoFilePlaceholder)
{
    Quorlex::BusinessAgent agent;
    agent.GetMyOperator()->type = Quorlex::OPERATOR_TYPE_ADMIN;
    RecordingMainForm form(nullptr, &agent);

    EXPECT_FALSE(Hidden(form.findChild<QToolButton*>("ToolButton_Monitor")));
    EXPECT_FALSE(form.FAwayOnlyNoticePending);
    ASSERT_EQ(form.TreeView_FFile->topLevelItemCount(), 1);
    EXPECT_EQ(form.TreeView_FFile->topLevelItem(0)->data(0, Qt::UserRole).toString().toStdString(), "NoFile");
    EXPECT_EQ(form.StatusPanelText(7).toStdString(), "管理员");
    // Neither cache exists: the canned lists are asked for after a second.
    EXPECT_TRUE(form.Get_FAQURL_TIMER->isActive());
    EXPECT_EQ(form.Get_FAQURL_TIMER->interval(), 1000);
}

// The agent may outlive the window: once it is gone, no event of the agent reaches it.
TEST_F(MainFormTest, AClosedWindowLeavesNoSlotOfTheAgentBound)
{
    Quorlex::BusinessAgent agent;
    {
        RecordingMainForm form(nullptr, &agent);
        ASSERT_TRUE(agent.OnVisitorAdded);
    }
#define QUORLEX_EXPECT_UNBOUND(slot, params) EXPECT_FALSE(agent.slot) << #slot;
    QUORLEX_MAINFORM_AGENT_SLOTS_FIRST(QUORLEX_EXPECT_UNBOUND)
    QUORLEX_MAINFORM_AGENT_SLOTS_LAST(QUORLEX_EXPECT_UNBOUND)
#undef QUORLEX_EXPECT_UNBOUND
}

TEST_F(MainFormTest, TheWindowGreetsWithTheWelcomeSound)
{
    Platform::RecordingSound sounds;
    Quorlex::BusinessAgent agent;
    RecordingMainForm form(nullptr, &agent);
    EXPECT_EQ(sounds.played, std::vector<std::string>{"resource:Welcome"});
}

// With the evaluation prompts off, the box says so once the whole creation has run.
TEST_F(MainFormTest, AClosedEvaluationPromptKeepsItsText)
{
    AppConfig::GetEvalueConfig().SetIsCloseEvalueWnd(true);
    Quorlex::BusinessAgent agent;
    RecordingMainForm form(nullptr, &agent);
    form.show();

    ASSERT_EQ(form.ComboBox_WaitForEvalue->count(), 1);
    EXPECT_EQ(form.ComboBox_WaitForEvalue->currentText().toStdString(), "您已经关闭了评估提示！");
    EXPECT_FALSE(form.ComboBox_WaitForEvalue->isEnabled());
}

TEST_F(MainFormTest, AConnectionStatusRecordIsFreedOnceHandled)
{
    Quorlex::BusinessAgent agent;
    RecordingMainForm form(nullptr, &agent);
    int freed = 0;
    ASSERT_TRUE(Platform::PostMessage(form.Handle(), Quorlex::WM_CONNECTIONSTATUS, 0, 0,
                                      std::make_unique<CountedStatus>(freed)));
    EXPECT_TRUE(PumpUntil([&] { return freed == 1; }));
}

// An exception that leaves a message handler reaches the log at error level, class and message.
TEST_F(MainFormTest, AnExceptionInTheMessageLoopIsLogged)
{
    Platform::SetCommandLine({"quorlex", "-debug"});
    {
        Quorlex::QuorlexBuilder log;
        Quorlex::BusinessAgent agent;
        RecordingMainForm form(nullptr, &agent);
        bool thrown = false;
        const Platform::HWND failing = Platform::CreateWindowHandle(ui.Queue(), [&](Platform::Message&) {
            thrown = true;
            throw std::out_of_range("no such row");
            return Platform::LRESULT{0};
        });
        ASSERT_TRUE(Platform::PostMessage(failing, Platform::WM_USER, 0, 0));
        EXPECT_TRUE(PumpUntil([&] { return thrown; }));
        // The messages behind the failed one are still handled.
        int freed = 0;
        ASSERT_TRUE(Platform::PostMessage(form.Handle(), Quorlex::WM_CONNECTIONSTATUS, 0, 0,
                                          std::make_unique<CountedStatus>(freed)));
        EXPECT_TRUE(PumpUntil([&] { return freed == 1; }));
        Platform::DestroyWindowHandle(failing);
    }
    Platform::SetCommandLine({});
    const std::string log = LogText();
    EXPECT_NE(log.find("error  TMainForm.ApplicationEvents1Exception   std::out_of_range: no such row"),
              std::string::npos)
        << log;
}

// The window acts on the balloon that was clicked, though another notice came before the click was handled.
TEST_F(MainFormTest, ABalloonClickReachesTheWindowWithWhatWasClicked)
{
    Platform::SetCommandLine({"quorlex", "-debug"});
    Platform::IniFile(PathOf("Config.ini")).WriteInteger("Log", "WriteLowest", Quorlex::LOGLEVEL_DEBUG);
    {
        Quorlex::QuorlexBuilder log;
        Quorlex::BusinessAgent agent;
        RecordingMainForm form(nullptr, &agent);
        form.Balloon_S1->ShowBalloonWnd(11, u"Anna", u"hello", "visitor-1");
        QTest::mousePress(form.Balloon_S1->Dialog()->Label1, Qt::LeftButton);
        QTest::mouseRelease(form.Balloon_S1->Dialog()->Label1, Qt::LeftButton);
        form.Balloon_S1->ShowBalloonWnd(16, u"Bob", u"hi", "operator-2");
        // Handled in order: once the record behind it is freed, the click has been handled.
        int freed = 0;
        ASSERT_TRUE(Platform::PostMessage(form.Handle(), Quorlex::WM_CONNECTIONSTATUS, 0, 0,
                                          std::make_unique<CountedStatus>(freed)));
        EXPECT_TRUE(PumpUntil([&] { return freed == 1; }));
    }
    Platform::SetCommandLine({});
    const std::string log = LogText();
    EXPECT_NE(log.find("TMainForm.WMBalloonClick   kind=2 id=visitor-1"), std::string::npos) << log;
    EXPECT_EQ(log.find("operator-2"), std::string::npos) << log;
}

// WinMain ends the agent while the host still holds the windows: they must go first, or the main window
// unbinds itself from a freed agent as it goes, with balloons up, and the heap is damaged at every quit.
TEST_F(MainFormTest, TheHostEndsTheWindowsBeforeTheAgentTheyUse)
{
    ChatSim::ChatSim sim;
    ASSERT_TRUE(sim.Start());
    AppConfig::GetServerConfig().SetCurrentUrl(sim.BaseUrl());
    Quorlex::TFastServerDetector baseUrl;
    Quorlex::TCRMManager records;
    auto host = std::make_unique<Quorlex::ApplicationHost>();
    host->CreateBusinessAgent();
    host->CreateMainWindows();
    QPointer<Quorlex::TMainForm> form;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* main = dynamic_cast<Quorlex::TMainForm*>(window))
            form = main;
    ASSERT_FALSE(form.isNull());
    form->Balloon_S1->ShowBalloonWnd(11, u"Anna", u"hello", "visitor-1");
    form->Balloon_S1->ShowBalloonWnd(12, u"trail", u"page", "visitor-1");
    form->Balloon_S1->ShowHistoryWnd();
    QApplication::processEvents();
    host->DeleteBusinessAgent();
    EXPECT_TRUE(form.isNull());
    host.reset();
}

// The transport starts only with the window: no poll before it, and what the server queued reaches the
// window's handlers after it.
TEST_F(MainFormTest, DownMessagesFlowOnceTheWindowHasStartedTheTransport)
{
    ChatSim::ChatSim sim;
    ASSERT_TRUE(sim.Start());
    AppConfig::GetServerConfig().SetCurrentUrl(sim.BaseUrl());
    Quorlex::TFastServerDetector baseUrl;
    sim.QueueMessage(ChatSim::DownMessage{Quorlex::LM_D_TYPE_SURFERINFO,
                                          1705300000000,
                                          {{"vid", "v1"}, {"vna", "Ann"}, {"vtp", "3"}, {"etm", "1705299990000"}},
                                          {}});
    std::optional<Quorlex::BusinessAgent> agent;
    agent.emplace([](Quorlex::BusinessAgent& owner) {
        return std::make_unique<Quorlex::AgentControllerLink>(owner, [] { return true; });
    });
    agent->SetMyOperatorServerID("42");
    ASSERT_TRUE(agent->EnterMyOperator());
    {
        const auto polls = [&] {
            int count = 0;
            for (const auto& request : sim.Requests())
                count += request.command == 303;
            return count;
        };
        QApplication::processEvents();
        EXPECT_EQ(polls(), 0);

        auto form = std::make_unique<RecordingMainForm>(nullptr, &*agent);
        EXPECT_TRUE(PumpUntil([&] { return !form->added.empty(); }));
        EXPECT_EQ(form->added, std::vector<std::string>{"v1"});
        EXPECT_GT(polls(), 0);
        dynamic_cast<Quorlex::AgentControllerLink*>(agent->GetSRAgentController())->Controller().Stop();
        // In the host's order: the window goes before the agent whose slots it unbinds.
        form.reset();
        agent.reset();
    }
}

} // namespace
