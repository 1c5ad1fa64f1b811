// Chats offered to me by a colleague, against the demo site of the chat simulator: the list of
// offers holds a chat exactly while it is offered, whether I accept it or the colleague takes it back.
#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

#include "business/chatinfo.h"
#include "business/visitor.h"
#include "comm/up/lmupcommanddefine.h"
#include "platform/fakemessagebox.h"
#include "tools/chatsim/demosite.h"
#include "ui/chat/unitaccepttransferchatform.h"
#include "ui/main/unitmainform.h"
#include "ui/main/visitoractiondialogs.h"
#include "mainformsitefixture.h"
#include "windowinput.h"

namespace {

using namespace std::chrono_literals;
namespace Quorlex = Kelmaride::Quorlex;
namespace ChatSim = Kelmaride::ChatSim;

// A left press and release in the middle of the button, as the operator clicks.
void Click(QWidget* button)
{
    const QPointF centre = QRectF(button->rect()).center();
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
        QMouseEvent event(type, centre, button->mapToGlobal(centre), Qt::LeftButton, held, Qt::NoModifier);
        QApplication::sendEvent(button, &event);
    }
}

class TransferOffersLoopbackTest : public MainFormTesting::MainFormSiteTest
{
protected:
    void SetUp() override { SetUpSite(); }

    int Offers() const { return form->ComboBox_TransferChat->count() - 1; }
    std::string Header() const { return form->ComboBox_TransferChat->itemText(0).toStdString(); }

    // Steps the site until the window shows `wanted` offers; false when it never does within `steps`.
    bool StepUntilOffers(int wanted, int steps)
    {
        for (int step = 0; step < steps; ++step) {
            site->Step();
            if (PumpUntil([&] { return Offers() == wanted; }, 100ms))
                return true;
        }
        return false;
    }

    // The visitor offered to me, when it is the one the list's entry stands for.
    Quorlex::Visitor* Offered() const
    {
        for (const auto& [id, visitor] : agent->GetVisitors())
            if (visitor->state == Quorlex::VISITOR_STATE_TRANSFERTOME &&
                form->ComboBox_TransferChat->itemData(1).value<void*>() == visitor.get())
                return visitor.get();
        return nullptr;
    }

};

TEST_F(TransferOffersLoopbackTest, AnOfferStaysListedOnlyWhileItIsOffered)
{
    constexpr int kStepsToNextOffer = ChatSim::DemoSite::kStepsBetweenOffers + 1;

    // Accepted: off the list at once, and the chat is mine.
    ASSERT_TRUE(StepUntilOffers(1, kStepsToNextOffer));
    Quorlex::Visitor* accepted = Offered();
    ASSERT_NE(accepted, nullptr);
    const std::string acceptedId = accepted->visitorID;
    // The entry names the visitor and the colleague offering the chat.
    EXPECT_EQ(form->ComboBox_TransferChat->itemText(1).toStdU16String(),
              u"访客" + accepted->GetDisplayName() + u"与李娜");
    agent->SetCurVisitor(accepted);
    script.answer = {true, true, false, ""};
    auto* answer = form->findChild<QToolButton*>("ToolButtonAcceptTransferChating");
    ASSERT_TRUE(answer->isEnabled());
    Click(answer);
    ASSERT_EQ(script.shown.size(), 1u);
    EXPECT_EQ(Offers(), 0);
    EXPECT_TRUE(PumpUntil([&] {
        const Quorlex::Visitor* visitor = agent->FindVisitor(acceptedId);
        return visitor && visitor->state == Quorlex::VISITOR_STATE_CHATWITHME;
    }));
    EXPECT_EQ(Offers(), 0);

    // Left unanswered: the colleague takes it back and it leaves the list.
    ASSERT_TRUE(StepUntilOffers(1, kStepsToNextOffer));
    for (int step = 0; step < ChatSim::DemoSite::kStepsOfferOpen; ++step)
        site->Step();
    EXPECT_TRUE(PumpUntil([&] { return Offers() == 0; }));
    EXPECT_EQ(Header(), "未处理的对话传送请求(0)个");
}

// The colleague takes the offer back while I am answering it: the open dialog says so and leaves only
// Cancel, and no answer reaches the server.
TEST_F(TransferOffersLoopbackTest, AnOfferTakenBackWhileItIsBeingAnsweredSaysSoAndSendsNothing)
{
    using Quorlex::TAcceptTransferChatForm;
    constexpr int kStepsToNextOffer = ChatSim::DemoSite::kStepsBetweenOffers + 1;
    ASSERT_TRUE(StepUntilOffers(1, kStepsToNextOffer));
    Quorlex::Visitor* offered = Offered();
    ASSERT_NE(offered, nullptr);
    const std::string offeredId = offered->visitorID;
    agent->SetCurVisitor(offered);
    form->SetActionDialogs(Quorlex::MakeVisitorActionDialogs());
    const auto dialog = [] { return qobject_cast<TAcceptTransferChatForm*>(QApplication::activeModalWidget()); };
    // Bounded: on a dialog that never learns of it, the script goes on and Cancel still ends the dialog.
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    const auto late = [&] { return std::chrono::steady_clock::now() > deadline; };

    Kelmaride::Platform::RecordingMessageBox boxes;
    QString notice;
    bool okEnabled = true;
    bool openAfterOk = false;
    MainFormTesting::TimedScript script;
    script.Until([&] { return dialog() != nullptr && dialog()->isVisible(); });
    script.Then([&] {
        for (int step = 0; step < ChatSim::DemoSite::kStepsOfferOpen; ++step)
            site->Step();
    });
    script.Until([&] {
        const Quorlex::Visitor* visitor = agent->FindVisitor(offeredId);
        return (visitor != nullptr && visitor->state != Quorlex::VISITOR_STATE_TRANSFERTOME) || late();
    });
    script.Until([&] { return dialog() == nullptr || dialog()->Label_OfferWithdrawn->isVisible() || late(); });
    script.Then([&] {
        if (dialog() == nullptr)
            return;
        notice = dialog()->Label_OfferWithdrawn->text();
        okEnabled = dialog()->Button1->isEnabled();
        MainFormTesting::ClickThroughWindow(*dialog()->Button1);
    });
    script.Then([&] {
        openAfterOk = dialog() != nullptr;
        if (openAfterOk)
            MainFormTesting::ClickThroughWindow(*dialog()->Button2);
    });
    script.Start();
    Click(form->findChild<QToolButton*>("ToolButtonAcceptTransferChating"));
    EXPECT_TRUE(PumpUntil([&] { return script.Done(); }));

    EXPECT_EQ(notice.toStdU16String(), TAcceptTransferChatForm::OfferWithdrawnText());
    EXPECT_FALSE(okEnabled);
    EXPECT_TRUE(openAfterOk) << "OK closed the dialog of an offer that was gone";
    EXPECT_EQ(dialog(), nullptr);
    EXPECT_EQ(RequestsOf(Quorlex::LM_U_CMD_ACCEPTTRANSFER), 0u);
    EXPECT_TRUE(boxes.Shown().empty());
}

} // namespace
