/*
 * Drives the main window through its event handlers, menu actions and real clicks, and checks what
 * the operator sees and what is sent to the server. The operators tree and the recipient list are
 * turned into short strings, so one comparison covers texts, images, nesting and selection.
 * Message boxes and notice windows go into one shared log, which can also change the world while a
 * box is open; that is how the tests reach the moment between a question and its answer. Commands
 * are read from the fixture's list of sent ones. The last two tests use local HTTP servers instead
 * and wait for the results by running the event loop.
 */
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QThread>
#include <QToolBox>
#include <QToolButton>
#include <QTreeWidget>
#include <QWebEngineView>

#include <gtest/gtest.h>
#include <httplib.h>

#include "app/alertconfig.h"
#include "app/appconfig.h"
#include "app/generalconfig.h"
#include "app/serverconfig.h"
#include "business/activity.h"
#include "business/agentcontrollerlink.h"
#include "comm/down/groupinfo.h"
#include "comm/down/lmdownmessagedefine.h"
#include "comm/http/fastserverdetector.h"
#include "comm/threads/sragentcontroller.h"
#include "comm/up/lmupcommand.h"
#include "comm/up/lmupcommanddefine.h"
#include "platform/fakemessagebox.h"
#include "platform/fakesound.h"
#include "platform/messagebox.h"
#include "platform/qt/cppwebbrowser.h"
#include "tools/chatsim/chatsim.h"
#include "ui/balloons/balloon_s.h"
#include "ui/main/servernoticewindows.h"
#include "mainformagentfixture.h"
#include "mainformloopbackfixture.h"
#include "windowinput.h"

using namespace Kelmaride::Quorlex;
namespace Platform = Kelmaride::Platform;
namespace ChatSim = Kelmaride::ChatSim;

namespace {

using namespace MainFormTesting;

constexpr std::size_t kKinds = AppConfig::kAlertKindCount;

// Message boxes and notice windows in the order they opened; a box answers as told and may let
// something happen while it is open.
class NoticeLog : public Platform::MessageBoxPort, public ServerNoticeWindows
{
public:
    // Takes the place of the installed message box port for the log's lifetime and gives it back
    // at the end, so logs that overlap must end in the reverse order of their creation.
    NoticeLog() : previous_(Platform::InstallMessageBoxPort(this)) {}
    ~NoticeLog() override { Platform::InstallMessageBoxPort(previous_); }

    int Show(const Platform::MessageBoxRequest& request) override
    {
        // The box is logged before whileOpen runs, so whatever that callback opens comes after it
        // in the log. The answer is read last, which lets the callback still change it.
        shown.push_back("box " + Platform::Utf16ToUtf8(request.text));
        types.push_back(request.type);
        if (whileOpen)
            whileOpen();
        return answer;
    }
    void ShowUpdateHint(std::int32_t updateId, const std::u16string& text) override
    {
        shown.push_back("update " + std::to_string(updateId) + " " + Platform::Utf16ToUtf8(text));
    }
    void ShowNotification(const std::u16string& text) override
    {
        shown.push_back("notification " + Platform::Utf16ToUtf8(text));
    }

    std::vector<std::string> shown;
    // Filled by boxes alone, so its indexes do not match those of shown once an update or a
    // notification has been logged.
    std::vector<unsigned> types;
    int answer = Platform::IDOK;
    // Runs inside each box, a second one too, until a test clears it. Notice windows do not run
    // it.
    std::function<void()> whileOpen;

private:
    Platform::MessageBoxPort* previous_;
};

// Forwards to a log the test keeps, so the window can own its port.
class NoticeWindowsOf : public ServerNoticeWindows
{
public:
    explicit NoticeWindowsOf(NoticeLog& log) : log_(log) {}
    void ShowUpdateHint(std::int32_t updateId, const std::u16string& text) override
    {
        log_.ShowUpdateHint(updateId, text);
    }
    void ShowNotification(const std::u16string& text) override { log_.ShowNotification(text); }

private:
    NoticeLog& log_;
};

GroupInfo::GroupInfoItem Group(std::string id, std::string name, std::vector<GroupInfo::GroupInfoItem> children = {})
{
    return {std::move(id), std::move(name), "", std::move(children)};
}

// The departments "Sales" (with "East" inside) and "Support".
GroupInfo Departments()
{
    GroupInfo groups;
    // The outer group has neither ID nor name and gets no node of its own: the tests find Sales
    // and Support at the top level of the tree.
    groups.items.push_back(Group("", "", {Group("g1", "Sales", {Group("g2", "East")}), Group("g3", "Support")}));
    return groups;
}

// A node: its text, "#" and its image, then its children in braces.
std::string Render(const QTreeWidgetItem& node)
{
    // Ann on line inside East inside Sales gives "Sales#6{East#6{Ann(联机)#1}}". A leaf gets no
    // braces, siblings are parted by a space, and a node without image data reads as 0.
    std::string text = node.text(0).toStdString() + "#" +
                       std::to_string(node.data(0, TMainForm::kNodeImageRole).toInt());
    if (node.childCount() > 0) {
        text += "{";
        for (int index = 0; index < node.childCount(); ++index)
            text += (index > 0 ? " " : "") + Render(*node.child(index));
        text += "}";
    }
    return text;
}

// Gives the agent's own operator a name and sends the window's notices to the log. Most tests
// change an operator first and then call the window's handler themselves, so the order of events
// is theirs to decide.
class OperatorsTest : public MainFormAgentTest
{
protected:
    OperatorsTest()
    {
        agent.GetMyOperator()->name = u"Me";
        form->SetNoticeWindows(std::make_unique<NoticeWindowsOf>(log));
    }

    // One string for each top-level node, its whole subtree included. A department with three
    // operators is therefore still a single entry.
    std::vector<std::string> Tree() const
    {
        std::vector<std::string> nodes;
        for (int index = 0; index < form->TreeViewGroup->topLevelItemCount(); ++index)
            nodes.push_back(Render(*form->TreeViewGroup->topLevelItem(index)));
        return nodes;
    }
    // The list of operators to write to: text "=" data, the selected one starred.
    std::string List() const
    {
        const QComboBox& list = *form->ComboBox_Operator;
        std::string text;
        // The first row, "everyone", is printed without its data. With Ann selected the result is
        // "所有人 *Ann=a1"; with no selection there would be no star.
        for (int index = 0; index < list.count(); ++index)
            text += (index > 0 ? " " : "") + std::string(index == list.currentIndex() ? "*" : "") +
                    list.itemText(index).toStdString() +
                    (index > 0 ? "=" + list.itemData(index).toString().toStdString() : "");
        return text;
    }
    // Sets up the operator's data only. A test that wants the operator drawn passes the result on
    // to a handler such as OnOperatorAddedImpl.
    Operator* Named(const std::string& id, const char16_t* name, std::int32_t status, std::u16string group = u"",
                    std::int32_t type = OPERATOR_TYPE_NORMAL)
    {
        Operator* op = Colleague(id, status, type);
        op->name = name;
        op->groupID = std::move(group);
        return op;
    }
    QTreeWidgetItem* NodeOf(const std::string& id) const
    {
        // The wildcard with the recursive flag returns the nodes of every depth, and the ID stored
        // in the node decides. The result is null when no node carries the ID. Ask again after the
        // tree was rebuilt instead of keeping the pointer.
        const auto found = form->TreeViewGroup->findItems(QStringLiteral("*"), Qt::MatchWildcard | Qt::MatchRecursive);
        for (QTreeWidgetItem* node : found) {
            if (node->data(0, TMainForm::kNodeIdRole).toString().toStdString() == id)
                return node;
        }
        return nullptr;
    }
    void Pump()
    {
        // Handling one event may post another, so a single pass could stop too early.
        for (int round = 0; round < 3; ++round)
            QApplication::processEvents();
    }
    // The departments come, and the window shows the operators tree.
    QTreeWidget* ShowTree()
    {
        // The departments go in first, so operators added earlier already sit under them when the
        // tree is laid out. Showing the window, choosing the tab and pumping must come before a
        // test asks for item rectangles, which it needs for its mouse positions.
        form->OnGroupInfoImpl(Departments());
        form->resize(1000, 700);
        form->show();
        form->SelectChatWithOperatorTab();
        Pump();
        return form->TreeViewGroup;
    }

    NoticeLog log;
};

TEST_F(OperatorsTest, OperatorsThatCameFirstMoveUnderTheirDepartmentsWhenTheTreeIsRebuilt)
{
    // No department is known yet, so all four land at the root in the order they came, whatever
    // group they name.
    form->OnOperatorAddedImpl(agent.GetMyOperator());
    form->OnOperatorAddedImpl(Named("a1", u"Ann", OPERATOR_STATUS_ONLINE, u"g2"));
    form->OnOperatorAddedImpl(Named("b1", u"Bo", OPERATOR_STATUS_BUSY, u"g9"));
    // Every character of a name stays, those outside the narrow code pages too.
    form->OnOperatorAddedImpl(Named("c1", u"Ωμέγα 😀", OPERATOR_STATUS_AWAY, u"g3", OPERATOR_TYPE_ADMIN));
    // The number follows the status: 0 off line, 1 on line, 2 busy, 3 away. The role and "me"
    // marks stand before the name.
    EXPECT_EQ(Tree(), (std::vector<std::string>{"[ ME ]Me(离线)#0", "Ann(联机)#1", "Bo(忙碌)#2",
                                                "[Admin] Ωμέγα 😀(离开)#3"}));

    form->OnGroupInfoImpl(Departments());
    // In the operator map's order; a department nobody knows leaves its operator at the root.
    const std::vector<std::string> built{"Sales#6{East#6{Ann(联机)#1}}", "Support#6{[Admin] Ωμέγα 😀(离开)#3}",
                                         "Bo(忙碌)#2", "[ ME ]Me(离线)#0"};
    EXPECT_EQ(Tree(), built);

    // A new status redraws the node where it is; a newcomer goes under its department at once.
    agent.FindOperator("a1")->status = OPERATOR_STATUS_OFFLINE;
    // The handler gets an operator whose status has already changed; it redraws the node and does
    // not set the status.
    form->OnOperatorStatusChangedImpl(agent.FindOperator("a1"));
    form->OnOperatorAddedImpl(Named("d1", u"Di", OPERATOR_STATUS_HIDDEN, u"g1"));
    // Di is hidden but drawn as off line with image 0. The administrator in a later test sees a
    // hidden colleague as 隐身 with image 4. Di stands after East because she joined Sales later.
    EXPECT_EQ(Tree()[0], "Sales#6{East#6{Ann(离线)#0} Di(离线)#0}");

    // Departments show whether they are open.
    QTreeWidgetItem* sales = form->TreeViewGroup->topLevelItem(0);
    // Image 7 is a closed department and 6 an open one.
    sales->setExpanded(false);
    EXPECT_EQ(sales->data(0, TMainForm::kNodeImageRole).toInt(), 7);
    sales->setExpanded(true);
    EXPECT_EQ(sales->data(0, TMainForm::kNodeImageRole).toInt(), 6);
    // Ann's node is not a department: collapsing it must leave her status image 0 and not bring
    // the closed folder's 7.
    NodeOf("a1")->setExpanded(false);
    EXPECT_EQ(NodeOf("a1")->data(0, TMainForm::kNodeImageRole).toInt(), 0);
}

TEST_F(OperatorsTest, APressSelectsWithTheRightButtonAndOpensOrClosesADepartmentOnItsText)
{
    form->OnOperatorAddedImpl(Named("a1", u"Ann", 1, u"g2"));
    QTreeWidget* tree = ShowTree();
    const auto onText = [&](const char* id) {
        // Four pixels from the left edge of the row lies on the text even for a short name, while
        // the middle of the row might lie beside it.
        const QRect row = tree->visualItemRect(NodeOf(id));
        return QPoint(row.left() + 4, row.center().y());
    };
    // A real right press goes through the tree's own mouse handler.
    QMouseEvent right(QEvent::MouseButtonPress, onText("a1"), tree->viewport()->mapToGlobal(onText("a1")),
                      Qt::RightButton, Qt::RightButton, Qt::NoModifier);
    // sendEvent delivers the press before it returns, so the selection can be checked without
    // pumping.
    QApplication::sendEvent(tree->viewport(), &right);
    EXPECT_EQ(tree->currentItem(), NodeOf("a1"));

    // This point stays good for the later presses: Sales is the first row, and closing it moves
    // only what is below.
    const QPoint salesText = onText("g1");
    // The departments start open, so the first press closes Sales, and East inside it as well.
    form->TreeView_FAQTreeMouseDown(tree, Qt::LeftButton, salesText);
    EXPECT_FALSE(NodeOf("g1")->isExpanded());
    EXPECT_FALSE(NodeOf("g2")->isExpanded());
    // Beside the text, and a node without children: nothing.
    form->TreeView_FAQTreeMouseDown(tree, Qt::LeftButton, QPoint(tree->viewport()->width() - 2, salesText.y()));
    EXPECT_FALSE(NodeOf("g1")->isExpanded());
    // The same press on a closed department opens it again together with East, which also gets the
    // open image back.
    form->TreeView_FAQTreeMouseDown(tree, Qt::LeftButton, salesText);
    EXPECT_TRUE(NodeOf("g1")->isExpanded());
    EXPECT_TRUE(NodeOf("g2")->isExpanded());
    EXPECT_EQ(NodeOf("g2")->data(0, TMainForm::kNodeImageRole).toInt(), 6);
    // Ann has no children: a press on her text must not close the department around her.
    form->TreeView_FAQTreeMouseDown(tree, Qt::LeftButton, onText("a1"));
    EXPECT_TRUE(NodeOf("g2")->isExpanded());
}

TEST_F(OperatorsTest, TheListFollowsTheStatusesAndSelectsTheItemBeforeOneThatGoes)
{
    struct Step
    {
        const char* id;
        std::int32_t status;
        std::int32_t select; // -1: leave the selection
        std::string list;
    };
    // The steps build on each other: each starts from the list and the selection the step before
    // has left, so their order matters.
    const auto run = [this](bool iAmAdmin, const std::vector<Step>& steps) {
        agent.GetMyOperator()->type = iAmAdmin ? OPERATOR_TYPE_ADMIN : OPERATOR_TYPE_NORMAL;
        for (const Step& step : steps) {
            SCOPED_TRACE(testing::Message() << "admin " << iAmAdmin << " " << step.id << " " << step.status);
            // An index set from code does not count as a new choice. Xi is selected this way
            // further down and goes, yet Bo, who was lost before her, is the one selected again on
            // coming back.
            if (step.select >= 0)
                form->ComboBox_Operator->setCurrentIndex(step.select);
            Operator* op = agent.FindOperator(step.id);
            op->status = step.status;
            form->OnOperatorStatusChangedImpl(op);
            EXPECT_EQ(List(), step.list);
        }
    };
    // All three start off line, so the list holds just "everyone" until the first step.
    Named("a1", u"Ann", 0);
    Named("b1", u"Bo", 0);
    Named("x1", u"Xi", 0, u"", OPERATOR_TYPE_ADMIN);
    form->ComboBox_Operator->setCurrentIndex(0);
    // In the last step Bo is selected at index 2 and Ann, at index 1, goes. Bo moves up to index
    // 1, and the star must move with him.
    run(false, {
                   {"a1", OPERATOR_STATUS_ONLINE, -1, "*所有人 Ann=a1"},
                   {"b1", OPERATOR_STATUS_AWAY, -1, "*所有人 Ann=a1 Bo=b1"},
                   {"b1", OPERATOR_STATUS_BUSY, -1, "*所有人 Ann=a1 Bo=b1"},
                   // The selected one goes: the item before it is selected.
                   {"b1", OPERATOR_STATUS_OFFLINE, 2, "所有人 *Ann=a1"},
                   {"x1", OPERATOR_STATUS_ONLINE, -1, "所有人 *Ann=a1 Xi=x1"},
                   // A hidden administrator is gone for an operator; a hidden operator stays.
                   {"x1", OPERATOR_STATUS_HIDDEN, 2, "所有人 *Ann=a1"},
                   {"x1", OPERATOR_STATUS_HIDDEN, -1, "所有人 *Ann=a1"},
                   {"a1", OPERATOR_STATUS_HIDDEN, -1, "所有人 *Ann=a1"},
                   // The recipient chosen before the fall-backs comes back: she is chosen again.
                   {"b1", OPERATOR_STATUS_ONLINE, -1, "所有人 Ann=a1 *Bo=b1"},
                   // One going before the selection leaves it on its operator.
                   {"a1", OPERATOR_STATUS_OFFLINE, 2, "所有人 *Bo=b1"},
               });
}

TEST_F(OperatorsTest, AnAdministratorListsHiddenOperatorsAndTheChoiceIsTheOperatorsServerId)
{
    agent.GetMyOperator()->type = OPERATOR_TYPE_ADMIN;
    // Here an administrator is looking, so hiding does not take Xi off the list as it did for the
    // normal operator in the test before.
    Operator* hidden = Named("x1", u"Xi", OPERATOR_STATUS_HIDDEN, u"", OPERATOR_TYPE_ADMIN);
    form->OnOperatorStatusChangedImpl(hidden);
    EXPECT_EQ(List(), "*所有人 Xi=x1");
    EXPECT_EQ(Tree(), std::vector<std::string>{"[Admin] Xi(隐身)#4"});
    // My own status changes the tree only.
    agent.GetMyOperator()->status = OPERATOR_STATUS_ONLINE;
    // The agent's own operator is on line now, but must not turn up as somebody to write to.
    form->OnOperatorStatusChangedImpl(agent.GetMyOperator());
    EXPECT_EQ(List(), "*所有人 Xi=x1");

    auto* fileAction = form->findChild<QAction*>("ActionTransferFileToOperator");
    // "Everyone" is selected, and a file needs one colleague, so the action is off until the
    // double click has chosen Xi.
    EXPECT_FALSE(fileAction->isEnabled());
    form->TreeViewGroup->setCurrentItem(NodeOf("x1"));
    // The handler takes the tree's current item, so that has to be set first.
    form->TreeViewGroup___DblClick();
    EXPECT_EQ(List(), "所有人 *Xi=x1");
    EXPECT_TRUE(fileAction->isEnabled());
    // My own node and a department choose nobody.
    form->ComboBox_Operator->setCurrentIndex(0);
    form->OnGroupInfoImpl(Departments());
    form->TreeViewGroup->setCurrentItem(NodeOf("me"));
    form->TreeViewGroup___DblClick();
    form->TreeViewGroup->setCurrentItem(NodeOf("g1"));
    form->TreeViewGroup___DblClick();
    EXPECT_EQ(form->ComboBox_Operator->currentIndex(), 0);
}

TEST_F(OperatorsTest, TheCloseItemFollowsMyRightAndTheOperatorsStatusAndRole)
{
    struct Case
    {
        bool iAmAdmin;
        bool right;
        std::int32_t status;
        std::int32_t type;
        bool visible;
        bool enabled;
    };
    // Being an administrator or holding the right is enough, each alone, to show the item. It is
    // enabled only if the colleague is neither off line nor an administrator: a hidden one can be
    // closed, a busy administrator cannot.
    const Case cases[] = {
        {true, false, OPERATOR_STATUS_ONLINE, OPERATOR_TYPE_NORMAL, true, true},
        {false, true, OPERATOR_STATUS_HIDDEN, OPERATOR_TYPE_NORMAL, true, true},
        {false, true, OPERATOR_STATUS_OFFLINE, OPERATOR_TYPE_NORMAL, true, false},
        {true, false, OPERATOR_STATUS_BUSY, OPERATOR_TYPE_ADMIN, true, false},
        {false, false, OPERATOR_STATUS_ONLINE, OPERATOR_TYPE_NORMAL, false, false},
    };
    Operator* op = Named("a1", u"Ann", 1);
    form->OnOperatorAddedImpl(op);
    auto* close = form->findChild<QAction*>("NCloseOp");
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.iAmAdmin << c.right << " " << c.status << " " << c.type);
        agent.GetMyOperator()->type = c.iAmAdmin ? OPERATOR_TYPE_ADMIN : OPERATOR_TYPE_NORMAL;
        // Flag 2 is the right to close operators; the rights plan shows NCloseOp for the same
        // flag.
        agent.GetMyOperator()->rights[2] = c.right;
        op->status = c.status;
        op->type = c.type;
        // The item starts out visible and disabled in each case, so the handler has to hide or
        // enable it itself for the checks to pass.
        close->setVisible(true);
        close->setEnabled(false);
        form->TreeViewGroup->setCurrentItem(NodeOf("a1"));
        form->PopupMenu2Popup();
        EXPECT_EQ(close->isVisible(), c.visible);
        // For a hidden item the enabled state does not matter.
        if (c.visible) {
            EXPECT_EQ(close->isEnabled(), c.enabled);
        }
    }
    // No node, or an operator the agent does not hold: nothing to close is offered.
    close->setVisible(true);
    form->TreeViewGroup->setCurrentItem(nullptr);
    form->PopupMenu2Popup();
    EXPECT_FALSE(close->isVisible());
    form->OnOperatorAddedImpl(Named("gone", u"Gone", 1));
    form->TreeViewGroup->setCurrentItem(NodeOf("gone"));
    // The node stays selected, but its ID now leads to no operator of the agent.
    NodeOf("gone")->setData(0, TMainForm::kNodeIdRole, QStringLiteral("unknown"));
    close->setVisible(true);
    form->PopupMenu2Popup();
    EXPECT_FALSE(close->isVisible());
}

TEST_F(OperatorsTest, ClosingFromTheTreeClosesTheOperatorChosenBeforeTheQuestionEvenIfTheTreeWasRebuilt)
{
    form->OnOperatorAddedImpl(Named("a1", u"Ann", 1, u"g1"));
    form->OnOperatorAddedImpl(Named("b1", u"Bo", 1, u"g1"));
    agent.GetMyOperator()->type = OPERATOR_TYPE_ADMIN;
    auto* close = form->findChild<QAction*>("NCloseOp");
    // The departments arrive while the menu is open, then while the question is: the rebuilt tree may
    // select another node each time.
    for (const bool rebuiltWhileMenuOpen : {true, false}) {
        SCOPED_TRACE(rebuiltWhileMenuOpen);
        log.shown.clear();
        log.types.clear();
        sent.clear();
        form->TreeViewGroup->setCurrentItem(NodeOf("a1"));
        // Opening the menu fixes Ann as the one to be closed. What happens to the tree afterwards
        // must not change that.
        form->PopupMenu2Popup();
        // Rebuilds the tree and selects Bo, so code that looked at the current node again would
        // name or close Bo instead of Ann.
        const auto rebuild = [this] {
            form->OnGroupInfoImpl(Departments());
            form->TreeViewGroup->setCurrentItem(NodeOf("b1"));
        };
        if (rebuiltWhileMenuOpen)
            rebuild();
        // Round one has already rebuilt the tree with the menu open and needs no callback; round
        // two does it from inside the box.
        log.whileOpen = rebuiltWhileMenuOpen ? std::function<void()>() : std::function<void()>(rebuild);
        ASSERT_TRUE(close->isEnabled());
        close->trigger();
        ASSERT_EQ(log.shown, std::vector<std::string>{"box 您确定要关闭客服Ann吗？"});
        EXPECT_EQ(log.types[0], Platform::MB_OKCANCEL | Platform::MB_ICONWARNING);
        ASSERT_EQ(Sent(), std::vector<std::int32_t>{LM_U_CMD_CLOSEOPERATOR});
        // The ID counts here and not just the command: Bo is the selected node by now, but Ann was
        // named in the question.
        EXPECT_EQ(static_cast<const CloseOperator&>(*sent[0]).operatorID, "a1");
    }

    // Cancel sends nothing; a department or no node at all neither asks nor sends.
    log.whileOpen = nullptr;
    log.shown.clear();
    sent.clear();
    log.answer = Platform::IDCANCEL;
    form->TreeViewGroup->setCurrentItem(NodeOf("a1"));
    form->PopupMenu2Popup();
    // The handler is called directly, so it has to turn down a wrong node by itself, without help
    // from a hidden or disabled menu item.
    form->NCloseOpClick();
    // Back to OK: if a department or an empty selection did lead to a question, the command would
    // be sent and the test would notice.
    log.answer = Platform::IDOK;
    form->TreeViewGroup->setCurrentItem(NodeOf("g1"));
    form->PopupMenu2Popup();
    form->NCloseOpClick();
    form->TreeViewGroup->setCurrentItem(nullptr);
    form->PopupMenu2Popup();
    form->NCloseOpClick();
    EXPECT_TRUE(sent.empty());
    // The one box is the question about Ann that was cancelled.
    EXPECT_EQ(log.shown.size(), 1u);
}

// A right click on the tree offers "close" only on a colleague's node: on a department, on my own node or
// on empty space (the node selected before stays selected) no menu opens. OK on the question after the
// colleague went off line while it stood sends nothing and says why.
TEST_F(OperatorsTest, TheTreesMenuOffersCloseOnlyOnAColleagueAndOkClosesHerOnlyWhileSheMayBeClosed)
{
    agent.GetMyOperator()->type = OPERATOR_TYPE_ADMIN;
    form->OnOperatorAddedImpl(agent.GetMyOperator());
    Operator* ann = Named("a1", u"Ann", OPERATOR_STATUS_ONLINE, u"g1");
    form->OnOperatorAddedImpl(ann);
    QTreeWidget* tree = ShowTree();
    // Ann's node sits inside Sales and needs a visible row to be clicked on.
    tree->expandAll();
    Pump();
    auto* menu = form->findChild<QMenu*>("PopupMenu2");
    auto* close = form->findChild<QAction*>("NCloseOp");
    const auto onNode = [&](const char* id) { return tree->visualItemRect(NodeOf(id)).center(); };
    const struct
    {
        const char* name;
        // A function and not a fixed point, so the position is worked out from the tree as it
        // stands at the click.
        std::function<QPoint()> at;
        bool offered;
    } cases[] = {
        {"a colleague", [&] { return onNode("a1"); }, true},
        {"a department", [&] { return onNode("g1"); }, false},
        {"my own node", [&] { return onNode("me"); }, false},
        {"empty space", [&] { return QPoint(4, tree->viewport()->height() - 4); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The colleague's node is the one selected before.
        tree->setCurrentItem(NodeOf("a1"));
        // The click goes through the window as a user's would, so the choice between a menu and no
        // menu is tested as well as the item's state.
        ClickThroughWindowAt(*tree->viewport(), c.at(), Qt::RightButton);
        Pump();
        EXPECT_EQ(menu->isVisible(), c.offered);
        // When the menu is offered, its close item must be ready for use too; a menu with a hidden
        // or disabled item would not do.
        EXPECT_EQ(menu->isVisible() && close->isVisible() && close->isEnabled(), c.offered);
        // An open menu would catch the next round's click.
        menu->close();
        Pump();
    }

    tree->setCurrentItem(NodeOf("a1"));
    ClickThroughWindowAt(*tree->viewport(), onNode("a1"), Qt::RightButton);
    Pump();
    ASSERT_TRUE(menu->isVisible());
    // Ann goes off line after the question was asked and before OK is returned, so the check made
    // when the menu opened is out of date.
    log.whileOpen = [&] { ann->status = OPERATOR_STATUS_OFFLINE; };
    ClickThroughWindowAt(*menu, menu->actionGeometry(close).center());
    Pump();
    // The first box is the question, the second tells that Ann can no longer be closed and that
    // nothing was done.
    EXPECT_EQ(log.shown, (std::vector<std::string>{"box 您确定要关闭客服Ann吗？",
                                                   "box 客服Ann已经不能被关闭，没有执行任何操作。"}));
    EXPECT_TRUE(sent.empty());
}

TEST_F(OperatorsTest, TheCommandsOnTheCurrentChatsOperatorSendMonitorAndClose)
{
    Operator* op = Named("a1", u"Ann", 1);
    // The three buttons act on the operator of the current chat, so Ann's chat has to be the
    // current one.
    agent.SetCurVisitor(Arrive("v1", VISITOR_STATE_CHATWITHOTHERS, true, op));
    for (const char* button : {"ToolButton_Monitor", "ToolButton_UnMonitor", "ToolButton_CloseOperator"}) {
        auto* tool = form->findChild<QToolButton*>(button);
        // A click on a disabled button does nothing, so the state is forced here; the test is
        // about the commands and not about the rights.
        tool->setVisible(true);
        tool->setEnabled(true);
        tool->click();
    }
    // The button's question was answered with OK. The menu item's is cancelled, so it adds a box
    // but no command.
    log.answer = Platform::IDCANCEL;
    form->findChild<QAction*>("MenuItem_CloseOperator2")->setEnabled(true);
    form->findChild<QAction*>("MenuItem_CloseOperator2")->trigger();
    // Starting and stopping to monitor share one command number; the flag checked below tells them
    // apart.
    ASSERT_EQ(Sent(), (std::vector<std::int32_t>{LM_U_CMD_MONITOROPERATOR, LM_U_CMD_MONITOROPERATOR,
                                                 LM_U_CMD_CLOSEOPERATOR}));
    EXPECT_TRUE(static_cast<const MonitorOperator&>(*sent[0]).monitor);
    EXPECT_FALSE(static_cast<const MonitorOperator&>(*sent[1]).monitor);
    EXPECT_EQ(static_cast<const CloseOperator&>(*sent[2]).operatorID, "a1");
    // One question from the button and one from the menu item. Monitoring asks nothing.
    EXPECT_EQ(log.shown.size(), 2u);
}

// The colleague is fixed at the click and named in the question; OK closes her only while the chat is still
// hers, and never me, whichever chat is current by then. The button and the menu item both.
TEST_F(OperatorsTest, ClosingTheChatsOperatorClosesTheColleagueAskedAboutOnlyWhileTheChatIsStillHers)
{
    Named("a1", u"Ann", OPERATOR_STATUS_ONLINE);
    Named("b1", u"Bo", OPERATOR_STATUS_ONLINE);
    // Bo's chat stays through all rounds. It is the one that becomes current in the second case,
    // and it must never be closed in place of Ann's.
    ChatBegins("bo's", u"b1");
    const std::string asked = "box 您确定要关闭客服Ann吗？";
    const std::string notClosed = "box 该对话已不再由客服Ann负责，没有关闭该客服。";
    struct Case
    {
        const char* name;
        // Gets the visitor's ID of the running round, since each round has a chat of its own.
        std::function<void(const std::string& id)> whileOpen;
        int answer;
        // The operator closed; empty: nothing sent.
        std::string closed;
        // Just the question when the answer is carried out or cancelled, and a second box when the
        // chat has changed hands under the question.
        std::vector<std::string> boxes;
        std::int32_t stateAfter;
    };
    // What counts is who holds the chat asked about. Another chat becoming current leaves the
    // closing of Ann valid, while the same chat passing to Bo or to me stops it although OK was
    // pressed.
    const Case cases[] = {
        {"the chat stays hers", nullptr, Platform::IDOK, "a1", {asked}, VISITOR_STATE_CLOSINGOPERATOR},
        {"another chat becomes current",
         [&](const std::string&) {
             agent.SetCurVisitor(agent.FindVisitor("bo's"));
             EXPECT_EQ(agent.GetCurVisitor(), agent.FindVisitor("bo's"));
         },
         Platform::IDOK, "a1", {asked}, VISITOR_STATE_CLOSINGOPERATOR},
        {"the chat passes to another colleague",
         [&](const std::string& id) { ChatBegins(id, u"b1", u"M" + Platform::Utf8ToUtf16(id)); }, Platform::IDOK, "",
         {asked, notClosed}, VISITOR_STATE_CHATWITHOTHERS},
        {"the chat comes to me", [&](const std::string& id) { ChatBegins(id, u"me", u"M" + Platform::Utf8ToUtf16(id)); },
         Platform::IDOK, "", {asked, notClosed}, VISITOR_STATE_CHATWITHME},
        {"cancelled", nullptr, Platform::IDCANCEL, "", {asked}, VISITOR_STATE_CHATWITHOTHERS},
    };
    form->show();
    auto* button = form->findChild<QToolButton*>("ToolButton_CloseOperator");
    auto* item = form->findChild<QAction*>("MenuItem_CloseOperator2");
    int round = 0;
    for (const Case& c : cases) {
        for (const bool byButton : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (byButton ? ", the button" : ", the menu item"));
            // A fresh visitor for each of the ten rounds, five cases by button and by menu item,
            // so no chat state is carried over.
            const std::string id = "v" + std::to_string(++round);
            ChatBegins(id, u"a1");
            agent.SetCurVisitor(agent.FindVisitor(id));
            // Checks the starting point: without a current chat held by a colleague the rest would
            // prove nothing.
            ASSERT_NE(agent.GetCurVisitor(), nullptr);
            ASSERT_EQ(agent.GetCurVisitor()->state, VISITOR_STATE_CHATWITHOTHERS);
            log.shown.clear();
            sent.clear();
            log.answer = c.answer;
            // The callback keeps its own copy of the ID and refers to the case, both of which last
            // as long as the round. A case without an action gets an empty function, which the log
            // skips.
            log.whileOpen = c.whileOpen ? [&c, id] { c.whileOpen(id); } : std::function<void()>();
            if (byButton) {
                button->setVisible(true);
                button->setEnabled(true);
                ClickThroughWindow(*button);
            } else {
                item->setEnabled(true);
                item->trigger();
            }
            // Cleared so that a later box cannot repeat this round's action.
            log.whileOpen = nullptr;
            EXPECT_EQ(log.shown, c.boxes);
            std::vector<std::string> closed;
            // Picks out the close commands, so whatever else was sent in the round does not
            // disturb the comparison. The whole list is compared below, so closing Ann twice would
            // fail as well.
            for (const auto& command : sent)
                if (command->command == LM_U_CMD_CLOSEOPERATOR)
                    closed.push_back(static_cast<const CloseOperator&>(*command).operatorID);
            EXPECT_EQ(closed, c.closed.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.closed});
            // The chat is marked as closing just in the two cases where the command went out.
            // Otherwise it keeps the state its present holder gives it.
            EXPECT_EQ(agent.FindVisitor(id)->state, c.stateAfter);
            // Bo's chat was the current one in one of the cases, and even then it must not be
            // marked.
            EXPECT_NE(agent.FindVisitor("bo's")->state, VISITOR_STATE_CLOSINGOPERATOR);
            // Her chats are not left closing for the next round.
            Leaves(id, 0);
        }
    }
}

// Which offers a colleague's going ends is the agent's (by the offers' visitors): see the offer notices.
TEST_F(OperatorsTest, OperatorEventsRaiseTheirAlerts)
{
    Platform::RecordingSound sound;
    std::string audios;
    // Each kind gets a sound named after its number, so "resource:K8" in the record says that kind
    // 8 was raised.
    for (std::size_t kind = 0; kind < kKinds; ++kind)
        audios += "AudioType=1__K" + std::to_string(kind) + "\r\n";
    AppConfig::GetAlertConfig().SetAudios(audios);
    // Only the transfer requests keep an entry.
    std::string popups = "1\r\n";
    // The popup setting has one line for each kind: the first is on and the rest are off.
    for (std::size_t kind = 1; kind < kKinds; ++kind)
        popups += "0\r\n";
    AppConfig::GetAlertConfig().SetPopups(popups);
    Operator* op = Named("a1", u"Ann", 1);
    form->RaiseAlert(0, u"transfer", u"", "Ann");
    form->RaiseAlert(0, u"transfer", u"", "Bo");
    form->OnOperatorOnlineImpl(op);
    form->OnMonitoringOperatorImpl(op);
    form->OnUnMonitoringOperatorImpl(op);
    form->OnOPMClosedOperatorImpl(op);
    form->OnOperatorOfflineImpl(op);
    EXPECT_EQ(sound.played, (std::vector<std::string>{"resource:K0", "resource:K0", "resource:K15", "resource:K8",
                                                      "resource:K9", "resource:K10", "resource:K15"}));
}

TEST_F(OperatorsTest, BoxesAndNoticeWindowsOpenAfterTheHandlerInTheOrderTheyCame)
{
    Platform::RecordingSound sound;
    // With -1 as the last update seen, update 3 counts as new and its window opens.
    AppConfig::GetGeneralConfig().SetUpdateId(-1);
    form->OnSystemInfoImpl(false, "first <b>");
    form->OnUpdateHintMsgImpl(3, u"new version");
    form->OnNotificationMsgImpl(u"meeting at 3");
    // With true the text goes to a balloon and opens no box, so it is missing from the log below.
    form->OnSystemInfoImpl(true, "in a balloon");
    form->OnSystemInfoImpl(false, "second");
    // The handlers only note what is to be opened. A box opened inside a handler would hold up the
    // messages behind it; the windows come when the event loop runs.
    EXPECT_TRUE(log.shown.empty());
    // One asked for while a box is open waits until the others have closed.
    log.whileOpen = [this, asked = false]() mutable {
        if (!std::exchange(asked, true))
            form->OnSystemInfoImpl(false, "meanwhile");
    };
    Pump();
    // "meanwhile" was asked for during the first box but comes last, behind those that were
    // already waiting.
    EXPECT_EQ(log.shown, (std::vector<std::string>{"box first <b>", "update 3 new version",
                                                   "notification meeting at 3", "box second", "box meanwhile"}));
    EXPECT_EQ(log.types[0], Platform::MB_OK | Platform::MB_ICONINFORMATION | Platform::MB_TOPMOST);

    // The notification is a broadcast line from me to me in the operators' transcript.
    const auto& lines = agent.GetOperatorTranscript()->GetItems();
    // The notification alone leaves a line; the system messages and the update hint do not.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].kind, OperatorChattingActivity::kBroadcast);
    EXPECT_EQ(lines[0].from, agent.GetMyOperator());
    EXPECT_EQ(lines[0].to, agent.GetMyOperator());
}

TEST_F(OperatorsTest, AnUpdateNoticeOpensOnlyWhenNewerThanTheOneSeen)
{
    struct Case
    {
        std::int32_t seen;
        std::int32_t id;
        bool shown;
    };
    // The ID must be greater than the one seen: 6 opens after 5, while 5 and 3 do not. With -1 as
    // the seen value even ID 0 opens.
    for (const Case& c : {Case{-1, 0, true}, Case{5, 3, false}, Case{5, 5, false}, Case{5, 6, true}}) {
        SCOPED_TRACE(testing::Message() << c.seen << " " << c.id);
        log.shown.clear();
        // Set anew for each case, so the outcome does not depend on the case before.
        AppConfig::GetGeneralConfig().SetUpdateId(c.seen);
        form->OnUpdateHintMsgImpl(c.id, u"text");
        Pump();
        EXPECT_EQ(log.shown.size(), c.shown ? 1u : 0u);
    }
}

TEST_F(OperatorsTest, TheAccountStateShowsArrearsUntilPaidAndAcrossAReconnection)
{
    Platform::RecordingSound sound;
    auto* strip = static_cast<QLabel*>(form->Panel_ConnectionStatus);
    // The third argument is the state: 0 means arrears, 1 paid, and 2 stands here for some other
    // state.
    form->OnAccountTypeInfoImpl(2, "包月", 0, "请续费 <b>");
    EXPECT_EQ(form->StatusPanelText(5).toStdString(), "计费类型: 包月");
    EXPECT_FALSE(strip->isHidden());
    EXPECT_EQ(strip->text().toStdString(), " 请续费 <b>");
    // As plain text the "<b>" sent by the server is shown as it is and not read as markup.
    EXPECT_EQ(strip->textFormat(), Qt::PlainText);

    // The connection strip takes the place for a while; when the connection is back the arrears return.
    form->OnConnectionStatusChangedImpl(false);
    form->OnReLoginTimesImpl(5000, 1);
    form->OnConnectionStatusChangedImpl(true);
    EXPECT_FALSE(strip->isHidden());
    EXPECT_EQ(strip->text().toStdString(), " 请续费 <b>");

    // Any other state only names the account.
    form->OnAccountTypeInfoImpl(2, "年费", 2, "ignored");
    EXPECT_EQ(form->StatusPanelText(5).toStdString(), "计费类型: 年费");
    // The account name has changed, but the strip keeps the arrears, and the text that came with
    // state 2 is not shown.
    EXPECT_EQ(strip->text().toStdString(), " 请续费 <b>");

    // Paid: the strip is hidden and its text emptied down to the leading space.
    form->OnAccountTypeInfoImpl(2, "年费", 1, "");
    EXPECT_TRUE(strip->isHidden());
    EXPECT_EQ(strip->text().toStdString(), " ");
    // A second break in the connection shows that the arrears were forgotten and not merely
    // hidden.
    form->OnConnectionStatusChangedImpl(false);
    form->OnConnectionStatusChangedImpl(true);
    EXPECT_TRUE(strip->isHidden());
}

TEST_F(OperatorsTest, TrafficAndLeaveWordsShowInTheirPlaces)
{
    // The total does not fit into 32 bits, whose largest unsigned value is 4294967295, so a
    // narrower number on the way would show. A zero must be shown as well.
    form->OnFlowCapacityInfoImpl(12345678901LL, 42, 0);
    EXPECT_EQ(form->StatusPanelText(2).toStdString(), "网站总访问量: 12345678901");
    EXPECT_EQ(form->StatusPanelText(3).toStdString(), "今日访问量: 42");
    EXPECT_EQ(form->StatusPanelText(4).toStdString(), "当前访问量: 0");
    form->OnUnReplyLeavewordsHintMsgImpl(7);
    EXPECT_EQ(form->InspectorBar_Chat->item(3)->text().toStdString(), "访客留言(7)");
    // With nothing left unanswered the brackets go too, instead of showing "(0)".
    form->OnUnReplyLeavewordsHintMsgImpl(0);
    EXPECT_EQ(form->InspectorBar_Chat->item(3)->text().toStdString(), "访客留言");
}

TEST_F(OperatorsTest, AnAdvertisementTakesTheNavigationBarsPlaceForWebAddressesOnly)
{
    Platform::RecordingSound sound;
    auto* panel = form->findChild<QWidget*>("Panel_Ad");
    auto* view = form->findChild<Platform::TCppWebBrowser*>("CppWebBrowser_Ad");
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->Content(), Platform::BrowserContent::ClientPages);
    // Two other schemes, an empty text, and a web address without a host: none of them may open
    // the panel or push the navigation bar aside.
    for (const char* address : {"file:///etc/passwd", "javascript:alert(1)", "", "http://"}) {
        SCOPED_TRACE(address);
        form->OnAdvertisementImpl(address);
        EXPECT_TRUE(panel->isHidden());
        EXPECT_FALSE(form->AdvNavBar1->isHidden());
    }
    // The panel opens on the address alone, without waiting for the page to load.
    form->OnAdvertisementImpl("http://127.0.0.1:9/ad?x=1");
    EXPECT_FALSE(panel->isHidden());
    EXPECT_TRUE(form->AdvNavBar1->isHidden());
    // The button undoes the exchange: the panel goes and the navigation bar returns, so one of the
    // two is showing at each point.
    form->findChild<QPushButton*>("Button2")->click();
    EXPECT_TRUE(panel->isHidden());
    EXPECT_FALSE(form->AdvNavBar1->isHidden());
}

// Over the chat simulator: the server's messages build the tree and the close command reaches it; a real
// advertisement page shows without running its script.
using OperatorsLoopbackTest = MainFormLoopbackTest;

TEST_F(OperatorsLoopbackTest, DepartmentsAndOperatorsFromTheServerFormTheTreeAndCloseReachesIt)
{
    ChatSim::ChatSim sim;
    ASSERT_TRUE(sim.Start());
    // Has to be set before the agent logs in, so that it reaches the simulator.
    AppConfig::GetServerConfig().SetCurrentUrl(sim.BaseUrl());
    TFastServerDetector baseUrl;
    const auto operatorInfo = [&](const char* id, const char* name, const char* group) {
        sim.QueueMessage(ChatSim::DownMessage{LM_D_TYPE_OPERATORSTATUSINFO,
                                              1705300000000,
                                              {{"oid", id},
                                               {"gid", group},
                                               {"otp", "4"},
                                               {"ona", name},
                                               {"em", ""},
                                               {"ph", ""},
                                               {"sta", "1"},
                                               {"plg", ""}},
                                              {}});
    };
    // One operator comes before the departments and one after them, so both ways into the tree are
    // used: being moved under a department, and being put there on arrival.
    operatorInfo("op-a", "李娜", "g2");
    sim.QueueMessage(ChatSim::DownMessage{
        LM_D_TYPE_GROUPINFO, 1705300000001, {}, "<g id=\"g1\" na=\"销售部\"><g id=\"g2\" na=\"华东\"></g></g>"});
    operatorInfo("op-b", "张伟", "g1");
    // The optional lets the test end the agent at a chosen point, after the form that holds a
    // pointer to it.
    std::optional<BusinessAgent> agent;
    agent.emplace([](BusinessAgent& owner) {
        return std::make_unique<AgentControllerLink>(owner, [] { return true; });
    });
    agent->SetMyOperatorServerID("42");
    agent->GetMyOperator()->type = OPERATOR_TYPE_ADMIN;
    ASSERT_TRUE(agent->EnterMyOperator());
    {
        auto form = std::make_unique<TMainForm>(nullptr, &*agent);
        const auto tree = [&] {
            const QTreeWidget& view = *form->TreeViewGroup;
            std::string text;
            for (int index = 0; index < view.topLevelItemCount(); ++index)
                text += (index > 0 ? " | " : "") + Render(*view.topLevelItem(index));
            return text;
        };
        EXPECT_TRUE(PumpUntil([&] {
            // The agent's own operator has no name in this test, so the marks are followed
            // directly by the status. She belongs to no department and stands at the root.
            return tree() == "销售部#6{华东#6{李娜(联机)#1} 张伟(联机)#1} | [Admin] [ ME ](离线)#0";
        })) << tree();

        // The first child of the department is the inner one, 华东; the second is 张伟, whose ID is
        // op-b.
        form->TreeViewGroup->setCurrentItem(form->TreeViewGroup->topLevelItem(0)->child(1));
        {
            // Answers the question with OK, and is in place just for these two calls.
            Platform::RecordingMessageBox boxes(Platform::IDOK);
            form->PopupMenu2Popup();
            form->NCloseOpClick();
        }
        // Looks through the requests the simulator has received and returns the operator ID of the
        // first close command, or an empty text while none has come.
        const auto closed = [&] {
            for (const auto& request : sim.Requests()) {
                if (request.command == LM_U_CMD_CLOSEOPERATOR)
                    return request.QueryValue("operatorID");
            }
            return std::string();
        };
        // The command travels over HTTP, so it has not arrived yet when the click handler returns.
        EXPECT_TRUE(PumpUntil([&] { return !closed().empty(); }));
        EXPECT_EQ(closed(), "op-b");
        // The controller stops while form and agent still exist. Then the form goes before the
        // agent it points to.
        dynamic_cast<AgentControllerLink*>(agent->GetSRAgentController())->Controller().Stop();
        form.reset();
        agent.reset();
    }
}

TEST_F(OperatorsLoopbackTest, TheAdvertisementPageShowsWithoutRunningItsScript)
{
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the browser engine's network stack under ThreadSanitizer";
#endif
    httplib::Server site;
    site.Get("/ad", [](const httplib::Request&, httplib::Response& response) {
        // The script would change the title from "quiet" to "script", so the title tells whether
        // it ran.
        response.set_content("<html><head><title>quiet</title></head><body>ad"
                             "<script>document.title='script'</script></body></html>",
                             "text/html");
    });
    // Binding first gives a free port number for the address and lets the server thread start
    // listening on it afterwards.
    const int port = site.bind_to_any_port("127.0.0.1");
    // Serving blocks, and this thread has to run the event loop for the browser, so the server
    // gets its own.
    std::thread serving([&] { site.listen_after_bind(); });
    {
        BusinessAgent agent;
        TMainForm form(nullptr, &agent);
        auto* view = form.findChild<Platform::TCppWebBrowser*>("CppWebBrowser_Ad");
        bool loaded = false;
        // Tells when the page has loaded; a failed load leaves loaded false, and the wait below
        // then fails the test.
        view->OnDocumentComplete = [&](const std::string&, bool ok) { loaded = ok; };
        Platform::RecordingSound sound;
        form.OnAdvertisementImpl("http://127.0.0.1:" + std::to_string(port) + "/ad");
        EXPECT_TRUE(PumpUntil([&] { return loaded; }));
        // Lets events run for up to another 100 ms, so a title set by a script would have time to
        // arrive before the check.
        QApplication::processEvents(QEventLoop::AllEvents, 100);
        EXPECT_EQ(view->View()->title().toStdString(), "quiet");
    }
    // stop makes the listening call return, and join needs that to finish. The thread must be
    // joined before its object is destroyed, or the program would be terminated.
    site.stop();
    serving.join();
}

} // namespace
