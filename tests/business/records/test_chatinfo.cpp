/*
 * Checks how chat records are read from XML attributes and turned into the form fields of server
 * commands. Each test wraps its markup with Element, reads it with ReadRecord and compares single
 * fields or the result of BuildFormFields. Times depend on the interface language: RecordsTest
 * starts every test in Simplified Chinese, which shows UTC+8, and tests that need another zone
 * call SetLanguage before they read.
 */
#include "business/records/chatinfo.h"

#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "platform/text.h"
#include "recordstest.h"

namespace {

namespace Language = Kelmaride::Language;
namespace Platform = Kelmaride::Platform;
using namespace Kelmaride::Quorlex;

class ChatInfoTest : public RecordsTest
{
};

// The content is compared character for character, so the escaped ampersand and the self-closing
// element must come back as written here, not decoded or expanded.
const char kTranscript[] = "<chat><l t=\"1\">hi &amp; bye</l><l t=\"2\"/></chat>";

TEST_F(ChatInfoTest, AChatReadFromEveryAttributeBuildsTheFormsOfItsCommands)
{
    // 1262304000000 is 2010-01-01 00:00:00 UTC, and the other two times follow 30 and 60 minutes
    // later, which gives 08:00, 08:30 and 09:00 in UTC+8.
    const ChatDetail chat = ReadRecord<ChatDetail>(
        Element(std::string("<m mid='m1' cid='c1' sbj='售后' gra='3' em='e@x' memo='x&#10;y' cdt='1262304000000' "
                            "adt='1262305800000' edt='1262307600000' ip='1.2.3.4' cou='日本' pvc='p' ct='c' "
                            "ref='http://r' key='k' flag='f'>") +
                kTranscript + "</m>"));

    EXPECT_EQ(chat.mid, u"m1");
    EXPECT_EQ(chat.cid, u"c1");
    EXPECT_EQ(chat.sbj, u"售后");
    EXPECT_EQ(chat.gra, 3);
    EXPECT_EQ(chat.em, u"e@x");
    EXPECT_EQ(chat.memo, u"x\r\ny");
    EXPECT_EQ(Platform::DecodeDateTime(chat.cdt), Parts(2010, 1, 1, 8, 0, 0));
    EXPECT_EQ(Platform::DecodeDateTime(chat.adt), Parts(2010, 1, 1, 8, 30, 0));
    EXPECT_EQ(Platform::DecodeDateTime(chat.edt), Parts(2010, 1, 1, 9, 0, 0));
    EXPECT_EQ(chat.ip, u"1.2.3.4");
    EXPECT_EQ(chat.address, u"日本pc");
    EXPECT_EQ(chat.ref, u"http://r");
    EXPECT_EQ(chat.key, u"k");
    EXPECT_EQ(chat.content, Platform::Utf8ToUtf16(kTranscript));
    EXPECT_EQ(chat.flag, u"f");

    // Each form takes its own subset, and since whole results are compared an extra field fails
    // too. Search sends adt and edt as fromtime and totime; cdt, ip, ref and key go into no form.
    const RecordFormFields save = {
        {"msgid", "m1"},        {"contactid", "c1"},   {"subject", "售后"}, {"grade", "3"},
        {"chateremail", "e@x"}, {"comment", "x\r\ny"}, {"flag", "f"},
    };
    const RecordFormFields relate = {{"msgid", "m1"}, {"contactid", "c1"}};
    const RecordFormFields search = {
        {"subject", "售后"},
        {"comment", "x\r\ny"},
        {"fromtime", "2010-01-01 08:30:00"},
        {"totime", "2010-01-01 09:00:00"},
        {"address", "日本pc"},
        {"chatcontent", kTranscript},
    };
    EXPECT_EQ(BuildFormFields(chat, RecordForm::Save), save);
    EXPECT_EQ(BuildFormFields(chat, RecordForm::Relate), relate);
    EXPECT_EQ(BuildFormFields(chat, RecordForm::Search), search);
}

TEST_F(ChatInfoTest, AChatListRowTakesItsAttributes)
{
    SetLanguage(Language::LANG_JPN);
    const ChatDesc row = ReadRecord<ChatDesc>(
        Element("<row mid='8' cid='c' na='Bo' ctm='1262304000000' ip='10.0.0.1' cou='中国' pvc='广东' ct='深圳'/>"));
    EXPECT_EQ(row.mid, u"8");
    EXPECT_EQ(row.cid, u"c");
    EXPECT_EQ(row.na, u"Bo");
    EXPECT_EQ(Platform::DecodeDateTime(row.ctm), Parts(2010, 1, 1, 9, 0, 0));
    EXPECT_EQ(row.ip, u"10.0.0.1");
    EXPECT_EQ(row.address, u"广东深圳");
}

// The country is left out just when the attribute is exactly 中国: a longer name or a leading space
// keeps it. Joining adds no separator.
TEST_F(ChatInfoTest, TheAreaRunsCountryProvinceAndCityTogetherWithoutTheHomeCountry)
{
    const struct
    {
        std::string attributes;
        std::u16string expected;
    } cases[] = {
        {"cou='中国' pvc='广东' ct='深圳'", u"广东深圳"},
        {"cou='日本' pvc='東京都' ct='港区'", u"日本東京都港区"},
        {"cou='中国人' pvc='' ct=''", u"中国人"},
        {"cou=' 中国' ct='x'", u" 中国x"},
        {"pvc='p'", u"p"},
        {"", u""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.attributes);
        // ChatDetail needs a grade or the read throws; ChatDesc reads without one.
        EXPECT_EQ(ReadRecord<ChatDetail>(Element("<m gra='1' " + c.attributes + "/>")).address, c.expected);
        EXPECT_EQ(ReadRecord<ChatDesc>(Element("<m " + c.attributes + "/>")).address, c.expected);
    }
}

TEST_F(ChatInfoTest, TheContentIsTheFirstChildElementOnly)
{
    const struct
    {
        std::string children;
        std::u16string expected;
    } cases[] = {
        {"", u""},
        {"loose text", u""},
        {"text<a x=\"1\"/><b/>", u"<a x=\"1\"/>"},
        {"<![CDATA[c]]><b>t</b>", u"<b>t</b>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.children);
        EXPECT_EQ(ReadRecord<ChatDetail>(Element("<m gra='1'>" + c.children + "</m>")).content, c.expected);
    }
}

TEST_F(ChatInfoTest, AGradeThatIsNoWholeNumberFailsTheRead)
{
    // 2147483648 is one above the largest 32-bit signed value, so overflow counts as a failure, as
    // do a fraction, a leading space and a missing attribute. Zero is no lower bound: -2 is
    // accepted.
    for (const std::string grade : {"", "x", "5.5", " 5", "2147483648"}) {
        SCOPED_TRACE(grade);
        EXPECT_THROW(ReadRecord<ChatDetail>(Element("<m mid='1' gra='" + grade + "'/>")), ERecordParseError);
    }
    EXPECT_THROW(ReadRecord<ChatDetail>(Element("<m mid='1'/>")), ERecordParseError);
    EXPECT_EQ(ReadRecord<ChatDetail>(Element("<m gra='-2'/>")).gra, -2);
}

// Date-times go to the server as text in the display zone; at exactly midnight the time is left out.
TEST_F(ChatInfoTest, SearchTimesAreSentAsDisplayTextWithoutTimeAtMidnight)
{
    // 1262275200000 is 2009-12-31 16:00:00 UTC: midnight in UTC+8, so the date stands alone, but
    // 01:00:00 in Japanese time. An hour earlier it is midnight in Japan, and one second past
    // midnight brings the time back. Text that is no number falls back to the epoch, shown at
    // 08:00:00.
    const struct
    {
        std::int32_t language;
        std::string adt;
        std::string expected;
    } cases[] = {
        {Language::LANG_CHS, "1262275200000", "2010-01-01"},
        {Language::LANG_JPN, "1262275200000", "2010-01-01 01:00:00"},
        {Language::LANG_JPN, "1262271600000", "2010-01-01"},
        {Language::LANG_ENG, "1262275201000", "2010-01-01 00:00:01"},
        {Language::LANG_CHS, "none", "1970-01-01 08:00:00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.adt);
        SetLanguage(c.language);
        const ChatDetail chat = ReadRecord<ChatDetail>(Element("<m gra='5' adt='" + c.adt + "'/>"));
        EXPECT_EQ(BuildFormFields(chat, RecordForm::Search).at("fromtime"), c.expected);
    }
}

} // namespace
