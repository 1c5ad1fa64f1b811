// The pushes that ask first, against the still crowd of the chat simulator: a chat that passes to a
// colleague while the question is open gets nothing, on the wire or in its record.
#include <string>
#include <vector>

#include <QAction>
#include <QMenu>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include "business/activity.h"
#include "business/chatinfo.h"
#include "business/operator.h"
#include "business/visitor.h"
#include "comm/up/lmupcommanddefine.h"
#include "platform/fakemessagebox.h"
#include "platform/text.h"
#include "tools/chatsim/demosite.h"
#include "mainformsitefixture.h"
#include "support/widgetclick.h"

namespace {

namespace Quorlex = Kelmaride::Quorlex;
namespace ChatSim = Kelmaride::ChatSim;
namespace Platform = Kelmaride::Platform;

// The simulator's online colleague, who takes a chat transferred to her.
constexpr char kColleague[] = "op-li";

// Two visitors chatting with me, and nothing else going on.
class VisitorPushesLoopbackTest : public MainFormTesting::MainFormSiteTest
{
protected:
    void SetUp() override
    {
        SetUpSite(ChatSim::DemoSite::Crowd{2, 2});
        site->Step();
    }

    // The visitors chatting with me, once the crowd's chats have come in.
    std::vector<std::string> MyChats()
    {
        std::vector<std::string> ids;
        PumpUntil([&] {
            ids.clear();
            for (const auto& [id, visitor] : agent->GetVisitors())
                if (visitor->state == Quorlex::VISITOR_STATE_CHATWITHME && visitor->currentChat != nullptr)
                    ids.push_back(id);
            return ids.size() == 2;
        });
        return ids;
    }

    bool ColleagueHas(const std::string& visitorId) const
    {
        const Quorlex::Visitor* visitor = agent->FindVisitor(visitorId);
        return visitor != nullptr && visitor->currentChat != nullptr && visitor->currentChat->chatOperator != nullptr &&
               visitor->currentChat->chatOperator->serverID == Platform::Utf8ToUtf16(kColleague);
    }

    // The forms' button drops its menu; the item is pressed as the operator presses it.
    void PressFormItem(const char* itemName)
    {
        auto* button = form->findChild<QToolButton*>("ToolButton_SendQuestionary");
        ASSERT_TRUE(button->isEnabled());
        ClickWidget(button);
        auto* item = form->findChild<QAction*>(itemName);
        auto* menu = qobject_cast<QMenu*>(item->parent());
        ASSERT_TRUE(PumpUntil([menu] { return menu->isVisible(); }));
        QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(item).center());
    }

};

TEST_F(VisitorPushesLoopbackTest, AFormAskedForAChatThatPassesToAColleagueGoesNowhere)
{
    struct Case
    {
        const char* item;
        bool Quorlex::Visitor::*pushed;
        int command;
    };
    const Case cases[] = {
        {"MenuItem_SendQuestionary", &Quorlex::Visitor::questionnaireSent, Quorlex::LM_U_CMD_SENDQUESTIONARY},
        {"MenuItem_SendCollectInfoTable", &Quorlex::Visitor::infoTableSent, Quorlex::LM_U_CMD_SENDCOLLECTINFOTABLE},
    };
    const std::vector<std::string> chats = MyChats();
    ASSERT_EQ(chats.size(), 2u);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.item);
        const std::string visitorId = chats[i];
        Quorlex::Visitor* visitor = agent->FindVisitor(visitorId);
        agent->SetCurVisitor(visitor);
        // Pushed once already, so the push asks again; meanwhile the chat goes on being transferred.
        visitor->*c.pushed = true;
        const std::size_t transfers = RequestsOf(Quorlex::LM_U_CMD_TRANSFERCHAT);
        agent->TransferChat(visitorId, kColleague, "");
        ASSERT_TRUE(PumpUntil([&] { return RequestsOf(Quorlex::LM_U_CMD_TRANSFERCHAT) > transfers; }));
        Platform::RecordingMessageBox boxes(Platform::IDOK);
        bool taken = false;
        boxes.WhileNextOpen([&] {
            for (int step = 0; step < ChatSim::DemoSite::kStepsToAnswer; ++step)
                site->Step();
            taken = PumpUntil([&] { return ColleagueHas(visitorId); });
        });
        PressFormItem(c.item);
        ASSERT_TRUE(taken) << "the colleague never took the chat";
        ASSERT_FALSE(boxes.Shown().empty());
        EXPECT_EQ(boxes.Shown().back().text, u"与该访客的对话已经转给其他客服，没有推送。");

        // A command handed over after the push would have been reaches the server after it.
        const std::size_t marks = RequestsOf(Quorlex::LM_U_CMD_SETSTATUS);
        agent->SetStatus(Quorlex::OPERATOR_STATUS_ONLINE);
        ASSERT_TRUE(PumpUntil([&] { return RequestsOf(Quorlex::LM_U_CMD_SETSTATUS) > marks; }));
        EXPECT_EQ(RequestsOf(c.command), 0u);
        visitor = agent->FindVisitor(visitorId);
        ASSERT_NE(visitor, nullptr);
        EXPECT_TRUE(visitor->currentChat->GetItems().empty()) << "a line was written into the colleague's chat";
    }
}

} // namespace
