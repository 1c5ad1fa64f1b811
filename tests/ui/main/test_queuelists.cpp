// The navigation strip's visitor lists while the operator chooses in them and messages go on.
#include <functional>
#include <string>
#include <vector>

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListView>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include "app/appconfig.h"
#include "app/evalueconfig.h"
#include "app/filterconfig.h"
#include "business/activity.h"
#include "business/visitor.h"
#include "business/waitforevaluelist.h"
#include "comm/up/lmupcommand.h"
#include "comm/up/lmupcommanddefine.h"
#include "platform/fakemessagebox.h"
#include "platform/text.h"
#include "ui/main/visitorqueuemodel.h"
#include "mainformagentfixture.h"
#include "scriptedevaluation.h"
#include "windowinput.h"

using namespace Kelmaride::Quorlex;
namespace Platform = Kelmaride::Platform;

namespace {

using namespace MainFormTesting;

constexpr char16_t kEntryEnded[] = u"这一项已经结束，没有执行任何操作。";
constexpr char16_t kCardQuestion[] = u"当前访客的名片信息已被修改，是否保存？";

class QueueListsTest : public MainFormAgentTest
{
protected:
    QueueListsTest()
    {
        agent.GetMyOperator()->type = OPERATOR_TYPE_ADMIN;
        colleague = Colleague("op2", OPERATOR_STATUS_ONLINE);
        colleague->name = u"Ann";
        // Every visitor's row shows, also once offline: a hidden row would refuse her as current.
        AppConfig::FilterConfig& filter = AppConfig::GetFilterConfig();
        for (auto show : {&AppConfig::FilterConfig::SetViewSurfer, &AppConfig::FilterConfig::SetViewWaitFor,
                          &AppConfig::FilterConfig::SetViewChatWithMe, &AppConfig::FilterConfig::SetViewTransferToMe,
                          &AppConfig::FilterConfig::SetViewChatWithOthers, &AppConfig::FilterConfig::SetViewOffline})
            (filter.*show)(true);
        form->InstallQueueFilter();
        form->show();
    }

public:
    // What the tables of lists drive.
    using MainFormAgentTest::agent;
    using MainFormAgentTest::form;
    using MainFormAgentTest::Leaves;

    // A visitor with a name, then in the state given: her list entry names her.
    Visitor* Named(const std::string& id, const char16_t* name, std::int32_t state, Operator* chatOperator = nullptr)
    {
        Visitor* visitor = Arrive(id, VISITOR_STATE_SURFER, chatOperator != nullptr, chatOperator);
        visitor->card.na = name;
        agent.SetVisitorState(visitor, state);
        return visitor;
    }
    Operator* colleague = nullptr;
    Visitor* cardOwner = nullptr;

    // The visitor page shows the card, not the chat: a choice would turn to the chat.
    void ShowCardPage()
    {
        form->PageControl_VisitorActivity->setCurrentWidget(form->findChild<QWidget*>("TabSheetCard"));
    }
    // The operator is writing a new card for a visitor: leaving its tab, or her, asks whether to save it.
    void WriteACard()
    {
        cardOwner = Named("card", u"Zhao", VISITOR_STATE_SURFER);
        agent.SetCurVisitor(cardOwner);
        ASSERT_EQ(agent.GetCurVisitor(), cardOwner);
        ShowCardPage();
        auto* create = form->findChild<QAction*>("ActionContactCardNew");
        ASSERT_TRUE(create->isEnabled());
        create->trigger();
        form->findChild<QLineEdit*>("LabeledEditName")->setText(QStringLiteral("Zhao Si"));
    }
    // A click on the visitor's row of the queue grid. The click may ask a question while she leaves: her
    // ID is taken first.
    void ClickQueueRowOf(const Visitor& visitor)
    {
        const std::string id = visitor.visitorID;
        QTableView& grid = *form->AdvColumnGrid_Queue;
        QAbstractItemModel& rows = *grid.model();
        for (int row = 0; row < rows.rowCount(); ++row)
            if (rows.index(row, 0).data(VisitorQueueModel::kVisitorIdRole).toString().toStdString() == id) {
                AimOnceStill(*grid.viewport());
                ClickThroughWindowAt(*grid.viewport(), grid.visualRect(rows.index(row, 1)).center());
                return;
            }
    }
    // A click on the visitor's row of the list, opened with a click.
    void ChooseInList(QComboBox& list, const Visitor& visitor)
    {
        ClickThroughWindow(list);
        ASSERT_TRUE(PumpUntil([&] { return list.view()->isVisible(); }));
        for (int index = 1; index < list.count(); ++index)
            if (list.itemData(index).value<void*>() == &visitor)
                ClickDropDownRow(list, index);
    }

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
        ShowCardPage();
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

        // A real box runs the event loop: the list closes, and lets the ended row go, while it stands.
        box.WhileNextOpen([this] { Pump(); });
        ClickDropDownRow(list, 1);
        Pump();
        EXPECT_EQ(Texts(box), std::vector<std::u16string>{kEntryEnded});
        EXPECT_EQ(agent.GetCurVisitor(), nullptr);
        EXPECT_EQ(form->PageControl_VisitorActivity->currentWidget(), form->findChild<QWidget*>("TabSheetCard"));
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

struct LeavingCase
{
    const char* name;
    // The visitor the operator chooses, and how.
    std::function<Visitor*(QueueListsTest&)> chosen;
    std::function<void(QueueListsTest&, const Visitor&)> choose;
    // While the card question stands: the chosen visitor's entry ends, another visitor comes.
    std::function<Visitor*(QueueListsTest&, const std::string& chosenId)> meanwhile;
    // A list says that the entry chosen has ended; the grid has nothing to say.
    std::vector<std::u16string> boxes;
};

// The choice asks about the card being written, and the entry chosen ends (its visitor leaves or is freed)
// while the question stands, as a newcomer arrives: the handler finds nobody standing as chosen and does
// nothing, neither to her nor to the newcomer.
TEST_F(QueueListsTest, AChoiceWhoseEntryEndsWhileTheCardQuestionStandsActsOnNobody)
{
    const LeavingCase cases[] = {
        {"the waiting list", [](QueueListsTest& t) { return t.Named("w1", u"王小姐", VISITOR_STATE_WAITFOR); },
         [](QueueListsTest& t, const Visitor& v) { t.ChooseInList(*t.form->ComboBox_WaitFor, v); },
         [](QueueListsTest& t, const std::string& id) {
             t.Leaves(id, 0);
             return t.Named("w2", u"Tom", VISITOR_STATE_WAITFOR);
         },
         {kCardQuestion, kEntryEnded}},
        {"my chats",
         [](QueueListsTest& t) { return t.Named("c1", u"Li", VISITOR_STATE_CHATWITHME, t.agent.GetMyOperator()); },
         [](QueueListsTest& t, const Visitor& v) { t.ChooseInList(*t.form->ComboBox_ChatWithMe, v); },
         [](QueueListsTest& t, const std::string& id) {
             t.Leaves(id, 0);
             return t.Named("c2", u"Wu", VISITOR_STATE_CHATWITHME, t.agent.GetMyOperator());
         },
         {kCardQuestion, kEntryEnded}},
        {"the offers", [](QueueListsTest& t) { return t.Named("t1", u"Tom", VISITOR_STATE_TRANSFERTOME, t.colleague); },
         [](QueueListsTest& t, const Visitor& v) { t.ChooseInList(*t.form->ComboBox_TransferChat, v); },
         [](QueueListsTest& t, const std::string& id) {
             t.Leaves(id, 0);
             return t.Named("t2", u"Tom", VISITOR_STATE_TRANSFERTOME, t.colleague);
         },
         {kCardQuestion, kEntryEnded}},
        {"the grid", [](QueueListsTest& t) { return t.Named("g1", u"Ann", VISITOR_STATE_SURFER); },
         [](QueueListsTest& t, const Visitor& v) { t.ClickQueueRowOf(v); },
         [](QueueListsTest& t, const std::string& id) {
             t.Leaves(id, 0);
             return t.Named("g2", u"Bo", VISITOR_STATE_CHATWITHME, t.agent.GetMyOperator());
         },
         {kCardQuestion}},
    };
    for (const LeavingCase& c : cases) {
        SCOPED_TRACE(c.name);
        WriteACard();
        const std::string chosenId = c.chosen(*this)->visitorID;
        Pump();
        sent.clear();
        Platform::RecordingMessageBox box(Platform::IDCANCEL);
        Visitor* newcomer = nullptr;
        box.WhileNextOpen([&] {
            newcomer = c.meanwhile(*this, chosenId);
            newcomer->unreadCount = 2;
            Pump();
        });
        c.choose(*this, *agent.FindVisitor(chosenId));
        Pump();
        ASSERT_NE(newcomer, nullptr) << "the choice asked nothing";
        EXPECT_EQ(Texts(box), c.boxes);
        EXPECT_NE(agent.GetCurVisitor(), newcomer);
        if (const Visitor* chosen = agent.FindVisitor(chosenId)) {
            EXPECT_NE(agent.GetCurVisitor(), chosen);
        }
        // Her unread count says she was not marked answered; the flash timer clears it on its own for a
        // visitor who is not in a chat with me.
        if (newcomer->state == VISITOR_STATE_CHATWITHME || newcomer->state == VISITOR_STATE_TRANSFERTOOTHERS) {
            EXPECT_EQ(newcomer->unreadCount, 2);
        }
        EXPECT_TRUE(Picked().empty());
        Leaves(newcomer->visitorID, 0);
        Leaves(chosenId, 0);
        Leaves("card", 0);
        Pump();
    }
}

// How an open list closes without a choice.
enum class Closing
{
    Escape,
    ClickOutside,
};

// A gesture that is no choice on the closed list, then the list opened, another row highlighted, and closed.
struct NoChoice
{
    const char* name;
    std::function<void(QComboBox&)> gesture;
    Closing closing;
};

std::function<void(QComboBox&)> Wheel(int notches)
{
    return [notches](QComboBox& list) { WheelThroughWindow(list, notches); };
}

std::function<void(QComboBox&)> Key(Qt::Key key)
{
    return [key](QComboBox& list) { QTest::keyClick(&list, key); };
}

// Neither a wheel turn nor a key over a closed list chooses or moves its row, and an open list closed with
// Escape or a click outside chooses nothing: no visitor becomes current, nobody is picked, no chat is marked
// answered, no evaluation opens, the page stays.
TEST_F(QueueListsTest, AClosedListTakesNoWheelTurnOrKeyAsAChoiceAndEscapeOrAClickOutsideChoosesNothing)
{
    const NoChoice gestures[] = {
        {"wheel up, Escape", Wheel(1), Closing::Escape},
        {"wheel down, Escape", Wheel(-1), Closing::Escape},
        {"wheel down, click outside", Wheel(-1), Closing::ClickOutside},
        {"up, click outside", Key(Qt::Key_Up), Closing::ClickOutside},
        {"down, Escape", Key(Qt::Key_Down), Closing::Escape},
        {"home, Escape", Key(Qt::Key_Home), Closing::Escape},
        {"end, click outside", Key(Qt::Key_End), Closing::ClickOutside},
        {"page up, Escape", Key(Qt::Key_PageUp), Closing::Escape},
        {"page down, click outside", Key(Qt::Key_PageDown), Closing::ClickOutside},
        // Typing searches the rows: the last row's first letter.
        {"a row's first letter, Escape",
         [](QComboBox& list) {
             QTest::sendKeyEvent(QTest::Click, &list, Qt::Key_unknown, list.itemText(list.count() - 1).left(1),
                                 Qt::NoModifier);
         },
         Closing::Escape},
    };
    auto evaluation = std::make_unique<ScriptedEvaluation>();
    ScriptedEvaluation& evaluations = *evaluation;
    form->SetEvaluationDialogs(std::move(evaluation));
    AppConfig::GetEvalueConfig().SetIsCloseEvalueWnd(false);
    for (const char16_t* chat : {u"m1", u"m2", u"m3"})
        agent.GetWaitForEvalueList()->AddChat(u"e", chat, u"k", u"Lu");
    std::vector<Visitor*> chatting, offered, waiting;
    for (const auto& [id, name] : {std::pair{"c1", u"Li"}, {"c2", u"Wu"}, {"c3", u"Xu"}})
        chatting.push_back(Named(id, name, VISITOR_STATE_CHATWITHME, agent.GetMyOperator()));
    for (const auto& [id, name] : {std::pair{"t1", u"Tom"}, {"t2", u"Tim"}, {"t3", u"Ted"}})
        offered.push_back(Named(id, name, VISITOR_STATE_TRANSFERTOME, colleague));
    for (const auto& [id, name] : {std::pair{"w1", u"Ma"}, {"w2", u"Ni"}, {"w3", u"Ou"}})
        waiting.push_back(Named(id, name, VISITOR_STATE_WAITFOR));
    // Each list shows its middle visitor, who is current; the evaluation list shows its header.
    const std::pair<QComboBox* TMainForm::*, Visitor*> lists[] = {
        {&TMainForm::ComboBox_ChatWithMe, chatting[1]},
        {&TMainForm::ComboBox_TransferChat, offered[1]},
        {&TMainForm::ComboBox_WaitFor, waiting[1]},
        {&TMainForm::ComboBox_WaitForEvalue, waiting[1]},
    };
    Platform::RecordingMessageBox box;
    for (const auto& [member, current] : lists) {
        QComboBox& list = *(form.get()->*member);
        for (const NoChoice& g : gestures) {
            SCOPED_TRACE(list.objectName().toStdString() + ": " + g.name);
            form->RefillWaitForEvalue();
            agent.SetCurVisitor(current);
            ShowCardPage();
            chatting[1]->unreadCount = 0;
            for (Visitor* other : {chatting[0], chatting[2]})
                other->unreadCount = 3;
            Pump();
            const int shown = list.currentIndex();
            ASSERT_GE(shown, 0);
            ASSERT_EQ(list.count(), 4);
            sent.clear();

            list.setFocus();
            g.gesture(list);
            Pump();
            EXPECT_EQ(list.currentIndex(), shown) << "the closed list's row moved";

            ClickThroughWindow(list);
            ASSERT_TRUE(PumpUntil([&] { return list.view()->isVisible(); }));
            QTest::keyClick(list.view(), shown == 1 ? Qt::Key_Down : Qt::Key_Up);
            if (g.closing == Closing::Escape)
                QTest::keyClick(list.view(), Qt::Key_Escape);
            else
                ClickThroughWindow(*form->statusBar());
            ASSERT_TRUE(PumpUntil([&] { return !list.view()->isVisible(); }));
            Pump();

            EXPECT_EQ(list.currentIndex(), shown);
            EXPECT_EQ(agent.GetCurVisitor(), current);
            EXPECT_EQ(form->PageControl_VisitorActivity->currentWidget(), form->findChild<QWidget*>("TabSheetCard"));
            EXPECT_EQ(chatting[0]->unreadCount, 3);
            EXPECT_EQ(chatting[2]->unreadCount, 3);
            EXPECT_TRUE(evaluations.opened.empty());
            EXPECT_TRUE(sent.empty());
            EXPECT_TRUE(Texts(box).empty());
            evaluations.opened.clear();
        }
    }
}

} // namespace
