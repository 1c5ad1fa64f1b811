/*
 * Checks contact cards and search rows, and with them the behaviour that chat records share:
 * defaults, times, memo line breaks and copying. Records are made directly or read from markup
 * through Element and ReadRecord, then compared field by field or as built forms. A record takes
 * the display zone of the language set when it is made, so tests switch the language first and
 * create or read records afterwards.
 */
#include "business/records/contactinfo.h"

#include <cstdint>
#include <initializer_list>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "app/unixdatetimehelper.h"
#include "business/records/chatinfo.h"
#include "platform/text.h"
#include "recordstest.h"

namespace {

namespace Language = Kelmaride::Language;
namespace Platform = Kelmaride::Platform;
using namespace Kelmaride::Quorlex;

// Every text field of the record's table holds its default: "-1" for the named attributes, else empty.
template <class Record> void ExpectTextDefaults(const Record& record, const std::set<std::string>& minusOne)
{
    // Walking the record's own field table means a text field added there is checked without a
    // change here.
    for (const RecordField<Record>& field : RecordTable<Record>::kFields) {
        // Entries without a text member pointer are passed over; the caller checks the times and
        // the grade itself.
        if (field.text == nullptr)
            continue;
        const std::string name = field.attribute ? field.attribute : "(derived)";
        // A field with no attribute name cannot be listed in minusOne, so it has to start empty.
        const bool isMinusOne = field.attribute != nullptr && minusOne.count(field.attribute) > 0;
        EXPECT_EQ(record.*field.text, isMinusOne ? u"-1" : u"") << name;
    }
}

class ContactInfoTest : public RecordsTest
{
};

TEST_F(ContactInfoTest, EveryRecordStartsWithItsDefaultsAndTheEpochOfTheDisplayZone)
{
    // Of these four languages Japanese alone shows UTC+9, the others UTC+8, so the epoch falls on
    // 09:00 or 08:00.
    const struct
    {
        std::int32_t language;
        int epochHour;
    } cases[] = {
        {Language::LANG_CHS, 8},
        {Language::LANG_ENG, 8},
        {Language::LANG_JPN, 9},
        {Language::LANG_CHS_TW, 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        SetLanguage(c.language);
        // Made after the switch, because a new record fills its times with the epoch of the zone
        // in force at that moment.
        const ContactDetail card;
        const ContactDesc row;
        const ChatDetail chat;
        const ChatDesc chatRow;

        ExpectTextDefaults(card, {"vid", "cid"});
        ExpectTextDefaults(row, {});
        ExpectTextDefaults(chat, {"mid"});
        ExpectTextDefaults(chatRow, {"mid"});
        // This default shows just in a record made directly; ReadRecord throws when the gra
        // attribute is missing.
        EXPECT_EQ(chat.gra, 5);
        const Platform::DateTimeParts epoch = Parts(1970, 1, 1, c.epochHour, 0, 0);
        for (const Platform::TDateTime time : {card.ctm, card.mtm, chat.cdt, chat.adt, chat.edt, chatRow.ctm})
            EXPECT_EQ(Platform::DecodeDateTime(time), epoch);
    }
}

TEST_F(ContactInfoTest, ACardReadFromEveryAttributeBuildsTheFormsOfItsCommands)
{
    const ContactDetail card = ReadRecord<ContactDetail>(Element(
        "<m vid='v1' cid='c2' na='名前' nna='nick' gen='g' cou='cou' pvc='pvc' ct='ct' ph1='p1' ph2='p2' em='e@x' "
        "qq='123' ad1='a1' ad2='a2' hpg='http://h/?a=1&amp;b=2' msn='m' cgy='cat' cop='op1' ctm='1262304000000' "
        "mop='op2' mtm='1262307600000' memo='l1&#10;l2' flag='f'/>"));

    // Every attribute carries a different value, so two fields read from each other's attribute
    // would show. The homepage checks that the escaped ampersand is decoded, and the memo that its
    // line feed becomes CR LF.
    const struct
    {
        std::u16string ContactDetail::*field;
        std::u16string expected;
    } texts[] = {
        {&ContactDetail::vid, u"v1"},
        {&ContactDetail::cid, u"c2"},
        {&ContactDetail::na, u"名前"},
        {&ContactDetail::nna, u"nick"},
        {&ContactDetail::gen, u"g"},
        {&ContactDetail::cou, u"cou"},
        {&ContactDetail::pvc, u"pvc"},
        {&ContactDetail::ct, u"ct"},
        {&ContactDetail::ph1, u"p1"},
        {&ContactDetail::ph2, u"p2"},
        {&ContactDetail::em, u"e@x"},
        {&ContactDetail::qq, u"123"},
        {&ContactDetail::ad1, u"a1"},
        {&ContactDetail::ad2, u"a2"},
        {&ContactDetail::hpg, u"http://h/?a=1&b=2"},
        {&ContactDetail::msn, u"m"},
        {&ContactDetail::cgy, u"cat"},
        {&ContactDetail::cop, u"op1"},
        {&ContactDetail::mop, u"op2"},
        {&ContactDetail::memo, u"l1\r\nl2"},
        {&ContactDetail::flag, u"f"},
    };
    for (const auto& t : texts)
        EXPECT_EQ(card.*t.field, t.expected) << Platform::Utf16ToUtf8(t.expected);
    EXPECT_EQ(Platform::DecodeDateTime(card.ctm), Parts(2010, 1, 1, 8, 0, 0));
    EXPECT_EQ(Platform::DecodeDateTime(card.mtm), Parts(2010, 1, 1, 9, 0, 0));

    // Save leaves out both IDs, the two operators and the times. Search has one field for phone
    // and one for address and takes the first of each pair, ph1 and ad1. Relate sends the card's
    // cid as newcontactid.
    const RecordFormFields save = {
        {"name", "名前"},
        {"nickname", "nick"},
        {"gender", "g"},
        {"country", "cou"},
        {"province", "pvc"},
        {"city", "ct"},
        {"phone1", "p1"},
        {"phone2", "p2"},
        {"email", "e@x"},
        {"qq", "123"},
        {"address1", "a1"},
        {"address2", "a2"},
        {"homepage", "http://h/?a=1&b=2"},
        {"msn", "m"},
        {"category", "cat"},
        {"memo", "l1\r\nl2"},
        {"flag", "f"},
    };
    const RecordFormFields relate = {{"newcontactid", "c2"}};
    const RecordFormFields search = {
        {"name", "名前"},     {"email", "e@x"},          {"homepage", "http://h/?a=1&b=2"},
        {"phone", "p1"},      {"address", "a1"},         {"category", "cat"},
        {"memo", "l1\r\nl2"}, {"createoperator", "op1"}, {"modifyoperator", "op2"},
    };
    EXPECT_EQ(BuildFormFields(card, RecordForm::Save), save);
    EXPECT_EQ(BuildFormFields(card, RecordForm::Relate), relate);
    EXPECT_EQ(BuildFormFields(card, RecordForm::Search), search);
}

TEST_F(ContactInfoTest, ACardSearchRowTakesItsIdAndName)
{
    // The vid is there to show that an attribute the row does not use leaves the read unharmed.
    const ContactDesc row = ReadRecord<ContactDesc>(Element("<row cid='17' na='Ann' vid='ignored'/>"));
    EXPECT_EQ(row.cid, u"17");
    EXPECT_EQ(row.na, u"Ann");
}

// Server times are shown in the fixed zone of the interface language; a missing or malformed time is the
// epoch of that zone and leaves the other time alone.
TEST_F(ContactInfoTest, TimesAreReadIntoTheDisplayZoneAndOnlyABadOneFallsBack)
{
    // The quotes are part of the text, so '' is an attribute that is present but empty, while none
    // leaves it out. 1262304000999 still shows 08:00:00: the milliseconds are dropped, not rounded
    // up. A trailing space, as in '12 ', makes the number malformed.
    const struct
    {
        std::int32_t language;
        std::string ctm; // attribute text, or "none" for no attribute
        Platform::DateTimeParts expectedCtm;
        Platform::DateTimeParts expectedMtm; // always "1262307600000"
    } cases[] = {
        {Language::LANG_CHS, "'1262304000000'", Parts(2010, 1, 1, 8, 0, 0), Parts(2010, 1, 1, 9, 0, 0)},
        {Language::LANG_JPN, "'1262304000000'", Parts(2010, 1, 1, 9, 0, 0), Parts(2010, 1, 1, 10, 0, 0)},
        {Language::LANG_ENG, "'1262304000999'", Parts(2010, 1, 1, 8, 0, 0), Parts(2010, 1, 1, 9, 0, 0)},
        {Language::LANG_CHS, "''", Parts(1970, 1, 1, 8, 0, 0), Parts(2010, 1, 1, 9, 0, 0)},
        {Language::LANG_JPN, "'abc'", Parts(1970, 1, 1, 9, 0, 0), Parts(2010, 1, 1, 10, 0, 0)},
        {Language::LANG_CHS_TW, "'12 '", Parts(1970, 1, 1, 8, 0, 0), Parts(2010, 1, 1, 9, 0, 0)},
        {Language::LANG_JPN, "none", Parts(1970, 1, 1, 9, 0, 0), Parts(2010, 1, 1, 10, 0, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ctm);
        SetLanguage(c.language);
        const std::string ctm = c.ctm == "none" ? "" : " ctm=" + c.ctm;
        const ContactDetail card = ReadRecord<ContactDetail>(Element("<m" + ctm + " mtm='1262307600000'/>"));
        EXPECT_EQ(Platform::DecodeDateTime(card.ctm), c.expectedCtm);
        EXPECT_EQ(Platform::DecodeDateTime(card.mtm), c.expectedMtm);
    }
}

// The windows leave a time empty when it is "no time"; a record made before the operator switches between
// Japanese and another language holds the other zone's epoch and must still read as none.
TEST_F(ContactInfoTest, NoTimeIsRecognisedAfterTheLanguageChanges)
{
    // Each pair crosses between UTC+8 and UTC+9. In the first, the card holds 1970-01-01 08:00
    // while Epoch() has moved to 09:00, so a plain comparison with Epoch() would take it for a
    // real time.
    const struct
    {
        std::int32_t before;
        std::int32_t after;
    } cases[] = {
        {Language::LANG_CHS, Language::LANG_JPN},
        {Language::LANG_JPN, Language::LANG_ENG},
        {Language::LANG_JPN, Language::LANG_CHS_TW},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.before) + " -> " + std::to_string(c.after));
        SetLanguage(c.before);
        const ContactDetail card;
        const ChatDetail chat = ReadRecord<ChatDetail>(Element("<m gra='5' adt='x' edt='1262304000000'/>"));
        SetLanguage(c.after);

        EXPECT_NE(card.ctm, UnixDateTimeHelper::Epoch()); // the stale zone's epoch
        EXPECT_TRUE(UnixDateTimeHelper::IsNoTime(card.ctm));
        EXPECT_TRUE(UnixDateTimeHelper::IsNoTime(card.mtm));
        EXPECT_TRUE(UnixDateTimeHelper::IsNoTime(chat.cdt));
        EXPECT_TRUE(UnixDateTimeHelper::IsNoTime(chat.adt));
        // A real time must not be swallowed by the wider test for the epoch.
        EXPECT_FALSE(UnixDateTimeHelper::IsNoTime(chat.edt));
    }
}

TEST_F(ContactInfoTest, MemoLineBreaksAreCrLfOnceRead)
{
    // The breaks are written as character references because an XML parser turns a raw line break
    // in an attribute into a space. A lone line feed gains a carriage return, an existing pair
    // stays one break, and a lone carriage return is left alone.
    const struct
    {
        std::string attribute;
        std::u16string expected;
    } cases[] = {
        {"l1&#10;l2", u"l1\r\nl2"},
        {"l1&#13;&#10;l2", u"l1\r\nl2"},
        {"&#10;&#10;x&#10;", u"\r\n\r\nx\r\n"},
        {"a&#13;b", u"a\rb"},
        {"plain", u"plain"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.attribute);
        EXPECT_EQ(ReadRecord<ContactDetail>(Element("<m memo='" + c.attribute + "'/>")).memo, c.expected);
        EXPECT_EQ(ReadRecord<ChatDetail>(Element("<m gra='5' memo='" + c.attribute + "'/>")).memo, c.expected);
    }
}

TEST_F(ContactInfoTest, CopiesKeepEveryFieldAndStandAlone)
{
    ChatDetail chat = ReadRecord<ChatDetail>(
        Element("<m mid='9' gra='2' cdt='1262304000000' adt='1262304001000' edt='1262304002000' memo='c'/>"));
    const ChatDetail copied(chat);
    ChatDetail assigned;
    assigned = chat;
    ChatDetailMap details{{"9", ChatDetail()}};
    details["9"] = chat;

    for (const ChatDetail* copy : std::initializer_list<const ChatDetail*>{&copied, &assigned, &details.at("9")}) {
        EXPECT_EQ(*copy, chat);
        // The grade and the times are also compared one by one, so they are checked whatever the
        // comparison operator covers.
        EXPECT_EQ(copy->gra, 2);
        EXPECT_EQ(copy->cdt, chat.cdt);
        EXPECT_EQ(copy->adt, chat.adt);
        EXPECT_EQ(copy->edt, chat.edt);
    }
    // Changing the source afterwards shows that the copies share nothing with it: copied keeps
    // grade 2 and assigned keeps the old memo.
    chat.gra = 4;
    chat.memo = u"changed";
    EXPECT_EQ(copied.gra, 2);
    EXPECT_EQ(assigned.memo, u"c");

    ContactDetail card = ReadRecord<ContactDetail>(Element("<m cid='3' na='n' ctm='1262304000000' mtm='5'/>"));
    ContactDetail stored;
    stored = card;
    EXPECT_EQ(stored, card);
    card.na = u"other";
    EXPECT_EQ(stored.na, u"n");
}

} // namespace
