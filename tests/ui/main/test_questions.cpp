// Every question the main window asks inside a gesture, walked with its target leaving and a newcomer
// arriving while it stands: the answer acts on the one chosen or on nobody, never on the newcomer.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include "app/applanguage.h"
#include "app/filterconfig.h"
#include "business/activity.h"
#include "business/chatinfo.h"
#include "business/operator.h"
#include "business/visitor.h"
#include "comm/down/personinformation.h"
#include "comm/up/lmupcommand.h"
#include "crm/crmfixture.h"
#include "platform/fakemessagebox.h"
#include "platform/text.h"
#include "ui/balloons/balloonwindow.h"
#include "ui/chat/unitaccepttransferchatform.h"
#include "ui/chat/unittransferchatform.h"
#include "ui/main/settingsdialogs.h"
#include "ui/main/unitmainform.h"
#include "ui/main/visitorqueuemodel.h"
#include "mainformagentfixture.h"
#include "mainformrecordsfixture.h"
#include "windowinput.h"

namespace {

using namespace Kelmaride::Quorlex;
using namespace MainFormTesting;
namespace Platform = Kelmaride::Platform;
namespace Language = Kelmaride::Language;
namespace ChatSim = Kelmaride::ChatSim;

// The server's "ptp" of a visitor's leaving: she left the site; her chat ended.
constexpr std::int32_t kLeftSite = 0;
constexpr std::int32_t kChatEnded = 2;
// The rights to close colleagues and to send files.
constexpr std::size_t kCloseOperatorsRight = 2;
constexpr std::size_t kSendFileRight = 22;

// A click on the visitor's row of the queue, press then release, as the window system delivers it.
void ClickQueueRow(TMainForm& form, const std::string& id, Qt::MouseButton button)
{
    QTableView* grid = form.AdvColumnGrid_Queue;
    const int row = form.FindQueueRowByVisitorId(id);
    ASSERT_GE(row, 0);
    const QModelIndex cell = form.FQueueProxy->mapFromSource(form.FQueueModel->index(row, 1));
    ASSERT_TRUE(cell.isValid());
    grid->scrollTo(cell);
    MainFormTesting::AimOnceStill(*grid->viewport());
    const QPoint at = grid->viewport()->mapTo(&form, grid->visualRect(cell).center());
    QTest::mousePress(form.windowHandle(), button, Qt::NoModifier, at);
    QTest::mouseRelease(form.windowHandle(), button, Qt::NoModifier, at);
}

// The block dialog, as the real one: it shows the address it was opened for as long as it stands.
class ShowingPreventDialog : public SettingsDialogs
{
public:
    ShowingPreventDialog(std::function<void()>& whileOpen, std::vector<std::string>& shown)
        : whileOpen_(whileOpen), shown_(shown)
    {
    }
    void Options() override {}
    void ChangePassword() override {}
    void AutoResponse() override {}
    void About() override {}
    void Filter() override {}
    void Prevent(const std::string& ip) override
    {
        if (whileOpen_)
            whileOpen_();
        shown_.push_back(ip);
    }

private:
    std::function<void()>& whileOpen_;
    std::vector<std::string>& shown_;
};

enum class Port
{
    Box,
    ActionDialog,
    BlockDialog,
};

std::u16string Nothing()
{
    return {};
}
std::u16string NothingToEnd()
{
    return Language::UserText(50531, u"与该访客的对话已经结束，无需再关闭。");
}
std::u16string StateChanged()
{
    return Language::UserText(50532, u"该访客的状态已经改变，操作没有执行。");
}
std::u16string NothingPushed()
{
    return Language::UserText(50533, u"与该访客的对话已经结束，没有推送。");
}
std::u16string ColleagueNoLongerHasIt()
{
    return Language::AppLanguage::GetStringFormat(
        Language::UserText(50586, u"该对话已不再由客服(0)负责，没有关闭该客服。"), u"李娜");
}

// A question of a visitor action: the gesture that asks it on a visitor in the state it needs, and what
// the operator is told when, on OK, its visitor has gone.
struct ActionQuestion
{
    const char* name;
    std::int32_t state;
    const char* button;   // pressed through the window; none: the visitor's menu on her row
    const char* menuItem; // the item of the menu the button or the row opens; none: the button acts
    Port port;
    std::u16string (*told)();
};

const ActionQuestion kActionQuestions[] = {
    {"end", VISITOR_STATE_CHATWITHME, "ToolButtonEndChating", nullptr, Port::ActionDialog, &NothingToEnd},
    {"transfer", VISITOR_STATE_CHATWITHME, "ToolButtonTransferChating", nullptr, Port::ActionDialog,
     &TTransferChatForm::ChatEndedText},
    {"answer an offer", VISITOR_STATE_TRANSFERTOME, "ToolButtonAcceptTransferChating", nullptr, Port::ActionDialog,
     &TAcceptTransferChatForm::OfferWithdrawnText},
    {"invite", VISITOR_STATE_SURFER, "ToolButtonInvitedChating", nullptr, Port::Box, &StateChanged},
    {"initiate", VISITOR_STATE_SURFER, "ToolButtonInitiatedChating", nullptr, Port::Box, &StateChanged},
    {"push the questionnaire again", VISITOR_STATE_CHATWITHME, "ToolButton_SendQuestionary", "MenuItem_SendQuestionary",
     Port::Box, &NothingPushed},
    {"push the information form again", VISITOR_STATE_CHATWITHME, "ToolButton_SendQuestionary",
     "MenuItem_SendCollectInfoTable", Port::Box, &NothingPushed},
    {"push a file", VISITOR_STATE_CHATWITHME, "ToolButton_File", nullptr, Port::ActionDialog, &NothingPushed},
    {"close the chat's colleague", VISITOR_STATE_CHATWITHOTHERS, "ToolButton_CloseOperator", nullptr, Port::Box,
     &ColleagueNoLongerHasIt},
    {"block her address", VISITOR_STATE_SURFER, nullptr, "MenuItem_PreventIP", Port::BlockDialog, &Nothing},
    {"block a waiting visitor's address", VISITOR_STATE_WAITFOR, nullptr, "MenuItem_PreventIP", Port::BlockDialog,
     &Nothing},
};

// How the one asked about leaves while the question stands.
struct Leaving
{
    const char* name;
    std::int32_t ptp;
    bool needsChat;
};
const Leaving kLeavings[] = {
    {"she leaves the site", kLeftSite, false},
    {"her chat ends", kChatEnded, true},
};

class ActionQuestionsTest : public MainFormAgentTest
{
protected:
    ActionQuestionsTest()
    {
        agent.GetMyOperator()->status = OPERATOR_STATUS_ONLINE;
        agent.GetMyOperator()->rights[kCloseOperatorsRight] = true;
        agent.GetMyOperator()->rights[kSendFileRight] = true;
        form->ApplyOperatorRights();
        colleague = Colleague("op7", OPERATOR_STATUS_ONLINE);
        colleague->name = u"李娜";
        form->SetSettingsDialogs(std::make_unique<ShowingPreventDialog>(blockWhileOpen, blockShown));
        WriteFile("price list.txt", "X1: 999");
        form->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    }

    // A visitor in the state, her chat with its own ID as the server gives it; a colleague's chat is op7's.
    Visitor* Newcomer(const std::string& id, std::int32_t state)
    {
        const bool chat = state != VISITOR_STATE_SURFER && state != VISITOR_STATE_WAITFOR;
        Visitor* visitor =
            Arrive(id, state, chat,
                   state == VISITOR_STATE_CHATWITHOTHERS || state == VISITOR_STATE_TRANSFERTOME ? colleague : nullptr);
        visitor->chatID = u"M" + Platform::Utf8ToUtf16(id);
        if (visitor->currentChat != nullptr)
            visitor->currentChat->chatID = visitor->chatID;
        visitor->ip = "10.9.0." + std::to_string(agent.GetVisitors().size());
        // Pushed once already: a second push asks first.
        visitor->questionnaireSent = true;
        visitor->infoTableSent = true;
        return visitor;
    }

    // The answers the ports give: OK, or Cancel.
    void Answer(bool ok)
    {
        script.endAnswer = ok ? 1 : 0;
        script.transfer = {ok, "op7", "busy"};
        script.answer = {ok, true, false, ""};
        script.file = ok ? PathOf("price list.txt") : std::string();
    }

    void Ask(const ActionQuestion& question, const Visitor& asked, Platform::RecordingMessageBox& boxes,
             const std::function<void()>& meanwhile)
    {
        switch (question.port) {
        case Port::Box:
            boxes.WhileNextOpen(meanwhile);
            break;
        case Port::ActionDialog:
            script.whileOpen = meanwhile;
            break;
        case Port::BlockDialog:
            blockWhileOpen = meanwhile;
            break;
        }
        if (question.button != nullptr)
            Press(question.button);
        else
            OpenVisitorMenu(asked);
        if (question.menuItem != nullptr)
            Choose(question.menuItem);
        script.whileOpen = nullptr;
        blockWhileOpen = nullptr;
    }

    void Press(const char* name)
    {
        auto* button = form->findChild<QToolButton*>(name);
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->isVisible()) << name;
        ASSERT_TRUE(button->isEnabled()) << name;
        ClickThroughWindow(*button);
    }

    // A right click on the visitor's row.
    void OpenVisitorMenu(const Visitor& visitor) { ClickQueueRow(*form, visitor.visitorID, Qt::RightButton); }

    // The item of the menu just opened, clicked.
    void Choose(const char* name)
    {
        auto* item = form->findChild<QAction*>(name);
        ASSERT_NE(item, nullptr);
        QMenu* menu = nullptr;
        ASSERT_TRUE(PumpUntil([&] {
            for (QObject* object : item->associatedObjects())
                if (auto* candidate = qobject_cast<QMenu*>(object); candidate != nullptr && candidate->isVisible())
                    menu = candidate;
            return menu != nullptr;
        })) << name;
        ASSERT_TRUE(item->isEnabled()) << name;
        QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(item).center());
    }

    Operator* colleague = nullptr;
    std::function<void()> blockWhileOpen;
    std::vector<std::string> blockShown;
};

// One walk: the question, how its visitor leaves, and the answer.
struct ActionCase
{
    const ActionQuestion* question;
    const Leaving* leaving;
    bool ok;
};

std::vector<ActionCase> ActionCases()
{
    std::vector<ActionCase> cases;
    for (const ActionQuestion& question : kActionQuestions)
        for (const Leaving& leaving : kLeavings)
            if (!leaving.needsChat ||
                (question.state != VISITOR_STATE_SURFER && question.state != VISITOR_STATE_WAITFOR))
                for (const bool ok : {true, false})
                    cases.push_back({&question, &leaving, ok});
    return cases;
}

// A test's name from the row's words.
std::string RowName(const std::string& words)
{
    std::string name;
    for (const char c : words)
        name += std::isalnum(static_cast<unsigned char>(c)) != 0 ? c : '_';
    return name;
}

class ActionQuestionTest : public ActionQuestionsTest, public testing::WithParamInterface<ActionCase>
{
};

// The visitor asked about goes while the question stands and a newcomer in her state arrives: whatever
// the answer, nothing is sent, nobody else becomes current, and on OK the operator learns why nothing went.
TEST_P(ActionQuestionTest, AnAnswerActsOnNobodyOnceItsVisitorHasGone)
{
    const ActionQuestion& question = *GetParam().question;
    const bool ok = GetParam().ok;
    Visitor* asked = Newcomer("a", question.state);
    const std::string askedIp = asked->ip;
    agent.SetCurVisitor(asked);
    ASSERT_EQ(agent.GetCurVisitor(), asked);
    Answer(ok);
    sent.clear();
    Platform::RecordingMessageBox boxes(ok ? Platform::IDOK : Platform::IDCANCEL);

    Ask(question, *asked, boxes, [&] {
        Leaves("a", GetParam().leaving->ptp);
        Newcomer("n", question.state);
    });

    const Visitor* newcomer = agent.FindVisitor("n");
    ASSERT_NE(newcomer, nullptr);
    EXPECT_NE(agent.GetCurVisitor(), newcomer);
    EXPECT_EQ(newcomer->state, question.state);
    EXPECT_EQ(Sent(), std::vector<std::int32_t>{});
    const std::size_t asking = question.port == Port::Box ? 1 : 0;
    const std::vector<Platform::MessageBoxRequest> shown = boxes.Shown();
    if (question.port == Port::BlockDialog) {
        EXPECT_EQ(blockShown, std::vector<std::string>{askedIp}) << "the address the dialog was opened for";
        EXPECT_TRUE(shown.empty());
    } else if (ok) {
        ASSERT_EQ(shown.size(), asking + 1);
        EXPECT_EQ(shown.back().text, question.told());
    } else {
        EXPECT_EQ(shown.size(), asking) << "Cancel is told nothing";
    }
}

INSTANTIATE_TEST_SUITE_P(EveryActionQuestion, ActionQuestionTest, testing::ValuesIn(ActionCases()),
                         [](const testing::TestParamInfo<ActionCase>& info) {
                             return RowName(std::string(info.param.question->name) + " " + info.param.leaving->name +
                                            (info.param.ok ? " OK" : " Cancel"));
                         });

// A row of an open visitor list whose entry ended while the list was open, chosen: the box that says so
// stands while the list lets its rows go and newcomers arrive.
struct EndedRow
{
    const char* name;
    QComboBox* TMainForm::*list;
    std::int32_t state;
    std::int32_t ptp; // how her entry ends
};

const EndedRow kEndedRows[] = {
    {"the waiting list, she leaves", &TMainForm::ComboBox_WaitFor, VISITOR_STATE_WAITFOR, kLeftSite},
    {"my chats, hers ends", &TMainForm::ComboBox_ChatWithMe, VISITOR_STATE_CHATWITHME, kChatEnded},
    {"the offers, she leaves", &TMainForm::ComboBox_TransferChat, VISITOR_STATE_TRANSFERTOME, kLeftSite},
};

class EndedRowTest : public ActionQuestionsTest, public testing::WithParamInterface<EndedRow>
{
};

// Choosing an ended row changes nothing at all: the current visitor stays, nobody is picked.
TEST_P(EndedRowTest, ChoosingAnEndedRowChangesNothing)
{
    const EndedRow& row = GetParam();
    QComboBox& list = *(form.get()->*row.list);
    Visitor* current = Newcomer("a", VISITOR_STATE_SURFER);
    agent.SetCurVisitor(current);
    Newcomer("b", row.state);
    ASSERT_EQ(list.count(), 2);
    sent.clear();
    Platform::RecordingMessageBox boxes;
    list.showPopup();
    ASSERT_TRUE(PumpUntil([&] { return list.view()->isVisible(); }));
    Leaves("b", row.ptp);
    Newcomer("n1", row.state);
    // The box runs the loop: the closed list lets its ended row go, and another newcomer comes.
    boxes.WhileNextOpen([&] {
        for (int pass = 0; pass < 5; ++pass)
            QApplication::processEvents();
        Newcomer("n2", row.state);
    });

    ClickDropDownRow(list, 1);
    for (int pass = 0; pass < 5; ++pass)
        QApplication::processEvents();

    EXPECT_EQ(agent.GetCurVisitor(), current);
    EXPECT_EQ(Sent(), std::vector<std::int32_t>{});
    const std::vector<Platform::MessageBoxRequest> shown = boxes.Shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown.front().text, Language::UserText(50588, u"这一项已经结束，没有执行任何操作。"));
}

INSTANTIATE_TEST_SUITE_P(EveryVisitorList, EndedRowTest, testing::ValuesIn(kEndedRows),
                         [](const testing::TestParamInfo<EndedRow>& info) { return RowName(info.param.name); });

// A records pane holds edits of the visitor A while the operator chooses another, B; the question about
// A's edits stands while B leaves and C arrives, waiting as B did.
class CardQuestionTest : public MainFormRecordsTest
{
protected:
    void SetUp() override
    {
        MainFormRecordsTest::SetUp();
        agent->GetMyOperator()->rights[0] = true; // takes chats, edits records
        AppConfig::GetFilterConfig().SetViewWaitFor(true);
        form->ApplyQueueFilter();
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    }

    Visitor& Arrive(const std::string& id, const std::string& cookie, std::int32_t state)
    {
        Visitor& visitor = AddVisitor(id, cookie);
        agent->OnVisitorAdded(&visitor);
        agent->SetVisitorState(&visitor, state);
        return visitor;
    }

    void Leave(const std::string& id)
    {
        auto left = std::make_unique<PersonLogoutOrNotExistInfo>();
        left->id = id;
        left->ptp = kLeftSite;
        agent->LMDownMessageHandler(std::move(left));
    }

    void ShowTab(const char* name)
    {
        form->PageControl_VisitorActivity->setCurrentWidget(form->findChild<QWidget*>(name));
    }

public:
    // A, current, with a card on the server; its ID.
    std::string CurrentWithCard(const std::string& id)
    {
        const std::string card = server.Crm().AddCard({{"na", "张先生"}});
        server.Crm().LinkVisitor(id, card);
        ShowTab("TabSheet_Chat");
        agent->SetCurVisitor(&Arrive(id, "k" + id, VISITOR_STATE_SURFER));
        return card;
    }

    // The card tab shows A's card, modified.
    void EditCard(const std::string& id)
    {
        CurrentWithCard(id);
        ShowTab("TabSheetCard");
        auto* name = form->findChild<QLineEdit*>("LabeledEditName");
        ASSERT_TRUE(PumpUntil([&] { return name->text() == QStringLiteral("张先生"); }));
        form->findChild<QAction*>("ActionContactCardModify")->trigger();
        form->findChild<QLineEdit*>("LabeledEditNickname")->setText(QStringLiteral("老张"));
    }

    // The history tab shows A's chat, its memo changed.
    void EditChat(const std::string& id)
    {
        const std::string card = CurrentWithCard(id);
        server.Crm().AddChat({{"cid", card}, {"na", "张先生"}, {"sbj", "退货"}}, "<chat><msg>在吗</msg></chat>");
        ShowTab("TabSheetHistory");
        auto* title = form->findChild<QComboBox*>("ComboBoxTitle");
        ASSERT_TRUE(PumpUntil([&] { return title->currentText() == QStringLiteral("退货"); }));
        form->findChild<QPlainTextEdit*>("MemoChatMemo")->setPlainText(QStringLiteral("改过"));
    }

    // The commands sent since the last call, each as "cmd/action visitorid=... nickname=...".
    std::vector<std::string> Sent()
    {
        std::vector<std::string> out;
        const auto requests = server.Requests();
        for (std::size_t i = seen; i < requests.size(); ++i) {
            std::string line = std::to_string(requests[i].command) + "/";
            const auto fields = ChatSim::ParseForm(requests[i].body);
            for (const char* key : {"action", "visitorid", "visitorID", "nickname", "comment"})
                for (const auto& field : fields)
                    if (field.name == key)
                        line += std::string(" ") + key + "=" + field.value;
            out.push_back(line);
        }
        seen = requests.size();
        return out;
    }

    // The gestures that choose a visitor.
    void ClickRow(const std::string& id) { ClickQueueRow(*form, id, Qt::LeftButton); }

    void ChooseInWaitingList(const std::string& id)
    {
        QComboBox& list = *form->ComboBox_WaitFor;
        int index = -1;
        for (int i = 1; i < list.count(); ++i)
            if (list.itemText(i).contains(QString::fromStdString(id)))
                index = i;
        ASSERT_GT(index, 0) << id;
        list.showPopup();
        ASSERT_TRUE(PumpUntil([&] { return list.view()->isVisible(); }));
        ClickDropDownRow(list, index);
    }

    void PressBalloon(const std::string& id)
    {
        Balloon::PostBalloonClick([this] { return form->Handle(); },
                                  Balloon::HistoryMsgItem{Balloon::HistoryMsgKind::Waiting, {}, {}, id, 1});
    }
};

// A gesture that chooses B, and what the operator learns once B left while the question stood (none:
// nothing).
struct Choosing
{
    const char* name;
    void (*gesture)(CardQuestionTest&, const std::string&);
    const char16_t* told;
};

const Choosing kChoosings[] = {
    {"a click on B's row", [](CardQuestionTest& t, const std::string& b) { t.ClickRow(b); }, nullptr},
    {"B chosen in the open waiting list", [](CardQuestionTest& t, const std::string& b) { t.ChooseInWaitingList(b); },
     u"这一项已经结束，没有执行任何操作。"},
    {"B's request pressed on its balloon", [](CardQuestionTest& t, const std::string& b) { t.PressBalloon(b); },
     u"该访客的状态已经改变，操作没有执行。"},
    {"the waiting summary pressed, B the newest request",
     [](CardQuestionTest& t, const std::string&) { t.PressBalloon(""); }, u"该访客的状态已经改变，操作没有执行。"},
};

// A pane with edits the operator has not saved, and the question it asks before it shows another visitor.
struct EditedPane
{
    const char* name;
    void (CardQuestionTest::*edit)(const std::string&);
    const char16_t* question;
    // The save OK sends for A.
    const char* saved;
};

const EditedPane kEditedPanes[] = {
    {"card", &CardQuestionTest::EditCard, u"当前访客的名片信息已被修改，是否保存？",
     "333/ action=1 visitorid=a1 nickname=老张"},
    {"chat", &CardQuestionTest::EditChat, u"当前访客相关对话信息已被修改，是否保存？", "335/ action=1 comment=改过"},
};

struct CardCase
{
    const EditedPane* pane;
    const Choosing* choosing;
    bool ok;
};

std::vector<CardCase> CardCases()
{
    std::vector<CardCase> cases;
    for (const EditedPane& pane : kEditedPanes)
        for (const Choosing& choosing : kChoosings)
            for (const bool ok : {true, false})
                cases.push_back({&pane, &choosing, ok});
    return cases;
}

class CardQuestionWalk : public CardQuestionTest, public testing::WithParamInterface<CardCase>
{
};

// The question about A's edits stands while B leaves and C, waiting, arrives: OK saves A's edits, Cancel
// drops them; nobody picks C, C does not become current, nothing is sent for B or C.
TEST_P(CardQuestionWalk, TheEditsQuestionActsOnNobodyChosenWhileItStands)
{
    const EditedPane& pane = *GetParam().pane;
    const Choosing& choosing = *GetParam().choosing;
    const bool ok = GetParam().ok;
    (this->*pane.edit)("a1");
    Arrive("b1", "kb", VISITOR_STATE_WAITFOR);
    QApplication::processEvents();
    Sent();
    Platform::RecordingMessageBox boxes(ok ? Platform::IDOK : Platform::IDCANCEL);
    boxes.WhileNextOpen([&] {
        Leave("b1");
        Arrive("c1", "kc", VISITOR_STATE_WAITFOR);
    });

    choosing.gesture(*this, "b1");
    ASSERT_TRUE(PumpUntil([&] { return !boxes.Shown().empty(); })) << "the question";
    for (int pass = 0; pass < 3; ++pass)
        QApplication::processEvents();
    if (ok) {
        EXPECT_TRUE(PumpUntil([&] { return server.Requests().size() > seen; })) << "the save";
    }

    const Visitor* newcomer = agent->FindVisitor("c1");
    ASSERT_NE(newcomer, nullptr);
    EXPECT_EQ(agent->FindVisitor("b1"), nullptr);
    EXPECT_NE(agent->GetCurVisitor(), newcomer);
    EXPECT_EQ(newcomer->state, VISITOR_STATE_WAITFOR) << "nobody picked the newcomer";
    const std::vector<Platform::MessageBoxRequest> shown = boxes.Shown();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.front().text, pane.question);
    if (choosing.told != nullptr) {
        ASSERT_EQ(shown.size(), 2u);
        EXPECT_EQ(shown.back().text, choosing.told);
    } else {
        EXPECT_EQ(shown.size(), 1u);
    }
    const std::vector<std::string> sent = Sent();
    for (const std::string& line : sent) {
        EXPECT_EQ(line.find("b1"), std::string::npos) << line;
        EXPECT_EQ(line.find("c1"), std::string::npos) << line;
    }
    EXPECT_EQ(std::count(sent.begin(), sent.end(), pane.saved), ok ? 1 : 0) << testing::PrintToString(sent);
}

INSTANTIATE_TEST_SUITE_P(EveryChoice, CardQuestionWalk, testing::ValuesIn(CardCases()),
                         [](const testing::TestParamInfo<CardCase>& info) {
                             return RowName(std::string(info.param.pane->name) + " " + info.param.choosing->name +
                                            (info.param.ok ? " OK" : " Cancel"));
                         });

} // namespace
