/*
 * Builds an XSLT style sheet on request for each language in a small table, where one row holds
 * the file name suffix and the words shown. TranscriptStyleSheet picks the row by the requested
 * path and Sheet puts its words into a fixed template.
 */
#include "tools/chatsim/transcriptstyles.h"

namespace Kelmaride::ChatSim {

namespace {

// The words go into the sheet unescaped, so they must hold no character special to XML, such as
// "&".
struct Labels
{
    std::string_view suffix;
    std::string_view title;
    std::string_view visitor;
    std::string_view operatorName;
};

constexpr Labels kLabels[] = {
    {"", "对话记录", "访客", "客服"},
    {"_en", "Chat transcript", "Visitor", "Operator"},
    {"_ja", "チャット履歴", "訪問者", "オペレーター"},
};

std::string Sheet(const Labels& labels)
{
    std::string sheet = "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                        "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
                        "<xsl:output method=\"html\" encoding=\"utf-8\"/>"
                        "<xsl:template match=\"/\"><html><head><meta charset=\"utf-8\"/><style>"
                        "body{font-family:'Microsoft YaHei','Noto Sans CJK SC',sans-serif;font-size:12px;margin:6px}"
                        "h3{font-size:13px;color:#336;margin:2px 0 6px}.v{color:#0a5}.o{color:#35a}"
                        "p{margin:2px 0}b{margin-right:6px}</style></head><body><h3>";
    sheet += labels.title;
    // Lines are taken at any depth in document order. Only who="o" gets the operator's label; any
    // other value, or none, counts as the visitor.
    sheet += "</h3><xsl:for-each select=\"//m\"><p><xsl:choose><xsl:when test=\"@who='o'\"><b class=\"o\">";
    sheet += labels.operatorName;
    sheet += "</b></xsl:when><xsl:otherwise><b class=\"v\">";
    sheet += labels.visitor;
    sheet += "</b></xsl:otherwise></xsl:choose><xsl:copy-of select=\"node()\"/></p></xsl:for-each>"
             "</body></html></xsl:template></xsl:stylesheet>";
    return sheet;
}

} // namespace

std::optional<std::string> TranscriptStyleSheet(std::string_view pathBelowBase)
{
    if (!pathBelowBase.starts_with(kTranscriptStylePath))
        return std::nullopt;
    pathBelowBase.remove_prefix(kTranscriptStylePath.size());
    for (const Labels& labels : kLabels) {
        // The whole remainder has to match, so "_en.xsl" finds the English row, while "_fr.xsl" or
        // "_en.xsl2" finds none.
        if (pathBelowBase == std::string(labels.suffix) + ".xsl")
            return Sheet(labels);
    }
    return std::nullopt;
}

} // namespace Kelmaride::ChatSim
