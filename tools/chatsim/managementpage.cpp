/*
 * Answers GET requests for the management commands listed in one table, which supplies both the
 * test for a known command and the page title. ManagementPageReply turns away other requests
 * first, then redirects if asked to, and otherwise builds the HTML from the request and the other
 * origin. Nothing is kept between requests, so a page shows only what its own request carried.
 */
#include "tools/chatsim/managementpage.h"

#include <algorithm>
#include <array>

#include "tools/chatsim/chatsim.h"
#include "tools/chatsim/downxml.h"

namespace Kelmaride::ChatSim {

namespace {

struct PageTitle
{
    int command;
    const char* title;
};

// Named as the navigation bar names the page the operator opened.
constexpr std::array kPages = {
    PageTitle{329, "本人信息"}, PageTitle{341, "数据分析"}, PageTitle{343, "访客名片"},   PageTitle{351, "IP阻止列表"},
    PageTitle{354, "通知客服"}, PageTitle{403, "公司信息"}, PageTitle{404, "访客留言"},   PageTitle{405, "对话记录"},
    PageTitle{408, "网页代码"}, PageTitle{409, "客服管理"}, PageTitle{413, "风格设置"},
};
constexpr int kRedirect = 302;

// An unlisted command gives an empty string rather than a null pointer, from which the caller
// could not build its std::string.
const char* TitleOf(int command)
{
    const auto page = std::ranges::find(kPages, command, &PageTitle::command);
    return page != kPages.end() ? page->title : "";
}

} // namespace

bool IsManagementPageCommand(int command)
{
    return std::ranges::find(kPages, command, &PageTitle::command) != kPages.end();
}

// Without a ";" find returns npos and substr keeps the whole path. The result is a view into the
// caller's text, which must outlive it.
std::string_view WithoutPathParameters(std::string_view path)
{
    return path.substr(0, path.find(';'));
}

std::optional<Reply> ManagementPageReply(const RecordedRequest& request, const std::string& otherOrigin)
{
    if (request.method != "GET" || !IsManagementPageCommand(request.command))
        return std::nullopt;
    const std::string path(WithoutPathParameters(request.path));
    // Any non-empty value asks for the redirect, even "0"; an absent or empty one falls through to
    // the page.
    if (!request.QueryValue("redirect").empty()) {
        Reply moved{kRedirect, {}, "text/plain; charset=UTF-8"};
        moved.location = otherOrigin + "/elsewhere?from=redirect";
        return moved;
    }
    // The form repeats this as a hidden field, because a browser replaces the query of a GET
    // form's action with the form's own fields.
    const std::string command = std::to_string(request.command);
    const std::string same = EscapeXml(path + "?cmd=" + command + "&plain=1");
    const std::string other = EscapeXml(otherOrigin + "/elsewhere?from=link");
    const std::string redirect = EscapeXml(path + "?cmd=" + command + "&redirect=1");
    const std::string title = TitleOf(request.command);
    // What the tests read (command, values, session, whether scripts ran) is kept out of sight.
    std::string page =
        "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" + title +
        "</title></head><body style=\"font-family:sans-serif;margin:16px\"><h3>" + title + "</h3>"
        "<p>演示服务器的" + title + "页面。</p>"
        "<div hidden>"
        "<b id=\"cmd\">" + command + "</b><b id=\"ip\">" + EscapeXml(request.QueryValue("ip")) + "</b>"
        "<b id=\"action\">" + EscapeXml(request.QueryValue("action")) + "</b>"
        "<b id=\"cookie\">" + EscapeXml(request.sessionId) + "</b><span id=\"script\">未运行</span></div>"
        "<p><a id=\"same\" href=\"" + same + "\">刷新本页</a> · "
        "<a id=\"other\" href=\"" + other + "\">帮助中心</a> · "
        "<a id=\"redirect\" href=\"" + redirect + "\">产品介绍</a></p>"
        "<form id=\"form\" method=\"get\" action=\"" + EscapeXml(path) + "\">"
        "<input type=\"hidden\" name=\"cmd\" value=\"" + command + "\">"
        "<input name=\"note\" value=\"\" placeholder=\"备注\"> <button type=\"submit\">提交</button></form>"
        "<script>document.getElementById('script').textContent = '已运行';</script>"
        "</body></html>";
    return Reply{200, std::move(page), "text/html; charset=UTF-8"};
}

} // namespace Kelmaride::ChatSim
