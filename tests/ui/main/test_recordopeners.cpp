// The record panes' openers of the search dialogs and pick-list managers, with the dialogs answered.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "business/operator.h"
#include "crm/crmfixture.h"
#include "platform/fakemessagebox.h"
#include "ui/main/recorddialogs.h"
#include "ui/main/unitmainform.h"

namespace {

using namespace CRMTesting;
using Kelmaride::Quorlex::ManagerEventsGuard;
using Kelmaride::Quorlex::RecordDialogs;
using Kelmaride::Quorlex::SearchTarget;
using Kelmaride::Quorlex::TMainForm;
using Kelmaride::Quorlex::TSearchCardForm;

// Answers as set and records what was asked; a search dialog's rebinding runs as the real one's does.
class AnsweredDialogs : public RecordDialogs
{
public:
    // The question is logged before the slots are taken and bound again, and the preset answer is
    // returned last, so the caller gets it with the dialog's hold already over. An unset card
    // stands for a dialog closed without a choice.
    std::optional<ContactDetail> ChooseCard(TSearchCardForm::Mode mode, const SearchTarget& target,
                                            ManagerEventsGuard::Rebind rebind) override
    {
        asked.push_back("card " + std::to_string(mode) + " " + Describe(target));
        Close(std::move(rebind));
        return card;
    }
    Quorlex::ChatDetailList ChooseChats(const SearchTarget& target, ManagerEventsGuard::Rebind rebind) override
    {
        asked.push_back("chats " + Describe(target));
        Close(std::move(rebind));
        return chats;
    }
    // No rebinding is passed to the managers, so unlike the two searches this touches no handler
    // slot.
    bool ManageSubjects() override
    {
        asked.push_back("subjects");
        return true;
    }
    bool ManageCategories() override
    {
        asked.push_back("categories");
        return true;
    }

    // Not owned. It must be set before a search is answered, as Close reaches through it without a
    // check.
    TCRMManager* manager = nullptr;
    // The answers stay as set until a test changes them, so each later search gets the same one.
    std::optional<ContactDetail> card;
    Quorlex::ChatDetailList chats;
    Strings asked;

private:
    static std::string Describe(const SearchTarget& target)
    {
        return target.visitorId + " " + N(target.visitorName) + " " + target.cookieId + " " + target.ip;
    }
    // The dialog held the detail slots while it ran.
    void Close(ManagerEventsGuard::Rebind rebind)
    {
        // The guard is local, so it is destroyed before the search returns its answer. Handlers
        // that do nothing are enough, as no detail is delivered while the dialog is held.
        ManagerEventsGuard guard(std::move(rebind));
        guard.Take(manager->OnGetContactDetail, [](ContactDetail, bool) {});
        guard.Take(manager->OnGetChatDetail, [](ChatDetail, bool) {});
    }
};

class RecordOpenersTest : public CRMTest
{
protected:
    void SetUp() override
    {
        CRMTest::SetUp();
        std::filesystem::create_directories(folder / "data/chat");
        form = std::make_unique<TMainForm>(nullptr, &*agent, &*manager);
        auto port = std::make_unique<AnsweredDialogs>();
        port->manager = &*manager;
        // The raw pointer is taken before ownership moves to the form; the tests then set answers
        // and read questions through it.
        dialogs = port.get();
        form->SetRecordDialogs(std::move(port));
        agent->SetMyOperatorServerID("me");
        agent->EnterMyOperator();
        Visitor& visitor = AddVisitor("v1", "k1");
        visitor.ip = "10.0.0.9";
        agent->OnVisitorAdded(&visitor);
        agent->SetCurVisitor(&visitor);
        // Requests set off by the setup must be in before seen is taken, or SentAfter would report
        // them as the test's own.
        EXPECT_TRUE(PumpUntil([&] { return server.Requests().size() >= 2; }));
        ui.ProcessMessages();
        seen = server.Requests().size();
    }
    void TearDown() override
    {
        // The form was given raw pointers to the agent and the manager, so it goes before the base
        // fixture's teardown. The dialogs pointer is invalid from here on, since the form owned
        // the port.
        form.reset();
        CRMTest::TearDown();
    }

    // The commands sent since the last call as "cmd/action", after the given number arrived.
    Strings SentAfter(std::size_t count)
    {
        // Waits for at least this many; further requests already in are returned too. A timeout
        // records a failure without ending the call, and the list then holds whatever came.
        EXPECT_TRUE(PumpUntil([&] { return server.Requests().size() >= seen + count; }));
        Strings out;
        // One copy serves both the loop and the new seen, so a request arriving meanwhile is left
        // for the next call instead of being lost.
        const auto requests = server.Requests();
        for (std::size_t i = seen; i < requests.size(); ++i) {
            std::string line = std::to_string(requests[i].command);
            for (const auto& field : ChatSim::ParseForm(requests[i].body))
                if (field.name == "action" || field.name == "msgid" || field.name == "newcontactid")
                    line += " " + field.name + "=" + field.value;
            out.push_back(line);
        }
        seen = requests.size();
        return out;
    }

    std::unique_ptr<TMainForm> form;
    AnsweredDialogs* dialogs = nullptr;
    // Index of the first request that no call has reported yet.
    std::size_t seen = 0;
};

TEST_F(RecordOpenersTest, GivingACardRelatesTheChosenOneAndBindsTheWindowAgain)
{
    // Asked of the agent rather than spelled out, so the test holds whatever name v1 is displayed
    // under.
    const std::string visitorName = N(agent->FindVisitor("v1")->GetDisplayName());
    form->ActionContactCardRelate2CardExecute();
    EXPECT_EQ(dialogs->asked, Strings{"card 0 v1 " + visitorName + " k1 10.0.0.9"});
    EXPECT_TRUE(manager->OnGetContactDetail) << "the window's handlers are back";
    EXPECT_TRUE(manager->OnGetChatDetail);
    ui.ProcessMessages();
    EXPECT_EQ(server.Requests().size(), seen) << "closed without a card: nothing sent";

    ContactDetail card;
    card.cid = u"c5";
    dialogs->card = card;
    form->ActionContactCardRelate2CardExecute();
    EXPECT_EQ(SentAfter(1), Strings{"333 action=2 newcontactid=c5"});
}

TEST_F(RecordOpenersTest, AddingChatsSendsOneRelationPerChosenChat)
{
    for (const char16_t* id : {u"m7", u"m8"}) {
        ChatDetail chat;
        chat.mid = id;
        dialogs->chats.push_back(chat);
    }
    form->ActionRelateChatRelateChatExecute();
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(SentAfter(2), (Strings{"335 action=4 msgid=m7", "335 action=4 msgid=m8"}));
    EXPECT_TRUE(manager->OnRelateChatDone);
    EXPECT_TRUE(manager->OnGetChatDetail);
}

TEST_F(RecordOpenersTest, TheCategoryManagerNeedsItsRightTheSubjectManagerNone)
{
    Kelmaride::Platform::RecordingMessageBox boxes;
    form->ActionManageCardCategoryExecute();
    // Fatal, because the next line indexes the first box.
    ASSERT_EQ(boxes.Shown().size(), 1U);
    EXPECT_EQ(boxes.Shown()[0].text, u"您没有修改名片分类的权限！");
    form->ActionManageChatTitleExecute();
    agent->GetMyOperator()->rights[18] = true;
    form->ActionManageCardCategoryExecute();
    // The refused attempt came first, so a dialog opened in spite of the missing right would put
    // "categories" ahead of "subjects".
    EXPECT_EQ(dialogs->asked, (Strings{"subjects", "categories"}));
}

} // namespace
