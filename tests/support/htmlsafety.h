#pragma once

#include <cctype>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

// A check for built or sanitised HTML: no script element, no event-handler attribute and no script
// URL in any attribute. Tags are read the way a browser's tokenizer reads them (attributes split by
// white space or "/", quoted or unquoted values), and values are entity-decoded before they are judged.
namespace HtmlSafety {

inline std::string Lower(std::string_view text)
{
    std::string result(text);
    for (char& c : result)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return result;
}

inline bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

// Numeric references and the few named ones that can hide a scheme.
inline std::string DecodeEntities(std::string_view value)
{
    std::string result;
    for (std::size_t i = 0; i < value.size();) {
        if (value[i] != '&') {
            result += value[i++];
            continue;
        }
        std::size_t end = i + 1;
        while (end < value.size() && end - i < 12 && value[end] != ';' && value[end] != '&')
            ++end;
        const std::string body = Lower(value.substr(i + 1, end - i - 1));
        const bool terminated = end < value.size() && value[end] == ';';
        long code = -1;
        if (body.size() > 1 && body[0] == '#') {
            const bool hex = body[1] == 'x';
            const std::string digits = body.substr(hex ? 2 : 1);
            char* stop = nullptr;
            if (!digits.empty())
                code = std::strtol(digits.c_str(), &stop, hex ? 16 : 10);
            if (!stop || *stop != '\0')
                code = -1;
        } else if (body == "tab") {
            code = '\t';
        } else if (body == "newline") {
            code = '\n';
        } else if (body == "colon") {
            code = ':';
        } else if (body == "amp") {
            code = '&';
        }
        if (code < 0 || code > 0x7F) {
            result += value[i++];
            continue;
        }
        result += static_cast<char>(code);
        i = end + (terminated ? 1 : 0);
    }
    return result;
}

// The value as a browser sees its scheme: decoded, without white space and control characters, in lower case.
inline std::string Compact(std::string_view value)
{
    std::string result;
    for (const char c : Lower(DecodeEntities(value))) {
        if (static_cast<unsigned char>(c) > 0x20)
            result += c;
    }
    return result;
}

constexpr std::string_view kScriptSchemes[] = {"javascript:", "vbscript:", "data:", "livescript:"};

// Attributes whose value a browser loads or follows as a URL.
inline bool IsUrlAttribute(std::string_view name)
{
    for (const std::string_view url : {"href", "src", "action", "formaction", "data", "background", "poster", "lowsrc",
                                       "dynsrc", "codebase", "cite", "longdesc", "usemap", "xlink:href"}) {
        if (name == url)
            return true;
    }
    return false;
}

inline bool IsScriptUrl(std::string_view value)
{
    const std::string compact = Compact(value);
    for (const std::string_view scheme : kScriptSchemes) {
        if (compact.starts_with(scheme))
            return true;
    }
    return false;
}

// expression(...) anywhere, or url(...) of a script scheme, quoted or not.
inline bool IsScriptStyle(std::string_view value)
{
    const std::string compact = Compact(value);
    for (const std::string_view scheme : kScriptSchemes) {
        for (const std::string_view opening : {"url(", "url('", "url(\""}) {
            if (compact.find(std::string(opening) + std::string(scheme)) != std::string::npos)
                return true;
        }
    }
    return compact.find("expression(") != std::string::npos;
}

// An empty text when the HTML is safe, else what was found.
inline std::string Problem(std::string_view html)
{
    const std::string lower = Lower(html);
    if (lower.find("<script") != std::string::npos)
        return "a script element";
    for (std::size_t i = 0; i < html.size(); ++i) {
        if (html[i] != '<')
            continue;
        if (lower.compare(i, 4, "<!--") == 0) {
            const std::size_t end = lower.find("-->", i + 4);
            if (end == std::string::npos)
                return {};
            i = end + 2;
            continue;
        }
        if (i + 1 >= html.size() || !std::isalpha(static_cast<unsigned char>(html[i + 1])))
            continue;
        std::size_t p = i + 1;
        while (p < html.size() && !IsSpace(html[p]) && html[p] != '/' && html[p] != '>')
            ++p;
        while (p < html.size() && html[p] != '>') {
            if (IsSpace(html[p]) || html[p] == '/') {
                ++p;
                continue;
            }
            const std::size_t nameStart = p++;
            while (p < html.size() && !IsSpace(html[p]) && html[p] != '/' && html[p] != '>' && html[p] != '=')
                ++p;
            const std::string name = Lower(html.substr(nameStart, p - nameStart));
            if (name.starts_with("on"))
                return "an event-handler attribute " + name;
            while (p < html.size() && IsSpace(html[p]))
                ++p;
            if (p >= html.size() || html[p] != '=')
                continue;
            ++p;
            while (p < html.size() && IsSpace(html[p]))
                ++p;
            std::string_view value;
            if (p < html.size() && (html[p] == '\'' || html[p] == '"')) {
                const std::size_t close = html.find(html[p], p + 1);
                const std::size_t end = close == std::string_view::npos ? html.size() : close;
                value = html.substr(p + 1, end - p - 1);
                p = end + 1;
            } else {
                const std::size_t start = p;
                while (p < html.size() && !IsSpace(html[p]) && html[p] != '>')
                    ++p;
                value = html.substr(start, p - start);
            }
            if (IsUrlAttribute(name) && IsScriptUrl(value))
                return "a script URL in " + name + ": " + std::string(value);
            if (name == "style" && IsScriptStyle(value))
                return "a script style: " + std::string(value);
        }
        i = p;
    }
    return {};
}

inline bool IsSafe(std::string_view html)
{
    return Problem(html).empty();
}

// Inputs an attacker controls: a visitor's or operator's name, a file name, a URL, message content.
inline const std::vector<std::string>& HostileCorpus()
{
    static const std::vector<std::string> corpus = {
        "<script>alert(1)</script>",
        "<SCRIPT SRC=http://x/x.js></SCRIPT>",
        "<scr<script>ipt>alert(1)</script>",
        "<img src=x onerror=alert(1)>",
        "<img src=x onerror=alert(1)",
        "<img/src=x/onerror=alert(1)>",
        "<IMG SRC=\"http://a/x.png\" ONCLICK=\"alert(1)\">",
        "<a href='http://a' OnMouseOver='alert(1)'>x</a>",
        "<a href=\"http://a\"/onclick=alert(1)>x</a>",
        "<b onmouseover=alert(1)>x</b>",
        "<body onload=alert(1)>",
        "<svg onload=alert(1)>",
        "<svg><script>alert(1)</script></svg>",
        "<a href='javascript:alert(1)'>x</a>",
        "<a href='JaVaScRiPt:alert(1)'>x</a>",
        "<a href='java&#x09;script:alert(1)'>x</a>",
        "<a href='&#106;avascript:alert(1)'>x</a>",
        "<a href=\"javascript&colon;alert(1)\">x</a>",
        "<a href=' javascript:alert(1)'>x</a>",
        "<a href='vbscript:msgbox(1)'>x</a>",
        "<a href='data:text/html;base64,PHNjcmlwdD5hbGVydCgxKTwvc2NyaXB0Pg=='>x</a>",
        "<img src='data:image/svg+xml,<svg onload=alert(1)>'>",
        "<div style=\"width:expression(alert(1))\">x</div>",
        "<span style='background:url(javascript:alert(1))'>x</span>",
        "<iframe src='javascript:alert(1)'></iframe>",
        "<object data='javascript:alert(1)'></object>",
        "<embed src=javascript:alert(1)>",
        "<form action=javascript:alert(1)><input type=submit></form>",
        "\"'><script>alert(1)</script>",
        "' onmouseover='alert(1)",
        "\" onmouseover=\"alert(1)",
        "javascript:alert(1)",
        "<p><div><span>unclosed",
        "<!--<script>alert(1)</script>-->",
        "<![CDATA[<script>alert(1)</script>]]>",
        "<math><mtext><script>alert(1)</script>",
    };
    return corpus;
}

// Markup in a transcript line that the style sheet's HTML output and the view's HTML5 parser would read
// as another tree (an element left open over the lines after it, text inside a void element, a record's
// line inside a line, nesting past the XML parser's limit, a link inside a link) or would hide (an
// element of the sheet's own made hidden, a closed dialog), with the text the line shows of it. A fetch
// would go to url; the namespace prefix q is declared around the line.
struct TranscriptLine
{
    std::string markup;
    std::string shown;
};

inline std::vector<TranscriptLine> HostileTranscriptLines(const std::string& url)
{
    const auto repeated = [](const std::string& text, int count) {
        std::string result;
        for (int i = 0; i < count; ++i)
            result += text;
        return result;
    };
    return {
        {"<li hidden=\"\"/>", ""},
        {"<LI style=\"color:#ffffff;font-size:1px\"/>", ""},
        {"<span><li hidden=\"\"/></span><h:li xmlns:h=\"http://www.w3.org/1999/xhtml\" hidden=\"\"/>", ""},
        {"<li hidden=\"\">丁</li><ul><li>项</li></ul>", "丁项"},
        {"<br>丙</br><BR>丙</BR><hr>线</hr><img alt=\"a\">图</img>", "丙丙线图"},
        {"<link href=\"" + url + "/link.css\">文</link><em><LINK HREF=\"" + url + "/em.css\">链</LINK></em>", "文链"},
        {"<m who=\"o\">丁</m><chat><m who=\"o\">戊</m></chat><q:m who=\"o\">己</q:m>", "丁戊己"},
        {"<a href=\"" + url + "/1\">1<a href=\"" + url + "/2\">2</a></a>", "12"},
        {"<p>段<div>块</div></p><table><tr><td>表</td></tr></table>", "段块表"},
        {"<a title=\"&amp;lt;b&amp;gt;\" href=\"" + url + "/t\">题</a>", "题"},
        {"<span style=\"display:none\">藏</span><font size=\"1\" color=\"#ffffff\"></font>", "藏"},
        {"<from hidden=\"\" popover=\"\" style=\"display:none\">隐</from><消息>字</消息><q:table><tr>行</tr></q:table>"
         "<to><dialog>框</dialog><li>项</li></to>",
         "隐字行框项"},
        {"<i>浅" + repeated("<b>", 300) + "深" + repeated("</b>", 300) + "</i>", "浅"},
        {repeated("<span>", 3000) + "深" + repeated("</span>", 3000) + "浅", "浅"},
    };
}

} // namespace HtmlSafety
