/*
 * Keeps customer cards, chats, links, lists and memos in maps keyed by strings and answers
 * numbered form commands on them. Answer turns the fields into a map, takes the lock and
 * dispatches to the update and list methods, which read "action" to choose a case. Those return a
 * bare "1" or "0" or build a document through the helpers for attributes, items and pages. mutex_
 * is not recursive, so code running under it must call AddCardLocked and the like and not the
 * public methods, which lock for themselves.
 */
#include "tools/chatsim/crmstore.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <utility>

namespace Kelmaride::ChatSim {

namespace {

constexpr int kUpdateContact = 333;
constexpr int kListContact = 334;
constexpr int kUpdateChat = 335;
// A value of the "action" field of command 335, not a command number like its neighbours.
constexpr int kEvaluateAction = 5;
constexpr int kListChat = 336;
constexpr int kListChatSubject = 337;
constexpr int kListCardCategory = 338;
constexpr int kUpdateChatSubject = 411;
constexpr int kUpdateContactCategory = 412;
constexpr int kSubjectsType = 836;
constexpr int kCategoriesType = 837;
constexpr int kCardType = 838;
constexpr int kCardListType = 839;
constexpr int kChatType = 840;
constexpr int kChatListType = 841;
// The "tp" of a memo answer; unlike the other documents it carries its data in attributes alone,
// with no child elements.
constexpr int kMemoType = 0;
// A bare answer body, returned as it is and not wrapped by Document.
constexpr const char* kDone = "1";
constexpr const char* kRefused = "0";

// One pair of a form field's name and the record attribute it is stored in or compared with. The
// tables of these pairs drive both saving and searching, so a new field needs an entry in the
// table and no new code.
struct KeyAttribute
{
    const char* key;
    const char* attribute;
};

// Form key of a saved card -> the card's attribute.
constexpr std::array<KeyAttribute, 17> kCardSaveKeys{{{"name", "na"},
                                                      {"nickname", "nna"},
                                                      {"gender", "gen"},
                                                      {"email", "em"},
                                                      {"qq", "qq"},
                                                      {"msn", "msn"},
                                                      {"homepage", "hpg"},
                                                      {"phone1", "ph1"},
                                                      {"phone2", "ph2"},
                                                      {"address1", "ad1"},
                                                      {"address2", "ad2"},
                                                      {"category", "cgy"},
                                                      {"country", "cou"},
                                                      {"province", "pvc"},
                                                      {"city", "ct"},
                                                      {"memo", "memo"},
                                                      {"flag", "flag"}}};
// Search fields are narrower than saved ones: "phone" is compared with "ph1" and "address" with
// "ad1", so a number held in "ph2" does not match.
constexpr std::array<KeyAttribute, 9> kCardSearchKeys{{{"name", "na"},
                                                       {"email", "em"},
                                                       {"homepage", "hpg"},
                                                       {"phone", "ph1"},
                                                       {"address", "ad1"},
                                                       {"category", "cgy"},
                                                       {"memo", "memo"},
                                                       {"createoperator", "cop"},
                                                       {"modifyoperator", "mop"}}};
// "comment" goes to "memo" and "chateremail" to "em". Attributes outside this table, such as "cid"
// or "ip", survive a save.
constexpr std::array<KeyAttribute, 5> kChatSaveKeys{
    {{"subject", "sbj"}, {"comment", "memo"}, {"grade", "gra"}, {"chateremail", "em"}, {"flag", "flag"}}};
// The text of the chat and the visitor's place are not plain attributes, so ListChat checks them
// itself beside this table.
constexpr std::array<KeyAttribute, 2> kChatSearchKeys{{{"subject", "sbj"}, {"comment", "memo"}}};
// The attributes of a full card document, in the order they are written. "vid" is not a property
// of the card: CardDocument fills it in for each answer.
constexpr std::array<const char*, 23> kCardAttributes{"vid", "cid", "na",  "nna", "gen", "cou",  "pvc", "ct",
                                                      "ph1", "ph2", "em",  "qq",  "ad1", "ad2",  "hpg", "msn",
                                                      "cgy", "cop", "ctm", "mop", "mtm", "memo", "flag"};
// Also the filter of what leaves the store: "ck", "uid" and "vid" are not listed, so a chat's
// document omits them even when the record has them.
constexpr std::array<const char*, 16> kChatAttributes{"mid", "sbj", "cid",  "em",  "ip",  "ref", "key",  "cdt",
                                                      "adt", "edt", "memo", "cou", "pvc", "ct",  "flag", "gra"};
// Rows take their time from "ctm", which the full chat document does not send; that one has "cdt",
// "adt" and "edt". A seeded chat therefore needs both "ctm" and "cdt" to show a time in both
// places.
constexpr std::array<const char*, 8> kChatRowAttributes{"mid", "cid", "na", "ctm", "ip", "cou", "pvc", "ct"};

// Wall clock time in milliseconds since the Unix epoch, the unit of all times stored in the
// records and of the message stamps.
std::int64_t NowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// A missing key reads as an empty string, so callers can't tell it from a blank value. Much of the
// code below relies on this: no link, no owner and no cookie all appear as empty ids.
std::string Value(const std::map<std::string, std::string>& values, const std::string& key)
{
    const auto found = values.find(key);
    return found == values.end() ? std::string{} : found->second;
}

// The whole text must be a number that fits an int: "12" gives 12, while "", "12x", " 12" and an
// overflowing number give the fallback. Callers use 0 as the fallback, which no "action" case
// handles, so a malformed action is refused like an unknown one.
int ToInt(const std::string& text, int fallback)
{
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc{} && end == text.data() + text.size() ? value : fallback;
}

// Each attribute starts with its own space, so the result can directly follow "<c". Attributes the
// record lacks are written as empty ones rather than left out.
std::string Attributes(const CrmRecord& record, const auto& names)
{
    std::string out;
    for (const char* name : names)
        out += std::string(" ") + name + "=\"" + EscapeXml(Value(record, name)) + "\"";
    return out;
}

// Wraps one message stamped with the current time. The inner text is markup already, so callers
// must escape plain text before passing it, as Items does.
std::string Document(int type, std::vector<Field> attributes, std::string inner = {})
{
    return DocumentXml({DownMessage{type, NowMs(), std::move(attributes), std::move(inner)}});
}

std::string Items(const std::vector<std::string>& entries)
{
    std::string inner;
    for (const std::string& entry : entries)
        inner += "<s>" + EscapeXml(entry) + "</s>";
    return inner;
}

// The entries of "<item>A</item><item>B</item>".
std::vector<std::string> ParseItems(const std::string& text)
{
    static const std::string kOpen = "<item>";
    static const std::string kClose = "</item>";
    std::vector<std::string> items;
    // Each turn resumes after the closing tag just read. An entry without a closing tag ends the
    // parse and is dropped: "<item>A</item><item>B" gives only A. Text between the items is
    // skipped.
    for (std::size_t at = text.find(kOpen); at != std::string::npos; at = text.find(kOpen, at)) {
        const std::size_t end = text.find(kClose, at + kOpen.size());
        if (end == std::string::npos)
            break;
        items.push_back(UnescapeXml(text.substr(at + kOpen.size(), end - at - kOpen.size())));
        at = end + kClose.size();
    }
    return items;
}

bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// Every key must match as a case-sensitive substring. A blank or missing form value is contained
// in any text and so does not filter; a form with no search values matches every record.
bool MatchesAll(const CrmRecord& record, const std::map<std::string, std::string>& form, const auto& keys)
{
    return std::ranges::all_of(
        keys, [&](const KeyAttribute& key) { return Contains(Value(record, key.attribute), Value(form, key.key)); });
}

} // namespace

// Holds the lock for the whole command, so a request sees and changes the store as one step. The
// pointers to records that the list methods collect rely on this until their page is written.
std::optional<std::string> CrmStore::Answer(int command, const std::vector<Field>& fields)
{
    Form form;
    // When a field name is repeated, emplace keeps the first value and ignores later ones.
    for (const Field& field : fields)
        form.emplace(field.name, field.value);
    std::lock_guard lock(mutex_);
    switch (command) {
    case kUpdateContact:
        return UpdateContact(form);
    case kListContact:
        return ListContact(form);
    case kUpdateChat:
        return UpdateChat(form);
    case kListChat:
        return ListChat(form);
    case kListChatSubject:
        return Document(kSubjectsType, {}, Items(subjects_));
    case kListCardCategory:
        return Document(kCategoriesType, {}, Items(categories_));
    case kUpdateChatSubject:
        // Replaces the whole list and doesn't add to it. Content without any complete item, or no
        // content at all, leaves the list empty and still answers "1".
        subjects_ = ParseItems(Value(form, "msgContent"));
        return kDone;
    case kUpdateContactCategory:
        categories_ = ParseItems(Value(form, "msgContent"));
        return kDone;
    default:
        return std::nullopt;
    }
}

// Actions 1 and 4 save a card, 2 links the visitor to an existing card, 3 removes that link and 5
// stores a user's memo.
std::string CrmStore::UpdateContact(const Form& form)
{
    const std::string visitorId = Value(form, "visitorid");
    const int action = ToInt(Value(form, "action"), 0);
    switch (action) {
    case 1:
    case 4: {
        // Action 1 edits the card the visitor is linked to and creates one if there is none.
        // Action 4 always creates a card and moves the visitor's link to it, leaving the former
        // card in the store.
        const std::string existing = action == 1 ? Value(visitorCards_, visitorId) : std::string{};
        // Starts from a copy of the stored card, so attributes the form doesn't cover, such as
        // "cid", "ctm" and "cop", are kept. Only a new card gets a creation time here.
        CrmRecord card = existing.empty() ? CrmRecord{{"ctm", std::to_string(NowMs())}} : cards_[existing];
        // Writes every key of the table, so the form must carry the complete card: a field it
        // omits is blanked, not left unchanged.
        for (const KeyAttribute& key : kCardSaveKeys)
            card[key.attribute] = Value(form, key.key);
        card["mtm"] = std::to_string(NowMs());
        if (existing.empty())
            visitorCards_[visitorId] = AddCardLocked(std::move(card));
        else
            cards_[existing] = std::move(card);
        return kDone;
    }
    case 2: {
        const std::string cardId = Value(form, "newcontactid");
        // Checked before linking, because CardDocument requires a stored card.
        if (!cards_.contains(cardId))
            return kRefused;
        visitorCards_[visitorId] = cardId;
        return CardDocument(visitorId, cardId);
    }
    case 3:
        // Removes only the link; the card itself stays and can be linked again. Without a link
        // there is nothing to undo and the answer is "0".
        return visitorCards_.erase(visitorId) > 0 ? kDone : kRefused;
    case 5:
        // Overwrites an earlier memo. A blank one is stored too, so a later query gets a document
        // with an empty memo and not "0".
        memos_[Value(form, "userid")] = Value(form, "memo");
        return kDone;
    default:
        return kRefused;
    }
}

// Action 1 returns the visitor's card, 2 a card by its id, 3 the recommended cards, 4 the cards
// matching a search and 5 a user's memo.
std::string CrmStore::ListContact(const Form& form) const
{
    const std::string visitorId = Value(form, "visitorid");
    switch (ToInt(Value(form, "action"), 0)) {
    case 1: {
        const std::string cardId = CardOfLocked(form);
        return cardId.empty() ? kRefused : CardDocument(visitorId, cardId);
    }
    case 2: {
        const std::string cardId = Value(form, "contactid");
        // The card is asked for by its own id here, so "vid" is sent empty.
        return cards_.contains(cardId) ? CardDocument({}, cardId) : kRefused;
    }
    case 3: {
        std::vector<const CrmRecord*> found;
        for (const auto& [cardId, card] : cards_)
            if (cardId != Value(visitorCards_, visitorId) && RecommendedCardLocked(form, cardId))
                found.push_back(&card);
        return CardPage(form, found);
    }
    case 4: {
        std::vector<const CrmRecord*> found;
        for (const auto& [cardId, card] : cards_)
            if (MatchesAll(card, form, kCardSearchKeys))
                found.push_back(&card);
        return CardPage(form, found);
    }
    case 5: {
        const std::string userId = Value(form, "userid");
        const auto memo = memos_.find(userId);
        if (memo == memos_.end())
            return kRefused;
        return Document(kMemoType, {{"uid", userId}, {"memo", memo->second}});
    }
    default:
        return kRefused;
    }
}

std::string CrmStore::UpdateChat(const Form& form)
{
    const std::string chatId = Value(form, "msgid");
    // A live chat of the demo that ended is known to the server too: its evaluation makes its record.
    if (ToInt(Value(form, "action"), 0) == kEvaluateAction && !chatId.empty() && !chats_.contains(chatId))
        chats_[chatId] = StoredChat{{{"mid", chatId}, {"gra", "5"}}, {}};
    // Looked up after the step above, so a record just made for an evaluation is found and filled
    // by the same request.
    const auto chat = chats_.find(chatId);
    if (chat == chats_.end())
        return kRefused;
    CrmRecord& attributes = chat->second.attributes;
    switch (ToInt(Value(form, "action"), 0)) {
    case 1:
    case 5:
        // As with cards, all keys are written and absent fields become blank. This also replaces
        // the initial "5" of a record created above with the form's grade.
        for (const KeyAttribute& key : kChatSaveKeys)
            attributes[key.attribute] = Value(form, key.key);
        return kDone;
    case 2:
        // Same effect as action 4 below; the two differ only in the form field that names the
        // card.
        attributes["cid"] = Value(form, "newcontactid");
        return kDone;
    case 3:
        // An empty "cid" counts as no owner, because ListChat compares owners only for a non-empty
        // card id.
        attributes["cid"].clear();
        return kDone;
    case 4:
        attributes["cid"] = Value(form, "contactid");
        return kDone;
    default:
        return kRefused;
    }
}

// Action 2 returns one full chat. The others pick rows for a page: 1 the visitor's own chats, 3
// recommended ones, 4 search results and 5 those of a user.
std::string CrmStore::ListChat(const Form& form) const
{
    const std::string visitorId = Value(form, "visitorid");
    const std::string cardId = CardOfLocked(form);
    const int action = ToInt(Value(form, "action"), 0);
    // Handled ahead of the loop because it needs a single record by id and gives a different kind
    // of document.
    if (action == 2) {
        const auto chat = chats_.find(Value(form, "msgid"));
        if (chat == chats_.end())
            return kRefused;
        std::vector<Field> attributes;
        for (const char* name : kChatAttributes)
            attributes.push_back({name, Value(chat->second.attributes, name)});
        // The content is stored as markup and becomes the message's child unescaped.
        return Document(kChatType, std::move(attributes), chat->second.content);
    }
    std::vector<const StoredChat*> found;
    for (const auto& [chatId, chat] : chats_) {
        const CrmRecord& a = chat.attributes;
        // A chat belongs to the visitor directly or through the card. The check for a non-empty
        // cardId matters: a chat without an owner has an empty "cid" and would otherwise match
        // every visitor without a card.
        const bool related = Value(a, "vid") == visitorId || (!cardId.empty() && Value(a, "cid") == cardId);
        bool take = false;
        switch (action) {
        case 1:
            take = related;
            break;
        case 3:
            take = !related && Recommended(a, form);
            break;
        case 4:
            take = MatchesAll(a, form, kChatSearchKeys) && Contains(chat.content, Value(form, "chatcontent")) &&
                   Contains(Value(a, "cou") + Value(a, "pvc") + Value(a, "ct"), Value(form, "address"));
            break;
        case 5:
            take = Value(a, "uid") == Value(form, "userid");
            break;
        default:
            return kRefused;
        }
        if (take)
            found.push_back(&chat);
    }
    return ChatPage(form, found);
}

// cardId must be a key of cards_, as at throws for an unknown one.
std::string CrmStore::CardDocument(const std::string& visitorId, const std::string& cardId) const
{
    // Works on a copy, so the request's visitor id doesn't end up in the stored card.
    CrmRecord card = cards_.at(cardId);
    card["vid"] = visitorId;
    std::vector<Field> attributes;
    for (const char* name : kCardAttributes)
        attributes.push_back({name, Value(card, name)});
    return Document(kCardType, std::move(attributes));
}

namespace {

// One page of a list: the rows from first up to but not including end, and the attributes of the
// list document.
struct Page
{
    std::size_t first = 0;
    std::size_t end = 0;
    std::vector<Field> attributes;
};

// With 25 rows, 10 a page, page 2 covers rows 20 to 24. Page 3 has first and end both clamped to
// 25, giving a valid document without rows. A negative or malformed page number counts as page 0.
// pageSize must be positive, which SetPageSize ensures.
Page PageOf(const std::map<std::string, std::string>& form, std::size_t total, int pageSize)
{
    const int page = std::max(ToInt(Value(form, "pagenumber"), 0), 0);
    Page result;
    result.first = std::min(total, static_cast<std::size_t>(page) * static_cast<std::size_t>(pageSize));
    result.end = std::min(total, result.first + static_cast<std::size_t>(pageSize));
    result.attributes = {{"vid", Value(form, "visitorid")},
                         {"act", Value(form, "action")},
                         {"rn", std::to_string(total)},
                         {"pn", std::to_string(pageSize)},
                         {"cpn", std::to_string(page)}};
    return result;
}

} // namespace

std::string CrmStore::CardPage(const Form& form, const std::vector<const CrmRecord*>& cards) const
{
    Page page = PageOf(form, cards.size(), pageSize_);
    std::string rows;
    // Rows follow the order of the map, which sorts ids as text: "10000" comes before "1001".
    for (std::size_t i = page.first; i < page.end; ++i)
        rows += "<c" + Attributes(*cards[i], std::array{"cid", "na"}) + "/>";
    return Document(kCardListType, std::move(page.attributes), rows);
}

std::string CrmStore::ChatPage(const Form& form, const std::vector<const StoredChat*>& chats) const
{
    Page page = PageOf(form, chats.size(), pageSize_);
    std::string rows;
    for (std::size_t i = page.first; i < page.end; ++i)
        rows += "<c" + Attributes(chats[i]->attributes, kChatRowAttributes) + "/>";
    return Document(kChatListType, std::move(page.attributes), rows);
}

// The caller must hold mutex_. Any "cid" in the given record is overwritten, so that it agrees
// with the key in cards_.
std::string CrmStore::AddCardLocked(CrmRecord card)
{
    // Cards and chats draw from the same counter, so numbers given out by the store are not shared
    // between the two. In a fresh store SeedDemo's first card is 1001 and its first chat 1002.
    const std::string cardId = std::to_string(nextId_++);
    card["cid"] = cardId;
    cards_[cardId] = std::move(card);
    return cardId;
}

std::string CrmStore::AddCard(CrmRecord card)
{
    std::lock_guard lock(mutex_);
    return AddCardLocked(std::move(card));
}

// Replaces the visitor's earlier link, if any. The card isn't checked here, unlike in action 2 of
// UpdateContact.
void CrmStore::LinkVisitor(const std::string& visitorId, const std::string& cardId)
{
    std::lock_guard lock(mutex_);
    visitorCards_[visitorId] = cardId;
}

void CrmStore::LinkCookie(const std::string& cookieId, const std::string& cardId)
{
    std::lock_guard lock(mutex_);
    cookieCards_[cookieId] = cardId;
}

// The visitor's own link wins; the cookie is consulted only without one. The caller must hold
// mutex_.
std::string CrmStore::CardOfLocked(const Form& form) const
{
    const std::string byVisitor = Value(visitorCards_, Value(form, "visitorid"));
    const std::string cookieId = Value(form, "cookieid");
    return byVisitor.empty() && !cookieId.empty() ? Value(cookieCards_, cookieId) : byVisitor;
}

// Recommended for a visitor: from the visitor's IP address or tied to its cookie ("ck", kept in the
// store and never sent).
bool CrmStore::Recommended(const CrmRecord& chat, const Form& form)
{
    const std::string ip = Value(form, "ip");
    const std::string cookieId = Value(form, "cookieid");
    // Both values must be non-empty to count. Otherwise a visitor without a cookie would match the
    // seeded chats whose "ck" is blank.
    return (!ip.empty() && Value(chat, "ip") == ip) || (!cookieId.empty() && Value(chat, "ck") == cookieId);
}

bool CrmStore::RecommendedCardLocked(const Form& form, const std::string& cardId) const
{
    const std::string cookieId = Value(form, "cookieid");
    if (!cookieId.empty() && Value(cookieCards_, cookieId) == cardId)
        return true;
    // Scans all chats for each card asked about, so listing recommendations costs cards times
    // chats; fine for a small in-memory store.
    return std::any_of(chats_.begin(), chats_.end(), [&](const auto& entry) {
        return Value(entry.second.attributes, "cid") == cardId && Recommended(entry.second.attributes, form);
    });
}

std::string CrmStore::AddChat(CrmRecord chat, std::string content)
{
    std::lock_guard lock(mutex_);
    const std::string chatId = std::to_string(nextId_++);
    chat["mid"] = chatId;
    // Sets the default grade only if the caller gave none; the seeded grades 0 to 3 are kept.
    chat.try_emplace("gra", "5");
    chats_[chatId] = StoredChat{std::move(chat), std::move(content)};
    return chatId;
}

void CrmStore::SetSubjects(std::vector<std::string> subjects)
{
    std::lock_guard lock(mutex_);
    subjects_ = std::move(subjects);
}

void CrmStore::SetCategories(std::vector<std::string> categories)
{
    std::lock_guard lock(mutex_);
    categories_ = std::move(categories);
}

void CrmStore::SetPageSize(int rows)
{
    std::lock_guard lock(mutex_);
    // At least one row: 0 would leave every page empty, and a negative size would turn into a huge
    // unsigned number in PageOf.
    pageSize_ = std::max(rows, 1);
}

// Goes through the public methods, each of which locks, so it must not be called with mutex_ held.
// Cards are added before their chats because a chat needs the new card's id for its "cid".
void CrmStore::SeedDemo()
{
    SetSubjects({"售前咨询", "售后服务", "账单问题"});
    SetCategories({"客户", "潜在客户", "合作伙伴"});
    const std::string card = AddCard({{"na", "演示客户"}, {"em", "demo@example.com"}, {"cgy", "客户"}});
    const std::string now = std::to_string(NowMs());
    AddChat({{"cid", card}, {"na", "演示客户"}, {"sbj", "售前咨询"}, {"ctm", now}, {"adt", now}, {"ip", "127.0.0.1"}},
            "<chat><m who=\"v\" t=\"" + now + "\">你好</m></chat>");
    SeedReturningVisitors();
    SeedRecommendations();
}

// With 10 rows a page the 24 cards fill three pages of 10, 10 and 4.
void CrmStore::SeedRecommendations()
{
    constexpr std::int64_t kHourMs = 60LL * 60 * 1000;
    const char* const surnames[] = {"王", "李", "刘", "陈", "杨", "黄", "赵", "周"};
    const char* const titles[] = {"先生", "女士", "经理"};
    const char* const cities[] = {"北京", "上海", "杭州", "成都"};
    const std::int64_t now = NowMs();
    for (int i = 0; i < kRecommendedCards; ++i) {
        // The two lists have 8 and 3 entries, so the pairs repeat only after 24 cards and every
        // seeded name is different. Changing kRecommendedCards to a higher number brings
        // duplicates.
        const std::string name = std::string(surnames[i % 8]) + titles[i % 3];
        const std::string city = cities[i % 4];
        const std::string card = AddCard({{"na", name}, {"cou", "中国"}, {"pvc", city}, {"cgy", "潜在客户"},
                                          {"ph2", "1390000" + std::to_string(1000 + i)}, {"cop", "demo"},
                                          {"ctm", std::to_string(now - (i + 1) * 24 * kHourMs)}});
        const std::string start = std::to_string(now - (i + 1) * kHourMs);
        AddChat({{"cid", card}, {"na", name}, {"sbj", "售前咨询"}, {"ctm", start}, {"cdt", start}, {"adt", start},
                 {"ip", kRecommendedIp}, {"ck", i % 2 == 0 ? kZhangCookie : ""}, {"cou", "中国"}, {"pvc", city}},
                "<chat><m who=\"v\" t=\"" + start + "\">" + name + "：请问有优惠吗？</m><m who=\"o\" t=\"" + start +
                    "\">您好，本周全场九折。</m></chat>");
    }
}

// The 25 chats of the first visitor give pages of 10, 10 and 5 rows at the default page size.
void CrmStore::SeedReturningVisitors()
{
    constexpr std::int64_t kDayMs = 24LL * 60 * 60 * 1000;
    constexpr int kZhangChats = 25;
    constexpr int kLongTranscriptLines = 400;
    const std::int64_t now = NowMs();
    const std::string zhang = AddCard({{"na", "张先生"},
                                       {"nna", "老张"},
                                       {"gen", "男"},
                                       {"cou", "中国"},
                                       {"pvc", "广东"},
                                       {"ct", "深圳市"},
                                       {"ph1", "0755-88886666"},
                                       {"ph2", "13800138000"},
                                       {"em", "zhang@example.cn"},
                                       {"qq", "10001"},
                                       {"ad1", "深圳市南山区科技园"},
                                       {"ad2", "深圳示例科技有限公司"},
                                       {"hpg", "http://zhang.example.cn"},
                                       {"cgy", "客户"},
                                       {"cop", "demo"},
                                       {"ctm", std::to_string(now - 90 * kDayMs)},
                                       {"mop", "demo"},
                                       {"mtm", std::to_string(now - 3 * kDayMs)},
                                       {"memo", "老客户，喜欢 X1 手机。\r\n周末不方便接电话。"}});
    LinkCookie(kZhangCookie, zhang);
    const char* const subjects[] = {"售前咨询", "售后服务", "账单问题"};
    for (int i = 0; i < kZhangChats; ++i) {
        const std::string start = std::to_string(now - (i + 1) * kDayMs);
        // Each chat lasts 15 minutes, which is 900000 ms after its start.
        const std::string end = std::to_string(now - (i + 1) * kDayMs + 15 * 60 * 1000);
        std::string content = "<chat>";
        // The piece shared by all lines of this chat: it closes the "who" value, adds the time and
        // ends the tag, so "<m who=\"v" followed by it is a complete opening tag.
        const std::string at = "\" t=\"" + start + "\">";
        if (i == 0) {
            // The latest chat's lines are written as people write them: a browser's editing box makes a div
            // per Enter, pasted text brings paragraphs, a list, and an address pasted as preformatted text.
            content += "<m who=\"v" + at + "请问 X1 手机：<div>有现货吗？</div><div>能送到深圳吗？</div></m>" +
                       "<m who=\"o" + at + "<p>您好，有现货。</p><p>今天下单，明天送到。</p></m>" +
                       "<m who=\"v" + at + "我要：<ul><li>X1 手机</li><li>保护壳</li></ul>谢谢！</m>" +
                       "<m who=\"v" + at + "地址：<pre>\n深圳市南山区\n  科技园  1 号楼\n    302 室</pre></m>";
        }
        // Chat 0 already has its handwritten lines, chat 12 gets 400 lines and each of the others
        // gets 4.
        const int lines = i == 0 ? 0 : i == 12 ? kLongTranscriptLines : 4;
        for (int line = 0; line < lines; ++line) {
            // Even indexes are the visitor's questions and odd ones the operator's replies.
            // Numbers shown start at 1, so questions are odd and replies even.
            content += std::string("<m who=\"") + (line % 2 == 0 ? "v" : "o") + at +
                       (line % 2 == 0 ? "请问 X1 手机第 " : "您好，第 ") + std::to_string(line + 1) +
                       (line % 2 == 0 ? " 个问题：有现货吗？" : " 条回复：有的，今天下单明天送到。") + "</m>";
        }
        content += "</chat>";
        AddChat({{"cid", zhang},
                 {"na", "张先生"},
                 {"sbj", subjects[i % 3]},
                 {"gra", std::to_string(i % 4)},
                 {"ctm", start},
                 {"cdt", start},
                 {"adt", start},
                 {"edt", end},
                 {"ip", "113.88.0." + std::to_string(i + 1)},
                 {"cou", "中国"},
                 {"pvc", "广东"},
                 {"ct", "深圳市"},
                 {"ref", "http://search.example/?q=X1"},
                 {"key", "X1 手机"},
                 {"memo", "第 " + std::to_string(i + 1) + " 次来访"}},
                std::move(content));
    }
    const std::string sato = AddCard({{"na", "佐藤"},
                                      {"cou", "日本"},
                                      {"pvc", "東京都"},
                                      {"em", "sato@example.jp"},
                                      {"cgy", "潜在客户"},
                                      {"cop", "demo"},
                                      {"ctm", std::to_string(now - 10 * kDayMs)}});
    LinkCookie(kSatoCookie, sato);
    // The "uid" lets action 5 of ListChat find this chat by user, without a visitor or a card.
    AddChat({{"cid", sato},
             {"na", "佐藤"},
             {"sbj", "售前咨询"},
             {"ctm", std::to_string(now - kDayMs)},
             {"cdt", std::to_string(now - kDayMs)},
             {"cou", "日本"},
             {"pvc", "東京都"},
             {"uid", kSatoUserId}},
            "<chat><m who=\"v\" t=\"" + std::to_string(now - kDayMs) + "\">こんにちは</m></chat>");
    memos_[kSatoUserId] = "会员，常买相机配件。\r\n喜欢邮件联系，请勿电话打扰。";
}

// Returns a copy made under the lock, so the caller can use it while other threads change the
// list.
std::vector<std::string> CrmStore::Subjects() const
{
    std::lock_guard lock(mutex_);
    return subjects_;
}

std::vector<std::string> CrmStore::Categories() const
{
    std::lock_guard lock(mutex_);
    return categories_;
}

// A snapshot of the card, or nullopt for an unknown id; changing it does not affect the store.
std::optional<CrmRecord> CrmStore::Card(const std::string& cardId) const
{
    std::lock_guard lock(mutex_);
    const auto found = cards_.find(cardId);
    return found == cards_.end() ? std::nullopt : std::optional(found->second);
}

// Gives the attributes only, including those never sent such as "ck"; the content is left out.
std::optional<CrmRecord> CrmStore::Chat(const std::string& chatId) const
{
    std::lock_guard lock(mutex_);
    const auto found = chats_.find(chatId);
    return found == chats_.end() ? std::nullopt : std::optional(found->second.attributes);
}

// Reads only the visitor's direct link, without the fallback to the cookie that CardOfLocked has.
std::string CrmStore::CardOfVisitor(const std::string& visitorId) const
{
    std::lock_guard lock(mutex_);
    return Value(visitorCards_, visitorId);
}

std::map<std::string, std::string> CrmStore::Memos() const
{
    std::lock_guard lock(mutex_);
    return memos_;
}

} // namespace Kelmaride::ChatSim
