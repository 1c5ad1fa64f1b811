// The navigation strip's visitor lists while the operator chooses in them and messages go on.
#include <functional>
#include <string>
#include <vector>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QListView>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include "business/activity.h"
#include "business/visitor.h"
#include "comm/up/lmupcommand.h"
#include "comm/up/lmupcommanddefine.h"
#include "platform/fakemessagebox.h"
#include "platform/text.h"
#include "mainformagentfixture.h"
#include "windowinput.h"

using namespace Kelmaride::Quorlex;
namespace Platform = Kelmaride::Platform;

namespace {

using namespace MainFormTesting;

constexpr char16_t kEntryEnded[] = u"这一项已经结束，没有执行任何操作。";

class QueueListsTest : public MainFormAgentTest
{
protected:
    QueueListsTest()
    {
        agent.GetMyOperator()->type = OPERATOR_TYPE_ADMIN;
        colleague = Colleague("op2", OPERATOR_STATUS_ONLINE);
        colleague->name = u"Ann";
        form->show();
    }

public:
    // What the table of lists drives.
    using MainFormAgentTest::agent;

    // A visitor with a name, then in the state given: her list entry names her.
    Visitor* Named(const std::string& id, const char16_t* name, std::int32_t state, Operator* chatOperator = nullptr)
    {
        Visitor* visitor = Arrive(id, VISITOR_STATE_SURFER, chatOperator != nullptr, chatOperator);
        visitor->card.na = name;
        agent.SetVisitorState(visitor, state);
        return visitor;
    }
    Operator* colleague = nullptr;

protected:
    std::vector<std::string> Rows(const QComboBox& list) const
    {
        std::vector<std::string> rows;
        for (int index = 1; index < list.count(); ++index)
            rows.push_back(list.itemText(index).toStdString());
        return rows;
    }
    // The rows the open drop-down shows, the header's among them, with the place of each in it.
    static std::vector<std::pair<std::string, QRect>> ShownRows(const QComboBox& list)
    {
        auto* view = qobject_cast<QListView*>(list.view());
        std::vector<std::pair<std::string, QRect>> rows;
        for (int index = 0; index < list.count(); ++index)
            if (view != nullptr && !view->isRowHidden(index))
                rows.emplace_back(list.itemText(index).toStdString(),
                                  view->visualRect(view->model()->index(index, 0)));
        return rows;
    }
    void Pump()
    {
        for (int round = 0; round < 5; ++round)
            QApplication::processEvents();
    }
    static std::vector<std::u16string> Texts(const Platform::RecordingMessageBox& box)
    {
        std::vector<std::u16string> texts;
        for (const auto& request : box.Shown())
            texts.push_back(request.text);
        return texts;
    }
    std::vector<std::string> Picked() const
    {
        std::vector<std::string> ids;
        for (const auto& command : sent)
            if (command->command == LM_U_CMD_PICKVISITOR)
                ids.push_back(static_cast<const PickVisitor&>(*command).visitorID);
        return ids;
    }
};

struct ListCase
{
    const char* name;
    QComboBox* TMainForm::*list;
    // The visitor listed first, her entry ended and another listed after her, while the list is open.
    std::function<Visitor*(QueueListsTest&)> first;
    std::function<Visitor*(QueueListsTest&, Visitor* first)> meanwhile;
    std::vector<std::string> rowsWhileOpen;
    std::vector<std::string> rowsAfter;
    // What choosing the second visitor's row sends: a pick from the waiting list only.
    std::vector<std::string> secondPicks;
};

// The waiting list, the chats offered and my chats: one poll ends the entry under the pointer and lists
// another visitor (of the same name, for the offers); the click lands on the row the operator saw.
TEST_F(QueueListsTest, AnOpenListKeepsTheRowsTheOperatorSeesAndAnEndedRowChosenSaysSoAndDoesNothing)
{
    const ListCase cases[] = {
        {"the waiting list, a colleague takes her", &TMainForm::ComboBox_WaitFor,
         [](QueueListsTest& t) { return t.Named("zhang", u"张先生", VISITOR_STATE_WAITFOR); },
         [](QueueListsTest& t, Visitor* first) {
             first->currentChat = nullptr;
             t.agent.SetVisitorState(first, VISITOR_STATE_CHATWITHOTHERS);
             return t.Named("wang", u"王小姐", VISITOR_STATE_WAITFOR);
         },
         {"访客张先生请求对话（已结束）", "访客王小姐请求对话"}, {"访客王小姐请求对话"}, {"wang"}},
        {"the offers, another Tom's comes", &TMainForm::ComboBox_TransferChat,
         [](QueueListsTest& t) { return t.Named("tom1", u"Tom", VISITOR_STATE_TRANSFERTOME, t.colleague); },
         [](QueueListsTest& t, Visitor* first) {
             t.agent.SetVisitorState(first, VISITOR_STATE_CHATWITHOTHERS);
             return t.Named("tom2", u"Tom", VISITOR_STATE_TRANSFERTOME, t.colleague);
         },
         {"访客Tom与Ann（已结束）", "访客Tom与Ann"}, {"访客Tom与Ann"}, {}},
        {"my chats, one ends", &TMainForm::ComboBox_ChatWithMe,
         [](QueueListsTest& t) { return t.Named("c1", u"Li", VISITOR_STATE_CHATWITHME, t.agent.GetMyOperator()); },
         [](QueueListsTest& t, Visitor* first) {
             t.agent.SetVisitorState(first, VISITOR_STATE_SURFER);
             return t.Named("c2", u"Wu", VISITOR_STATE_CHATWITHME, t.agent.GetMyOperator());
         },
         {"与访客Li对话中（已结束）", "与访客Wu对话中"}, {"与访客Wu对话中"}, {}},
    };
    for (const ListCase& c : cases) {
        SCOPED_TRACE(c.name);
        QComboBox& list = *(form.get()->*c.list);
        Visitor* first = c.first(*this);
        ASSERT_EQ(list.count(), 2);
        agent.SetCurVisitor(nullptr);
        sent.clear();
        Platform::RecordingMessageBox box;
        list.showPopup();
        ASSERT_TRUE(list.view()->isVisible());
        const auto shownBefore = ShownRows(list);
        const QRect popupBefore = list.view()->window()->geometry();
        Visitor* second = c.meanwhile(*this, first);
        EXPECT_EQ(Rows(list), c.rowsWhileOpen);
        // Nothing moves under the pointer: the new entry waits for the list to close, so the drop-down
        // neither grows nor scrolls; the ended row is marked where it stood.
        const auto shownWhileOpen = ShownRows(list);
        ASSERT_EQ(shownWhileOpen.size(), shownBefore.size());
        for (std::size_t row = 0; row < shownBefore.size(); ++row)
            EXPECT_EQ(shownWhileOpen[row].second, shownBefore[row].second) << row;
        EXPECT_EQ(shownWhileOpen.back().first, c.rowsWhileOpen.front());
        EXPECT_EQ(list.view()->window()->geometry(), popupBefore);
        // Nor does typing its first letter reach the new entry.
        const QString initial = QString::fromStdString(c.rowsWhileOpen.back()).left(1);
        for (int typed = 0; typed < 4; ++typed) {
            list.view()->keyboardSearch(initial);
            EXPECT_NE(list.view()->currentIndex().row(), list.count() - 1) << typed;
        }

        ClickDropDownRow(list, 1);
        Pump();
        EXPECT_EQ(Texts(box), std::vector<std::u16string>{kEntryEnded});
        EXPECT_EQ(agent.GetCurVisitor(), nullptr);
        EXPECT_TRUE(Picked().empty());
        // Closed, the list loses the ended row.
        EXPECT_EQ(Rows(list), c.rowsAfter);
        EXPECT_EQ(list.currentIndex(), 0);

        // The row chosen names its visitor.
        list.showPopup();
        EXPECT_EQ(ShownRows(list).size(), c.rowsAfter.size() + 1);
        ClickDropDownRow(list, 1);
        Pump();
        EXPECT_EQ(agent.GetCurVisitor(), second);
        EXPECT_EQ(Picked(), c.secondPicks);
        EXPECT_EQ(Texts(box).size(), 1u);
        Leaves(second->visitorID, 0);
        Leaves(first->visitorID, 0);
    }
}

} // namespace
