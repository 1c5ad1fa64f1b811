#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include "app/test_appconfig_fixture.h"
#include "business/activity.h"
#include "business/agentcommandfixture.h"
#include "business/blocklists.h"
#include "business/chatinfo.h"
#include "business/operator.h"
#include "business/visitor.h"
#include "comm/down/personinformation.h"
#include "comm/down/waitforacceptinfo.h"
#include "comm/http/httpglobal.h"
#include "comm/up/lmupcommand.h"
#include "platform/qt/qtuipump.h"
#include "platform/text.h"
#include "platform/thread.h"
#include "ui/main/unitmainform.h"
#include "ui/main/visitoractiondialogs.h"
#include "support/patience.h"

namespace MainFormTesting {

using namespace Kelmaride::Quorlex;

// Answers the action dialogs as a test tells it and records what they were shown.
class ScriptedDialogs : public VisitorActionDialogs
{
public:
    struct Script
    {
        int endAnswer = 0;
        TransferChoice transfer;
        TransferAnswer answer;
        std::vector<std::string> shown;
        std::vector<bool> questionnairePushed;
        // The file chosen to send; empty: the file dialog is cancelled.
        std::string file;
        // Runs while a dialog is open, as down-messages do.
        std::function<void()> whileOpen;
    };

    explicit ScriptedDialogs(Script& script) : script_(script) {}

    int ConfirmEnd(const std::string& text, const std::string&, int mode, bool pushed) override
    {
        script_.shown.push_back("end " + std::to_string(mode) + " " + text);
        WhileOpen();
        script_.questionnairePushed.push_back(pushed);
        return script_.endAnswer;
    }
    TransferChoice ChooseTransfer(BusinessAgent&, const std::u16string& visitorName, std::function<bool()>) override
    {
        script_.shown.push_back("transfer " + Kelmaride::Platform::Utf16ToUtf8(visitorName));
        WhileOpen();
        return script_.transfer;
    }
    // The scripted transfer dialog shows nothing to update.
    void ChatsChanged() override {}
    TransferAnswer AnswerTransfer(const std::string& reason, std::function<bool()>) override
    {
        script_.shown.push_back("answer " + reason);
        WhileOpen();
        return script_.answer;
    }

    std::string ChooseFile() override
    {
        script_.shown.push_back("file");
        WhileOpen();
        return script_.file;
    }

private:
    void WhileOpen() const
    {
        if (script_.whileOpen)
            script_.whileOpen();
    }

    Script& script_;
};

// The main window over an agent without threads: commands handed over are kept in `sent`; the action
// dialogs answer from `script`. My operator "me" handles chats and may block IP addresses.
class MainFormAgentTest : public AppConfigTest
{
protected:
    static constexpr std::size_t kChatRight = 0;
    static constexpr std::size_t kBlockIpRight = 20;

    using FormMaker = std::function<std::unique_ptr<TMainForm>(BusinessAgent&)>;

    // The window is made by the maker given; a plain TMainForm without one.
    explicit MainFormAgentTest(const FormMaker& makeForm = {})
    {
        MakeFolder("data/chat");
        Start();
        agent.SetMyOperatorServerID("me");
        agent.EnterMyOperator();
        // Rights that show the visitor menu's chat and block items.
        agent.GetMyOperator()->rights[kChatRight] = true;
        agent.GetMyOperator()->rights[kBlockIpRight] = true;
        form = makeForm ? makeForm(agent) : std::make_unique<TMainForm>(nullptr, &agent);
        form->SetActionDialogs(std::make_unique<ScriptedDialogs>(script));
        // The trusted page's address is asked two seconds after the window is made: on a slow machine
        // that request would land among the commands a test counts.
        form->findChild<QTimer*>("Timer_GetTrusfulURL")->stop();
    }
    ~MainFormAgentTest() override
    {
        form.reset();
        IPPrevent::GetInstance().ClearForTests();
        VIDPrevent::GetInstance().ClearForTests();
        sent.clear();
    }

    Visitor* Arrive(const std::string& id, int state, bool withChat = false, Operator* chatOperator = nullptr)
    {
        Visitor* visitor = agent.AddVisitor(std::make_unique<Visitor>(id));
        visitor->ip = "10.0.0." + std::to_string(agent.GetVisitors().size());
        agent.OnVisitorAdded(visitor);
        if (withChat) {
            Operator* op = chatOperator != nullptr ? chatOperator : agent.GetMyOperator();
            chats.push_back(std::make_unique<ChattingActivity>(0, visitor, op, false));
            visitor->currentChat = chats.back().get();
        }
        agent.SetVisitorState(visitor, state);
        return visitor;
    }
    Operator* Colleague(const std::string& id, std::int32_t status, std::int32_t type = OPERATOR_TYPE_NORMAL)
    {
        auto op = std::make_unique<Operator>(Kelmaride::Platform::Utf8ToUtf16(id));
        op->status = status;
        op->type = type;
        return agent.AddOperator(std::move(op));
    }
    // The server starts the visitor's chat with the operator named, or hands it to her; a chat ID given
    // tells a new chat of the visitor's from the one handed on.
    void ChatBegins(const std::string& id, const char16_t* operatorId, const std::u16string& chatId = {})
    {
        auto chat = std::make_unique<ChaterInfo>();
        chat->vid = Kelmaride::Platform::Utf8ToUtf16(id);
        chat->vna = chat->vid;
        chat->vtp = 3;
        chat->oid = operatorId;
        chat->mid = chatId.empty() ? u"M" + chat->vid : chatId;
        agent.LMDownMessageHandler(std::move(chat));
    }
    void Leaves(const std::string& id, std::int32_t ptp)
    {
        auto left = std::make_unique<PersonLogoutOrNotExistInfo>();
        left->id = id;
        left->ptp = ptp;
        agent.LMDownMessageHandler(std::move(left));
    }
    std::vector<std::int32_t> Sent() const
    {
        std::vector<std::int32_t> numbers;
        for (const auto& command : sent)
            numbers.push_back(command->command);
        return numbers;
    }
    // Runs the window's events until done() holds; false when it never does.
    bool PumpUntil(const std::function<bool()>& done) const
    {
        const auto deadline = std::chrono::steady_clock::now() + kEventPatience;
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        return true;
    }
    bool Enabled(const char* button) const { return form->findChild<QToolButton*>(button)->isEnabled(); }
    bool ItemEnabled(const char* item) const { return form->findChild<QAction*>(item)->isEnabled(); }

    Kelmaride::Net::HttpGlobal http;
    Kelmaride::Platform::UiThread ui;
    Kelmaride::Platform::QtUiPump pump{ui};
    std::vector<std::unique_ptr<LMUpMessage>> sent;
    bool refuse = false;
    std::vector<std::unique_ptr<ChattingActivity>> chats;
    BusinessAgent agent{[this](BusinessAgent&) {
        return std::make_unique<AgentCommandTesting::RecordingController>(sent, refuse);
    }};
    ScriptedDialogs::Script script;
    std::unique_ptr<TMainForm> form;
};


} // namespace MainFormTesting
