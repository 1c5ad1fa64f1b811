// Dialogs that come up while the operator is busy with something else: the evaluation the program opens
// by itself, and the transfer dialog whose chat ends while it is open.
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "business/waitforevaluelist.h"
#include "comm/up/lmupcommand.h"
#include "comm/up/lmupcommanddefine.h"
#include "platform/fakemessagebox.h"
#include "ui/chat/unittransferchatform.h"
#include "crm/crmmanager.h"
#include "ui/main/evaluationdialogs.h"
#include "ui/main/unbiddenwindow.h"
#include "ui/records/unitchatevaluationform.h"
#include "mainformagentfixture.h"
#include "scriptedevaluation.h"
#include "windowinput.h"
#include "support/patience.h"

namespace {

using namespace MainFormTesting;
namespace Platform = Kelmaride::Platform;

constexpr int kPatienceMs = static_cast<int>(std::chrono::milliseconds(kEventPatience).count());

// The guard alone, on plain windows: an input line in the window the operator works in, and a dialog
// whose default button would answer it, with a field.
class UnbiddenWindowTest : public ::testing::Test
{
protected:
    struct Dialog
    {
        explicit Dialog(QWidget& main) : window(&main)
        {
            ok->setDefault(true);
            auto* layout = new QVBoxLayout(&window);
            layout->addWidget(ok);
            layout->addWidget(comment);
            QObject::connect(ok, &QPushButton::clicked, [this] { ++answered; });
        }
        QDialog window;
        QPushButton* ok = new QPushButton(QStringLiteral("OK"), &window);
        QLineEdit* comment = new QLineEdit(&window);
        int answered = 0;
    };

    UnbiddenWindowTest()
    {
        (new QVBoxLayout(&main))->addWidget(line);
        main.show();
        line->setFocus();
        EXPECT_TRUE(MainIsActive());
    }
    bool MainIsActive()
    {
        main.activateWindow();
        TimedScript settle;
        settle.Until([&] { return QApplication::activeWindow() == &main; });
        settle.Start();
        return QTest::qWaitFor([&] { return settle.Done(); }, kPatienceMs);
    }

    QWidget main;
    QLineEdit* line = new QLineEdit(&main);
};

TEST_F(UnbiddenWindowTest, AWindowShownByItselfTakesNoKey)
{
    Dialog dialog(main);
    // Keys before, while and after it comes up, each with the window system's events in between.
    TimedScript script;
    script.Type("ab");
    script.Then([&] { Kelmaride::Quorlex::UnbiddenWindow::Show(dialog.window); });
    script.Type("cd\r");
    script.Start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return script.Done(); }, kPatienceMs));
    QApplication::processEvents();
    EXPECT_EQ(line->text(), QStringLiteral("abcd"));
    EXPECT_TRUE(dialog.window.isVisible());
    EXPECT_FALSE(dialog.window.isModal());
    EXPECT_FALSE(dialog.window.isActiveWindow());
    EXPECT_EQ(QApplication::activeWindow(), &main);
    EXPECT_TRUE(Kelmaride::Quorlex::UnbiddenWindow::Waiting(dialog.window));
    EXPECT_EQ(dialog.answered, 0);
    // Keys sent to it all the same, as by a window system that focuses every new window, go on to the
    // window the operator works in.
    QTest::keyClick(dialog.window.windowHandle(), 'e');
    QTest::keyClick(dialog.window.windowHandle(), Qt::Key_Return);
    EXPECT_EQ(line->text(), QStringLiteral("abcde"));
    EXPECT_EQ(dialog.answered, 0);
}

// Once the window stood still, the click that turns to it acts in it as well, on a button or in a field;
// after it, the window's keys are its own.
TEST_F(UnbiddenWindowTest, TheClickThatTurnsToAWindowShownByItselfActsOnceTheWindowStoodStill)
{
    const struct
    {
        const char* name;
        bool onButton;
        int answered;
        const char* comment;
    } cases[] = {
        {"on its button", true, 1, ""},
        {"in its field", false, 0, "x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Dialog dialog(main);
        Kelmaride::Quorlex::UnbiddenWindow::Show(dialog.window);
        ASSERT_TRUE(QTest::qWaitFor([&] { return StoodStill(dialog.window); }, kPatienceMs));

        ClickThroughWindow(c.onButton ? static_cast<QWidget&>(*dialog.ok) : *dialog.comment);
        EXPECT_FALSE(Kelmaride::Quorlex::UnbiddenWindow::Waiting(dialog.window));
        EXPECT_TRUE(QTest::qWaitFor([&] { return dialog.window.isActiveWindow(); }, kPatienceMs));
        if (!c.onButton) {
            TypeToFocusWindow('x');
        }
        EXPECT_EQ(dialog.answered, c.answered);
        EXPECT_EQ(dialog.comment->text().toStdString(), c.comment);
        EXPECT_EQ(line->text(), QString());

        ClickThroughWindow(*dialog.ok);
        EXPECT_EQ(dialog.answered, c.answered + 1);
        TypeToFocusWindow('\r');
        EXPECT_EQ(dialog.answered, c.answered + 2);
        dialog.window.hide();
        ASSERT_TRUE(MainIsActive());
    }
}

// A press and its release in the moment the window appears were meant for what was there before: they
// do nothing in it, it goes on waiting, and the keys that follow stay the operator's. Once it stood
// still, the same click acts.
TEST_F(UnbiddenWindowTest, AClickInTheMomentAWindowAppearsDoesNothing)
{
    const struct
    {
        const char* name;
        bool onButton;
    } cases[] = {{"on its button", true}, {"in its field", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        line->clear();
        Dialog dialog(main);
        Kelmaride::Quorlex::UnbiddenWindow::Show(dialog.window);
        ASSERT_FALSE(StoodStill(dialog.window));
        ClickThroughWindow(c.onButton ? static_cast<QWidget&>(*dialog.ok) : *dialog.comment);
        TypeToFocusWindow('k');
        TypeToFocusWindow('\r');
        QApplication::processEvents();
        EXPECT_TRUE(Kelmaride::Quorlex::UnbiddenWindow::Waiting(dialog.window));
        EXPECT_EQ(dialog.answered, 0);
        EXPECT_FALSE(dialog.window.isActiveWindow());
        EXPECT_EQ(dialog.comment->text(), QString());
        EXPECT_EQ(line->text(), QStringLiteral("k"));

        ASSERT_TRUE(QTest::qWaitFor([&] { return StoodStill(dialog.window); }, kPatienceMs));
        ClickThroughWindow(*dialog.ok);
        EXPECT_FALSE(Kelmaride::Quorlex::UnbiddenWindow::Waiting(dialog.window));
        EXPECT_EQ(dialog.answered, 1);
        dialog.window.hide();
        ASSERT_TRUE(MainIsActive());
    }
}

// The main window with the real transfer dialog; "a" chats with me and may go to the colleague "op7".
class TransferWhileChatsEndTest : public MainFormAgentTest
{
protected:
    TransferWhileChatsEndTest()
    {
        asked = Arrive("a", VISITOR_STATE_CHATWITHME, true);
        Colleague("op7", OPERATOR_STATUS_ONLINE);
        agent.SetCurVisitor(asked);
        form->SetActionDialogs(Kelmaride::Quorlex::MakeVisitorActionDialogs());
        auto scripted = std::make_unique<ScriptedEvaluation>();
        evaluation = scripted.get();
        form->SetEvaluationDialogs(std::move(scripted));
        form->show();
        EXPECT_TRUE(PumpUntil([&] { return QApplication::activeWindow() == form.get(); }));
        sent.clear();
    }
    // The open transfer dialog, once it is the window the operator works in.
    TTransferChatForm* Transfer() const
    {
        auto* dialog = qobject_cast<TTransferChatForm*>(QApplication::activeModalWidget());
        return dialog != nullptr && dialog->isActiveWindow() ? dialog : nullptr;
    }
    void ClickTransfer()
    {
        auto* button = form->findChild<QToolButton*>("ToolButtonTransferChating");
        ASSERT_TRUE(button->isEnabled());
        QTest::mousePress(button, Qt::LeftButton);
        QTest::mouseRelease(button, Qt::LeftButton);
    }
    // The script plays while the dialog runs.
    void TransferWith(TimedScript& script)
    {
        script.Start();
        ClickTransfer();
        EXPECT_TRUE(PumpUntil([&] { return script.Done(); }));
    }
    std::vector<const TransferChat*> Transfers() const
    {
        std::vector<const TransferChat*> out;
        for (const auto& command : sent)
            if (command->command == LM_U_CMD_TRANSFERCHAT)
                out.push_back(&CommandAs<TransferChat>(*command));
        return out;
    }

    Visitor* asked = nullptr;
    ScriptedEvaluation* evaluation = nullptr;
};

// Another chat ends while the operator writes the transfer reason: its evaluation waits until the
// transfer dialog is closed, the reason is kept whole and the OK click reaches the transfer dialog.
TEST_F(TransferWhileChatsEndTest, AnEvaluationDueWhileTheTransferDialogIsOpenWaitsUntilItCloses)
{
    Arrive("b", VISITOR_STATE_SURFER);
    std::size_t openedWhileTransferring = 0;
    TimedScript script;
    script.Until([&] { return Transfer() != nullptr; });
    script.Then([&] { ClickThroughWindow(*Transfer()->Memo1); });
    script.Type("too ");
    script.Then([&] {
        form->OnWaitForEvalueAddedImpl(agent.GetWaitForEvalueList()->AddChat(u"b", u"mb", u"k", u"b"), 1, true);
    });
    script.Type("busy");
    script.Then([&] {
        openedWhileTransferring = evaluation->opened.size();
        ClickThroughWindow(*Transfer()->Button3);
    });
    TransferWith(script);

    EXPECT_EQ(openedWhileTransferring, 0u);
    ASSERT_EQ(Transfers().size(), 1u);
    EXPECT_EQ(Transfers()[0]->operatorID, "op7");
    EXPECT_EQ(Transfers()[0]->msgContent, "too busy");
    EXPECT_TRUE(PumpUntil([&] { return !evaluation->opened.empty(); }));
    EXPECT_EQ(evaluation->opened, (std::vector<std::string>{"mb/1 by itself"}));
}

// Cancelled while a chat's evaluation comes up by itself: the keyboard is back in the main window's input
// box, and the evaluation waits without it.
TEST_F(TransferWhileChatsEndTest, AfterTheTransferDialogClosesTheInputBoxHasTheKeyboard)
{
    // The real evaluation window, gone before its manager.
    struct RealEvaluations
    {
        RealEvaluations(TMainForm& form, BusinessAgent& agent) : form(form)
        {
            form.SetEvaluationDialogs(Kelmaride::Quorlex::MakeEvaluationDialogs(agent, &manager, &form));
        }
        ~RealEvaluations() { form.SetEvaluationDialogs(std::make_unique<ScriptedEvaluation>()); }
        Kelmaride::Quorlex::TCRMManager manager;
        TMainForm& form;
    } evaluations(*form, agent);
    Arrive("b", VISITOR_STATE_SURFER);
    form->RichEdit_MsgInput->setFocus();
    TimedScript script;
    script.Until([&] { return Transfer() != nullptr; });
    script.Then([&] {
        form->OnWaitForEvalueAddedImpl(agent.GetWaitForEvalueList()->AddChat(u"b", u"mb", u"k", u"b"), 1, true);
        ClickThroughWindow(*Transfer()->Button4);
    });
    TransferWith(script);
    const auto evaluation = [&] { return form->findChild<Kelmaride::Quorlex::TChatEvaluationForm*>(); };
    ASSERT_TRUE(PumpUntil([&] { return evaluation() != nullptr && evaluation()->isVisible(); }));
    EXPECT_TRUE(PumpUntil([&] { return QApplication::activeWindow() == form.get(); }));
    EXPECT_EQ(QGuiApplication::focusWindow(), form->windowHandle());
    EXPECT_EQ(QApplication::focusWidget(), form->RichEdit_MsgInput);
    EXPECT_FALSE(evaluation()->isActiveWindow());
}

// The chat ends, or its visitor goes, while the transfer dialog is open: the dialog says so and leaves
// only Cancel, and nothing is sent.
TEST_F(TransferWhileChatsEndTest, TheTransferDialogSaysSoWhenItsChatEnds)
{
    const struct
    {
        const char* name;
        std::int32_t state;
    } cases[] = {{"the chat ends", VISITOR_STATE_SURFER}, {"the visitor leaves", VISITOR_STATE_OFFLINE}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        asked->currentChat = chats.back().get();
        agent.SetVisitorState(asked, VISITOR_STATE_CHATWITHME);
        sent.clear();
        QString notice;
        bool okEnabled = true;
        TimedScript script;
        script.Until([&] { return Transfer() != nullptr; });
        script.Then([&] { ClickThroughWindow(*Transfer()->Memo1); });
        script.Type("why");
        script.Then([&] {
            asked->currentChat = nullptr;
            agent.SetVisitorState(asked, c.state);
        });
        script.Until([&] { return Transfer()->Label_ChatEnded->isVisible(); });
        script.Then([&] {
            notice = Transfer()->Label_ChatEnded->text();
            okEnabled = Transfer()->Button3->isEnabled();
            ClickThroughWindow(*Transfer()->Button4);
        });
        TransferWith(script);

        EXPECT_EQ(notice.toStdU16String(), TTransferChatForm::ChatEndedText());
        EXPECT_FALSE(okEnabled);
        EXPECT_TRUE(Transfers().empty());
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
}

// The chat ends after the dialog last looked and the operator's OK goes through: a box says why nothing
// was sent.
TEST_F(TransferWhileChatsEndTest, AnOkAfterTheChatEndedSaysWhyNothingWasSent)
{
    form->SetActionDialogs(std::make_unique<ScriptedDialogs>(script));
    script.transfer = {true, "op7", "why"};
    script.whileOpen = [&] {
        asked->currentChat = nullptr;
        agent.SetVisitorState(asked, VISITOR_STATE_SURFER);
    };
    Platform::RecordingMessageBox boxes;
    ClickTransfer();
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, TTransferChatForm::ChatEndedText());
    EXPECT_TRUE(Transfers().empty());
}

} // namespace
