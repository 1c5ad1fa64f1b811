#include "app/quorlexhelper.h"

#include "app/applanguage.h"
#include "app/encodehelper.h"
#include "platform/text.h"

namespace Kelmaride::Quorlex {

namespace {

constexpr char16_t kPageHead[] =
    u"<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\"><style type=\"text/css\">"
    u"body,td,form{font-family:\"Times New Roman\",\"MS Gothic\", \"微软雅黑\",\"宋体\",\"新細明體\";}</style></head>"
    u"<body  onLoad='scroll(0, 50000)' style='border:0px;word-wrap:break-word' >";
constexpr char16_t kPageTail[] = u"</body></html>";

constexpr char16_t kChatContentXmlHead[] = u"<?xml version=\"1.0\" encoding=\"utf-8\"?><!DOCTYPE xsl:stylesheet "
                                           u"[<!ENTITY nbsp \"&#160;\">]><?xml-stylesheet type='text/xsl' href='";
constexpr char16_t kStylesheetEnglish[] = u"/chatHtmlFiles/chatContentDetailForOperator_en.xsl'?>";
constexpr char16_t kStylesheetJapanese[] = u"/chatHtmlFiles/chatContentDetailForOperator_ja.xsl'?>";
constexpr char16_t kStylesheetChinese[] = u"/chatHtmlFiles/chatContentDetailForOperator.xsl'?>";

const std::u16string& PageHead()
{
    static const std::u16string head(kPageHead);
    return head;
}

const std::u16string& PageTail()
{
    static const std::u16string tail(kPageTail);
    return tail;
}

const char16_t* StylesheetPart(std::int32_t language)
{
    switch (language) {
    case Language::LANG_ENG:
        return kStylesheetEnglish;
    case Language::LANG_JPN:
        return kStylesheetJapanese;
    default:
        return kStylesheetChinese;
    }
}

bool IsNoneOfTheVoidIds(std::string_view id)
{
    const std::string trimmed = Platform::Trim(id);
    return !trimmed.empty() && trimmed != "0" && trimmed != "-1";
}

} // namespace

std::u16string QuorlexHelper::WrapHtmlPage(const std::u16string& body)
{
    return PageHead() + body + PageTail();
}

const std::u16string& QuorlexHelper::HtmlPageTail()
{
    return PageTail();
}

std::u16string QuorlexHelper::WrapChatContentXml(const std::u16string& xml, const std::u16string& serverBaseUrl)
{
    // The base URL stands in a pseudo-attribute between apostrophes; escaped, it cannot end the
    // instruction ("?>") or the value.
    const std::u16string baseUrl = Platform::Utf8ToUtf16(EncodeHelper::XmlEncode(Platform::Utf16ToUtf8(serverBaseUrl)));
    return kChatContentXmlHead + baseUrl + StylesheetPart(Language::InterfaceLanguage()) + xml;
}

bool QuorlexHelper::IsNonEmptyId(std::string_view id)
{
    return !Platform::Trim(id).empty();
}

bool QuorlexHelper::IsValidId(std::string_view id)
{
    return IsNoneOfTheVoidIds(id);
}

bool QuorlexHelper::IsValidCardId(std::string_view id)
{
    return IsNoneOfTheVoidIds(id);
}

} // namespace Kelmaride::Quorlex
