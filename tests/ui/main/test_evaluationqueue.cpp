// The evaluation queue and the trusted visitor's signed page in the main window.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>

#include "app/appconfig.h"
#include "business/waitforevaluelist.h"
#include "crm/crmfixture.h"
#include "platform/fakemessagebox.h"
#include "platform/modalresult.h"
#include "ui/main/evaluationdialogs.h"
#include "ui/main/unitmainform.h"

namespace {

using namespace CRMTesting;
using Kelmaride::Quorlex::EvaluationDialogs;
using Kelmaride::Quorlex::TMainForm;
using Kelmaride::Quorlex::TWaitForEvalue;

// Answers the dialog at once; a hook runs while it is "open".
class ScriptedEvaluation : public EvaluationDialogs
{
public:
    int Evaluate(const TWaitForEvalue& item, int mode) override
    {
        opened.push_back(Platform::Utf16ToUtf8(item.chatID) + "/" + std::to_string(mode));
        if (whileOpen)
            whileOpen();
        return Platform::mrCancel;
    }
    std::vector<std::string> opened;
    std::function<void()> whileOpen;
};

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
            QCoreApplication::sendPostedEvents();
            return !form->FRefreshingWaitForEvalue;
        });
    }
    std::vector<std::string> Lines() const
    {
        std::vector<std::string> out;
        for (int i = 0; i < form->ComboBox_WaitForEvalue->count(); ++i)
            out.push_back(form->ComboBox_WaitForEvalue->itemText(i).toStdString());
        return out;
    }

    std::unique_ptr<TMainForm> form;
    ScriptedEvaluation* dialogs = nullptr;
};

TEST_F(EvaluationQueueTest, TheDialogOpensAfterTheHandlerAndASecondEndingOpensNone)
{
    AddVisitor("v1");
    AddVisitor("v2");
    dialogs->whileOpen = [&] { form->OnWaitForEvalueAddedImpl(ChatEnds("v2", "m2"), 1, true); };
    form->OnWaitForEvalueAddedImpl(ChatEnds("v1", "m1"), 1, true);
    // Not inside the handler that announced the chat.
    EXPECT_TRUE(dialogs->opened.empty());
    EXPECT_TRUE(Settled());
    EXPECT_EQ(dialogs->opened, (std::vector<std::string>{"m1/1"}));
    EXPECT_EQ(Lines(), (std::vector<std::string>{"等待我评估的访客(2)个", "与访客[v1]的谈话已结束，等待评估",
                                                 "与访客[v2]的谈话已结束，等待评估"}));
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
    EXPECT_EQ(dialogs->opened, (std::vector<std::string>{"m2/1"}));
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

} // namespace
