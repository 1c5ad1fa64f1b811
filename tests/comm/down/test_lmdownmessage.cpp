/*
 * Checks what the message base class does for its subclasses: reading the tp and tm header,
 * loading from a string or file, saving, and the helpers that read text and inner XML.
 * ProbeMessage stands in for a real message and records whether its own Parse was reached. The
 * header tests call ParseHeader on a parsed element, whereas the load tests start from a whole
 * document. Header and text rules fail with EDownMessageError, malformed documents with
 * EXmlParseError.
 */
#include "comm/down/lmdownmessage.h"

#include <cstdint>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "comm/down/lmdownmessagefactory.h"
#include "platform/text.h"
#include "platform/xmldocument.h"
#include "support/tempfolder.h"

namespace {

using namespace Kelmaride::Quorlex;
using Kelmaride::Platform::EXmlParseError;
using Kelmaride::Platform::Utf8ToUtf16;
using Kelmaride::Platform::XmlDocument;
using Kelmaride::Platform::XmlNode;

// Preset type of the probe. It differs from each tp in the header rows, so finding it after a
// parse shows that tp was not stored.
constexpr std::int32_t kProbeType = 700;

// Reads "na" and the element's text, and writes itself back as the XML that the client writes.
class ProbeMessage : public LMDownMessage
{
public:
    ProbeMessage() : LMDownMessage(kProbeType) {}

    void Parse(const XmlNode& element) override
    {
        // Set first, so it shows that the base class called Parse even if a read below throws.
        parsed = true;
        na = ReadText(element, "na");
        text = ReadElementText(element);
    }

    std::string ToXml() const override
    {
        if (!writesXml) {
            return LMDownMessage::ToXml();
        }
        // The DOCTYPE declares nbsp, which XML does not predefine; without it a text containing
        // &nbsp; could not be parsed again. Both na and text are inserted as they are, so they
        // must already be escaped.
        return "<?xml version=\"1.0\" encoding=\"UTF-8\" ?><!DOCTYPE content [<!ENTITY nbsp \"&#160;\">]> "
               "<content><msg tp='" +
               std::to_string(type) + "' tm='" + std::to_string(time) + "' na='" + na + "' >" + text +
               "</msg></content>";
    }

    bool writesXml = false;
    bool parsed = false;
    std::string na;
    std::string text;
};

XmlNode FirstMessage(const XmlDocument& document)
{
    return document.DocumentElement().FirstChild();
}

TEST(LMDownMessageHeader, ReadsTpAndTmBeforeTheClassesOwnPart)
{
    struct Row
    {
        const char* element;
        bool fails;
        std::int32_t type;
        std::int64_t time;
    };
    // A leading sign is accepted, but a leading blank, hexadecimal, a fraction or trailing letters
    // are not. tp has 32 bits and tm 64, each tested with the first value beyond its range. tp is
    // stored before tm is read, so a bad tm leaves type 801 and time 0.
    const Row rows[] = {
        {"<msg tp='801' tm='1700000000123'/>", false, 801, 1700000000123},
        {"<msg tp='801' tm='-5'/>", false, 801, -5},
        {"<msg tp='+801' tm='+7'/>", false, 801, 7},
        {"<msg tp='-1' tm='9223372036854775807'/>", false, -1, INT64_MAX},
        {"<msg tm='1'/>", true, kProbeType, 0},
        {"<msg tp='' tm='1'/>", true, kProbeType, 0},
        {"<msg tp='abc' tm='1'/>", true, kProbeType, 0},
        {"<msg tp=' 801' tm='1'/>", true, kProbeType, 0},
        {"<msg tp='0x10' tm='1'/>", true, kProbeType, 0},
        {"<msg tp='2147483648' tm='1'/>", true, kProbeType, 0},
        {"<msg tp='801'/>", true, 801, 0},
        {"<msg tp='801' tm='12x'/>", true, 801, 0},
        {"<msg tp='801' tm='1.5'/>", true, 801, 0},
        {"<msg tp='801' tm='9223372036854775808'/>", true, 801, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.element);
        XmlDocument document = XmlDocument::Parse(std::string("<content>") + row.element + "</content>");
        ProbeMessage message;
        if (row.fails) {
            EXPECT_THROW(message.ParseHeader(FirstMessage(document)), EDownMessageError);
        } else {
            message.ParseHeader(FirstMessage(document));
        }
        EXPECT_EQ(message.type, row.type);
        EXPECT_EQ(message.time, row.time);
        // Parse runs only after both header values were read, so a subclass can rely on type and
        // time there.
        EXPECT_EQ(message.parsed, !row.fails);
    }
}

TEST(LMDownMessageLoad, ReadsTheFirstMessageOfTheDocument)
{
    struct Row
    {
        const char* xml;
        bool throwsParseError;
        bool parsed;
        std::string na;
    };
    // A document without a message is no error: nothing is parsed and the fields keep their
    // defaults. Blank text before the message is skipped, and a second message is ignored. The
    // reference &#20013; is U+4E2D, hence the bytes E4 B8 AD.
    const Row rows[] = {
        {"<content/>", false, false, ""},
        {"<content><msg tp='1' tm='2' na='first'/><msg tp='3' tm='4' na='second'/></content>", false, true, "first"},
        {"<content>\n  <msg tp='1' tm='2' na='a &amp; b'/>\n</content>\n", false, true, "a & b"},
        {"<content><msg tp='1' tm='2' na='&lt;&#20013;&gt;'/></content>", false, true, "<\xE4\xB8\xAD>"},
        {"", true, false, ""},
        {"<content><msg tp='1' tm='2'></content>", true, false, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.xml);
        ProbeMessage message;
        if (row.throwsParseError) {
            EXPECT_THROW(message.LoadFromXml(Utf8ToUtf16(row.xml)), EXmlParseError);
        } else {
            message.LoadFromXml(Utf8ToUtf16(row.xml));
        }
        EXPECT_EQ(message.parsed, row.parsed);
        EXPECT_EQ(message.na, row.na);
    }
}

TEST(LMDownMessageReadingRules, ElementTextIsOneTextNodeWhileInnerXmlTakesAnyContent)
{
    struct Row
    {
        const char* element;
        std::optional<std::string> text; // nullopt: reading the text fails
        std::string innerXml;
    };
    // Text must be one plain text node or nothing at all, so CDATA and comments are refused just
    // like elements. Inner XML accepts them and keeps the markup as written: 'a &amp; b' stays
    // escaped there but reads as 'a & b' in the text.
    const Row rows[] = {
        {"<msg/>", "", ""},
        {"<msg>a &amp; b</msg>", "a & b", "a &amp; b"},
        {"<msg>\xE4\xB8\xAD\xE6\x96\x87</msg>", "\xE4\xB8\xAD\xE6\x96\x87", "\xE4\xB8\xAD\xE6\x96\x87"},
        {"<msg><b>x</b></msg>", std::nullopt, "<b>x</b>"},
        {"<msg>a<b>x</b>c</msg>", std::nullopt, "a<b>x</b>c"},
        {"<msg><![CDATA[x<y]]></msg>", std::nullopt, "<![CDATA[x<y]]>"},
        {"<msg><!--note--></msg>", std::nullopt, "<!--note-->"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.element);
        XmlDocument document = XmlDocument::Parse(std::string("<content>") + row.element + "</content>");
        XmlNode element = FirstMessage(document);
        if (row.text) {
            EXPECT_EQ(ReadElementText(element), *row.text);
            EXPECT_EQ(ReadElementWideText(element), Utf8ToUtf16(*row.text));
        } else {
            EXPECT_THROW(ReadElementText(element), EDownMessageError);
        }
        EXPECT_EQ(ReadInnerXml(element), row.innerXml);
        EXPECT_EQ(ReadInnerWideXml(element), Utf8ToUtf16(row.innerXml));
    }
}

TEST(LMDownMessageFile, SavedMessageLoadsBackWithChineseText)
{
    TempFolder folder;
    // The file name is not ASCII either, so the path has to survive the conversion from UTF-16 to
    // whatever the file system takes.
    const std::u16string fileName = Utf8ToUtf16(folder / "\xE7\xBC\x93\xE5\xAD\x98.xml");
    ProbeMessage saved;
    saved.writesXml = true;
    saved.time = 1700000000123;
    // Stored already escaped because ToXml does not escape; after loading, the reference has
    // become a plain '&'.
    saved.na = "\xE5\xAE\xA2\xE6\x9C\x8D &amp; \xE5\x9B\x9E\xE5\xA4\x8D";
    saved.text = "\xE4\xBD\xA0\xE5\xA5\xBD&nbsp;";
    saved.SaveToFile(fileName);

    ProbeMessage loaded;
    loaded.LoadFromFile(fileName);
    EXPECT_EQ(loaded.type, kProbeType);
    EXPECT_EQ(loaded.time, 1700000000123);
    EXPECT_EQ(loaded.na, "\xE5\xAE\xA2\xE6\x9C\x8D & \xE5\x9B\x9E\xE5\xA4\x8D");
    // The entity comes back as U+00A0, which is C2 A0 in UTF-8.
    EXPECT_EQ(loaded.text, "\xE4\xBD\xA0\xE5\xA5\xBD\xC2\xA0");

    ProbeMessage unwritten;
    // With writesXml left false the probe offers only the base class's ToXml, and saving that must
    // raise the same error as loading a file that does not exist.
    EXPECT_THROW(unwritten.SaveToFile(Utf8ToUtf16(folder / "empty.xml")), EXmlParseError);
    EXPECT_THROW(loaded.LoadFromFile(Utf8ToUtf16(folder / "missing.xml")), EXmlParseError);
}

} // namespace
