// The notices of chats offered to me: each goes with its offer, however the offer ends, and a press on
// one whose offer no longer stands says so.
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include "app/filterconfig.h"
#include "business/chatinfo.h"
#include "business/operator.h"
#include "business/visitor.h"
#include "comm/down/personinformation.h"
#include "comm/down/transferchatinfo.h"
#include "comm/down/waitforacceptinfo.h"
#include "comm/up/lmupcommand.h"
#include "platform/fakemessagebox.h"
#include "platform/text.h"
#include "ui/balloons/balloon_s.h"
#include "ui/balloons/balloonwindow.h"
#include "ui/balloons/balloonwnd_dialog.h"
#include "ui/chat/unitaccepttransferchatform.h"
#include "mainformagentfixture.h"
#include "windowinput.h"

using namespace Kelmaride::Quorlex;
namespace Platform = Kelmaride::Platform;

namespace {

using namespace MainFormTesting;
using Balloon::HistoryMsgKind;

constexpr char16_t kOfferGone[] = u"该对话传送请求已被撤回，无法再响应。";
constexpr char16_t kOfferChatOver[] = u"该传送请求的对话已经结束或访客已离开，无法再响应。";
constexpr char16_t kAnotherOfferOpen[] = u"您正在响应另一个对话传送请求，请先完成它，再从传送请求列表中响应此请求。";
// "ptp" of 806.
constexpr std::int32_t kLeftSite = 0;
constexpr std::int32_t kChatEnded = 2;

class OfferNoticesTest : public MainFormAgentTest
{
protected:
    OfferNoticesTest()
    {
        offering = Colleague("op7", OPERATOR_STATUS_ONLINE);
        offering->name = u"李娜";
        other = Colleague("op8", OPERATOR_STATUS_ONLINE);
        other->name = u"王芳";
        QCursor::setPos(0, 0);
    }
    ~OfferNoticesTest() override { QCursor::setPos(0, 0); }

    // The colleague's chat with a new visitor, then her offer of it to me, as the server sends them.
    Visitor* Offered(const std::string& id, const std::u16string& by = u"op7")
    {
        ChatBegins(id, by.c_str());
        auto offer = std::make_unique<TransferChatInfo>();
        offer->oid = by;
        offer->vid = Platform::Utf8ToUtf16(id);
        offer->content = u"busy";
        agent.LMDownMessageHandler(std::move(offer));
        Visitor* visitor = agent.FindVisitor(id);
        EXPECT_TRUE(visitor != nullptr && visitor->state == VISITOR_STATE_TRANSFERTOME);
        return visitor;
    }

public:
    // The ways of the server the table of ends drives.
    using MainFormAgentTest::ChatBegins;
    using MainFormAgentTest::Leaves;

protected:
    bool InHistory(const std::string& id)
    {
        Balloon::HistoryMsgList& history = form->Balloon_S1->History();
        Balloon::HistoryMsgItem item;
        for (int position = 0; history.Record(position, item); ++position)
            if (item.kind == HistoryMsgKind::Transfer && item.id == id)
                return true;
        return false;
    }
    bool BalloonShows(const std::string& id) const
    {
        const TBalloonWnd_Dialog_Form& balloon = *form->Balloon_S1->Dialog();
        return balloon.isVisible() && balloon.Record().kind == HistoryMsgKind::Transfer && balloon.Record().id == id;
    }
    // A colleague's message on the balloon, read by a pointer that came onto it: what comes next waits.
    void PointerReadsAMessage()
    {
        TBalloonWnd_Dialog_Form& balloon = *form->Balloon_S1->Dialog();
        form->RaiseAlert(16, u"客服 王芳", u"在吗", "op8");
        ASSERT_TRUE(balloon.isVisible());
        QMetaObject::invokeMethod(balloon.findChild<QTimer*>("Timer_Settle"), "timeout");
        QCursor::setPos(balloon.Label1->mapToGlobal(balloon.Label1->rect().center()));
    }
    // The wait of a held notice is over and the pointer has gone: whatever was held comes up now.
    void HeldNoticeComesUp()
    {
        TBalloonWnd_Dialog_Form& balloon = *form->Balloon_S1->Dialog();
        QCursor::setPos(0, 0);
        QMetaObject::invokeMethod(balloon.Timer_Hold, "timeout");
        QCoreApplication::sendPostedEvents();
    }
    bool Listed(const Visitor* visitor) const
    {
        for (int row = 1; row < form->ComboBox_TransferChat->count(); ++row)
            if (form->ComboBox_TransferChat->itemData(row).value<void*>() == visitor)
                return true;
        return false;
    }
    // The server's answer to the last command of the number handed over.
    void Answer(std::int32_t number, std::int32_t result)
    {
        for (auto command = sent.rbegin(); command != sent.rend(); ++command) {
            if ((*command)->command == number) {
                agent.LMUpResponseHander(std::make_unique<LMUpResponse>(std::move(*command), result));
                sent.erase(std::next(command).base());
                return;
            }
        }
        ADD_FAILURE() << "no command " << number << " is out";
    }
    void PressPosted(const std::string& id)
    {
        Balloon::PostBalloonClick([this] { return form->Handle(); },
                                  Balloon::HistoryMsgItem{HistoryMsgKind::Transfer, {}, {}, id, 1});
        for (int round = 0; round < 3; ++round)
            QApplication::processEvents();
    }

    Operator* offering = nullptr;
    Operator* other = nullptr;
};

struct OfferEnd
{
    const char* name;
    std::function<void(OfferNoticesTest&, const std::string&)> ends;
    const char16_t* pressSays;
};

// Every way an offer ends, whatever is left of its visitor.
const OfferEnd kOfferEnds[] = {
    {"taken by another colleague", [](OfferNoticesTest& t, const std::string& id) { t.ChatBegins(id, u"op8"); },
     kOfferGone},
    {"taken back", [](OfferNoticesTest& t, const std::string& id) { t.ChatBegins(id, u"op7"); }, kOfferGone},
    {"the visitor leaves the site", [](OfferNoticesTest& t, const std::string& id) { t.Leaves(id, kLeftSite); },
     kOfferChatOver},
    {"the chat ends and the visitor is gone",
     [](OfferNoticesTest& t, const std::string& id) { t.Leaves(id, kChatEnded); }, kOfferChatOver},
    {"the offering colleague goes off line",
     [](OfferNoticesTest& t, const std::string&) { t.Leaves("op7", OPERATOR_TYPE_NORMAL); }, kOfferGone},
};

// Shown on the balloon, waiting behind another one, listed in the history: the notice goes with the
// offer everywhere, and a press that comes after says the offer is gone and makes no one current.
TEST_F(OfferNoticesTest, AnEndedOfferLeavesNoNoticeAndAPressOnItSaysSo)
{
    Visitor* current = Arrive("c", VISITOR_STATE_CHATWITHME, true);
    // Another colleague's offer stands throughout.
    ChatBegins("s", u"op8");
    auto standing = std::make_unique<TransferChatInfo>();
    standing->oid = u"op8";
    standing->vid = u"s";
    agent.LMDownMessageHandler(std::move(standing));
    int round = 0;
    for (const OfferEnd& end : kOfferEnds) {
        for (const bool held : {false, true}) {
            SCOPED_TRACE(std::string(end.name) + (held ? ", held behind a message" : ", on the balloon"));
            const std::string id = "t" + std::to_string(++round);
            offering->status = OPERATOR_STATUS_ONLINE;
            agent.SetCurVisitor(current);
            form->Balloon_S1->Dialog()->hide();
            if (held)
                PointerReadsAMessage();
            ASSERT_NE(Offered(id), nullptr);
            ASSERT_TRUE(InHistory(id));
            ASSERT_EQ(BalloonShows(id), !held);

            end.ends(*this, id);
            QCoreApplication::sendPostedEvents();
            EXPECT_FALSE(InHistory(id));
            EXPECT_TRUE(InHistory("s"));
            EXPECT_FALSE(BalloonShows(id));
            HeldNoticeComesUp();
            EXPECT_FALSE(BalloonShows(id)) << "the notice that waited came up";

            Platform::RecordingMessageBox boxes;
            sent.clear();
            PressPosted(id);
            EXPECT_EQ(agent.GetCurVisitor(), current);
            EXPECT_TRUE(script.shown.empty());
            EXPECT_TRUE(sent.empty());
            EXPECT_EQ(boxes.Shown().size(), 1u);
            EXPECT_EQ(boxes.Shown().empty() ? u"" : boxes.Shown().back().text, end.pressSays);
        }
    }
}

// A second offer's balloon pressed while the first is being answered opens nothing over it: the
// operator is told to answer the open one first, and only that answer goes, for its own visitor.
TEST_F(OfferNoticesTest, ASecondOfferPressedWhileOneIsAnsweredOpensNoSecondDialog)
{
    Visitor* first = Offered("t1");
    agent.SetCurVisitor(first);
    script.answer = {true, true, false, ""};
    Platform::RecordingMessageBox boxes;
    bool secondShown = false;
    script.whileOpen = [&] {
        script.whileOpen = nullptr;
        TBalloonWnd_Dialog_Form& balloon = *form->Balloon_S1->Dialog();
        // The first offer's balloon has had its moment: the second comes up in its place.
        balloon.findChild<QTimer*>("Timer_Hold")->stop();
        QMetaObject::invokeMethod(balloon.findChild<QTimer*>("Timer_Hold"), "timeout");
        Offered("t2");
        secondShown = BalloonShows("t2");
        QMetaObject::invokeMethod(balloon.findChild<QTimer*>("Timer_Settle"), "timeout");
        ClickThroughWindow(*balloon.Label1);
        for (int round = 0; round < 3; ++round)
            QApplication::processEvents();
    };
    form->MenuItem_ResponseTransferChatingClick();

    EXPECT_TRUE(secondShown);
    EXPECT_EQ(script.shown, std::vector<std::string>{"answer busy"});
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, kAnotherOfferOpen);
    EXPECT_EQ(agent.GetCurVisitor(), first);
    ASSERT_EQ(Sent(), std::vector<std::int32_t>{LM_U_CMD_ACCEPTTRANSFER});
    EXPECT_EQ(CommandAs<AcceptTransfer>(*sent[0]).visitorID, "t1");
    // The second offer still stands, to be answered in its turn.
    EXPECT_EQ(agent.FindVisitor("t2")->state, VISITOR_STATE_TRANSFERTOME);
}

// Whatever I do about the offering colleague's other chats, from one of them or from the offer itself (monitor her,
// stop, close her), and however the server answers, the offer keeps its notice on the balloon, its row in the
// history and its entry in the offered list, and a press on its notice still opens its answer.
TEST_F(OfferNoticesTest, AnOfferKeepsItsNoticeWhateverIDoAboutTheColleaguesOtherChats)
{
    // The rights to monitor and to close colleagues, as the login grants them.
    agent.GetMyOperator()->rights[1] = true;
    agent.GetMyOperator()->rights[2] = true;
    form->ApplyOperatorRights();
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    const struct
    {
        const char* name;
        const char* button;
        bool monitoring; // I monitor her before she offers me the chat
        bool fromOffer;  // the offer is current, not her other chat
        std::int32_t command;
    } paths[] = {
        {"monitoring her", "ToolButton_Monitor", false, false, LM_U_CMD_MONITOROPERATOR},
        {"ending my monitoring of her", "ToolButton_UnMonitor", true, false, LM_U_CMD_MONITOROPERATOR},
        {"closing her", "ToolButton_CloseOperator", false, false, LM_U_CMD_CLOSEOPERATOR},
        {"closing her from the offer", "ToolButton_CloseOperator", false, true, LM_U_CMD_CLOSEOPERATOR},
    };
    // OK to the question whether to close her.
    Platform::RecordingMessageBox boxes;
    int round = 0;
    for (const auto& path : paths) {
        for (const std::int32_t result : {1, 0}) {
            SCOPED_TRACE(std::string(path.name) + (result == 1 ? ", done" : ", failed"));
            const std::string n = std::to_string(++round);
            const std::u16string colleague = u"l" + Platform::Utf8ToUtf16(n);
            Colleague(Platform::Utf16ToUtf8(colleague), OPERATOR_STATUS_ONLINE)->name = u"林";
            const std::string other = "k" + n, offer = "t" + n;
            ChatBegins(other, colleague.c_str());
            agent.SetCurVisitor(agent.FindVisitor(other));
            if (path.monitoring) {
                agent.MonitorCurOperator();
                Answer(LM_U_CMD_MONITOROPERATOR, 1);
            }
            form->Balloon_S1->Dialog()->hide();
            Visitor* offered = Offered(offer, colleague);
            ASSERT_NE(offered, nullptr);
            ASSERT_TRUE(BalloonShows(offer));
            if (path.fromOffer)
                agent.SetCurVisitor(offered);
            sent.clear();

            auto* button = form->findChild<QToolButton*>(path.button);
            ASSERT_TRUE(button->isVisible());
            ASSERT_TRUE(button->isEnabled());
            ClickThroughWindow(*button);
            ASSERT_EQ(Sent(), std::vector<std::int32_t>{path.command});
            EXPECT_TRUE(BalloonShows(offer));
            Answer(path.command, result);
            QCoreApplication::sendPostedEvents();
            EXPECT_EQ(offered->state, VISITOR_STATE_TRANSFERTOME);
            EXPECT_TRUE(InHistory(offer));
            EXPECT_TRUE(Listed(offered));

            const std::size_t boxesBefore = boxes.Shown().size();
            script.shown.clear();
            PressPosted(offer);
            EXPECT_EQ(script.shown, std::vector<std::string>{"answer busy"});
            EXPECT_EQ(boxes.Shown().size(), boxesBefore) << "the press was told the offer is gone";
            sent.clear();
        }
    }
}

} // namespace
