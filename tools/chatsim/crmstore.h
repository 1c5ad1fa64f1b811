#pragma once

// chatsim's customer records: cards, chats, chat subjects, card categories and trusted visitors'
// memos, in memory, for the commands 333 to 338 (on "/OperatorServer") and 411, 412 (on
// "/OperatorManagerServer"). Answers are "1", "0" or one-message documents of downxml.h's layout:
//   337 -> 836, 338 -> 837: <msg tp="836" tm="T"><s>Sales</s><s>Support</s></msg>
//   333/2, 334/1, 334/2 -> 838 with the card's attributes ("vid", "cid", "na", ... "memo", "flag")
//   334/3, 334/4 -> 839: "vid", "act", "rn", "pn", "cpn" and one <c cid="" na=""/> per card
//   334/5 -> a memo: <msg tp="0" tm="T" uid="U" memo="M"/>
//   336/2 -> 840 with the chat's attributes and its content as the first child
//   336/1, 3, 4, 5 -> 841: "vid", "act", "rn", "pn", "cpn" and one <c mid="" .../> per chat
// The recommendations (334/3, 336/3) are the chats not yet the visitor's from its IP address or with
// its cookie as "ck" (kept, never sent), and the cards tied to its cookie or owning such a chat.
// Lists are paged by "pagenumber" (0-based) at PageSize rows a page. A card or chat that the
// request names and the store lacks gets "0". Thread-safe.

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "tools/chatsim/downxml.h"

namespace Kelmaride::ChatSim {

// A card or chat: its attributes by the names of the result documents.
using CrmRecord = std::map<std::string, std::string>;

class CrmStore
{
public:
    static constexpr int kDefaultPageSize = 10;
    // The returning visitors of the demo site: their cards are found by their cookies.
    static constexpr const char* kZhangCookie = "CK-ZHANG-0001";
    static constexpr const char* kSatoCookie = "CK-SATO-0001";
    // The demo's trusted user: a member of the company's own web site, with a memo and chats of its own.
    static constexpr const char* kSatoUserId = "sato-001";
    // The demo's waiting visitors come from this address: its recommendations fill several pages.
    static constexpr const char* kRecommendedIp = "10.0.0.9";
    static constexpr int kRecommendedCards = 24;

    // The answer to a customer-record command, given its decoded form fields; none for other commands.
    std::optional<std::string> Answer(int command, const std::vector<Field>& form);

    // Returns the new card's id ("cid" is set by the store).
    std::string AddCard(CrmRecord card);
    // The visitor's card; the card must exist.
    void LinkVisitor(const std::string& visitorId, const std::string& cardId);
    // A card found by the visitor's cookie when the visitor has none of its own.
    void LinkCookie(const std::string& cookieId, const std::string& cardId);
    // Returns the new chat's id ("mid"); "cid" names its owner card, "vid" its visitor, "uid" a trusted
    // visitor's user.
    std::string AddChat(CrmRecord chat, std::string content = {});
    void SetSubjects(std::vector<std::string> subjects);
    void SetCategories(std::vector<std::string> categories);
    void SetPageSize(int rows);
    // A few subjects, categories, cards and chats for a manual run.
    void SeedDemo();

    std::vector<std::string> Subjects() const;
    std::vector<std::string> Categories() const;
    std::optional<CrmRecord> Card(const std::string& cardId) const;
    std::optional<CrmRecord> Chat(const std::string& chatId) const;
    // The visitor's card id, empty for none.
    std::string CardOfVisitor(const std::string& visitorId) const;
    std::map<std::string, std::string> Memos() const;

private:
    struct StoredChat
    {
        CrmRecord attributes;
        std::string content;
    };
    using Form = std::map<std::string, std::string>;

    std::string UpdateContact(const Form& form);
    std::string ListContact(const Form& form) const;
    std::string UpdateChat(const Form& form);
    std::string ListChat(const Form& form) const;
    std::string CardDocument(const std::string& visitorId, const std::string& cardId) const;
    std::string CardPage(const Form& form, const std::vector<const CrmRecord*>& cards) const;
    std::string ChatPage(const Form& form, const std::vector<const StoredChat*>& chats) const;
    std::string AddCardLocked(CrmRecord card);
    static bool Recommended(const CrmRecord& chat, const Form& form);
    // The card is offered to the form's visitor: tied to its cookie or owning a recommended chat.
    bool RecommendedCardLocked(const Form& form, const std::string& cardId) const;
    // The card of the form's visitor, else of its cookie; empty for none.
    std::string CardOfLocked(const Form& form) const;
    // 张先生 with a card and 25 chats (the latest with messages of several lines, one with a long
    // transcript), 佐藤 with a Japanese card.
    void SeedReturningVisitors();
    // kRecommendedCards cards with Chinese names, each with one chat from kRecommendedIp; every other chat
    // also carries 张先生's cookie, so his searches find them too.
    void SeedRecommendations();

    mutable std::mutex mutex_;
    std::map<std::string, CrmRecord> cards_; // by card id
    std::map<std::string, std::string> visitorCards_;
    std::map<std::string, std::string> cookieCards_;
    std::map<std::string, StoredChat> chats_; // by chat id
    std::vector<std::string> subjects_;
    std::vector<std::string> categories_;
    std::map<std::string, std::string> memos_; // by user id
    int pageSize_ = kDefaultPageSize;
    std::int64_t nextId_ = 1001;
};

} // namespace Kelmaride::ChatSim
