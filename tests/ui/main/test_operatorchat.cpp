#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include "app/applanguage.h"
#include "comm/up/lmupcommand.h"
#include "comm/up/pushfile.h"
#include "mainformagentfixture.h"
#include "support/scopedapplanguage.h"
#include "windowinput.h"

namespace {

using namespace MainFormTesting;

// The operator chat with three colleagues on line, listed in this order after "everyone": Ann, 李娜, Bo.
class OperatorChatTest : public MainFormAgentTest
{
protected:
    static constexpr int kLina = 2;
    static constexpr int kBo = 3;

    OperatorChatTest()
    {
        for (const auto& [id, name] : {std::pair{"a1", u"Ann"}, std::pair{"b1", u"李娜"}, std::pair{"c1", u"Bo"}})
            Colleague(id, OPERATOR_STATUS_OFFLINE)->name = name;
        for (const char* id : {"a1", "b1", "c1"})
            Status(id, OPERATOR_STATUS_ONLINE);
        form->resize(1000, 700);
        form->show();
        form->activateWindow();
        form->SelectChatWithOperatorTab();
        Pump();
    }

    void Pump()
    {
        for (int round = 0; round < 5; ++round)
            QApplication::processEvents();
    }
    void Status(const char* id, std::int32_t status) { agent.SetOperatorStatus(agent.FindOperator(id), status); }
    QComboBox& List() const { return *form->ComboBox_Operator; }
    QLabel& Note() const { return *form->findChild<QLabel*>("Label_OPRecipientNote"); }
    std::string Shown() const { return List().currentText().toStdString(); }
    bool Open() const { return List().view()->isVisible(); }

    // A click on the closed list opens it; a click on a row of its drop-down chooses that row.
    void Choose(int row)
    {
        ClickThroughWindow(List());
        ASSERT_TRUE(PumpUntil([this] { return Open(); }));
        ClickDropDownRow(List(), row);
        ASSERT_TRUE(PumpUntil([this] { return !Open(); }));
    }
    // Types the text and clicks Send: the server ID the message went to ("" for everyone), none when
    // nothing went.
    std::optional<std::string> Send(const QString& text)
    {
        sent.clear();
        agent.SetOneTimeID("1");
        form->RichEdit_OP_SendMsg->setPlainText(text);
        ClickThroughWindow(*form->findChild<QToolButton*>("AdvToolButton_OPSendMsg"));
        Pump();
        for (const auto& command : sent) {
            if (const auto* message = dynamic_cast<const SendMsgToOperator*>(command.get()))
                return message->operatorID;
        }
        return std::nullopt;
    }
    // A click, press then release, on the colleague's node of the operators tree.
    void ClickNode(const char* id)
    {
        QTreeWidget* tree = form->TreeViewGroup;
        for (QTreeWidgetItemIterator it(tree); *it != nullptr; ++it) {
            if ((*it)->data(0, TMainForm::kNodeIdRole).toString() != QLatin1String(id))
                continue;
            QWindow* window = form->windowHandle();
            const QPoint at = tree->viewport()->mapTo(form.get(), tree->visualItemRect(*it).center());
            QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, at);
            QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, at);
            Pump();
            return;
        }
        ADD_FAILURE() << "no node " << id;
    }
};

// Across a lost connection and the re-login the recipient stays the one chosen, whatever order the
// colleagues come back in.
TEST_F(OperatorChatTest, APrivateMessageGoesToTheChosenColleagueAcrossAReLogin)
{
    Choose(kLina);
    EXPECT_EQ(Send(QStringLiteral("only for Lina")), "b1");

    agent.OnConnectionLost();
    Pump();
    EXPECT_TRUE(Note().isVisible());
    for (const char* id : {"c1", "a1", "b1"})
        Status(id, OPERATOR_STATUS_ONLINE);
    agent.OnConnectionRestored();
    Pump();

    EXPECT_EQ(Shown(), "李娜");
    EXPECT_FALSE(Note().isVisible());
    EXPECT_EQ(Send(QStringLiteral("only for Lina: code 1234")), "b1");
}

// Gone off line, or hidden from me as an administrator: the list falls back, Send is refused with a word
// and the text stays, until she is back or the operator chooses again.
TEST_F(OperatorChatTest, WhileTheChosenColleagueCannotBeWrittenToNothingGoesAndANoteSaysWhy)
{
    struct Case
    {
        const char* name;
        std::int32_t type;
        std::int32_t gone;
    };
    const Case cases[] = {
        {"off line", OPERATOR_TYPE_NORMAL, OPERATOR_STATUS_OFFLINE},
        {"a hidden administrator", OPERATOR_TYPE_ADMIN, OPERATOR_STATUS_HIDDEN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        agent.FindOperator("b1")->type = c.type;
        const int lina = List().findText(QStringLiteral("李娜"));
        const std::string before = List().itemText(lina - 1).toStdString();
        Choose(lina);
        const QPoint list = List().mapToGlobal(QPoint(0, 0));
        const QPoint input = form->RichEdit_OP_SendMsg->mapToGlobal(QPoint(0, 0));
        Status("b1", c.gone);
        Pump();
        EXPECT_EQ(Shown(), before) << "the list's own fall-back";
        EXPECT_TRUE(Note().isVisible());
        EXPECT_EQ(List().mapToGlobal(QPoint(0, 0)), list) << "the note moves nothing";
        EXPECT_EQ(form->RichEdit_OP_SendMsg->mapToGlobal(QPoint(0, 0)), input) << "the note moves nothing";
        EXPECT_TRUE(Note().text().contains(QStringLiteral("李娜")));
        EXPECT_EQ(Send(QStringLiteral("only for Lina")), std::nullopt);
        EXPECT_EQ(form->RichEdit_OP_SendMsg->toPlainText(), QStringLiteral("only for Lina"));

        // Another colleague leaving meanwhile moves the fall-back on, still nobody's choice.
        Status("a1", OPERATOR_STATUS_OFFLINE);
        Pump();
        EXPECT_EQ(Send(QStringLiteral("only for Lina")), std::nullopt);

        Status("a1", OPERATOR_STATUS_ONLINE);
        Status("b1", OPERATOR_STATUS_BUSY);
        Pump();
        EXPECT_EQ(Shown(), "李娜");
        EXPECT_FALSE(Note().isVisible());
        EXPECT_EQ(Send(QStringLiteral("only for Lina")), "b1");
    }
}

TEST_F(OperatorChatTest, AChoiceMadeWhileTheChosenColleagueIsAwayStands)
{
    Choose(kLina);
    Status("b1", OPERATOR_STATUS_OFFLINE);
    Pump();
    // The list shows Ann after the fall-back: choosing her in the open list is a choice all the same.
    Choose(1);
    EXPECT_FALSE(Note().isVisible());
    EXPECT_EQ(Send(QStringLiteral("for Ann")), "a1");
    // Coming back, Lina does not take over a recipient chosen after her.
    Status("b1", OPERATOR_STATUS_ONLINE);
    Pump();
    EXPECT_EQ(Shown(), "Ann");
    EXPECT_EQ(Send(QStringLiteral("for Ann")), "a1");

    // A click on a colleague in the tree chooses her, also while the one chosen before is away.
    Choose(3);
    Status("b1", OPERATOR_STATUS_OFFLINE);
    Pump();
    ASSERT_TRUE(Note().isVisible());
    ClickNode("c1");
    EXPECT_FALSE(Note().isVisible());
    EXPECT_EQ(Send(QStringLiteral("for Bo")), "c1");

    Choose(0);
    EXPECT_EQ(Send(QStringLiteral("for everyone")), "");
}

// Switching the interface language names "everyone" anew and leaves the colleague chosen as she was.
TEST_F(OperatorChatTest, ALanguageSwitchKeepsTheChosenColleague)
{
    WriteFile("Language/QuorlexCHS.ini", "[String]\n");
    WriteFile("Language/QuorlexENG.ini", "[String]\n[MainForm]\n60169=Everyone\n");
    Kelmaride::Language::AppLanguage language;
    const ScopedAppLanguage scoped(language);
    Choose(kLina);
    form->LanguageItems[1]->trigger();
    Pump();
    ASSERT_EQ(List().itemText(0).toStdString(), "Everyone");
    EXPECT_EQ(Shown(), "李娜");
    EXPECT_EQ(Send(QStringLiteral("only for Lina")), "b1");
}

// A wheel turn or a key over the closed list, and Escape on the open one, choose nobody.
TEST_F(OperatorChatTest, AWheelTurnOrAKeyOnTheClosedListChoosesNobody)
{
    Choose(kLina);
    QWindow* window = form->windowHandle();
    const auto wheel = [this](int notches) {
        const QPointF at = QRectF(List().rect()).center();
        QWheelEvent turn(at, List().mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton, Qt::NoModifier,
                         Qt::NoScrollPhase, false);
        QApplication::sendEvent(&List(), &turn);
    };
    const std::pair<const char*, std::function<void()>> gestures[] = {
        {"wheel down", [&] { wheel(-1); }},
        {"wheel up", [&] { wheel(1); }},
        {"down", [&] { QTest::keyClick(window, Qt::Key_Down); }},
        {"up", [&] { QTest::keyClick(window, Qt::Key_Up); }},
        {"page down", [&] { QTest::keyClick(window, Qt::Key_PageDown); }},
        {"home", [&] { QTest::keyClick(window, Qt::Key_Home); }},
        {"end", [&] { QTest::keyClick(window, Qt::Key_End); }},
        {"a letter", [&] { QTest::keyClick(window, 'B'); }},
        {"open, move, Escape",
         [&] {
             ClickThroughWindow(List());
             ASSERT_TRUE(PumpUntil([this] { return Open(); }));
             QTest::keyClick(QGuiApplication::focusWindow(), Qt::Key_Down);
             QTest::keyClick(QGuiApplication::focusWindow(), Qt::Key_Escape);
             ASSERT_TRUE(PumpUntil([this] { return !Open(); }));
         }},
    };
    for (const auto& [name, gesture] : gestures) {
        SCOPED_TRACE(name);
        List().setFocus();
        Pump();
        gesture();
        Pump();
        EXPECT_EQ(List().currentIndex(), kLina);
        EXPECT_EQ(Send(QStringLiteral("only for Lina")), "b1");
    }
}

// The file dialog runs the event loop: the file goes only to the colleague still chosen when it closes.
TEST_F(OperatorChatTest, AFileGoesOnlyToTheColleagueStillChosenWhenTheFileDialogCloses)
{
    WriteFile("notes.txt", "for Lina");
    script.file = PathOf("notes.txt");
    const auto pushedTo = [this]() -> std::optional<std::string> {
        sent.clear();
        agent.SetOneTimeID("1");
        ClickThroughWindow(*form->findChild<QToolButton*>("ToolButtonTransferFileToOperator"));
        Pump();
        for (const auto& command : sent) {
            if (const auto* push = dynamic_cast<const PushFile*>(command.get()))
                return push->pid;
        }
        return std::nullopt;
    };
    Choose(kLina);
    script.whileOpen = [this] { Status("b1", OPERATOR_STATUS_OFFLINE); };
    EXPECT_EQ(pushedTo(), std::nullopt);
    EXPECT_EQ(script.shown, std::vector<std::string>{"file"});
    EXPECT_TRUE(Note().isVisible());

    script.whileOpen = nullptr;
    Status("b1", OPERATOR_STATUS_ONLINE);
    EXPECT_EQ(pushedTo(), "b1");
}

// A row leaving the open drop-down would move the rows under the pointer: the drop-down closes instead.
TEST_F(OperatorChatTest, TheOpenListClosesWhenARowLeavesIt)
{
    Choose(kBo);
    ClickThroughWindow(List());
    ASSERT_TRUE(PumpUntil([this] { return Open(); }));
    Status("c1", OPERATOR_STATUS_ONLINE);
    EXPECT_TRUE(Open()) << "a status that changes no row";
    Status("a1", OPERATOR_STATUS_OFFLINE);
    EXPECT_TRUE(PumpUntil([this] { return !Open(); }));
    EXPECT_EQ(Send(QStringLiteral("for Bo")), "c1");
}

} // namespace
