#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "business/records/recordfields.h"
#include "platform/datetime.h"

namespace Kelmaride::Quorlex {

inline constexpr std::int32_t kDefaultChatGrade = 5;

// One chat record with its transcript. Times as in ContactDetail.
struct ChatDetail
{
    ChatDetail();

    std::u16string mid = u"-1";
    std::u16string cid; // the card that owns the chat
    std::u16string sbj;
    std::int32_t gra = kDefaultChatGrade;
    std::u16string em;       // the address the chatting visitor gave
    std::u16string memo;     // comment, line breaks as CR LF
    Platform::TDateTime cdt; // asked for the chat
    Platform::TDateTime adt; // picked up; a search's lower bound
    Platform::TDateTime edt; // ended; a search's upper bound
    std::u16string ip;
    std::u16string address; // country, province and city run together
    std::u16string ref;
    std::u16string key;     // search keyword the visitor came with
    std::u16string content; // the transcript as an XML fragment
    std::u16string flag;    // passed through unchanged

    bool operator==(const ChatDetail&) const = default;
};

// One row of a chat list.
struct ChatDesc
{
    ChatDesc();

    std::u16string mid = u"-1";
    std::u16string cid;
    std::u16string na;
    Platform::TDateTime ctm;
    std::u16string ip;
    std::u16string address;

    bool operator==(const ChatDesc&) const = default;
};

using ChatDescList = std::vector<ChatDesc>;
using ChatDetailList = std::vector<ChatDetail>;
// By chat id.
using ChatDetailMap = std::map<std::string, ChatDetail>;

template <> struct RecordTable<ChatDetail>
{
    using R = ChatDetail;
    static constexpr std::array<RecordField<R>, 15> kFields{
        TextField(&R::mid, "mid", {.save = "msgid", .relate = "msgid"}),
        TextField(&R::cid, "cid", {.save = "contactid", .relate = "contactid"}),
        TextField(&R::sbj, "sbj", {.save = "subject", .search = "subject"}),
        Int32Field(&R::gra, "gra", {.save = "grade"}),
        TextField(&R::em, "em", {.save = "chateremail"}),
        TextField(&R::memo, "memo", {.save = "comment", .search = "comment"}, RecordFieldKind::Memo),
        DateTimeField(&R::cdt, "cdt"),
        DateTimeField(&R::adt, "adt", {.search = "fromtime"}),
        DateTimeField(&R::edt, "edt", {.search = "totime"}),
        TextField(&R::ip, "ip"),
        TextField(&R::address, nullptr, {.search = "address"}, RecordFieldKind::Area),
        TextField(&R::ref, "ref"),
        TextField(&R::key, "key"),
        TextField(&R::content, nullptr, {.search = "chatcontent"}, RecordFieldKind::FirstChildXml),
        TextField(&R::flag, "flag", {.save = "flag"}),
    };
};

template <> struct RecordTable<ChatDesc>
{
    using R = ChatDesc;
    static constexpr std::array<RecordField<R>, 6> kFields{
        TextField(&R::mid, "mid"), TextField(&R::cid, "cid"),
        TextField(&R::na, "na"),   DateTimeField(&R::ctm, "ctm"),
        TextField(&R::ip, "ip"),   TextField(&R::address, nullptr, {}, RecordFieldKind::Area),
    };
};

} // namespace Kelmaride::Quorlex
