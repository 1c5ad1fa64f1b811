#pragma once

#include <array>
#include <string>
#include <vector>

#include "business/records/recordfields.h"
#include "platform/datetime.h"

namespace Kelmaride::Quorlex {

// One visitor card. The times are display date-times; a card without them holds the epoch in the display
// zone of its construction, which UnixDateTimeHelper::IsNoTime recognises in either zone.
struct ContactDetail
{
    ContactDetail();

    std::u16string vid = u"-1"; // the visitor the card was fetched for
    std::u16string cid = u"-1";
    std::u16string na;
    std::u16string nna;
    std::u16string gen;
    std::u16string cou;
    std::u16string pvc;
    std::u16string ct;
    std::u16string ph1;
    std::u16string ph2;
    std::u16string em;
    std::u16string qq;
    std::u16string ad1;
    std::u16string ad2;
    std::u16string hpg;
    std::u16string msn;
    std::u16string cgy;
    std::u16string cop; // operator who created the card
    Platform::TDateTime ctm;
    std::u16string mop; // operator who last changed it
    Platform::TDateTime mtm;
    std::u16string memo; // line breaks as CR LF
    std::u16string flag; // passed through unchanged

    bool operator==(const ContactDetail&) const = default;
};

// One row of a card search.
struct ContactDesc
{
    std::u16string cid;
    std::u16string na;

    bool operator==(const ContactDesc&) const = default;
};

using ContactDescList = std::vector<ContactDesc>;

template <> struct RecordTable<ContactDetail>
{
    using R = ContactDetail;
    static constexpr std::array<RecordField<R>, 23> kFields{
        TextField(&R::vid, "vid"),
        TextField(&R::cid, "cid", {.relate = "newcontactid"}),
        TextField(&R::na, "na", {.save = "name", .search = "name"}),
        TextField(&R::nna, "nna", {.save = "nickname"}),
        TextField(&R::gen, "gen", {.save = "gender"}),
        TextField(&R::cou, "cou", {.save = "country"}),
        TextField(&R::pvc, "pvc", {.save = "province"}),
        TextField(&R::ct, "ct", {.save = "city"}),
        TextField(&R::ph1, "ph1", {.save = "phone1", .search = "phone"}),
        TextField(&R::ph2, "ph2", {.save = "phone2"}),
        TextField(&R::em, "em", {.save = "email", .search = "email"}),
        TextField(&R::qq, "qq", {.save = "qq"}),
        TextField(&R::ad1, "ad1", {.save = "address1", .search = "address"}),
        TextField(&R::ad2, "ad2", {.save = "address2"}),
        TextField(&R::hpg, "hpg", {.save = "homepage", .search = "homepage"}),
        TextField(&R::msn, "msn", {.save = "msn"}),
        TextField(&R::cgy, "cgy", {.save = "category", .search = "category"}),
        TextField(&R::cop, "cop", {.search = "createoperator"}),
        DateTimeField(&R::ctm, "ctm"),
        TextField(&R::mop, "mop", {.search = "modifyoperator"}),
        DateTimeField(&R::mtm, "mtm"),
        TextField(&R::memo, "memo", {.save = "memo", .search = "memo"}, RecordFieldKind::Memo),
        TextField(&R::flag, "flag", {.save = "flag"}),
    };
};

template <> struct RecordTable<ContactDesc>
{
    using R = ContactDesc;
    static constexpr std::array<RecordField<R>, 2> kFields{
        TextField(&R::cid, "cid"),
        TextField(&R::na, "na"),
    };
};

} // namespace Kelmaride::Quorlex
