// The chat evaluation dialog against chatsim's customer records, driven through its handlers.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QPushButton>

#include "app/appconfig.h"
#include "business/activity.h"
#include "business/waitforevaluelist.h"
#include "crm/crmfixture.h"
#include "platform/fakemessagebox.h"
#include "platform/modalresult.h"
#include "ui/records/evaluationreplies.h"
#include "ui/records/unitchatevaluationform.h"

namespace {

using namespace CRMTesting;
namespace AppConfig = Kelmaride::Quorlex::AppConfig;
using Kelmaride::Quorlex::ChattingActivity;
using Kelmaride::Quorlex::TChatEvaluationForm;
using Kelmaride::Quorlex::TWaitForEvalue;
using Kelmaride::Quorlex::TWaitForEvalueList;

// Sets the dialog on the simulated server, manager and agent of CRMTest, with three chats waiting.
// Tests call the handlers directly, pump until the reply is in, then compare the waiting list, the
// shown chat and the requests the server received.
class ChatEvaluationFormTest : public CRMTest
{
protected:
    void SetUp() override
    {
        CRMTest::SetUp();
        std::filesystem::create_directories(folder / "data/chat");
        // Tests select subjects by index, so the order matters: 0 is 退货, 1 is 咨询 and 2 is Billing.
        manager->SetChatSubjectList({"退货", "咨询", "Billing"});
        // Three chats of three visitors wait, in this order; chatsim names them m1, m2 and m3.
        for (const char* id : {"1", "2", "3"}) {
            Visitor& visitor = AddVisitor(std::string("v") + id, std::string("k") + id);
            const std::string chatId = server.Crm().AddChat({{"na", std::string("访客") + id}});
            // The server picks the chat id, so the map turns it into a fixed short name that
            // expected values can use.
            names[chatId] = std::string("m") + id;
            visitor.chatID = W(chatId);
            List().AddChat(W(visitor.visitorID), visitor.chatID, visitor.cookieID, W(std::string("访客") + id));
        }
        replies = std::make_unique<Kelmaride::Quorlex::EvaluationReplies>(*manager);
        form = std::make_unique<TChatEvaluationForm>(*agent, *manager, *replies);
    }
    void TearDown() override
    {
        // The form is built on replies, and replies on the manager, so they are released in that
        // order before the base tears down what they use.
        form.reset();
        replies.reset();
        CRMTest::TearDown();
    }

    TWaitForEvalueList& List() { return *agent->GetWaitForEvalueList(); }
    // Gives the waiting chats in list order, under their short names.
    std::vector<std::string> Waiting()
    {
        std::vector<std::string> ids;
        for (int index = 0; index < List().Count(); ++index)
            ids.push_back(Name(N(List().GetChatId(index))));
        return ids;
    }
    // An id that SetUp did not create is returned unchanged, so an unexpected chat shows up in a
    // failure message.
    std::string Name(const std::string& chatId) const
    {
        const auto found = names.find(chatId);
        return found != names.end() ? found->second : chatId;
    }
    std::string ShownChat() const { return Name(N(form->Shown().chatID)); }
    // The evaluations sent, as "msgid sbj gra memo cookie".
    std::vector<std::string> Evaluations() const
    {
        std::vector<std::string> out;
        for (const auto& request : server.Requests()) {
            if (request.command != 335)
                continue;
            std::string line;
            // Looping over the names first fixes the word order whatever order the body has, and a
            // field that is missing adds nothing. The action leads the line, as the 5 does in "5
            // m2 咨询 3 很好 k2".
            for (const char* name : {"action", "msgid", "subject", "grade", "comment", "cookieid"})
                for (const auto& field : ChatSim::ParseForm(request.body))
                    if (field.name == name)
                        line += (line.empty() ? "" : " ") + (field.name == "msgid" ? Name(field.value) : field.value);
            out.push_back(line);
        }
        return out;
    }
    // Waits only for the dialog to stop being busy. A refused evaluation ends the wait too, so
    // callers must check the outcome themselves.
    bool Replied() { return PumpUntil([&] { return !form->Busy(); }); }

    std::map<std::string, std::string> names;
    Platform::RecordingMessageBox boxes;
    std::unique_ptr<Kelmaride::Quorlex::EvaluationReplies> replies;
    std::unique_ptr<TChatEvaluationForm> form;
};

TEST_F(ChatEvaluationFormTest, WalksTheWaitingChatsAndMovesOnAfterEachSuccess)
{
    form->Prepare(*List().GetItem(0), TChatEvaluationForm::kWaitingList);
    EXPECT_EQ(form->windowTitle().toStdString(), List().GetCaption(0));
    EXPECT_FALSE(form->Button_First->isEnabled());
    EXPECT_TRUE(form->Button_Next->isEnabled());
    form->Button_Next_Click();
    form->Button_Next_Click();
    EXPECT_EQ(ShownChat(), "m3");
    EXPECT_TRUE(form->Button_First->isEnabled());
    EXPECT_FALSE(form->Button_Next->isEnabled());
    // Button_First goes back by one chat and not to the start of the list: from m3 it lands on m2.
    form->Button_First_Click();
    EXPECT_EQ(ShownChat(), "m2");

    form->ComboBoxTitle->setCurrentIndex(1);
    // The index is what is sent as the grade, so index 3 appears as 3 in the request below.
    form->ComboBoxValue->setCurrentIndex(3);
    form->MemoChatMemo->setPlainText(QStringLiteral("很好"));
    form->ActionOKExecute();
    // While the reply is outstanding the shown chat is the one it is about.
    EXPECT_TRUE(form->Busy());
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    EXPECT_FALSE(form->Button_First->isEnabled() || form->Button_Next->isEnabled() || form->Button_Enter->isEnabled());
    ASSERT_TRUE(Replied());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(Evaluations(), (std::vector<std::string>{"5 m2 咨询 3 很好 k2"}));
    EXPECT_EQ(Waiting(), (std::vector<std::string>{"m1", "m3"}));
    // The evaluated m2 has left the list, and the dialog goes on with m1, the first one left, not
    // with m3 that followed it. The result stays mrNone because chats still wait.
    EXPECT_EQ(ShownChat(), "m1");
    EXPECT_EQ(form->result(), Platform::mrNone);

    // Two more successes evaluate m1 and m3; only the one that empties the list closes the dialog
    // with mrOk.
    form->ActionOKExecute();
    ASSERT_TRUE(Replied());
    form->ActionOKExecute();
    ASSERT_TRUE(Replied());
    EXPECT_TRUE(Waiting().empty());
    EXPECT_EQ(form->result(), Platform::mrOk);
}

TEST_F(ChatEvaluationFormTest, OneChatIsCompactAndClosesAfterItsSuccessWhileOthersWait)
{
    // A second dialog in list mode gives the full height to compare the compact one with.
    TChatEvaluationForm listed(*agent, *manager, *replies);
    listed.Prepare(*List().GetItem(0), TChatEvaluationForm::kWaitingList);
    // Taken by value because the success below removes this entry, m2, from the list.
    const TWaitForEvalue one = *List().GetItem(1);
    form->Prepare(one, TChatEvaluationForm::kOneChat);
    EXPECT_TRUE(form->GroupBox3->isHidden());
    EXPECT_TRUE(form->Panel_Navegation->isHidden());
    // The compact dialog must be lower by more than half the hidden group's height: with a group
    // hint of 200, by more than 100. Hiding the group without giving up its space would fail here.
    EXPECT_LT(form->sizeHint().height() + form->GroupBox3->sizeHint().height() / 2, listed.sizeHint().height());
    form->ActionOKExecute();
    ASSERT_TRUE(Replied());
    EXPECT_EQ(form->result(), Platform::mrOk);
    EXPECT_EQ(Waiting(), (std::vector<std::string>{"m1", "m3"}));
}

TEST_F(ChatEvaluationFormTest, CancelWhileSendingClosesAndTheLateReplyReachesNobody)
{
    // Starting from true means that the false read below must come from the unchecked box, even
    // though the dialog was cancelled.
    AppConfig::GetEvalueConfig().SetChatEndBeginEvalue(true);
    form->Prepare(*List().GetItem(0), TChatEvaluationForm::kWaitingList);
    form->CheckBox1->setChecked(false);
    form->ActionOKExecute();
    form->ActionCancelExecute();
    EXPECT_EQ(form->result(), Platform::mrCancel);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // The manager must no longer hold the dialog's callback, or a late reply would call into a
    // closed dialog.
    EXPECT_FALSE(manager->OnEvaluateChatDone);
    EXPECT_FALSE(AppConfig::GetEvalueConfig().GetChatEndBeginEvalue());
    // Cancelling does not recall the request, so the server still receives one evaluation while m1
    // stays in the list.
    ASSERT_TRUE(PumpUntil([&] { return Evaluations().size() == 1; }));
    EXPECT_EQ(Waiting(), (std::vector<std::string>{"m1", "m2", "m3"}));
}

TEST_F(ChatEvaluationFormTest, AFailureIsToldAndLeavesTheChatForAnotherTry)
{
    // A result of "0" makes the evaluation command fail, which must give one message, keep all
    // three chats and enable the button again.
    server.SetCommandResult(335, "0");
    form->Prepare(*List().GetItem(0), TChatEvaluationForm::kWaitingList);
    form->ActionOKExecute();
    ASSERT_TRUE(Replied());
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, u"设置对话评估信息失败，请重试！");
    EXPECT_EQ(Waiting().size(), 3u);
    EXPECT_EQ(ShownChat(), "m1");
    EXPECT_TRUE(form->Button_Enter->isEnabled());
}

// The dialog holds a copy: the entry freed by a leaving visitor is never read again.
TEST_F(ChatEvaluationFormTest, AnEntryFreedWhileShownIsNotReadAgain)
{
    form->Prepare(*List().GetItem(1), TChatEvaluationForm::kWaitingList);
    // This removes the entry of m2 while it is on screen, leaving m1 and m3.
    List().RemoveVisitor(u"v2");
    // The shown chat has no position in the list any more, so neither button has a neighbour to go
    // to and m2 stays.
    form->Button_Next_Click();
    form->Button_First_Click();
    EXPECT_EQ(ShownChat(), "m2");
    EXPECT_FALSE(form->Button_First->isEnabled() || form->Button_Next->isEnabled());
    // The evaluation can still be sent from the dialog's own copy; afterwards the dialog takes the
    // first waiting chat, m1.
    form->ActionOKExecute();
    ASSERT_TRUE(Replied());
    EXPECT_EQ(Evaluations().size(), 1u);
    EXPECT_EQ(ShownChat(), "m1");
}

TEST_F(ChatEvaluationFormTest, AVisitorNoLongerKnownShowsTheEmptyState)
{
    // No visitor v9 was added to the agent, so the lookup finds nobody although the entry itself
    // is filled in.
    const TWaitForEvalue gone{u"v9", u"99", u"k9", u"走了"};
    form->Prepare(gone, TChatEvaluationForm::kWaitingList);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("现在没有需要您评估的访客"));
    EXPECT_FALSE(form->Button_Enter->isEnabled());
    EXPECT_EQ(form->ComboBoxTitle->count(), 0);
}

TEST_F(ChatEvaluationFormTest, SubjectPreselection)
{
    // Expected values are positions in this list, whose order differs from the fixture's: 退货 0,
    // Billing 1, 咨询 2. A result of -1 selects nothing.
    const std::vector<std::string> subjects{"退货", "Billing", "咨询"};
    struct Case
    {
        std::u16string stored, question;
        std::string fallback;
        int expected;
    } const cases[] = {
        {u"咨询", u"退货", "Billing", 2},  // the stored subject first
        {u"", u"退货", "Billing", 0},      // then the question
        {u"", u"", "billing", 1},          // then the default, case ignored
        {u"BILLING", u"", "", 1},          // case ignored for the stored one too
        {u"其他", u"退货", "Billing", -1}, // the first non-empty decides, listed or not
        {u"", u"", "", -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TChatEvaluationForm::SubjectToSelect(subjects, c.stored, c.question, c.fallback), c.expected)
            << N(c.stored) << "/" << N(c.question) << "/" << c.fallback;
}

TEST_F(ChatEvaluationFormTest, TheDropDownKeepsTheShownSubjectWhenStillListed)
{
    // Has to be set before Prepare, which preselects the subject from the visitor.
    agent->FindVisitor("v1")->chatSubject = u"咨询";
    form->Prepare(*List().GetItem(0), TChatEvaluationForm::kWaitingList);
    ASSERT_EQ(form->ComboBoxTitle->currentText(), QStringLiteral("咨询"));
    manager->SetChatSubjectList({"新的", "咨询"});
    form->ComboBoxTitleDropDown();
    EXPECT_EQ(form->ComboBoxTitle->currentText(), QStringLiteral("咨询"));
    // Once the shown subject is gone, the selection must become empty and not fall to the entry
    // now at index 0.
    manager->SetChatSubjectList({"新的"});
    form->ComboBoxTitleDropDown();
    EXPECT_EQ(form->ComboBoxTitle->currentIndex(), -1);
}

TEST_F(ChatEvaluationFormTest, ManageOpensTheSubjectManagerAndTheNextDropDownReadsItsList)
{
    form->Prepare(*List().GetItem(0), TChatEvaluationForm::kWaitingList);
    int opened = 0;
    // Stands in for the subject manager: it only replaces the list, as a user would there. The
    // combo box takes the new list when it next drops down, so its three entries become two.
    form->OnManageSubjects = [&] {
        ++opened;
        manager->SetChatSubjectList({"售后", "投诉"});
    };
    form->Button6->click();
    EXPECT_EQ(opened, 1);
    form->ComboBoxTitleDropDown();
    ASSERT_EQ(form->ComboBoxTitle->count(), 2);
    EXPECT_EQ(form->ComboBoxTitle->itemText(1), QStringLiteral("投诉"));
}

TEST_F(ChatEvaluationFormTest, TheChatTextGoesToTheDialogsOwnPage)
{
    Visitor& visitor = *agent->FindVisitor("v1");
    ChattingActivity chat(0, &visitor, nullptr, false);
    chat.AddVisitorMsg(u"你好<script>x()</script>", 0);
    visitor.finishedChats.push_back(&chat);
    form->Prepare(*List().GetItem(0), TChatEvaluationForm::kWaitingList);
    // The visitor holds a plain pointer to the local chat, so it is removed before chat goes out
    // of scope. The page has to be written during Prepare for the checks below to find the text.
    visitor.finishedChats.clear();
    std::ifstream in(folder / "data/chat/EvaluationChatBox.html", std::ios::binary);
    const std::string page((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(page.find("你好"), std::string::npos);
    // The visitor's markup must not reach the page as a tag, while the text before it must.
    EXPECT_EQ(page.find("<script>"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(folder / "data/chat/VisitorsChatBox.html"));
}

} // namespace
