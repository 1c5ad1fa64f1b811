// Answers to up-commands and a colleague's refusal come back while the server's news goes on: the visitor
// ends her chat and starts another, a colleague picks her, her chat passes on. What comes back applies only
// to the chat it was about, and puts a state back only while the visitor stands as the command left her.
#include <algorithm>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "business/blocklists.h"
#include "comm/down/chatertooperatormsg.h"
#include "comm/down/tracinginfo.h"
#include "comm/down/transferchatinfo.h"
#include "support/tempfolder.h"
#include "dispatchfixture.h"

namespace {

using namespace DispatchTesting;
using Quorlex::Visitor;
using Strings = std::vector<std::string>;

class LateAnswersTest : public DispatchTest
{
protected:
    static std::u16string Wide(const std::string& text) { return Platform::Utf8ToUtf16(text); }

    // The visitor browses the site.
    Visitor* Browsing(const std::string& id)
    {
        Deliver(Surfing(Wide(id).c_str()));
        return agent.FindVisitor(id);
    }
    void ChatBegins(const std::string& id, const char16_t* operatorId, const std::string& chatId)
    {
        Deliver(Chat(Wide(id).c_str(), operatorId, Wide(chatId).c_str()));
    }
    void ChatEnds(const std::string& id) { Deliver(Leaves(id.c_str(), 2)); }
    void Offered(const std::string& id, const std::string& by = "op2")
    {
        auto offer = Make<Quorlex::TransferChatInfo>();
        offer->oid = Wide(by);
        offer->vid = Wide(id);
        offer->content = u"please";
        Deliver(std::move(offer));
    }
    void TransferRefused(const std::string& id, std::int64_t time = kTime)
    {
        auto refusal = Make<Quorlex::RefuseTransferInfo>(time);
        refusal->vid = id;
        refusal->content = "busy";
        Deliver(std::move(refusal));
    }

    // The answer to the first command of the number that is out.
    void Answer(std::int32_t number, std::int32_t result, const std::string& answer = {})
    {
        const auto found = std::find_if(sent.begin(), sent.end(), [&](const auto& c) { return c->command == number; });
        ASSERT_NE(found, sent.end()) << "no command " << number << " is out";
        Respond(static_cast<std::size_t>(found - sent.begin()), result, answer);
    }

    // The lines of all the visitor's chats, ended and current, that contain the text.
    static std::size_t LinesWith(const Visitor& visitor, const std::u16string& text)
    {
        std::vector<const Quorlex::ChattingActivity*> all(visitor.finishedChats.begin(), visitor.finishedChats.end());
        if (visitor.currentChat)
            all.push_back(visitor.currentChat);
        std::size_t count = 0;
        for (const auto* chat : all) {
            for (const auto& item : chat->GetItems())
                count += Contains(item.html, text) ? 1 : 0;
        }
        return count;
    }

    // The lines of one chat that contain the text.
    static std::size_t LinesIn(const Quorlex::ChattingActivity& chat, const std::u16string& text)
    {
        return static_cast<std::size_t>(std::count_if(chat.GetItems().begin(), chat.GetItems().end(),
                                                      [&](const auto& item) { return Contains(item.html, text); }));
    }
    // The visitor's chat of that ID that was mine, ended or current: the one a command was written in.
    const Quorlex::ChattingActivity* MyChat(const Visitor& visitor, const std::string& chatId) const
    {
        std::vector<const Quorlex::ChattingActivity*> all(visitor.finishedChats.begin(), visitor.finishedChats.end());
        all.push_back(visitor.currentChat);
        for (const auto* chat : all) {
            if (chat && chat->chatID == Wide(chatId) && chat->chatOperator == agent.GetMyOperator())
                return chat;
        }
        return nullptr;
    }
    // At each refresh of the chat view, how many lines with the text the visitor's chats then held.
    void WatchView(const Visitor* visitor, const std::u16string& text)
    {
        seen = 0;
        agent.OnCurChattingListChanged = [this, visitor, text] { seen = LinesWith(*visitor, text); };
    }

    // The steps of the tables: what stands before, what happens meanwhile, the answer.
    using Step = std::function<void(const std::string&)>;
    Step Answers(std::int32_t number, std::int32_t result)
    {
        return [=, this](const std::string&) { Answer(number, result); };
    }
    const Step nothing = [](const std::string&) {};
    const Step browsing = [this](const std::string& id) { Browsing(id); };
    const Step waiting = [this](const std::string& id) {
        Browsing(id);
        Deliver(Waiting(Wide(id).c_str()));
    };
    const Step withMe = [this](const std::string& id) {
        Browsing(id);
        ChatBegins(id, u"me", id + "-first");
    };
    const Step offered = [this](const std::string& id) {
        Browsing(id);
        ChatBegins(id, u"op2", id + "-first");
        Offered(id);
    };

    // What may befall the chat a command was sent in before the command leaves or its answer comes.
    struct Meanwhile
    {
        const char* name;
        std::function<void(const std::string&)> happen;
        bool stands;         // the chat the command was sent in is still my chat
        const char16_t* why; // else what a send held back says of it
    };
    std::vector<Meanwhile> Meanwhiles()
    {
        const char16_t* ended = u"（对话已结束，未发出）";
        const char16_t* passed = u"（对话已转给Olga，未发出）";
        return {
            {"nothing", [](const std::string&) {}, true, u""},
            {"she ended the chat and began a new one with me",
             [this](const std::string& id) {
                 ChatEnds(id);
                 ChatBegins(id, u"me", id + "-second");
             },
             false, ended},
            {"her chat passed to a colleague", [this](const std::string& id) { ChatBegins(id, u"op2", id + "-first"); },
             false, passed},
            {"the colleague accepted my transfer",
             [this](const std::string& id) {
                 agent.TransferChat(id, "op2", "busy");
                 ChatBegins(id, u"op2", id + "-first");
             },
             false, passed},
            {"she ended the chat", [this](const std::string& id) { ChatEnds(id); }, false, ended},
            {"the connection was lost and her chat ended before the re-login",
             [this](const std::string& id) {
                 agent.OnConnectionLost();
                 agent.OnConnectionRestored();
                 ChatEnds(id);
             },
             false, ended},
        };
    }
    // The visitor, current, in her first chat with me, where a page push may leave.
    Visitor* InFirstChat(const std::string& id)
    {
        Visitor* visitor = Browsing(id);
        ChatBegins(id, u"me", id + "-first");
        agent.SetCurVisitor(visitor);
        clock.Advance(6000);
        return visitor;
    }
    // A small file to push.
    std::string SmallFile()
    {
        const std::string path = files / "a.txt";
        std::ofstream(path) << "x";
        return path;
    }

    std::size_t Fired(const std::string& event)
    {
        const Strings fired = events.Take();
        return static_cast<std::size_t>(std::count(fired.begin(), fired.end(), event));
    }

    TempFolder files;
    std::size_t seen = 0;
};

// The answer to my message, a page push, a file or a capture I sent writes its line into the chat it was sent
// in, also once that chat ended or passed to a colleague (the operator reads it there among her ended chats),
// and into no other: not the visitor's next chat with me, not the colleague's who took it over.
TEST_F(LateAnswersTest, AnAnswerWritesItsLineIntoTheChatItsCommandWasSentInAndNoOther)
{
    const std::string path = SmallFile();
    struct Path
    {
        const char* name;
        std::function<void(Visitor*)> send;
        std::int32_t command;
        std::int32_t result;
        const char16_t* line;
    };
    const Path paths[] = {
        {"message failed",
         [&](Visitor* v) {
             agent.SetOneTimeID("1");
             agent.SendMsg(v, u"the old text", "the old text");
         },
         Quorlex::LM_U_CMD_SENDMSG, 0, u"消息发送失败:"},
        {"page push failed",
         [&](Visitor*) {
             agent.SetOneTimeID("1");
             agent.Push(u"http://old/page");
         },
         Quorlex::LM_U_CMD_PUSH, 0, u"页面推送失败"},
        {"file sent", [&](Visitor* v) { agent.PushFileToVisitor(v->visitorID, path); }, Quorlex::LM_U_CMD_PUSHFILE, 1,
         u"传送文件a.txt完成"},
        {"file failed", [&](Visitor* v) { agent.PushFileToVisitor(v->visitorID, path); }, Quorlex::LM_U_CMD_PUSHFILE,
         0, u"传送文件a.txt失败"},
        {"capture sent", [&](Visitor* v) { agent.PushCapturePicture(Quorlex::ChatNote::Of(*v), path); },
         Quorlex::LM_U_CMD_PUSHFILE, 1, u"传送截屏图片文件a.txt完成"},
        {"capture failed", [&](Visitor* v) { agent.PushCapturePicture(Quorlex::ChatNote::Of(*v), path); },
         Quorlex::LM_U_CMD_PUSHFILE, 0, u"传送截屏图片文件a.txt失败"},
    };
    int round = 0;
    for (const Path& p : paths) {
        for (const Meanwhile& m : Meanwhiles()) {
            SCOPED_TRACE(std::string(p.name) + ", " + m.name);
            const std::string id = "v" + std::to_string(++round);
            Visitor* visitor = InFirstChat(id);
            sent.clear();
            p.send(visitor);
            m.happen(id);
            WatchView(visitor, p.line);
            Answer(p.command, p.result);
            const Quorlex::ChattingActivity* sentIn = MyChat(*visitor, id + "-first");
            ASSERT_NE(sentIn, nullptr);
            EXPECT_EQ(LinesWith(*visitor, p.line), 1u);
            EXPECT_TRUE(Contains(sentIn->GetItems().back().html, p.line));
            EXPECT_EQ(seen, 1u) << "the view is told";
        }
    }
}

// A message, page push, file, capture or stored file waits for its turn (the one-time ID, the chain's rest)
// and leaves only while the chat it was sent in stands and is mine: never into her next chat with me, nor a
// colleague's who took it over. One that does not leave is told at once, in the chat it was written in and in
// no other, by its failure line with the reason; a file's "sending" line is followed by it.
TEST_F(LateAnswersTest, ACommandWaitingForItsTurnLeavesOnlyWhileItsChatStandsAndElseSaysSoThere)
{
    const std::string path = SmallFile();
    struct Path
    {
        const char* name;
        std::function<void(Visitor*)> send;
        std::int32_t command;
        const char16_t* line; // as its failure writes it
    };
    const Path paths[] = {
        {"message", [&](Visitor* v) { agent.SendMsg(v, u"the old text", "the old text"); }, Quorlex::LM_U_CMD_SENDMSG,
         u"消息发送失败:<span style='font-size:11pt;'>the old text</span>"},
        {"page push", [&](Visitor*) { agent.Push(u"http://old/page"); }, Quorlex::LM_U_CMD_PUSH, u"页面推送失败"},
        {"file", [&](Visitor* v) { agent.PushFileToVisitor(v->visitorID, path); }, Quorlex::LM_U_CMD_PUSHFILE,
         u"传送文件a.txt失败"},
        {"capture", [&](Visitor* v) { agent.PushCapturePicture(Quorlex::ChatNote::Of(*v), path); },
         Quorlex::LM_U_CMD_PUSHFILE, u"传送截屏图片文件a.txt失败"},
        {"stored file", [&](Visitor* v) { agent.SendFreUFile("2", v->visitorID, "f1", "a.txt", 1); },
         Quorlex::LM_U_CMD_SENDFREUFILE, u"常用文件a.txt未能发送给访客"},
    };
    int round = 0;
    for (const Path& p : paths) {
        for (const Meanwhile& m : Meanwhiles()) {
            SCOPED_TRACE(std::string(p.name) + ", " + m.name);
            const std::string id = "v" + std::to_string(++round);
            Visitor* visitor = InFirstChat(id);
            // No ID is held and one is on its way: every queue waits for it.
            agent.SetOneTimeID("");
            agent.GetRandomID();
            p.send(visitor);
            const std::size_t written = visitor->currentChat->GetItems().size();
            WatchView(visitor, p.line);
            m.happen(id);
            // Told before the ID comes, however long that takes.
            const Quorlex::ChattingActivity* sentIn = MyChat(*visitor, id + "-first");
            ASSERT_NE(sentIn, nullptr);
            const std::size_t told = m.stands ? 0 : 1;
            EXPECT_EQ(LinesWith(*visitor, p.line), told);
            EXPECT_EQ(LinesIn(*sentIn, p.line), told);
            EXPECT_EQ(seen, told) << "the view is told";
            if (!m.stands) {
                ASSERT_GT(sentIn->GetItems().size(), written);
                const std::u16string& last = sentIn->GetItems().back().html;
                EXPECT_TRUE(Contains(last, p.line) && Contains(last, m.why)) << Platform::Utf16ToUtf8(last);
            }
            Answer(Quorlex::LM_U_CMD_GETRANDOMID, 1, "77");
            const auto left =
                std::count_if(sent.begin(), sent.end(), [&](const auto& c) { return c->command == p.command; });
            EXPECT_EQ(left, m.stands ? 1 : 0);
            EXPECT_EQ(LinesWith(*visitor, p.line), told) << "told once";
            while (!sent.empty()) // the chain rests for the next round
                Respond(0, 1, "78");
        }
    }
}

// One poll may end the chat a command waits in and give it back: the command is judged on what the whole poll
// left (and, when its turn comes amid a poll, waits for the poll's end), never between the messages of one poll.
TEST_F(LateAnswersTest, AWaitingCommandIsJudgedOnWhatTheWholePollLeft)
{
    const std::string path = SmallFile();
    struct Path
    {
        const char* name;
        std::function<void(Visitor*)> send;
        std::int32_t command;
        const char16_t* line;
    };
    const Path paths[] = {
        {"message", [&](Visitor* v) { agent.SendMsg(v, u"the old text", "the old text"); }, Quorlex::LM_U_CMD_SENDMSG,
         u"消息发送失败:"},
        {"page push", [&](Visitor*) { agent.Push(u"http://old/page"); }, Quorlex::LM_U_CMD_PUSH, u"页面推送失败"},
        {"file", [&](Visitor* v) { agent.PushFileToVisitor(v->visitorID, path); }, Quorlex::LM_U_CMD_PUSHFILE,
         u"传送文件a.txt失败"},
        {"stored file", [&](Visitor* v) { agent.SendFreUFile("2", v->visitorID, "f1", "a.txt", 1); },
         Quorlex::LM_U_CMD_SENDFREUFILE, u"常用文件a.txt未能发送给访客"},
    };
    using Message = std::function<std::unique_ptr<Quorlex::LMDownMessage>(const std::string&)>;
    const Message browses = [&](const std::string& id) { return Surfing(Wide(id).c_str()); };
    const Message waits = [&](const std::string& id) { return Waiting(Wide(id).c_str()); };
    const Message ends = [&](const std::string& id) { return Leaves(id.c_str(), 2); };
    const Message says = [&](const std::string& id) { return Says(Wide(id).c_str(), u"hi"); };
    const auto chat = [&](const char16_t* op, const std::string& suffix) -> Message {
        return [=, this](const std::string& id) { return Chat(Wide(id).c_str(), op, Wide(id + suffix).c_str()); };
    };
    const char16_t* ended = u"（对话已结束，未发出）";
    const char16_t* passed = u"（对话已转给Olga，未发出）";
    struct Case
    {
        const char* name;
        std::vector<std::vector<Message>> polls;
        bool relogin; // the connection was lost and came back before the polls
        bool stands;  // the chat the command was sent in stands as mine once the polls are applied
        const char16_t* why;
    };
    const Case cases[] = {
        {"the re-login's replay gives it back", {{browses, waits, chat(u"me", "-first")}}, true, true, u""},
        {"ended and given back in one poll", {{ends, browses, chat(u"me", "-first")}}, false, true, u""},
        {"ended and given back in the next poll", {{ends, browses}, {chat(u"me", "-first")}}, false, false, ended},
        {"ended and begun again under a new ID in one poll", {{waits, chat(u"me", "-second")}}, false, false, ended},
        {"ended and given to a colleague in one poll", {{waits, chat(u"op2", "-first")}}, false, false, passed},
        {"ended in a poll that gives nothing back", {{ends, says}}, false, false, ended},
    };
    int round = 0;
    for (const Path& p : paths) {
        for (const Case& c : cases) {
            for (const bool idAmid : {false, true}) {
                SCOPED_TRACE(std::string(p.name) + ", " + c.name + (idAmid ? ", the ID amid the first poll" : ""));
                const std::string id = "p" + std::to_string(++round);
                Visitor* visitor = InFirstChat(id);
                const Quorlex::ChatNote first = Quorlex::ChatNote::Of(*visitor);
                bool answered = false;
                agent.SetOneTimeID("");
                agent.GetRandomID();
                p.send(visitor);
                if (c.relogin) {
                    agent.OnConnectionLost();
                    agent.OnConnectionRestored();
                }
                for (std::size_t poll = 0; poll < c.polls.size(); ++poll) {
                    const std::vector<Message>& messages = c.polls[poll];
                    for (std::size_t i = 0; i < messages.size(); ++i) {
                        std::unique_ptr<Quorlex::LMDownMessage> message = messages[i](id);
                        message->pollGoesOn = i + 1 < messages.size();
                        Deliver(std::move(message));
                        // The ID comes while the poll has left the chat ended, and more of the poll follows.
                        if (idAmid && !answered && poll == 0 && !agent.FindNotedChat(first)) {
                            answered = true;
                            Answer(Quorlex::LM_U_CMD_GETRANDOMID, 1, "77");
                            EXPECT_EQ(std::count_if(
                                          sent.begin(), sent.end(),
                                          [&](const auto& sentCommand) { return sentCommand->command == p.command; }),
                                      0)
                                << "left amid the poll, while its chat stood ended";
                        }
                    }
                }
                EXPECT_EQ(answered, idAmid);
                if (!answered)
                    Answer(Quorlex::LM_U_CMD_GETRANDOMID, 1, "77");
                const auto left = std::count_if(sent.begin(), sent.end(), [&](const auto& sentCommand) {
                    return sentCommand->command == p.command;
                });
                EXPECT_EQ(left, c.stands ? 1 : 0);
                const Quorlex::ChattingActivity* sentIn = MyChat(*visitor, id + "-first");
                ASSERT_NE(sentIn, nullptr);
                EXPECT_EQ(LinesWith(*visitor, p.line), c.stands ? 0u : 1u);
                if (!c.stands) {
                    EXPECT_EQ(LinesIn(*sentIn, p.line), 1u);
                    EXPECT_EQ(LinesIn(*sentIn, c.why), 1u);
                }
                EXPECT_EQ(agent.QueuedCommandCount(), 0u);
                while (!sent.empty()) // the chain rests for the next round
                    Respond(0, 1, "78");
            }
        }
    }
}

// The answer to the view of the visitor's typing and to my transfer marks the chat they were sent for, never
// her next chat with me.
TEST_F(LateAnswersTest, AnAnswerMarksOnlyTheChatItsCommandWasSentFor)
{
    Visitor* visitor = Browsing("v1");
    ChatBegins("v1", u"me", "m1");
    agent.SetCurVisitor(visitor);
    agent.SetViewInstantTyping(true);
    agent.TransferChat("op2", "busy");
    ChatEnds("v1");
    ChatBegins("v1", u"me", "m2");
    Answer(Quorlex::LM_U_CMD_SETVIEWINSTANTTYPING, 1);
    Answer(Quorlex::LM_U_CMD_TRANSFERCHAT, 1);
    EXPECT_FALSE(visitor->currentChat->viewInstantTyping);
    EXPECT_EQ(visitor->currentChat->transferSource, nullptr);
    EXPECT_EQ(visitor->currentChat->transferTarget, nullptr);
    EXPECT_EQ(visitor->state, Quorlex::VISITOR_STATE_CHATWITHME);

    // In the chat they were sent for, they hold.
    agent.SetViewInstantTyping(true);
    agent.TransferChat("op2", "busy");
    Answer(Quorlex::LM_U_CMD_SETVIEWINSTANTTYPING, 1);
    Answer(Quorlex::LM_U_CMD_TRANSFERCHAT, 1);
    EXPECT_TRUE(visitor->currentChat->viewInstantTyping);
    EXPECT_EQ(visitor->currentChat->transferSource, agent.GetMyOperator());
    EXPECT_EQ(visitor->currentChat->transferTarget, olga);

    // A second transfer that fails leaves the mark of the one the server took.
    agent.TransferChat("op2", "again");
    Answer(Quorlex::LM_U_CMD_TRANSFERCHAT, 0);
    EXPECT_EQ(visitor->currentChat->transferTarget, olga);
}

// A colleague's refusal is shown with the colleague its chat names as the target of my transfer: only the one
// the server took for the transfer refused, never one of an earlier transfer that ended.
TEST_F(LateAnswersTest, ARefusalNamesTheColleagueOfItsOwnTransferOrNobody)
{
    Quorlex::Operator* boris = AddOperator("op3", u"Boris");
    const auto transfer = [&](const std::string& id, const std::string& to) { agent.TransferChat(id, to, "busy"); };
    const auto taken = [&] { Answer(Quorlex::LM_U_CMD_TRANSFERCHAT, 1); };
    struct Case
    {
        const char* name;
        std::function<void(const std::string&)> before;
        const Quorlex::Operator* named;
    };
    const Case cases[] = {
        {"before the server took it", [&](const std::string& id) { transfer(id, "op2"); }, nullptr},
        {"after the server took it",
         [&](const std::string& id) {
             transfer(id, "op2");
             taken();
         },
         olga},
        {"of a second transfer, after the first was taken and refused",
         [&](const std::string& id) {
             transfer(id, "op2");
             taken();
             TransferRefused(id, kTime - 1000);
             sent.clear();
             transfer(id, "op3");
         },
         nullptr},
        {"after a second transfer to another colleague left",
         [&](const std::string& id) {
             transfer(id, "op2");
             taken();
             sent.clear();
             transfer(id, "op3");
         },
         nullptr},
        {"after a second transfer to another colleague was refused by the server",
         [&](const std::string& id) {
             transfer(id, "op2");
             taken();
             sent.clear();
             transfer(id, "op3");
             Answer(Quorlex::LM_U_CMD_TRANSFERCHAT, 0);
         },
         olga},
        {"after the second transfer was taken",
         [&](const std::string& id) {
             transfer(id, "op2");
             taken();
             sent.clear();
             transfer(id, "op3");
             taken();
         },
         boris},
    };
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string id = "v" + std::to_string(++round);
        withMe(id);
        Visitor* visitor = agent.FindVisitor(id);
        sent.clear();
        c.before(id);
        bool told = false;
        const Quorlex::Operator* named = nullptr;
        agent.OnMyTransferRefused = [&](Visitor* v, const std::string&) {
            told = true;
            named = v && v->currentChat ? v->currentChat->transferTarget : nullptr;
        };
        TransferRefused(id);
        ASSERT_TRUE(told);
        EXPECT_EQ(named, c.named);
        EXPECT_EQ(visitor->state, Quorlex::VISITOR_STATE_CHATWITHME);
        agent.OnMyTransferRefused = nullptr;
        sent.clear();
    }
}

// A failure, a refused or confirmed answer, or a colleague's refusal puts the visitor back, or settles her,
// only while she stands in the provisional state the command set, in the chat it was sent for; the server's
// news since stands otherwise, and the answer changes no state.
TEST_F(LateAnswersTest, ALateAnswerSettlesTheVisitorOnlyWhileSheStandsAsTheCommandLeftHer)
{
    const Step colleaguePicks = [&](const std::string& id) { ChatBegins(id, u"op2", id + "-first"); };
    const Step chatEnds = [&](const std::string& id) { ChatEnds(id); };
    const Step chatWithMeBegins = [&](const std::string& id) { ChatBegins(id, u"me", id + "-first"); };
    const Step refused = [&](const std::string& id) { TransferRefused(id); };
    const Step refusesInvitation = [&](const std::string& id) {
        auto refusal = Make<Quorlex::SurferRefuseInvite>();
        refusal->vid = id;
        Deliver(std::move(refusal));
    };
    struct Case
    {
        const char* name;
        Step before;
        std::function<void(Visitor*)> send;
        Step meanwhile;
        Step answer;
        std::int32_t state;
    };
    using namespace Quorlex;
    const auto pick = [&](Visitor* v) { agent.PickVisitor(v); };
    const auto close = [&](Visitor* v) { agent.CloseVisitorChat(v->visitorID, false); };
    const auto transfer = [&](Visitor* v) { agent.TransferChat(v->visitorID, "op2", "busy"); };
    const auto accept = [&](Visitor* v) { agent.AcceptTransfer(v->visitorID, false); };
    const auto refuse = [&](Visitor* v) { agent.RefuseTransfer(v->visitorID, "no"); };
    const auto invite = [&](Visitor* v) { agent.InvitedChat(v->visitorID); };
    const auto initiate = [&](Visitor* v) { agent.InitiatedChat(v->visitorID); };
    const Case cases[] = {
        {"pick failed", waiting, pick, nothing, Answers(LM_U_CMD_PICKVISITOR, 0), VISITOR_STATE_WAITFOR},
        {"pick failed after a colleague picked her", waiting, pick, colleaguePicks, Answers(LM_U_CMD_PICKVISITOR, 0),
         VISITOR_STATE_CHATWITHOTHERS},
        {"end failed", withMe, close, nothing, Answers(LM_U_CMD_CLOSEVISITORCHAT, 0), VISITOR_STATE_CHATWITHME},
        {"end failed after she ended the chat", withMe, close, chatEnds, Answers(LM_U_CMD_CLOSEVISITORCHAT, 0),
         VISITOR_STATE_SURFER},
        {"transfer failed", withMe, transfer, nothing, Answers(LM_U_CMD_TRANSFERCHAT, 0), VISITOR_STATE_CHATWITHME},
        {"transfer failed after she ended the chat", withMe, transfer, chatEnds, Answers(LM_U_CMD_TRANSFERCHAT, 0),
         VISITOR_STATE_SURFER},
        {"transfer failed after her next chat's transfer",
         withMe, transfer,
         [&](const std::string& id) {
             ChatEnds(id);
             ChatBegins(id, u"me", id + "-second");
             agent.TransferChat(id, "op2", "again");
         },
         Answers(LM_U_CMD_TRANSFERCHAT, 0), VISITOR_STATE_TRANSFERTOOTHERS},
        {"transfer refused by the colleague", withMe, transfer, nothing, refused, VISITOR_STATE_CHATWITHME},
        {"transfer refused by the colleague after she ended the chat", withMe, transfer, chatEnds, refused,
         VISITOR_STATE_SURFER},
        {"acceptance failed", offered, accept, nothing, Answers(LM_U_CMD_ACCEPTTRANSFER, 0),
         VISITOR_STATE_TRANSFERTOME},
        {"acceptance failed after the colleague's chat ended", offered, accept, chatEnds,
         Answers(LM_U_CMD_ACCEPTTRANSFER, 0), VISITOR_STATE_SURFER},
        {"my refusal went through", offered, refuse, nothing, Answers(LM_U_CMD_ACCEPTTRANSFER, 1),
         VISITOR_STATE_CHATWITHOTHERS},
        {"my refusal went through after the colleague's chat ended", offered, refuse, chatEnds,
         Answers(LM_U_CMD_ACCEPTTRANSFER, 1), VISITOR_STATE_SURFER},
        {"invitation failed", browsing, invite, nothing, Answers(LM_U_CMD_INVITEDCHAT, 0), VISITOR_STATE_SURFER},
        {"invitation failed after she began a chat with me", browsing, invite, chatWithMeBegins,
         Answers(LM_U_CMD_INVITEDCHAT, 0), VISITOR_STATE_CHATWITHME},
        {"invitation went through", browsing, invite, nothing, Answers(LM_U_CMD_INVITEDCHAT, 1),
         VISITOR_STATE_INVITENOTRESPONSE},
        {"invitation went through after she began a chat with me", browsing, invite, chatWithMeBegins,
         Answers(LM_U_CMD_INVITEDCHAT, 1), VISITOR_STATE_CHATWITHME},
        {"invitation went through after she refused it", browsing, invite, refusesInvitation,
         Answers(LM_U_CMD_INVITEDCHAT, 1), VISITOR_STATE_SURFER},
        {"chat start failed", browsing, initiate, nothing, Answers(LM_U_CMD_INITIATEDCHAT, 0), VISITOR_STATE_SURFER},
        {"chat start failed after she began a chat with me", browsing, initiate, chatWithMeBegins,
         Answers(LM_U_CMD_INITIATEDCHAT, 0), VISITOR_STATE_CHATWITHME},
        // The server's news ended the first command's state and a second command set the same state again, in
        // the same chat or none: the first's answer leaves the second's state alone.
        {"invitation failed after she refused it and I invited her again", browsing, invite,
         [&](const std::string& id) {
             refusesInvitation(id);
             agent.InvitedChat(id);
         },
         Answers(LM_U_CMD_INVITEDCHAT, 0), VISITOR_STATE_INVITING},
        {"pick failed after her request ended, she asked again and I picked her again",
         [&](const std::string& id) {
             withMe(id); // a chat of hers keeps her when her request ends
             ChatEnds(id);
             Deliver(Waiting(Wide(id).c_str()));
         },
         pick,
         [&](const std::string& id) {
             Deliver(Leaves(id.c_str(), 2));
             Deliver(Waiting(Wide(id).c_str()));
             agent.PickVisitor(agent.FindVisitor(id));
         },
         Answers(LM_U_CMD_PICKVISITOR, 0), VISITOR_STATE_PICKING},
        {"chat start failed after her new visit and my second start", browsing, initiate,
         [&](const std::string& id) {
             Browsing(id);
             agent.InitiatedChat(id);
         },
         Answers(LM_U_CMD_INITIATEDCHAT, 0), VISITOR_STATE_INITIATING},
        // One command of mine over another's provisional state (the window offers an end and a transfer while
        // a transfer is out): a failure puts her back to the state under it, the other's while that is out, and
        // a refusal ends the transfer wherever it stands.
        {"transfer refused by the colleague after my end of the chat failed", withMe, transfer,
         [&](const std::string& id) {
             agent.CloseVisitorChat(id, false);
             Answer(LM_U_CMD_CLOSEVISITORCHAT, 0);
         },
         refused, VISITOR_STATE_CHATWITHME},
        {"transfer failed after my end of the chat failed", withMe, transfer,
         [&](const std::string& id) {
             agent.CloseVisitorChat(id, false);
             Answer(LM_U_CMD_CLOSEVISITORCHAT, 0);
         },
         Answers(LM_U_CMD_TRANSFERCHAT, 0), VISITOR_STATE_CHATWITHME},
        {"both colleagues refused my two transfers", withMe, transfer,
         [&](const std::string& id) {
             agent.TransferChat(id, "op2", "again");
             TransferRefused(id);
         },
         refused, VISITOR_STATE_CHATWITHME},
        // The server took my transfer: the colleague has the offer, whatever of mine fails over it after.
        {"end failed after the server took my transfer", withMe, transfer,
         [&](const std::string& id) {
             Answer(LM_U_CMD_TRANSFERCHAT, 1);
             agent.CloseVisitorChat(id, false);
         },
         Answers(LM_U_CMD_CLOSEVISITORCHAT, 0), VISITOR_STATE_TRANSFERTOOTHERS},
        {"second transfer failed after the server took the first", withMe, transfer,
         [&](const std::string& id) {
             Answer(LM_U_CMD_TRANSFERCHAT, 1);
             agent.TransferChat(id, "op2", "again");
         },
         Answers(LM_U_CMD_TRANSFERCHAT, 0), VISITOR_STATE_TRANSFERTOOTHERS},
        {"end failed after the server took my transfer while the end was out", withMe, transfer,
         [&](const std::string& id) {
             agent.CloseVisitorChat(id, false);
             Answer(LM_U_CMD_TRANSFERCHAT, 1);
         },
         Answers(LM_U_CMD_CLOSEVISITORCHAT, 0), VISITOR_STATE_TRANSFERTOOTHERS},
        {"transfer refused by the colleague after my end failed over the transfer the server took", withMe, transfer,
         [&](const std::string& id) {
             Answer(LM_U_CMD_TRANSFERCHAT, 1);
             agent.CloseVisitorChat(id, false);
             Answer(LM_U_CMD_CLOSEVISITORCHAT, 0);
         },
         refused, VISITOR_STATE_CHATWITHME},
        {"acceptance failed after the colleague offered her again and I accepted again", offered, accept,
         [&](const std::string& id) {
             Offered(id);
             agent.AcceptTransfer(id, false);
         },
         Answers(LM_U_CMD_ACCEPTTRANSFER, 0), VISITOR_STATE_ACCEPTINGTRANSFER},
    };
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string id = "v" + std::to_string(++round);
        c.before(id);
        Visitor* visitor = agent.FindVisitor(id);
        ASSERT_NE(visitor, nullptr);
        c.send(visitor);
        c.meanwhile(id);
        const std::int32_t standing = visitor->state;
        events.Take();
        c.answer(id);
        EXPECT_EQ(visitor->state, c.state);
        if (standing == c.state) {
            EXPECT_EQ(Fired("OnVisitorStateChanged(" + id + ")"), 0u) << "the news stands untouched";
        }
        sent.clear();
    }
}

// A block sets the visitor off line while my command about her is out, and lifting it gives back her state: as
// its answer settled her meanwhile, else as she stood, with the command still out for its answer to settle, never
// the provisional state of a command already answered. The waiting summary counts her again when she comes back
// waiting, so it loses her once however the block and the answer fall.
TEST_F(LateAnswersTest, ALiftedBlockGivesTheVisitorBackAsTheAnswerLeftHer)
{
    using namespace Quorlex;
    struct Case
    {
        const char* name;
        Step before;
        std::function<void(Visitor*)> send;
        Step whileBlocked;
        Step afterwards;
        std::int32_t state;
    };
    const Case cases[] = {
        {"pick failed while she was blocked", waiting, [&](Visitor* v) { agent.PickVisitor(v); },
         Answers(LM_U_CMD_PICKVISITOR, 0), nothing, VISITOR_STATE_WAITFOR},
        {"pick failed after the block was lifted", waiting, [&](Visitor* v) { agent.PickVisitor(v); }, nothing,
         Answers(LM_U_CMD_PICKVISITOR, 0), VISITOR_STATE_WAITFOR},
        {"invitation went through while she was blocked", browsing,
         [&](Visitor* v) { agent.InvitedChat(v->visitorID); }, Answers(LM_U_CMD_INVITEDCHAT, 1), nothing,
         VISITOR_STATE_INVITENOTRESPONSE},
        {"invitation failed while she was blocked", browsing, [&](Visitor* v) { agent.InvitedChat(v->visitorID); },
         Answers(LM_U_CMD_INVITEDCHAT, 0), nothing, VISITOR_STATE_SURFER},
        {"my refusal of the offer went through while she was blocked", offered,
         [&](Visitor* v) { agent.RefuseTransfer(v->visitorID, "no"); }, Answers(LM_U_CMD_ACCEPTTRANSFER, 1), nothing,
         VISITOR_STATE_CHATWITHOTHERS},
        {"the colleague refused my transfer while she was blocked", withMe,
         [&](Visitor* v) { agent.TransferChat(v->visitorID, "op2", "busy"); },
         [&](const std::string& id) { TransferRefused(id); }, nothing, VISITOR_STATE_CHATWITHME},
        {"end failed while she was blocked", withMe, [&](Visitor* v) { agent.CloseVisitorChat(v->visitorID, false); },
         Answers(LM_U_CMD_CLOSEVISITORCHAT, 0), nothing, VISITOR_STATE_CHATWITHME},
        // Lifted before the answer, the block gives her back with my command still out: its answer settles her.
        {"invitation went through after the block was lifted", browsing,
         [&](Visitor* v) { agent.InvitedChat(v->visitorID); }, nothing, Answers(LM_U_CMD_INVITEDCHAT, 1),
         VISITOR_STATE_INVITENOTRESPONSE},
        {"invitation failed after the block was lifted", browsing, [&](Visitor* v) { agent.InvitedChat(v->visitorID); },
         nothing, Answers(LM_U_CMD_INVITEDCHAT, 0), VISITOR_STATE_SURFER},
        {"my refusal of the offer went through after the block was lifted", offered,
         [&](Visitor* v) { agent.RefuseTransfer(v->visitorID, "no"); }, nothing, Answers(LM_U_CMD_ACCEPTTRANSFER, 1),
         VISITOR_STATE_CHATWITHOTHERS},
        {"my refusal of the offer failed after the block was lifted", offered,
         [&](Visitor* v) { agent.RefuseTransfer(v->visitorID, "no"); }, nothing, Answers(LM_U_CMD_ACCEPTTRANSFER, 0),
         VISITOR_STATE_TRANSFERTOME},
        {"the colleague refused my transfer after the block was lifted", withMe,
         [&](Visitor* v) { agent.TransferChat(v->visitorID, "op2", "busy"); }, nothing,
         [&](const std::string& id) { TransferRefused(id); }, VISITOR_STATE_CHATWITHME},
    };
    Quorlex::VIDPrevent::GetInstance().ClearForTests();
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string id = "v" + std::to_string(++round);
        c.before(id);
        Visitor* visitor = agent.FindVisitor(id);
        ASSERT_NE(visitor, nullptr);
        const bool waits = visitor->state == VISITOR_STATE_WAITFOR;
        events.Take();
        c.send(visitor);
        agent.AddPreventVID(id);
        c.whileBlocked(id);
        agent.RemovePreventVID(id);
        c.afterwards(id);
        EXPECT_EQ(visitor->state, c.state);
        ChatBegins(id, u"op2", id + "-next"); // a colleague takes her: she waits no more
        const Strings fired = events.Take();
        const auto count = [&](const std::string& event) { return std::count(fired.begin(), fired.end(), event); };
        EXPECT_EQ(count("OnDelBalloonMsg(_,7)") - count("OnVisitorWaitForChatting(" + id + ")"), waits ? 1 : 0);
        sent.clear();
    }
    Quorlex::VIDPrevent::GetInstance().ClearForTests();
}

// A new visit (she opens another page) ends neither my pick nor my invitation: she stays picked, and on the waiting
// summary, or invited, until the answer settles her.
TEST_F(LateAnswersTest, ANewVisitEndsNeitherMyPickNorMyInvitation)
{
    using namespace Quorlex;
    const auto pick = [&](Visitor* v) { agent.PickVisitor(v); };
    const auto invite = [&](Visitor* v) { agent.InvitedChat(v->visitorID); };
    const struct
    {
        const char* name;
        Step before;
        std::function<void(Visitor*)> send;
        Step answer;
        std::int32_t state;
    } cases[] = {
        {"pick failed", waiting, pick, Answers(LM_U_CMD_PICKVISITOR, 0), VISITOR_STATE_WAITFOR},
        {"pick went through", waiting, pick,
         [&](const std::string& id) {
             Answer(LM_U_CMD_PICKVISITOR, 1);
             ChatBegins(id, u"me", id + "-first");
         },
         VISITOR_STATE_CHATWITHME},
        {"invitation went through", browsing, invite, Answers(LM_U_CMD_INVITEDCHAT, 1),
         VISITOR_STATE_INVITENOTRESPONSE},
        {"invitation failed", browsing, invite, Answers(LM_U_CMD_INVITEDCHAT, 0), VISITOR_STATE_SURFER},
    };
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string id = "v" + std::to_string(++round);
        c.before(id);
        Visitor* visitor = agent.FindVisitor(id);
        c.send(visitor);
        const std::int32_t sentState = visitor->state;
        events.Take();
        Browsing(id);
        EXPECT_EQ(visitor->state, sentState);
        EXPECT_EQ(Fired("OnDelBalloonMsg(_,7)"), 0u) << "she left the waiting summary";
        c.answer(id);
        EXPECT_EQ(visitor->state, c.state);
        sent.clear();
    }
}

// A chat a colleague offers me stays an offer whatever I do about her other chats, and whatever comes back or the
// server says about them: its state, its notice, and my answer to it, which still goes and settles it.
TEST_F(LateAnswersTest, AnOfferToMeStaysAnOfferWhateverIDoAboutTheColleaguesOtherChats)
{
    using namespace Quorlex;
    struct Path
    {
        const char* name;
        bool monitoring; // I monitor her before she offers me the chat
        bool fromOffer;  // the offer is current, not her other chat
        std::function<void(const std::string& colleague, const std::string& other)> act;
        std::int32_t command; // 0: the server's news, nothing to answer
    };
    const auto close = [&](const std::string&, const std::string&) { agent.CloseCurOperator(); };
    const Path paths[] = {
        {"monitoring her", false, false, [&](const auto&, const auto&) { agent.MonitorCurOperator(); },
         LM_U_CMD_MONITOROPERATOR},
        {"ending my monitoring of her", true, false, [&](const auto&, const auto&) { agent.UnMonitorCurOperator(); },
         LM_U_CMD_MONITOROPERATOR},
        {"closing her", false, false, close, LM_U_CMD_CLOSEOPERATOR},
        {"closing her from the offer", false, true, close, LM_U_CMD_CLOSEOPERATOR},
        {"her other chat's lines reach me, which starts my monitoring", false, false,
         [&](const std::string& colleague, const std::string& other) {
             auto line = Make<MonitorMsg>();
             line->fid = Wide(other);
             line->ftp = 2;
             line->tid = Wide(colleague);
             line->ttp = OPERATOR_TYPE_NORMAL;
             line->content = u"hello";
             Deliver(std::move(line));
         },
         0},
    };
    int round = 0;
    for (const Path& path : paths) {
        for (const std::int32_t result : {1, 0}) {
            if (path.command == 0 && result == 0)
                continue;
            for (const auto& [refusing, blocked] :
                 {std::pair{false, false}, std::pair{true, false}, std::pair{false, true}, std::pair{true, true}}) {
                SCOPED_TRACE(std::string(path.name) + (result == 1 ? ", done" : ", failed") +
                             (refusing ? ", my refusal of the offer out" : ", offered") +
                             (blocked ? ", a block holds her off line" : ""));
                const std::string n = std::to_string(++round);
                const std::string colleague = "c" + n, other = "k" + n, offer = "o" + n;
                AddOperator(colleague, u"Lin");
                Browsing(other);
                ChatBegins(other, Wide(colleague).c_str(), other + "-chat");
                agent.SetCurVisitor(agent.FindVisitor(other));
                if (path.monitoring) {
                    agent.MonitorCurOperator();
                    Answer(LM_U_CMD_MONITOROPERATOR, 1);
                }
                Visitor* offered = Browsing(offer);
                ChatBegins(offer, Wide(colleague).c_str(), offer + "-chat");
                Offered(offer, colleague);
                if (refusing)
                    agent.RefuseTransfer(offer, "no");
                const std::int32_t standing = offered->state;
                if (blocked)
                    agent.AddPreventVID(offer);
                const std::int32_t shown = offered->state;
                if (path.fromOffer)
                    agent.SetCurVisitor(offered);
                events.Take();

                path.act(colleague, other);
                EXPECT_EQ(offered->state, shown);
                if (path.command != 0)
                    Answer(path.command, result);
                EXPECT_EQ(offered->state, shown);
                EXPECT_EQ(Fired("OnDelBalloonMsg(_,0)"), 0u) << "its notice ended";
                if (blocked)
                    agent.RemovePreventVID(offer);
                EXPECT_EQ(offered->state, standing);

                // My answer to it still goes and settles it.
                if (refusing) {
                    Answer(LM_U_CMD_ACCEPTTRANSFER, 0);
                    EXPECT_EQ(offered->state, VISITOR_STATE_TRANSFERTOME);
                } else {
                    sent.clear();
                    agent.AcceptTransfer(offer, false);
                    ASSERT_EQ(SentNumbers(), std::vector<std::int32_t>{LM_U_CMD_ACCEPTTRANSFER});
                    EXPECT_EQ(offered->state, VISITOR_STATE_ACCEPTINGTRANSFER);
                }
                sent.clear();
            }
        }
    }
}

// Her refusal of my invitation ends it wherever its state stands: shown, under my chat start that is out, or
// with the block that holds her off line. Once the start fails or the block is lifted she browses, and a late
// answer to the invitation brings it back no more.
TEST_F(LateAnswersTest, HerRefusalEndsMyInvitationWhereverItsStateStands)
{
    using namespace Quorlex;
    const auto invited = [&](const std::string& id) {
        agent.InvitedChat(id);
        Answer(LM_U_CMD_INVITEDCHAT, 1);
    };
    const auto inviting = [&](const std::string& id) { agent.InvitedChat(id); };
    const auto startOut = [&](const std::string& id) { agent.InitiatedChat(id); };
    const auto blocked = [&](const std::string& id) { agent.AddPreventVID(id); };
    const struct
    {
        const char* name;
        std::function<void(const std::string&)> invite;
        std::function<void(const std::string&)> over;
        std::function<void(const std::string&)> after;
    } cases[] = {
        {"invited, my chat start out, which fails", invited, startOut,
         [&](const std::string&) { Answer(LM_U_CMD_INITIATEDCHAT, 0); }},
        {"inviting, my chat start out, which fails, then the invitation's answer", inviting, startOut,
         [&](const std::string&) {
             Answer(LM_U_CMD_INITIATEDCHAT, 0);
             Answer(LM_U_CMD_INVITEDCHAT, 1);
         }},
        {"invited, held by a block, lifted", invited, blocked,
         [&](const std::string& id) { agent.RemovePreventVID(id); }},
        {"inviting, held by a block, the invitation's answer, lifted", inviting, blocked,
         [&](const std::string& id) {
             Answer(LM_U_CMD_INVITEDCHAT, 1);
             agent.RemovePreventVID(id);
         }},
    };
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string id = "i" + std::to_string(++round);
        Visitor* visitor = Browsing(id);
        sent.clear();
        c.invite(id);
        c.over(id);
        events.Take();
        auto refusal = Make<SurferRefuseInvite>();
        refusal->vid = id;
        Deliver(std::move(refusal));
        EXPECT_EQ(Fired("OnMyInviteRefused(" + id + ")"), 1u);
        c.after(id);
        EXPECT_EQ(visitor->state, VISITOR_STATE_SURFER);
        sent.clear();
    }
}

// After a re-login the server sends the session's news again from its start: a refusal told before, read or
// not, is not told again and ends nothing I asked since; one that is newer is told.
TEST_F(LateAnswersTest, ARefusalIsToldOnceHoweverOftenTheServerSendsIt)
{
    using namespace Quorlex;
    const struct
    {
        const char* name;
        std::function<void(const std::string&)> ask;
        std::function<std::unique_ptr<LMDownMessage>(const std::string&, std::int64_t)> refusal;
        std::string event;
    } kinds[] = {
        {"my transfer", [&](const std::string& id) { agent.TransferChat(id, "op2", "busy"); },
         [&](const std::string& id, std::int64_t time) -> std::unique_ptr<LMDownMessage> {
             auto m = Make<RefuseTransferInfo>(time);
             m->vid = id;
             m->content = "busy";
             return m;
         },
         "OnMyTransferRefused"},
        {"my invitation", [&](const std::string& id) { agent.InvitedChat(id); },
         [&](const std::string& id, std::int64_t time) -> std::unique_ptr<LMDownMessage> {
             auto m = Make<SurferRefuseInvite>(time);
             m->vid = id;
             return m;
         },
         "OnMyInviteRefused"},
    };
    int round = 0;
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.name);
        const std::string id = "r" + std::to_string(++round);
        withMe(id);
        if (std::string(k.name) == "my invitation")
            ChatEnds(id);
        const std::string event = k.event + "(" + id + (k.event == "OnMyTransferRefused" ? ",_)" : ")");
        k.ask(id);
        events.Take();
        Deliver(k.refusal(id, kTime + 10));
        EXPECT_EQ(Fired(event), 1u) << "told";
        // The re-login's replay brings it again.
        agent.OnConnectionLost();
        agent.OnConnectionRestored();
        Deliver(k.refusal(id, kTime + 10));
        EXPECT_EQ(Fired(event), 0u) << "told again";
        // A newer one is news.
        Deliver(k.refusal(id, kTime + 20));
        EXPECT_EQ(Fired(event), 1u) << "a newer one";
        // The replay gave her back; I ask again, and the server sends the last refusal once more: it is not
        // the answer to what I asked since.
        if (std::string(k.name) == "my invitation")
            Browsing(id);
        else
            withMe(id);
        k.ask(id);
        Visitor* visitor = agent.FindVisitor(id);
        const std::int32_t asked = visitor->state;
        events.Take();
        Deliver(k.refusal(id, kTime + 20));
        EXPECT_EQ(Fired(event), 0u) << "the last one again";
        EXPECT_EQ(visitor->state, asked) << "the last one again ended what I asked since";
        // Its own refusal ends it.
        Deliver(k.refusal(id, kTime + 30));
        EXPECT_EQ(Fired(event), 1u) << "ends what I asked since";
        EXPECT_NE(visitor->state, asked);
        sent.clear();
    }
}

// A failed monitoring or closing of a colleague puts back only her chats that stand as the command left them:
// a chat of hers that ended meanwhile, or one that began since, keeps what the server said.
TEST_F(LateAnswersTest, AFailedActionOnAColleagueLeavesHerChatsThatChangedMeanwhile)
{
    using namespace Quorlex;
    const struct
    {
        const char* name;
        std::function<void()> send;
        std::int32_t command;
    } cases[] = {
        {"monitoring", [&] { agent.MonitorCurOperator(); }, LM_U_CMD_MONITOROPERATOR},
        {"closing", [&] { agent.CloseCurOperator(); }, LM_U_CMD_CLOSEOPERATOR},
        {"closing from the operator list, which sets no state", [&] { agent.CloseOperator("op2"); },
         LM_U_CMD_CLOSEOPERATOR},
    };
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string prefix = std::to_string(++round);
        const std::string kept = "k" + prefix, ended = "e" + prefix, later = "l" + prefix;
        for (const std::string& id : {kept, ended}) {
            Browsing(id);
            ChatBegins(id, u"op2", id + "-first");
        }
        agent.SetCurVisitor(agent.FindVisitor(kept));
        c.send();
        ChatEnds(ended);
        Browsing(later);
        Deliver(Waiting(Wide(later).c_str()));
        ChatBegins(later, u"op2", later + "-first");
        events.Take();
        Answer(c.command, 0);
        EXPECT_EQ(agent.FindVisitor(kept)->state, VISITOR_STATE_CHATWITHOTHERS) << "put back";
        EXPECT_EQ(agent.FindVisitor(ended)->state, VISITOR_STATE_SURFER);
        EXPECT_EQ(agent.FindVisitor(later)->state, VISITOR_STATE_CHATWITHOTHERS) << "not waiting again";
        sent.clear();
    }
}

// The waiting summary counts a visitor once while she waits and loses her once when she stops, however late my
// failed pick's answer comes, and when the server tells again that she waits while my pick is out.
TEST_F(LateAnswersTest, TheWaitingSummaryCountsAndLosesAVisitorOnceAroundMyPick)
{
    const Step colleaguePicks = [&](const std::string& id) { ChatBegins(id, u"op2", id + "-first"); };
    const Step pickFails = Answers(Quorlex::LM_U_CMD_PICKVISITOR, 0);
    const Step waitsAgain = [&](const std::string& id) { Deliver(Waiting(Wide(id).c_str())); };
    const struct
    {
        const char* name;
        Step first, second;
    } cases[] = {
        {"a colleague picked her before my pick failed", colleaguePicks, pickFails},
        {"my pick failed at once", pickFails, colleaguePicks},
        {"the server told again that she waits while my pick was out", waitsAgain, colleaguePicks},
        {"the server told again that she waits, then my pick failed", waitsAgain, pickFails},
    };
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string id = "v" + std::to_string(++round);
        Browsing(id);
        events.Take();
        Deliver(Waiting(Wide(id).c_str()));
        agent.PickVisitor(agent.FindVisitor(id));
        c.first(id);
        c.second(id);
        if (agent.FindVisitor(id)->state == Quorlex::VISITOR_STATE_WAITFOR)
            colleaguePicks(id);
        ChatEnds(id); // the server's next news about her
        const Strings fired = events.Take();
        EXPECT_EQ(std::count(fired.begin(), fired.end(), "OnVisitorWaitForChatting(" + id + ")"), 1);
        EXPECT_EQ(std::count(fired.begin(), fired.end(), "OnDelBalloonMsg(_,7)"), 1);
        sent.clear();
    }
}

} // namespace
