#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "app/test_appconfig_fixture.h"
#include "business/agentcommandfixture.h"
#include "business/chatinfo.h"
#include "business/operator.h"
#include "comm/up/lmupcommand.h"
#include "platform/messagebox.h"
#include "platform/qt/qtuipump.h"
#include "platform/thread.h"

// An agent without threads for the favourites and files dialogs: what they send is kept in `sent`,
// answers are fed back by hand, message boxes are recorded and answered with `answer`.
class CannedDialogTest : public AppConfigTest
{
protected:
    CannedDialogTest()
    {
        Start();
        agent.SetMyOperatorServerID("me");
        agent.EnterMyOperator();
    }
    ~CannedDialogTest() override { sent.clear(); }

    template <class Message> void Hold(const char16_t* xml)
    {
        auto message = std::make_unique<Message>();
        message->LoadFromXml(xml);
        agent.LMDownMessageHandler(std::move(message));
    }

    std::vector<std::int32_t> Sent() const
    {
        std::vector<std::int32_t> numbers;
        for (const auto& command : sent)
            numbers.push_back(command != nullptr ? command->command : 0);
        return numbers;
    }

    // The last command of the number that is still unanswered.
    template <class Command = Kelmaride::Quorlex::LMUpMessage> Command* Last(std::int32_t command)
    {
        for (auto each = sent.rbegin(); each != sent.rend(); ++each) {
            if (*each != nullptr && (*each)->command == command)
                return static_cast<Command*>(each->get());
        }
        return nullptr;
    }

    void Answer(std::int32_t command, std::int32_t result)
    {
        for (auto each = sent.rbegin(); each != sent.rend(); ++each) {
            if (*each != nullptr && (*each)->command == command) {
                agent.LMUpResponseHander(std::make_unique<Kelmaride::Quorlex::LMUpResponse>(std::move(*each), result));
                return;
            }
        }
        FAIL() << "no command " << command;
    }

    std::vector<std::u16string> Boxes() const
    {
        std::vector<std::u16string> texts;
        for (const auto& request : shown)
            texts.push_back(request.text);
        return texts;
    }

    Kelmaride::Platform::UiThread ui;
    Kelmaride::Platform::QtUiPump pump{ui};
    std::vector<std::unique_ptr<Kelmaride::Quorlex::LMUpMessage>> sent;
    bool refuse = false;
    Kelmaride::Quorlex::BusinessAgent agent{[this](Kelmaride::Quorlex::BusinessAgent&) {
        return std::make_unique<AgentCommandTesting::RecordingController>(sent, refuse);
    }};
    int answer = Kelmaride::Platform::IDOK;
    // Runs once while the next box is open, as server messages do during its nested event loop.
    std::function<void()> whileOpen;
    // Answers with whatever `answer` holds when the box comes.
    class Answering : public Kelmaride::Platform::MessageBoxPort
    {
    public:
        explicit Answering(CannedDialogTest& test) : test_(test), previous_(Kelmaride::Platform::InstallMessageBoxPort(this)) {}
        ~Answering() override { Kelmaride::Platform::InstallMessageBoxPort(previous_); }
        int Show(const Kelmaride::Platform::MessageBoxRequest& request) override
        {
            test_.shown.push_back(request);
            if (auto run = std::exchange(test_.whileOpen, nullptr))
                run();
            return test_.answer;
        }

    private:
        CannedDialogTest& test_;
        Kelmaride::Platform::MessageBoxPort* previous_;
    };
    std::vector<Kelmaride::Platform::MessageBoxRequest> shown;
    Answering box{*this};
};
