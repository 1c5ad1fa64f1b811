/*
 * Checks the helper that wraps chat content into an HTML page or an XML document and that judges
 * ids. The expected documents are put together from the fixed heads below, so a change of one
 * character in a wrapper fails here. The XML tests use a fixture with settings because the
 * stylesheet name follows the language setting; the HTML and id tests run without it.
 */
#include "app/quorlexhelper.h"

#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "platform/text.h"
#include "test_appconfig_fixture.h"

using Kelmaride::Quorlex::QuorlexHelper;

namespace {

// The onLoad scroll aims far down, and browsers clamp it to the page height, so a page shorter
// than that opens at its end.
const char kPageHead[] =
    "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\"><style type=\"text/css\">"
    "body,td,form{font-family:\"Times New Roman\",\"MS Gothic\", \"微软雅黑\",\"宋体\",\"新細明體\";}</style></head>"
    "<body  onLoad='scroll(0, 50000)' style='border:0px;word-wrap:break-word' >";

// Stops inside the open href quote; the tests append the base URL, the stylesheet path and the
// closing quote. The entity is declared because XML itself does not predefine nbsp, so a body
// using it would otherwise fail to parse.
const char kXmlHead[] = "<?xml version=\"1.0\" encoding=\"utf-8\"?><!DOCTYPE xsl:stylesheet [<!ENTITY nbsp "
                        "\"&#160;\">]><?xml-stylesheet type='text/xsl' href='";

} // namespace

TEST(QuorlexHelper, WrapHtmlPagePutsTheBodyBetweenHeadAndTail)
{
    const std::u16string page = QuorlexHelper::WrapHtmlPage(u"<p>行</p>");
    EXPECT_EQ(Platform::Utf16ToUtf8(page), std::string(kPageHead) + "<p>行</p></body></html>");
    EXPECT_EQ(Platform::Utf16ToUtf8(QuorlexHelper::WrapHtmlPage(u"")), std::string(kPageHead) + "</body></html>");
}

class QuorlexHelperLanguageTest : public AppConfigTest
{
protected:
    QuorlexHelperLanguageTest() { Start(); }
};

TEST_F(QuorlexHelperLanguageTest, ChatContentXmlNamesTheStylesheetOfTheInterfaceLanguage)
{
    struct Case
    {
        std::int32_t language;
        std::string stylesheet;
    };
    // Languages 1 and 2 have a stylesheet of their own. The others tried, including 7, fall back
    // to the name without a suffix.
    const Case cases[] = {
        {0, "/chatHtmlFiles/chatContentDetailForOperator.xsl'?>"},
        {1, "/chatHtmlFiles/chatContentDetailForOperator_en.xsl'?>"},
        {2, "/chatHtmlFiles/chatContentDetailForOperator_ja.xsl'?>"},
        {3, "/chatHtmlFiles/chatContentDetailForOperator.xsl'?>"},
        {7, "/chatHtmlFiles/chatContentDetailForOperator.xsl'?>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        AppConfig::GetGeneralConfig().SetLanguage(c.language);
        const std::u16string xml = QuorlexHelper::WrapChatContentXml(u"<chat>中</chat>", u"http://s.example.com:8080");
        EXPECT_EQ(Platform::Utf16ToUtf8(xml),
                  std::string(kXmlHead) + "http://s.example.com:8080" + c.stylesheet + "<chat>中</chat>");
    }
}

TEST_F(QuorlexHelperLanguageTest, BaseUrlCannotEndTheStylesheetInstruction)
{
    AppConfig::GetGeneralConfig().SetLanguage(0);
    const std::string xml =
        Platform::Utf16ToUtf8(QuorlexHelper::WrapChatContentXml(u"<chat/>", u"http://s/'?><script>x</script>&"));
    // An unescaped apostrophe would close href and "?>" would end the instruction, letting the
    // rest of the URL become markup. The body is inserted as it is, so "<chat/>" keeps its
    // brackets.
    EXPECT_EQ(xml, std::string(kXmlHead) + "http://s/&apos;?&gt;&lt;script&gt;x&lt;/script&gt;&amp;" +
                       "/chatHtmlFiles/chatContentDetailForOperator.xsl'?><chat/>");
}

TEST(QuorlexHelper, IdChecksTrimBlanksAndControlCharacters)
{
    struct Case
    {
        std::string id;
        bool nonEmpty, valid;
    };
    // After trimming, "0" and "-1" are non-empty but not valid. The comparison is by text, not by
    // number: "00" and "-2" are valid, and so is "0 0", whose inner blank is kept.
    const Case cases[] = {
        {"", false, false},  {" \t\r\n", false, false}, {"0", true, false},    {" 0 ", true, false},
        {"-1", true, false}, {"\t-1\n", true, false},   {"1", true, true},     {" 42 ", true, true},
        {"-2", true, true},  {"00", true, true},        {"V1700", true, true}, {"0 0", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("[" + c.id + "]");
        EXPECT_EQ(QuorlexHelper::IsNonEmptyId(c.id), c.nonEmpty);
        EXPECT_EQ(QuorlexHelper::IsValidId(c.id), c.valid);
        EXPECT_EQ(QuorlexHelper::IsValidCardId(c.id), c.valid);
    }
}
