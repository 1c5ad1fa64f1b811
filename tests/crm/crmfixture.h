#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "business/chatinfo.h"
#include "business/visitor.h"
#include "comm/threads/upcommandfixture.h"
#include "crm/crmmanager.h"
#include "crm/results/trustfulvisitormemomsg.h"
#include "platform/text.h"

namespace CRMTesting {

// The model PrepareVisitor leaves.
inline const std::string kUnchanged = "card c0/Old, memo '', chats [m2 m3], details {m2:s2}, current 'old' 5";

using Quorlex::BusinessAgent;
using Quorlex::ChatDesc;
using Quorlex::ChatDescList;
using Quorlex::ChatDetail;
using Quorlex::ContactDesc;
using Quorlex::ContactDescList;
using Quorlex::ContactDetail;
using Quorlex::TCRMManager;
using Quorlex::Visitor;
using Strings = std::vector<std::string>;

inline std::u16string W(const std::string& text)
{
    return Platform::Utf8ToUtf16(text);
}

inline std::string N(const std::u16string& text)
{
    return Platform::Utf16ToUtf8(text);
}

// One argument of a recorded event: cards and chats by id, lists as their ids in brackets.
inline std::string Show(bool value)
{
    return value ? "true" : "false";
}
inline std::string Show(std::int32_t value)
{
    return std::to_string(value);
}
inline std::string Show(const std::string& value)
{
    return "'" + value + "'";
}
inline std::string Show(const ContactDetail& card)
{
    return "card " + N(card.cid);
}
inline std::string Show(const ChatDetail& chat)
{
    return "chat " + N(chat.mid);
}
inline std::string Show(const ChatDesc& row)
{
    return "row " + N(row.mid);
}
inline std::string Show(const ContactDescList& rows)
{
    std::string out = "[";
    for (const ContactDesc& row : rows)
        out += (out.size() > 1 ? " " : "") + N(row.cid);
    return out + "]";
}
inline std::string Show(const ChatDescList& rows)
{
    std::string out = "[";
    for (const ChatDesc& row : rows)
        out += (out.size() > 1 ? " " : "") + N(row.mid);
    return out + "]";
}
inline std::string Show(const Quorlex::TrustfulVisitorMemoMsg* memo)
{
    return memo ? "memo " + memo->uid + " " + memo->memo : "no memo";
}

// Binds every event of the manager and records each firing as "Name(arg, arg)".
class ManagerEvents
{
public:
    explicit ManagerEvents(TCRMManager& manager)
    {
#define CRM_RECORD(slot) Bind(manager.slot, #slot)
        CRM_RECORD(OnUpdateChatSubjectDone);
        CRM_RECORD(OnUpdateContactCategoryDone);
        CRM_RECORD(OnSaveNewContactDone);
        CRM_RECORD(OnSaveContactDone);
        CRM_RECORD(OnSearchContactResult);
        CRM_RECORD(OnGetContactDetail);
        CRM_RECORD(OnRelateContactDone);
        CRM_RECORD(OnDeleteContactRelationDone);
        CRM_RECORD(OnSaveChatDone);
        CRM_RECORD(OnListChatResult);
        CRM_RECORD(OnSearchChatResult);
        CRM_RECORD(OnGetChatDetail);
        CRM_RECORD(OnEvaluateChatDone);
        CRM_RECORD(OnRelateChatToContactDone);
        CRM_RECORD(OnRelateChatDone);
        CRM_RECORD(OnDeleteChatRelationDone);
        CRM_RECORD(OnGetMemo);
#undef CRM_RECORD
    }

    Strings Take()
    {
        return std::exchange(fired, {});
    }

    Strings fired;
    // The last card and chats delivered, for the tests that look inside them.
    ContactDetail lastCard;
    ChatDescList lastChats;

private:
    template <class... Args> void Bind(Quorlex::Event<Args...>& slot, const char* name)
    {
        slot = [this, name](Args... args) {
            std::string line = std::string(name) + "(";
            bool first = true;
            ((line += (first ? "" : ", ") + Show(args), first = false), ...);
            fired.push_back(line + ")");
            (Keep(args), ...);
        };
    }
    template <class T> void Keep(const T& value)
    {
        if constexpr (std::is_same_v<T, ContactDetail>)
            lastCard = value;
        else if constexpr (std::is_same_v<T, ChatDescList>)
            lastChats = value;
    }
};

// A chat simulator, a user-interface thread, a business agent without threads of its own and the
// manager with its command thread; events recorded.
class CRMTest : public UpCommandTesting::UpCommandTest
{
protected:
    void SetUp() override
    {
        UpCommandTest::SetUp();
        Restart();
    }

    // A new agent and manager, as at start-up. The old manager goes first, as at exit: its thread may
    // still be sending a command that reads the agent's session.
    void Restart()
    {
        manager.reset();
        agent.emplace();
        agent->SetSessionID("S-1");
        manager.emplace();
        events.emplace(*manager);
    }

    void TearDown() override
    {
        manager.reset();
        agent.reset();
        UpCommandTest::TearDown();
    }

    Visitor& AddVisitor(const std::string& id, const std::string& cookie = "k1")
    {
        auto visitor = std::make_unique<Visitor>(id);
        visitor->cookieID = W(cookie);
        return *agent->AddVisitor(std::move(visitor));
    }

    // v1 with the card c0 "Old", the current chat m1 "old", the related chats m2 and m3, m2 fetched.
    void PrepareVisitor()
    {
        Visitor& visitor = AddVisitor("v1");
        visitor.card.cid = u"c0";
        visitor.card.na = u"Old";
        visitor.chatID = u"m1";
        visitor.chatSubject = u"old";
        for (const char16_t* id : {u"m2", u"m3"}) {
            ChatDesc row;
            row.mid = id;
            visitor.chatHistory.push_back(row);
        }
        visitor.chatDetails["m2"].sbj = u"s2";
    }

    // v1's card, memo, related chats, fetched details and current chat; "" without v1.
    std::string Model() const
    {
        const Visitor* visitor = agent->FindVisitor("v1");
        if (!visitor)
            return "";
        std::string details;
        for (const auto& [id, chat] : visitor->chatDetails)
            details += (details.empty() ? "" : " ") + id + ":" + N(chat.sbj);
        return "card " + N(visitor->card.cid) + "/" + N(visitor->card.na) + ", memo '" + N(visitor->savedMemo) +
               "', chats " + Show(visitor->chatHistory) + ", details {" + details + "}, current '" +
               N(visitor->chatSubject) + "' " + std::to_string(visitor->chatGrade);
    }

    // Pumps until `count` events more than now have fired.
    bool PumpUntilEvents(std::size_t count)
    {
        return PumpUntil([&] { return events->fired.size() >= count; });
    }

    std::optional<BusinessAgent> agent;
    std::optional<TCRMManager> manager;
    std::optional<ManagerEvents> events;
};

} // namespace CRMTesting
