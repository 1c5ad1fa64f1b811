// The canned replies against the chat simulator over loopback HTTP, with the agent controller's real
// threads: the main window asks for the lists, the manager uploads an edit, and an answer that comes
// after the manager has gone reaches nothing.
#include <chrono>
#include <memory>
#include <string>

#include <QApplication>
#include <QPlainTextEdit>
#include <QTreeWidget>

#include "business/operator.h"
#include "comm/up/lmupcommanddefine.h"
#include "platform/fakemessagebox.h"
#include "ui/canned/unitfaqurlmgrform.h"
#include "ui/main/unitmainform.h"
#include "loopbackagentfixture.h"

namespace {

using namespace std::chrono_literals;

class CannedLoopbackTest : public LoopbackAgentTest
{
protected:
    void SetUp() override
    {
        SetUpServer(Quorlex::OPERATOR_TYPE_ADMIN);
        server.Canned().SeedDemo();
        LogIn();
        agent->GetMyOperator()->type = Quorlex::OPERATOR_TYPE_ADMIN;
        form = std::make_unique<Quorlex::TMainForm>(nullptr, &*agent);
        link->Controller().GetReceivingAgent().SetRate(1000.0f);
    }

    void TearDown() override
    {
        form.reset();
        StopAgent();
    }

    // Renames the first reply in the manager, as the operator types.
    static void RenameFirstReply(Quorlex::TFAQUrlMgrForm& manager, const QString& name)
    {
        QTreeWidget* tree = manager.Pages[Quorlex::TFAQUrlMgrForm::kFaqPage].tree;
        tree->setCurrentItem(tree->topLevelItem(0));
        manager.Pages[Quorlex::TFAQUrlMgrForm::kFaqPage].title->setPlainText(name);
    }

    std::unique_ptr<Quorlex::TMainForm> form;
};

TEST_F(CannedLoopbackTest, TheManagersUploadBecomesTheServersListAndALateAnswerReachesNothing)
{
    // Without a cache the lists are asked for within a second of the start.
    ASSERT_TRUE(PumpUntil([this] { return form->TreeView_FAQTree->topLevelItemCount() > 0; }));
    EXPECT_EQ(form->TreeView_FAQTree->topLevelItem(0)->text(0), QStringLiteral("问候"));
    ASSERT_TRUE(PumpUntil([this] { return form->TreeView_UrlTree->topLevelItemCount() > 0; }));

    Platform::RecordingMessageBox box;
    {
        Quorlex::TFAQUrlMgrForm manager(*agent, Quorlex::TFAQUrlMgrForm::kFaqPage);
        manager.FormShow();
        RenameFirstReply(manager, "您好 <&>");
        manager.Button_EditFAQClick();
        ASSERT_TRUE(PumpUntil([&box] { return !box.Shown().empty(); }));
        EXPECT_EQ(box.Shown().back().text, u"设置成功");
    }
    EXPECT_EQ(RequestsOf(Quorlex::LM_U_CMD_UPLOADFAQ), 1u);
    EXPECT_EQ(RequestsOf(Quorlex::LM_U_CMD_UPLOADCANNEDURL), 0u);
    EXPECT_NE(server.Canned().Replies(0).inner.find("ft='您好 &lt;&amp;&gt;'"), std::string::npos);

    // The next answer is slow; the manager is gone before it comes.
    server.InjectForCommand(Quorlex::LM_U_CMD_UPLOADFAQ, ChatSim::Fault{.delay = 300ms});
    const std::size_t boxes = box.Shown().size();
    {
        Quorlex::TFAQUrlMgrForm manager(*agent, Quorlex::TFAQUrlMgrForm::kFaqPage);
        manager.FormShow();
        RenameFirstReply(manager, "again");
        manager.Button_EditFAQClick();
    }
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    ASSERT_TRUE(PumpUntil([this] { return RequestsOf(Quorlex::LM_U_CMD_UPLOADFAQ) == 2; }));
    PumpUntil([] { return false; }, 600ms);
    EXPECT_EQ(box.Shown().size(), boxes);
}

} // namespace
