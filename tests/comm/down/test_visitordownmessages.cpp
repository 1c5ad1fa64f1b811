/*
 * Checks the parsing of visitor-related down messages and the factory that creates them by number.
 * Most tests are tables: Document merges a row's changes into a base attribute list and writes the
 * XML, and CheckTable parses it into a fresh message and compares a tuple of fields. Because
 * failing rows compare their fields too, the tables pin the order in which ParseHeader reads, not
 * just the outcome. Rights decoding, InstantTyping and the factory have loops of their own.
 */
#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <tuple>
#include <typeinfo>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "app/serverconfig.h"
#include "comm/down/chatertooperatormsg.h"
#include "comm/down/instanttyping.h"
#include "comm/down/lmdownmessagefactory.h"
#include "comm/down/loginreceipt.h"
#include "comm/down/personinformation.h"
#include "comm/down/version.h"
#include "comm/down/waitforacceptinfo.h"
#include "platform/xmldocument.h"

namespace {

using namespace Kelmaride::Quorlex;
using Kelmaride::Platform::XmlDocument;
using Kelmaride::Platform::XmlNode;

// nullptr as a value: the attribute is absent.
using Attributes = std::vector<std::pair<const char*, const char*>>;

// The base attributes in their order, each changed, removed or appended as the row says.
std::string Document(const Attributes& base, const Attributes& changes, const std::string& body)
{
    // A copy, so one base serves all rows; an attribute that a row changes keeps its place.
    Attributes merged = base;
    for (const auto& [name, value] : changes) {
        // Compares the characters, as two equal literals need not share an address.
        auto same = [&](const auto& attribute) { return std::string(attribute.first) == name; };
        auto found = std::find_if(merged.begin(), merged.end(), same);
        if (found == merged.end()) {
            merged.emplace_back(name, value);
        } else {
            found->second = value;
        }
    }
    std::string xml = "<content><msg";
    for (const auto& [name, value] : merged) {
        // The check also keeps a null pointer out of the concatenation. Values go in as they
        // stand, so a row must write &amp; for an ampersand and cannot use a double quote.
        if (value) {
            xml += std::string(" ") + name + "=\"" + value + "\"";
        }
    }
    return xml + ">" + body + "</msg></content>";
}

// One case: changes apply to the base attributes, body becomes the content of msg, and expected
// lists the fields in the order of the test's lambda.
template <class Tuple> struct Row
{
    Attributes changes;
    std::string body;
    bool fails;
    Tuple expected;
};

// Fails rows expect EDownMessageError with the fields read before the failure set, the rest as constructed.
template <class Message, class Tuple, class Fields>
void CheckTable(const Attributes& base, const std::vector<Row<Tuple>>& rows, Fields fields)
{
    for (const Row<Tuple>& row : rows) {
        const std::string xml = Document(base, row.changes, row.body);
        SCOPED_TRACE(xml);
        XmlDocument document = XmlDocument::Parse(xml);
        // msg is the first child because Document writes no white space after the opening content
        // tag.
        XmlNode element = document.DocumentElement().FirstChild();
        // New for each row, so a field that ParseHeader did not reach shows its constructed value
        // and not one from the row before.
        Message message;
        if (row.fails) {
            EXPECT_THROW(message.ParseHeader(element), EDownMessageError);
        } else {
            EXPECT_NO_THROW(message.ParseHeader(element));
        }
        // fields returns references into message; building a Tuple from them copies the values
        // into the type of expected.
        EXPECT_EQ(Tuple(fields(message)), row.expected);
    }
}

// Builds a flag set from positions: Flags({0, 4, 5}) has those three set and the rest clear.
RightsFlags Flags(std::initializer_list<int> set)
{
    RightsFlags flags{};
    for (int flag : set) {
        flags[flag] = true;
    }
    return flags;
}

const RightsFlags kNoFlags{};

TEST(VisitorDownMessages, WaitForAcceptInfo)
{
    using Tuple =
        std::tuple<std::u16string, std::int32_t, std::u16string, std::int64_t, std::int64_t, std::u16string,
                   std::u16string, std::u16string, std::u16string, std::u16string, std::int32_t, std::u16string>;
    // tm is not among the compared fields, yet the message needs it: the row without it fails
    // before vid is stored.
    const Attributes base = {{"tp", "801"}, {"tm", "1"},   {"vid", "v"}, {"vtp", "2"}, {"vna", "张三"},
                             {"etm", "10"}, {"wtm", "20"}, {"ip", "i"},  {"cou", "c"}, {"pvc", "p"},
                             {"ct", "t"},   {"ckid", "k"}, {"tms", "5"}, {"lan", "l"}};
    // vtp and tms fall back to 3 and 1 when absent or not a whole number ("x", "2.0"), while etm
    // and wtm have no default and end the parse. So with a bad wtm, etm already holds 10 and ip is
    // still empty. The value 4102444800000 does not fit in 32 bits, so etm has to stay a 64-bit
    // field.
    const std::vector<Row<Tuple>> rows = {
        {{}, "", false, {u"v", 2, u"张三", 10, 20, u"i", u"c", u"p", u"t", u"k", 5, u"l"}},
        {{{"vtp", nullptr}, {"tms", nullptr}},
         "",
         false,
         {u"v", 3, u"张三", 10, 20, u"i", u"c", u"p", u"t", u"k", 1, u"l"}},
        {{{"vtp", "x"}, {"tms", "2.0"}}, "", false, {u"v", 3, u"张三", 10, 20, u"i", u"c", u"p", u"t", u"k", 1, u"l"}},
        {{{"vtp", "-4"}, {"vid", nullptr}, {"ip", "a &amp; b"}, {"etm", "4102444800000"}},
         "",
         false,
         {u"", -4, u"张三", 4102444800000, 20, u"a & b", u"c", u"p", u"t", u"k", 5, u"l"}},
        {{{"tm", nullptr}}, "", true, {u"", 0, u"", 0, 0, u"", u"", u"", u"", u"", 0, u""}},
        {{{"etm", nullptr}}, "", true, {u"v", 2, u"张三", 0, 0, u"", u"", u"", u"", u"", 0, u""}},
        {{{"wtm", "x"}}, "", true, {u"v", 2, u"张三", 10, 0, u"", u"", u"", u"", u"", 0, u""}},
    };
    // The member order must match Tuple. Neighbours of the same type, such as cou and pvc, could
    // be swapped without a compile error.
    CheckTable<WaitForAcceptInfo>(base, rows, [](const WaitForAcceptInfo& m) {
        return std::tie(m.vid, m.vtp, m.vna, m.etm, m.wtm, m.ip, m.cou, m.pvc, m.ct, m.ckid, m.tms, m.lan);
    });
}

TEST(VisitorDownMessages, ChaterInfo)
{
    using Tuple = std::tuple<std::u16string, std::int32_t, std::u16string, std::u16string, std::u16string,
                             std::u16string, std::u16string, std::u16string, std::u16string, std::u16string,
                             std::int32_t, std::u16string, std::u16string>;
    const Attributes base = {{"tp", "802"}, {"tm", "1"},  {"vid", "v"}, {"vtp", "2"}, {"vna", "n"}, {"oid", "o"},
                             {"stm", "30"}, {"ip", "i"},  {"cou", "c"}, {"pvc", "p"}, {"ct", "t"},  {"lan", "l"},
                             {"ckid", "k"}, {"tms", "5"}, {"mid", "m"}, {"q", "问题"}};
    // stm is not compared, but a missing or non-numeric one ends the parse after oid. That leaves
    // ip and the later texts empty and tms at 0, not at its default of 1. "2x" is no number
    // despite its leading digit, so vtp becomes 3.
    const std::vector<Row<Tuple>> rows = {
        {{}, "", false, {u"v", 2, u"n", u"o", u"i", u"c", u"p", u"t", u"l", u"k", 5, u"m", u"问题"}},
        {{{"vtp", nullptr}, {"tms", ""}},
         "",
         false,
         {u"v", 3, u"n", u"o", u"i", u"c", u"p", u"t", u"l", u"k", 1, u"m", u"问题"}},
        {{{"vtp", "2x"}, {"tms", nullptr}},
         "",
         false,
         {u"v", 3, u"n", u"o", u"i", u"c", u"p", u"t", u"l", u"k", 1, u"m", u"问题"}},
        {{{"stm", nullptr}}, "", true, {u"v", 2, u"n", u"o", u"", u"", u"", u"", u"", u"", 0, u"", u""}},
        {{{"stm", "soon"}}, "", true, {u"v", 2, u"n", u"o", u"", u"", u"", u"", u"", u"", 0, u"", u""}},
    };
    CheckTable<ChaterInfo>(base, rows, [](const ChaterInfo& m) {
        return std::tie(m.vid, m.vtp, m.vna, m.oid, m.ip, m.cou, m.pvc, m.ct, m.lan, m.ckid, m.tms, m.mid, m.q);
    });
}

TEST(VisitorDownMessages, SurferInfo)
{
    using Tuple = std::tuple<std::u16string, std::int32_t, std::u16string, std::int64_t, std::u16string, std::u16string,
                             std::u16string, std::u16string, std::u16string, std::int32_t, std::u16string>;
    const Attributes base = {{"tp", "803"}, {"tm", "1"},  {"vid", "v"}, {"vtp", "2"}, {"vna", "n"},
                             {"etm", "10"}, {"ip", "i"},  {"cou", "c"}, {"pvc", "p"}, {"ct", "t"},
                             {"ckid", "k"}, {"tms", "5"}, {"lan", "l"}};
    // The whole value must be an integer: "1e3" fails for etm instead of being read as 1 or 1000.
    // For tms an unreadable value only selects the default 1.
    const std::vector<Row<Tuple>> rows = {
        {{}, "", false, {u"v", 2, u"n", 10, u"i", u"c", u"p", u"t", u"k", 5, u"l"}},
        {{{"vtp", nullptr}, {"tms", "many"}}, "", false, {u"v", 3, u"n", 10, u"i", u"c", u"p", u"t", u"k", 1, u"l"}},
        {{{"etm", nullptr}}, "", true, {u"v", 2, u"n", 0, u"", u"", u"", u"", u"", 0, u""}},
        {{{"etm", "1e3"}}, "", true, {u"v", 2, u"n", 0, u"", u"", u"", u"", u"", 0, u""}},
    };
    CheckTable<SurferInfo>(base, rows, [](const SurferInfo& m) {
        return std::tie(m.vid, m.vtp, m.vna, m.etm, m.ip, m.cou, m.pvc, m.ct, m.ckid, m.tms, m.lan);
    });
}

TEST(VisitorDownMessages, OperatorStatusInfo)
{
    using Tuple = std::tuple<std::u16string, std::u16string, std::int32_t, std::u16string, std::u16string,
                             std::u16string, std::int32_t, RightsFlags>;
    const Attributes base = {{"tp", "804"}, {"tm", "1"}, {"oid", "o"}, {"gid", "g"}, {"otp", "5"},
                             {"ona", "王"}, {"em", "e"}, {"ph", "p"},  {"sta", "4"}, {"plg", "1_1,2_2"}};
    // A missing plg just leaves every right clear, whereas otp and sta are required. In the row
    // without sta the rights are still clear although plg is present, so plg has to be decoded
    // after sta.
    const std::vector<Row<Tuple>> rows = {
        {{}, "", false, {u"o", u"g", 5, u"王", u"e", u"p", 4, Flags({0, 4, 5})}},
        {{{"plg", nullptr}}, "", false, {u"o", u"g", 5, u"王", u"e", u"p", 4, kNoFlags}},
        {{{"otp", nullptr}}, "", true, {u"o", u"g", 0, u"", u"", u"", 0, kNoFlags}},
        {{{"otp", "admin"}}, "", true, {u"o", u"g", 0, u"", u"", u"", 0, kNoFlags}},
        {{{"sta", nullptr}}, "", true, {u"o", u"g", 5, u"王", u"e", u"p", 0, kNoFlags}},
    };
    CheckTable<OperatorStatusInfo>(base, rows, [](const OperatorStatusInfo& m) {
        return std::tie(m.oid, m.gid, m.otp, m.ona, m.em, m.ph, m.sta, m.rights);
    });
}

TEST(VisitorDownMessages, RefuseTransferInfo)
{
    using Tuple = std::tuple<std::string, std::string>;
    const Attributes base = {{"tp", "805"}, {"tm", "1"}, {"vid", "v"}};
    // The content is inner markup, not decoded text: &amp; stays as written and the b element
    // keeps its tags.
    const std::vector<Row<Tuple>> rows = {
        {{}, "", false, {"v", ""}},
        {{}, "不 &amp; 行", false, {"v", "不 &amp; 行"}},
        {{{"vid", nullptr}}, "<b>busy</b> now", false, {"", "<b>busy</b> now"}},
    };
    CheckTable<RefuseTransferInfo>(base, rows, [](const RefuseTransferInfo& m) { return std::tie(m.vid, m.content); });
}

TEST(VisitorDownMessages, PersonLogoutOrNotExistInfo)
{
    using Tuple = std::tuple<std::string, std::int32_t>;
    const Attributes base = {{"tp", "806"}, {"tm", "1"}, {"id", "p"}, {"ptp", "3"}};
    // id may be absent, ptp may not. id is read first, so it holds p in the rows that fail on ptp.
    const std::vector<Row<Tuple>> rows = {
        {{}, "", false, {"p", 3}},
        {{{"id", nullptr}, {"ptp", "-1"}}, "", false, {"", -1}},
        {{{"ptp", nullptr}}, "", true, {"p", 0}},
        {{{"ptp", "visitor"}}, "", true, {"p", 0}},
    };
    CheckTable<PersonLogoutOrNotExistInfo>(base, rows,
                                           [](const PersonLogoutOrNotExistInfo& m) { return std::tie(m.id, m.ptp); });
}

TEST(VisitorDownMessages, PersonInformation)
{
    using Tuple = std::tuple<std::string, std::string, std::string, std::string, std::string, std::string, std::string,
                             std::string>;
    const Attributes base = {{"tp", "807"}, {"tm", "1"}, {"id", "p"}, {"gid", "g"}, {"na", "李 &amp; 四"},
                             {"gen", "m"},  {"ad", "a"}, {"ph", "1"}, {"em", "e"},  {"ip", "i"}};
    // No attribute of the person is required: with all eight removed the parse succeeds and gives
    // empty texts.
    const std::vector<Row<Tuple>> rows = {
        {{}, "", false, {"p", "g", "李 & 四", "m", "a", "1", "e", "i"}},
        {{{"id", nullptr},
          {"gid", nullptr},
          {"na", nullptr},
          {"gen", nullptr},
          {"ad", nullptr},
          {"ph", nullptr},
          {"em", nullptr},
          {"ip", nullptr}},
         "",
         false,
         {"", "", "", "", "", "", "", ""}},
    };
    CheckTable<PersonInformation>(base, rows, [](const PersonInformation& m) {
        return std::tie(m.id, m.gid, m.na, m.gen, m.ad, m.ph, m.em, m.ip);
    });
}

TEST(VisitorDownMessages, LoginReceipt)
{
    using Tuple = std::tuple<std::int32_t, std::int32_t, std::int32_t, bool, std::string, std::string, std::string,
                             std::string, RightsFlags>;
    const Attributes base = {{"tp", "808"},  {"tm", "1"},  {"rtp", "1"},
                             {"ptp", "5"},   {"sta", "4"}, {"rm", "r"},
                             {"oid", "o"},   {"old", "1"}, {"server", "http://s/quorlex"},
                             {"plg", "11_1"}};
    const std::string url = AppConfig::kDefaultServerUrl;
    // Only "1" makes old true; "0" and "2" give false, and a missing old ends the parse, by which
    // time rm and oid are set. server is trimmed, and an absent or blank one becomes the default
    // address. The body is read last: the row with a b element fails with even the rights decoded.
    // Unlike the content of RefuseTransferInfo, text is decoded, so a &amp; b becomes a & b.
    const std::vector<Row<Tuple>> rows = {
        {{}, "欢迎", false, {1, 5, 4, true, "欢迎", "r", "o", "http://s/quorlex", Flags({20})}},
        {{{"rtp", "2"}, {"old", "2"}},
         "a &amp; b",
         false,
         {2, 5, 4, false, "a & b", "r", "o", "http://s/quorlex", Flags({20})}},
        {{{"old", "0"}, {"server", nullptr}}, "", false, {1, 5, 4, false, "", "r", "o", url, Flags({20})}},
        {{{"server", " \t "}}, "", false, {1, 5, 4, true, "", "r", "o", url, Flags({20})}},
        {{{"server", "  http://x/quorlex  "}},
         "",
         false,
         {1, 5, 4, true, "", "r", "o", "http://x/quorlex", Flags({20})}},
        {{{"rtp", nullptr}}, "", true, {0, 0, 0, false, "", "", "", "", kNoFlags}},
        {{{"sta", "hidden"}}, "", true, {1, 5, 0, false, "", "", "", "", kNoFlags}},
        {{{"old", nullptr}}, "", true, {1, 5, 4, false, "", "r", "o", "", kNoFlags}},
        {{}, "<b>x</b>", true, {1, 5, 4, true, "", "r", "o", "http://s/quorlex", Flags({20})}},
    };
    CheckTable<LoginReceipt>(base, rows, [](const LoginReceipt& m) {
        return std::tie(m.rtp, m.ptp, m.sta, m.old, m.text, m.rm, m.oid, m.server, m.rights);
    });
}

TEST(VisitorDownMessages, RightsDecodingOfPlg)
{
    // Both classes decode the same plg but differ in flags 20 to 22, which only LoginReceipt is
    // expected to set.
    struct RightsRow
    {
        const char* plg;
        RightsFlags operatorStatus;
        RightsFlags loginReceipt;
    };
    // Codes are found inside longer text: 12_2 gives flags 4 and 5 just as 2_2 does, and |
    // separates as well as a comma. 11_1 is the exception: it contains 1_1 but does not set flag
    // 0, which in 11_1,1_1 comes from the second code.
    const RightsRow rows[] = {
        {"", kNoFlags, kNoFlags},
        {"1_1", Flags({0}), Flags({0})},
        {"11_1", kNoFlags, Flags({20})},
        {"11_1,1_1", Flags({0}), Flags({0, 20})},
        {"111_1", kNoFlags, Flags({20})}, // the removal leaves "1"
        {"2_2", Flags({4, 5}), Flags({4, 5})},
        {"12_2", Flags({4, 5}), Flags({4, 5})},
        {"6_2|9_3|10_1", Flags({10, 11, 18, 19}), Flags({10, 11, 18, 19})},
        {"1_7,1_8", kNoFlags, Flags({21, 22})},
        {"1_2,1_3,1_4,2_1,3_1,4_1,4_2,5_1,6_1,7_1,7_2,8_1,8_2,9_1,9_2",
         Flags({1, 2, 3, 4, 6, 7, 8, 9, 10, 12, 13, 14, 15, 16, 17}),
         Flags({1, 2, 3, 4, 6, 7, 8, 9, 10, 12, 13, 14, 15, 16, 17})},
    };
    for (const RightsRow& row : rows) {
        SCOPED_TRACE(row.plg);
        const std::string attribute = std::string(" plg=\"") + row.plg + "\"";
        // tm, otp and sta are given because OperatorStatusInfo requires them; without one,
        // ParseHeader throws before it reaches plg.
        XmlDocument status = XmlDocument::Parse("<c><m tp='804' tm='1' otp='4' sta='1'" + attribute + "/></c>");
        XmlDocument receipt =
            XmlDocument::Parse("<c><m tp='808' tm='1' rtp='1' ptp='4' sta='1' old='0'" + attribute + "/></c>");
        OperatorStatusInfo statusInfo;
        statusInfo.ParseHeader(status.DocumentElement().FirstChild());
        LoginReceipt loginReceipt;
        loginReceipt.ParseHeader(receipt.DocumentElement().FirstChild());
        EXPECT_EQ(statusInfo.rights, row.operatorStatus);
        EXPECT_EQ(loginReceipt.rights, row.loginReceipt);
    }
}

TEST(VisitorDownMessages, Version)
{
    using Tuple = std::tuple<std::string>;
    const Attributes base = {{"tp", "809"}, {"tm", "1"}, {"ver", "3.2.1"}};
    // ver stays text, so 3.2.1 passes unchanged, and its absence is no error.
    const std::vector<Row<Tuple>> rows = {
        {{}, "", false, {"3.2.1"}},
        {{{"ver", nullptr}}, "", false, {""}},
    };
    CheckTable<Version>(base, rows, [](const Version& m) { return std::tie(m.ver); });
}

TEST(VisitorDownMessages, ChaterToOperatorMsg)
{
    using Tuple = std::tuple<std::u16string, std::u16string>;
    const Attributes base = {{"tp", "813"}, {"tm", "1"}, {"fid", "v"}};
    // Markup and entities in the body reach content unchanged, and a missing fid gives an empty
    // text.
    const std::vector<Row<Tuple>> rows = {
        {{}, "你好 &lt;b&gt; &amp;", false, {u"v", u"你好 &lt;b&gt; &amp;"}},
        {{}, "<font color=\"red\">hi</font>!", false, {u"v", u"<font color=\"red\">hi</font>!"}},
        {{{"fid", nullptr}}, "", false, {u"", u""}},
    };
    CheckTable<ChaterToOperatorMsg>(base, rows,
                                    [](const ChaterToOperatorMsg& m) { return std::tie(m.fid, m.content); });
}

TEST(VisitorDownMessages, MonitorMsg)
{
    using Tuple = std::tuple<std::u16string, std::int32_t, std::u16string, std::int32_t, std::u16string>;
    const Attributes base = {{"tp", "814"}, {"tm", "1"}, {"fid", "v"}, {"ftp", "2"}, {"tid", "o"}, {"ttp", "4"}};
    // ftp and ttp are required, and the fields fill in the order fid, ftp, tid, ttp, content. With
    // a bad ttp, tid is set but content is still empty although the body says hi.
    const std::vector<Row<Tuple>> rows = {
        {{}, "<p>在吗</p>", false, {u"v", 2, u"o", 4, u"<p>在吗</p>"}},
        {{{"fid", nullptr}, {"tid", nullptr}}, "", false, {u"", 2, u"", 4, u""}},
        {{{"ftp", nullptr}}, "hi", true, {u"v", 0, u"", 0, u""}},
        {{{"ttp", "op"}}, "hi", true, {u"v", 2, u"o", 0, u""}},
    };
    CheckTable<MonitorMsg>(base, rows,
                           [](const MonitorMsg& m) { return std::tie(m.fid, m.ftp, m.tid, m.ttp, m.content); });
}

TEST(VisitorDownMessages, InstantTypingOutlivesItsDocument)
{
    struct TypingRow
    {
        const char* element;
        std::string vid;
        std::vector<std::string> children; // "<name>text" for elements, the text for text nodes
    };
    // Text and elements alternate, so the row shows that mixed content keeps its order and that
    // text nodes come decoded, c &amp; d as c & d.
    const TypingRow rows[] = {
        {"<m tp='815' tm='1' vid='v'>a<i>b</i>c &amp; d<i>正在</i></m>", "v", {"a", "<i>b", "c & d", "<i>正在"}},
        {"<m tp='815' tm='1'/>", "", {}},
    };
    for (const TypingRow& row : rows) {
        SCOPED_TRACE(row.element);
        // Lives longer than the document: the block below ends before node is read, so node must
        // not depend on the destroyed document.
        InstantTyping typing;
        {
            XmlDocument document = XmlDocument::Parse(std::string("<c>") + row.element + "</c>");
            typing.ParseHeader(document.DocumentElement().FirstChild());
        }
        std::vector<std::string> children;
        // Root() stands for the m element, so the loop sees its content and not the element
        // itself.
        for (XmlNode child = typing.node.Root().FirstChild(); child; child = child.NextSibling()) {
            children.push_back(child.IsElement() ? "<" + child.Name() + ">" + child.Text() : child.Text());
        }
        EXPECT_EQ(typing.vid, row.vid);
        EXPECT_EQ(children, row.children);
    }
}

TEST(VisitorDownMessages, FactoryCreatesEachClassByItsType)
{
    struct FactoryRow
    {
        int type;
        const std::type_info* created; // nullptr: no class
    };
    // The rows with nullptr are numbers without a class: gaps such as 810 and 812, one above the
    // listed types, zero and a negative.
    const FactoryRow rows[] = {
        {801, &typeid(WaitForAcceptInfo)},
        {802, &typeid(ChaterInfo)},
        {803, &typeid(SurferInfo)},
        {804, &typeid(OperatorStatusInfo)},
        {805, &typeid(RefuseTransferInfo)},
        {806, &typeid(PersonLogoutOrNotExistInfo)},
        {807, &typeid(PersonInformation)},
        {808, &typeid(LoginReceipt)},
        {809, &typeid(Version)},
        {813, &typeid(ChaterToOperatorMsg)},
        {814, &typeid(MonitorMsg)},
        {815, &typeid(InstantTyping)},
        {810, nullptr},
        {812, nullptr},
        {845, nullptr},
        {0, nullptr},
        {-801, nullptr},
    };
    for (const FactoryRow& row : rows) {
        SCOPED_TRACE(row.type);
        std::unique_ptr<LMDownMessage> message = CreateDownMessage(row.type);
        if (!row.created) {
            EXPECT_EQ(message, nullptr);
            continue;
        }
        // Ends the whole test on null, as the lines below dereference the pointer.
        ASSERT_NE(message, nullptr);
        // typeid on a reference to a polymorphic class names the object's own class, not
        // LMDownMessage.
        const LMDownMessage& created = *message;
        EXPECT_EQ(typeid(created), *row.created);
        // type must carry the requested number although nothing has been parsed yet.
        EXPECT_EQ(message->type, row.type);
    }
}

} // namespace
