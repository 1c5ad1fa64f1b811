// The evaluation queue, the trusted visitor's signed page and the memo in the main window.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <chrono>
#include <functional>
#include <optional>

#include <QAbstractItemView>
#include <QApplication>
#include <QListView>
#include <QNetworkCookie>
#include <QTimer>
#include <QUrl>
#include <QWebEngineCookieStore>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>
#include <QCheckBox>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolButton>

#include "app/appconfig.h"
#include "app/hotkeyconfig.h"
#include "business/activity.h"
#include "business/waitforevaluelist.h"
#include "comm/down/personinformation.h"
#include "comm/down/trustfulvisitormsg.h"
#include "crm/crmfixture.h"
#include "platform/fakemessagebox.h"
#include "platform/modalresult.h"
#include "platform/qt/cppwebbrowser.h"
#include "ui/main/evaluationdialogs.h"
#include "ui/main/unitmainform.h"
#include "ui/main/visitorqueuemodel.h"
#include "ui/records/unitchatevaluationform.h"
#include "scriptedevaluation.h"
#include "windowinput.h"
#include "support/patience.h"

namespace {

using namespace CRMTesting;
using Kelmaride::Quorlex::EvaluationDialogs;
using Kelmaride::Quorlex::TChatEvaluationForm;
using Kelmaride::Quorlex::TMainForm;
using Kelmaride::Quorlex::TWaitForEvalue;

using MainFormTesting::ScriptedEvaluation;

class EvaluationQueueTest : public CRMTest
{
protected:
    void SetUp() override
    {
        CRMTest::SetUp();
        std::filesystem::create_directories(folder / "data/chat");
        Quorlex::AppConfig::GetEvalueConfig().SetIsCloseEvalueWnd(false);
        form = std::make_unique<TMainForm>(nullptr, &*agent, &*manager);
        auto scripted = std::make_unique<ScriptedEvaluation>();
        dialogs = scripted.get();
        form->SetEvaluationDialogs(std::move(scripted));
    }
    void TearDown() override
    {
        form.reset();
        CRMTest::TearDown();
    }
    // A visitor in the queue, browsing.
    Visitor& Arrive(const std::string& id)
    {
        Visitor& visitor = AddVisitor(id);
        agent->OnVisitorAdded(&visitor);
        agent->SetVisitorState(&visitor, Quorlex::VISITOR_STATE_SURFER);
        return visitor;
    }
    TWaitForEvalue* ChatEnds(const std::string& visitorId, const std::string& chatId)
    {
        return agent->GetWaitForEvalueList()->AddChat(W(visitorId), W(chatId), u"k", W(visitorId));
    }
    // The deferred opening has run.
    bool Settled()
    {
        return PumpUntil([&] {
            QApplication::processEvents();
            return form->FEvaluationsDue.empty();
        });
    }
    // The requests of a command, each as its action, visitor ID, user ID and memo.
    std::vector<std::string> Sent(int command) const
    {
        std::vector<std::string> out;
        for (const auto& request : server.Requests()) {
            if (request.command != command)
                continue;
            std::string line;
            for (const char* name : {"action", "visitorid", "userid", "memo"})
                for (const auto& field : ChatSim::ParseForm(request.body))
                    if (field.name == name)
                        line += (line.empty() ? "" : " ") + field.value;
            out.push_back(line);
        }
        return out;
    }
    std::vector<std::string> Lines() const
    {
        std::vector<std::string> out;
        for (int i = 0; i < form->ComboBox_WaitForEvalue->count(); ++i)
            out.push_back(form->ComboBox_WaitForEvalue->itemText(i).toStdString());
        return out;
    }

    // The evaluation windows shown.
    std::vector<TChatEvaluationForm*> Shown() const
    {
        std::vector<TChatEvaluationForm*> out;
        for (TChatEvaluationForm* dialog : form->findChildren<TChatEvaluationForm*>())
            if (dialog->isVisible())
                out.push_back(dialog);
        return out;
    }
    void ShowWindow()
    {
        form->show();
        ASSERT_TRUE(Pump([&] { return QApplication::activeWindow() == form.get(); }));
    }
    // The toolbar's evaluation of the current visitor's chat.
    void ClickEvaluate()
    {
        form->ActionEvaluateChatUpdate();
        auto* evaluate = form->findChild<QToolButton*>("ToolButton31");
        ASSERT_TRUE(evaluate->isVisible() && evaluate->isEnabled());
        MainFormTesting::ClickThroughWindow(*evaluate);
    }
    bool Pump(const std::function<bool()>& done)
    {
        return PumpUntil([&] {
            QApplication::processEvents(QEventLoop::AllEvents, 10);
            return done();
        });
    }

    std::unique_ptr<TMainForm> form;
    ScriptedEvaluation* dialogs = nullptr;
};

// A chat of mine with the visitor, so that the toolbar's evaluation is offered for it.
class ChatOfMine
{
public:
    ChatOfMine(Quorlex::BusinessAgent& agent, Visitor& visitor, std::u16string chatId)
        : visitor_(visitor), chat_(0, &visitor, agent.GetMyOperator(), false)
    {
        visitor.chatID = std::move(chatId);
        visitor.currentChat = &chat_;
    }
    ~ChatOfMine() { visitor_.currentChat = nullptr; }
    ChatOfMine(const ChatOfMine&) = delete;
    ChatOfMine& operator=(const ChatOfMine&) = delete;

private:
    Visitor& visitor_;
    Quorlex::ChattingActivity chat_;
};

// Counts the modal windows that open while it lives and closes each; none is left to hold a test.
class ModalWatch
{
public:
    ModalWatch()
    {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            if (auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                ++seen;
                modal->reject();
            }
        });
        timer_.start(5);
    }

    int seen = 0;

private:
    QTimer timer_;
};

TEST_F(EvaluationQueueTest, TheDialogOpensAfterTheHandlerAndASecondEndingOpensNone)
{
    AddVisitor("v1");
    AddVisitor("v2");
    form->OnWaitForEvalueAddedImpl(ChatEnds("v1", "m1"), 1, true);
    // Not inside the handler that announced the chat.
    EXPECT_TRUE(dialogs->opened.empty());
    EXPECT_TRUE(Settled());
    EXPECT_EQ(dialogs->opened, (std::vector<std::string>{"m1/1 by itself"}));
    // The open dialog takes the next chat into its list.
    const int changes = dialogs->listChanges;
    form->OnWaitForEvalueAddedImpl(ChatEnds("v2", "m2"), 1, true);
    EXPECT_TRUE(Settled());
    EXPECT_EQ(dialogs->opened, (std::vector<std::string>{"m1/1 by itself"}));
    EXPECT_GT(dialogs->listChanges, changes);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"等待我评估的访客(2)个", "与访客[v1]的谈话已结束，等待评估",
                                                 "与访客[v2]的谈话已结束，等待评估"}));
}

// Chats that end together open one dialog, at the first one still waiting: the entries of a visitor
// who left meanwhile are gone and are not looked for.
TEST_F(EvaluationQueueTest, ChatsEndingTogetherOpenOneDialogAtTheFirstStillWaiting)
{
    for (const char* id : {"v1", "v2", "v3"})
        AddVisitor(id);
    form->OnWaitForEvalueAddedImpl(ChatEnds("v1", "m1"), 1, true);
    form->OnWaitForEvalueAddedImpl(ChatEnds("v2", "m2"), 1, true);
    form->OnWaitForEvalueAddedImpl(ChatEnds("v3", "m3"), 1, true);
    agent->GetWaitForEvalueList()->RemoveVisitor(u"v1");
    EXPECT_TRUE(Settled());
    EXPECT_EQ(dialogs->opened, (std::vector<std::string>{"m2/1 by itself"}));
    // Closed unanswered: its chats still wait in the list, and nothing opens again by itself.
    dialogs->Close();
    EXPECT_TRUE(Settled());
    EXPECT_EQ(dialogs->opened.size(), 1u);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"等待我评估的访客(2)个", "与访客[v2]的谈话已结束，等待评估",
                                                 "与访客[v3]的谈话已结束，等待评估"}));
}

// The real dialog over the shown window, opening by itself as a chat ends while the operator types in
// bursts with pauses longer than any typing pause. Every key stays in the input box, the Return typed
// there answers nothing, and the dialog waits, neither active nor modal, until the operator clicks into
// it.
TEST_F(EvaluationQueueTest, AnEvaluationOpeningByItselfTakesNoKey)
{
    form->SetEvaluationDialogs(Quorlex::MakeEvaluationDialogs(*agent, &*manager, form.get()));
    // Return sends from the box (with no visitor current, nothing goes and the text stays).
    Quorlex::AppConfig::GetHotKeyConfig().SetFastSendStyle(false);
    Arrive("v1");
    const auto pump = [&](const std::function<bool()>& done) {
        return PumpUntil([&] {
            QApplication::processEvents(QEventLoop::AllEvents, 10);
            return done();
        });
    };
    form->show();
    ASSERT_TRUE(pump([&] { return QApplication::activeWindow() == form.get(); }));
    QTextEdit* box = form->RichEdit_MsgInput;
    box->setEnabled(true);
    box->show();
    box->setFocus();
    const auto dialog = [&] { return form->findChild<TChatEvaluationForm*>(); };

    MainFormTesting::TimedScript script;
    script.Type("hello ");
    script.Then([&] { form->OnWaitForEvalueAddedImpl(ChatEnds("v1", "m1"), 1, true); });
    script.Type("there");
    script.Then([&] { clock.Advance(2000); });
    script.Until([&] { return dialog() != nullptr && dialog()->isVisible(); });
    script.Type(" world\r");
    struct
    {
        bool active = true;
        bool modal = true;
        bool windowActive = false;
    } seen;
    script.Then([&] {
        const TChatEvaluationForm* shown = dialog();
        seen.active = shown != nullptr && shown->isActiveWindow();
        seen.modal = (shown != nullptr && shown->isModal()) || QApplication::activeModalWidget() != nullptr;
        seen.windowActive = QApplication::activeWindow() == form.get();
        // A modal dialog would hold the test in its own loop.
        if (QWidget* modal = QApplication::activeModalWidget())
            static_cast<QDialog*>(modal)->reject();
    });
    script.Start();
    ASSERT_TRUE(pump([&] { return script.Done(); }));

    EXPECT_EQ(box->toPlainText(), QStringLiteral("hello there world"));
    EXPECT_FALSE(seen.active);
    EXPECT_FALSE(seen.modal);
    EXPECT_TRUE(seen.windowActive);
    ASSERT_NE(dialog(), nullptr);
    EXPECT_TRUE(dialog()->isVisible()) << "the Return in the box did not close it";
    EXPECT_TRUE(Sent(335).empty());
}

// The operator's first click on a control of the evaluation that opened by itself, once it stood still
// on the screen, turns to it and does what the control does.
TEST_F(EvaluationQueueTest, TheFirstClickOnAnEvaluationOpenedByItselfActs)
{
    using Form = TChatEvaluationForm;
    const struct
    {
        const char* name;
        std::function<QWidget*(Form&)> control;
        // What the click did, read after it.
        std::function<bool(Form&)> done;
    } cases[] = {
        {"OK sends the evaluation", [](Form& shown) -> QWidget* { return shown.Button_Enter; },
         [this](Form&) { return Sent(335).size() == 1; }},
        {"Cancel closes it, its chats still waiting", [](Form& shown) -> QWidget* { return shown.Button2; },
         [this](Form&) { return Shown().empty() && agent->GetWaitForEvalueList()->Count() == 2; }},
        {"Next shows the next chat", [](Form& shown) -> QWidget* { return shown.Button_Next; },
         [](Form& shown) { return N(shown.Shown().chatID) == "m2"; }},
        {"the check box turns off opening by itself", [](Form& shown) -> QWidget* { return shown.CheckBox1; },
         [](Form& shown) { return !shown.CheckBox1->isChecked(); }},
    };
    Arrive("v1");
    Arrive("v2");
    ShowWindow();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.ClearRequests();
        Quorlex::AppConfig::GetEvalueConfig().SetChatEndBeginEvalue(true);
        form->SetEvaluationDialogs(Quorlex::MakeEvaluationDialogs(*agent, &*manager, form.get()));
        agent->GetWaitForEvalueList()->RemoveVisitor(u"v1");
        agent->GetWaitForEvalueList()->RemoveVisitor(u"v2");
        TWaitForEvalue* first = ChatEnds("v1", "m1");
        ChatEnds("v2", "m2");
        form->OnWaitForEvalueAddedImpl(first, 1, true);
        ASSERT_TRUE(Pump([&] { return Shown().size() == 1 && QApplication::activeWindow() == form.get(); }));
        TChatEvaluationForm* shown = Shown().front();
        ASSERT_EQ(N(shown->Shown().chatID), "m1");
        ASSERT_TRUE(Pump([&] { return MainFormTesting::StoodStill(*shown); }));

        MainFormTesting::ClickThroughWindow(*c.control(*shown));
        EXPECT_TRUE(Pump([&] { return c.done(*shown); }));
    }
}

// The toolbar's evaluation of the chat whose evaluation opened by itself brings that window forward
// instead of opening a second one over the same chat.
TEST_F(EvaluationQueueTest, TheToolbarsEvaluationOfAChatShownAlreadyBringsItsWindowForward)
{
    form->SetEvaluationDialogs(Quorlex::MakeEvaluationDialogs(*agent, &*manager, form.get()));
    Visitor& visitor = Arrive("v1");
    const ChatOfMine chat(*agent, visitor, u"m1");
    ShowWindow();
    agent->SetCurVisitor(&visitor);
    form->OnWaitForEvalueAddedImpl(ChatEnds("v1", "m1"), 1, true);
    ASSERT_TRUE(Pump([&] { return Shown().size() == 1 && QApplication::activeWindow() == form.get(); }));
    TChatEvaluationForm& opened = *Shown().front();

    const ModalWatch modals;
    ClickEvaluate();
    QApplication::processEvents();
    EXPECT_EQ(modals.seen, 0);
    EXPECT_EQ(Shown(), std::vector<TChatEvaluationForm*>{&opened});
    EXPECT_TRUE(Pump([&] { return opened.isActiveWindow(); }));
    EXPECT_EQ(N(opened.Shown().chatID), "m1");
}

// The evaluation saved in the window that opened by itself and the one saved from the toolbar for
// another chat while the first is outstanding: the two replies come together, and each reaches the
// window that sent it.
TEST_F(EvaluationQueueTest, EachEvaluationsReplyReachesTheWindowThatSentIt)
{
    form->SetEvaluationDialogs(Quorlex::MakeEvaluationDialogs(*agent, &*manager, form.get()));
    Arrive("v1");
    Visitor& running = Arrive("v2");
    const ChatOfMine chat(*agent, running, u"m2");
    ShowWindow();
    form->OnWaitForEvalueAddedImpl(ChatEnds("v1", "m1"), 1, true);
    ASSERT_TRUE(Pump([&] { return Shown().size() == 1; }));
    TChatEvaluationForm& opened = *Shown().front();
    const QPointer<TChatEvaluationForm> waiting = &opened;
    ASSERT_TRUE(Pump([&] { return MainFormTesting::StoodStill(opened); }));
    MainFormTesting::ClickThroughWindow(*opened.Button_Enter);
    ASSERT_TRUE(opened.Busy());

    agent->SetCurVisitor(&running);
    // The replies are handed over only once both evaluations are out.
    QTimer replies;
    QObject::connect(&replies, &QTimer::timeout, [&] { ui.ProcessMessages(); });
    MainFormTesting::TimedScript script;
    TChatEvaluationForm* toolbar = nullptr;
    script.Until([&] {
        toolbar = qobject_cast<TChatEvaluationForm*>(QApplication::activeModalWidget());
        return toolbar != nullptr && toolbar->isVisible();
    });
    script.Then([&] {
        MainFormTesting::ClickThroughWindow(*toolbar->Button_Enter);
        replies.start(5);
    });
    script.Start();
    // Whatever happens, no modal window outlives the wait.
    QTimer::singleShot(std::chrono::seconds(20), form.get(), [] {
        if (auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            modal->reject();
    });
    ClickEvaluate();
    replies.start(5);
    EXPECT_TRUE(script.Done());
    // Saved, the last waiting chat closes it, and it goes.
    EXPECT_TRUE(Pump([&] { return waiting == nullptr || !waiting->Busy(); }))
        << "the window that opened by itself still waits";
    EXPECT_TRUE(Pump([&] { return Shown().empty(); }));
    EXPECT_EQ(agent->GetWaitForEvalueList()->Count(), 0);
    std::vector<std::string> sent;
    for (const auto& request : server.Requests())
        if (request.command == 335)
            for (const auto& field : ChatSim::ParseForm(request.body))
                if (field.name == "msgid")
                    sent.push_back(field.value);
    EXPECT_EQ(sent, (std::vector<std::string>{"m1", "m2"}));
}

TEST_F(EvaluationQueueTest, AnEntryGoneBeforeTheDialogOpensOpensNothing)
{
    AddVisitor("v1");
    form->OnWaitForEvalueAddedImpl(ChatEnds("v1", "m1"), 1, true);
    agent->GetWaitForEvalueList()->RemoveVisitor(u"v1");
    EXPECT_TRUE(Settled());
    EXPECT_TRUE(dialogs->opened.empty());
    EXPECT_EQ(Lines(), (std::vector<std::string>{"等待我评估的访客(0)个"}));
}

TEST_F(EvaluationQueueTest, ChoosingALineOpensItsChatAndTheHeaderNothing)
{
    AddVisitor("v1");
    AddVisitor("v2");
    ChatEnds("v1", "m1");
    ChatEnds("v2", "m2");
    form->RefillWaitForEvalue();
    form->ComboBox_WaitForEvalue->setCurrentIndex(0);
    form->ComboBox_WaitForEvalueSelect();
    form->ComboBox_WaitForEvalue->setCurrentIndex(2);
    form->ComboBox_WaitForEvalueSelect();
    EXPECT_TRUE(Settled());
    EXPECT_EQ(dialogs->opened, (std::vector<std::string>{"m2/1 asked"}));
}

TEST_F(EvaluationQueueTest, AVisitorWhoLeavesTakesItsLinesAlong)
{
    Visitor& leaving = Arrive("v1");
    Arrive("v2");
    ChatEnds("v1", "m1");
    ChatEnds("v2", "m2");
    ChatEnds("v1", "m3");
    form->RefillWaitForEvalue();
    form->OnVisitorRemovedImpl(&leaving);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"等待我评估的访客(1)个", "与访客[v2]的谈话已结束，等待评估"}));
}

// A visitor leaves and another chat ends while the operator chooses in the open list: the lines stay where
// he sees them, the gone one marked; choosing it says so and opens nothing; closed, the list drops it.
TEST_F(EvaluationQueueTest, AnOpenListKeepsItsLinesAndAnEndedLineChosenSaysSoAndOpensNothing)
{
    Visitor& leaving = Arrive("v1");
    Arrive("v2");
    ChatEnds("v1", "m1");
    form->RefillWaitForEvalue();
    ShowWindow();
    QComboBox& list = *form->ComboBox_WaitForEvalue;
    Platform::RecordingMessageBox box;
    list.showPopup();
    ASSERT_TRUE(list.view()->isVisible());
    form->OnVisitorRemovedImpl(&leaving);
    form->OnWaitForEvalueAddedImpl(ChatEnds("v2", "m2"), 1, false);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"等待我评估的访客(1)个", "与访客[v1]的谈话已结束，等待评估（已结束）",
                                                 "与访客[v2]的谈话已结束，等待评估"}));
    // The new line waits for the list to close: the open drop-down neither grows nor scrolls.
    auto* view = qobject_cast<QListView*>(list.view());
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->isRowHidden(2));

    MainFormTesting::ClickDropDownRow(list, 1);
    EXPECT_TRUE(PumpUntil([&] { return list.count() == 2; }));
    ASSERT_EQ(box.Shown().size(), 1u);
    EXPECT_EQ(box.Shown()[0].text, u"这一项已经结束，没有执行任何操作。");
    EXPECT_TRUE(dialogs->opened.empty());
    EXPECT_EQ(Lines(), (std::vector<std::string>{"等待我评估的访客(1)个", "与访客[v2]的谈话已结束，等待评估"}));

    list.showPopup();
    EXPECT_FALSE(view->isRowHidden(1));
    MainFormTesting::ClickDropDownRow(list, 1);
    EXPECT_TRUE(PumpUntil([&] { return !dialogs->opened.empty(); }));
    EXPECT_EQ(dialogs->opened, (std::vector<std::string>{"m2/1 asked"}));
    EXPECT_EQ(box.Shown().size(), 1u);
}

TEST_F(EvaluationQueueTest, TheSignedAddress)
{
    struct Case
    {
        const char* base;
        const char* user;
        const char* key;
        const char* expected;
    } const cases[] = {
        {"http://h/info", "u1", "k3y", "http://h/info?userId=u1&timestamp=1700000000000&hashCode=92992c7ba9a254df4ba0a47217ff9e38"},
        {"https://h/info", "u1", "", "https://h/info?userId=u1&timestamp=1700000000000"},
        // Encoded in the address, hashed as it is.
        {"http://h/i", "张 三&x", "k3y",
         "http://h/i?userId=%E5%BC%A0%20%E4%B8%89%26x&timestamp=1700000000000&hashCode=208a17a77700793f8cf2ce1f44286ef5"},
        {"file:///etc/passwd", "u1", "k3y", ""},
        {"javascript:alert(1)", "u1", "", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TMainForm::TrustfulInfoAddress(c.base, c.user, "1700000000000", c.key), c.expected) << c.base;
}

TEST_F(EvaluationQueueTest, AMemoForAnotherVisitorOnlyUpdatesTheModel)
{
    Visitor& current = Arrive("v1");
    current.trustedUserID = "u1";
    current.trustedMemo = u"旧";
    Visitor& other = Arrive("v2");
    other.trustedUserID = "u2";
    agent->SetCurVisitor(&current);
    auto* memo = form->findChild<QPlainTextEdit*>("Memo_memo");
    memo->setPlainText(QStringLiteral("旧"));
    Quorlex::TrustfulVisitorMemoMsg message;
    message.uid = "u2";
    message.memo = "别人的";
    form->OnGetMemoImpl(&message, true);
    EXPECT_EQ(other.trustedMemo, u"别人的");
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("旧"));
    // Nor does the current one's replace what is being edited.
    form->Bt_MemoUpdateClick();
    memo->setPlainText(QStringLiteral("正在写"));
    message.uid = "u1";
    message.memo = "服务器的";
    form->OnGetMemoImpl(&message, true);
    EXPECT_EQ(current.trustedMemo, u"服务器的");
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("正在写"));
}

TEST_F(EvaluationQueueTest, AFailedMemoSaveReturnsToTheOperatorsTextAndCancelRestoresTheStoredOne)
{
    Platform::RecordingMessageBox boxes;
    Visitor& visitor = Arrive("v1");
    visitor.trustedUserID = "u1";
    visitor.trustedMemo = u"存的";
    agent->SetCurVisitor(&visitor);
    server.SetCommandResult(333, "0");
    auto* memo = form->findChild<QPlainTextEdit*>("Memo_memo");
    form->Bt_MemoUpdateClick();
    memo->setPlainText(QStringLiteral("新写的"));
    form->Bt_MemoSaveClick();
    EXPECT_FALSE(memo->isEnabled());
    ASSERT_TRUE(PumpUntil([&] { return !boxes.Shown().empty(); }));
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, u"更新失败");
    EXPECT_TRUE(memo->isEnabled());
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("新写的"));
    form->Bt_MemoCancelClick();
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("存的"));
    EXPECT_FALSE(memo->isEnabled());

    server.SetCommandResult(333, "1");
    form->Bt_MemoUpdateClick();
    memo->setPlainText(QStringLiteral("再试"));
    form->Bt_MemoSaveClick();
    ASSERT_TRUE(PumpUntil([&] { return visitor.trustedMemo == u"再试"; }));
    EXPECT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(Sent(333).back(), "5 v1 u1 再试");
}

// While the failure's box stands the visitor leaves and a newcomer becomes current: the text goes back to
// no pane but hers, and the newcomer's memo stays as stored.
TEST_F(EvaluationQueueTest, AFailedMemoSaveGoesBackOnlyToItsOwnVisitor)
{
    Platform::RecordingMessageBox boxes;
    form->PageControl_VisitorActivity->setCurrentWidget(form->findChild<QWidget*>("TabSheetCard"));
    Visitor& visitor = Arrive("v1");
    visitor.trusted = 1;
    visitor.trustedUserID = "u1";
    visitor.trustedMemo = u"存的";
    agent->SetCurVisitor(&visitor);
    server.SetCommandResult(333, "0");
    auto* memo = form->findChild<QPlainTextEdit*>("Memo_memo");
    form->findChild<QPushButton*>("Bt_MemoUpdate")->click();
    memo->setPlainText(QStringLiteral("新写的"));
    boxes.WhileNextOpen([&] {
        auto left = std::make_unique<Quorlex::PersonLogoutOrNotExistInfo>();
        left->id = "v1";
        agent->LMDownMessageHandler(std::move(left));
        Visitor& newcomer = Arrive("v2");
        newcomer.trusted = 1;
        newcomer.trustedUserID = "u2";
        newcomer.trustedMemo = u"她的";
        agent->SetCurVisitor(&newcomer);
    });
    form->findChild<QPushButton*>("Bt_MemoSave")->click();
    ASSERT_TRUE(PumpUntil([&] { return !boxes.Shown().empty(); }));
    ASSERT_EQ(agent->GetCurVisitor(), agent->FindVisitor("v2"));
    EXPECT_FALSE(memo->isEnabled());
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("她的"));
    EXPECT_FALSE(form->findChild<QPushButton*>("Bt_MemoSave")->isEnabled());
}

// Any change of the current visitor, not only a click in the queue, shows its page and memo on the card
// tab; a memo being edited is asked about and saved for the visitor it was written for.
TEST_F(EvaluationQueueTest, TheTrustedPaneFollowsEveryCurrentVisitorAndAsksAboutAnEditedMemo)
{
    Visitor& first = Arrive("v1");
    first.trusted = 1;
    first.trustedUserID = "u1";
    first.trustedMemo = u"甲的";
    Visitor& second = Arrive("v2");
    second.trusted = 1;
    second.trustedUserID = "u2";
    second.trustedMemo = u"乙的";
    auto* memo = form->findChild<QPlainTextEdit*>("Memo_memo");
    auto click = [&](const char* name) { form->findChild<QPushButton*>(name)->click(); };
    form->PageControl_VisitorActivity->setCurrentWidget(form->findChild<QWidget*>("TabSheetCard"));
    agent->SetCurVisitor(&first);
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("甲的"));

    // Made current by the agent, as the wait-rank key or a restored selection does.
    agent->SetCurVisitor(&second);
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("乙的"));
    EXPECT_EQ(form->findChild<QStackedWidget*>("Notebook1")->currentWidget()->objectName(), "TrustVisitorInfo");
    ASSERT_TRUE(PumpUntil([&] { return !Sent(334).empty() && Sent(334).back().ends_with("v2 u2"); }));
    click("Bt_MemoUpdate");
    memo->setPlainText(QStringLiteral("乙改"));
    click("Bt_MemoSave");
    ASSERT_TRUE(PumpUntil([&] { return second.trustedMemo == u"乙改"; }));
    EXPECT_EQ(Sent(333).back(), "5 v2 u2 乙改");

    const struct
    {
        int answer;
        const char* sent; // the last memo save afterwards
        const char16_t* firstMemo;
    } cases[] = {{Platform::IDCANCEL, "5 v2 u2 乙改", u"甲的"}, {Platform::IDOK, "5 v1 u1 甲改", u"甲改"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        agent->SetCurVisitor(&first);
        click("Bt_MemoUpdate");
        memo->setPlainText(QStringLiteral("甲改"));
        Platform::RecordingMessageBox box(c.answer);
        agent->SetCurVisitor(&second);
        ASSERT_EQ(box.Shown().size(), 1u);
        EXPECT_EQ(box.Shown()[0].text, u"当前访客的备注已被修改，是否保存？");
        EXPECT_EQ(memo->toPlainText(), QStringLiteral("乙改")) << "the current visitor's memo, not being edited";
        EXPECT_FALSE(memo->isEnabled());
        ASSERT_TRUE(PumpUntil([&] { return first.trustedMemo == c.firstMemo && Sent(333).back() == c.sent; }));
    }
}

// The memo's question, wherever it is reached, answered after its visitor left while it stood and a
// newcomer arrived: OK says the memo was not saved, once the question's handler has returned; Cancel
// drops it as chosen. Nothing is saved for anybody.
TEST_F(EvaluationQueueTest, TheMemoQuestionAnsweredOnceItsVisitorLeftSaysTheMemoWasNotSaved)
{
    auto* memo = form->findChild<QPlainTextEdit*>("Memo_memo");
    auto click = [&](const char* name) { form->findChild<QPushButton*>(name)->click(); };
    form->PageControl_VisitorActivity->setCurrentWidget(form->findChild<QWidget*>("TabSheetCard"));
    auto trusted = [&](const std::string& id) -> Visitor& {
        Visitor& visitor = Arrive(id);
        visitor.trusted = 1;
        visitor.trustedUserID = "u-" + id;
        visitor.trustedName = u"李" + W(id);
        visitor.trustedMemo = u"存的";
        return visitor;
    };
    const struct
    {
        const char* name;
        std::function<void(const std::string& next)> gesture;
    } paths[] = {
        {"another visitor made current", [&](const std::string& next) { agent->SetCurVisitor(agent->FindVisitor(next)); }},
        {"refresh", [&](const std::string&) { click("SpeedButton1"); }},
    };
    int round = 0;
    for (const auto& path : paths) {
        for (const int answer : {Platform::IDOK, Platform::IDCANCEL}) {
            SCOPED_TRACE(std::string(path.name) + (answer == Platform::IDOK ? ", OK" : ", Cancel"));
            const std::string id = "m" + std::to_string(++round);
            agent->SetCurVisitor(&trusted(id));
            trusted(id + "-next");
            click("Bt_MemoUpdate");
            memo->setPlainText(QStringLiteral("改了"));
            const std::size_t saves = Sent(333).size();
            Platform::RecordingMessageBox box(answer);
            box.WhileNextOpen([&] {
                auto left = std::make_unique<Quorlex::PersonLogoutOrNotExistInfo>();
                left->id = id;
                agent->LMDownMessageHandler(std::move(left));
                Arrive(id + "-new");
            });

            path.gesture(id + "-next");
            ASSERT_EQ(box.Shown().size(), 1u) << "the box that says so waits for the handler to return";
            EXPECT_EQ(box.Shown()[0].text, u"当前访客的备注已被修改，是否保存？");
            EXPECT_EQ(agent->FindVisitor(id), nullptr);
            const std::size_t boxes = answer == Platform::IDOK ? 2 : 1;
            EXPECT_TRUE(PumpUntil([&] {
                QApplication::processEvents();
                return box.Shown().size() >= boxes && form->FDeferredModals.Pending() == 0;
            }));
            ASSERT_EQ(box.Shown().size(), boxes);
            if (answer == Platform::IDOK) {
                EXPECT_EQ(box.Shown()[1].text, u"访客李" + W(id) + u"已经离开，备注的修改没有保存。");
            }
            EXPECT_FALSE(memo->isEnabled());
            EXPECT_EQ(Sent(333).size(), saves);
        }
    }
}

// The trusted visitor's page against chatsim: 345 brings the address and key, the signed page opens once
// per visitor in a row, with the page's script running and without the server's session cookie.
TEST_F(EvaluationQueueTest, TheTrustedVisitorsPageOpensSignedInAProfileOfItsOwn)
{
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the browser engine's threads are outside ThreadSanitizer's view";
#endif
    // A session cookie the management pages' profile would hold: this page must not get it.
    QWebEngineCookieStore* cookies = QWebEngineProfile::defaultProfile()->cookieStore();
    QNetworkCookie planted("JSESSIONID", "S-1");
    planted.setDomain("127.0.0.1");
    planted.setPath("/");
    cookies->setCookie(planted, QUrl(QString::fromStdString(server.BaseUrl())));

    form->findChild<QTimer*>("Timer_GetTrusfulURL")->stop();
    Quorlex::TrustfulVisitorInfoUrlMsg address;
    address.url = server.BaseUrl() + "/TrustedUser";
    address.key = "chatsim-trust-key";
    form->OnTrustfulVisitorInfoUrlImpl(address);

    Visitor& visitor = Arrive("v1");
    agent->SetCurVisitor(&visitor);
    visitor.trusted = 1;
    visitor.trustedUserID = "会员 1";
    Quorlex::TrustfulVisitorMsg trusted;
    trusted.vid = "v1";
    trusted.vna = "佐藤";
    trusted.uid = "会员 1";
    form->OnTrustfulVisitorImpl(trusted);

    auto pages = [&] {
        std::vector<ChatSim::RecordedRequest> out;
        for (const auto& request : server.Requests())
            if (request.path.ends_with("/TrustedUser"))
                out.push_back(request);
        return out;
    };
    auto pump = [&](const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + kEventPatience;
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            QApplication::processEvents(QEventLoop::AllEvents, 10);
            ui.ProcessMessages();
        }
        return done();
    };
    auto evaluate = [&](const QString& script) {
        auto result = std::make_shared<std::optional<QString>>();
        form->CppWebBrowserWebPage->View()->page()->runJavaScript(
            script, [result](const QVariant& value) { *result = value.toString(); });
        pump([&] { return result->has_value(); });
        return result->value_or(QString());
    };
    ASSERT_TRUE(pump([&] { return pages().size() == 1; }));
    const auto page = pages().front();
    EXPECT_EQ(page.QueryValue("userId"), "会员 1");
    // The fixture's clock: a fixed moment in milliseconds.
    EXPECT_EQ(page.QueryValue("timestamp"), Quorlex::TMainForm::GetTimestampText());
    EXPECT_EQ(page.QueryValue("timestamp").size(), 13u);
    EXPECT_NE(page.reply.find("签名: <span id=\"signature\">正确"), std::string::npos);
    EXPECT_EQ(page.Header("Cookie").find("JSESSIONID"), std::string::npos);
    EXPECT_TRUE(pump([&] { return evaluate(QStringLiteral("document.getElementById('script').textContent")) ==
                                  QStringLiteral("已运行"); }));

    // Shown again: only the memo is asked for.
    const std::size_t memoAsks = Sent(334).size();
    form->SpeedButton1Click();
    EXPECT_TRUE(pump([&] { return Sent(334).size() == memoAsks + 1; }));
    EXPECT_EQ(pages().size(), 1u);

    // Another trusted visitor and back, with the card tab in view: each page opens anew.
    form->PageControl_VisitorActivity->setCurrentWidget(form->findChild<QWidget*>("TabSheetCard"));
    Visitor& second = Arrive("v2");
    second.trusted = 1;
    second.trustedUserID = "u2";
    agent->SetCurVisitor(&second);
    form->UpdateVisitorInfoTab();
    ASSERT_TRUE(pump([&] { return pages().size() == 2; }));
    agent->SetCurVisitor(&visitor);
    form->UpdateVisitorInfoTab();
    ASSERT_TRUE(pump([&] { return pages().size() == 3; }));
    EXPECT_EQ(pages()[1].QueryValue("userId"), "u2");
    EXPECT_EQ(pages()[2].QueryValue("userId"), "会员 1");
    cookies->deleteAllCookies();
}

TEST_F(EvaluationQueueTest, EvaluatingTheCurrentChatKeepsItOutOfTheQueueOnlyWhenSavedWhileItRuns)
{
    const struct
    {
        std::int32_t state;
        bool running;
        int answer;
        bool opened;
        bool flagged;
    } cases[] = {
        {Quorlex::VISITOR_STATE_CHATWITHME, true, Platform::mrOk, true, true},
        {Quorlex::VISITOR_STATE_CHATWITHME, true, Platform::mrCancel, true, false},
        {Quorlex::VISITOR_STATE_SURFER, false, Platform::mrOk, true, false},
        {Quorlex::VISITOR_STATE_MONITORED, true, Platform::mrOk, false, false},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(n);
        Visitor& visitor = Arrive("v" + std::to_string(++n));
        visitor.chatID = u"m" + W(std::to_string(n));
        Quorlex::ChattingActivity chat(0, &visitor, agent->GetMyOperator(), false);
        visitor.currentChat = &chat;
        agent->SetCurVisitor(&visitor);
        agent->SetVisitorState(&visitor, c.state);
        form->RichEdit_MsgInput->setEnabled(c.running);
        dialogs->answer = c.answer;
        dialogs->opened.clear();
        form->ActionEvaluateChatExecute();
        EXPECT_EQ(dialogs->opened.size(), c.opened ? 1u : 0u);
        if (c.opened) {
            EXPECT_EQ(dialogs->opened.front(), "m" + std::to_string(n) + "/0");
        }
        EXPECT_EQ(visitor.evaluationHandled, c.flagged);
        EXPECT_FALSE(form->FRefreshingWaitForEvalue);
        agent->SetCurVisitor(nullptr);
        visitor.currentChat = nullptr;
    }
}

// Ordinary again, the current visitor gets its card and chats back, queue row or not.
TEST_F(EvaluationQueueTest, ATrustedVisitorMadeOrdinaryAgainReloadsItsRecords)
{
    for (const bool inQueue : {true, false}) {
        SCOPED_TRACE(inQueue);
        Visitor& visitor = Arrive(inQueue ? "v1" : "v2");
        agent->SetCurVisitor(&visitor);
        if (!inQueue)
            form->FQueueModel->RemoveRow(visitor.visitorID);
        const std::size_t cards = Sent(334).size();
        const std::size_t chats = Sent(336).size();
        form->OnTrustfulVisitorClearedImpl(&visitor);
        EXPECT_TRUE(PumpUntil([&] { return Sent(334).size() > cards && Sent(336).size() > chats; }));
        EXPECT_EQ(form->PageControl_VisitorActivity->tabText(
                      form->PageControl_VisitorActivity->indexOf(form->findChild<QWidget*>("TabSheetCard"))),
                  QStringLiteral("访客名片"));
        agent->SetCurVisitor(nullptr);
    }
}

} // namespace
