// The canned replies against the chat simulator over loopback HTTP, with the agent controller's real
// threads: the main window asks for the lists, the manager uploads an edit, and an answer that comes
// after the manager has gone reaches nothing. A frequently used file added in its dialog comes back in
// the dialog and in the main window's list, and a deleted one leaves both.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include <QApplication>
#include <QPlainTextEdit>
#include <QTreeWidget>

#include "business/operator.h"
#include "comm/up/lmupcommanddefine.h"
#include "platform/fakemessagebox.h"
#include "ui/canned/frmffile_manage.h"
#include "ui/canned/unitfaqurlmgrform.h"
#include "ui/main/unitmainform.h"
#include "loopbackagentfixture.h"

namespace {

using namespace std::chrono_literals;

QStringList Names(const QTreeWidget* tree)
{
    QStringList names;
    for (int index = 0; index < tree->topLevelItemCount(); ++index)
        names << tree->topLevelItem(index)->text(0);
    return names;
}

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

TEST_F(CannedLoopbackTest, AnAddedFileShowsInBothListsAndADeletedOneLeavesBoth)
{
    const std::int64_t now =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    server.QueueMessage({829, now, {{"maxSendMsgLength", "0"}, {"operatorSessionTime", "0"},
                                    {"furl", server.FileServerUrl()}, {"dfurl", server.FileServerUrl()}}});
    server.QueueMessage(server.Canned().Files(now + 1));
    ASSERT_TRUE(PumpUntil([this] { return form->TreeView_FFile->topLevelItemCount() == 2; }));
    const std::filesystem::path file = folder / "报价 & <单>.txt";
    std::ofstream(file, std::ios::binary) << "price list";

    Platform::RecordingMessageBox box;
    Quorlex::TFFile_Manage dialog(*agent);
    dialog.SetFileChooser([&file]() -> std::optional<QString> { return QString::fromStdString(file.string()); });
    dialog.FormShow();
    ASSERT_EQ(Names(dialog.TreeView_File).size(), 2);

    dialog.Button_AddFreUFileClick();
    const QString added = QStringLiteral("报价 & <单>.txt");
    ASSERT_TRUE(PumpUntil([&] { return Names(dialog.TreeView_File).contains(added); }));
    ASSERT_TRUE(PumpUntil([&] { return Names(form->TreeView_FFile).contains(added); }));
    ASSERT_TRUE(PumpUntil([&] { return dialog.Button_AddFreUFile->isEnabled(); }));
    EXPECT_TRUE(dialog.StatusText().isEmpty());

    dialog.TreeView_File->setCurrentItem(dialog.TreeView_File->topLevelItem(Names(dialog.TreeView_File).indexOf(added)));
    dialog.Button_DelFreUFileClick();
    ASSERT_TRUE(PumpUntil([&] { return !Names(dialog.TreeView_File).contains(added); }));
    ASSERT_TRUE(PumpUntil([&] { return !Names(form->TreeView_FFile).contains(added); }));
    EXPECT_EQ(Names(dialog.TreeView_File).size(), 2);
    EXPECT_EQ(RequestsOf(Quorlex::LM_U_CMD_DELFREUFILE), 1u);
    // Only the delete question was asked: no failure was told.
    ASSERT_EQ(box.Shown().size(), 1u);
    EXPECT_EQ(box.Shown().front().text, u"该文件将被删除，是否确定？");
}

} // namespace
